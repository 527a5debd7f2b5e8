// The hot-key window under Xvfb and openbox with the real main window on the X11 desktop: opened
// through the opener table as the settings window opens it, a combination pressed into row 1 with
// XTest, saved with a real click; then the combination pressed on the display reaches the main
// window's hot-key hook once, and so does a Ctrl+Alt+Shift combination saved in row 2. And the
// hand-over as the user meets it: the settings window from the main window's settings button,
// "设置热键" on its second page, the save answered in the program's message box, the hot-key
// window opened again and closed by its close image, the settings window back on page 2 each time,
// holding the keyboard.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "controls/xp_cmd_button.h"
#include "maintenance/x11_menu_steps.h"
#include "settings/frm_hot_key.h"
#include "settings/frm_set.h"
#include "hotkeys/rk_hotkey.h"
#include "test_wait.h"
#include "ui/common/message_boxes.h"
#include "ui/main/jc_button.h"
#include "program/view_windows.h"
#include "x11_box_answer.h"
#include "x11_program_fixture.h"

#include "qstring_print.h"

// Xlib last: its macros would break the Qt headers.
#include <X11/keysym.h>

#include "x11_keyboard.h"
#include "tree_nodes.h"

namespace {

// The main window's answer to a hot key, as the sending part receives it.
struct RecordingSending : EntrySending {
    void HotKeyPressed(MainHost&, int n) override { rows << n; }
    void TreeDblClick(BrowseSelection&, QTreeView*, const QPoint&, quint32) override {}
    void ListDblClick(BrowseSelection&, BrowseList, QAbstractItemView*, const QPoint&, quint32) override {}
    QList<int> rows;
};

class X11HotKeyWindow : public qvtest::X11ProgramTest {
protected:
    void SetUp() override
    {
        ts.services.sending = &sending;
        ASSERT_NO_FATAL_FAILURE(LoadProgramSettings());
        ts.config.SetText(SettingKey::QueryBarShowFlag, "0");
        ts.config.SetText(SettingKey::StartHotKey, "1");
        // Rows 1 and 2 send an item: a key that sends nothing is not taken.
        ts.config.SetHotKeyContent(0, "1");
        ts.config.SetHotKeyContent(1, "2");
        ASSERT_NO_FATAL_FAILURE(OpenMain());
    }
    void TearDown() override
    {
        delete window.data();
        // The settings window the hot-key window's close brought back.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<frmSet*>(top))
                delete top;
        X11ProgramTest::TearDown();
    }
    // Presses the keys down in order and releases them in reverse, as a user does.
    void Chord(std::initializer_list<KeySym> keys)
    {
        for (KeySym k : keys)
            keyboard.Key(k, true);
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
            keyboard.Key(*it, false);
    }
    frmHotKey* FindWindow()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* h = qobject_cast<frmHotKey*>(top); h && h->isVisible())
                return h;
        return nullptr;
    }
    // Opens the hot-key window as the settings window's "设置热键" does, and waits for it on the screen.
    void OpenHotKeyWindow()
    {
        w->DisableHotKeys();
        w->setEnabled(false);
        ASSERT_TRUE(ProgramDataWindowOpeners().Open("frmHotKey", ts.services));
        window = FindWindow();
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data(), qvtest::kWaitMs));
    }
    // Gives a capture box the keyboard focus with a real click.
    void FocusBox(QLineEdit* box)
    {
        ASSERT_TRUE(qvtest::ClickAt(box));
        QV_WAIT_FOR(box->hasFocus(), "the keyboard focus in " + box->objectName().toStdString());
    }

    RecordingSending sending;
    qvtest::XTestKeyboard keyboard;
    QPointer<frmHotKey> window;
};

TEST_F(X11HotKeyWindow, ACombinationPressedAndSavedReachesTheMainWindowOnce)
{
    ASSERT_NO_FATAL_FAILURE(OpenHotKeyWindow());

    ASSERT_NO_FATAL_FAILURE(FocusBox(window->K(0)));
    Chord({XK_Control_L, XK_Shift_L, XK_F5});
    QV_WAIT_FOR(window->K(0)->text() == "Ctrl + Shift + F5" && keyboard.State() == 0, "Ctrl + Shift + F5 in row 1");
    ASSERT_NO_FATAL_FAILURE(FocusBox(window->K(1)));
    Chord({XK_Control_L, XK_Alt_L, XK_Shift_L, XK_F6});
    QV_WAIT_FOR(window->K(1)->text() == "Ctrl + Alt + Shift + F6" && keyboard.State() == 0,
                "Ctrl + Alt + Shift + F6 in row 2");

    ASSERT_TRUE(qvtest::ClickAt(window->findChild<XPCmdButton*>("btnSave")));
    QV_WAIT_FOR(window.isNull(), "the window closed after its save");
    EXPECT_EQ(ts.messages.messages, QStringList{"保存成功！"});
    EXPECT_FALSE(w->isEnabled());  // until the settings window that came back closes
    EXPECT_EQ(ts.run.setPage, 2);
    ASSERT_TRUE(w->HotKey(1)->HotKeyEnabled());
    ASSERT_TRUE(w->HotKey(2)->HotKeyEnabled());

    Chord({XK_Control_L, XK_Shift_L, XK_F5});
    QV_WAIT_FOR(sending.rows == QList<int>{1}, "hot key 1 pressed on the display");
    // With Shift the X server lets Ctrl+Alt+F6 through to programs.
    Chord({XK_Control_L, XK_Alt_L, XK_Shift_L, XK_F6});
    QV_WAIT_FOR(sending.rows == (QList<int>{1, 2}), "hot key 2 pressed on the display");
    // Each press reached the hook once: nothing more arrives while the event loop runs on.
    EXPECT_TRUE(qvtest::StaysTrue([&] { return sending.rows == QList<int>({1, 2}); }, 500));
}

