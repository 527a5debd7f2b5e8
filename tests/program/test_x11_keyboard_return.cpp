// The keyboard as the program's windows open and close, on a real X display with openbox: the real
// main window with the program's menus, settings windows, file choosers and boxes, the quick-search
// bar under a stand-in chat window where the user types. Each case opens its windows from their
// real buttons and menu items with the real pointer and answers them with real clicks and keys, as
// a user does: every window opened gets the keyboard (the keys typed next reach it, Return and
// space press a box's buttons), and once the last one has closed the keyboard is back where it was
// before the first click: in the chat window, where a typed key arrives, or with KeepInputFocus 0
// in the main window, to which a click on its tree had given it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QTreeView>
#include <csignal>
#include <optional>
#include <string>
#include <sys/types.h>
#include <tuple>
#include <vector>

#include "app/globals.h"
#include "app/messages.h"
#include "app/typed_settings.h"
#include "chat/test_x11_standin.h"
#include "program/view_windows.h"
#include "settings/frm_set.h"
#include "test_support.h"
#include "test_wait.h"
#include "ui/browse/knowledge_tree.h"
#include "ui/common/message_boxes.h"
#include "ui/common/file_pickers.h"
#include "ui/main/jc_button.h"
#include "maintenance/x11_menu_steps.h"

// Xlib last: its macros would break the Qt headers.
#include <X11/keysym.h>

#include "x11_keyboard.h"
#include "tree_nodes.h"

