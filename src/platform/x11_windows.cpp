// The X11 desktop's windows: the facts kept per window, answered from memory while no event
// says they changed, activation, and the reports of the active window.
#include "platform/x11_desktop.h"

#include <QGuiApplication>
#include <QWindow>
#include <unistd.h>

#include "platform/window_class_map.h"

#include "platform/x11_trap.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace qv {

// ---- windows ---------------------------------------------------------------------------------

// Answered from memory while no event says it changed: the root's _NET_SUPPORTING_WM_CHECK is
// watched (a manager that starts or ends sets or clears it), and so is the window it names, whose
// DestroyNotify removes its facts when the manager ends without clearing the property.
bool X11Desktop::HasWindowManager()
{
    QV_TRAP_OR(false);
    TakeArrivedEvents();
    SelectRoot();
    if (m_haveManager) {
        if (!m_managerWatch)
            return false;
        auto it = m_facts.constFind(m_managerCheck);
        if (it != m_facts.constEnd() && it->watch == m_managerWatch)
            return true;
    }
    m_haveManager = true;
    m_managerWatch = 0;
    m_haveSupportsActive = false;
    QList<long> check = ReadLongs(m_root, AtomOf("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
    if (check.isEmpty() || check[0] == 0)
        return false;
    const WindowFacts* f = Facts(WindowId(check[0]));
    if (!f)
        return false;
    m_managerCheck = WindowId(check[0]);
    m_managerWatch = f->watch;
    return true;
}

WindowId X11Desktop::ActiveFromManager(bool* known)
{
    QList<long> active = ReadLongs(m_root, AtomOf("_NET_ACTIVE_WINDOW"), XA_WINDOW);
    *known = !active.isEmpty();
    return active.isEmpty() ? 0 : WindowId(active[0]);
}

// The top-level window (a child of the root) that contains the window.
WindowId X11Desktop::TopLevelOf(unsigned long window)
{
    Window w = window;
    for (int guard = 0; guard < 64 && w && w != m_root; ++guard) {
        Window parent = 0;
        if (!ReadParent(w, &parent))
            return 0;
        if (parent == m_root)
            return w;
        w = parent;
    }
    return 0;
}

// ---- the facts kept per window ----------------------------------------------------------------

// What our connection selects on every window it watches, the frames around them included: one
// mask for all, so that selecting a window again (it became another window's frame, or a window
// got a destroyed window's id) never narrows what an earlier selection asked for.
static constexpr long kWatchMask = StructureNotifyMask | PropertyChangeMask;

void X11Desktop::SelectRoot()
{
    if (m_rootSelected)
        return;
    // Before anything is read from the root, so that no change after the read goes unheard.
    XSelectInput(m_dpy, m_root, PropertyChangeMask);
    m_rootSelected = true;
}

X11Desktop::WindowFacts* X11Desktop::Facts(WindowId id)
{
    if (!id || Window(id) == m_root)
        return nullptr;
    TakeQueuedEvents();  // what changed since the last answer
    auto it = m_facts.find(id);
    if (it != m_facts.end())
        return &*it;
    if (m_gone.contains(id))
        return nullptr;
    // Listen first, then read: a change after the selection reaches us as an event. A window
    // whose events cannot be selected is gone (BadWindow).
    Trap trap(this);
    WindowFacts facts;
    facts.since = NextRequest(m_dpy);
    XSelectInput(m_dpy, Window(id), kWatchMask);
    if (trap.Sync() != 0) {
        if (m_rootSelected) {  // the root's changes are heard: the set is kept current
            if (m_gone.size() >= 64)
                m_gone.clear();
            m_gone.insert(id);
        }
        return nullptr;
    }
    facts.watch = m_nextWatch++;
    m_facts.insert(id, facts);
    // The sync brought in every event sent before it: the end of an earlier window at this id
    // leaves the entry be, the end of this one (after the selection) removes it.
    TakeQueuedEvents();
    it = m_facts.find(id);
    return it != m_facts.end() ? &*it : nullptr;
}

void X11Desktop::Forget(WindowId id)
{
    m_facts.remove(id);
}

void X11Desktop::ShapeChanged(unsigned long window)
{
    for (WindowFacts& f : m_facts)
        if (f.haveShape && f.chain.contains(window))
            f.haveShape = false;
    auto it = m_facts.find(WindowId(window));
    if (it != m_facts.end())
        it->haveShape = false;
}

void X11Desktop::PropertyChanged(unsigned long window, unsigned long atom)
{
    if (window == m_root) {
        if (atom == AtomOf("_NET_ACTIVE_WINDOW")) {
            m_haveActive = false;
            m_gone.clear();
        } else if (atom == AtomOf("_NET_CURRENT_DESKTOP")) {
            m_haveCurrentDesktop = false;
        } else if (atom == AtomOf("_NET_SUPPORTING_WM_CHECK")) {
            m_haveManager = false;
        } else if (atom == AtomOf("_NET_SUPPORTED")) {
            m_haveSupportsActive = false;
        }
        return;
    }
    auto it = m_facts.find(WindowId(window));
    if (it == m_facts.end())
        return;
    WindowFacts& f = *it;
    if (atom == AtomOf("_NET_WM_NAME") || atom == XA_WM_NAME)
        f.haveTitle = false;
    else if (atom == XA_WM_CLASS)
        f.haveClass = false;
    else if (atom == AtomOf("_NET_WM_PID"))
        f.havePid = false;
    else if (atom == AtomOf("_NET_WM_STATE"))
        f.haveNetState = false;
    else if (atom == AtomOf("WM_STATE"))
        f.haveWmState = false;
    else if (atom == AtomOf("_NET_WM_DESKTOP"))
        f.haveDesktop = false;
    else if (atom == AtomOf("_NET_FRAME_EXTENTS"))
        f.haveExtents = false;
}

// The map state and rectangle depend on the windows the window sits in: the window manager's
// frame moves it and unmaps it (another workspace). Their structure events are selected before
// anything is read, so that a change after the reads reaches us.
bool X11Desktop::LoadShape(WindowId id, WindowFacts& f)
{
    if (f.haveShape)
        return true;
    f.chain.clear();
    Window w = Window(id);
    for (int guard = 0; guard < 64; ++guard) {
        Window parent = 0;
        if (!ReadParent(w, &parent)) {
            if (w == Window(id))
                Forget(id);  // the window itself is gone
            return false;    // else its frame went: the window's reparenting is on its way
        }
        if (!parent || parent == m_root)
            break;
        XSelectInput(m_dpy, parent, kWatchMask);
        f.chain << parent;
        w = parent;
    }
    QSize size;
    QPoint at;
    int mapState = 0;
    if (!ReadAttributes(Window(id), &mapState, &size)) {
        Forget(id);
        return false;
    }
    if (!ReadRootPosition(Window(id), &at))
        return false;
    f.mapState = mapState;
    f.client = QRect(at, size);
    f.haveShape = true;
    return true;
}

void X11Desktop::LoadClass(WindowId id, WindowFacts& f)
{
    if (f.haveClass)
        return;
    QString resName;
    f.resClass.clear();
    f.className.clear();
    if (ReadClassHint(Window(id), &resName, &f.resClass))
        f.className = TranslateWindowClass(f.resClass, resName);
    f.haveClass = true;
}

void X11Desktop::LoadPid(WindowId id, WindowFacts& f)
{
    if (f.havePid)
        return;
    QList<long> p = ReadLongs(Window(id), AtomOf("_NET_WM_PID"), XA_CARDINAL);
    f.pid = p.isEmpty() ? 0 : qint64(p[0]);
    f.havePid = true;
}

// ---- windows, answered from the facts ---------------------------------------------------------

// Answered from memory while no event says the active window changed: the events that reached
// the connection are taken in first, so an idle tracker tick asks the server nothing.
WindowId X11Desktop::ForegroundWindow()
{
    QV_TRAP_OR(0);
    TakeArrivedEvents();
    SelectRoot();
    if (!m_haveActive) {
        m_active = ActiveFromManager(&m_activeKnown);
        m_haveActive = true;
    }
    if (m_activeKnown)
        return m_active;
    // No _NET_ACTIVE_WINDOW: no window manager, or one that has not named an active window yet
    // (openbox until its first change of the focus). The window that holds the focus: without a
    // manager its top-level; under one the window it manages, which it marks with WM_STATE, not
    // the frame around it.
    const Window focus = ReadInputFocus();
    if (focus == None || focus == PointerRoot || focus == m_root)
        return 0;
    return HasWindowManager() ? ManagedWindowOf(focus) : TopLevelOf(focus);
}

// The window with WM_STATE that is or contains the window; 0 when none (a window of the manager's
// own).
WindowId X11Desktop::ManagedWindowOf(unsigned long window)
{
    const Atom wmState = AtomOf("WM_STATE");
    Window w = window;
    for (int guard = 0; guard < 64 && w && w != m_root; ++guard) {
        if (!ReadProperty(w, wmState, wmState).isEmpty())
            return w;
        Window parent = 0;
        if (!ReadParent(w, &parent))
            return 0;
        w = parent;
    }
    return 0;
}

QString X11Desktop::WindowClassName(WindowId id)
{
    QV_TRAP_OR(QString());
    WindowFacts* f = Facts(id);
    if (!f)
        return QString();
    LoadClass(id, *f);
    return f->className;
}

QString X11Desktop::WindowTitle(WindowId id)
{
    QV_TRAP_OR(QString());
    WindowFacts* f = Facts(id);
    if (!f)
        return QString();
    if (!f->haveTitle) {
        QByteArray utf8 = ReadProperty(Window(id), AtomOf("_NET_WM_NAME"), AtomOf("UTF8_STRING"));
        f->title = !utf8.isEmpty() ? QString::fromUtf8(utf8) : ReadLegacyTitle(Window(id));
        f->haveTitle = true;
    }
    return f->title;
}

bool X11Desktop::WindowRect(WindowId id, QRect* frame, QRect* client)
{
    QV_TRAP_OR(false);
    WindowFacts* f = Facts(id);
    if (!f || !LoadShape(id, *f))
        return false;
    if (!f->haveExtents) {
        f->extents = ReadLongs(Window(id), AtomOf("_NET_FRAME_EXTENTS"), XA_CARDINAL);
        f->haveExtents = true;
    }
    const QRect inside = f->client;
    QRect outside = inside;
    const QList<long>& ext = f->extents;
    if (ext.size() == 4)
        outside = inside.adjusted(-int(ext[0]), -int(ext[2]), int(ext[1]), int(ext[3]));
    if (frame)
        *frame = outside;
    if (client)
        *client = inside;
    return true;
}

bool X11Desktop::WindowExists(WindowId id)
{
    QV_TRAP_OR(false);
    return Facts(id) != nullptr;
}

// Minimised: the window manager says so (_NET_WM_STATE_HIDDEN), or, for managers that do not,
// the window is iconic on the workspace the user looks at. Managers also make the windows of
// the other workspaces iconic (openbox without _NET_WM_STATE_HIDDEN): those are not minimised,
// only out of sight.
bool X11Desktop::Minimised(WindowId id, WindowFacts& f)
{
    if (!f.haveNetState) {
        const Atom hidden = AtomOf("_NET_WM_STATE_HIDDEN");
        f.hidden = false;
        for (long s : ReadLongs(Window(id), AtomOf("_NET_WM_STATE"), XA_ATOM))
            if (Atom(s) == hidden)
                f.hidden = true;
        f.haveNetState = true;
    }
    if (f.hidden)
        return true;
    if (!f.haveWmState) {
        QList<long> wmState = ReadLongs(Window(id), AtomOf("WM_STATE"), AtomOf("WM_STATE"));
        f.iconic = !wmState.isEmpty() && wmState[0] == IconicState;
        f.haveWmState = true;
    }
    if (!f.iconic)
        return false;
    if (!f.haveDesktop) {
        f.desktop = ReadLongs(Window(id), AtomOf("_NET_WM_DESKTOP"), XA_CARDINAL);
        f.haveDesktop = true;
    }
    SelectRoot();
    if (!m_haveCurrentDesktop) {
        m_currentDesktop = ReadLongs(m_root, AtomOf("_NET_CURRENT_DESKTOP"), XA_CARDINAL);
        m_haveCurrentDesktop = true;
    }
    const QList<long>& desk = f.desktop;
    const QList<long>& current = m_currentDesktop;
    constexpr unsigned long kAllDesktops = 0xFFFFFFFFul;
    return desk.isEmpty() || current.isEmpty() || static_cast<unsigned long>(desk[0]) == kAllDesktops ||
           desk[0] == current[0];
}

bool X11Desktop::IsWindowMinimised(WindowId id)
{
    QV_TRAP_OR(false);
    WindowFacts* f = Facts(id);
    return f && Minimised(id, *f);
}

bool X11Desktop::IsWindowVisible(WindowId id)
{
    QV_TRAP_OR(false);
    WindowFacts* f = Facts(id);
    if (!f || !LoadShape(id, *f))
        return false;
    return f->mapState == IsViewable || Minimised(id, *f);
}

bool X11Desktop::FocusInside(WindowId id)
{
    Window w = ReadInputFocus();
    for (int guard = 0; guard < 64 && w && w != PointerRoot && w != m_root; ++guard) {
        if (w == Window(id))
            return true;
        Window parent = 0;
        if (!ReadParent(w, &parent))
            return false;
        w = parent;
    }
    return false;
}

bool X11Desktop::IsWindowActive(WindowId id)
{
    QV_TRAP_OR(false);
    if (!id)
        return false;
    bool known = false;
    WindowId active = ActiveFromManager(&known);
    if (known && active != id)
        return false;
    return FocusInside(id);
}

bool X11Desktop::IsOwnWindow(WindowId id)
{
    QV_TRAP_OR(false);
    if (!id)
        return false;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->handle() && WindowId(w->winId()) == id)
                return true;
    }
    QList<long> pid = ReadLongs(Window(id), AtomOf("_NET_WM_PID"), XA_CARDINAL);
    return !pid.isEmpty() && pid[0] == long(getpid());
}

