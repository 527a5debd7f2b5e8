// The paste sequence against a stand-in chat window in another process, under a real X server
// with a window manager.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QHash>
#include <QWidget>
#include <QtTest/QTest>
#include <cstring>
#include <memory>
#include <vector>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "chat/paste_sequence.h"
#include "platform/vk_codes.h"
#include "platform/x11_desktop.h"
#include "test_wait.h"
#include "test_x11_standin.h"
#include "x11_tools.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/XKB.h>

// Xlib's hook on its output (Xlibint.h, whose macros this file does without).
extern "C" void (*XESetBeforeFlush(Display*, int, void (*)(Display*, XExtCodes*, const char*, long)))(
    Display*, XExtCodes*, const char*, long);

namespace {

// A window made on the X server by a connection of its own, so that the test decides when its
// client goes (and the window with it) and which client comes next.
class RawWindow {
public:
    RawWindow() : m_dpy(XOpenDisplay(nullptr)) {}
    ~RawWindow() { Close(); }
    RawWindow(const RawWindow&) = delete;
    RawWindow& operator=(const RawWindow&) = delete;
    qv::WindowId Create(const char* resClass, long pid)
    {
        Window w = XCreateSimpleWindow(m_dpy, DefaultRootWindow(m_dpy), 300, 200, 300, 200, 0, 0, 0xffffff);
        std::string name(resClass), cls(resClass);
        XClassHint hint{name.data(), cls.data()};
        XSetClassHint(m_dpy, w, &hint);
        XChangeProperty(m_dpy, w, XInternAtom(m_dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&pid), 1);
        XWMHints wm{};
        wm.flags = InputHint;
        wm.input = True;
        XSetWMHints(m_dpy, w, &wm);
        XSelectInput(m_dpy, w, KeyPressMask);
        XMapWindow(m_dpy, w);
        XSync(m_dpy, False);
        return qv::WindowId(w);
    }
    // Key presses the window has received so far.
    int KeyPresses()
    {
        XSync(m_dpy, False);
        XEvent e;
        while (XCheckTypedEvent(m_dpy, KeyPress, &e))
            ++m_keys;
        return m_keys;
    }
    void Close()
    {
        if (m_dpy)
            XCloseDisplay(m_dpy);
        m_dpy = nullptr;
    }

private:
    Display* m_dpy;
    int m_keys = 0;
};

// The requests a connection sends, as the X server gets them: Xlib hands every part of its
// output to the function below before writing it out.
class RequestLog {
public:
    struct Request {
        int major = 0;
        int minor = 0;               // an extension's request
        unsigned long window = 0;    // GetProperty's window and property
        unsigned long atom = 0;
    };
    explicit RequestLog(Display* dpy) : m_dpy(dpy)
    {
        XFlush(dpy);  // what was asked before is not this log's
        int event = 0, error = 0;
        if (!XQueryExtension(dpy, "XKEYBOARD", &m_xkb, &event, &error))
            m_xkb = -1;
        // A hook of its own (a hook stays as long as the connection): only this one records.
        m_hook = XAddExtension(dpy)->extension;
        XESetBeforeFlush(dpy, m_hook, &Flushed);
        Logs()[dpy] = this;
    }
    ~RequestLog() { Logs().remove(m_dpy); }
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;
    // The requests sent since the log began (what is queued is sent first).
    std::vector<Request> Take()
    {
        XFlush(m_dpy);
        return m_requests;
    }
    int xkbMajor() const { return m_xkb; }

private:
    static QHash<Display*, RequestLog*>& Logs()
    {
        static QHash<Display*, RequestLog*> logs;
        return logs;
    }
    static void Flushed(Display* dpy, XExtCodes* codes, const char* data, long len)
    {
        if (RequestLog* log = Logs().value(dpy); log && codes->extension == log->m_hook)
            log->Read(data, len);
    }
    // Requests in the client's byte order: the opcode, the minor opcode or a flag, the length in
    // words (0: a 32-bit length follows, BIG-REQUESTS).
    void Read(const char* data, long len)
    {
        m_bytes.append(data, len);
        for (;;) {
            if (m_bytes.size() < 4)
                return;
            const auto word = [&](int at) {
                quint32 v = 0;
                std::memcpy(&v, m_bytes.constData() + at, 4);
                return v;
            };
            quint16 words16 = 0;
            std::memcpy(&words16, m_bytes.constData() + 2, 2);
            qsizetype words = words16;
            if (words == 0) {
                if (m_bytes.size() < 8)
                    return;
                words = qsizetype(word(4));
            }
            if (m_bytes.size() < words * 4)
                return;
            Request r;
            r.major = quint8(m_bytes[0]);
            r.minor = quint8(m_bytes[1]);
            if (r.major == X_GetProperty && words >= 3) {
                r.window = word(4);
                r.atom = word(8);
            }
            m_requests.push_back(r);
            m_bytes.remove(0, words * 4);
        }
    }
    Display* m_dpy;
    int m_hook = 0;
    int m_xkb = -1;
    QByteArray m_bytes;
    std::vector<Request> m_requests;
};

class X11Paste : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(desktop.IsConnected());
        ASSERT_TRUE(chat.Start());
        ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id)) << "the chat window did not settle active";
        config.SetSendKey("0", "0");
    }
    void TearDown() override { chat.Stop(); }
    // One of our own windows comes to the front, as a click into a search box does.
    void BringOwnWindowToFront()
    {
        ASSERT_TRUE(standin::BringOwnWindowToFront(desktop, own, kMainWindowCaption)) << "our own window active";
    }
    PasteOutcome Paste(int waitMs = 0)
    {
        bool finished = false;
        PasteOutcome outcome = PasteOutcome::NotActivated;
        queue.PasteToTarget(waitMs, [&](PasteOutcome o) {
            outcome = o;
            finished = true;
        });
        EXPECT_TRUE(qvtest::WaitUntil([&] { return finished; })) << "timed out waiting for the paste's end";
        return outcome;
    }

    qv::X11Desktop desktop;
    Settings config;
    PasteQueue queue{desktop, config};
    standin::ChatWindow chat;
    QWidget own;
};

