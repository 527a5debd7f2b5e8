#pragma once
// Other programs' writers on a shared file, each on a thread and a connection of its own:
// - BusyWriter takes the file exclusively, inserts and deletes a row, keeps the lock `hold` in
//   all, commits, and leaves the file free for `pause` before it takes it again, until it is
//   destroyed. With 20 ms and 0.5 ms it is a teammate's program that commits all the time.
// - CommitWaiting is another program's one small commit, waiting for a lock as long as asked;
//   CommitWithoutWaiting the same waiting for none: whether the file was free at that moment.
// - TeammateWriter is a teammate's program at work: one small write every 100 ms, each waiting
//   up to 1 s for the file as the program does (data/busy_wait.h); it counts the writes refused
//   ("database is locked") and the longest wait. Its write is a phrase's use counter unless
//   another statement is given.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <sqlite3.h>
#include <thread>

#include "data/busy_wait.h"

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

// Adds a row named `name` to the phrases in a commit of its own on a connection of its own, waiting
// up to `waitMs` for a lock as the program does; false (nothing stored) when it was refused.
inline bool CommitWaiting(const QString& path, const char* name, int waitMs)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK && waitMs > 0)
        SetBusyWait(db, waitMs);
    sqlite3_stmt* insert = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db, "INSERT INTO simple (name) VALUES (?)", -1, &insert, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(insert, 1, name, -1, SQLITE_TRANSIENT);
        rc = sqlite3_step(insert) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
    }
    sqlite3_finalize(insert);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    return rc == SQLITE_OK;
}

// The same commit with no wait for a lock: whether the file was free at that moment.
inline bool CommitWithoutWaiting(const QString& path, const char* name)
{
    return CommitWaiting(path, name, 0);
}

class TeammateWriter {
public:
    explicit TeammateWriter(const QString& path, QByteArray sql = "UPDATE simple SET usetime=usetime+1 WHERE id=1")
        : m_thread([this, file = QFile::encodeName(path), sql = std::move(sql)] { Run(file, sql); })
    {
    }
    ~TeammateWriter()
    {
        m_stop = true;
        m_thread.join();
    }
    TeammateWriter(const TeammateWriter&) = delete;
    TeammateWriter& operator=(const TeammateWriter&) = delete;

    int commits() const { return m_commits; }
    int refused() const { return m_refused; }
    int tries() const { return m_commits + m_refused; }
    double longestWaitMs() const { return double(m_longestUs) / 1000.0; }
    // The longest wait since the last call (or the start), starting the next span.
    double TakeLongestWaitMs() { return double(m_longestUs.exchange(0)) / 1000.0; }
    // Waits until the writer has made `n` more tries.
    void WaitTries(int n) const
    {
        const int from = tries();
        while (tries() < from + n)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    void Run(const QByteArray& file, const QByteArray& sql)
    {
        using Clock = std::chrono::steady_clock;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(db);
            return;
        }
        SetBusyWait(db, 1000);
        while (!m_stop) {
            const Clock::time_point start = Clock::now();
            const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
            const long long us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
            m_longestUs = std::max<long long>(m_longestUs, us);
            if (rc == SQLITE_OK)
                ++m_commits;
            else
                ++m_refused;
            std::this_thread::sleep_until(start + std::chrono::milliseconds(100));
        }
        sqlite3_close_v2(db);
    }
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_commits{0}, m_refused{0};
    std::atomic<long long> m_longestUs{0};
    std::thread m_thread;
};

}  // namespace qvtest
