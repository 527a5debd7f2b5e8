#pragma once
// Waiting in tests: poll a condition, keeping the event loop running, until it holds or a
// deadline passes. Tests never wait for a fixed time; every wait names what it awaited so that a
// failure says what did not happen.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QThread>
#include <QTimer>
#include <functional>

namespace qvtest {

// How long a test waits for something that should happen at once: generous, because CI machines
// are loaded and X servers are shared by nothing but still slow at times.
constexpr int kWaitMs = 10000;
// How long a test waits for another program to come up or to end (a stand-in window, a helper
// that answers once): as long as it runs, bounded only so that one that hangs ends the test. A
// program's start on a loaded machine is slow (a Qt program beside a full build: over 20 s seen),
// and a test waits for what it waits for (its READY line, its exit), never a guess at the time.
constexpr int kProgramMs = 120000;

// Runs the event loop until `condition` holds or `timeoutMs` passes; true when it held. `flags`
// (ExcludeUserInputEvents) leave the user's input in the queue, as a wait of the program's does.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = kWaitMs,
                      QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer tick;  // wakes the blocking event wait every millisecond to look again
    tick.start(1);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(flags | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Runs the event loop while `condition` holds for the whole of `windowMs`; true when it never
// stopped holding. For checking that something does NOT happen (a second paste, a stray signal):
// the window is the time in which it would have happened, not a guess at how long work takes.
inline bool StaysTrue(const std::function<bool()>& condition, int windowMs)
{
    QDeadlineTimer deadline(windowMs);
    QTimer tick;
    tick.start(1);
    while (!deadline.hasExpired()) {
        if (!condition())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return condition();
}

// Looks at `condition` WITHOUT running the event loop until it holds or `timeoutMs` passes; true
// when it held. The program handles nothing meanwhile: what the X server sends it in between waits
// in its queue and is handled all together afterwards, as by a program busy for that long. The
// condition must learn what it waits for by itself (asking the X server on a connection of its own).
inline bool WaitHoldingEvents(const std::function<bool()>& condition, int timeoutMs = kWaitMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QThread::msleep(1);
    }
    return true;
}

}  // namespace qvtest

// Asserts that `cond` becomes true within the default deadline, naming `what` on failure.
#define QV_WAIT_FOR(cond, what) \
    ASSERT_TRUE(::qvtest::WaitUntil([&] { return static_cast<bool>(cond); })) << "timed out waiting for: " << (what)
#define QV_EXPECT_WAIT_FOR(cond, what) \
    EXPECT_TRUE(::qvtest::WaitUntil([&] { return static_cast<bool>(cond); })) << "timed out waiting for: " << (what)
