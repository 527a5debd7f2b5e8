// Sends from the real main window on a real X display with openbox, into a stand-in chat window
// in another process: a double-click with the real pointer (xdotool) on a query-list row or on a
// knowledge node of the tree sends a knowledge item's text with the configured line breaks into
// the chat window that had the focus before; with DbClickChat "0" the double-click opens the view
// window. Enter reaches the main window the way a user gets it there: with KeepInputFocus "0" a
// click on the list remembers the chat window and activates the main window, and Return, typed
// on the keyboard (xdotool), sends the selected row into the chat window. A double-click as a hand
// makes it, on the tree, the query list and a panel list, leaves the chat window with the keyboard
// afterwards, with KeepInputFocus "0" as with "1", and so does a triple-click, which sends once.
// Return held down on a selected row past the moment the paste is ready still gets the send key
// to the chat window, once; held past the repeat delay while the send brings the chat window up,
// none of its repeats reaches the chat window before the paste. Return typed in the query tab's
// search box sends only a result highlighted there, which Down highlights.
#include <gtest/gtest.h>

#include <algorithm>

#include <QElapsedTimer>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QGuiApplication>
#include <QProcess>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "chat/chat_window_table.h"
#include "bar/query_bar_tracker.h"
#include "chat/remembered_paste_target.h"
#include "chat/test_x11_standin.h"
#include "controls/x11_pointer.h"
#include "data/database.h"
#include "platform/x11_desktop.h"
#include "test_services.h"
#include "test_support.h"
#include "test_wait.h"
#include "ui/browse/browse_panels.h"
#include "ui/browse/catalogue_fill.h"
#include "ui/browse/list_access.h"
#include "browse/main_views.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_category_bars.h"
#include "ui/main/main_fixture.h"
#include "x11_tools.h"
#include "ui/main/main_sending.h"
#include "chat/entry_sender.h"
#include "other_connection.h"
#include "platform/vk_codes.h"
#include "x11_ping_probe.h"
#include "tree_nodes.h"

namespace {

class RecordingViews : public EntryViewWindows {
public:
    void OpenView(const QString& window) override { opened << window; }
    QStringList opened;
};

class MainSendX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        qvtest::LoadQueryTabSendSettings(ts.config);
        ts.config.SetText(SettingKey::XiFuQQ, "1");
        ts.config.SetText(SettingKey::XiFuWeiXin, "1");
        BuildChatWindowTable(ts.config);
        EnsureDatabases();
        item = InsertRowShared("knowledge",
                               {{"name", "发货"}, {"description", "您好，亲！订单已发货"}, {"commonflag", 1}});
        ts.services.desktop = &desktop;
        ts.services.paste = &paste;
        ts.services.tracker = &tracker;
        ts.services.viewWindows = &viewWindows;
        sending = std::make_unique<MainEntrySending>(ts.services);
        ts.services.sending = sending.get();
        ts.desktop.trayAvailable = false;
        ASSERT_TRUE(chat.Start());
        ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    }
    // The main window on the start tab StartInterface names.
    void OpenMain()
    {
        ASSERT_TRUE(NoClickOfTheTestBefore());
        w = std::make_unique<frmMain>(ts.services);
        w->Form_Load();
        w->move(700, 50);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get(), qvtest::kWaitMs));
        lvQuery = w->List("lvQuery");
        ASSERT_NE(lvQuery, nullptr);
    }
    void TearDown() override
    {
        SinceLastTest().start();
        w.reset();
        sending.reset();
        chat.Stop();
        ts.run.docked = false;
        ts.config.SetText(SettingKey::XiFuQQ, "0");
        ts.config.SetText(SettingKey::XiFuWeiXin, "0");
        BuildChatWindowTable(ts.config);
        ts.config.SetText(SettingKey::DbClickChat, QString());
        ts.config.SetText(SettingKey::KeepInputFocus, QString());
        ts.config.SetText(SettingKey::StartCommon, QString());
    }
    // Since the end of the test before in this program: the toolkit times a double-click for the
    // whole application, so a press within its interval of that test's last click, at the same
    // place, would be the second press of a double-click even in a newly opened main window.
    static QElapsedTimer& SinceLastTest()
    {
        static QElapsedTimer timer;
        return timer;
    }
    [[nodiscard]] static bool NoClickOfTheTestBefore()
    {
        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        return qvtest::WaitUntil([&] { return !SinceLastTest().isValid() || SinceLastTest().elapsed() > interval; });
    }
    // The chat window has the focus, as where the user works.
    void ChatInFront() { ASSERT_TRUE(EmptyChatActive()) << "the chat window active"; }
    [[nodiscard]] bool EmptyChatActive()
    {
        return chat.Clear() && qvtest::WaitUntil([&] {
                   return desktop.IsWindowActive(chat.id) ||
                          (desktop.ActivateWindow(chat.id) && desktop.IsWindowActive(chat.id));
               });
    }
    // A double-click with the real pointer where it is. A gesture that reached the program as two
    // clicks is made again from where the test began: the chat window in front and empty (the main
    // window, which a click may have activated, told that it no longer is), and the paste target
    // the program remembered before.
    [[nodiscard]] bool DoubleClickHere(xptest::XPointer::Gesture how = xptest::XPointer::Gesture::Quick)
    {
        const qvtest::RememberedPasteTarget before;
        return pointer.DoubleClick(
            1,
            [&] {
                before.PutBack();
                return EmptyChatActive() && qvtest::WaitUntil([&] { return !w->isActiveWindow(); });
            },
            how);
    }
    // The screen point of the item's row text in lvQuery.
    QPoint RowText()
    {
        const int i = FindListItemIndex(QString("W%1").arg(item), ts.views.lvQuery, 0);
        EXPECT_GT(i, 0);
        const QRect cell = lvQuery->visualRect(lvQuery->model()->index(i - 1, 0));
        return lvQuery->viewport()->mapToGlobal(
            QPoint(cell.left() + lvQuery->iconSize().width() + 30, cell.center().y()));
    }
    void DoubleClickRow()
    {
        ASSERT_TRUE(pointer.MoveTo(RowText()));
        ASSERT_TRUE(DoubleClickHere());
    }
    // The screen point of a knowledge node's text in the tree (under the common items).
    QPoint NodeText(const QString& title = QStringLiteral("发货"))
    {
        QTreeView* tree = w->TreeView1();
        qvtest::TreeNode node = nullptr;
        for (const qvtest::TreeNode& it : qvtest::AllNodes(tree))
            if (it->text(0) == title)
                node = it;
        EXPECT_NE(node, nullptr);
        if (!node)
            return {};
        qvtest::ScrollToNode(tree, node);
        const QRect cell = qvtest::NodeRect(tree, node);
        return tree->viewport()->mapToGlobal(QPoint(cell.left() + tree->iconSize().width() + 20, cell.center().y()));
    }

    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    qv::X11Desktop desktop;
    PasteQueue paste{desktop, ts.config};
    RecordingViews viewWindows;
    QueryBarTracker tracker{ts.services};
    std::unique_ptr<MainEntrySending> sending;
    standin::ChatWindow chat;
    xptest::XPointer pointer;
    std::unique_ptr<frmMain> w;
    BrowseListView* lvQuery = nullptr;
    qint64 item = 0;
};

