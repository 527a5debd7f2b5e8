#pragma once
// Another program's writer, on a thread and a connection of its own: takes the file exclusively,
// inserts and deletes a row, keeps the lock `hold` in all, commits, and leaves the file free for
// `pause` before it takes it again, until it is destroyed. With 20 ms and 0.5 ms it is a
// teammate's program that commits all the time.
#include <QFile>
#include <QString>
#include <atomic>
#include <chrono>
#include <sqlite3.h>
#include <thread>

namespace qvtest {

class BusyWriter {
public:
    BusyWriter(const QString& path, std::chrono::microseconds hold, std::chrono::microseconds pause)
        : m_thread([this, file = QFile::encodeName(path), hold, pause] { Run(file, hold, pause); })
    {
    }
    ~BusyWriter()
    {
        m_stop = true;
        m_thread.join();
    }
    BusyWriter(const BusyWriter&) = delete;
    BusyWriter& operator=(const BusyWriter&) = delete;

    int commits() const { return m_commits; }
    bool failed() const { return m_failed; }

private:
    void Run(const QByteArray& file, std::chrono::microseconds hold, std::chrono::microseconds pause)
    {
        sqlite3* db = nullptr;
        bool ok = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
        // The lock lasts as long as asked, not as long as the disk takes to sync.
        ok = ok && sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_busy_timeout(db, 60000);
        while (ok && !m_stop) {
            ok = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
            const auto locked = std::chrono::steady_clock::now();
            ok = ok && sqlite3_exec(db, "INSERT INTO simple (name) VALUES ('写入中')", nullptr, nullptr, nullptr) == SQLITE_OK;
            ok = ok && sqlite3_exec(db, "DELETE FROM simple WHERE name='写入中'", nullptr, nullptr, nullptr) == SQLITE_OK;
            std::this_thread::sleep_until(locked + hold);
            ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
            if (ok)
                ++m_commits;
            std::this_thread::sleep_for(pause);
        }
        m_failed = !ok;
        sqlite3_close_v2(db);
    }

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_failed{false};
    std::atomic<int> m_commits{0};
    std::thread m_thread;
};

}  // namespace qvtest
