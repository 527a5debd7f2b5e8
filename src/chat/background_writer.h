#pragma once
// One thread beside the user-interface thread for writes nobody waits for (the use counters after
// a send): the jobs run there one after another, in the order they were posted, so that neither
// the paste nor the window waits for a database statement or a lock another workstation holds.
//
// A job runs on the writer's thread and must touch nothing the user-interface thread uses: it
// carries plain values and opens its own database connection (data/own_connection.h), never a
// Qt SQL connection. What it returns (may be empty) runs afterwards on the thread that made the
// writer, from its event loop: the place to show a failure. What a job throws is reported there,
// once, as a handler's exception is (ReportAtEdge).
//
// Drain() waits until every job posted so far has run (the program's quit calls it through
// PasteQueue::RunPendingWork, so a pending counter still reaches the database); the destructor
// drains too, then ends the thread. Replies not yet delivered when the writer is destroyed are
// dropped.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QObject;

class BackgroundWriter {
public:
    using Reply = std::function<void()>;
    using Job = std::function<Reply()>;

    BackgroundWriter();
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Queues the job; the thread starts with the first one.
    void Post(Job job);
    // Blocks until every job posted before the call has run.
    void Drain();
    // Jobs posted and not yet finished (the running one included).
    int Pending() const;

private:
    void Loop();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;   // a job was posted, or the writer ends
    std::condition_variable m_idle;   // a job finished
    std::deque<Job> m_jobs;
    int m_running = 0;
    bool m_stop = false;
    std::thread m_thread;
    std::unique_ptr<QObject> m_receiver;  // lives on the owner's thread: the replies run there
};
