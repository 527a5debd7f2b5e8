// The program's tracker over the real bar and main window (offscreen, the recording desktop): the
// bar loaded hidden by the first tick, the edit window opened from the bar hidden with it and shown
// again after it, the docked main window placed beside the chat window.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "app/twips.h"
#include "chat/chat_window_table.h"
#include "bar/frm_query.h"
#include "chat/paste_sequence.h"
#include "bar/query_bar_tracker.h"
#include "data/database.h"
#include "platform/vk_codes.h"
#include "test_services.h"
#include "test_support.h"
#include "test_wait.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_fixture.h"

namespace {

class QueryBarTrackerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::LoadUndockedSettings(ts.config);
        ts.config.SetText(SettingKey::QueryBarShowFlag, "1");
        ts.config.SetText(SettingKey::XiFuWeiXin, "1");
        BuildChatWindowTable(ts.config);
        EnsureDatabases();
        ts.services.tracker = &tracker;
        qv::FakeWindow chatWindow;
        chatWindow.className = "WeChatMainWndForPC";
        chatWindow.title = "微信";
        chatWindow.frame = chatWindow.client = QRect(100, 100, 500, 400);
        chat = ts.desktop.AddWindow(chatWindow);
        w = std::make_unique<frmMain>(ts.services);
        w->Form_Load();
        w->show();
        w->tmrQuery()->stop();  // the test ticks itself
    }
    void TearDown() override
    {
        w.reset();
        ts.run.bottomEditForm = 0;
        ts.run.docked = false;
        ts.config.SetText(SettingKey::XiFuWeiXin, "0");
        BuildChatWindowTable(ts.config);
    }
    void Tick() { tracker.QueryTick(*w); }

    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    QueryBarTracker tracker{ts.services};
    std::unique_ptr<frmMain> w;
    qv::WindowId chat = 0;
};

TEST_F(QueryBarTrackerTest, TheEditWindowFromTheBarIsHiddenWithItAndShownAgainAfterIt)
{
    EXPECT_FALSE(tracker.HasBar());
    Tick();  // nothing in front: the bar is loaded, hidden
    ASSERT_TRUE(tracker.HasBar());
    EXPECT_FALSE(tracker.Bar().isVisible());
    EXPECT_EQ(ts.views.barList, tracker.Bar().listModel());

    ts.desktop.SetForeground(chat);
    Tick();
    EXPECT_TRUE(tracker.Bar().isVisible());
    EXPECT_EQ(tracker.Bar().geometry(), QRect(100, 500, 500, TwipsToPixels(querybar::kSearchRowHeight)));

    QWidget edit;
    edit.setWindowTitle("简洁-底部查询-编辑");
    ts.run.bottomEditForm = 4;
    tracker.RegisterBottomEditForm(4, &edit);
    edit.show();
    ts.desktop.Window(chat)->minimised = true;
    ts.desktop.SetForeground(0);
    Tick();
    EXPECT_FALSE(tracker.Bar().isVisible());
    EXPECT_FALSE(edit.isVisible());
    EXPECT_EQ(ts.run.bottomEditForm, 4);

    ts.desktop.Window(chat)->minimised = false;
    ts.desktop.SetForeground(chat);
    Tick();
    EXPECT_TRUE(tracker.Bar().isVisible());
    EXPECT_TRUE(edit.isVisible());
    EXPECT_TRUE(w->isVisible()) << "floating: the main window is left alone";

    // Closed: the registration goes with it.
    ts.run.bottomEditForm = 0;
    tracker.RegisterBottomEditForm(4, nullptr);
}

TEST_F(QueryBarTrackerTest, DockedTheMainWindowIsPlacedBesideTheChatWindowAndHiddenWithIt)
{
    // Room for the main window on either side of the chat window.
    ts.desktop.Window(chat)->frame = ts.desktop.Window(chat)->client = QRect(310, 100, 180, 400);
    ASSERT_GE(QGuiApplication::primaryScreen()->availableGeometry().right() + 1, 490 + w->width());
    ASSERT_LE(w->width(), 310);
    ts.run.docked = true;
    ts.config.SetText(SettingKey::XiFuMainShowPos, "2");
    ts.desktop.SetForeground(chat);
    Tick();
    EXPECT_EQ(w->geometry(), QRect(490, 100, w->width(), 400));
    ts.config.SetText(SettingKey::XiFuMainShowPos, "1");
    Tick();
    EXPECT_EQ(w->geometry(), QRect(310 - w->width(), 100, w->width(), 400));
    qv::FakeWindow notepad;
    notepad.className = "Notepad";
    notepad.title = "记事本";
    notepad.frame = notepad.client = QRect(0, 0, 300, 300);
    ts.desktop.SetForeground(ts.desktop.AddWindow(notepad));  // another program in front
    Tick();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(tracker.Bar().isVisible());
}

}  // namespace