TEST_F(X11Paste, DesktopReportsTheChatWindowAndAnswersSafelyForVanishedIds)
{
    EXPECT_EQ(desktop.ForegroundWindow(), chat.id);
    EXPECT_EQ(desktop.WindowClassName(chat.id), "WeChatMainWndForPC");
    EXPECT_EQ(desktop.WindowTitle(chat.id), "微信");
    QRect frame, client;
    ASSERT_TRUE(desktop.WindowRect(chat.id, &frame, &client));
    EXPECT_EQ(client.size(), QSize(420, 300));
    EXPECT_TRUE(frame.contains(client));
    EXPECT_GT(frame.height(), client.height());  // the window manager's title bar
    EXPECT_TRUE(desktop.IsWindowVisible(chat.id));
    EXPECT_FALSE(desktop.IsWindowMinimised(chat.id));
    EXPECT_FALSE(desktop.IsOwnWindow(chat.id));
    EXPECT_TRUE(desktop.HasWindowManager());

    chat.Send("MIN");
    QV_WAIT_FOR(desktop.IsWindowMinimised(chat.id), "the chat window minimised");
    EXPECT_TRUE(desktop.IsWindowVisible(chat.id));
    // The manager gives up the activation on its own time after minimising.
    QV_WAIT_FOR(desktop.ForegroundWindow() == 0u, "no active window");

    // Ids of no window, and of a window that has gone, never fail hard.
    const qv::WindowId gone = chat.id;
    chat.Stop();
    QV_WAIT_FOR(!desktop.WindowExists(gone), "the chat window gone");
    for (qv::WindowId id : {gone, qv::WindowId(0), qv::WindowId(0x7fffff01)}) {
        EXPECT_EQ(desktop.WindowTitle(id), "");
        EXPECT_EQ(desktop.WindowClassName(id), "");
        EXPECT_FALSE(desktop.WindowRect(id, &frame, &client));
        EXPECT_FALSE(desktop.IsWindowVisible(id));
        EXPECT_FALSE(desktop.IsWindowActive(id));
        EXPECT_FALSE(desktop.ActivateWindow(id));
        EXPECT_FALSE(desktop.RaiseWindow(id));
    }
}

