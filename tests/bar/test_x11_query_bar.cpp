// The tracker and the quick-search bar on a real X display with openbox, against stand-in chat
// windows in child processes: the bar under the chat window while typing still reaches it, its
// following, hiding and returning, the docked main window beside it, a chat window closed
// while minimised, and a reply from the bar that goes to the chat window it stands under, not to
// one captured earlier; low on the screen the result list opens above the search row and the bar
// returns under the chat window when it closes, by Escape, a send or a click into the chat
// window; under a chat window at the bottom of the screen the bar stands whole on the screen's
// edge and takes the typing; the arrow keys in the search box move the list's highlight, which
// Enter sends; a triple-click on a result, or Return held down, sends it once with its send key;
// an open list closes rather than cover the chat window that has the keyboard; the docked main
// window stays whole on the screen at its edges and above a panel. A picture of the bar with
// results goes to QV_SHOT_DIR when it is set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QTreeView>
#include <QWindow>
#include <optional>

#include "app/globals.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "app/twips.h"
#include "app/typed_settings.h"
#include "bar/frm_query.h"
#include "bar/query_bar_tracker.h"
#include "chat/chat_window_table.h"
#include "chat/paste_sequence.h"
#include "chat/remembered_paste_target.h"
#include "chat/send_text.h"
#include "chat/test_x11_standin.h"
#include "other_connection.h"
#include "controls/x11_pointer.h"
#include "data/database.h"
#include "platform/x11_desktop.h"
#include "test_services.h"
#include "test_support.h"
#include "test_wait.h"
#include "ui/browse/catalogue_fill.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/common/message_boxes.h"
#include "ui/common/wheel_filter.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_fixture.h"
#include "x11_tools.h"
#include "tree_nodes.h"

namespace {

using qvtest::N;
using qvtest::Xdo;

std::string RectText(const QRect& r)
{
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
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
        qvtest::LoadUndockedSettings(ts.config);
        ts.config.SetText(SettingKey::QueryBarShowFlag, "1");
        ts.config.SetText(SettingKey::XiFuQQ, "1");
        ts.config.SetText(SettingKey::XiFuWeiXin, "1");
        BuildChatWindowTable(ts.config);
        EnsureDatabases();
        InsertRowShared("knowledge", {{"name", "退换货说明"}, {"pycode", "THHSM"}});
        InsertRowShared("knowledge", {{"name", "退款时间"}, {"pycode", "TKSJ"}});
        ts.services.desktop = &desktop;
        ts.services.tracker = &tracker;
        ts.services.wheel = &wheel;
        ts.desktop.trayAvailable = false;
        BeforeMainWindow();
        w = std::make_unique<frmMain>(ts.services);
        w->Form_Load();
        w->move(900, 50);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get(), qvtest::kWaitMs));
    }
    void TearDown() override
    {
        w.reset();
        ts.run.docked = false;
        ts.config.SetText(SettingKey::XiFuQQ, "0");
        ts.config.SetText(SettingKey::XiFuWeiXin, "0");
        BuildChatWindowTable(ts.config);
    }
    // What a test changes in the services before the main window takes its copy of them.
    virtual void BeforeMainWindow() {}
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
    // What a send of a knowledge entry puts into the stand-in chat window's text.
    QString ReplyAsTyped(const QString& title, const QString& description)
    {
        QString reply = ComposeSendText(ts.config, QLatin1Char('W'), title, description);
        return reply.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }
    // The bar and the main window both shown, as the X server has them.
    bool BothOnScreen()
    {
        return tracker.HasBar() && tracker.Bar().isVisible() && tracker.Bar().windowHandle()->isExposed() &&
               w->isVisible() && w->windowHandle()->isExposed();
    }
    bool BothHidden() { return BarHidden() && !w->isVisible(); }
    // Where a point of a control is on the screen, from the place the X server has its window:
    // Qt's own mapping may lag behind a move the tracker asked for, and inside a box's event loop
    // it may not answer at all. None while the window is not on the screen at its size.
    std::optional<QPoint> OnScreen(QWidget* control, std::optional<QPoint> at = {})
    {
        QWidget* top = control->window();
        QRect frame, client;
        if (!control->isVisible() || !top->windowHandle()->isExposed() ||
            !desktop.WindowRect(qv::WindowId(top->windowHandle()->winId()), &frame, &client) ||
            client.size() != top->size())
            return std::nullopt;
        return client.topLeft() + control->mapTo(top, at.value_or(control->rect().center()));
    }
    // A panel reserving `height` pixels at the screen's bottom (none for 0), held in `panel`, and
    // the work area once the window manager has left the panel out of it.
    //     ASSERT_NO_FATAL_FAILURE(PanelAtTheBottom(40, panel, area));
    static void PanelAtTheBottom(int height, std::optional<qvtest::BottomPanel>& panel, QRect& area)
    {
        if (height)
            panel.emplace(height);
        QScreen* screen = QGuiApplication::primaryScreen();
        QV_WAIT_FOR(screen->availableGeometry().bottom() == screen->geometry().bottom() - height,
                    "the work area above the panel");
        area = screen->availableGeometry();
    }
    // The main window's frame as the window manager has it (its current X window: switching the
    // topmost state makes Qt create a new one, which QWidget::winId() does not report).
    QRect MainOnServer() { return Frame(qv::WindowId(w->windowHandle()->winId())); }
    // Asks the window manager to maximise a window, or to take it back to its size.
    static bool SetMaximised(qv::WindowId id, bool on)
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* c = x11 ? x11->connection() : nullptr;
        if (!c)
            return false;
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = xcb_window_t(id);
        e.type = qvtest::Atom(c, "_NET_WM_STATE");
        e.data.data32[0] = on ? 1 : 0;  // add, remove
        e.data.data32[1] = qvtest::Atom(c, "_NET_WM_STATE_MAXIMIZED_VERT");
        e.data.data32[2] = qvtest::Atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ");
        e.data.data32[3] = 1;  // from an application
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
        xcb_flush(c);
        return true;
    }
    // Docks the main window beside the chat window in front, on its right.
    void DockBeside(qv::WindowId chatId)
    {
        ts.config.SetText(SettingKey::XiFuMainShowPos, "2");
        w->btnXiFu_Click();
        ASSERT_TRUE(ts.run.docked);
        QV_WAIT_FOR(BarUnder(chatId) && BothOnScreen() && w->geometry().left() == Frame(chatId).right() + 1,
                    "the bar under the chat window and the main window docked beside it");
    }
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
    PasteQueue paste{desktop, ts.config};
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
    // Restored with its own request for the activation made: the window started next is not
    // deactivated again by a request still on its way.
    ASSERT_TRUE(chat.Restore());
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

