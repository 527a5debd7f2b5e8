#pragma once
// The send benchmarks' yardstick: the paste as a bare sequence of X calls on a connection of its
// own (_NET_ACTIVE_WINDOW message, polling until the target is active and focused, XTest
// Control_L + v), with the program's event loop running while it polls, as it serves the
// clipboard. The clipboard is set by the caller. Include it after the program's headers: Xlib's
// macros (None, Bool) clash with their names.
#include <QCoreApplication>
#include <cstdio>

#include "test_x11_standin.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace qvbench {

class BareXPaste {
public:
    explicit BareXPaste(unsigned long target)
        : d(XOpenDisplay(nullptr)),
          m_target(Window(target)),
          m_active(XInternAtom(d, "_NET_ACTIVE_WINDOW", False)),
          m_ctrl(XKeysymToKeycode(d, XK_Control_L)),
          m_v(XKeysymToKeycode(d, XK_v))
    {}
    ~BareXPaste() { XCloseDisplay(d); }
    BareXPaste(const BareXPaste&) = delete;
    BareXPaste& operator=(const BareXPaste&) = delete;

    // Activates the target when asked, then presses Ctrl+V.
    void Run(bool activate)
    {
        if (activate) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = m_target;
            e.xclient.message_type = m_active;
            e.xclient.format = 32;
            e.xclient.data.l[0] = 2;
            XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
            XFlush(d);
            while (!IsActive())
                QCoreApplication::processEvents();
        }
        XTestFakeKeyEvent(d, m_ctrl, True, CurrentTime);
        XTestFakeKeyEvent(d, m_v, True, CurrentTime);
        XTestFakeKeyEvent(d, m_v, False, CurrentTime);
        XTestFakeKeyEvent(d, m_ctrl, False, CurrentTime);
        XFlush(d);
    }

    // A click of the first button at a screen point.
    void ClickAt(int x, int y)
    {
        XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XFlush(d);
    }
    // A double-click of the first button at a screen point, as fast as a user's.
    void DoubleClickAt(int x, int y)
    {
        XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
        for (int i = 0; i < 2; ++i) {
            XTestFakeButtonEvent(d, 1, True, CurrentTime);
            XTestFakeButtonEvent(d, 1, False, CurrentTime);
        }
        XFlush(d);
    }
    void MoveTo(int x, int y)
    {
        XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
        XSync(d, False);
    }

private:
    bool IsActive()
    {
        Atom type;
        int format;
        unsigned long n = 0, after;
        unsigned char* data = nullptr;
        Window a = 0;
        if (XGetWindowProperty(d, DefaultRootWindow(d), m_active, 0, 1, False, XA_WINDOW, &type, &format, &n, &after,
                               &data) == Success &&
            data) {
            if (n)
                a = *reinterpret_cast<Window*>(data);
            XFree(data);
        }
        Window focus;
        int revert;
        XGetInputFocus(d, &focus, &revert);
        return a == m_target && focus == m_target;
    }

    Display* d;
    Window m_target;
    Atom m_active;
    KeyCode m_ctrl, m_v;
};

// The stand-in chat window's own first paste of Chinese lines, from a third program: a fresh
// stand-in pays for its first key press, clipboard conversion and Chinese font there, which a
// user's chat window has long paid for (bench_main_send.cpp gives the figures).
inline void WarmChatWindow(standin::ChatWindow& chat)
{
    standin::ClipboardHolder other;
    BareXPaste paste(chat.id);
    const QString warm = QStringLiteral("已发货\n谢谢");
    if (!other.Start(warm))
        std::fprintf(stderr, "the third program did not take the clipboard\n");
    paste.Run(true);
    if (!chat.WaitText(warm))
        std::fprintf(stderr, "the stand-in's warming paste did not arrive\n");
}

}  // namespace qvbench
