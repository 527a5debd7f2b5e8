#pragma once
// What the desktop tests ask the X server and the window manager, and the input they send
// through it (xdotool's XTest, xprop's properties).
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QWindow>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>
#include <xcb/xcb.h>

#include "test_wait.h"

namespace qvtest {

inline QString N(int v)
{
    return QString::number(v);
}

inline bool Xdo(const QStringList& args)
{
    return QProcess::execute("xdotool", args) == 0;
}

// A click of the left button at a point of the screen, through the X server (XTest).
inline bool ClickAt(QPoint p)
{
    return Xdo({"mousemove", "--sync", N(p.x()), N(p.y()), "click", "1"});
}

// The same at the middle of a widget.
inline bool ClickAt(QWidget* w)
{
    return ClickAt(w->mapToGlobal(w->rect().center()));
}

// The window the window manager made active (_NET_ACTIVE_WINDOW), 0 for none.
inline quint64 ActiveWindow()
{
    QProcess p;
    p.start("xdotool", {"getactivewindow"});
    if (!p.waitForFinished(kProgramMs))
        return 0;
    return p.readAllStandardOutput().trimmed().toULongLong();
}

inline QString Xprop(const QStringList& args)
{
    QProcess p;
    p.start("xprop", args);
    p.waitForFinished(kProgramMs);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

inline bool HasAboveState(const QWidget& w)
{
    return Xprop({"-id", QString::number(w.winId()), "_NET_WM_STATE"}).contains("_NET_WM_STATE_ABOVE");
}

// The client windows from bottom to top, as the window manager stacks them.
inline QList<quint64> Stacking()
{
    const QString out = Xprop({"-root", "_NET_CLIENT_LIST_STACKING"});
    QList<quint64> ids;
    const qsizetype hash = out.indexOf('#');
    if (hash < 0)
        return ids;
    for (const QString& part : out.mid(hash + 1).split(',', Qt::SkipEmptyParts))
        ids << part.trimmed().toULongLong(nullptr, 16);
    return ids;
}

inline bool IsStackedAbove(quint64 upper, quint64 lower)
{
    const QList<quint64> s = Stacking();
    const qsizetype u = s.indexOf(upper);
    const qsizetype l = s.indexOf(lower);
    return u >= 0 && l >= 0 && u > l;
}

// Sees a property notice of one window of ours: a change of any property (atom none) or of one,
// to a new value or deleted. The X server queues the notice behind every earlier event, and the
// window manager answers its requests in order, so seeing it is a mark in either queue.
class PropertyMark : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* p = static_cast<const xcb_property_notify_event_t*>(message);
            if (p->window == window && (atom == XCB_ATOM_NONE || p->atom == atom) && p->state == state)
                seen = true;
        }
        return false;
    }
    xcb_window_t window = 0;
    xcb_atom_t atom = XCB_ATOM_NONE;
    uint8_t state = XCB_PROPERTY_NEW_VALUE;
    bool seen = false;
};

// True once the program has handled every event the X server had sent it when this was called.
// The program learns of a move by the window manager from a notice in its event queue; until it
// has handled the notices before it, Qt's geometry of the window may be an older place, and what
// the test does with it (a point under the pointer, a window placed beside it) lands beside the
// window. A user's click comes after those notices in the same queue; a test's direct call does
// not, so it waits for this first. The mark: another client deletes a property of a window of
// ours that nothing else touches; the X server queues that notice behind all earlier ones.
[[nodiscard]] inline bool CaughtUpWithServer()
{
    QWindow target;  // created on the X server, never mapped
    target.create();
    PropertyMark mark;
    mark.window = xcb_window_t(target.winId());
    mark.state = XCB_PROPERTY_DELETE;
    QGuiApplication::instance()->installNativeEventFilter(&mark);
    const QString id = QString::number(mark.window);
    const bool done = QProcess::execute("xprop", {"-id", id, "-f", "_QV_MARK", "8s", "-set", "_QV_MARK", "1"}) == 0 &&
                      QProcess::execute("xprop", {"-id", id, "-remove", "_QV_MARK"}) == 0 &&
                      WaitUntil([&] { return mark.seen; });
    QGuiApplication::instance()->removeNativeEventFilter(&mark);
    return done;
}

// The window manager (openbox) held still until this ends: it handles nothing meanwhile, as a
// manager slow to answer under load. What the program does meanwhile (where the keyboard goes as
// one of its windows closes, a request sent after another) then always comes before the
// manager's own answer, and the requests made meanwhile reach it together.
class WindowManagerHeld {
public:
    WindowManagerHeld()
    {
        // "_OPENBOX_PID(CARDINAL) = 1234"
        bool ok = false;
        const pid_t pid = Xprop({"-root", "_OPENBOX_PID"}).section('=', 1).trimmed().toInt(&ok);
        if (ok && pid > 0 && ::kill(pid, SIGSTOP) == 0)
            m_pid = pid;
    }
    ~WindowManagerHeld()
    {
        if (m_pid)
            ::kill(m_pid, SIGCONT);
    }
    WindowManagerHeld(const WindowManagerHeld&) = delete;
    WindowManagerHeld& operator=(const WindowManagerHeld&) = delete;
    bool held() const { return m_pid != 0; }

private:
    pid_t m_pid = 0;
};