// Escape closes the open result list, typed in the search box or after a click on a result, as it
// closes any drop-down: the bar on the screen shrinks back to its search row, the text stays for the next
// keystroke, which searches and opens the list again.
TEST_F(QueryBarX11, EscapeClosesTheResultListAndTheNextKeystrokeOpensItAgain)
{
    standin::ChatWindow chat;
    ASSERT_TRUE(chat.Start());
    ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    ASSERT_NO_FATAL_FAILURE(ClickIntoSearchBox(chat.id));
    frmQuery& bar = tracker.Bar();
    const qv::WindowId barId(bar.windowHandle()->winId());
    const int searchRow = Frame(barId).height();
    auto listOpen = [&](int rows) {
        return !bar.lvQuery()->isHidden() && bar.listModel()->rowCount() == rows && Frame(barId).height() > searchRow;
    };
    auto listClosed = [&] { return bar.lvQuery()->isHidden() && Frame(barId).height() == searchRow; };

    ASSERT_TRUE(Xdo({"type", "--delay", "20", "t"}));
    QV_WAIT_FOR(listOpen(2), "the result list open on the screen");
    ASSERT_TRUE(Xdo({"key", "Escape"}));
    QV_WAIT_FOR(listClosed(), "the list closed by Escape in the search box");
    EXPECT_EQ(bar.txtName()->text(), "t");
    EXPECT_TRUE(bar.txtName()->hasFocus());

    ASSERT_TRUE(Xdo({"type", "--delay", "20", "k"}));
    QV_WAIT_FOR(listOpen(1), "the next keystroke searching and opening the list again");
    // A click on a result, then Escape: the list closes all the same.
    const QPoint row = bar.lvQuery()->viewport()->mapToGlobal(QPoint(60, 10));
    ASSERT_TRUE(Xdo({"mousemove", QString::number(row.x()), QString::number(row.y()), "click", "1"}));
    QV_WAIT_FOR(!bar.Fields().txtLvid.isEmpty() && desktop.IsWindowActive(barId), "the clicked result selected");
    ASSERT_TRUE(Xdo({"key", "Escape"}));
    QV_WAIT_FOR(listClosed() && bar.txtName()->hasFocus(), "the list closed by Escape after a click on it");
    EXPECT_EQ(bar.txtName()->text(), "tk");
    EXPECT_TRUE(bar.isVisible());
    EXPECT_TRUE(chat.text.isEmpty());
}

// The result list reached by the keyboard, with the real keys: Down in the search box highlights
// the first result and moves on, Up moves back, the typing staying in the box; Escape closes the
// list and Down opens it again with its highlight; Enter sends the row highlighted into the chat
// window.
TEST_F(QueryBarX11, TheArrowKeysHighlightAResultAndEnterSendsIt)
{
    ts.services.paste = &paste;
    standin::ChatWindow chat;
    ASSERT_TRUE(chat.Start());
    ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    ASSERT_NO_FATAL_FAILURE(ClickIntoSearchBox(chat.id));
    frmQuery& bar = tracker.Bar();
    ASSERT_TRUE(Xdo({"type", "--delay", "20", "t"}));
    QV_WAIT_FOR(bar.txtName()->text() == "t" && !bar.lvQuery()->isHidden() && bar.listModel()->rowCount() == 2,
                "the two results listed");
    ASSERT_EQ(bar.lvQuery()->currentRow(), 0);
    const struct {
        const char* key;
        int row;  // highlighted afterwards
    } steps[] = {{"Down", 1}, {"Down", 2}, {"Up", 1}, {"Down", 2}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        ASSERT_TRUE(Xdo({"key", step.key}));
        QV_WAIT_FOR(bar.lvQuery()->currentRow() == step.row &&
                        bar.Fields().txtLvid == bar.listModel()->at(step.row - 1).key,
                    "the result highlighted and taken into the bar's fields");
        EXPECT_TRUE(bar.txtName()->hasFocus());
        EXPECT_EQ(bar.txtName()->text(), "t");
    }
    ASSERT_TRUE(Xdo({"key", "Escape"}));
    QV_WAIT_FOR(bar.lvQuery()->isHidden(), "the list closed by Escape");
    ASSERT_TRUE(Xdo({"key", "Down"}));
    QV_WAIT_FOR(!bar.lvQuery()->isHidden(), "the list open again by Down");
    EXPECT_EQ(bar.lvQuery()->currentRow(), 2);

    const QString reply = ReplyAsTyped(bar.Fields().txtLvCaption, bar.Fields().txtLvDescribe);
    ASSERT_EQ(bar.Fields().txtLvCaption, bar.listModel()->at(1).title);
    ASSERT_NE(bar.listModel()->at(0).title, bar.listModel()->at(1).title);
    ASSERT_TRUE(chat.text.isEmpty());
    ASSERT_TRUE(Xdo({"key", "Return"}));
    EXPECT_TRUE(chat.WaitText(reply)) << "chat: " << chat.text.toStdString();
}

