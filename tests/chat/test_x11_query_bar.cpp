// The tracker and the quick-search bar on a real X display with openbox, against stand-in chat
// windows in child processes: the bar under the chat window while typing still reaches it, its
// following, hiding and returning, the docked main window beside it, a chat window closed
// while minimised, and a reply from the bar that goes to the chat window it stands under, not to
// one captured earlier. A picture of the bar with results goes to QV_SHOT_DIR when it is set.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include "app/globals.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "app/twips.h"
#include "chat/chat_window_table.h"
#include "chat/frm_query.h"
#include "chat/paste_sequence.h"
#include "chat/query_bar_tracker.h"
#include "chat/send_text.h"
#include "chat/test_x11_standin.h"
#include "data/database.h"
#include "platform/x11_desktop.h"
#include "test_services.h"
#include "test_support.h"
#include "test_wait.h"
#include "ui/browse/list_model.h"
#include "ui/common/wheel_filter.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_fixture.h"
#include "x11_tools.h"

namespace {

bool Xdo(const QStringList& args)
{
    return QProcess::execute("xdotool", args) == 0;
}

class QueryBarX11 : public ::testing::Test {
protected:
    // Once the bar is under the active chat window and mapped there: a click into its search
    // prompt, and the search box takes the typing.
    void ClickIntoSearchBox(qv::WindowId chatId)
    {
        QV_WAIT_FOR(BarUnder(chatId), "the bar under the chat window");
        frmQuery& bar = tracker.Bar();
        const QPoint prompt = bar.txtPrompt()->mapToGlobal(bar.txtPrompt()->rect().center());
        QV_WAIT_FOR(BarOnScreenAt(bar, prompt), "the bar on the screen under the chat window");
        ASSERT_TRUE(Xdo({"mousemove", QString::number(prompt.x()), QString::number(prompt.y()), "click", "1"}));
        QV_WAIT_FOR(SearchBoxTakesTyping(bar), "the search box takes the typing");
    }

    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        qvtest::LoadUndockedSettings();
        g_QueryBarShowFlag = "1";
        g_XiFuQQ = g_XiFuWeiXin = "1";
        BuildChatWindowTable();
        g_DatabasePath.clear();
        EnsureDatabases();
        InsertRowShared("knowledge", {{"name", "退换货说明"}, {"pycode", "THHSM"}});
        InsertRowShared("knowledge", {{"name", "退款时间"}, {"pycode", "TKSJ"}});
        ts.services.desktop = &desktop;
        ts.services.tracker = &tracker;
        ts.services.wheel = &wheel;
        ts.desktop.trayAvailable = false;
        w = std::make_unique<frmMain>(ts.services);
        w->Form_Load();
        w->move(900, 50);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    void TearDown() override
    {
        w.reset();
        g_DockMode = "0";
        g_XiFuQQ = g_XiFuWeiXin = "0";
        BuildChatWindowTable();
    }
    QRect Frame(qv::WindowId id)
    {
        QRect frame, client;
        return desktop.WindowRect(id, &frame, &client) ? frame : QRect();
    }
    // The bar shown along the bottom edge of the chat window's frame, as wide.
    bool BarUnder(qv::WindowId id, int insetTwips = 0, int overlapTwips = 0)
    {
        if (!tracker.HasBar() || !tracker.Bar().isVisible())
            return false;
        const QRect f = Frame(id);
        const QRect g = tracker.Bar().geometry();
        return f.isValid() && g.x() == TwipsToPixels(f.x() * 15 + insetTwips) &&
               g.y() == TwipsToPixels((f.y() + f.height()) * 15 - overlapTwips) &&
               g.width() == TwipsToPixels(f.width() * 15 - 2 * insetTwips);
    }
    bool BarHidden() { return !tracker.HasBar() || !tracker.Bar().isVisible(); }
    // The X server shows the bar, at the place of the point: Qt counts a window visible and at
    // its new place as soon as it has asked for that, but a click goes where the server has the
    // window.
    bool BarOnScreenAt(frmQuery& bar, const QPoint& global)
    {
        return bar.windowHandle()->isExposed() && Frame(qv::WindowId(bar.windowHandle()->winId())).contains(global);
    }
    // Typed keys reach the bar's search box. Qt counts the bar active as soon as a focus change
    // reaches it, while the window manager may still hold the keyboard focus on the chat window
    // for a moment (the click's own focus handling comes before the activation the bar asked
    // for): keys go where the X server's focus is, so that is what the typing waits for.
    bool SearchBoxTakesTyping(frmQuery& bar)
    {
        return bar.txtName()->hasFocus() && bar.isActiveWindow() &&
               desktop.IsWindowActive(qv::WindowId(bar.windowHandle()->winId()));
    }

    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    qv::X11Desktop desktop;
    MouseWheelHook wheel;
    PasteQueue paste{desktop};
    QueryBarTracker tracker{ts.services};
    std::unique_ptr<frmMain> w;
};

TEST_F(QueryBarX11, BarUnderTheChatWindowFollowsItHidesAndReturns)
{
    standin::ChatWindow chat;
    ASSERT_TRUE(chat.Start());
    ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    QV_WAIT_FOR(BarUnder(chat.id), "the bar under the chat window");
    {
        // openbox writes the window's state once it manages the window, after the program showed it.
        const QString id = QString::number(tracker.Bar().windowHandle()->winId());
        QString props;
        QV_WAIT_FOR((props = qvtest::Xprop({"-id", id, "_NET_WM_STATE", "_NET_WM_WINDOW_TYPE", "WM_NAME"}))
                            .contains("_NET_WM_STATE_SKIP_TASKBAR") &&
                        props.contains("_NET_WM_STATE_ABOVE"),
                    "the bar out of the task bar and always on top");
        EXPECT_TRUE(props.contains("TandemyxBottomQuery"));
    }
    // Typing still reaches the chat window.
    ASSERT_TRUE(Xdo({"type", "--delay", "20", "abc"}));
    ASSERT_TRUE(chat.WaitText("abc"));
    EXPECT_TRUE(desktop.IsWindowActive(chat.id));

    chat.Send("MOVE 300 120");
    QV_WAIT_FOR(Frame(chat.id).topLeft() == QPoint(300, 120) && BarUnder(chat.id), "the bar following the move");

    chat.Send("MIN");
    QV_WAIT_FOR(BarHidden(), "the bar hidden with the minimised chat window");
    chat.Send("RESTORE");
    ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    QV_WAIT_FOR(BarUnder(chat.id), "the bar back after the restore");

    // Another program's window in front hides the bar.
    standin::ChatWindow other;
    ASSERT_TRUE(other.Start("Notepad", "记事本"));
    ASSERT_TRUE(standin::WaitSettledActive(desktop, other.id));
    QV_WAIT_FOR(BarHidden(), "the bar hidden behind another program");
    other.Stop();
}

TEST_F(QueryBarX11, ItsOwnSearchBoxTakesTheTypingAndTheBarStays)
{
    standin::ChatWindow chat;
    ASSERT_TRUE(chat.Start());
    ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    ASSERT_NO_FATAL_FAILURE(ClickIntoSearchBox(chat.id));
    frmQuery& bar = tracker.Bar();
    EXPECT_EQ(g_TargetWindow, chat.id) << "the chat window remembered as paste target";
    ASSERT_TRUE(Xdo({"type", "--delay", "20", "tk"}));
    QV_WAIT_FOR(bar.txtName()->text() == "tk" && !bar.lvQuery()->isHidden(), "results for the keystrokes");
    EXPECT_EQ(bar.listModel()->rowCount(), 1);
    EXPECT_TRUE(qvtest::StaysTrue([&] { return bar.isVisible(); }, 400)) << "the bar stays while it is in front";
    EXPECT_TRUE(chat.text.isEmpty());

    bar.txtName()->setText("t");
    QV_WAIT_FOR(bar.listModel()->rowCount() == 2, "two results");
    if (qEnvironmentVariableIsSet("QV_SHOT_DIR")) {
        const QImage img = bar.grab().toImage();  // as painted now, not as the server last showed it
        EXPECT_TRUE(img.save(qvtest::ShotDir() + "/query_bar_results.png"));
    }
}

TEST_F(QueryBarX11, DockedTheMainWindowStandsBesideTheChatWindow)
{
    standin::ChatWindow chat;
    ASSERT_TRUE(chat.Start());
    ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    auto beside = [&](bool leftSide) {
        const QRect f = Frame(chat.id);
        const int left = leftSide ? f.x() - w->width() : f.x() + f.width();
        return f.isValid() && w->isVisible() && w->geometry() == QRect(left, f.y(), w->width(), f.height());
    };
    g_XiFuMainShowPos = "2";
    w->btnXiFu_Click();
    ASSERT_EQ(g_DockMode, "1");
    QV_WAIT_FOR(beside(false) && BarUnder(chat.id), "docked on the right");
    g_XiFuMainShowPos = "1";
    chat.Send("MOVE 500 160");
    QV_WAIT_FOR(beside(true) && BarUnder(chat.id), "docked on the left");
    EXPECT_TRUE(desktop.IsWindowActive(chat.id)) << "showing the docked windows took the activation";
    chat.Send("MIN");
    QV_WAIT_FOR(BarHidden() && !w->isVisible(), "both hidden with the minimised chat window");
}

TEST_F(QueryBarX11, ANewChatWindowGetsTheBarAfterTheMinimisedOneWasClosed)
{
    {
        standin::ChatWindow chat;
        ASSERT_TRUE(chat.Start());
        ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
        QV_WAIT_FOR(BarUnder(chat.id), "the bar under the first chat window");
        chat.Send("MIN");
        QV_WAIT_FOR(BarHidden(), "the bar hidden");
    }  // closed while minimised
    standin::ChatWindow qq;
    ASSERT_TRUE(qq.Start("TXGuiFoundation", "张三"));
    ASSERT_TRUE(standin::WaitSettledActive(desktop, qq.id));
    QV_WAIT_FOR(BarUnder(qq.id, 90, 90), "the bar under the QQ window, with its insets");
}

TEST_F(QueryBarX11, AfterTypingTheBarLeavesTheChatWindowActiveForListClicksAndTheWheel)
{
    for (int i = 0; i < 40; ++i)
        InsertRowShared("knowledge", {{"name", QStringLiteral("退货%1").arg(i)}, {"pycode", "TH"}});
    standin::ChatWindow chat;
    ASSERT_TRUE(chat.Start());
    ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    ASSERT_NO_FATAL_FAILURE(ClickIntoSearchBox(chat.id));
    frmQuery& bar = tracker.Bar();
    ASSERT_TRUE(Xdo({"type", "--delay", "20", "th"}));
    QV_WAIT_FOR(!bar.lvQuery()->isHidden() && bar.listModel()->rowCount() == 41, "the results (with 退换货说明)");

    // Back to the chat window; the bar takes its no-activate style back.
    ASSERT_TRUE(desktop.ActivateWindow(chat.id));
    ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    QScrollBar* scroll = bar.lvQuery()->verticalScrollBar();
    QV_WAIT_FOR(scroll->maximum() > 0, "a list longer than its view");
    const QPoint row = bar.lvQuery()->viewport()->mapToGlobal(QPoint(60, 30));
    ASSERT_TRUE(Xdo({"mousemove", QString::number(row.x()), QString::number(row.y())}));
    QV_WAIT_FOR(bar.ListCaptured(), "the list serves the wheel");
    const int before = scroll->value();
    ASSERT_TRUE(Xdo({"click", "5"}));
    QV_WAIT_FOR(scroll->value() > before, "the wheel scrolled the list");
    ASSERT_TRUE(Xdo({"click", "1"}));
    QV_WAIT_FOR(!bar.Fields().txtLvid.isEmpty(), "the clicked row selected");
    EXPECT_TRUE(qvtest::StaysTrue([&] { return desktop.IsWindowActive(chat.id); }, 400))
        << "a click on the list took the activation";
    EXPECT_TRUE(bar.isVisible());
}

TEST_F(QueryBarX11, TheBarRepliesToTheChatWindowItStandsUnderNotToAnEarlierOne)
{
    ts.services.paste = &paste;
    InsertRowShared("knowledge", {{"name", "发货时间"}, {"description", "亲，48小时内发货"}, {"pycode", "FHSJ"}});
    standin::ChatWindow first;
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(standin::WaitSettledActive(desktop, first.id));
    // A search in the bar under the first chat window captures that one.
    ASSERT_NO_FATAL_FAILURE(ClickIntoSearchBox(first.id));
    ASSERT_EQ(g_TargetWindow, first.id);
    frmQuery& bar = tracker.Bar();
    ASSERT_TRUE(Xdo({"type", "--delay", "20", "fh"}));
    QV_WAIT_FOR(!bar.lvQuery()->isHidden() && bar.listModel()->rowCount() == 1, "the result");

    // The user goes on to another customer's chat window; the bar follows it there.
    standin::ChatWindow second;
    ASSERT_TRUE(second.Start());
    ASSERT_TRUE(standin::WaitSettledActive(desktop, second.id));
    second.Send("MOVE 420 260");
    QV_WAIT_FOR(Frame(second.id).topLeft() == QPoint(420, 260) && BarUnder(second.id), "the bar under the second");
    EXPECT_EQ(tracker.State().tracked.id, second.id);
    const QPoint row = bar.lvQuery()->viewport()->mapToGlobal(QPoint(bar.lvQuery()->iconSize().width() + 40, 8));
    QV_WAIT_FOR(BarOnScreenAt(bar, row), "the bar's list on the screen under the second chat window");
    ASSERT_TRUE(Xdo({"mousemove", QString::number(row.x()), QString::number(row.y()), "click", "--repeat", "2",
                     "--delay", "40", "1"}));
    QString reply = ComposeSendText(QLatin1Char('W'), QStringLiteral("发货时间"), QStringLiteral("亲，48小时内发货"));
    reply.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    ASSERT_TRUE(reply.contains(QStringLiteral("48小时")));
    EXPECT_TRUE(second.WaitText(reply)) << "second: " << second.text.toStdString();
    EXPECT_TRUE(first.text.isEmpty()) << "the reply went to the earlier chat window: " << first.text.toStdString();
    EXPECT_TRUE(desktop.IsWindowActive(second.id));
}

}  // namespace