// Another program's window with the keyboard: an X client of its own that records the keys it
// receives.
class OtherProgramWindow {
public:
    OtherProgramWindow() : d(XOpenDisplay(nullptr))
    {
        win = XCreateSimpleWindow(d, DefaultRootWindow(d), 50, 400, 300, 120, 0, 0, 0xFFFFFF);
        XSelectInput(d, win, KeyPressMask);
        XMapRaised(d, win);
        XSync(d, False);
    }
    ~OtherProgramWindow()
    {
        XDestroyWindow(d, win);
        XCloseDisplay(d);
    }
    OtherProgramWindow(const OtherProgramWindow&) = delete;
    OtherProgramWindow& operator=(const OtherProgramWindow&) = delete;

    // Gives the window the keyboard once it is on the screen; true when it has it.
    bool TakeFocus()
    {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(d, win, &a) || a.map_state != IsViewable)
            return false;
        XSetInputFocus(d, win, RevertToParent, CurrentTime);
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        return focus == win;
    }
    // The keys received so far, in order.
    QList<KeySym> Keys()
    {
        XSync(d, False);
        while (XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == KeyPress)
                keys << XLookupKeysym(&e.xkey, 0);
        }
        return keys;
    }

    Display* d;
    Window win = 0;
    QList<KeySym> keys;
};

// Switched on with only row 2 given an item, the hot keys take F2 alone: F1, F3 .. F6 and F11
// reach the program that has the keyboard. Row 3 given an item in the hot-key window takes F3 at
// the save; row 2's item cleared, F2 is let go.
TEST_F(X11HotKeyWindow, OnlyTheKeysThatSendSomethingAreTakenFromOtherPrograms)
{
    // The default keys (F1 .. F11, Ctrl + F12), switched on as the settings window's "确定" does.
    w->DisableHotKeys();
    for (int i = 0; i < 12; ++i)
        ts.config.SetHotKeyContent(i, i == 1 ? "7" : "");
    w->EnableHotKeys();
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(w->HotKey(n)->HotKeyEnabled(), n == 2) << n;

    OtherProgramWindow other;
    QV_WAIT_FOR(other.TakeFocus(), "the other program's window with the keyboard");
    const QList<KeySym> others = {XK_F1, XK_F3, XK_F4, XK_F5, XK_F6, XK_F11};
    for (KeySym k : others)
        keyboard.Tap(k);
    QV_WAIT_FOR(other.Keys() == others, "F1, F3 .. F6 and F11 in the other program's window");
    // F2 goes to the hot key; the F1 after it reaches the other window behind anything F2 gave it.
    keyboard.Tap(XK_F2);
    keyboard.Tap(XK_F1);
    QV_WAIT_FOR(other.Keys().size() == others.size() + 1, "F1 after F2 in the other program's window");
    EXPECT_EQ(other.Keys().last(), KeySym(XK_F1));
    QV_WAIT_FOR(sending.rows == QList<int>{2}, "hot key 2 pressed on the display");

    // Row 3 given an item (as the content picker writes it), row 2's cleared, saved.
    ASSERT_NO_FATAL_FAILURE(OpenHotKeyWindow());
    window->T(2)->setText("9");
    window->T(1)->setText("");
    ASSERT_TRUE(qvtest::ClickAt(window->findChild<XPCmdButton*>("btnSave")));
    QV_WAIT_FOR(window.isNull(), "the window closed after its save");
    EXPECT_EQ(ts.messages.messages, QStringList{"保存成功！"});
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(w->HotKey(n)->HotKeyEnabled(), n == 3) << n;

    QV_WAIT_FOR(other.TakeFocus(), "the other program's window with the keyboard again");
    other.keys.clear();
    keyboard.Tap(XK_F3);
    keyboard.Tap(XK_F2);
    QV_WAIT_FOR(!other.Keys().isEmpty(), "F2 in the other program's window");
    EXPECT_EQ(other.Keys(), QList<KeySym>{XK_F2});
    QV_WAIT_FOR(sending.rows == (QList<int>{2, 3}), "hot key 3 pressed on the display");
}

