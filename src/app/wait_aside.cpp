#include "app/wait_aside.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <future>
#include <thread>
#include <exception>

#include "app/qt_edge.h"

namespace {

bool OnWindowThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

// Turns `loop` until it is told to quit (or the program is).
void Turn(QEventLoop& loop, const AsideWait& how)
{
    if (how.waiting)
        how.waiting(true);
    loop.exec(how.userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    if (how.waiting)
        how.waiting(false);
}

}  // namespace

namespace asidedetail {

void Wait(const std::function<void()>& work, const AsideWait& how)
{
    if (!OnWindowThread()) {
        work();
        return;
    }
    QEventLoop loop;
    std::packaged_task<void()> task([&] {
        // The loop is told to end however the work ends (an exception goes through the future).
        struct Ending {
            QEventLoop* loop;
            ~Ending() { QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection); }
        } ending{&loop};
        work();
    });
    std::future<void> running = task.get_future();
    std::thread thread(std::move(task));
    // The thread is left to end by itself once the work is done: the allocator tidies the memory
    // the work used as the thread ends, which after a large file takes far longer than a paint.
    // Nothing of this call's is touched once the result is in the future.
    thread.detach();
    // An event handled in the loop may wait aside again; the record of the wait around it is put
    // back at the end, so it never points at this call's `running` once that is gone.
    std::future<void>* const outer = how.record ? std::exchange(*how.record, &running) : nullptr;
    Turn(loop, how);
    if (how.stop && running.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        how.stop();
    running.wait();
    if (how.record)
        *how.record = outer;
    running.get();
}

}  // namespace asidedetail

void WaitAsideUntil(const std::function<bool()>& done, int pollMs, const AsideWait& how)
{
    if (!OnWindowThread()) {
        while (!done())
            QThread::msleep(pollMs);
        return;
    }
    QEventLoop loop;
    std::exception_ptr failed;
    QTimer poll;
    poll.setInterval(pollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, Guarded([&] {
        try {
            if (!done())
                return;
        } catch (...) {
            failed = std::current_exception();
        }
        poll.stop();
        loop.quit();
    }));
    poll.start();
    Turn(loop, how);
    if (failed)
        std::rethrow_exception(failed);
}
