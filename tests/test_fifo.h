#pragma once
// A FIFO named like an ordinary file, and a watchdog that keeps a test from hanging on it: code
// that opens a FIFO for reading waits for a writer. When the code under test has not finished by
// the deadline, the watchdog opens the FIFO as a writer and closes it again, so the stuck open
// returns (and reads an empty file); the test then fails on hadToUnblock() instead of hanging.
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "test_wait.h"

namespace qvtest {

inline bool MakeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

class FifoWatchdog {
public:
    explicit FifoWatchdog(const QString& fifo, int timeoutMs = kWaitMs)
        : m_fifo(QFile::encodeName(fifo)), m_thread([this, timeoutMs] { Watch(timeoutMs); })
    {
    }
    ~FifoWatchdog() { Done(); }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    // The code under test has returned: stop watching.
    void Done()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    // Whether the code under test was still stuck at the deadline.
    bool hadToUnblock() const { return m_unblocked; }

private:
    void Watch(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_done; }))
            return;
        m_unblocked = true;
        // A writer's open succeeds only while a reader waits in its open: try until the code
        // under test has come back.
        while (!m_done) {
            const int fd = ::open(m_fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            m_wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_done; });
        }
    }

    QByteArray m_fifo;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::atomic<bool> m_unblocked{false};
    std::thread m_thread;
};

}  // namespace qvtest
