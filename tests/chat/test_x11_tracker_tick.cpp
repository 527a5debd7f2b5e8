// The tracker's tick against a stand-in chat window on a real X display with openbox: what the
// desktop remembers of the tracked window is current again at the first tick after the window
// changed its title, was moved and resized with the pointer, withdrew itself,
// came back, and was closed. Each change is first confirmed by a connection of the test's own
// that reads the window afresh, as any other program would see it. A tick after which no event
// came sends the server nothing, with the chat window in front, behind another window and gone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <functional>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "chat/chat_tracker.h"
#include "chat/chat_window_table.h"
#include "chat/test_x11_standin.h"
#include "platform/x11_desktop.h"
#include "test_wait.h"
#include "x11_tools.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>  // after Qt: its macros clash with Qt names

namespace {

using qvtest::N;
using qvtest::Xdo;

// Reads a window straight from the server over its own connection, remembering nothing.
class Observer {
public:
    Observer() : m_dpy(XOpenDisplay(nullptr)) {}
    ~Observer()
    {
        if (m_dpy)
            XCloseDisplay(m_dpy);
    }
    bool Connected() const { return m_dpy != nullptr; }
    QString Title(qv::WindowId id) const
    {
        return QString::fromUtf8(Property(id, "_NET_WM_NAME", XInternAtom(m_dpy, "UTF8_STRING", False)));
    }
    // The frame: the window's rectangle on the screen with the window manager's extents around it.
    QRect Frame(qv::WindowId id) const
    {
        XWindowAttributes a;
        int x = 0, y = 0;
        Window child = 0;
        if (!Trapped([&] { return XGetWindowAttributes(m_dpy, Window(id), &a) != 0; }) || !Trapped([&] {
                return XTranslateCoordinates(m_dpy, Window(id), DefaultRootWindow(m_dpy), 0, 0, &x, &y, &child) != 0;
            }))
            return QRect();
        QRect r(x, y, a.width, a.height);
        const QByteArray ext = Property(id, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        if (ext.size() == 4 * int(sizeof(long))) {
            const long* e = reinterpret_cast<const long*>(ext.constData());
            r.adjust(-int(e[0]), -int(e[2]), int(e[1]), int(e[3]));
        }
        return r;
    }
    bool Viewable(qv::WindowId id) const
    {
        XWindowAttributes a;
        return Trapped([&] { return XGetWindowAttributes(m_dpy, Window(id), &a) != 0; }) && a.map_state == IsViewable;
    }
    bool Exists(qv::WindowId id) const
    {
        XWindowAttributes a;
        return Trapped([&] { return XGetWindowAttributes(m_dpy, Window(id), &a) != 0; });
    }

    // No client holds the pointer: the window manager has ended a drag it was following. Under
    // load it may still be moving a window after the button went up; a new drag begun before
    // then moves the window further instead of starting afresh.
    bool PointerFree() const
    {
        const int grabbed = XGrabPointer(m_dpy, DefaultRootWindow(m_dpy), False, ButtonPressMask, GrabModeAsync,
                                         GrabModeAsync, None, None, CurrentTime);
        if (grabbed != GrabSuccess)
            return false;
        XUngrabPointer(m_dpy, CurrentTime);
        XSync(m_dpy, False);
        return true;
    }

private:
    // A request on a window that may be gone: its BadWindow is no failure of the test.
    static int Ignore(Display*, XErrorEvent*) { return 0; }
    bool Trapped(const std::function<bool()>& request) const
    {
        XErrorHandler previous = XSetErrorHandler(Ignore);
        const bool ok = request();
        XSync(m_dpy, False);
        XSetErrorHandler(previous);
        return ok;
    }
    QByteArray Property(qv::WindowId id, const char* name, Atom type) const
    {
        QByteArray out;
        Trapped([&] {
            Atom actual = 0;
            int format = 0;
            unsigned long n = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(m_dpy, Window(id), XInternAtom(m_dpy, name, False), 0, 65536, False, type, &actual,
                                   &format, &n, &after, &data) != Success ||
                !data)
                return false;
            out = QByteArray(reinterpret_cast<const char*>(data), int(n * (format == 32 ? sizeof(long) : format / 8)));
            XFree(data);
            return true;
        });
        return out;
    }
    Display* m_dpy;
};

// The bar and the main window as flags; the placements as they were asked for.
struct FlagWindows : TrackerWindows {
    bool bar = false;
    QList<DockPlacement> placed;
    bool BarVisible() override { return bar; }
    void ShowBar() override { bar = true; }
    void HideBar() override { bar = false; }
    void HideBottomEditForm() override {}
    void ShowBottomEditForm() override {}
    bool MainVisible() override { return false; }
    void ShowMain() override {}
    void HideMain() override {}
    bool MainClosing() override { return false; }
    int MainWidthTwips() override { return 4500; }
    void Place(const DockPlacement& p, const QRect&) override { placed << p; }
};

class TrackerTickX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs the xcb platform";
        ASSERT_TRUE(desktop.IsConnected());
        ASSERT_TRUE(observer.Connected());
        QV_WAIT_FOR(desktop.HasWindowManager(), "the window manager");
        config.SetText(SettingKey::XiFuWeiXin, "1");
        BuildChatWindowTable(config);
        ASSERT_TRUE(chat.Start()) << "the stand-in chat window did not start";
        ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
        QV_WAIT_FOR((Tick(), state.tracked.id == chat.id && windows.bar), "the chat window taken up");
    }
    void TearDown() override
    {
        config.SetText(SettingKey::XiFuWeiXin, "0");
        BuildChatWindowTable(config);
    }
    void Tick() { QueryTick(state, desktop, windows, settings); }
    // A drag with the pointer from `from` by `by`, holding Alt and `button` (openbox moves a window
    // with the left button, resizes it with the right). The window manager starts the drag at the
    // first motion and follows the pointer from the next on: the pointer goes on moving between
    // the end point and a pixel beside it until the frame has arrived.
    void AltDrag(qv::WindowId id, QPoint from, QPoint by, const char* button, const QRect& frameAfter)
    {
        ASSERT_TRUE(Xdo({"mousemove", "--sync", N(from.x()), N(from.y()), "keydown", "alt", "mousedown", button}));
        const QPoint to = from + by;
        bool beside = false;
        const bool arrived = qvtest::WaitUntil([&] {
            beside = !beside;
            const QPoint at = beside ? to + QPoint(1, 1) : to;
            return Xdo({"mousemove", "--sync", N(at.x()), N(at.y())}) && !beside && observer.Frame(id) == frameAfter;
        });
        ASSERT_TRUE(Xdo({"mouseup", button, "keyup", "alt"}));
        ASSERT_TRUE(qvtest::WaitUntil([&] { return observer.PointerFree(); })) << "the window manager ending the drag";
        ASSERT_TRUE(arrived) << "the frame at " << Describe(observer.Frame(id)) << ", not " << Describe(frameAfter);
    }
    static std::string Describe(const QRect& r)
    {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    }

    // The bar's left and top edges (twips) under a chat window with this frame.
    static std::pair<int, int> BarCorner(const QRect& frame)
    {
        return {frame.x() * kTwipsPerPixel, (frame.y() + frame.height()) * kTwipsPerPixel};
    }

    qv::X11Desktop desktop;
    Observer observer;
    standin::ChatWindow chat;
    FlagWindows windows;
    TrackerState state;
    const TrackerSettings settings{true, false, false, false};
    Settings config;
};