const QString kSent = QStringLiteral("发货\n您好，亲！订单已发货\n\n");

TEST_F(MainSendX11, QueryListDoubleClickSendsIntoTheChatWindow)
{
    OpenMain();
    ChatInFront();
    DoubleClickRow();
    EXPECT_TRUE(chat.WaitText(kSent)) << chat.text.toStdString();
    QV_EXPECT_WAIT_FOR(desktop.IsWindowActive(chat.id), "the chat window active again");

    EXPECT_TRUE(viewWindows.opened.isEmpty());
}

TEST_F(MainSendX11, DoubleClickOpensTheViewWindowWhenSetSo)
{
    ts.config.SetText(SettingKey::DbClickChat, "0");
    OpenMain();
    ChatInFront();
    DoubleClickRow();
    QV_EXPECT_WAIT_FOR(viewWindows.opened == QStringList{"frmKnowledgeView"}, "the view window opened");
    EXPECT_TRUE(qvtest::StaysTrue([&] { return chat.text.isEmpty() && chat.pastes.isEmpty(); }, 500));
}

TEST_F(MainSendX11, TreeDoubleClickOnAKnowledgeNodeSendsIntoTheChatWindow)
{
    ts.config.SetText(SettingKey::StartInterface, "1");  // the tree
    ts.config.SetText(SettingKey::StartCommon, "1");     // the common items unfolded
    OpenMain();
    ASSERT_TRUE(w->TreeView1()->isVisible());
    ChatInFront();
    ASSERT_TRUE(pointer.MoveTo(NodeText()));
    ASSERT_TRUE(DoubleClickHere());
    EXPECT_TRUE(chat.WaitText(kSent)) << chat.text.toStdString();
    QV_EXPECT_WAIT_FOR(desktop.IsWindowActive(chat.id), "the chat window active again");
    EXPECT_EQ(w->Selection().txtKey, QString("C%1").arg(item));
}

TEST_F(MainSendX11, EnterInTheQueryListSendsIntoTheChatWindow)
{
    // A click into the list remembers the chat window and activates the main window (the
    // no-activate style is lifted until it loses the activation), so the keyboard reaches it.
    ts.config.SetText(SettingKey::KeepInputFocus, "0");
    OpenMain();
    ChatInFront();
    ASSERT_TRUE(pointer.MoveTo(RowText()));
    ASSERT_TRUE(pointer.Click(1));
    QV_WAIT_FOR(w->isActiveWindow() && desktop.IsWindowActive(qv::WindowId(w->winId())), "the main window active");
    QV_WAIT_FOR(w->Selection().txtLvid == QString("W%1").arg(item), "the row selected");
    ASSERT_EQ(w->Selection().g_CurrentPanel, BrowsePanel::Query);
    EXPECT_EQ(g_TargetWindow, chat.id);
    ASSERT_TRUE(QProcess::execute("xdotool", {"key", "Return"}) == 0);
    EXPECT_TRUE(chat.WaitText(kSent)) << chat.text.toStdString();
    QV_EXPECT_WAIT_FOR(desktop.IsWindowActive(chat.id), "the chat window active again");
    EXPECT_TRUE(chat.keys.isEmpty()) << "the Return typed into our window reached the chat window";
}

