#pragma once
// The benchmarks that start the built program watch its windows appear from an X connection of
// their own: CreateNotify on the root, then MapNotify of each new top-level window of the
// process (by _NET_WM_PID). Include it after Qt's headers: Xlib's macros clash with Qt names.
#include <QElapsedTimer>
#include <QPoint>
#include <QProcess>
#include <poll.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace qvbench {

class MapWatch {
public:
    MapWatch() : m_dpy(XOpenDisplay(nullptr))
    {
        if (!m_dpy)
            return;
        m_pidAtom = XInternAtom(m_dpy, "_NET_WM_PID", False);
        XSelectInput(m_dpy, DefaultRootWindow(m_dpy), SubstructureNotifyMask);
        XSync(m_dpy, False);
    }
    ~MapWatch()
    {
        if (m_dpy)
            XCloseDisplay(m_dpy);
    }
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;
    bool ok() const { return m_dpy != nullptr; }
    Display* display() const { return m_dpy; }

    // Drops every event so far (windows of earlier starts).
    void drain()
    {
        XSync(m_dpy, False);
        while (XPending(m_dpy)) {
            XEvent e;
            XNextEvent(m_dpy, &e);
        }
    }

    // Waits until a top-level window of `pid` is mapped: the milliseconds of `timer` then go to
    // `ms`, the window to `window` when asked. False when `timer` passes `timeoutMs` or the process
    // ends first.
    bool waitForMap(qint64 pid, QProcess& process, const QElapsedTimer& timer, int timeoutMs, double* ms,
                    Window* window = nullptr)
    {
        const int fd = ConnectionNumber(m_dpy);
        auto found = [&](Window w, double at) {
            *ms = at;
            if (window)
                *window = w;
            return true;
        };
        while (timer.elapsed() < timeoutMs) {
            while (XPending(m_dpy)) {
                XEvent e;
                XNextEvent(m_dpy, &e);
                if (e.type == CreateNotify && !e.xcreatewindow.override_redirect) {
                    const Window w = e.xcreatewindow.window;
                    XSelectInput(m_dpy, w, StructureNotifyMask);
                    // A window mapped before the selection reached the server counts from now.
                    XWindowAttributes a;
                    if (XGetWindowAttributes(m_dpy, w, &a) && a.map_state != IsUnmapped && PidOf(w) == pid)
                        return found(w, double(timer.nsecsElapsed()) / 1e6);
                } else if (e.type == MapNotify && e.xmap.event == e.xmap.window) {
                    const double at = double(timer.nsecsElapsed()) / 1e6;
                    if (PidOf(e.xmap.window) == pid)
                        return found(e.xmap.window, at);
                }
            }
            if (process.state() == QProcess::NotRunning)
                return false;
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 20);
        }
        return false;
    }

    // True while a pop-up window of `pid` (a menu: override-redirect, no window manager's frame)
    // is shown.
    bool popupShown(qint64 pid)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned n = 0;
        bool shown = false;
        if (XQueryTree(m_dpy, DefaultRootWindow(m_dpy), &root, &parent, &children, &n)) {
            for (unsigned i = 0; i < n && !shown; ++i) {
                XWindowAttributes a;
                shown = XGetWindowAttributes(m_dpy, children[i], &a) && a.override_redirect &&
                        a.map_state == IsViewable && PidOf(children[i]) == pid;
            }
            if (children)
                XFree(children);
        }
        return shown;
    }

    // True when a shown window of `pid` (a pop-up, or the client window inside a window manager's
    // frame) covers `point` of the screen.
    bool shownAt(qint64 pid, QPoint point)
    {
        const Window rootWindow = DefaultRootWindow(m_dpy);
        Window root = 0, parent = 0;
        Window* tops = nullptr;
        unsigned n = 0;
        bool shown = false;
        if (!XQueryTree(m_dpy, rootWindow, &root, &parent, &tops, &n))
            return false;
        for (unsigned i = 0; i < n && !shown; ++i) {
            shown = CoversPoint(pid, tops[i], point);
            Window* inside = nullptr;
            unsigned m = 0;
            if (!shown && XQueryTree(m_dpy, tops[i], &root, &parent, &inside, &m)) {
                for (unsigned j = 0; j < m && !shown; ++j)
                    shown = CoversPoint(pid, inside[j], point);
                if (inside)
                    XFree(inside);
            }
        }
        if (tops)
            XFree(tops);
        return shown;
    }

private:
    bool CoversPoint(qint64 pid, Window w, QPoint point)
    {
        XWindowAttributes a;
        if (!XGetWindowAttributes(m_dpy, w, &a) || a.map_state != IsViewable || PidOf(w) != pid)
            return false;
        int x = 0, y = 0;
        Window child = 0;
        if (!XTranslateCoordinates(m_dpy, w, DefaultRootWindow(m_dpy), 0, 0, &x, &y, &child))
            return false;
        return point.x() >= x && point.x() < x + a.width && point.y() >= y && point.y() < y + a.height;
    }

    qint64 PidOf(Window w)
    {
        Atom type = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        qint64 pid = -1;
        if (XGetWindowProperty(m_dpy, w, m_pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) ==
                Success &&
            data && n == 1 && format == 32)
            pid = qint64(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return pid;
    }

    Display* m_dpy;
    Atom m_pidAtom = None;
};

}  // namespace qvbench