TEST_F(TrackerTickX11, EachChangeOfTheTrackedWindowIsSeenByTheNextTick)
{
    const qv::WindowId id = chat.id;
    QRect expected;  // the frame a step leads to
    struct Step {
        const char* what;
        std::function<void()> act;
        std::function<bool()> done;  // the server shows the change to any program
        std::function<void()> seen;  // what the next tick makes of it
    };
    const Step steps[] = {
        {"a new title: no chat window any more, the bar goes", [&] { chat.Send("TITLE 微信 - 文件传输助手"); },
         [&] { return observer.Title(id) == QStringLiteral("微信 - 文件传输助手"); },
         [&] {
             EXPECT_EQ(state.title, QStringLiteral("微信 - 文件传输助手"));
             EXPECT_FALSE(windows.bar);
         }},
        {"the title back: the bar returns", [&] { chat.Send("TITLE 微信"); },
         [&] { return observer.Title(id) == QStringLiteral("微信"); },
         [&] {
             EXPECT_EQ(state.title, QStringLiteral("微信"));
             EXPECT_TRUE(windows.bar);
         }},
        {"moved with the pointer",
         [&] {
             const QRect f = observer.Frame(id);
             expected = f.translated(90, 60);
             AltDrag(id, f.center(), QPoint(90, 60), "1", expected);
         },
         [&] { return observer.Frame(id) == expected; },
         [&] {
             EXPECT_EQ(state.trackedRect, expected);
             ASSERT_FALSE(windows.placed.isEmpty());
             EXPECT_EQ(std::make_pair(*windows.placed.last().barLeft, *windows.placed.last().barTop),
                       BarCorner(expected));
         }},
        {"resized with the pointer (Alt and the right button)",
         [&] {
             const QRect f = observer.Frame(id);
             expected = f.adjusted(0, 0, 70, 50);
             AltDrag(id, f.bottomRight() - QPoint(20, 20), QPoint(70, 50), "3", expected);
         },
         [&] { return observer.Frame(id) == expected; },
         [&] {
             EXPECT_EQ(state.trackedRect, expected);
             ASSERT_FALSE(windows.placed.isEmpty());
             EXPECT_EQ(windows.placed.last().barWidth, expected.width() * kTwipsPerPixel);
         }},
        {"withdrawn by its program: the bar goes", [&] { chat.Send("HIDE"); }, [&] { return !observer.Viewable(id); },
         [&] {
             EXPECT_EQ(state.tracked.id, id);
             EXPECT_FALSE(windows.bar);
         }},
        {"shown again and in front: the bar returns beside it", [&] { chat.Send("SHOW"); },
         [&] { return observer.Viewable(id) && qvtest::ActiveWindow() == id; },
         [&] {
             EXPECT_TRUE(windows.bar);
             EXPECT_EQ(state.trackedRect, observer.Frame(id));
         }},
        {"closed: forgotten, the bar goes", [&] { chat.Stop(); }, [&] { return !observer.Exists(id); },
         [&] {
             EXPECT_EQ(state.tracked.id, 0u);
             EXPECT_FALSE(windows.bar);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        ASSERT_FALSE(HasFatalFailure());
        QV_WAIT_FOR(step.done(), step.what);
        Tick();
        step.seen();
    }
}

// Ticks with no event read since the previous one send no request at all (none waiting for an
// answer, none without), whatever the tracker has in front; a real activation of another window,
// a click back into the chat window and its close are each followed by the next ticks.
TEST_F(TrackerTickX11, AQuietTickAsksTheServerNothing)
{
    Display* dpy = desktop.XDisplay();
    QWidget other;
    const QString otherCaption = QStringLiteral("记事本");
    struct Phase {
        const char* what;
        std::function<void()> act;
        std::function<bool()> seen;  // the ticks have followed the change
    };
    const Phase phases[] = {
        {"the chat window tracked in front", [] {}, [&] { return state.tracked.id == chat.id && windows.bar; }},
        {"another window activated",
         [&] { ASSERT_TRUE(standin::BringOwnWindowToFront(desktop, other, otherCaption)); },
         [&] { return state.title == otherCaption && state.tracked.id == chat.id && !windows.bar; }},
        {"the chat window clicked with the pointer",
         [&] {
             QRect frame, client;
             ASSERT_TRUE(desktop.WindowRect(chat.id, &frame, &client));
             ASSERT_TRUE(qvtest::ClickAt(client.center()));
         },
         [&] { return state.title == QStringLiteral("微信") && state.tracked.id == chat.id && windows.bar; }},
        {"the chat window closed: nothing tracked", [&] { chat.Stop(); },
         [&] { return state.tracked.id == 0 && !windows.bar; }},
    };
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.what);
        phase.act();
        ASSERT_FALSE(HasFatalFailure());
        // The events read before the previous tick began.
        quint64 before = 0;
        QV_WAIT_FOR((before = desktop.EventsRead(), Tick(), phase.seen()), phase.what);
        // Quiet ticks: no event read from the start of the previous tick to the end of this one.
        // The event loop between ticks may read some, and so may the previous tick itself after
        // it had read what it asked about (a sync brings in the events sent before it: the window
        // manager naming another active window once the tick had read the active one); a tick
        // after that may well ask.
        int quiet = 0;
        QV_WAIT_FOR(
            [&] {
                const quint64 atStart = desktop.EventsRead();
                const quint64 trips = desktop.RoundTrips();
                const unsigned long requests = XNextRequest(dpy);
                Tick();
                if (desktop.EventsRead() == before) {
                    ++quiet;
                    EXPECT_EQ(desktop.RoundTrips() - trips, 0u);
                    EXPECT_EQ(XNextRequest(dpy) - requests, 0u);
                }
                before = atStart;
                return quiet >= 20;
            }(),
            "twenty quiet ticks");
        EXPECT_TRUE(phase.seen());
        ASSERT_FALSE(HasFailure());
    }
}

}  // namespace