// With the chat window low on the screen there is no room for the list under the search row: the
// list opens above the row, which stays under the chat window, and covers the bottom of the chat
// window, where its input box is. Escape, a reply sent from the list and a click into the chat
// window each close it: the bar is its search row alone under the chat window again, clear of it,
// with the typed text kept. The next keystroke opens the list the same way.
TEST_F(QueryBarX11, LowOnTheScreenTheListOpensAboveAndClosingItLeavesTheChatWindowClear)
{
    ts.services.paste = &paste;
    InsertRowShared("knowledge", {{"name", "退款到账"}, {"description", "亲，退款三天内到账"}, {"pycode", "TKDZ"}});
    standin::ChatWindow chat;
    ASSERT_TRUE(chat.Start());
    ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    QV_WAIT_FOR(BarUnder(chat.id), "the bar under the chat window");
    // The chat window's bottom edge 40 pixels above the screen's: room for the row, not the list.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int top = screen.bottom() + 1 - 40 - Frame(chat.id).height();
    chat.Send("MOVE 200 " + QByteArray::number(top));
    QV_WAIT_FOR(Frame(chat.id).top() == top && BarUnder(chat.id), "the chat window low on the screen, the bar under it");
    ASSERT_NO_FATAL_FAILURE(ClickIntoSearchBox(chat.id));
    frmQuery& bar = tracker.Bar();
    const qv::WindowId barId(bar.windowHandle()->winId());
    const QRect row = Frame(barId);
    ASSERT_EQ(row.top(), Frame(chat.id).bottom() + 1);
    const std::optional<QPoint> box = OnScreen(bar.txtName());
    ASSERT_TRUE(box);
    const QString reply = ReplyAsTyped(QStringLiteral("退款到账"), QStringLiteral("亲，退款三天内到账"));
    ASSERT_TRUE(reply.contains(QStringLiteral("三天内")));
    xptest::XPointer pointer;

    enum class Close { Escape, SendFromTheList, ClickIntoTheChatWindow };
    const struct {
        const char* key;  // typed into the search box
        const char* text;  // the search box's text after it
        Close close;
    } cases[] = {
        {"t", "t", Close::Escape},
        {"k", "tk", Close::Escape},
        {"d", "tkd", Close::SendFromTheList},  // 退款到账 alone
        {"BackSpace", "tk", Close::ClickIntoTheChatWindow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (!SearchBoxTakesTyping(bar)) {
            ASSERT_NO_FATAL_FAILURE(ClickIntoSearchBox(chat.id));
        }
        ASSERT_TRUE(Xdo({"key", c.key}));
        QV_WAIT_FOR(bar.txtName()->text() == c.text && !bar.lvQuery()->isHidden() && Frame(barId).height() > row.height(),
                    "the result list open");
        ASSERT_TRUE(qvtest::CaughtUpWithWindowManager());
        QV_WAIT_FOR(OnScreen(bar.txtName()) == box, "the search box where it was");
        EXPECT_EQ(Frame(barId).bottom(), row.bottom()) << "the bar grew upwards";
        const std::optional<QPoint> list = OnScreen(bar.lvQuery(), QPoint(0, bar.lvQuery()->height() - 1));
        ASSERT_TRUE(list);
        EXPECT_LT(list->y(), row.top()) << "the list above the search row";
        EXPECT_TRUE(screen.contains(Frame(barId)));

        switch (c.close) {
        case Close::Escape:
            ASSERT_TRUE(Xdo({"key", "Escape"}));
            break;
        case Close::SendFromTheList: {
            ASSERT_EQ(bar.listModel()->rowCount(), 1);
            const std::optional<QPoint> result =
                OnScreen(bar.lvQuery()->viewport(), QPoint(bar.lvQuery()->iconSize().width() + 40, 8));
            ASSERT_TRUE(result);
            ASSERT_TRUE(pointer.MoveTo(*result));
            // Two clicks on the list send nothing and leave the list open; the next try starts
            // from the paste target before them.
            const qvtest::RememberedPasteTarget before;
            ASSERT_TRUE(pointer.DoubleClick(
                1,
                [&] {
                    before.PutBack();
                    return chat.text.isEmpty() && !bar.lvQuery()->isHidden();
                },
                xptest::XPointer::Gesture::Held));
            EXPECT_TRUE(chat.WaitText(reply)) << "chat: " << chat.text.toStdString();
            break;
        }
        case Close::ClickIntoTheChatWindow: {
            // Where the list leaves the chat window uncovered.
            const QPoint at(Frame(chat.id).center().x(), Frame(chat.id).top() + 40);
            ASSERT_LT(at.y(), Frame(barId).top());
            ASSERT_TRUE(Xdo({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}));
            break;
        }
        }
        QV_WAIT_FOR(bar.lvQuery()->isHidden() && Frame(barId) == row, "the bar back at its place under the chat window");
        EXPECT_FALSE(Frame(barId).intersects(Frame(chat.id)));
        EXPECT_EQ(bar.txtName()->text(), c.text);
        if (c.close == Close::Escape) {
            EXPECT_TRUE(chat.text.isEmpty());
        } else {
            QV_WAIT_FOR(desktop.IsWindowActive(chat.id) && !bar.isActiveWindow(), "the chat window has the keyboard");
        }
    }
}

// A chat window reaching the bottom of the work area (as a maximised one does) leaves no room for
// the bar under it: the bar stands on the work area's bottom edge over the chat window's lowest
// part, whole on the screen (above a panel that reserves the screen's bottom), takes a click and
// the typing there, and its list opens above it.
TEST_F(QueryBarX11, AtTheBottomOfTheScreenTheBarStandsWholeOnItAndTakesTheTyping)
{
    standin::ChatWindow chat;
    ASSERT_TRUE(chat.Start());
    ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    QV_WAIT_FOR(BarUnder(chat.id), "the bar under the chat window");
    frmQuery& bar = tracker.Bar();
    const qv::WindowId barId(bar.windowHandle()->winId());
    const int rowHeight = Frame(barId).height();
    const QRect whole = QGuiApplication::primaryScreen()->geometry();
    const struct {
        const char* what;
        int panel;  // the height a panel reserves at the screen's bottom
        int above;  // the chat window's bottom edge that far above the screen's
        const char* key;
        const char* text;  // the search box's text after the key
    } rounds[] = {
        {"at the screen's bottom edge", 0, 0, "t", "t"},
        {"20 pixels above it", 0, 20, "k", "tk"},
        {"behind a panel", 40, 0, "BackSpace", "t"},
    };
    for (int i = 0; i < 3; ++i) {
        const auto& r = rounds[i];
        SCOPED_TRACE(r.what);
        std::optional<qvtest::BottomPanel> panel;
        QRect area;
        ASSERT_NO_FATAL_FAILURE(PanelAtTheBottom(r.panel, panel, area));
        const int top = whole.bottom() + 1 - r.above - Frame(chat.id).height();
        chat.Send("MOVE 200 " + QByteArray::number(top));
        const QRect want(200, area.bottom() + 1 - rowHeight, Frame(chat.id).width(), rowHeight);
        QV_WAIT_FOR(Frame(chat.id).top() == top && bar.lvQuery()->isHidden() && Frame(barId) == want &&
                        bar.windowHandle()->isExposed(),
                    "the bar whole on the work area's bottom edge over the chat window");
        ASSERT_TRUE(Frame(barId).intersects(Frame(chat.id)));

        // A click at a new place each round: the previous round's click at the same place may be
        // recent enough to make a double-click, which would select the text typed then.
        QWidget* box = bar.txtName()->isVisible() ? bar.txtName() : bar.txtPrompt();
        const std::optional<QPoint> at = OnScreen(box, QPoint(20 + 60 * i, box->height() / 2));
        ASSERT_TRUE(at);
        ASSERT_TRUE(Xdo({"mousemove", QString::number(at->x()), QString::number(at->y()), "click", "1"}));
        QV_WAIT_FOR(SearchBoxTakesTyping(bar), "the search box takes the typing");
        ASSERT_TRUE(Xdo({"key", r.key}));
        QV_WAIT_FOR(bar.txtName()->text() == r.text && !bar.lvQuery()->isHidden() && Frame(barId).height() > rowHeight,
                    "the typed key searched and opened the list");
        ASSERT_TRUE(qvtest::CaughtUpWithWindowManager());
        QV_WAIT_FOR(Frame(barId).bottom() == area.bottom(), "the bar grown upwards");
        EXPECT_TRUE(area.contains(Frame(barId)));
        EXPECT_TRUE(chat.text.isEmpty());
        ASSERT_TRUE(Xdo({"key", "Escape"}));
        QV_WAIT_FOR(bar.lvQuery()->isHidden() && Frame(barId) == want, "the list closed, the row where it was");
        // The chat window in front again for the next place.
        const QPoint inChat(Frame(chat.id).center().x(), Frame(chat.id).top() + 40);
        ASSERT_TRUE(Xdo({"mousemove", QString::number(inChat.x()), QString::number(inChat.y()), "click", "1"}));
        ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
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
    ts.config.SetText(SettingKey::XiFuMainShowPos, "2");
    w->btnXiFu_Click();
    ASSERT_TRUE(ts.run.docked);
    QV_WAIT_FOR(beside(false) && BarUnder(chat.id), "docked on the right");
    ts.config.SetText(SettingKey::XiFuMainShowPos, "1");
    chat.Send("MOVE 500 160");
    QV_WAIT_FOR(beside(true) && BarUnder(chat.id), "docked on the left");
    EXPECT_TRUE(desktop.IsWindowActive(chat.id)) << "showing the docked windows took the activation";
    chat.Send("MIN");
    QV_WAIT_FOR(BarHidden() && !w->isVisible(), "both hidden with the minimised chat window");
}

// Docked beside a chat window near an edge of the screen, the main window takes the other side
// where its own has no room; above a panel at the screen's bottom it stays inside the work area.
// It is whole on the screen each time, and the bar stays under the chat window.
TEST_F(QueryBarX11, TheDockedMainWindowStaysWholeOnTheScreen)
{
    standin::ChatWindow chat;
    ASSERT_TRUE(chat.Start());
    ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    QV_WAIT_FOR(BarUnder(chat.id), "the bar under the chat window");
    ASSERT_NO_FATAL_FAILURE(DockBeside(chat.id));
    const QRect whole = QGuiApplication::primaryScreen()->geometry();
    const QSize chatSize = Frame(chat.id).size();
    enum Side {
        Left,
        Right
    };
    const struct {
        const char* what;
        const char* showPos;  // XiFuMainShowPos
        int x;                // the chat window's frame
        int bottomGap;        // from its bottom edge to the screen's; -1: at the top
        int panel;            // the height a panel reserves at the screen's bottom
        Side side;
    } rounds[] = {
        {"right side asked, near the screen's right edge", "2", whole.right() + 1 - chatSize.width() - 20, -1, 0, Left},
        {"left side asked, near the screen's left edge", "1", 20, -1, 0, Right},
        {"right side asked, room there", "2", 200, -1, 0, Right},
        {"reaching behind a panel at the bottom", "2", 200, 0, 40, Right},
        {"the same near the right edge", "2", whole.right() + 1 - chatSize.width() - 20, 0, 40, Left},
    };
    for (const auto& r : rounds) {
        SCOPED_TRACE(r.what);
        std::optional<qvtest::BottomPanel> panel;
        QRect area;
        ASSERT_NO_FATAL_FAILURE(PanelAtTheBottom(r.panel, panel, area));
        ts.config.SetText(SettingKey::XiFuMainShowPos, r.showPos);
        const int top = r.bottomGap < 0 ? 60 : whole.bottom() + 1 - r.bottomGap - chatSize.height();
        chat.Send("MOVE " + QByteArray::number(r.x) + " " + QByteArray::number(top));
        QV_WAIT_FOR(Frame(chat.id).topLeft() == QPoint(r.x, top), "the chat window moved");
        const QRect f = Frame(chat.id);
        const int height = std::min(f.height(), area.height());
        const QRect want(r.side == Left ? f.x() - w->width() : f.right() + 1,
                         std::min(f.y(), area.bottom() + 1 - height), w->width(), height);
        const bool placed =
            qvtest::WaitUntil([&] { return w->isVisible() && w->geometry() == want && MainOnServer() == want; });
        ASSERT_TRUE(placed) << "the main window beside the chat window, whole on the screen: wanted " << RectText(want)
                            << ", program " << RectText(w->geometry()) << ", server " << RectText(MainOnServer())
                            << ", chat " << RectText(f);
        EXPECT_TRUE(area.contains(want));
        EXPECT_FALSE(want.intersects(f));
        if (!r.panel) {
            EXPECT_TRUE(BarUnder(chat.id));
        }
        EXPECT_TRUE(desktop.IsWindowActive(chat.id));
    }
}

// A list open under the search row stays open when the chat window takes the keyboard back; once
// the chat window is maximised the bar stands on the work area's bottom edge, where the list
// could only open over the chat window: it closes instead, with the chat window keeping the
// keyboard. The same above a panel.
TEST_F(QueryBarX11, TheListNeverCoversTheChatWindowThatHasTheKeyboard)
{
    standin::ChatWindow chat;
    ASSERT_TRUE(chat.Start());
    ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    const struct {
        const char* what;
        int panel;
        const char* key;
        const char* text;  // the search box's text after the key
    } rounds[] = {
        {"a maximised chat window", 0, "t", "t"},
        {"a maximised chat window above a panel", 40, "k", "tk"},
    };
    for (const auto& r : rounds) {
        SCOPED_TRACE(r.what);
        std::optional<qvtest::BottomPanel> panel;
        QRect area;
        ASSERT_NO_FATAL_FAILURE(PanelAtTheBottom(r.panel, panel, area));
        chat.Send("MOVE 200 100");
        QV_WAIT_FOR(Frame(chat.id).topLeft() == QPoint(200, 100) && BarUnder(chat.id), "the bar under the chat window");
        ASSERT_NO_FATAL_FAILURE(ClickIntoSearchBox(chat.id));
        frmQuery& bar = tracker.Bar();
        const qv::WindowId barId(bar.windowHandle()->winId());
        const int rowHeight = Frame(barId).height();
        ASSERT_TRUE(Xdo({"key", r.key}));
        QV_WAIT_FOR(bar.txtName()->text() == r.text && !bar.lvQuery()->isHidden() && Frame(barId).height() > rowHeight,
                    "the list open");
        ASSERT_GT(OnScreen(bar.lvQuery(), QPoint(0, 0))->y(), Frame(chat.id).bottom()) << "the list under the row";
        // A click into the chat window: it has the keyboard, the list under the row stays open.
        const QPoint inChat(Frame(chat.id).center().x(), Frame(chat.id).top() + 40);
        ASSERT_TRUE(Xdo({"mousemove", N(inChat.x()), N(inChat.y()), "click", "1"}));
        ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
        ASSERT_FALSE(bar.lvQuery()->isHidden());

        ASSERT_TRUE(SetMaximised(chat.id, true));
        QV_WAIT_FOR(Frame(chat.id).bottom() == area.bottom() && Frame(chat.id).height() > area.height() / 2,
                    "the chat window maximised");
        QV_WAIT_FOR(bar.lvQuery()->isHidden() && Frame(barId).height() == rowHeight &&
                        Frame(barId).bottom() == area.bottom(),
                    "the list closed, the search row on the work area's bottom edge");
        EXPECT_TRUE(qvtest::StaysTrue([&] { return bar.lvQuery()->isHidden(); }, 300));
        EXPECT_TRUE(desktop.IsWindowActive(chat.id));
        EXPECT_EQ(bar.txtName()->text(), r.text);
        EXPECT_TRUE(chat.text.isEmpty());
        ASSERT_TRUE(SetMaximised(chat.id, false));
        QV_WAIT_FOR(Frame(chat.id).height() < area.height() / 2, "the chat window back to its size");
    }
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
    xptest::XPointer pointer;
    ASSERT_TRUE(pointer.MoveTo(row));
    // Two clicks on the list send nothing; the next try starts from the paste target before them.
    const qvtest::RememberedPasteTarget before;
    ASSERT_TRUE(pointer.DoubleClick(1, [&] {
        before.PutBack();
        return first.text.isEmpty() && second.text.isEmpty();
    }));
    const QString reply = ReplyAsTyped(QStringLiteral("发货时间"), QStringLiteral("亲，48小时内发货"));
    ASSERT_TRUE(reply.contains(QStringLiteral("48小时")));
    EXPECT_TRUE(second.WaitText(reply)) << "second: " << second.text.toStdString();
    EXPECT_TRUE(first.text.isEmpty()) << "the reply went to the earlier chat window: " << first.text.toStdString();
    EXPECT_TRUE(desktop.IsWindowActive(second.id));
}

// A chat window that withdraws itself (closed to the tray) stays named as the active window by
// openbox until something else is activated: the bar and the docked main window are hidden once
// and stay hidden, they do not come back at every tick.
TEST_F(QueryBarX11, AChatWindowClosedToTheTrayHidesTheWindowsForGood)
{
    standin::ChatWindow chat;
    ASSERT_TRUE(chat.Start());
    ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    ASSERT_NO_FATAL_FAILURE(DockBeside(chat.id));
    ASSERT_TRUE(Xdo({"windowunmap", "--sync", N(int(chat.id))}));
    QV_WAIT_FOR(BothHidden(), "the bar and the docked main window hidden");
    EXPECT_EQ(qvtest::ActiveWindow(), chat.id) << "the window manager no longer names the withdrawn window";
    EXPECT_TRUE(qvtest::StaysTrue([&] { return BothHidden(); }, 10 * 100)) << "shown again";
}

// openbox makes the windows of another workspace iconic without calling them hidden: a chat
// window left behind there does not count as minimised and does not keep the bar from the chat
// window in front on the workspace shown.
TEST_F(QueryBarX11, AChatWindowOnAnotherWorkspaceLeavesTheBarToTheOneInFront)
{
    standin::ChatWindow wechat;
    ASSERT_TRUE(wechat.Start());
    ASSERT_TRUE(standin::WaitSettledActive(desktop, wechat.id));
    QV_WAIT_FOR(BarUnder(wechat.id), "the bar under the chat window");
    struct BackToFirst {
        ~BackToFirst() { Xdo({"set_desktop", "0"}); }
    } back;
    ASSERT_TRUE(Xdo({"set_desktop", "1"}));
    QV_WAIT_FOR(qvtest::Xprop({"-root", "_NET_CURRENT_DESKTOP"}).contains("= 1"), "the second workspace shown");
    standin::ChatWindow qq;
    ASSERT_TRUE(qq.Start("TXGuiFoundation", "张三"));
    ASSERT_TRUE(standin::WaitSettledActive(desktop, qq.id));
    QV_WAIT_FOR(BarUnder(qq.id, 90, 90) && tracker.Bar().windowHandle()->isExposed(),
                "the bar under the QQ window on the second workspace");
    EXPECT_FALSE(desktop.IsWindowMinimised(wechat.id));
    EXPECT_FALSE(desktop.IsWindowVisible(wechat.id));
    ASSERT_TRUE(Xdo({"set_desktop", "0"}));
    ASSERT_TRUE(standin::WaitSettledActive(desktop, wechat.id));
    QV_WAIT_FOR(BarUnder(wechat.id) && tracker.Bar().windowHandle()->isExposed(),
                "the bar back under the first chat window");
}

// The program's own message boxes in place of the recorded ones.
class QueryBarX11Boxes : public QueryBarX11 {
protected:
    void BeforeMainWindow() override { ts.services.messages = &boxes; }
    qvui::ProgramMessageBoxes boxes{{&ts.sound, &ts.topCheck, nullptr, &ts.run}};
};

// Answering the exit question with 取消 destroys the question box, which openbox goes on naming
// as the active window: the bar and the docked main window stay where they are.
TEST_F(QueryBarX11Boxes, CancellingTheExitQuestionKeepsTheDockedWindows)
{
    standin::ChatWindow chat;
    ASSERT_TRUE(chat.Start());
    ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    ASSERT_NO_FATAL_FAILURE(DockBeside(chat.id));

    // The question runs its own event loop inside the close click: 取消 is clicked from there.
    auto question = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "frmComfirm" && top->isVisible())
                return top;
        return static_cast<QWidget*>(nullptr);
    };
    bool cancelled = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* box = question();
        if (!box)
            return;
        watch.stop();
        // In front as a new window is; asked again while the manager is still busy elsewhere.
        const qv::WindowId boxId = box->winId();
        const bool asked = qvtest::WaitUntil([&] {
            return box->windowHandle()->isExposed() &&
                   (desktop.IsWindowActive(boxId) || (desktop.ActivateWindow(boxId) && desktop.IsWindowActive(boxId)));
        });
        EXPECT_TRUE(asked) << "the question box in front; active: " << qvtest::ActiveWindow() << ", box " << boxId
                           << ", chat " << chat.id;
        EXPECT_TRUE(BothOnScreen()) << "hidden while the question is asked";
        QWidget* cancel = box->findChild<QWidget*>("btnCancel");
        std::optional<QPoint> at;
        const bool placed = asked && qvtest::WaitUntil([&] { return (at = OnScreen(cancel)).has_value(); });
        EXPECT_TRUE(placed) << "取消 on the screen";
        cancelled = placed && qvtest::ClickAt(*at) && qvtest::WaitUntil([&] { return !box->isVisible(); });
        if (!cancelled)
            box->close();  // the question must end for the test to end
    });
    watch.start();
    std::optional<QPoint> close;
    QV_WAIT_FOR((close = OnScreen(w->Control("imgClose"))).has_value(), "the close image on the screen");
    ASSERT_TRUE(qvtest::ClickAt(*close));
    QV_WAIT_FOR(cancelled && !question(), "the exit question answered with 取消");
    EXPECT_EQ(g_ConfirmAnswer, "no");
    EXPECT_TRUE(qvtest::StaysTrue([&] { return BothOnScreen(); }, 10 * 100)) << "hidden after the question";
}