// On the query tab, a search that no longer lists the row clicked leaves nothing highlighted:
// Return typed in the search box sends nothing. Down there highlights the first result, the typing
// staying in the box, and Return sends it.
TEST_F(MainSendX11, ReturnInTheSearchBoxSendsOnlyAResultHighlighted)
{
    ts.config.SetText(SettingKey::KeepInputFocus, "0");
    InsertRowShared("knowledge", {{"name", "退货"}, {"description", "请寄回"}, {"pycode", "TH"}});
    OpenMain();
    ChatInFront();
    ASSERT_TRUE(pointer.MoveTo(RowText()));
    ASSERT_TRUE(pointer.Click(1));
    QV_WAIT_FOR(w->isActiveWindow() && w->Selection().txtLvid == QString("W%1").arg(item), "the row selected");
    QLineEdit* box = w->txtName();
    ASSERT_TRUE(pointer.MoveTo(box->mapToGlobal(box->rect().center())));
    ASSERT_TRUE(pointer.Click(1));
    QV_WAIT_FOR(box->hasFocus() && w->isActiveWindow() && desktop.IsWindowActive(qv::WindowId(w->winId())),
                "the search box takes the typing");
    ASSERT_TRUE(QProcess::execute("xdotool", {"type", "--delay", "20", "th"}) == 0);
    QV_WAIT_FOR(box->text() == "th" && lvQuery->listModel()->cellText(1, 2) == QStringLiteral("退货") &&
                    FindListItemIndex(QString("W%1").arg(item), ts.views.lvQuery, 0) == 0,
                "the clicked row no longer listed");
    ASSERT_EQ(lvQuery->currentRow(), 0);
    ASSERT_TRUE(QProcess::execute("xdotool", {"key", "Return"}) == 0);
    ASSERT_TRUE(qvtest::CaughtUpWithServer());
    EXPECT_TRUE(qvtest::StaysTrue([&] { return chat.text.isEmpty() && !paste.Busy(); }, 300))
        << chat.text.toStdString();

    ASSERT_TRUE(QProcess::execute("xdotool", {"key", "Down"}) == 0);
    QV_WAIT_FOR(lvQuery->currentRow() == 1, "the first result highlighted");
    EXPECT_EQ(box->text(), "th");
    EXPECT_TRUE(box->hasFocus());
    ASSERT_TRUE(QProcess::execute("xdotool", {"key", "Return"}) == 0);
    EXPECT_TRUE(chat.WaitText(QStringLiteral("退货\n请寄回\n\n"))) << chat.text.toStdString();
}

// A double-click on a row while another workstation holds the shared file: the window answers the
// window manager's pings while the send waits, and the text reaches the chat window once the lock
// ends, once.
TEST_F(MainSendX11, ADoubleClickDuringAnotherWorkstationsLockSendsOnceTheLockEnds)
{
    OpenMain();
    ChatInFront();
    ASSERT_TRUE(pointer.MoveTo(RowText()));
    qvtest::OtherConnection other(DbPath(DbKind::Shared));
    ASSERT_EQ(other.run("begin exclusive"), "");
    qvbench::PingProbe probe;
    ASSERT_TRUE(probe.Start(w->winId()));
    double waitingSince = -1;
    bool released = false;
    QTimer release;
    release.setInterval(10);
    QObject::connect(&release, &QTimer::timeout, [&] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        if (released || !cursor || cursor->shape() != Qt::BusyCursor)
            return;
        // The send waits: the lock ends once a ping sent meanwhile has been answered.
        if (waitingSince < 0) {
            waitingSince = qvbench::PingProbe::Now();
        } else if (probe.AnsweredSince(waitingSince)) {
            EXPECT_EQ(other.run("rollback"), "");
            released = true;
        }
    });
    release.start();
    ASSERT_TRUE(DoubleClickHere());
    EXPECT_TRUE(chat.WaitText(kSent)) << chat.text.toStdString();
    EXPECT_TRUE(released) << "sent without waiting for the lock";
    EXPECT_TRUE(qvtest::StaysTrue([&] { return chat.text == kSent; }, 500))
        << chat.text.toStdString();
    release.stop();
    probe.Stop();
}

// Enter sends the entry the keys highlight: with KeepInputFocus "0" a click selects an entry and
// brings the main window to the front, and Down then Return, typed at once, send the entry below
// it, in the tree, the query list and a panel list.
class KeyMovesX11 : public MainSendX11, public ::testing::WithParamInterface<const char*> {
protected:
    MainCategoryBars bars{ts.run, ts.config};
};

