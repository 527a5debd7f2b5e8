#include "chat/background_writer.h"

#include <QMetaObject>
#include <QObject>
#include <exception>

#include "app/qt_edge.h"

BackgroundWriter::BackgroundWriter() : m_receiver(std::make_unique<QObject>()) {}

BackgroundWriter::~BackgroundWriter()
{
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_jobs.empty() && m_running == 0; });
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    m_receiver.reset();  // after the join: no reply is posted to it any more
}

void BackgroundWriter::Post(Job job)
{
    if (!job)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Loop(); });
    }
    m_wake.notify_one();
}

void BackgroundWriter::Drain()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && m_running == 0; });
}

int BackgroundWriter::Pending() const
{
    std::lock_guard lock(m_mutex);
    return int(m_jobs.size()) + m_running;
}

void BackgroundWriter::Loop()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;  // stopping, and nothing is left
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_running = 1;
        }
        Reply reply;
        try {
            reply = job();
        } catch (...) {
            // A job reports its own failures in its reply; what one throws is reported as any
            // handler's is, from the owner's thread.
            reply = [error = std::current_exception()] { std::rethrow_exception(error); };
        }
        job = nullptr;
        {
            std::lock_guard lock(m_mutex);
            // Posted before the job counts as finished, so the receiver is still there: the
            // destructor waits for this before it deletes it.
            if (reply)
                QMetaObject::invokeMethod(m_receiver.get(), Guarded(std::move(reply)), Qt::QueuedConnection);
            m_running = 0;
        }
        m_idle.notify_all();
    }
}