// The settings window's hand-over, with the program's settings windows and message boxes.
class X11SettingsHandOver : public X11HotKeyWindow {
protected:
    void SetUp() override
    {
        ts.services.settingsWindows = &settingsWindows;
        ts.services.messages = &boxes;
        X11HotKeyWindow::SetUp();
    }
    void TearDown() override
    {
        ts.services.settingsWindows = nullptr;
        X11HotKeyWindow::TearDown();
    }
    // The visible settings window with its window on the screen, null while none.
    static frmSet* Settings()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* set = qobject_cast<frmSet*>(top); set && set->isVisible() && set->windowHandle() &&
                                                         set->windowHandle()->isExposed() && qvtest::CaughtUpWithServer())
                return set;
        return nullptr;
    }
    // The settings window showing page 2: its page, the run's page and the hot-key frame shown
    // in place of page 1's.
    bool OnPageTwo(frmSet* set) const
    {
        return set && set->Page() == 2 && ts.run.setPage == 2 &&
               set->findChild<QWidget*>("frameHotKey")->isVisible() && !set->findChild<QWidget*>("frameNode")->isVisible();
    }
    // A real click on "设置热键" of the settings window; the hot-key window shows in its place.
    void HandOver(frmSet* set)
    {
        ASSERT_TRUE(qvtest::ClickAt(set->findChild<QWidget*>("btnSetHotKey")));
        QV_WAIT_FOR((window = FindWindow()) && !settingsWindows.SettingsVisible(), "the hot-key window from 设置热键");
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data(), qvtest::kWaitMs));
        EXPECT_FALSE(w->isEnabled());
        EXPECT_FALSE(w->HotKey(1)->HotKeyEnabled());
    }

    ProgramSettingsWindows settingsWindows{ts.services, ProgramDataWindowOpeners()};
    qvui::ProgramMessageBoxes boxes{{&ts.sound, &ts.topCheck, nullptr, &ts.run}};
};

TEST_F(X11SettingsHandOver, TheHotKeyWindowHandsBackToPageTwoAndItsKeyReachesTheMainWindowOnce)
{
    // The settings window runs its own loop inside the click on the settings button: page 2 and
    // "设置热键" are clicked there, which ends that loop.
    qvtest::Step page([] { return Settings() != nullptr; },
                      [] { EXPECT_TRUE(qvtest::ClickAt(Settings()->findChild<QWidget*>("btnSecond"))); },
                      "the settings window on the screen");
    qvtest::Step hand([this] { return OnPageTwo(Settings()); }, [this] { HandOver(Settings()); }, "page 2 shown");
    ASSERT_TRUE(qvtest::ClickAt(w->Button("btnSet")));
    QV_WAIT_FOR(hand.done() && window, "the hot-key window opened from the settings window");

    ASSERT_NO_FATAL_FAILURE(FocusBox(window->K(0)));
    Chord({XK_Control_L, XK_Shift_L, XK_F5});
    QV_WAIT_FOR(window->K(0)->text() == "Ctrl + Shift + F5" && keyboard.State() == 0, "Ctrl + Shift + F5 in row 1");
    {
        qvtest::BoxAnswer saved(desktop, "frmMessage");
        ASSERT_TRUE(qvtest::ClickAt(window->findChild<XPCmdButton*>("btnSave")));
        QV_WAIT_FOR(saved.answered() && window.isNull(), "保存 answered and the hot-key window closed");
        EXPECT_EQ(saved.text(), "保存成功！");
    }
    QV_WAIT_FOR(OnPageTwo(Settings()), "the settings window back on page 2 after the save");
    QV_WAIT_FOR(desktop.IsWindowActive(Settings()->winId()), "the keyboard in the settings window after the save");
    EXPECT_EQ(Settings()->windowModality(), Qt::NonModal);
    EXPECT_FALSE(w->isEnabled());

    // Once more, closed by the close image this time.
    ASSERT_NO_FATAL_FAILURE(HandOver(Settings()));
    ASSERT_TRUE(qvtest::ClickAt(window->findChild<QLabel*>("imgClose")));
    QV_WAIT_FOR(window.isNull(), "the hot-key window closed by its close image");
    QV_WAIT_FOR(OnPageTwo(Settings()), "the settings window back on page 2 after the close image");
    QV_WAIT_FOR(desktop.IsWindowActive(Settings()->winId()), "the keyboard in the settings window after the close image");
    EXPECT_TRUE(ts.run.setWindowOpen);
    EXPECT_FALSE(w->isEnabled());

    Chord({XK_Control_L, XK_Shift_L, XK_F5});
    QV_WAIT_FOR(sending.rows == QList<int>{1}, "hot key 1 pressed on the display");
    EXPECT_TRUE(qvtest::StaysTrue([&] { return sending.rows == QList<int>{1}; }, 500));
}

}  // namespace