TEST_P(KeyMovesX11, EnterSendsTheEntryTheArrowKeyHighlighted)
{
    const QString view = QString::fromLatin1(GetParam());
    ts.config.SetText(SettingKey::KeepInputFocus, "0");
    InsertRowShared("knowledge", {{"name", "退货"}, {"description", "请寄回"}, {"commonflag", 1}});
    // What a send of each entry brings, by its title.
    const QHash<QString, QString> sent{{QStringLiteral("发货"), kSent},
                                       {QStringLiteral("退货"), QStringLiteral("退货\n请寄回\n\n")},
                                       {QStringLiteral("请稍等"), QStringLiteral("请稍等\n\n")},
                                       {QStringLiteral("好的"), QStringLiteral("好的\n\n")}};
    if (view == "tree") {
        ts.config.SetText(SettingKey::StartInterface, "1");
        ts.config.SetText(SettingKey::StartCommon, "1");
    } else if (view == "lvSimple") {
        InsertRowShared("simple", {{"name", "请稍等"}});
        InsertRowShared("simple", {{"name", "好的"}});
        ts.config.SetText(SettingKey::StartInterface, "3");
        ts.config.SetText(SettingKey::StartLoadSimple, "1");
        ts.services.categoryBars = &bars;
    }
    OpenMain();
    // The first two entries of the view, top down, and where the first one's text is.
    QString first, second;
    QPoint at;
    if (view == "tree") {
        qvtest::TreeNode node = nullptr;
        for (const qvtest::TreeNode& it : qvtest::AllNodes(w->TreeView1()))
            if (!(!node))
                break;
            else
            if (it->text(0) == QStringLiteral("发货"))
                node = it;
        ASSERT_TRUE(node && node->parent() && node->parent()->childCount() == 2);
        first = node->parent()->child(0)->text(0);
        second = node->parent()->child(1)->text(0);
        at = NodeText(first);
    } else {
        BrowseListView* list = w->List(view);
        ASSERT_TRUE(list && list->isVisible());
        QV_WAIT_FOR(list->listModel()->rowCount() == 3, "two entries and the count row");
        first = list->listModel()->cellText(1, 2);
        second = list->listModel()->cellText(2, 2);
        at = list->viewport()->mapToGlobal(list->visualRect(list->model()->index(0, 2)).center());
    }
    ASSERT_TRUE(sent.contains(first) && sent.contains(second)) << first.toStdString() << second.toStdString();
    ChatInFront();
    ASSERT_TRUE(pointer.MoveTo(at));
    ASSERT_TRUE(pointer.Click(1));
    QV_WAIT_FOR(w->isActiveWindow() && desktop.IsWindowActive(qv::WindowId(w->winId())), "the main window active");
    ASSERT_TRUE(QProcess::execute("xdotool", {"key", "Down", "Return"}) == 0);
    EXPECT_TRUE(chat.WaitText(sent[second])) << chat.text.toStdString();
    EXPECT_TRUE(chat.keys.isEmpty()) << "the Return typed into our window reached the chat window";
}