// The atom of a name, XCB_ATOM_NONE when the server cannot make it.
inline xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

// A panel along the bottom of the screen, as a desktop's task bar: a dock window reserving its
// height there (its strut), which the window manager takes out of the work area it announces
// (_NET_WORKAREA) for as long as the panel lives.
class BottomPanel {
public:
    explicit BottomPanel(int height)
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        m_c = x11 ? x11->connection() : nullptr;
        if (!m_c)
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        const uint32_t width = screen->width_in_pixels, bottom = screen->height_in_pixels;
        m_window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, int16_t(bottom - height), uint16_t(width),
                          uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const xcb_atom_t dock = Atom(m_c, "_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, Atom(m_c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                            &dock);
        // left, right, top, bottom, then the start and end of each side's strip
        const uint32_t strut[12] = {0, 0, 0, uint32_t(height), 0, 0, 0, 0, 0, 0, 0, width - 1};
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, Atom(m_c, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL,
                            32, 12, strut);
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, Atom(m_c, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4,
                            strut);
        xcb_map_window(m_c, m_window);
        xcb_flush(m_c);
    }
    ~BottomPanel()
    {
        if (!m_window)
            return;
        xcb_destroy_window(m_c, m_window);
        xcb_flush(m_c);
    }
    BottomPanel(const BottomPanel&) = delete;
    BottomPanel& operator=(const BottomPanel&) = delete;

private:
    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_window = 0;
};

// True once the X server has handled every request the program has sent it (a round trip on the
// program's own connection). The program's events are not handled here.
[[nodiscard]] inline bool ServerHandledProgramRequests()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    free(r);
    return r != nullptr;
}

// True once the window manager has handled every request that had reached the X server when this
// was called. A request another program sent it (a window asking for the activation) may wait in
// its queue while the test goes on; handled after a click of the test was made, it can undo that
// click: the window manager moves the focus with the click's time stamp, and the X server ignores
// a focus change older than the last one. The mark: the window manager answers a request for the
// frame extents of a window of ours that is never mapped by setting them on it, and it handles
// its requests in order. `flags` as WaitUntil's: with ExcludeUserInputEvents a close the window
// manager sent meanwhile waits in the queue, as during a wait of the program's.
[[nodiscard]] inline bool CaughtUpWithWindowManager(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    auto atom = [c](const char* name) { return Atom(c, name); };
    QWindow target;  // created on the X server, never mapped
    target.create();
    PropertyMark mark;
    mark.window = xcb_window_t(target.winId());
    mark.atom = atom("_NET_FRAME_EXTENTS");
    mark.state = XCB_PROPERTY_NEW_VALUE;
    const xcb_atom_t request = atom("_NET_REQUEST_FRAME_EXTENTS");
    if (mark.atom == XCB_ATOM_NONE || request == XCB_ATOM_NONE)
        return false;
    QGuiApplication::instance()->installNativeEventFilter(&mark);
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = mark.window;
    e.type = request;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(c);
    const bool done = WaitUntil([&] { return mark.seen; }, kWaitMs, flags);
    QGuiApplication::instance()->removeNativeEventFilter(&mark);
    return done;
}

// Counts the button presses the X server hands a window of the program while this lives: the sign
// that a click arrived, whatever the widgets then make of it (a disabled one drops it), after
// which a test can check what the click did not do. Qt takes the pointer through the X input
// extension where the server has it, so a press comes as that extension's event (from the pointer
// and from the device behind it: one click may count twice) or as a core one.
class PressesReaching : public QAbstractNativeEventFilter {
public:
    explicit PressesReaching(const QWidget& window) : m_window(xcb_window_t(window.winId()))
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (xcb_connection_t* c = x11 ? x11->connection() : nullptr) {
            static const char name[] = "XInputExtension";
            xcb_query_extension_reply_t* r =
                xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr);
            if (r && r->present)
                m_inputExtension = r->major_opcode;
            free(r);
        }
        QGuiApplication::instance()->installNativeEventFilter(this);
    }
    ~PressesReaching() override { QGuiApplication::instance()->removeNativeEventFilter(this); }
    PressesReaching(const PressesReaching&) = delete;
    PressesReaching& operator=(const PressesReaching&) = delete;
    int count = 0;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t kind = e->response_type & 0x7f;
        if (kind == XCB_BUTTON_PRESS && static_cast<const xcb_button_press_event_t*>(message)->event == m_window)
            ++count;
        // The input extension's device event: its type (4, a button press) at byte 8, the window
        // it went to at byte 24.
        const auto* bytes = static_cast<const uint8_t*>(message);
        if (kind == XCB_GE_GENERIC && m_inputExtension >= 0 && bytes[1] == m_inputExtension) {
            uint16_t eventType;
            uint32_t window;
            std::memcpy(&eventType, bytes + 8, sizeof eventType);
            std::memcpy(&window, bytes + 24, sizeof window);
            if (eventType == kInputButtonPress && window == m_window)
                ++count;
        }
        return false;
    }

private:
    static constexpr uint16_t kInputButtonPress = 4;
    xcb_window_t m_window;
    int m_inputExtension = -1;
};

}  // namespace qvtest