// A click on the empty desktop leaves no window in front: the bar and the docked main window are
// hidden (after a few ticks), and come back with the chat window.
TEST_F(QueryBarX11, AClickOnTheDesktopHidesTheDockedWindows)
{
    standin::ChatWindow chat;
    ASSERT_TRUE(chat.Start());
    ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    ASSERT_NO_FATAL_FAILURE(DockBeside(chat.id));
    const QPoint empty(20, QGuiApplication::primaryScreen()->geometry().height() - 20);
    ASSERT_TRUE(qvtest::ClickAt(empty));
    QV_WAIT_FOR(BothHidden(), "the bar and the docked main window hidden");
    EXPECT_EQ(qvtest::ActiveWindow(), 0u);
    ASSERT_TRUE(qvtest::ClickAt(Frame(chat.id).center()));
    QV_WAIT_FOR(BarUnder(chat.id) && BothOnScreen(), "both back with the chat window");
}

// The tooltips of the windows that leave the activation with the chat window show on a hover
// while the chat window stays active: the bar's cut-off title, the logo's hint and the tree's
// node text.
TEST_F(QueryBarX11, TooltipsShowWhileTheChatWindowKeepsTheActivation)
{
    const QString longTitle = QStringLiteral("退换货说明").repeated(30);
    InsertRowShared("knowledge", {{"name", longTitle}, {"pycode", "THHSMCD"}});
    ts.config.SetText(SettingKey::TreeToolTip, "1");
    standin::ChatWindow chat;
    ASSERT_TRUE(chat.Start());
    ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    ASSERT_NO_FATAL_FAILURE(ClickIntoSearchBox(chat.id));
    frmQuery& bar = tracker.Bar();
    ASSERT_TRUE(Xdo({"type", "--delay", "20", "thhsmcd"}));
    QV_WAIT_FOR(!bar.lvQuery()->isHidden() && bar.listModel()->rowCount() == 1, "the long title found");
    ASSERT_TRUE(desktop.ActivateWindow(chat.id));
    ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    QV_WAIT_FOR(!bar.isActiveWindow(), "the bar no longer active");

    QTreeView* tree = w->TreeView1();
    ASSERT_TRUE(tree->isVisible() && qvtest::TopLevelCount(tree) > 1);
    qvtest::TreeNode node = qvtest::TopLevel(tree, 1);
    struct Hover {
        const char* what;
        QWidget* control;
        QPoint at;  // in the control
        QString tip;
    };
    QTreeView* list = bar.lvQuery();
    const Hover hovers[] = {
        {"the bar's cut-off title", list->viewport(), list->visualRect(bar.listModel()->index(0, 2)).center(),
         longTitle},
        {"the logo's hint", w->Control("imgLogo"), w->Control("imgLogo")->rect().center(),
         QStringLiteral("双击恢复窗口原始尺寸和位置")},
        {"the tree's node", tree->viewport(), qvtest::NodeRect(tree, node).center(), node->text(0)},
    };
    auto tipShown = [](const QString& text) {
        if (!QToolTip::isVisible() || QToolTip::text() != text)
            return false;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->inherits("QTipLabel") && top->isVisible() && top->windowHandle()->isExposed())
                return true;
        return false;
    };
    for (const Hover& h : hovers) {
        SCOPED_TRACE(h.what);
        std::optional<QPoint> on;
        QV_WAIT_FOR((on = OnScreen(h.control, h.at)).has_value(), "the control on the screen");
        // Onto the control from outside, then a step inside it, as a hand moves.
        const QPoint p = *on;
        ASSERT_TRUE(Xdo({"mousemove", "--sync", N(p.x() - 3), N(p.y())}));
        ASSERT_TRUE(Xdo({"mousemove", "--sync", N(p.x()), N(p.y())}));
        QV_EXPECT_WAIT_FOR(tipShown(h.tip), "the tooltip on the screen");
        EXPECT_TRUE(desktop.IsWindowActive(chat.id)) << "the hover took the activation";
        ASSERT_TRUE(Xdo({"mousemove", "--sync", "5", "5"}));
        QV_WAIT_FOR(!QToolTip::isVisible(), "the tooltip gone with the pointer");
    }
}

