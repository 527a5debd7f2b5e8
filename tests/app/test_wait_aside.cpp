// Waiting for work done aside: the work's result or what it threw comes back to the caller, the
// window's thread turns its loop meanwhile, and a loop the program ends early cuts the work short.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <thread>

#include "app/wait_aside.h"
#include "data/database.h"
#include "qstring_print.h"
#include "test_wait.h"

namespace {

// Waits on the work's thread until `flag` is set or the tests' wait has passed; true when it was set.
bool Released(const std::atomic<bool>& flag)
{
    const QDeadlineTimer deadline(qvtest::kWaitMs);
    while (!flag && !deadline.hasExpired())
        std::this_thread::yield();
    return flag;
}

TEST(WaitAside, TheWorksResultComesBackFromItsOwnThread)
{
    const Qt::HANDLE here = QThread::currentThreadId();
    Qt::HANDLE ranOn = here;
    const std::unique_ptr<QString> text = WaitAside([&] {
        ranOn = QThread::currentThreadId();
        return std::make_unique<QString>(QStringLiteral("旁边"));
    });
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, QStringLiteral("旁边"));
    EXPECT_NE(ranOn, here) << "the work ran on the window's thread";

    // Off the window's thread the work runs where it was asked for.
    std::thread([&] {
        const Qt::HANDLE there = QThread::currentThreadId();
        EXPECT_EQ(WaitAside([] { return QThread::currentThreadId(); }), there);
    }).join();
}

// Whatever the work throws is thrown on the calling thread, after the loop has ended, with or
// without a result and whether the user's input is let in or not.
TEST(WaitAside, WhatTheWorkThrowsIsThrownToTheCaller)
{
    const struct {
        const char* what;
        std::function<int()> work;
    } works[] = {
        {"a database error",
         []() -> int { throw DbError(5, QStringLiteral("数据库被锁定"), QStringLiteral("COMMIT")); }},
        {"no memory", []() -> int { throw std::bad_alloc(); }},
    };
    for (const auto& w : works) {
        for (const bool userInput : {false, true}) {
            SCOPED_TRACE(std::string(w.what) + (userInput ? ", input let in" : ", input held back"));
            const AsideWait how = AsideWait().LettingInput(userInput);
            try {
                WaitAside(w.work, how);
                ADD_FAILURE() << "nothing was thrown";
            } catch (const DbError& e) {
                EXPECT_EQ(e.number(), 5);
                EXPECT_EQ(e.description(), QStringLiteral("数据库被锁定"));
                EXPECT_EQ(e.sql(), QStringLiteral("COMMIT"));
            } catch (const std::bad_alloc&) {
                EXPECT_STREQ(w.what, "no memory");
            }
            // A work without a result.
            EXPECT_ANY_THROW(WaitAside([&] { (void)w.work(); }, how));
        }
    }
}

// The work ends only once a timer of the window's thread has run, so it ends (true) only when the
// loop turned while it ran; the waiting note is told around the loop, and the record points at
// the running work meanwhile and back at what it pointed to after.
TEST(WaitAside, TheWindowsTimersRunWhileTheWorkWaits)
{
    std::future<void> earlier;
    std::future<void>* record = &earlier;
    std::future<void>* recordSeen = nullptr;
    QList<bool> told;
    std::atomic<bool> timerRan{false};
    QTimer::singleShot(0, [&] {
        recordSeen = record;
        timerRan = true;
    });
    const bool ended = WaitAside([&] { return Released(timerRan); },
                                 AsideWait().Telling([&](bool on) { told << on; }).Recording(&record));
    EXPECT_TRUE(ended) << "no timer ran while the work waited";
    EXPECT_EQ(told, (QList<bool>{true, false}));
    EXPECT_NE(recordSeen, &earlier);
    EXPECT_NE(recordSeen, nullptr);
    EXPECT_EQ(record, &earlier);

    // The wait for a condition asked on the window's thread turns the loop the same way.
    std::atomic<bool> ready{false};
    QTimer::singleShot(0, [&] { ready = true; });
    told.clear();
    WaitAsideUntil([&] { return bool(ready); }, 1, AsideWait().Telling([&](bool on) { told << on; }));
    EXPECT_TRUE(ready);
    EXPECT_EQ(told, (QList<bool>{true, false}));
    EXPECT_THROW(WaitAsideUntil([]() -> bool { throw std::bad_alloc(); }, 1), std::bad_alloc);
}

// The program told to quit while the work runs: the loop ends, the work is told to stop and is
// waited for, and its result still comes back.
TEST(WaitAside, AProgramToldToQuitStopsTheWorkAndWaitsForIt)
{
    std::atomic<bool> started{false};
    std::atomic<bool> stopped{false};
    bool ended = false;
    bool returned = false;
    QTimer::singleShot(0, [&] {
        ended = WaitAside(
            [&] {
                started = true;
                return Released(stopped);
            },
            AsideWait().Stopping([&] { stopped = true; }));
        returned = true;
    });
    QTimer quit;
    QObject::connect(&quit, &QTimer::timeout, [&] {
        if (started)
            QCoreApplication::exit(0);
    });
    quit.start(1);
    QCoreApplication::exec();
    EXPECT_TRUE(returned);
    EXPECT_TRUE(ended) << "the work was not told to stop";
}

}  // namespace
