// A display without a window manager: activation requests go unanswered, so the desktop layer
// raises and focuses the window itself, and reads the foreground window from the focus.
#include <gtest/gtest.h>

#include <QProcess>

#include "app/typed_settings.h"
#include "app/globals.h"
#include "chat/paste_sequence.h"
#include "platform/vk_codes.h"
#include "platform/x11_desktop.h"
#include "test_x11_standin.h"
#include "test_wait.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>  // after Qt: its macros clash with Qt names

namespace {

// A second, bare X server for this test alone.
class BareDisplay {
public:
    BareDisplay()
    {
        m_server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"});
        if (m_server.waitForReadyRead(qvtest::kProgramMs))
            name = ":" + QString::fromLatin1(m_server.readLine().trimmed());
    }
    ~BareDisplay()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(qvtest::kWaitMs))
            m_server.kill();
    }
    QString name;

private:
    QProcess m_server;
};

TEST(X11WithoutWindowManager, TheTargetIsRaisedAndFocusedDirectly)
{
    BareDisplay bare;
    ASSERT_FALSE(bare.name.isEmpty());
    qv::X11Desktop desktop(bare.name);
    ASSERT_TRUE(desktop.IsConnected());
    EXPECT_FALSE(desktop.HasWindowManager());

    standin::ChatWindow first, second;
    ASSERT_TRUE(first.Start("WeChatMainWndForPC", "微信", bare.name));
    ASSERT_TRUE(second.Start("gedit", "记事本", bare.name));
    ASSERT_TRUE(desktop.RaiseWindow(second.id));
    ASSERT_TRUE(qvtest::WaitUntil([&] { return desktop.IsWindowActive(second.id); }));
    EXPECT_EQ(desktop.ForegroundWindow(), second.id);

    // The paste sequence brings the first window back without a window manager.
    SetPasteTarget(first.id, desktop);
    g_TargetNeedsFocus = true;
    Settings config;
    config.SetSendKey("0", config.SendKeyName());
    bool finished = false;
    PasteOutcome outcome{};
    PasteQueue queue(desktop, config);
    queue.PasteToTarget(0, [&](PasteOutcome o) {
        outcome = o;
        finished = true;
    });
    ASSERT_TRUE(qvtest::WaitUntil([&] { return finished; }));
    EXPECT_EQ(outcome, PasteOutcome::Pasted);
    EXPECT_EQ(desktop.ForegroundWindow(), first.id);
    // Ctrl+V reaches it, and nothing reaches the other window.
    const QString ctrlV = QStringLiteral("%1 %2").arg(int(Qt::Key_V), 0, 16).arg(int(Qt::ControlModifier), 0, 16);
    EXPECT_TRUE(qvtest::WaitUntil([&] { return first.pressed.contains(ctrlV); }))
        << first.pressed.join(',').toStdString();
    EXPECT_TRUE(second.pressed.isEmpty()) << second.pressed.join(',').toStdString();
}

// Whether a window manager runs is remembered, and learnt again from the root's
// _NET_SUPPORTING_WM_CHECK and the window it names: a manager that comes is seen, and so is one
// whose check window goes without the property being cleared; _NET_SUPPORTED decides whether the
// activation is watched. Played here by a bare client setting those properties.
TEST(X11WithoutWindowManager, AManagerThatComesOrGoesIsSeen)
{
    BareDisplay bare;
    ASSERT_FALSE(bare.name.isEmpty());
    qv::X11Desktop desktop(bare.name);
    ASSERT_TRUE(desktop.IsConnected());
    EXPECT_FALSE(desktop.HasWindowManager());
    quint64 trips = desktop.RoundTrips();
    EXPECT_FALSE(desktop.HasWindowManager());
    EXPECT_EQ(desktop.RoundTrips(), trips) << "asked again with nothing changed";

    Display* d = XOpenDisplay(bare.name.toLatin1().constData());
    ASSERT_NE(d, nullptr);
    const Window root = DefaultRootWindow(d);
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom supported = XInternAtom(d, "_NET_SUPPORTED", False);
    auto announce = [&](bool keepsActive) {
        Window w = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
        for (Window on : {root, w})
            XChangeProperty(d, on, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&w), 1);
        Atom atoms[] = {XInternAtom(d, keepsActive ? "_NET_ACTIVE_WINDOW" : "_NET_WM_NAME", False)};
        XChangeProperty(d, root, supported, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(atoms), 1);
        XSync(d, False);
        return w;
    };

    const Window first = announce(true);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return desktop.HasWindowManager(); })) << "the manager's coming";
    trips = desktop.RoundTrips();
    EXPECT_TRUE(desktop.HasWindowManager());
    EXPECT_EQ(desktop.RoundTrips(), trips) << "asked again with nothing changed";
    int watch = desktop.WatchActivation([] {});
    EXPECT_NE(watch, 0);
    desktop.UnwatchActivation(watch);

    // Its check window goes, the property stays.
    XDestroyWindow(d, first);
    XSync(d, False);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return !desktop.HasWindowManager(); })) << "the manager's end";

    // Another comes that does not keep the active window.
    const Window second = announce(false);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return desktop.HasWindowManager(); })) << "the second manager";
    EXPECT_EQ(desktop.WatchActivation([] {}), 0);
    XDestroyWindow(d, second);
    XCloseDisplay(d);
}

}  // namespace