namespace {

using qvtest::Step;
using qvtest::WindowManagerHeld;

// Counts the times a window of another program gets the keyboard focus while this lives, told by
// the X server on a connection of its own: a focus the window had only for a moment, before the
// window manager moved it on, counts too.
class FocusesOf {
public:
    explicit FocusesOf(qv::WindowId window) : m_display(XOpenDisplay(nullptr)), m_window(Window(window))
    {
        if (!m_display)
            return;
        XSelectInput(m_display, m_window, FocusChangeMask);
        XSync(m_display, False);
    }
    ~FocusesOf()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    FocusesOf(const FocusesOf&) = delete;
    FocusesOf& operator=(const FocusesOf&) = delete;
    bool watching() const { return m_display != nullptr; }
    // The focus-ins so far (not those the pointer alone brings, which carry no keyboard).
    int count()
    {
        if (!m_display)
            return 0;
        XSync(m_display, False);
        while (XPending(m_display) > 0) {
            XEvent e;
            XNextEvent(m_display, &e);
            if (e.type == FocusIn && e.xfocus.window == m_window && e.xfocus.detail != NotifyPointer)
                ++m_count;
        }
        return m_count;
    }

private:
    Display* m_display;
    Window m_window;
    int m_count = 0;
};

class KeyboardX11;

// A case of the table: what the user does, from the first click until every window it opened has
// closed; the tree's cases start with a click on the tree.
struct KeyboardCase {
    const char* name;  // the test's name
    const char* what;
    void (KeyboardX11::*run)();
    bool fromTheTree;
};

void PrintTo(const KeyboardCase& c, std::ostream* os)
{
    *os << c.what;
}

class KeyboardX11 : public qvtest::MenuX11Test,
                    public ::testing::WithParamInterface<std::tuple<const char*, KeyboardCase>> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadProgramSettings());
        ts.config.SetText(SettingKey::KeepInputFocus, std::get<0>(GetParam()));
        ts.config.SetText(SettingKey::BackupInitPath, backups.path());
        g_UserGrade = 1;
        const qint64 big = InsertRowShared("type", {{"name", "数码"}, {"itemid", 2}, {"serialnum", 1}});
        const qint64 phones = InsertRowShared("goods", {{"name", "手机"}, {"typeid", big}});
        entry = QStringLiteral("K%1").arg(InsertRowShared(
            "knowledge", {{"name", "保修"}, {"description", "一年"}, {"typeid", big}, {"goodsid", phones}}));
        ts.services.messages = &boxes;
        SetMessageHandlers(boxes);
        ts.services.filePicker = &files;
        ts.services.settingsWindows = &settingsWindows;
        WireMenus();
        ASSERT_NO_FATAL_FAILURE(OpenMain());
        QV_WAIT_FOR(InPlace(*w), "the main window where the window manager put it");
        ASSERT_TRUE(chat.Start());
        ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    }
    void TearDown() override
    {
        // A case that failed may leave windows open (热键设置 and 设置 opened without a loop of
        // their own; 热键设置's close opens 设置 again): none outlives the services it was
        // opened with.
        for (int round = 0; round < 3; ++round) {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top != w.get() && top->isVisible() && top->objectName().startsWith("frm") &&
                    top->objectName() != "frmQuery")
                    top->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        chat.Stop();
        SetMessageHandlers(MessageHandlers{});
        ts.services.settingsWindows = nullptr;
        ts.services.filePicker = nullptr;
        MenuX11Test::TearDown();
    }

    // ---- what the user sees ----
    // The window on the screen where the window manager put it. (Its client area: Qt may never
    // learn the frame of a dialog that the window manager leaves where it was asked to show.) The
    // look asks the server and runs the event loop meanwhile, in which the window may close.
    bool OnScreen(QWidget* top)
    {
        return top->isVisible() && top->windowHandle() && top->windowHandle()->isExposed() && ClientInPlace(*top) &&
               top->isVisible();
    }
    // The visible top-level window named `name`, where the window manager put it.
    QWidget* ShownNamed(const QString& name)
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == name && OnScreen(top))
                return top;
        return nullptr;
    }
    QFileDialog* ShownChooser()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(top); d && OnScreen(d))
                return d;
        return nullptr;
    }
    // The window holds the keyboard: the window manager names it active, the X input focus is in
    // it and the program takes it as its active window.
    bool HasKeyboard(QWidget* window)
    {
        return window && window->isVisible() && desktop.IsWindowActive(window->winId()) &&
               QApplication::activeWindow() == window;
    }
    // Waits until the window opened holds the keyboard; when it does not, the failure says who
    // holds it.
    bool GetsKeyboard(QWidget* window, const char* what)
    {
        if (qvtest::WaitUntil([&] { return HasKeyboard(window); }))
            return true;
        ADD_FAILURE() << what << " (" << window->winId() << ") opened without the keyboard: " << Holder();
        return false;
    }
    // Taps the key in the window that holds the keyboard; true once the window has closed. A
    // window left open is closed, so that the case ends.
    bool ClosedByKey(QWidget* window, KeySym key, const char* what)
    {
        keyboard.Tap(key);
        if (qvtest::WaitUntil([window] { return !window->isVisible(); }))
            return true;
        ADD_FAILURE() << what << " stayed open after the key";
        window->close();
        return false;
    }
    // Who holds the keyboard, for a failure's message.
    std::string Holder()
    {
        const QWidget* active = QApplication::activeWindow();
        return QStringLiteral("the window manager names %1 active (the main window is %2, the chat window %3), the "
                              "program's active window is %4")
            .arg(qvtest::ActiveWindow())
            .arg(w->winId())
            .arg(chat.id)
            .arg(active ? active->objectName() : QStringLiteral("none"))
            .toStdString();
    }
    // A key typed now reaches the chat window.
    bool ChatTakesTyping()
    {
        if (!chat.Clear())
            return false;
        keyboard.Tap(XK_a);
        return chat.WaitText("a");
    }

    // ---- the main window's tree ----
    qvtest::TreeNode Node(QTreeView* tree) const
    {
        tree->expandAll();
        for (const qvtest::TreeNode& it : qvtest::AllNodes(tree))
            if (TreeItemData(it).key == entry)
                return it;
        return nullptr;
    }
    // A left click selects the knowledge node; the right click at the same point then pops its
    // menu.
    void SelectEntry(QPoint* at)
    {
        w->TabStrip1_Click(1);
        QTreeView* tree = w->TreeView1();
        qvtest::TreeNode node = nullptr;
        QV_WAIT_FOR((node = Node(tree)) != nullptr, "the knowledge node in the tree");
        qvtest::ScrollToNode(tree, node);
        QV_WAIT_FOR(!qvtest::NodeRect(tree, node).isEmpty(), "the node on the screen");
        *at = tree->viewport()->mapToGlobal(qvtest::NodeRect(tree, node).center());
        w->Selection().txtKey.clear();
        ASSERT_TRUE(Click(*at, 1));
        QV_WAIT_FOR(w->Selection().txtKey == entry && qvtest::CaughtUpWithServer(), "the node selected by the click");
    }

