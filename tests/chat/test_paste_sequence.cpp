// The paste target and the paste sequence against the recording desktop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>
#include <map>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "chat/paste_sequence.h"
#include "platform/recording_desktop.h"
#include "platform/vk_codes.h"
#include "test_wait.h"

// Readable failures.
#include "qstring_print.h"

namespace {

using qv::FakeWindow;
using qv::WindowId;

class PasteFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_TargetWindow = 0;
        g_TargetNeedsFocus = false;
        g_TargetIdentity = {};
        config.SetSendKey("0", "0");
        queue.timings().modifierWaitMs = 60;
        queue.timings().managerGraceMs = 30;
        queue.timings().activateTimeoutMs = 150;
        chat = desk.AddWindow({"WeChatMainWndForPC", "微信"});
        main = desk.AddWindow({"Qt", kMainWindowCaption, {}, {}, false, true, true});
        other = desk.AddWindow({"Notepad", "记事本"});
    }

    // Runs a paste to its end; returns the outcome.
    PasteOutcome Run(bool toTarget, int waitMs = 0)
    {
        bool finished = false;
        PasteOutcome outcome{};
        auto done = [&](PasteOutcome o) {
            outcome = o;
            finished = true;
        };
        if (toTarget)
            queue.PasteToTarget(waitMs, done);
        else
            queue.PressPasteKeys(done);
        EXPECT_TRUE(qvtest::WaitUntil([&] { return finished; })) << "timed out waiting for the paste's end";
        return outcome;
    }
    static QStringList Keys(std::initializer_list<std::pair<int, bool>> keys)
    {
        QStringList out;
        for (auto [vk, down] : keys)
            out << QStringLiteral("%1 %2").arg(down ? "KeyDown" : "KeyUp").arg(vk);
        return out;
    }
    // The log from the first entry starting with `from`.
    QStringList From(const QString& from) const
    {
        QStringList out;
        bool on = false;
        for (const QString& l : desk.log) {
            on = on || l.startsWith(from);
            if (on)
                out << l;
        }
        return out;
    }

    qv::RecordingDesktop desk;
    Settings config;
    PasteQueue queue{desk, config};
    WindowId chat = 0, main = 0, other = 0;
};

const QStringList kCtrlV = {"KeyDown 17", "KeyDown 86", "KeyUp 86", "KeyUp 17"};

TEST_F(PasteFixture, KeySequenceFollowsAutoPressSendKey)
{
    struct Case {
        const char* flag;
        const char* key;
        QStringList extra;
    };
    const Case cases[] = {
        {"1", "Enter", {"KeyDown 13", "KeyUp 13"}},
        {"1", "CtrlEnter", {"KeyDown 17", "KeyDown 13", "KeyUp 17", "KeyUp 13"}},
        {"1", "0", {}},
        {"0", "Enter", {}},
        {"0", "CtrlEnter", {}},
        {"1", "enter", {}},  // compared exactly
        {"", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flag) + "|" + c.key);
        config.SetSendKey(c.flag, c.key);
        desk.log.clear();
        EXPECT_EQ(Run(false), PasteOutcome::Pasted);
        EXPECT_EQ(desk.KeyLog(), kCtrlV + c.extra);
        // The hot-key road neither activates nor touches the target.
        EXPECT_TRUE(desk.Calls("ActivateWindow").isEmpty());
    }
}