INSTANTIATE_TEST_SUITE_P(Views, KeyMovesX11, ::testing::Values("tree", "lvQuery", "lvSimple"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A double-click made as people make it, each press held a moment, and a triple-click, on the tree,
// the query list and the phrase list. With KeepInputFocus "0" the click of the first press
// remembers the chat window and brings the main window to the front; the double-click pastes into
// the chat window once, and the releases after it are no clicks (the one that ends the
// double-click, and the third click's, which follows it within the double-click interval): the
// chat window keeps the keyboard, and the next key typed reaches it. With "1" no click takes the
// activation at all.
struct HeldDoubleClick {
    const char* view;       // "tree", "lvQuery" or "lvSimple"
    const char* keepFocus;  // KeepInputFocus
    xptest::XPointer::Gesture gesture = xptest::XPointer::Gesture::Held;
};
void PrintTo(const HeldDoubleClick& c, std::ostream* os)
{
    *os << (c.gesture == xptest::XPointer::Gesture::Triple ? "a triple-click on " : "a held double-click on ") << c.view
        << " with KeepInputFocus " << c.keepFocus;
}

// A send from one entry of the tree ("tree"), the query list ("lvQuery") or the phrase list
// ("lvSimple").
class OneEntryX11 : public MainSendX11 {
protected:
    // The main window opened on the view with its entry, the chat window in front, the pointer over
    // the entry's text; *expected is what a send of the entry types into the chat window.
    void OpenOnTheEntry(const QString& view, QString* expected)
    {
        *expected = StartOn(view);
        ASSERT_NO_FATAL_FAILURE(OpenMain());
        ChatInFront();
        QPoint at;
        ASSERT_NO_FATAL_FAILURE(EntryText(view, &at));
        ASSERT_TRUE(pointer.MoveTo(at));
    }
    // Before OpenMain: the main window starts on the view with its entry; returns what a send of
    // the entry types into the chat window.
    QString StartOn(const QString& view)
    {
        if (view == "tree") {
            ts.config.SetText(SettingKey::StartInterface, "1");
            ts.config.SetText(SettingKey::StartCommon, "1");
        } else if (view == "lvSimple") {
            InsertRowShared("simple", {{"name", "请稍等"}, {"pycode", "QSD"}});
            ts.config.SetText(SettingKey::StartInterface, "3");
            ts.config.SetText(SettingKey::StartLoadSimple, "1");
            ts.services.categoryBars = &bars;
            return QStringLiteral("请稍等\n\n");
        }
        return kSent;
    }
    // After OpenMain: the screen point of the entry's text.
    void EntryText(const QString& view, QPoint* at)
    {
        if (view == "tree") {
            *at = NodeText();
        } else if (view == "lvQuery") {
            *at = RowText();
        } else {
            BrowseListView* list = w->List("lvSimple");
            ASSERT_TRUE(list && list->isVisible());
            QV_WAIT_FOR(list->listModel()->rowCount() == 2, "the phrase and the count row");
            const QRect cell = list->visualRect(list->model()->index(0, 2));
            *at = list->viewport()->mapToGlobal(cell.center());
        }
    }

    MainCategoryBars bars{ts.run, ts.config};
};

class HeldDoubleClickX11 : public OneEntryX11, public ::testing::WithParamInterface<HeldDoubleClick> {};

TEST_P(HeldDoubleClickX11, TheChatWindowKeepsTheKeyboardAfterTheSend)
{
    const HeldDoubleClick c = GetParam();
    const QString view = QString::fromLatin1(c.view);
    ts.config.SetText(SettingKey::KeepInputFocus, c.keepFocus);
    QString expected;
    ASSERT_NO_FATAL_FAILURE(OpenOnTheEntry(view, &expected));
    ASSERT_TRUE(DoubleClickHere(c.gesture));
    ASSERT_TRUE(chat.WaitText(expected)) << chat.text.toStdString();
    // Whatever the releases started has run and the window manager has answered it.
    ASSERT_TRUE(qvtest::CaughtUpWithServer());
    ASSERT_TRUE(qvtest::CaughtUpWithWindowManager());
    // The keyboard is where the X server and the window manager put it. The toolkit's own record
    // of the active window is not asked: with the window manager held up during the clicks, it
    // can go on naming the main window active after the send although no focus event reached the
    // program and the keys typed go to the chat window.
    EXPECT_TRUE(desktop.IsWindowActive(chat.id)) << "the chat window lost the activation after the send";
    ASSERT_TRUE(QProcess::execute("xdotool", {"type", "x"}) == 0);
    EXPECT_TRUE(chat.WaitText(expected + "x")) << chat.text.toStdString();
    // (The quick clicks of a triple-click may be read all at once by a busy window, which then
    // makes no click of the first either; so may the held ones on a loaded machine.)
    if (QString::fromLatin1(c.keepFocus) == "0" && c.gesture == xptest::XPointer::Gesture::Held &&
        pointer.LastPressCameAfterTheReleasesTurn()) {
        EXPECT_EQ(g_TargetWindow, chat.id) << "the first press's click remembers the chat window";
    }
}

INSTANTIATE_TEST_SUITE_P(Views, HeldDoubleClickX11,
                         ::testing::Values(HeldDoubleClick{"tree", "0"}, HeldDoubleClick{"lvQuery", "0"},
                                           HeldDoubleClick{"lvSimple", "0"}, HeldDoubleClick{"tree", "1"},
                                           HeldDoubleClick{"lvQuery", "1"}, HeldDoubleClick{"lvSimple", "1"},
                                           HeldDoubleClick{"tree", "0", xptest::XPointer::Gesture::Triple},
                                           HeldDoubleClick{"lvQuery", "0", xptest::XPointer::Gesture::Triple},
                                           HeldDoubleClick{"lvSimple", "0", xptest::XPointer::Gesture::Triple},
                                           HeldDoubleClick{"lvQuery", "1", xptest::XPointer::Gesture::Triple}),
                         [](const ::testing::TestParamInfo<HeldDoubleClick>& info) {
                             return std::string(info.param.gesture == xptest::XPointer::Gesture::Triple ? "Triple_"
                                                                                                        : "") +
                                    info.param.view + "_KeepInputFocus" + info.param.keepFocus;
                         });

// Enter held down a moment on a row that a click selected (KeepInputFocus "0": the click brought
// the main window to the front), with AutoPressSendKey naming Enter or Ctrl+Enter: the chat window
// gets the paste and then the send key once, also while the user's Return is still down when the
// paste is ready (a key pressed again while it is down reaches no window) and when it is held past
// the time a send waits for it.
struct HeldReturn {
    const char* view;     // as for OneEntryX11
    int heldMs;           // from the press of Return to its release
    const char* sendKey;  // AutoPressSendKey's key
};
void PrintTo(const HeldReturn& c, std::ostream* os)
{
    *os << "Return held " << c.heldMs << " ms on " << c.view << ", send key " << c.sendKey;
}

class HeldReturnX11 : public OneEntryX11, public ::testing::WithParamInterface<HeldReturn> {};

TEST_P(HeldReturnX11, TheChatWindowGetsThePasteAndTheSendKeyOnce)
{
    const HeldReturn c = GetParam();
    const QString view = QString::fromLatin1(c.view);
    ts.config.SetText(SettingKey::KeepInputFocus, "0");
    ts.config.SetSendKey("1", QString::fromLatin1(c.sendKey));
    QString expected;
    ASSERT_NO_FATAL_FAILURE(OpenOnTheEntry(view, &expected));
    ASSERT_TRUE(pointer.Click(1));
    QV_WAIT_FOR(w->isActiveWindow() && desktop.IsWindowActive(qv::WindowId(w->winId())), "the main window active");
    // The key held by another program, while this one goes on handling what it causes.
    QProcess hold;
    hold.start("xdotool", {"keydown", "Return", "sleep", QString::number(c.heldMs / 1000.0), "keyup", "Return"});
    const QString sendKey = QString::fromLatin1(c.sendKey) == "Enter" ? "ENTER" : "CTRLENTER";
    EXPECT_TRUE(chat.WaitText(expected)) << chat.text.toStdString();
    EXPECT_TRUE(qvtest::WaitUntil([&] { return !chat.keys.isEmpty(); })) << "no send key reached the chat window";
    QV_WAIT_FOR(hold.state() == QProcess::NotRunning && !paste.Busy() && qvtest::CaughtUpWithServer(),
                "the key released and the paste ended");
    EXPECT_EQ(chat.keys, QStringList{sendKey});
    EXPECT_EQ(chat.text, expected);
}

INSTANTIATE_TEST_SUITE_P(Views, HeldReturnX11,
                         ::testing::Values(HeldReturn{"lvQuery", 5, "Enter"}, HeldReturn{"lvQuery", 150, "Enter"},
                                           HeldReturn{"lvQuery", 600, "Enter"}, HeldReturn{"lvQuery", 5, "CtrlEnter"},
                                           HeldReturn{"lvQuery", 150, "CtrlEnter"},
                                           HeldReturn{"lvQuery", 600, "CtrlEnter"}, HeldReturn{"tree", 150, "Enter"},
                                           HeldReturn{"lvSimple", 150, "CtrlEnter"}),
                         [](const ::testing::TestParamInfo<HeldReturn>& info) {
                             return std::string(info.param.view) + "_" + std::to_string(info.param.heldMs) + "ms_" +
                                    info.param.sendKey;
                         });

// One send at a time, with the real keyboard and pointer: while another workstation holds the
// shared file, the user starts a send and goes on pressing (Return held down past the X server's
// auto-repeat, Return pressed three times, a second double-click). The send waits for the lock and
// then pastes once: nothing pressed meanwhile starts another send, then or after the wait.
struct DuringALock {
    const char* name;
    const char* view;  // as for OneEntryX11
    // What the user does, as xdotool's commands; the first press starts the send.
    QStringList gesture;
    bool clickFirst;  // a click selects the entry first and brings the main window to the front
};
void PrintTo(const DuringALock& c, std::ostream* os)
{
    *os << c.name << " on " << c.view;
}

class DuringALockX11 : public OneEntryX11, public ::testing::WithParamInterface<DuringALock> {};

TEST_P(DuringALockX11, TheEntryIsSentOnceAfterTheLock)
{
    const DuringALock c = GetParam();
    const QString view = QString::fromLatin1(c.view);
    ts.config.SetText(SettingKey::KeepInputFocus, "0");
    QString expected;
    ASSERT_NO_FATAL_FAILURE(OpenOnTheEntry(view, &expected));
    if (c.clickFirst) {
        ASSERT_TRUE(pointer.Click(1));
        QV_WAIT_FOR(w->isActiveWindow() && desktop.IsWindowActive(qv::WindowId(w->winId())), "the main window active");
    }
    qvtest::OtherConnection other(DbPath(DbKind::Shared));
    ASSERT_EQ(other.run("begin exclusive"), "");
    bool waited = false;
    QProcess user;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        waited = waited || (cursor && cursor->shape() == Qt::BusyCursor);
        // The lock ends once the user is done and the send has waited for it.
        if (waited && user.state() == QProcess::NotRunning)
            other.run("rollback");
    });
    watch.start();
    user.start("xdotool", c.gesture);
    QV_WAIT_FOR(user.state() == QProcess::NotRunning, "the user done");
    EXPECT_TRUE(chat.WaitText(expected)) << chat.text.toStdString();
    QV_WAIT_FOR(!paste.Busy() && qvtest::CaughtUpWithServer(), "the paste ended");
    watch.stop();
    EXPECT_TRUE(waited) << "the send did not wait for the lock";
    EXPECT_TRUE(qvtest::StaysTrue([&] { return chat.text == expected && !paste.Busy(); }, 700))
        << chat.text.toStdString();
    EXPECT_LE(chat.keys.size(), 1) << chat.keys.join(",").toStdString();
    EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join("|").toStdString();
}