public:
    // ---- the cases: each opens and closes its windows and returns once all are closed ----
    // The main window's close image asks whether to quit; Tab takes the keyboard focus to 取消 and
    // space presses it.
    void ExitQuestionCancelled()
    {
        QWidget* box = nullptr;
        Step answer([&] { return (box = ShownNamed("frmComfirm")) != nullptr; },
                    [&] {
                        QWidget* cancel = box->findChild<QWidget*>("btnCancel");
                        if (!GetsKeyboard(box, "the exit question")) {
                            EXPECT_TRUE(ClickOn(cancel));
                            return;
                        }
                        keyboard.Tap(XK_Tab);
                        if (!qvtest::WaitUntil([cancel] { return cancel->hasFocus(); })) {
                            ADD_FAILURE() << "Tab did not take the focus to 取消";
                            EXPECT_TRUE(ClickOn(cancel));
                            return;
                        }
                        ClosedByKey(box, XK_space, "the exit question");
                    },
                    "the exit question");
        ASSERT_TRUE(ClickOn(w->findChild<QWidget*>("imgClose")));
        QV_WAIT_FOR(answer.done() && AllClosed(), "the exit question answered 取消");
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(g_ConfirmAnswer == "yes");
    }
    // 设置, its 设置热键 hands over to 热键设置, whose 取消 opens 设置 again; 取消 there.
    void HotKeysFromSettings()
    {
        // The window each step's condition found on the screen.
        QWidget* set = nullptr;
        QWidget* hot = nullptr;
        QWidget* setAgain = nullptr;
        Step settings([&] { return (set = ShownNamed("frmSet")) != nullptr; },
                      [&] {
                          GetsKeyboard(set, "设置");
                          // 设置热键 lies on the second page.
                          EXPECT_TRUE(ClickOn(set->findChild<QWidget*>("btnSecond")));
                          QWidget* hotKeys = set->findChild<QWidget*>("btnSetHotKey");
                          EXPECT_TRUE(qvtest::WaitUntil([&] { return hotKeys->isVisible(); }));
                          EXPECT_TRUE(ClickOn(hotKeys));
                      },
                      "设置");
        Step hotKeys([&] { return settings.done() && (hot = ShownNamed("frmHotKey")) != nullptr; },
                     [&] {
                         GetsKeyboard(hot, "热键设置 opened from 设置");
                         EXPECT_TRUE(ClickOn(hot->findChild<QWidget*>("btnCancel")));
                     },
                     "热键设置");
        Step again([&] { return hotKeys.done() && (setAgain = ShownNamed("frmSet")) != nullptr; },
                   [&] {
                       GetsKeyboard(setAgain, "设置 after 热键设置's 取消");
                       EXPECT_TRUE(ClickOn(setAgain->findChild<QWidget*>("btnCancel")));
                   },
                   "设置 opened again");
        ASSERT_TRUE(Click(Centre(w->Button("btnSet")), 1));
        QV_WAIT_FOR(again.done() && !settingsWindows.SettingsVisible() && !ShownNamed("frmHotKey") && AllClosed(),
                    "设置 closed by 取消 after 热键设置");
    }
    // A file chooser from a menu item, accepted with Return, after which a box says how it went;
    // the box is answered with `answer` (Return or space).
    void ChooserThenBox(const char* button, const char* menu, const char* item, const QString& typed,
                        KeySym answer, const QString& expectedText)
    {
        Step pick([this, menu] { return Showing(menu); }, [this, item] { PickItem(item); },
                  std::string("the menu ") + menu);
        // The window each step's condition found on the screen.
        QFileDialog* dialog = nullptr;
        QWidget* shown = nullptr;
        Step chooser([&] { return pick.done() && (dialog = ShownChooser()) != nullptr; },
                     [&] {
                         if (!GetsKeyboard(dialog, "the file chooser")) {
                             dialog->reject();
                             return;
                         }
                         if (!typed.isEmpty()) {
                             EXPECT_TRUE(qvtest::Xdo({"key", "--clearmodifiers", "ctrl+a"}));
                             EXPECT_TRUE(qvtest::Xdo({"type", typed}));
                         }
                         keyboard.Tap(XK_Return);
                     },
                     "the file chooser");
        Step box([&] { return chooser.done() && (shown = ShownNamed("frmMessage")) != nullptr; },
                 [&] {
                     EXPECT_TRUE(shown->findChild<QLabel*>("lblMessage")->text().contains(expectedText))
                         << shown->findChild<QLabel*>("lblMessage")->text().toStdString();
                     if (GetsKeyboard(shown, "the box after the file chooser"))
                         ClosedByKey(shown, answer, "the box after the file chooser");
                     else
                         shown->close();
                 },
                 "the box after the file chooser");
        ASSERT_TRUE(Click(Centre(w->Button(button)), 1));
        QV_WAIT_FOR(box.done() && AllClosed() && !ShownChooser(), std::string("the box after ") + item + " answered");
    }
    void BackupAnsweredWithReturn()
    {
        ChooserThenBox("btnAbout", "mnuAbout", "mnuAboutBackup", QString(), XK_Return, QStringLiteral("备份成功!"));
    }
    // The export into a folder where no file can be made, not even by root: its error box. (/sys
    // holds only folders: the chooser lists a folder it is typed into and learns each file's type
    // from its first bytes, and some files of /proc, /proc/kmsg, block a reader for as long as
    // nothing new comes.)
    void ExportErrorAnsweredWithSpace()
    {
        ChooserThenBox("btnManage", "mnuManage", "mnuManageExport", QStringLiteral("/sys/keys.xlsx"), XK_space,
                       QStringLiteral("/sys"));
    }
    // A window of the tree's menu, closed by `close` (the name of a control in it).
    void FromTheTree(const char* item, const QString& window, const char* close)
    {
        QPoint at;
        ASSERT_NO_FATAL_FAILURE(SelectEntry(&at));
        Step pick([this] { return Showing("mnuRight"); }, [this, item] { PickItem(item); }, "the tree's menu");
        QWidget* shown = nullptr;  // the window the step's condition found on the screen
        Step work([&] { return pick.done() && (shown = ShownNamed(window)) != nullptr; },
                  [&] {
                      GetsKeyboard(shown, qPrintable(window));
                      EXPECT_TRUE(ClickOn(shown->findChild<QWidget*>(close)));
                      if (!qvtest::WaitUntil([shown] { return !shown->isVisible(); })) {
                          ADD_FAILURE() << "the window stayed open after the click on " << close;
                          shown->close();
                      }
                  },
                  "the window " + window.toStdString());
        ASSERT_TRUE(Click(at, 3));
        QV_WAIT_FOR(work.done() && AllClosed(), "the window " + window.toStdString() + " closed");
    }
    // 编辑's picture chooser given a file that is no picture: the box that says so came from no
    // window of the program (the chooser had gone, and no other held the keyboard yet) and closes
    // over 编辑 while the window manager is slow, so that no window holds the keyboard when the
    // program looks: it goes back to 编辑, the window below, which is then left with 取消.
    // The window manager is held from the chooser's Return until the box is shown: left to run,
    // it may hand 编辑 the keyboard before the box opens, and the box would then have come from
    // 编辑; held, the box always comes from a window that has gone.
    void UnreadablePictureInTheEditWindow()
    {
        std::optional<WindowManagerHeld> heldUntilTheBox;
        const QString notAPicture = backups.filePath("note.txt");
        {
            QFile file(notAPicture);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("no picture");
        }
        QPoint at;
        ASSERT_NO_FATAL_FAILURE(SelectEntry(&at));
        Step pick([this] { return Showing("mnuRight"); }, [this] { PickItem("mnuRightEdit"); }, "the tree's menu");
        // The window each step's condition found on the screen.
        QWidget* edit = nullptr;
        QFileDialog* dialog = nullptr;
        QWidget* shown = nullptr;
        Step opened([&] { return pick.done() && (edit = ShownNamed("frmKnowledgeEdit")) != nullptr; },
                    [&] {
                        GetsKeyboard(edit, "编辑");
                        EXPECT_TRUE(ClickOn(edit->findChild<QWidget*>("imgPhoto")));
                    },
                    "编辑");
        Step chooser([&] { return opened.done() && (dialog = ShownChooser()) != nullptr; },
                     [&] {
                         if (!GetsKeyboard(dialog, "the picture chooser")) {
                             dialog->reject();
                             return;
                         }
                         EXPECT_TRUE(qvtest::Xdo({"key", "--clearmodifiers", "ctrl+a"}));
                         EXPECT_TRUE(qvtest::Xdo({"type", notAPicture}));
                         heldUntilTheBox.emplace();
                         EXPECT_TRUE(heldUntilTheBox->held()) << "the window manager could not be held";
                         keyboard.Tap(XK_Return);
                     },
                     "the picture chooser");
        // The program has shown the box (the window manager maps it once it runs again).
        Step boxShown(
            [&] {
                if (!chooser.done())
                    return false;
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->objectName() == "frmMessage" && top->isVisible())
                        return true;
                return false;
            },
            [&] { heldUntilTheBox.reset(); }, "the box shown by the program");
        Step box([&] { return boxShown.done() && (shown = ShownNamed("frmMessage")) != nullptr; },
                 [&] {
                     if (!GetsKeyboard(shown, "the box after the picture chooser")) {
                         shown->close();
                         return;
                     }
                     // The keyboard goes from the box to 编辑 alone: the window manager's own
                     // choice may bring it there after it has been elsewhere.
                     FocusesOf chatFocused(chat.id);
                     EXPECT_TRUE(chatFocused.watching());
                     {
                         // The box closes while the window manager is slow to answer: no window
                         // holds the keyboard when the program looks where it goes.
                         const WindowManagerHeld held;
                         EXPECT_TRUE(held.held()) << "the window manager could not be held";
                         ClosedByKey(shown, XK_Return, "the box after the picture chooser");
                         // The program looks a turn after the close; its request is at the server then.
                         bool turned = false;
                         QTimer::singleShot(0, [&] { QTimer::singleShot(0, [&] { turned = true; }); });
                         EXPECT_TRUE(qvtest::WaitUntil([&] { return turned; }));
                     }
                     // Where it stays: the window manager has handled every request made so far.
                     EXPECT_TRUE(qvtest::WaitUntil([&] {
                         return HasKeyboard(edit) && qvtest::CaughtUpWithWindowManager() && HasKeyboard(edit);
                     })) << "the keyboard not back in 编辑 after the box: "
                         << Holder();
                     EXPECT_EQ(chatFocused.count(), 0) << "the chat window got the keyboard as the box closed";
                     EXPECT_TRUE(ClickOn(edit->findChild<QWidget*>("btnCancel")));
                     if (!qvtest::WaitUntil([&] { return !edit->isVisible(); })) {
                         ADD_FAILURE() << "编辑 stayed open after 取消";
                         edit->close();
                     }
                 },
                 "the box after the picture chooser");
        ASSERT_TRUE(Click(at, 3));
        QV_WAIT_FOR(box.done() && AllClosed(), "编辑 left with 取消 after the box");
    }
    void ViewClosedByItsCloseImage() { FromTheTree("mnuRightView", "frmKnowledgeView", "imgClose"); }
    void EditLeftWithCancel() { FromTheTree("mnuRightEdit", "frmKnowledgeEdit", "btnCancel"); }