TEST_F(X11Paste, WineAndNativeClassNamesAreTranslated)
{
    standin::ChatWindow wine;
    ASSERT_TRUE(wine.Start("WeChat.exe", "微信"));
    EXPECT_EQ(desktop.WindowClassName(wine.id), "WeChatMainWndForPC");
    standin::ChatWindow qq;
    ASSERT_TRUE(qq.Start("QQ", "张三"));
    EXPECT_EQ(desktop.WindowClassName(qq.id), "TXGuiFoundation");
}

TEST_F(X11Paste, ChineseTextArrivesAfterReactivationWithEachSendKey)
{
    const QString text = QStringLiteral("您好，亲！订单已发货 😀\n请注意查收。");
    struct Case {
        const char* flag;
        const char* key;
        QStringList keys;
    };
    const Case cases[] = {
        {"0", "Enter", {}},
        {"1", "Enter", {"ENTER"}},
        {"1", "CtrlEnter", {"CTRLENTER"}},
        {"1", "0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flag) + "|" + c.key);
        ASSERT_TRUE(chat.Clear());
        QV_WAIT_FOR(
            (desktop.IsWindowActive(chat.id) || (desktop.ActivateWindow(chat.id) && desktop.IsWindowActive(chat.id))),
            "the chat window active");
        CaptureTargetWindow(kMainWindowCaption, desktop);
        ASSERT_EQ(g_TargetWindow, chat.id);
        BringOwnWindowToFront();
        config.SetSendKey(c.flag, c.key);
        desktop.SetClipboardText(text);
        EXPECT_EQ(Paste(), PasteOutcome::Pasted);
        EXPECT_TRUE(chat.WaitText(text)) << chat.text.toStdString();
        if (!c.keys.isEmpty()) {
            QV_EXPECT_WAIT_FOR(chat.keys == c.keys, "the send key");
        }
        // Nothing more: no send key where none is configured, no second one. A key would have
        // arrived with the text; the stand-in reports every key press.
        const int pressed = chat.pressed.size();
        EXPECT_TRUE(qvtest::StaysTrue([&] { return chat.pressed.size() == pressed; }, 300))
            << chat.pressed.join(',').toStdString();
        EXPECT_EQ(chat.keys, c.keys);
        EXPECT_FALSE(g_TargetNeedsFocus);
    }
}

// A sequence of keys goes out in one batch, in order, and the server is waited on once for all.
TEST_F(X11Paste, KeysInOneBatchArriveInOrder)
{
    ASSERT_TRUE(chat.Clear());
    QV_WAIT_FOR(
        (desktop.IsWindowActive(chat.id) || (desktop.ActivateWindow(chat.id) && desktop.IsWindowActive(chat.id))),
        "the chat window active");
    const quint64 trips = desktop.RoundTrips();
    desktop.Keys({{qv::kVkA, true}, {qv::kVkA, false}, {qv::kVkShift, true}, {qv::kVkV, true}, {qv::kVkV, false},
                  {qv::kVkShift, false}, {qv::kVkA, true}, {qv::kVkA, false}});
    EXPECT_EQ(desktop.RoundTrips() - trips, 1u);
    EXPECT_TRUE(chat.WaitText(QStringLiteral("aVa"))) << chat.text.toStdString();
}

// What a paste reads only the first time, the key mapping and the state of the window in front,
// is read while the sending is prepared (before the main window shows): the first send into the
// chat window in front (its capture and its paste) asks the server for neither. Seen in the requests the desktop's connection
// sends; how many round trips a paste makes besides depends on what the window manager changed
// meanwhile (the active window named again), which is no fact of the paste.
TEST_F(X11Paste, FirstPasteAfterPreparingReadsNeitherTheKeyMapNorTheWindowsState)
{
    // A connection that has asked nothing yet, as the program's at its start.
    qv::X11Desktop fresh;
    ASSERT_TRUE(fresh.IsConnected());
    PasteQueue freshQueue{fresh, config};
    Display* dpy = fresh.XDisplay();
    // The first key sent makes the key-sending device the keyboard the server last used; the
    // server tells every client that the keyboard changed, and Xlib reads the key mapping anew at
    // the next key it looks up. A key sent before preparing, as the user's own typing is: once the
    // chat window has it the server has told us, and a round trip brings that in.
    ASSERT_TRUE(chat.Clear());
    fresh.Keys({{qv::kVkShift, true}, {qv::kVkShift, false}});
    QV_WAIT_FOR(!chat.pressed.isEmpty(), "the Shift key in the chat window");
    XSync(dpy, False);
    fresh.PrepareSending();
    const QString text = QStringLiteral("您好，亲！订单已发货");
    ASSERT_TRUE(chat.Clear());
    // The send: the chat window captured (as a double-click does) and the paste.
    RequestLog log(dpy);
    CaptureTargetWindow(kMainWindowCaption, fresh);
    ASSERT_EQ(g_TargetWindow, chat.id);
    fresh.SetClipboardText(text);
    bool finished = false;
    PasteOutcome outcome = PasteOutcome::NotActivated;
    freshQueue.PasteToTarget(0, [&](PasteOutcome o) {
        outcome = o;
        finished = true;
    });
    QV_WAIT_FOR(finished, "the paste's end");
    EXPECT_EQ(outcome, PasteOutcome::Pasted);
    EXPECT_TRUE(chat.WaitText(text)) << chat.text.toStdString();
    const std::vector<RequestLog::Request> requests = log.Take();
    EXPECT_FALSE(requests.empty()) << "no request seen";
    const Atom netWmState = XInternAtom(dpy, "_NET_WM_STATE", True);
    const Atom wmState = XInternAtom(dpy, "WM_STATE", True);
    for (const RequestLog::Request& r : requests) {
        EXPECT_FALSE(r.major == X_GetKeyboardMapping || r.major == X_GetModifierMapping ||
                     (r.major == log.xkbMajor() && r.minor == X_kbGetMap))
            << "the send read the key mapping (request " << r.major << "." << r.minor << ")";
        EXPECT_FALSE(r.major == X_GetProperty && (r.atom == netWmState || r.atom == wmState))
            << "the send read the state of window " << std::hex << r.window;
    }
}

TEST_F(X11Paste, MinimisedTargetIsRestoredAndPasted)
{
    CaptureTargetWindow(kQueryBarCaption, desktop);
    ASSERT_EQ(g_TargetWindow, chat.id);
    chat.Send("MIN");
    QV_WAIT_FOR(desktop.IsWindowMinimised(chat.id), "the chat window minimised");
    desktop.SetClipboardText(QStringLiteral("最小化之后"));
    EXPECT_EQ(Paste(100), PasteOutcome::Pasted);
    EXPECT_TRUE(chat.WaitText(QStringLiteral("最小化之后")));
    EXPECT_FALSE(desktop.IsWindowMinimised(chat.id));
}

// A click on our window that a slow window manager has not answered yet when the send starts (the
// chat window still active, the toolkit not yet told that ours is not): the manager moves the
// activation to our window only after the paste has found the chat window active. The keys wait
// for the manager to have handled what came before them and go to the chat window, which keeps
// the keyboard afterwards.
TEST_F(X11Paste, AClickOnOurWindowTheManagerAnswersLateLeavesThePasteWithTheChatWindow)
{
    // Each activation asked again only once the window manager has handled the one before: none
    // is left waiting to follow the next.
    const auto activate = [&](qv::WindowId id) {
        return qvtest::WaitUntil([&] {
            return desktop.IsWindowActive(id) ||
                   (desktop.ActivateWindow(id) && qvtest::CaughtUpWithWindowManager() && desktop.IsWindowActive(id));
        });
    };
    own.setWindowTitle(kMainWindowCaption);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own, qvtest::kWaitMs));
    ASSERT_TRUE(activate(qv::WindowId(own.winId()))) << "our window active";
    ASSERT_TRUE(activate(chat.id)) << "the chat window active again";
    CaptureTargetWindow(kMainWindowCaption, desktop);
    ASSERT_EQ(g_TargetWindow, chat.id);
    desktop.SetClipboardText(QStringLiteral("稍后回复"));
    bool finished = false;
    PasteOutcome outcome = PasteOutcome::NotActivated;
    {
        const qvtest::WindowManagerHeld held;
        ASSERT_TRUE(held.held()) << "the window manager could not be held";
        // The manager's click-to-focus on our window, waiting in its queue.
        ASSERT_TRUE(desktop.ActivateWindow(qv::WindowId(own.winId())));
        queue.PasteToTarget(0, [&](PasteOutcome o) {
            outcome = o;
            finished = true;
        });
    }
    QV_WAIT_FOR(finished, "the paste's end");
    EXPECT_EQ(outcome, PasteOutcome::Pasted);
    EXPECT_TRUE(chat.WaitText(QStringLiteral("稍后回复"))) << chat.text.toStdString();
    ASSERT_TRUE(qvtest::CaughtUpWithWindowManager());
    EXPECT_TRUE(desktop.IsWindowActive(chat.id)) << "the chat window lost the keyboard after the paste";
}

