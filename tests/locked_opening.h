#pragma once
// A data window opened while another workstation holds the shared file locked past the wait
// during work (cut to 50 ms here), and opened again once the file is free.
#include <QDir>
#include <QTimer>
#include <memory>
#include <gtest/gtest.h>

#include "data/database.h"
#include "other_connection.h"
#include "test_services.h"
#include "ui/common/data_window.h"

namespace qvtest {

// Loads `w` under the lock: the lock is reported once, naming the file, and the window stays
// closed (nothing half-read is left open). Then loads it again with the file free: it opens
// without a message. What it shows then is the caller's to check.
inline void ExpectClosedUnderALockThenOpen(DataWindow& w, TestServices& ts)
{
    const DbBusyTimeouts saved = CurrentDbBusyTimeouts();
    struct Restore {
        DbBusyTimeouts timeouts;
        ~Restore() { SetDbBusyTimeouts(timeouts); }
    } restore{saved};
    ts.messages.messages.clear();
    SetDbBusyTimeouts({saved.atStartMs, 50});
    {
        OtherConnection other(SharedDbPath());
        ASSERT_EQ(other.run("BEGIN EXCLUSIVE"), "");
        w.Load();
    }
    SetDbBusyTimeouts(saved);
    ASSERT_EQ(ts.messages.messages.size(), 1) << ts.messages.messages.join("|").toStdString();
    const QString& told = ts.messages.messages.first();
    EXPECT_TRUE(told.contains(QStringLiteral("数据库已被锁定"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(SharedDbPath()))) << told.toStdString();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.IsLoaded()) << "a window read in part stayed open";
    EXPECT_FALSE(ts.run.subWindowOpen);

    ts.messages.messages.clear();
    w.Load();
    EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join("|").toStdString();
    EXPECT_TRUE(w.isVisible());
}

// Loads `w` while another workstation holds the shared file locked, a lock that an event of the
// window's thread ends: the opening waits for it aside, so that event runs meanwhile, and the
// window opens without a message (waited for on the window's thread, the lock would outlast the
// wait and be reported).
inline void ExpectOpensOnceALockEndsDuringItsWait(DataWindow& w, TestServices& ts)
{
    const DbBusyTimeouts saved = CurrentDbBusyTimeouts();
    struct Restore {
        DbBusyTimeouts timeouts;
        ~Restore() { SetDbBusyTimeouts(timeouts); }
    } restore{saved};
    SetDbBusyTimeouts({saved.atStartMs, 10000});
    ts.messages.messages.clear();
    auto other = std::make_unique<OtherConnection>(SharedDbPath());
    ASSERT_EQ(other->run("BEGIN EXCLUSIVE"), "");
    QTimer::singleShot(0, [&other] { other.reset(); });
    w.Load();
    EXPECT_FALSE(other) << "the window's events did not run while it waited";
    other.reset();
    EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join("|").toStdString();
    EXPECT_TRUE(w.isVisible());
}

}  // namespace qvtest