protected:
    QTemporaryDir backups;
    qvui::ProgramMessageBoxes boxes{{&ts.sound, &ts.topCheck, nullptr, &ts.run}};
    qvui::DialogFilePicker files;
    ProgramSettingsWindows settingsWindows{ts.services, ProgramDataWindowOpeners()};
    standin::ChatWindow chat;
    qvtest::XTestKeyboard keyboard;
    QString entry;  // the knowledge node's key
};

// With KeepInputFocus 1 and 0, except the tree's windows: with 1 the window manager gives the
// keyboard back to the chat window by itself when they close.
std::vector<std::tuple<const char*, KeyboardCase>> Cases()
{
    const KeyboardCase cases[] = {
        {"ExitQuestion", "the exit question answered 取消 with Tab and space", &KeyboardX11::ExitQuestionCancelled,
         false},
        {"HotKeysFromSettings", "设置, 热键设置 and 设置 again, each left with 取消", &KeyboardX11::HotKeysFromSettings,
         false},
        {"Backup", "备份: the chooser, and 备份成功! answered with Return", &KeyboardX11::BackupAnsweredWithReturn,
         false},
        {"ExportError", "导出: the chooser, and the error box answered with space",
         &KeyboardX11::ExportErrorAnsweredWithSpace, false},
        {"ViewClosedByItsImage", "查看 closed with its close image", &KeyboardX11::ViewClosedByItsCloseImage, true},
        {"EditCancelled", "编辑 left with 取消", &KeyboardX11::EditLeftWithCancel, true},
        {"UnreadablePicture", "编辑's picture chooser, the box that the file is no picture, then 取消",
         &KeyboardX11::UnreadablePictureInTheEditWindow, true},
    };
    std::vector<std::tuple<const char*, KeyboardCase>> table;
    for (const char* keep : {"1", "0"})
        for (const KeyboardCase& c : cases)
            if (!c.fromTheTree || keep == std::string("0"))
                table.emplace_back(keep, c);
    return table;
}

TEST_P(KeyboardX11, EachWindowOpenedGetsTheKeyboardAndItGoesBackWhereItCameFromWhenTheLastCloses)
{
    const auto& [keepInputFocus, c] = GetParam();
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE((this->*c.run)());
    // Where the keyboard was before the case's first click: the chat window, unless that click
    // was on the tree and KeepInputFocus 0 gave the main window the keyboard.
    if (c.fromTheTree && QString(keepInputFocus) == "0") {
        EXPECT_TRUE(qvtest::WaitUntil([&] { return HasKeyboard(w.get()); }))
            << "the keyboard not back in the main window: " << Holder();
    } else {
        EXPECT_TRUE(qvtest::WaitUntil([&] { return desktop.IsWindowActive(chat.id); }))
            << "the keyboard not back in the chat window: " << Holder();
        EXPECT_TRUE(ChatTakesTyping()) << chat.text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(, KeyboardX11, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<KeyboardX11::ParamType>& info) {
                             return std::string(std::get<1>(info.param).name) + "_KeepInputFocus" +
                                    std::get<0>(info.param);
                         });

}  // namespace