TEST_F(X11Paste, AnotherProgramsWindowInFrontGetsNothing)
{
    CaptureTargetWindow(kMainWindowCaption, desktop);
    ASSERT_EQ(g_TargetWindow, chat.id);
    standin::ChatWindow editor;
    ASSERT_TRUE(editor.Start("gedit", "记事本"));
    QV_WAIT_FOR(desktop.IsWindowActive(editor.id), "the editor active");
    config.SetSendKey("1", "Enter");
    desktop.SetClipboardText(QStringLiteral("回复内容"));
    EXPECT_EQ(Paste(), PasteOutcome::Pasted);
    EXPECT_TRUE(chat.WaitText(QStringLiteral("回复内容")));
    QV_EXPECT_WAIT_FOR(chat.keys == QStringList{"ENTER"}, "Enter in the chat window");
    EXPECT_TRUE(qvtest::StaysTrue([&] { return editor.text.isEmpty() && editor.pressed.isEmpty(); }, 300))
        << editor.pressed.join(',').toStdString();
}

TEST_F(X11Paste, OwnWindowsAreNeverCapturedAndAVanishedTargetGetsNothing)
{
    CaptureTargetWindow(kMainWindowCaption, desktop);
    ASSERT_EQ(g_TargetWindow, chat.id);
    BringOwnWindowToFront();
    // A search box of the quick-search bar captures while our main window is in front.
    CaptureTargetWindow(kQueryBarCaption, desktop);
    EXPECT_EQ(g_TargetWindow, chat.id);

    chat.Stop();
    QV_WAIT_FOR(!desktop.WindowExists(g_TargetWindow), "the chat window gone");
    QPlainTextEdit* box = new QPlainTextEdit(&own);
    box->resize(200, 300);
    box->show();
    box->setFocus();
    desktop.SetClipboardText(QStringLiteral("不该出现"));
    EXPECT_EQ(Paste(), PasteOutcome::TargetGone);
    EXPECT_TRUE(qvtest::StaysTrue([&] { return box->toPlainText().isEmpty(); }, 300));
}