namespace {

// The chat window fetches the pasted text from our event loop: a tick between the paste keys and
// that fetch (its questions to the X server, the bar's first showing) would hold the text back.
// While a paste is under way the tick waits, as the repaints do, at most as long as they do.
TEST_F(QueryBarTrackerTest, WhileAPasteIsUnderWayTheTickWaitsNoLongerThanTheRepaints)
{
    ts.desktop.SetForeground(chat);
    ts.desktop.clipboardFetched = false;
    ts.paste.timings().fetchTimeoutMs = 3 * qvtest::kWaitMs;  // busy until the test lets it fetch
    g_TargetWindow = 0;  // the keys go to the window in front
    int pasted = 0;
    auto paste = [&] {
        ts.desktop.clipboardKind.clear();
        ts.paste.PasteToTarget(PasteJob{0, ClipboardContent::Text("您好")}, [&](PasteOutcome) { ++pasted; });
        QV_WAIT_FOR(!ts.desktop.clipboardKind.isEmpty(), "the paste keys, the fetch awaited");
    };

    paste();
    ts.desktop.log.clear();
    Tick();
    EXPECT_TRUE(ts.desktop.log.isEmpty()) << ts.desktop.log.join(" ; ").toStdString();
    EXPECT_FALSE(tracker.HasBar() && tracker.Bar().isVisible());
    ts.desktop.clipboardFetched = true;
    QV_WAIT_FOR(pasted == 1, "the end of the paste");
    Tick();
    ASSERT_TRUE(tracker.Bar().isVisible()) << "the first tick after the paste shows the bar";
    EXPECT_EQ(tracker.Bar().geometry().topLeft(), QPoint(100, 500));

    // A paste the chat window does not fetch holds the ticks only as long as it holds the repaints:
    // then the bar follows the chat window again.
    ts.desktop.clipboardFetched = false;
    paste();
    ts.desktop.Window(chat)->frame = ts.desktop.Window(chat)->client = QRect(200, 150, 500, 400);
    QElapsedTimer held;
    held.start();
    QV_WAIT_FOR((Tick(), tracker.Bar().geometry().topLeft() == QPoint(200, 550)), "the bar under the moved chat window");
    EXPECT_GE(held.elapsed(), ts.paste.timings().paintHoldMs);
    EXPECT_TRUE(ts.paste.Busy());
    ts.desktop.clipboardFetched = true;
    QV_WAIT_FOR(pasted == 2, "the end of the paste");
}

TEST_F(QueryBarTrackerTest, TheBarSendsIntoTheChatWindowItStandsUnderNotAnOlderCapture)
{
    InsertRowShared("knowledge", {{"name", "退换货说明"}, {"description", "七天无理由"}, {"pycode", "THHSM"}});
    qv::FakeWindow second;
    second.className = "WeChatMainWndForPC";
    second.title = "微信";
    second.frame = second.client = QRect(280, 60, 500, 400);  // on the 800 x 600 screen, apart from the first
    const qv::WindowId other = ts.desktop.AddWindow(second);
    g_TargetWindow = 0;
    g_TargetIdentity = {};
    for (const bool enter : {false, true}) {
        SCOPED_TRACE(enter ? "Enter" : "double-click");
        // A click into the bar's search box under the first chat window captures that one.
        ts.desktop.SetForeground(chat);
        Tick();
        frmQuery& bar = tracker.Bar();
        ASSERT_TRUE(bar.isVisible());
        QTest::mouseClick(bar.txtPrompt(), Qt::LeftButton);
        ASSERT_EQ(g_TargetWindow, chat);
        ASSERT_TRUE(g_TargetNeedsFocus);
        bar.txtName()->setText("退");
        ASSERT_EQ(bar.listModel()->rowCount(), 1);
        // The user goes on to the second chat window; the bar follows it.
        ts.desktop.SetForeground(other);
        Tick();
        ASSERT_TRUE(bar.isVisible());
        ASSERT_EQ(bar.geometry().topLeft(), QPoint(280, 460));
        BrowseListView* list = bar.lvQuery();
        list->setCurrentIndex(list->model()->index(0, 0));
        ts.desktop.log.clear();
        if (enter) {
            QTest::keyClick(bar.txtName(), Qt::Key_Return);
        } else {
            const QRect cell = list->visualRect(list->model()->index(0, 0));
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                               QPoint(cell.left() + list->iconSize().width() + 30, cell.center().y()));
        }
        QV_WAIT_FOR(ts.desktop.KeyLog().contains(QString("KeyDown %1").arg(qv::kVkV)), "the paste");
        EXPECT_FALSE(ts.desktop.log.contains(QString("ActivateWindow %1").arg(chat)))
            << ts.desktop.log.join(" ; ").toStdString();
        EXPECT_EQ(ts.desktop.Active(), other);
        EXPECT_FALSE(g_TargetNeedsFocus);
        QV_WAIT_FOR(!ts.paste.Busy(), "the paste ended");
    }
}

}  // namespace