// The user's gestures, as xdotool's commands.
const QStringList kReturnHeld{"keydown", "Return", "sleep", "1.5", "keyup", "Return"};
const QStringList kReturnThrice{"key", "Return", "sleep", "0.4", "key", "Return", "sleep", "0.4", "key", "Return"};
const QStringList kTwoDoubleClicks{"click", "--repeat", "2", "--delay", "60", "1", "sleep", "0.5",
                                   "click", "--repeat", "2", "--delay", "60", "1"};

INSTANTIATE_TEST_SUITE_P(
    Views, DuringALockX11,
    ::testing::Values(DuringALock{"ReturnHeld", "lvQuery", kReturnHeld, true},
                      DuringALock{"ReturnHeld", "lvSimple", kReturnHeld, true},
                      DuringALock{"ReturnThrice", "lvQuery", kReturnThrice, true},
                      DuringALock{"TwoDoubleClicks", "lvQuery", kTwoDoubleClicks, false},
                      DuringALock{"ReturnHeld", "tree", kReturnHeld, true},
                      DuringALock{"ReturnThrice", "tree", kReturnThrice, true},
                      DuringALock{"TwoDoubleClicks", "tree", kTwoDoubleClicks, false}),
    [](const ::testing::TestParamInfo<DuringALock>& info) {
        return std::string(info.param.name) + "_" + info.param.view;
    });