bool X11Desktop::ActivateWindow(WindowId id)
{
    if (!m_dpy || !id)
        return false;
    if (!HasWindowManager())
        return RaiseWindow(id);
    Trap trap(this);
    // A window we watch is there until its DestroyNotify reaches us, which removes its facts:
    // the request goes out without asking the server first. Another window is asked about.
    TakeArrivedEvents();
    if (!m_facts.contains(id) && !ReadAttributes(Window(id), nullptr, nullptr))
        return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = Window(id);
    e.xclient.message_type = AtomOf("_NET_ACTIVE_WINDOW");
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;  // the request comes from a pager-like tool acting for the user
    e.xclient.data.l[1] = CurrentTime;
    e.xclient.data.l[2] = 0;
    XSendEvent(m_dpy, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    return trap.Sync() == 0;
}

bool X11Desktop::RaiseWindow(WindowId id)
{
    QV_TRAP_OR(false);
    int mapState = 0;
    if (!id || !ReadAttributes(Window(id), &mapState, nullptr))
        return false;
    XRaiseWindow(m_dpy, Window(id));
    if (mapState == IsViewable)
        XSetInputFocus(m_dpy, Window(id), RevertToParent, CurrentTime);
    return trap.Sync() == 0 && mapState == IsViewable;
}

bool X11Desktop::SetWindowAbove(WindowId id, bool above)
{
    QV_TRAP_OR(false);
    int mapState = 0;
    if (!id || !ReadAttributes(Window(id), &mapState, nullptr))
        return false;
    const Atom state = AtomOf("_NET_WM_STATE");
    const Atom aboveAtom = AtomOf("_NET_WM_STATE_ABOVE");
    if (mapState == IsUnmapped) {
        // Not managed (not shown yet, or withdrawn): the window's own property, which the window
        // manager reads when the window is mapped.
        QList<long> atoms = ReadLongs(Window(id), state, XA_ATOM);
        atoms.removeAll(long(aboveAtom));
        if (above)
            atoms.append(long(aboveAtom));
        if (atoms.isEmpty())
            XDeleteProperty(m_dpy, Window(id), state);
        else
            XChangeProperty(m_dpy, Window(id), state, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(atoms.constData()), int(atoms.size()));
        return trap.Sync() == 0;
    }
    // A managed window: ask the window manager (EWMH _NET_WM_STATE client message).
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = Window(id);
    e.xclient.message_type = state;
    e.xclient.format = 32;
    e.xclient.data.l[0] = above ? 1 : 0;  // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE
    e.xclient.data.l[1] = long(aboveAtom);
    e.xclient.data.l[2] = 0;
    e.xclient.data.l[3] = 1;  // a normal application asks
    XSendEvent(m_dpy, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    return trap.Sync() == 0;
}

// ---- identity and activation reports ----------------------------------------------------------

WindowIdentity X11Desktop::IdentifyWindow(WindowId id)
{
    QV_TRAP_OR(WindowIdentity{});
    if (!id)
        return {};
    // Every event sent before now reaches the queue, and Facts takes it in: a DestroyNotify of
    // an earlier window with this id is seen before the facts below are looked up.
    trap.RoundTrip();
    WindowFacts* f = Facts(id);
    if (!f)
        return {};  // no such window
    LoadPid(id, *f);
    LoadClass(id, *f);
    WindowIdentity identity{id, f->pid, f->resClass, f->watch};
    if (trap.Sync() != 0) {
        Forget(id);  // gone while it was read
        return {};
    }
    return identity;
}

bool X11Desktop::IsSameWindow(const WindowIdentity& identity)
{
    QV_TRAP_OR(false);
    if (!identity.id || !identity.watch)
        return false;
    // The window is watched since it was identified: its DestroyNotify, once it reached the
    // connection, has removed its facts (and a later window at that id is watched under another
    // number). Nothing is asked of the server while its facts are current.
    TakeArrivedEvents();
    auto it = m_facts.find(identity.id);
    if (it == m_facts.end() || it->watch != identity.watch)
        return false;
    LoadPid(identity.id, *it);
    LoadClass(identity.id, *it);
    if (trap.Sync() != 0)
        return false;
    return it->pid == identity.pid && it->resClass == identity.className;
}

// A window manager that keeps _NET_ACTIVE_WINDOW and says so in _NET_SUPPORTED; read again after
// the root's _NET_SUPPORTED changed or another manager came. The same read tells whether it
// answers marks (_NET_REQUEST_FRAME_EXTENTS).
bool X11Desktop::ManagerReportsActive()
{
    if (!HasWindowManager())
        return false;
    if (m_haveSupportsActive)
        return m_supportsActive;
    Trap trap(this);
    const Atom active = AtomOf("_NET_ACTIVE_WINDOW");
    const Atom marks = AtomOf("_NET_REQUEST_FRAME_EXTENTS");
    m_supportsActive = false;
    m_supportsMarks = false;
    for (long a : ReadLongs(m_root, AtomOf("_NET_SUPPORTED"), XA_ATOM)) {
        m_supportsActive = m_supportsActive || Atom(a) == active;
        m_supportsMarks = m_supportsMarks || Atom(a) == marks;
    }
    m_haveSupportsActive = true;
    return m_supportsActive;
}

int X11Desktop::WatchActivation(std::function<void()> changed)
{
    if (!m_dpy || !ManagerReportsActive())
        return 0;
    {
        Trap trap(this);
        SelectRoot();
    }
    const int id = m_nextActivationWatch++;
    m_activationWatchers.insert(id, std::move(changed));
    return id;
}

bool X11Desktop::MarkWindowReady()
{
    if (!ManagerReportsActive() || !m_supportsMarks)
        return false;
    if (m_markWindow)
        return true;
    Trap trap(this);
    m_markWindow = XCreateSimpleWindow(m_dpy, m_root, -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(m_dpy, Window(m_markWindow), PropertyChangeMask);
    return true;
}

quint32 X11Desktop::InputTimeNow()
{
    QV_TRAP_OR(0);
    if (!m_timeWindow) {
        m_timeWindow = XCreateSimpleWindow(m_dpy, m_root, -10, -10, 1, 1, 0, 0, 0);
        XSelectInput(m_dpy, Window(m_timeWindow), PropertyChangeMask);
    }
    // The server stamps the notice of a property change with its time: an empty append changes
    // nothing but is noticed. The round trip queues the notice, which is taken out here.
    XChangeProperty(m_dpy, Window(m_timeWindow), AtomOf("QV_INPUT_TIME"), XA_STRING, 8, PropModeAppend, nullptr, 0);
    trap.RoundTrip();
    XEvent e;
    if (!XCheckTypedWindowEvent(m_dpy, Window(m_timeWindow), PropertyNotify, &e))
        return 0;
    return quint32(e.xproperty.time);
}

quint64 X11Desktop::AskManagerMark()
{
    if (!m_dpy || !MarkWindowReady())
        return 0;
    Trap trap(this);
    const Atom request = AtomOf("_NET_REQUEST_FRAME_EXTENTS");
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = Window(m_markWindow);
    e.xclient.message_type = request;
    e.xclient.format = 32;
    XSendEvent(m_dpy, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(m_dpy);
    return ++m_marksAsked;
}

bool X11Desktop::ManagerMarkAnswered(quint64 mark)
{
    if (mark == 0 || mark <= m_marksAnswered)
        return true;
    if (m_dpy) {
        Trap trap(this);
        TakeArrivedEvents();
    }
    return mark <= m_marksAnswered;
}

void X11Desktop::UnwatchActivation(int watch)
{
    // The root stays selected: the remembered active window is kept current by the same events.
    m_activationWatchers.remove(watch);
}

void X11Desktop::NotifyActivation()
{
    m_activationNotifyQueued = false;
    const auto watchers = m_activationWatchers;  // a watcher may unwatch
    for (auto it = watchers.cbegin(); it != watchers.cend(); ++it)
        if (m_activationWatchers.contains(it.key()))
            it.value()();
}

}  // namespace qv