// A window manager that has not named an active window yet (openbox until its first change of
// the focus): the window holding the focus is the one the user works in, not the manager's frame
// around it.
TEST_F(X11Paste, BeforeTheManagerNamesAnActiveWindowTheFocusedWindowIsCaptured)
{
    Display* other = XOpenDisplay(nullptr);
    ASSERT_TRUE(other);
    const Window root = DefaultRootWindow(other);
    const Atom active = XInternAtom(other, "_NET_ACTIVE_WINDOW", False);
    XDeleteProperty(other, root, active);
    XSync(other, False);
    // The desktop's round trip brings in the change, which the next answer takes.
    ASSERT_TRUE(desktop.IsWindowActive(chat.id)) << "the focus left the chat window";
    EXPECT_EQ(desktop.ForegroundWindow(), chat.id);
    g_TargetWindow = 0;
    CaptureTargetWindow(kMainWindowCaption, desktop);
    EXPECT_EQ(g_TargetWindow, chat.id);
    // As the manager had it, for what follows.
    const long id = long(chat.id);
    XChangeProperty(other, root, active, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&id),
                    1);
    XCloseDisplay(other);
}

TEST_F(X11Paste, AWindowGivenTheClosedTargetsIdGetsNothing)
{
    // X hands a closed client's ids to the next client: the window made first by the next
    // connection gets the id the target had. It is in front and has the focus, so a paste by id
    // would type into it.
    struct Case {
        const char* name;
        const char* resClass;
        long pid;
    };
    const long chatPid = 31337;
    const Case cases[] = {
        {"another program's window", "gedit", 4242},
        {"a window of the same class and process", "WeChatMainWndForPC", chatPid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = std::make_unique<RawWindow>();
        const qv::WindowId id = target->Create("WeChatMainWndForPC", chatPid);
        QV_WAIT_FOR(desktop.IsWindowActive(id), "the target active");
        CaptureTargetWindow(kMainWindowCaption, desktop);
        ASSERT_EQ(g_TargetWindow, id);
        BringOwnWindowToFront();
        target.reset();
        QV_WAIT_FOR(!desktop.WindowExists(id), "the target gone");

        RawWindow intruder;
        ASSERT_EQ(intruder.Create(c.resClass, c.pid), id) << "the next client got another id";
        QV_WAIT_FOR(desktop.IsWindowActive(id), "the new window at the old id active");
        desktop.SetClipboardText(QStringLiteral("不该出现"));
        EXPECT_EQ(Paste(), PasteOutcome::TargetGone);
        EXPECT_TRUE(qvtest::StaysTrue([&] { return intruder.KeyPresses() == 0; }, 300));
        EXPECT_TRUE(desktop.IsWindowActive(id));  // left alone, not activated again
    }
}

TEST_F(X11Paste, AProgramStartedAfterTheTargetClosedGetsNothing)
{
    CaptureTargetWindow(kMainWindowCaption, desktop);
    const qv::WindowId captured = g_TargetWindow;
    ASSERT_EQ(captured, chat.id);
    BringOwnWindowToFront();
    chat.Stop();
    QV_WAIT_FOR(!desktop.WindowExists(captured), "the chat window gone");
    // A Qt program started right after often gets the closed window's id.
    standin::ChatWindow next;
    ASSERT_TRUE(next.Start("gedit", "记事本"));
    QV_WAIT_FOR(desktop.IsWindowActive(next.id), "the new program's window active");
    RecordProperty("id_reused", next.id == captured ? "yes" : "no");
    config.SetSendKey("1", "Enter");
    desktop.SetClipboardText(QStringLiteral("不该出现"));
    EXPECT_EQ(Paste(), PasteOutcome::TargetGone);
    EXPECT_TRUE(qvtest::StaysTrue([&] { return next.text.isEmpty() && next.pressed.isEmpty(); }, 300))
        << next.pressed.join(',').toStdString();
}

}  // namespace