TEST_F(PasteFixture, CaptureRemembersTheForegroundWindowButNeverOurOwn)
{
    struct Case {
        const char* name;
        WindowId foreground;
        QString title;  // written into the window first
        QString ownCaption;
        WindowId expected;  // with a previous target of `other`
        QString titleRead;
    };
    const QString longTitle(300, QChar(u'长'));
    const Case cases[] = {
        {"chat window", chat, "微信", kMainWindowCaption, chat, "微信"},
        {"own caption", other, "  TandemyxBottomQuery ", kQueryBarCaption, other, kQueryBarCaption},
        {"other own window", main, kMainWindowCaption, kQueryBarCaption, other, kMainWindowCaption},
        {"nothing in front", 0, "", kMainWindowCaption, other, ""},
        {"title cut at NUL", chat, QStringLiteral("微信") + QChar(0) + "x", kMainWindowCaption, chat, "微信"},
        {"long title", chat, longTitle, kMainWindowCaption, chat, longTitle.left(255)},
        {"unreadable title", chat, "", kMainWindowCaption, chat, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_TargetWindow = other;
        g_TargetNeedsFocus = false;
        if (c.foreground)
            desk.Window(c.foreground)->title = c.title;
        desk.SetForeground(c.foreground);
        EXPECT_EQ(CaptureTargetWindow(c.ownCaption, desk), c.titleRead);
        EXPECT_EQ(g_TargetWindow, c.expected);
        EXPECT_TRUE(g_TargetNeedsFocus);
    }
}

// The window manager goes on naming one of our windows active after it has closed (a manager
// window): a capture then keeps the last outside window, and with none yet the paste goes where
// the keyboard focus is, as before any capture.
TEST_F(PasteFixture, ACaptureThatFindsOurJustClosedWindowKeepsTheLastOutsideWindow)
{
    desk.keepsVanishedActive = true;
    struct Case {
        const char* name;
        bool chatCapturedBefore;
        WindowId activated;  // by the paste after the capture
    };
    const Case cases[] = {
        {"chat window remembered before", true, chat},
        {"nothing remembered yet", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_TargetWindow = 0;
        g_TargetIdentity = {};
        if (c.chatCapturedBefore) {
            desk.SetForeground(chat);
            CaptureTargetWindow(kMainWindowCaption, desk);
        }
        const WindowId closed = desk.AddWindow({"Qt", "大类管理", {}, {}, false, true, true});
        desk.SetForeground(closed);
        desk.RemoveWindow(closed);
        ASSERT_EQ(desk.Active(), closed);
        CaptureTargetWindow(kMainWindowCaption, desk);
        EXPECT_EQ(g_TargetWindow, c.activated);
        EXPECT_TRUE(g_TargetNeedsFocus);
        desk.SetForeground(chat);  // the user brings the chat window back
        if (c.chatCapturedBefore)
            desk.SetForeground(other);
        desk.log.clear();
        EXPECT_EQ(Run(true), PasteOutcome::Pasted);
        EXPECT_EQ(desk.KeyLog(), kCtrlV);
        EXPECT_EQ(desk.Calls("ActivateWindow"),
                  c.activated ? QStringList{"ActivateWindow " + QString::number(c.activated)} : QStringList{});
        EXPECT_FALSE(g_TargetNeedsFocus);
    }
}

TEST_F(PasteFixture, OnlyTheFirstPasteAfterACaptureActivatesTheTarget)
{
    desk.SetForeground(chat);
    CaptureTargetWindow(kMainWindowCaption, desk);
    desk.SetForeground(main);  // our window came to the front
    desk.log.clear();
    EXPECT_EQ(Run(true), PasteOutcome::Pasted);
    EXPECT_EQ(desk.Calls("ActivateWindow"), QStringList{"ActivateWindow 1"});
    EXPECT_EQ(desk.Active(), chat);
    // Activation comes before any key.
    EXPECT_EQ(From("ActivateWindow").filter(QRegularExpression("^Key(Down|Up) ")), kCtrlV);
    EXPECT_FALSE(g_TargetNeedsFocus);

    desk.SetForeground(other);
    desk.log.clear();
    EXPECT_EQ(Run(true), PasteOutcome::Pasted);
    EXPECT_TRUE(desk.Calls("ActivateWindow").isEmpty());
    EXPECT_EQ(desk.Active(), other);
    EXPECT_EQ(desk.KeyLog(), kCtrlV);

    // Already in front: no activation is needed.
    desk.SetForeground(chat);
    CaptureTargetWindow(kMainWindowCaption, desk);
    desk.log.clear();
    EXPECT_EQ(Run(true), PasteOutcome::Pasted);
    EXPECT_TRUE(desk.Calls("ActivateWindow").isEmpty());
    EXPECT_EQ(desk.KeyLog(), kCtrlV);
}

// A click captured the chat window and asked the window manager to bring our window to the front;
// the double-click's paste starts before the manager has done so, the chat window still active.
// The paste asks for the chat window's activation all the same, before its keys, so that the
// manager ends with the chat window in front; the flag is taken by the paste.
TEST_F(PasteFixture, APasteBeforeOurOwnActivationIsHandledAsksForTheTargetsAfterIt)
{
    desk.SetForeground(chat);
    CaptureTargetWindow(kMainWindowCaption, desk);
    g_OwnActivationPending = true;
    desk.log.clear();
    EXPECT_EQ(Run(true), PasteOutcome::Pasted);
    EXPECT_EQ(desk.Calls("ActivateWindow"), QStringList{"ActivateWindow " + QString::number(chat)});
    EXPECT_EQ(From("ActivateWindow").filter(QRegularExpression("^Key(Down|Up) ")), kCtrlV);
    EXPECT_FALSE(g_OwnActivationPending);
}

TEST_F(PasteFixture, MinimisedTargetIsRestoredAndBeforeAnyCaptureNothingIsActivated)
{
    desk.log.clear();
    EXPECT_EQ(Run(true), PasteOutcome::Pasted);
    EXPECT_TRUE(desk.Calls("ActivateWindow").isEmpty());
    EXPECT_TRUE(desk.Calls("RaiseWindow").isEmpty());

    desk.SetForeground(chat);
    CaptureTargetWindow(kMainWindowCaption, desk);
    desk.Window(chat)->minimised = true;
    desk.SetForeground(0);
    EXPECT_EQ(Run(true, 100), PasteOutcome::Pasted);
    EXPECT_FALSE(desk.Window(chat)->minimised);
    EXPECT_EQ(desk.Active(), chat);
}

// A minimised window cannot be raised by us, only restored by the window manager: when its first
// request is lost (it came while the manager was still minimising the window), it is asked again
// once the grace time is over.
TEST_F(PasteFixture, AMinimisedTargetWhoseRequestWasLostIsAskedAgain)
{
    desk.SetForeground(chat);
    CaptureTargetWindow(kMainWindowCaption, desk);
    desk.Window(chat)->minimised = true;
    desk.Window(chat)->dropsActivations = 1;
    desk.SetForeground(0);
    desk.log.clear();
    EXPECT_EQ(Run(true, 100), PasteOutcome::Pasted);
    EXPECT_EQ(desk.Calls("ActivateWindow").size(), 2);
    EXPECT_FALSE(desk.Window(chat)->minimised);
    EXPECT_EQ(desk.KeyLog(), kCtrlV);
}

// A window manager minimising a window marks it minimised first and moves the activation and the
// focus away only afterwards (on a loaded machine a good while later). Keys in between reach no
// window: the target is restored first, and one minimised during the wait gets nothing.
TEST_F(PasteFixture, ATargetBeingMinimisedIsNeverTakenForActive)
{
    desk.SetForeground(chat);
    CaptureTargetWindow(kMainWindowCaption, desk);
    desk.Window(chat)->minimised = true;  // still named active
    desk.log.clear();
    EXPECT_EQ(Run(true, 100), PasteOutcome::Pasted);
    EXPECT_EQ(desk.Calls("ActivateWindow"), QStringList{"ActivateWindow 1"});
    EXPECT_FALSE(desk.Window(chat)->minimised);
    EXPECT_EQ(From("ActivateWindow").filter(QRegularExpression("^Key(Down|Up) ")), kCtrlV);

    CaptureTargetWindow(kMainWindowCaption, desk);
    desk.log.clear();
    QTimer::singleShot(20, [&] { desk.Window(chat)->minimised = true; });
    EXPECT_EQ(Run(true, 100), PasteOutcome::NotActivated);
    EXPECT_TRUE(desk.Calls("ActivateWindow").isEmpty());
    EXPECT_TRUE(desk.KeyLog().isEmpty());
}

TEST_F(PasteFixture, WithoutAnAnsweringWindowManagerTheTargetIsRaisedAndFocused)
{
    struct Case {
        const char* name;
        bool manager;
        bool accepts;
        bool minimised;
        PasteOutcome outcome;
    };
    const Case cases[] = {
        {"no window manager", false, true, false, PasteOutcome::Pasted},
        {"manager ignores the request", true, false, false, PasteOutcome::Pasted},
        {"nothing brings it back", true, false, true, PasteOutcome::NotActivated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desk.SetWindowManager(c.manager);
        desk.Window(chat)->acceptsActivation = c.accepts;
        desk.Window(chat)->minimised = c.minimised;
        desk.SetForeground(chat);
        CaptureTargetWindow(kMainWindowCaption, desk);
        desk.SetForeground(other);
        desk.log.clear();
        EXPECT_EQ(Run(true), c.outcome);
        EXPECT_EQ(desk.Calls("RaiseWindow").size(), 1);
        EXPECT_EQ(desk.KeyLog().isEmpty(), c.outcome != PasteOutcome::Pasted);
        if (c.outcome == PasteOutcome::Pasted) {
            EXPECT_EQ(desk.Active(), chat);
        }
    }
}

TEST_F(PasteFixture, AVanishedTargetGetsNothingTyped)
{
    desk.SetForeground(chat);
    CaptureTargetWindow(kMainWindowCaption, desk);
    desk.SetForeground(other);
    desk.RemoveWindow(chat);
    desk.log.clear();
    EXPECT_EQ(Run(true), PasteOutcome::TargetGone);
    EXPECT_TRUE(desk.Calls("ActivateWindow").isEmpty());
    EXPECT_TRUE(desk.KeyLog().isEmpty());
    EXPECT_FALSE(g_TargetNeedsFocus);
    // The next send is not held up by it.
    EXPECT_EQ(Run(true), PasteOutcome::Pasted);
}

TEST_F(PasteFixture, AWindowThatGotTheTargetsIdGetsNothingTyped)
{
    // X gives a closed window's id to the next window made; that window is usually in front.
    enum When {
        BeforeThePaste,
        DuringTheWait,
        WhileActivating
    };
    struct Case {
        const char* name;
        When when;
        FakeWindow successor;
    };
    const FakeWindow stranger{"Notepad", "记事本", {}, {}, false, true, false, true, 4242};
    const FakeWindow sameProgram{"WeChatMainWndForPC", "微信", {}, {}, false, true, false, true, 777};
    const Case cases[] = {
        {"another program's window, before the paste", BeforeThePaste, stranger},
        {"the same program's new window, before the paste", BeforeThePaste, sameProgram},
        {"another program's window, during the bar's wait", DuringTheWait, stranger},
        {"another program's window, while activation is awaited", WhileActivating, stranger},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desk.Window(chat)->pid = 777;
        desk.Window(chat)->acceptsActivation = c.when != WhileActivating;
        desk.SetForeground(chat);
        CaptureTargetWindow(kQueryBarCaption, desk);
        desk.SetForeground(main);
        if (c.when == BeforeThePaste) {
            desk.ReplaceWindow(chat, c.successor);
            desk.SetForeground(chat);
        }
        desk.log.clear();
        bool finished = false;
        PasteOutcome outcome{};
        queue.PasteToTarget(c.when == DuringTheWait ? 100 : 0, [&](PasteOutcome o) {
            outcome = o;
            finished = true;
        });
        if (c.when != BeforeThePaste) {
            ASSERT_FALSE(finished);
            desk.ReplaceWindow(chat, c.successor);
            desk.SetForeground(chat);  // the manager activates the new window
        }
        QV_WAIT_FOR(finished, "the paste's end");
        EXPECT_EQ(outcome, PasteOutcome::TargetGone);
        EXPECT_TRUE(desk.KeyLog().isEmpty()) << desk.KeyLog().join(',').toStdString();
        if (c.when == BeforeThePaste) {
            EXPECT_TRUE(desk.Calls("ActivateWindow").isEmpty());
        }
        EXPECT_FALSE(g_TargetNeedsFocus);
        desk.ReplaceWindow(chat, FakeWindow{"WeChatMainWndForPC", "微信"});
    }
    // A handle written without its identity (no capture) is no target either.
    g_TargetWindow = chat;
    g_TargetIdentity = {};
    g_TargetNeedsFocus = true;
    desk.log.clear();
    EXPECT_EQ(Run(true), PasteOutcome::TargetGone);
    EXPECT_TRUE(desk.KeyLog().isEmpty());
    // The window itself, still there: pasted.
    desk.SetForeground(chat);
    CaptureTargetWindow(kMainWindowCaption, desk);
    desk.SetForeground(other);
    EXPECT_EQ(Run(true, 100), PasteOutcome::Pasted);
    EXPECT_EQ(desk.Active(), chat);
}

TEST_F(PasteFixture, ActivationIsAwaitedOnTheManagersReportNotByPolling)
{
    // The manager switches late (after a simulated 30 ms) and long before the grace time ends.
    queue.timings().managerGraceMs = 5000;
    queue.timings().activateTimeoutMs = 10000;
    struct Case {
        const char* name;
        bool reports;
        bool polled;  // many looks at the active window
    };
    const Case cases[] = {{"manager reports the switch", true, false}, {"manager keeps no active window", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desk.reportsActivation = c.reports;
        desk.Window(chat)->acceptsActivation = false;
        desk.SetForeground(chat);
        CaptureTargetWindow(kMainWindowCaption, desk);
        desk.SetForeground(other);
        desk.log.clear();
        // A manager that reports switches after 30 ms. One that reports nothing switches once the
        // program has looked five times: however far apart a loaded machine runs the looks, only
        // a program that keeps looking sees the switch before the grace time ends and raises.
        QTimer switchLater;
        if (c.polled) {
            switchLater.setInterval(1);
            QObject::connect(&switchLater, &QTimer::timeout, [&] {
                if (desk.Calls("IsWindowActive").size() >= 5) {
                    switchLater.stop();
                    desk.SetForeground(chat);
                }
            });
            switchLater.start();
        } else {
            QTimer::singleShot(30, [&] { desk.SetForeground(chat); });
        }
        EXPECT_EQ(Run(true), PasteOutcome::Pasted);
        EXPECT_EQ(desk.KeyLog(), kCtrlV);
        EXPECT_TRUE(desk.Calls("RaiseWindow").isEmpty());
        const auto looks = desk.Calls("IsWindowActive").size();
        if (c.polled)
            EXPECT_GT(looks, 4);
        else
            EXPECT_LE(looks, 4);  // before asking, after asking, on the report, before the keys
    }
}

// The target is checked right before the keys: once when nothing waits between the check and the
// keys, again after a wait (the bar's), during which it may have lost the focus.
TEST_F(PasteFixture, TheTargetIsCheckedAgainOnlyAfterAWait)
{
    desk.SetForeground(chat);
    CaptureTargetWindow(kQueryBarCaption, desk);
    desk.log.clear();
    EXPECT_EQ(Run(true), PasteOutcome::Pasted);
    QStringList beforeKeys = desk.log.mid(0, desk.log.indexOf(kCtrlV.first()));
    EXPECT_EQ(beforeKeys.filter("IsWindowActive").size(), 1) << beforeKeys.join(" | ").toStdString();
    EXPECT_EQ(desk.KeyLog(), kCtrlV);

    // Still in front after the wait: checked again, then typed into.
    g_TargetNeedsFocus = true;
    desk.log.clear();
    EXPECT_EQ(Run(true, 40), PasteOutcome::Pasted);
    beforeKeys = desk.log.mid(0, desk.log.indexOf(kCtrlV.first()));
    EXPECT_EQ(beforeKeys.filter("IsWindowActive").size(), 2) << beforeKeys.join(" | ").toStdString();
    EXPECT_EQ(desk.KeyLog(), kCtrlV);

    // Another window takes the focus during the wait: nothing is typed.
    g_TargetNeedsFocus = true;
    desk.log.clear();
    QTimer::singleShot(5, [&] { desk.SetForeground(other); });
    EXPECT_EQ(Run(true, 60), PasteOutcome::NotActivated);
    EXPECT_TRUE(desk.Calls("ActivateWindow").isEmpty()) << "in front when the paste started";
    EXPECT_TRUE(desk.KeyLog().isEmpty()) << desk.KeyLog().join(" ").toStdString();
}

// One of our own windows takes the activation during the wait (a click on it that a slow window
// manager answered late): the target is asked back and typed into, once. A target that cannot be
// brought back gets nothing.
TEST_F(PasteFixture, AnOwnWindowTakingTheActivationDuringTheWaitGivesItBack)
{
    struct Case {
        const char* name;
        bool accepts;  // the chat window takes the activation asked back
        PasteOutcome outcome;
    };
    for (const Case& c : {Case{"asked back", true, PasteOutcome::Pasted},
                          Case{"not coming back", false, PasteOutcome::NotActivated}}) {
        SCOPED_TRACE(c.name);
        desk.Window(chat)->acceptsActivation = true;
        desk.Window(chat)->minimised = false;
        desk.SetForeground(chat);
        CaptureTargetWindow(kMainWindowCaption, desk);
        ASSERT_EQ(g_TargetWindow, chat);
        desk.log.clear();
        QTimer::singleShot(5, [&] {
            desk.SetForeground(main);
            desk.Window(chat)->acceptsActivation = c.accepts;
            desk.Window(chat)->minimised = !c.accepts;  // nor raised by us
        });
        EXPECT_EQ(Run(true, 60), c.outcome);
        EXPECT_EQ(desk.Calls("ActivateWindow").value(0), "ActivateWindow 1") << "asked back";
        if (c.accepts) {
            EXPECT_EQ(desk.Calls("ActivateWindow").size(), 1);
        }
        EXPECT_EQ(desk.KeyLog(), c.outcome == PasteOutcome::Pasted ? kCtrlV : QStringList{});
    }
}

TEST_F(PasteFixture, HeldModifiersAreWaitedForThenReleased)
{
    // Released by the user in time (after the program has seen them held twice, however long
    // its looks take): nothing of ours is pressed before Ctrl+V. "In time" is the user's letting
    // go within the wait, not a race of the looks against the clock: the wait is long enough for
    // any machine (a loaded one runs the looks of a 60 ms wait that far apart).
    queue.timings().modifierWaitMs = qvtest::kWaitMs;
    desk.HoldKeys({qv::kVkLControl, qv::kVkLMenu}, 2);
    desk.log.clear();
    EXPECT_EQ(Run(false), PasteOutcome::Pasted);
    EXPECT_EQ(desk.KeyLog(), kCtrlV);
    EXPECT_EQ(desk.Calls("HeldModifierKeys").size(), 3) << "looked until they were let go";

    // Still held when the wait is over: released first, so Ctrl+V stays Ctrl+V.
    queue.timings().modifierWaitMs = 60;
    config.SetSendKey("1", "Enter");
    desk.HoldKeys({qv::kVkLMenu, qv::kVkRShift});
    desk.log.clear();
    EXPECT_EQ(Run(false), PasteOutcome::Pasted);
    EXPECT_EQ(desk.KeyLog(),
              QStringList({"KeyUp 164", "KeyUp 161"}) + kCtrlV + QStringList({"KeyDown 13", "KeyUp 13"}));
}

// A send that brings the chat window to the front first waits for the keys still held (the Return
// that started it): let go in time, the chat window is activated only afterwards; held on, they are
// released before it, so that no repeat of theirs reaches the chat window.
TEST_F(PasteFixture, HeldKeysAreWaitedForBeforeTheTargetIsActivated)
{
    for (const int looks : {2, 0}) {
        SCOPED_TRACE(looks);
        // Let go in time: within a wait that no machine's slowness uses up (the looks of a 60 ms
        // wait can lie further apart than that on a loaded machine); held on: the short wait ends.
        queue.timings().modifierWaitMs = looks > 0 ? qvtest::kWaitMs : 60;
        desk.SetForeground(chat);
        CaptureTargetWindow(kQueryBarCaption, desk);
        desk.SetForeground(main);
        desk.HoldKeys({qv::kVkReturn}, looks);
        desk.log.clear();
        EXPECT_EQ(Run(true), PasteOutcome::Pasted);
        const qsizetype activated = desk.log.indexOf(QStringLiteral("ActivateWindow %1").arg(chat));
        ASSERT_GE(activated, 0) << desk.log.join(',').toStdString();
        const QStringList before = desk.log.mid(0, activated);
        if (looks > 0) {
            EXPECT_EQ(before.count(QStringLiteral("HeldModifierKeys")), 3) << "looked until it was let go";
            EXPECT_FALSE(before.contains(QStringLiteral("KeyUp 13")));
        } else {
            EXPECT_TRUE(before.contains(QStringLiteral("KeyUp 13"))) << before.join(',').toStdString();
        }
    }
}

TEST_F(PasteFixture, TheWaitKeepsTheEventLoopRunningAndRunsDoNotOverlap)
{
    desk.SetForeground(chat);
    CaptureTargetWindow(kQueryBarCaption, desk);
    desk.SetForeground(main);
    desk.log.clear();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    QElapsedTimer clock;
    clock.start();
    int finished = 0;
    int ticksWhenFirstEnded = -1;
    queue.PasteToTarget(100, [&](PasteOutcome) {
        ++finished;
        ticksWhenFirstEnded = ticks;
    });
    queue.PasteToTarget(0, [&](PasteOutcome) { ++finished; });
    EXPECT_TRUE(queue.Busy());
    QV_WAIT_FOR(finished == 2, "both pastes");
    EXPECT_GE(clock.elapsed(), 100);
    // The 10 ms ticker falls due long before the 100 ms wait ends, so a wait that lets the event
    // loop run has ticked before the first paste ends; a blocking wait has not. How often it
    // ticked depends on the machine's load, not on the paste.
    EXPECT_GE(ticksWhenFirstEnded, 1);
    EXPECT_FALSE(queue.Busy());
    EXPECT_EQ(desk.Calls("ActivateWindow").size(), 1);
    EXPECT_EQ(desk.KeyLog(), kCtrlV + kCtrlV);

    // A send started from the end of another runs once.
    desk.log.clear();
    finished = 0;
    queue.PressPasteKeys([&](PasteOutcome) {
        ++finished;
        queue.PressPasteKeys([&](PasteOutcome) { ++finished; });
    });
    QV_WAIT_FOR(finished == 2, "both pastes");
    EXPECT_TRUE(qvtest::StaysTrue([&] { return finished == 2 && !queue.Busy(); }, 50));
    EXPECT_EQ(desk.KeyLog(), kCtrlV + kCtrlV);
}

TEST_F(PasteFixture, EachRunPutsItsContentRightBeforeItsKeysAndEndsWhenTheTargetFetchedIt)
{
    // The chat window fetches the clipboard from our event loop some time after Ctrl+V: the next
    // run's content must not replace it before then.
    queue.timings().fetchTimeoutMs = 60000;
    desk.clipboardFetched = false;
    desk.SetForeground(chat);
    desk.log.clear();
    int finished = 0;
    queue.PasteToTarget(PasteJob{30, ClipboardContent::Text("第一")}, [&](PasteOutcome) { ++finished; });
    queue.PressPasteKeys(ClipboardContent::Text("第二"), [&](PasteOutcome) { ++finished; });
    EXPECT_TRUE(desk.Calls("SetClipboard").isEmpty()) << "put on the clipboard before the run's keys";
    QV_WAIT_FOR(desk.KeyLog().size() == kCtrlV.size(), "the first run's keys");
    EXPECT_EQ(desk.Calls("SetClipboard"), QStringList{"SetClipboardText 第一"});
    EXPECT_EQ(finished, 0) << "ended before the target fetched its content";
    desk.clipboardFetched = true;
    QV_WAIT_FOR(finished == 2, "both runs");
    EXPECT_EQ(desk.log.filter(QRegularExpression("^(SetClipboard|KeyDown 86)")),
              QStringList({"SetClipboardText 第一", "KeyDown 86", "SetClipboardText 第二", "KeyDown 86"}));

    // Nobody fetches: the run ends after the time limit, and the next one goes on.
    queue.timings().fetchTimeoutMs = 40;
    desk.clipboardFetched = false;
    desk.log.clear();
    queue.PressPasteKeys(ClipboardContent::Text("第三"));
    EXPECT_EQ(Run(false), PasteOutcome::Pasted);  // queued behind it
    EXPECT_EQ(desk.KeyLog(), kCtrlV + kCtrlV);
}

// A window of ours that notes its paints in the desktop's log.
class PaintLoggingWindow : public QWidget {
public:
    explicit PaintLoggingWindow(QStringList& log) : m_log(log) { resize(120, 80); }

protected:
    void paintEvent(QPaintEvent*) override { m_log << "Paint"; }

private:
    QStringList& m_log;
};

TEST_F(PasteFixture, OurRepaintsWaitUntilTheTargetFetchedThePasteOrTheHoldRunsOut)
{
    // A double-click changes the selection (a repaint of the list) and the activation of the chat
    // window deactivates ours (a repaint of everything): neither may delay the manager's report
    // or the chat window's request for the clipboard.
    queue.timings().fetchTimeoutMs = 60000;
    queue.timings().managerGraceMs = 5000;
    queue.timings().activateTimeoutMs = 10000;
    desk.Window(chat)->acceptsActivation = false;  // the manager switches when the case says
    PaintLoggingWindow window(desk.log);
    window.show();
    QV_WAIT_FOR(desk.log.contains("Paint"), "the window's first paint");
    struct Case {
        const char* name;
        int holdMs;
        QStringList order;  // of the keys, the fetch and the paint
    };
    const Case cases[] = {
        {"the target fetches", 60000, {"KeyDown 86", "Fetched", "Paint"}},
        {"nobody fetches: the paint goes first after the hold", 30, {"Paint", "KeyDown 86", "Fetched"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        queue.timings().paintHoldMs = c.holdMs;
        desk.clipboardFetched = false;
        desk.SetForeground(chat);
        CaptureTargetWindow(kMainWindowCaption, desk);
        desk.SetForeground(main);
        desk.log.clear();
        bool finished = false;
        window.update();
        queue.PasteToTarget(PasteJob{0, ClipboardContent::Text("您好")}, [&](PasteOutcome) { finished = true; });
        if (c.holdMs > 1000) {
            QTimer::singleShot(30, [&] { desk.SetForeground(chat); });
            QV_WAIT_FOR(desk.KeyLog().size() == kCtrlV.size(), "the paste's keys");
        } else {
            QV_WAIT_FOR(desk.log.contains("Paint"), "the held paint once the hold ran out");
            EXPECT_TRUE(queue.Busy());
            desk.SetForeground(chat);
            QV_WAIT_FOR(desk.KeyLog().size() == kCtrlV.size(), "the paste's keys");
        }
        desk.clipboardFetched = true;
        desk.log << "Fetched";
        QV_WAIT_FOR(finished, "the paste's end");
        QV_WAIT_FOR(desk.log.contains("Paint"), "the held paint");
        EXPECT_EQ(desk.log.filter(QRegularExpression("^(Paint|KeyDown 86|Fetched)")), c.order);
    }
}

// One send at a time: a send asked for while another holds the turn waits for it and starts after
// it, in the order asked; the same send asked for again while it is underway or waiting starts
// nothing, and neither does input the window system stamped before the last send of the same
// entry ended. Another entry's input of that time is a new pick.
TEST_F(PasteFixture, DifferentSendsFollowEachOtherInOrderARepeatStartsNothing)
{
    QStringList started;
    std::map<QString, std::function<void()>> ends;
    auto ask = [&](const QString& what, quint32 stamp = 0) {
        return queue.TakeSendTurn(what, stamp, [&, what](std::function<void()> ended) {
            started << what;
            ends[what] = std::move(ended);
        });
    };
    auto end = [&](const QString& what) {
        ASSERT_TRUE(ends.count(what)) << what.toStdString();
        std::function<void()> e = std::move(ends[what]);
        ends.erase(what);
        e();
    };
    desk.inputTime = 1000;
    EXPECT_TRUE(ask("A"));
    EXPECT_EQ(started, QStringList{"A"}) << "started at once";
    EXPECT_TRUE(ask("B"));
    EXPECT_FALSE(ask("A")) << "A again while it is underway";
    EXPECT_TRUE(ask("C"));
    EXPECT_FALSE(ask("B")) << "B again while it waits";
    EXPECT_EQ(queue.SendsWaiting(), 2);
    EXPECT_TRUE(qvtest::StaysTrue([&] { return started == QStringList{"A"}; }, 50));
    desk.inputTime = 2000;  // A ends
    end("A");
    QV_WAIT_FOR(started.size() == 2, "B after A");
    EXPECT_EQ(started, (QStringList{"A", "B"}));
    EXPECT_TRUE(queue.SendUnderway());
    // Input of before A's end: on A it waited behind A's send, on D it is a new pick (after B, C).
    EXPECT_FALSE(ask("A", 1990));
    EXPECT_TRUE(ask("D", 1990));
    desk.inputTime = 3000;
    end("B");
    QV_WAIT_FOR(started.size() == 3, "C after B");
    desk.inputTime = 4000;
    end("C");
    QV_WAIT_FOR(started.size() == 4, "D after C");
    EXPECT_EQ(started, (QStringList{"A", "B", "C", "D"}));
    desk.inputTime = 5000;
    end("D");
    QV_WAIT_FOR(!queue.SendUnderway(), "the last send ended");
    // A pressed after its send ended is a new send, at once.
    EXPECT_TRUE(ask("A", 2010));
    EXPECT_EQ(started.size(), 5);
    EXPECT_EQ(started.last(), "A");
    // A send dropped uncalled ends its turn too, and the next starts.
    EXPECT_TRUE(ask("E"));
    ends.erase("A");
    QV_WAIT_FOR(started.size() == 6, "E after the dropped A");
    EXPECT_EQ(started.last(), "E");
    ends.clear();
    QV_WAIT_FOR(!queue.SendUnderway() && queue.SendsWaiting() == 0, "all ended");
}

// A key press is a repeat of a key held down when the toolkit marks it so, or when it comes at the
// very time of the same key's release (X sends each repeat as a release and a press of one time,
// and the toolkit marks only some). A press after a real release, and one without a time, is new.
TEST_F(PasteFixture, AKeyPressAtTheTimeOfItsOwnReleaseIsARepeat)
{
    QWidget window;
    auto key = [&](QEvent::Type type, Qt::Key k, quint32 stamp, bool repeat = false) {
        QKeyEvent e(type, k, Qt::NoModifier, 36, 0, 0, QString(), repeat);
        e.setTimestamp(stamp);
        QApplication::sendEvent(&window, &e);
        return type == QEvent::KeyPress && queue.IsKeyRepeat(e);
    };
    EXPECT_FALSE(key(QEvent::KeyPress, Qt::Key_Return, 100));
    EXPECT_TRUE(key(QEvent::KeyPress, Qt::Key_Return, 130, true)) << "marked";
    key(QEvent::KeyRelease, Qt::Key_Return, 160);
    EXPECT_TRUE(key(QEvent::KeyPress, Qt::Key_Return, 160)) << "unmarked, at the release's time";
    key(QEvent::KeyRelease, Qt::Key_Return, 190);
    EXPECT_FALSE(key(QEvent::KeyPress, Qt::Key_Return, 250)) << "pressed again after a release";
    key(QEvent::KeyRelease, Qt::Key_Space, 300);
    EXPECT_FALSE(key(QEvent::KeyPress, Qt::Key_Return, 300)) << "another key's release";
    EXPECT_FALSE(key(QEvent::KeyPress, Qt::Key_Return, 0)) << "the program's own";
}

}  // namespace
