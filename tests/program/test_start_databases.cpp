// The start's opening of the databases beside a file another workstation holds: it waits with a
// window that says which file is held and offers 退出, goes on by itself once the file is free,
// and ends the start when the user asks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/messages.h"
#include "app/system_hooks.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "other_connection.h"
#include "program/start_databases.h"
#include "test_support.h"
#include "test_wait.h"

namespace {

// While the start waits, this looks for its window every few milliseconds and, once it shows,
// hands it to `act` once. Past the test's wait it lets the file go, so that a start that never
// shows its window fails instead of waiting for ever.
class WhileTheStartWaits {
public:
    WhileTheStartWaits(std::unique_ptr<qvtest::OtherConnection>& holder, std::function<void(frmStartWait&)> act)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, &holder, act] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* window = qobject_cast<frmStartWait*>(w);
                if (window && window->isVisible() && !seen) {
                    seen = true;
                    line = window->findChild<QLabel*>("lblWait")->text();
                    act(*window);
                }
            }
            if (!seen && m_deadline.hasExpired())
                holder.reset();
        });
        m_timer.start(5);
    }
    bool seen = false;
    QString line;  // the window's line when it was seen

private:
    QTimer m_timer;
    QDeadlineTimer m_deadline{qvtest::kWaitMs};
};

class StartDatabases : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureDatabases();
        SetDbBusyTimeouts({saved.atStartMs, 50});
        SetSystemMessageHandler([this](const QString& text, const QString&, SystemIcon) { systemMessages << text; });
        SetMessageHandlers({[this](const QString& text, const QString&) { systemMessages << text; }, {}});
    }
    void TearDown() override
    {
        SetDbBusyTimeouts(saved);
        SetSystemMessageHandler({});
        SetMessageHandlers({});
    }
    // Another workstation's connection holding the file of `kind` locked.
    void Hold(DbKind kind)
    {
        holder = std::make_unique<qvtest::OtherConnection>(DbPath(kind));
        ASSERT_EQ(holder->run("BEGIN EXCLUSIVE"), "");
    }
    bool NoStartWindowLeft() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmStartWait*>(w))
                return false;
        return true;
    }

    qvtest::TempProgramFolder folder;
    DbBusyTimeouts saved = CurrentDbBusyTimeouts();
    std::unique_ptr<qvtest::OtherConnection> holder;
    QStringList systemMessages;
};

}  // namespace

TEST_F(StartDatabases, AHeldFileIsWaitedForInAWindowThatSaysSoAndTheStartGoesOnOnceItIsFree)
{
    const struct {
        DbKind kind;
        QString line;
    } cases[] = {{DbKind::Shared, kSharedDbBusyText}, {DbKind::Personal, kPersonalDbBusyText}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        ASSERT_NO_FATAL_FAILURE(Hold(c.kind));
        // The other workstation lets the file go while the window shows.
        WhileTheStartWaits watch(holder, [this, &c](frmStartWait& window) {
            if (qEnvironmentVariableIsSet("QV_SHOT_DIR"))  // what the user sees
                window.grab().save(qvtest::ShotDir() +
                                   (c.kind == DbKind::Shared ? "/start_wait_shared.png" : "/start_wait_personal.png"));
            holder.reset();
        });
        EXPECT_TRUE(OpenDatabasesAtStart(FolderStart::Again));
        EXPECT_TRUE(watch.seen);
        EXPECT_EQ(watch.line, c.line);
        EXPECT_TRUE(NoStartWindowLeft());
        EXPECT_TRUE(systemMessages.isEmpty()) << systemMessages.join("|").toStdString();
        EXPECT_EQ(CountShared("select count(0) from item"), 4);
    }
    // A file free at once shows no window.
    WhileTheStartWaits watch(holder, [](frmStartWait&) {});
    EXPECT_TRUE(OpenDatabasesAtStart(FolderStart::Again));
    EXPECT_FALSE(watch.seen);
}

TEST_F(StartDatabases, QuitInTheWaitingWindowEndsTheStart)
{
    ASSERT_NO_FATAL_FAILURE(Hold(DbKind::Shared));
    WhileTheStartWaits watch(holder,
                             [](frmStartWait& window) { emit window.findChild<XPCmdButton*>("btnQuit")->Click(); });
    EXPECT_FALSE(OpenDatabasesAtStart(FolderStart::Again));
    EXPECT_TRUE(watch.seen);
    EXPECT_TRUE(NoStartWindowLeft());
    EXPECT_TRUE(systemMessages.isEmpty()) << systemMessages.join("|").toStdString();
}
