// The hot-key window under Xvfb and openbox with the real main window on the X11 desktop: opened
// through the opener table as the settings window opens it, a combination pressed into row 1 with
// XTest, saved with a real click; then the combination pressed on the display reaches the main
// window's hot-key hook once, and so does a Ctrl+Alt+Shift combination saved in row 2.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>

#include "app/globals.h"
#include "controls/xp_cmd_button.h"
#include "settings/frm_hot_key.h"
#include "settings/rk_hotkey.h"
#include "test_wait.h"
#include "ui/main/view_windows.h"
#include "x11_program_fixture.h"

#include "qstring_print.h"

// Xlib last: its macros would break the Qt headers.
#include <X11/keysym.h>

#include "x11_keyboard.h"

namespace {

// The main window's answer to a hot key, as the sending part receives it.
struct RecordingSending : EntrySending {
    void HotKeyPressed(frmMain&, int n) override { rows << n; }
    void TreeDblClick(QTreeWidget*, const QPoint&) override {}
    void ListDblClick(BrowseList, BrowseListView*, const QPoint&) override {}
    QList<int> rows;
};

class X11HotKeyWindow : public qvtest::X11ProgramTest {
protected:
    void SetUp() override
    {
        ts.services.sending = &sending;
        ASSERT_NO_FATAL_FAILURE(LoadProgramSettings());
        g_QueryBarShowFlag = "0";
        g_StartHotKey = "1";
        ASSERT_NO_FATAL_FAILURE(OpenMain());
    }
    void TearDown() override
    {
        delete window.data();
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
    // As the settings window's "设置热键" does it.
    w->DisableHotKeys();
    w->setEnabled(false);
    ASSERT_TRUE(ProgramDataWindowOpeners().Open("frmHotKey", ts.services));
    window = FindWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));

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
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(g_SetPage, 2);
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

}  // namespace