// Another workstation holds the shared file while the user types a search, Down and Enter: the
// list's fill waits for the rows, and the keys wait with it. Once the lock is let go, the rows are
// shown and the keys act on them in order: the first result goes to the chat window the bar
// stands under, once, with the send key as configured. A lock that outlasts the wait fails the
// fill: its one box says why, and the keys kept for it send nothing.
TEST_F(QueryBarX11, KeysTypedWhileAnotherWorkstationLocksTheFileActOnTheRowsOnceTheyCome)
{
    ts.services.paste = &paste;
    ts.config.SetSendKey("1", "CtrlEnter");
    InsertRowShared("knowledge", {{"name", "满1000元包邮"}, {"description", "亲，满1000元包邮哦"}, {"pycode", "M1000YBY"}});
    InsertRowShared("knowledge", {{"name", "1000积分兑换"}, {"description", "亲，1000积分可兑换礼品"}, {"pycode", "1000JFDH"}});
    const DbBusyTimeouts saved = CurrentDbBusyTimeouts();
    struct Restore {
        DbBusyTimeouts saved;
        ~Restore() { SetDbBusyTimeouts(saved); }
    } restore{saved};
    standin::ChatWindow chat;
    ASSERT_TRUE(chat.Start());
    ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    ASSERT_NO_FATAL_FAILURE(ClickIntoSearchBox(chat.id));
    frmQuery& bar = tracker.Bar();
    const auto descriptionOf = [](const QString& title) {
        return title == QStringLiteral("满1000元包邮") ? QStringLiteral("亲，满1000元包邮哦")
                                                       : QStringLiteral("亲，1000积分可兑换礼品");
    };

    {
        SCOPED_TRACE("the lock let go");
        // However slow the machine, the fill waits for as long as the lock is held.
        SetDbBusyTimeouts({saved.atStartMs, 60 * 1000});
        qvtest::OtherConnection teammate(SharedDbPath());
        ASSERT_EQ(teammate.run("BEGIN EXCLUSIVE"), "");
        ASSERT_TRUE(Xdo({"type", "--delay", "20", "1000"}));
        ASSERT_TRUE(Xdo({"key", "--delay", "20", "Down", "Return"}));
        ASSERT_TRUE(qvtest::CaughtUpWithServer());
        ASSERT_EQ(bar.txtName()->text(), "1000");
        ASSERT_TRUE(CatalogueFill::Waiting(*bar.lvQuery())) << "the fill did not wait for the lock";
        EXPECT_TRUE(chat.text.isEmpty());
        ASSERT_EQ(teammate.run("ROLLBACK"), "");
        QV_WAIT_FOR(!bar.lvQuery()->isHidden() && bar.listModel()->rowCount() >= 2, "the rows shown");
        const QString title = bar.listModel()->at(0).title;
        const QString reply = ReplyAsTyped(title, descriptionOf(title));
        EXPECT_TRUE(chat.WaitText(reply)) << "chat: " << chat.text.toStdString();
        QV_WAIT_FOR(!paste.Busy() && qvtest::CaughtUpWithServer(), "the paste ended");
        EXPECT_EQ(chat.text, reply);
        EXPECT_EQ(chat.keys, QStringList{"CTRLENTER"});
        EXPECT_EQ(ts.messages.messages, QStringList());
    }

    {
        SCOPED_TRACE("the lock outlasts the wait");
        ASSERT_TRUE(chat.Clear());
        if (!SearchBoxTakesTyping(bar)) {
            ASSERT_NO_FATAL_FAILURE(ClickIntoSearchBox(chat.id));
        }
        SetDbBusyTimeouts({saved.atStartMs, 60 * 1000});
        qvtest::OtherConnection teammate(SharedDbPath());
        ASSERT_EQ(teammate.run("BEGIN EXCLUSIVE"), "");
        ASSERT_TRUE(Xdo({"key", "--delay", "20", "BackSpace", "0", "Down", "Return"}));
        ASSERT_TRUE(qvtest::CaughtUpWithServer());
        ASSERT_TRUE(CatalogueFill::Waiting(*bar.lvQuery())) << "the fill did not wait for the lock";
        // The wait ends now: the lock held since the keys is past it.
        SetDbBusyTimeouts({saved.atStartMs, 50});
        QV_WAIT_FOR(!CatalogueFill::Waiting(*bar.lvQuery()), "the fill given up");
        ASSERT_EQ(teammate.run("ROLLBACK"), "");
        ASSERT_EQ(ts.messages.messages.size(), 1) << ts.messages.messages.join("|").toStdString();
        EXPECT_TRUE(ts.messages.messages[0].contains(QStringLiteral("数据库已被锁定")))
            << ts.messages.messages[0].toStdString();
        // A key typed now searches the file that is free again; the dropped Enter sends nothing.
        ASSERT_TRUE(Xdo({"type", "0"}));
        QV_WAIT_FOR(bar.txtName()->text() == "10000" && !CatalogueFill::Waiting(*bar.lvQuery()),
                    "the next search done");
        ASSERT_TRUE(qvtest::CaughtUpWithServer());
        EXPECT_TRUE(chat.text.isEmpty()) << "chat: " << chat.text.toStdString();
        EXPECT_TRUE(chat.keys.isEmpty());
        EXPECT_EQ(ts.messages.messages.size(), 1);
    }
}