// After a send that waited for another workstation's lock with Return held on a row of the search's
// answer, the user types the same text again into the search box and double-clicks the same row
// once that search has answered: the row is sent again.
TEST_F(MainSendX11, TheSameTextTypedAgainAfterASendThatWaitedWithReturnHeldSendsItsRowAgain)
{
    ts.config.SetText(SettingKey::KeepInputFocus, "0");
    InsertRowShared("knowledge", {{"name", "退货"}, {"description", "请寄回"}, {"pycode", "TH"}});
    const QString expected = QStringLiteral("退货\n请寄回\n\n");
    OpenMain();
    ChatInFront();
    QLineEdit* box = w->txtName();
    BrowsePanels* panels = w->Panels();
    ASSERT_NE(panels, nullptr);
    int answered = 0;
    QObject::connect(panels, &BrowsePanels::searchFinished, [&](const QString& text) { answered += text == "th"; });
    // The text typed into the search box; its answer, the one row, shown.
    const auto typeTheText = [&](int answers) {
        ASSERT_TRUE(pointer.MoveTo(box->mapToGlobal(box->rect().center())));
        ASSERT_TRUE(pointer.Click(1));
        QV_WAIT_FOR(box->hasFocus() && w->isActiveWindow() && desktop.IsWindowActive(qv::WindowId(w->winId())),
                    "the search box takes the typing");
        ASSERT_TRUE(QProcess::execute("xdotool", {"key", "ctrl+a", "type", "--delay", "20", "th"}) == 0);
        QV_WAIT_FOR(answered >= answers && box->text() == "th" && !panels->searchPending() &&
                        !CatalogueFill::Waiting(*lvQuery) && lvQuery->listModel()->rowCount() == 2 &&
                        lvQuery->listModel()->cellText(1, 2) == QStringLiteral("退货"),
                    "the search's answer shown");
    };
    ASSERT_NO_FATAL_FAILURE(typeTheText(1));
    const QRect cell = lvQuery->visualRect(lvQuery->model()->index(0, 0));
    const QPoint row =
        lvQuery->viewport()->mapToGlobal(QPoint(cell.left() + lvQuery->iconSize().width() + 30, cell.center().y()));
    ASSERT_TRUE(pointer.MoveTo(row));
    ASSERT_TRUE(pointer.Click(1));
    QV_WAIT_FOR(w->isActiveWindow() && lvQuery->hasFocus() && desktop.IsWindowActive(qv::WindowId(w->winId())),
                "the row's list takes the keys");
    {
        // Return held down on the row while the send waits for the lock.
        qvtest::OtherConnection other(DbPath(DbKind::Shared));
        ASSERT_EQ(other.run("begin exclusive"), "");
        bool waited = false;
        QProcess user;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            waited = waited || (cursor && cursor->shape() == Qt::BusyCursor);
            if (waited && user.state() == QProcess::NotRunning)
                other.run("rollback");
        });
        watch.start();
        user.start("xdotool", {"keydown", "Return", "sleep", "1.5", "keyup", "Return"});
        QV_WAIT_FOR(user.state() == QProcess::NotRunning, "the user done");
        EXPECT_TRUE(chat.WaitText(expected)) << chat.text.toStdString();
        QV_WAIT_FOR(!paste.Busy() && !paste.SendUnderway() && qvtest::CaughtUpWithServer(), "the send ended");
        watch.stop();
        ASSERT_TRUE(waited) << "the send did not wait for the lock";
    }
    ASSERT_TRUE(chat.Clear());
    // The same text typed again, and the same row double-clicked once its answer is shown.
    ASSERT_NO_FATAL_FAILURE(typeTheText(2));
    EXPECT_FALSE(lvQuery->RowsBehind());
    ASSERT_TRUE(qvtest::CaughtUpWithServer());
    ASSERT_TRUE(pointer.MoveTo(row));
    ASSERT_TRUE(DoubleClickHere());
    EXPECT_TRUE(chat.WaitText(expected)) << chat.text.toStdString();
    EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join("|").toStdString();
}

// Return held down past the X server's auto-repeat delay while the send it started waits for
// another workstation's lock, which ends while the key is still down: the send brings the chat
// window to the front only once the key is up (or released for the user), so the chat window gets
// the paste and then the send key, and no Return of the held key before them (each would be an
// Enter sending the chat's unfinished message).
// Counts the key events of Return's auto-repeat that reach the program's windows.
class ReturnRepeats : public QObject {
public:
    ReturnRepeats() { QCoreApplication::instance()->installEventFilter(this); }
    ~ReturnRepeats() override { QCoreApplication::instance()->removeEventFilter(this); }
    int seen = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // (Presses, releases and shortcut checks alike: any of them shows the key repeating.)
        if (const auto* key = dynamic_cast<const QKeyEvent*>(e); key && key->isAutoRepeat() && key->key() == Qt::Key_Return)
            ++seen;
        return false;
    }
};

