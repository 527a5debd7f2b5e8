#pragma once
// A data window opened while another workstation holds the shared file locked past the wait
// during work (cut to 50 ms here), and opened again once the file is free.
#include <QDir>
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

}  // namespace qvtest