// A reply from the bar's list to the chat window it stands under, by the pointer (a triple-click)
// or by the keyboard (Return held down a moment on the highlighted result, KeepInputFocus "0",
// AutoPressSendKey naming Enter or Ctrl+Enter): the chat window gets it once, the send key once,
// and keeps the keyboard afterwards.
struct BarSend {
    const char* keepFocus;  // KeepInputFocus
    int heldMs;             // Return held this long; 0: a triple-click
    const char* sendKey;    // AutoPressSendKey's key, pressed when sendFlag is "1"
    const char* sendFlag;
};
void PrintTo(const BarSend& c, std::ostream* os)
{
    if (c.heldMs == 0)
        *os << "a triple-click";
    else
        *os << "Return held " << c.heldMs << " ms";
    *os << ", KeepInputFocus " << c.keepFocus << ", AutoPressSendKey " << c.sendFlag << "|" << c.sendKey;
}

class QueryBarSendX11 : public QueryBarX11, public ::testing::WithParamInterface<BarSend> {};

TEST_P(QueryBarSendX11, TheChatWindowGetsTheReplyAndItsSendKeyOnce)
{
    const BarSend c = GetParam();
    ts.config.SetText(SettingKey::KeepInputFocus, c.keepFocus);
    ts.config.SetSendKey(c.sendFlag, c.sendKey);
    ts.services.paste = &paste;
    InsertRowShared("knowledge", {{"name", "发货时间"}, {"description", "亲，48小时内发货"}, {"pycode", "FHSJ"}});
    standin::ChatWindow chat;
    ASSERT_TRUE(chat.Start());
    ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    ASSERT_NO_FATAL_FAILURE(ClickIntoSearchBox(chat.id));
    frmQuery& bar = tracker.Bar();
    ASSERT_TRUE(Xdo({"type", "--delay", "20", "fh"}));
    QV_WAIT_FOR(!bar.lvQuery()->isHidden() && bar.listModel()->rowCount() == 1, "the result");
    const QString reply = ReplyAsTyped(QStringLiteral("发货时间"), QStringLiteral("亲，48小时内发货"));
    ASSERT_TRUE(reply.contains(QStringLiteral("48小时")));
    if (c.heldMs == 0) {
        const QPoint row = bar.lvQuery()->viewport()->mapToGlobal(QPoint(bar.lvQuery()->iconSize().width() + 40, 8));
        QV_WAIT_FOR(BarOnScreenAt(bar, row), "the bar's list on the screen");
        xptest::XPointer pointer;
        ASSERT_TRUE(pointer.MoveTo(row));
        // Clicks that the program took apart send nothing; the next try starts from the paste
        // target before them.
        const qvtest::RememberedPasteTarget before;
        ASSERT_TRUE(pointer.DoubleClick(
            1,
            [&] {
                before.PutBack();
                return chat.text.isEmpty();
            },
            xptest::XPointer::Gesture::Triple));
    } else {
        ASSERT_TRUE(Xdo({"key", "Down"}));
        QV_WAIT_FOR(bar.lvQuery()->currentRow() == 1 && bar.Fields().txtLvCaption == QStringLiteral("发货时间"),
                    "the result highlighted");
        // The key held by another program, while this one goes on handling what it causes. The X
        // server repeats a key held past its repeat delay (660 ms), which a loaded machine's
        // sleep of 600 ms may pass: a repeat of the user's own Return would reach the chat window
        // as a second send key. The hold is the user's; its length is not what is checked.
        ASSERT_EQ(QProcess::execute("xset", {"r", "off"}), 0);
        QProcess hold;
        hold.start("xdotool", {"keydown", "Return", "sleep", QString::number(c.heldMs / 1000.0), "keyup", "Return"});
        QV_WAIT_FOR(hold.state() == QProcess::NotRunning, "Return released");
    }
    EXPECT_TRUE(chat.WaitText(reply)) << "chat: " << chat.text.toStdString();
    const QStringList sendKeys = QString::fromLatin1(c.sendFlag) != "1"          ? QStringList()
                                 : QString::fromLatin1(c.sendKey) == "CtrlEnter" ? QStringList{"CTRLENTER"}
                                                                                 : QStringList{"ENTER"};
    if (!sendKeys.isEmpty()) {
        EXPECT_TRUE(qvtest::WaitUntil([&] { return !chat.keys.isEmpty(); })) << "no send key reached the chat window";
    }
    QV_WAIT_FOR(!paste.Busy() && qvtest::CaughtUpWithServer() && qvtest::CaughtUpWithWindowManager(),
                "the paste ended and the window manager caught up");
    EXPECT_EQ(chat.keys, sendKeys);
    EXPECT_TRUE(desktop.IsWindowActive(chat.id)) << "the chat window lost the activation after the send";
    ASSERT_TRUE(Xdo({"type", "x"}));
    EXPECT_TRUE(chat.WaitText(reply + "x")) << "chat: " << chat.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(, QueryBarSendX11,
                         ::testing::Values(BarSend{"1", 0, "CtrlEnter", "0"}, BarSend{"0", 0, "CtrlEnter", "0"},
                                           BarSend{"0", 0, "Enter", "1"}, BarSend{"0", 5, "Enter", "1"},
                                           BarSend{"0", 150, "Enter", "1"}, BarSend{"0", 600, "Enter", "1"},
                                           BarSend{"0", 5, "CtrlEnter", "1"}, BarSend{"0", 150, "CtrlEnter", "1"},
                                           BarSend{"0", 600, "CtrlEnter", "1"}),
                         [](const ::testing::TestParamInfo<BarSend>& info) {
                             const BarSend& c = info.param;
                             return (c.heldMs ? "Return" + std::to_string(c.heldMs) + "ms"
                                              : std::string("TripleClick")) +
                                    "_KeepInputFocus" + c.keepFocus + "_" +
                                    (std::string(c.sendFlag) == "1" ? c.sendKey : "NoSendKey");
                         });

}  // namespace