class HeldThroughTheActivationX11 : public OneEntryX11, public ::testing::WithParamInterface<const char*> {};

TEST_P(HeldThroughTheActivationX11, NoRepeatOfTheHeldReturnReachesTheChatWindow)
{
    const QString view = QString::fromLatin1(GetParam());
    ts.config.SetText(SettingKey::KeepInputFocus, "0");
    ts.config.SetSendKey("1", QStringLiteral("Enter"));
    QString expected;
    ASSERT_NO_FATAL_FAILURE(OpenOnTheEntry(view, &expected));
    ASSERT_TRUE(pointer.Click(1));
    QV_WAIT_FOR(w->isActiveWindow() && desktop.IsWindowActive(qv::WindowId(w->winId())), "the main window active");
    // The repeats the held key makes, as our windows receive them (perhaps only after the wait).
    const ReturnRepeats repeats;
    qvtest::OtherConnection other(DbPath(DbKind::Shared));
    ASSERT_EQ(other.run("begin exclusive"), "");
    bool waited = false;
    bool released = false;
    QElapsedTimer held;
    QProcess user;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        waited = waited || (cursor && cursor->shape() == Qt::BusyCursor);
        // The lock ends while the key, down for longer than the repeat delay (660 ms), is still
        // held for a good while.
        if (waited && !released && held.elapsed() > 800) {
            other.run("rollback");
            released = true;
        }
    });
    held.start();
    user.start("xdotool", {"keydown", "Return", "sleep", "1.6", "keyup", "Return"});
    watch.start();
    EXPECT_TRUE(chat.WaitText(expected)) << chat.text.toStdString();
    QV_WAIT_FOR(user.state() == QProcess::NotRunning && !paste.Busy() && qvtest::CaughtUpWithServer(),
                "the key released and the paste ended");
    watch.stop();
    if (!released)
        other.run("rollback");
    ASSERT_TRUE(waited) << "the send did not wait for the lock";
    EXPECT_GT(repeats.seen, 0) << "the key was not held past the repeat delay";
    // The paste (Ctrl+V) comes before any Return; the one Return is the send key.
    const qsizetype pasteAt = chat.pressed.indexOf(QStringLiteral("56 4000000"));
    ASSERT_GE(pasteAt, 0) << chat.pressed.join(',').toStdString();
    const auto returnsBefore = std::count_if(chat.pressed.cbegin(), chat.pressed.cbegin() + pasteAt,
                                             [](const QString& k) { return k.startsWith(QStringLiteral("1000004 ")); });
    EXPECT_EQ(returnsBefore, 0) << "Returns before the paste: " << chat.pressed.join(',').toStdString();
    EXPECT_EQ(chat.keys, QStringList{"ENTER"});
    EXPECT_EQ(chat.text, expected);
}

INSTANTIATE_TEST_SUITE_P(Views, HeldThroughTheActivationX11, ::testing::Values("lvQuery", "lvSimple"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Two hot keys tapped one right after the other, the modifiers held (Ctrl+Alt, then Q and W 30 ms
// apart): the first item is pasted, then the second, in that order; the first hot key's send does
// not swallow the second.
TEST_F(MainSendX11, TwoHotKeysInARowSendBothInOrder)
{
    const qint64 second = InsertRowShared("knowledge", {{"name", "退款"}, {"description", "退款已处理"}});
    ts.config.SetHotKeyContent(0, QString::number(item));
    ts.config.SetHotKeyContent(1, QString::number(second));
    for (int i : {0, 1})
        ts.config.SetHotKeyCaptionFlag(i, "0");
    ts.config.SetText(SettingKey::AddHotKeyEndNewLine, "0");
    OpenMain();
    ChatInFront();
    const int q = desktop.RegisterHotKey('Q', qv::kModCtrl | qv::kModAlt, [&] { sending->HotKeyPressed(*w, 1); });
    const int wKey = desktop.RegisterHotKey('W', qv::kModCtrl | qv::kModAlt, [&] { sending->HotKeyPressed(*w, 2); });
    ASSERT_GT(q, 0);
    ASSERT_GT(wKey, 0);
    QProcess user;
    user.start("xdotool", {"keydown", "ctrl+alt", "key", "q", "sleep", "0.03", "key", "w", "sleep", "0.3", "keyup",
                           "ctrl+alt"});
    QV_WAIT_FOR(user.state() == QProcess::NotRunning, "the user done");
    const QString both = QStringLiteral("您好，亲！订单已发货退款已处理");
    EXPECT_TRUE(chat.WaitText(both)) << chat.text.toStdString();
    QV_WAIT_FOR(!paste.Busy() && !paste.SendUnderway() && qvtest::CaughtUpWithServer(), "the sends ended");
    EXPECT_TRUE(qvtest::StaysTrue([&] { return chat.text == both; }, 300)) << chat.text.toStdString();
    desktop.UnregisterHotKey(q);
    desktop.UnregisterHotKey(wKey);
    for (int i : {0, 1}) {
        ts.config.SetHotKeyContent(i, QString());
        ts.config.SetHotKeyCaptionFlag(i, QString());
    }
}

}  // namespace
