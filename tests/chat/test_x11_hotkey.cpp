// Global hot keys under a real X server: one call per press, with the lock keys on, a quick second
// press right after a release, keys synthesised from the call reach the focused window while the
// hot key is still held, and combinations another client holds are refused.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "chat/paste_sequence.h"
#include "platform/vk_codes.h"
#include "platform/x11_desktop.h"
#include "test_wait.h"
#include "test_x11_standin.h"
#include "x11_keyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using User = qvtest::XTestKeyboard;

class X11HotKey : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(desktop.IsConnected());
        ASSERT_TRUE(chat.Start());
        ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id)) << "the chat window did not settle active";
        config.SetSendKey("1", "Enter");
    }
    void TearDown() override { chat.Stop(); }

    qv::X11Desktop desktop;
    Settings config;
    PasteQueue queue{desktop, config};
    standin::ChatWindow chat;
    User user;
};

TEST_F(X11HotKey, FiresOncePerPressAndPastesIntoTheFocusedWindowWhileHeld)
{
    struct Case {
        const char* name;
        int vk;
        int mods;
        QList<KeySym> held;  // pressed in this order, the main key last
        KeySym lock;         // toggled on for the press, 0 none
    };
    const Case cases[] = {
        {"F7", qv::kVkF1 + 6, 0, {XK_F7}, 0},
        {"Ctrl+Alt+Q", 'Q', qv::kModCtrl | qv::kModAlt, {XK_Control_L, XK_Alt_L, XK_q}, 0},
        {"Ctrl+Alt+Q NumLock", 'Q', qv::kModCtrl | qv::kModAlt, {XK_Control_L, XK_Alt_L, XK_q}, XK_Num_Lock},
        {"Shift+F9 CapsLock", qv::kVkF1 + 8, qv::kModShift, {XK_Shift_L, XK_F9}, XK_Caps_Lock},
        // Ctrl+Alt with a function key switches the virtual terminal; with Shift it arrives.
        {"Ctrl+Alt+Shift+F5",
         qv::kVkF1 + 4,
         qv::kModCtrl | qv::kModAlt | qv::kModShift,
         {XK_Control_L, XK_Alt_L, XK_Shift_L, XK_F5},
         0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(chat.Clear());
        const QString text = QStringLiteral("热键内容%1").arg(++n);
        int fired = 0;
        int id = desktop.RegisterHotKey(c.vk, c.mods, [&] {
            ++fired;
            desktop.SetClipboardText(text);
            queue.PressPasteKeys();
        });
        ASSERT_GT(id, 0);
        if (c.lock)
            user.Tap(c.lock);
        if (c.lock == XK_Caps_Lock) {
            ASSERT_TRUE(user.State() & LockMask);
        }
        if (c.lock == XK_Num_Lock) {
            ASSERT_TRUE(user.State() & Mod2Mask);
        }
        // Each press pastes exactly once: the box holds the text once and one Enter came, while
        // the modifiers are still held and after everything is released; nothing of the hot key
        // itself was typed. The main key goes up once the press is seen: held past the server's
        // repeat delay, its repeats would take the keyboard again (repeats are the next test's
        // matter).
        for (int press = 1; press <= 2; ++press) {
            SCOPED_TRACE(press);
            for (KeySym k : c.held)
                user.Key(k, true);
            QV_EXPECT_WAIT_FOR(fired == press, "the press");
            user.Key(c.held.back(), false);
            EXPECT_TRUE(chat.WaitText(text)) << chat.text.toStdString();
            QV_EXPECT_WAIT_FOR(chat.keys == QStringList{"ENTER"}, "Enter after the paste");
            EXPECT_TRUE(qvtest::StaysTrue([&] { return fired == press && chat.text == text; }, 300))
                << "fired " << fired << ", text " << chat.text.toStdString();
            for (auto it = c.held.crbegin() + 1; it != c.held.crend(); ++it)
                user.Key(*it, false);
            EXPECT_TRUE(qvtest::StaysTrue([&] { return fired == press && chat.text == text; }, 200))
                << "fired " << fired << ", text " << chat.text.toStdString();
            EXPECT_EQ(chat.keys, QStringList{"ENTER"});
            ASSERT_TRUE(chat.Clear());
        }
        if (c.lock)
            user.Tap(c.lock);
        desktop.UnregisterHotKey(id);
    }
}

TEST_F(X11HotKey, RepeatsOfAHeldKeyAreNotNewPresses)
{
    // A short repeat delay and a fast rate: the held key repeats many times within the hold.
    ASSERT_TRUE(XkbSetAutoRepeatRate(user.d, XkbUseCoreKbd, 50, 10));
    XSync(user.d, False);
    int fired = 0;
    const int id = desktop.RegisterHotKey(qv::kVkF1 + 5, qv::kModCtrl, [&] { ++fired; });
    ASSERT_GT(id, 0);
    user.Key(XK_Control_L, true);
    user.Key(XK_F6, true);
    QV_EXPECT_WAIT_FOR(fired == 1, "the press");
    EXPECT_TRUE(qvtest::StaysTrue([&] { return fired == 1; }, 300)) << fired;
    user.Key(XK_F6, false);
    user.Key(XK_Control_L, false);
    desktop.UnregisterHotKey(id);
}

TEST_F(X11HotKey, APressRightAfterAReleaseIsANewPress)
{
    // Each tap goes down and up before the program reads the press, as when the user taps while
    // the program is busy: the second tap comes before any release poll could see the key up.
    int fired = 0;
    const int id = desktop.RegisterHotKey('W', qv::kModCtrl | qv::kModAlt, [&] { ++fired; });
    ASSERT_GT(id, 0);
    struct Case {
        const char* name;
        bool modifiersUpBetween;  // the whole combination let go between the taps
    };
    const Case cases[] = {{"W tapped twice with Ctrl+Alt held", false}, {"Ctrl+Alt+W pressed twice", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fired = 0;
        user.Key(XK_Control_L, true);
        user.Key(XK_Alt_L, true);
        user.Tap(XK_w);
        QV_EXPECT_WAIT_FOR(fired == 1, "the first press");
        if (c.modifiersUpBetween) {
            user.Key(XK_Alt_L, false);
            user.Key(XK_Control_L, false);
            user.Key(XK_Control_L, true);
            user.Key(XK_Alt_L, true);
        }
        user.Tap(XK_w);
        QV_EXPECT_WAIT_FOR(fired == 2, "the second press");
        user.Key(XK_Alt_L, false);
        user.Key(XK_Control_L, false);
    }
    desktop.UnregisterHotKey(id);
}

TEST_F(X11HotKey, AHotKeyHeldThroughThePastePastesIntoTheChatWindow)
{
    // The user keeps the whole combination down, longer than the repeat delay: the repeats of the
    // main key must not take the keyboard from the synthesised Ctrl+V.
    ASSERT_TRUE(XkbSetAutoRepeatRate(user.d, XkbUseCoreKbd, 50, 10));
    XSync(user.d, False);
    ASSERT_TRUE(chat.Clear());
    const QString text = QStringLiteral("按住热键");
    int fired = 0;
    const int id = desktop.RegisterHotKey(qv::kVkF1 + 5, qv::kModCtrl, [&] {
        ++fired;
        desktop.SetClipboardText(text);
        queue.PressPasteKeys();
    });
    ASSERT_GT(id, 0);
    user.Key(XK_Control_L, true);
    user.Key(XK_F6, true);
    QV_EXPECT_WAIT_FOR(fired == 1, "the press");
    EXPECT_TRUE(chat.WaitText(text)) << chat.text.toStdString();
    QV_EXPECT_WAIT_FOR(chat.keys == QStringList{"ENTER"}, "Enter after the paste");
    EXPECT_TRUE(qvtest::StaysTrue([&] { return fired == 1 && chat.text == text; }, 300))
        << "fired " << fired << ", text " << chat.text.toStdString();
    user.Key(XK_F6, false);
    user.Key(XK_Control_L, false);
    desktop.UnregisterHotKey(id);
}

TEST_F(X11HotKey, CombinationsHeldElsewhereOrByUsAreRefused)
{
    const KeyCode f8 = XKeysymToKeycode(user.d, XK_F8);
    // Another client holds Ctrl+F8, but only with NumLock on.
    XGrabKey(user.d, f8, ControlMask | Mod2Mask, DefaultRootWindow(user.d), True, GrabModeAsync, GrabModeAsync);
    XSync(user.d, False);
    EXPECT_EQ(desktop.RegisterHotKey(qv::kVkF1 + 7, qv::kModCtrl, [] {}), qv::kHotKeyClash);
    // What we had grabbed before the refusal was given back: a third client gets it.
    User third;
    static int refusal = 0;
    refusal = 0;
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent* e) -> int {
        refusal = e->error_code;
        return 0;
    });
    XGrabKey(third.d, f8, ControlMask, DefaultRootWindow(third.d), True, GrabModeAsync, GrabModeAsync);
    XSync(third.d, False);
    XUngrabKey(third.d, f8, ControlMask, DefaultRootWindow(third.d));
    XSync(third.d, False);
    EXPECT_EQ(refusal, 0);
    // The check itself can fail: the variant the second client holds is refused to the third.
    XGrabKey(third.d, f8, ControlMask | Mod2Mask, DefaultRootWindow(third.d), True, GrabModeAsync, GrabModeAsync);
    XSync(third.d, False);
    XSetErrorHandler(previous);
    EXPECT_EQ(refusal, BadAccess);

    // Other combinations work; the same one twice in this program is a clash of our own.
    int id = desktop.RegisterHotKey(qv::kVkF1 + 7, qv::kModAlt, [] {});
    EXPECT_GT(id, 0);
    EXPECT_EQ(desktop.RegisterHotKey(qv::kVkF1 + 7, qv::kModAlt, [] {}), qv::kHotKeyClash);
    desktop.UnregisterHotKey(id);
    EXPECT_GT(desktop.RegisterHotKey(qv::kVkF1 + 7, qv::kModAlt, [] {}), 0);
    EXPECT_EQ(desktop.RegisterHotKey(0xFF, 0, [] {}), qv::kHotKeyInvalid);

    // Ctrl+Alt+F1..F12 would be grabbed without complaint and never arrive: refused.
    for (int f = 0; f < 12; ++f) {
        EXPECT_EQ(desktop.RegisterHotKey(qv::kVkF1 + f, qv::kModCtrl | qv::kModAlt, [] {}), qv::kHotKeyClash)
            << "F" << f + 1;
        const int withShift = desktop.RegisterHotKey(qv::kVkF1 + f, qv::kModCtrl | qv::kModAlt | qv::kModShift, [] {});
        EXPECT_GT(withShift, 0) << "F" << f + 1;
        desktop.UnregisterHotKey(withShift);
    }
}

}  // namespace
