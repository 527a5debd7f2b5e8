#include "platform/x11_desktop.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <unistd.h>

#include "platform/key_table.h"
#include "platform/web_address.h"
#include "platform/vk_codes.h"
#include "platform/window_class_map.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace qv {

// ---------------------------------------------------------------------------------------------
// Error trap. Xlib's error handler is one per process and Qt may have its own; the trap puts ours
// in place only while our requests run, forwards errors of other connections to the handler it
// replaced, and restores that handler at the end. Errors of our connection are only recorded.
namespace {
Display* s_trapDisplay = nullptr;
int s_trapDepth = 0;
int s_trapError = 0;
XErrorHandler s_previousHandler = nullptr;

int TrapHandler(Display* d, XErrorEvent* e)
{
    if (d == s_trapDisplay) {
        if (!s_trapError)
            s_trapError = e->error_code;
        return 0;
    }
    return s_previousHandler ? s_previousHandler(d, e) : 0;
}
}  // namespace

// Makes sure every request sent so far has been answered, so that its error (if any) has reached the
// trap. A request with a reply is answered once its reply is read, and the server answers in order:
// when the last request sent already had its reply, a sync would only cost another round trip.
static void SyncUnanswered(Display* d, quint64& roundTrips)
{
    if (LastKnownRequestProcessed(d) < NextRequest(d) - 1) {
        ++roundTrips;
        XSync(d, False);
    }
}

class X11Desktop::Trap {
public:
    explicit Trap(X11Desktop* owner) : m_owner(owner)
    {
        if (s_trapDepth++ == 0) {
            s_trapDisplay = owner->m_dpy;
            s_trapError = 0;
            s_previousHandler = XSetErrorHandler(TrapHandler);
        }
    }
    // A round trip whatever was sent before: every event the server sent until now is queued.
    int RoundTrip()
    {
        ++m_owner->m_roundTrips;
        XSync(m_owner->m_dpy, False);
        return Sync();
    }
    // Waits for the server to answer everything sent so far; the first error code, 0 for none.
    int Sync()
    {
        SyncUnanswered(m_owner->m_dpy, m_owner->m_roundTrips);
        int e = s_trapError;
        s_trapError = 0;
        return e;
    }
    ~Trap()
    {
        SyncUnanswered(m_owner->m_dpy, m_owner->m_roundTrips);
        if (--s_trapDepth == 0) {
            XSetErrorHandler(s_previousHandler);
            s_previousHandler = nullptr;
            s_trapDisplay = nullptr;
            s_trapError = 0;
            m_owner->ScheduleDrain();
        }
    }

private:
    X11Desktop* m_owner;
};

#define QV_TRAP_OR(value) \
    if (!m_dpy)           \
        return value;     \
    Trap trap(this)

// ---------------------------------------------------------------------------------------------
// ---- requests that wait for the server's answer (each counted as one round trip) ----------------

// Reads a property; an empty array when it is missing or the window is gone.
QByteArray X11Desktop::ReadProperty(unsigned long w, unsigned long property, unsigned long type, int* format,
                                    unsigned long* count, unsigned long* actualTypeOut)
{
    Atom actualType = 0;
    int actualFormat = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    ++m_roundTrips;
    if (XGetWindowProperty(m_dpy, w, property, 0, 65536, False, type, &actualType, &actualFormat, &items, &after,
                           &data) != Success ||
        !data) {
        if (count)
            *count = 0;
        return QByteArray();
    }
    int bytesPerItem = actualFormat == 8 ? 1 : actualFormat == 16 ? sizeof(short) : sizeof(long);
    QByteArray out(reinterpret_cast<const char*>(data), int(items * bytesPerItem));
    XFree(data);
    if (format)
        *format = actualFormat;
    if (count)
        *count = items;
    if (actualTypeOut)
        *actualTypeOut = actualType;
    return out;
}

QList<long> X11Desktop::ReadLongs(unsigned long w, unsigned long property, unsigned long type)
{
    int format = 0;
    unsigned long count = 0;
    QByteArray raw = ReadProperty(w, property, type, &format, &count);
    QList<long> out;
    if (format != 32)
        return out;
    const long* values = reinterpret_cast<const long*>(raw.constData());
    for (unsigned long i = 0; i < count; ++i)
        out << values[i];
    return out;
}

bool X11Desktop::ReadAttributes(unsigned long w, int* mapState, QSize* size)
{
    XWindowAttributes a;
    m_roundTrips += 2;  // Xlib asks for the attributes and then for the geometry
    if (!XGetWindowAttributes(m_dpy, w, &a))
        return false;
    if (mapState)
        *mapState = a.map_state;
    if (size)
        *size = QSize(a.width, a.height);
    return true;
}

bool X11Desktop::ReadParent(unsigned long w, unsigned long* parent)
{
    Window root = 0, up = 0, *children = nullptr;
    unsigned n = 0;
    ++m_roundTrips;
    if (!XQueryTree(m_dpy, w, &root, &up, &children, &n))
        return false;
    if (children)
        XFree(children);
    *parent = up;
    return true;
}

bool X11Desktop::ReadRootPosition(unsigned long w, QPoint* at)
{
    int x = 0, y = 0;
    Window child = 0;
    ++m_roundTrips;
    if (!XTranslateCoordinates(m_dpy, w, m_root, 0, 0, &x, &y, &child))
        return false;
    *at = QPoint(x, y);
    return true;
}

unsigned long X11Desktop::ReadInputFocus()
{
    Window focus = 0;
    int revert = 0;
    ++m_roundTrips;
    XGetInputFocus(m_dpy, &focus, &revert);
    return focus;
}

bool X11Desktop::ReadClassHint(unsigned long w, QString* resName, QString* resClass)
{
    XClassHint hint{nullptr, nullptr};
    ++m_roundTrips;
    if (!XGetClassHint(m_dpy, w, &hint))
        return false;
    *resName = QString::fromLocal8Bit(hint.res_name ? hint.res_name : "");
    *resClass = QString::fromLocal8Bit(hint.res_class ? hint.res_class : "");
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return true;
}

// The title from WM_NAME in whatever encoding it is stored.
QString X11Desktop::ReadLegacyTitle(unsigned long w)
{
    int format = 0;
    unsigned long count = 0;
    Atom encoding = 0;
    QByteArray raw = ReadProperty(w, XA_WM_NAME, AnyPropertyType, &format, &count, &encoding);
    if (raw.isEmpty() || format != 8)
        return QString();
    XTextProperty prop{};
    prop.value = reinterpret_cast<unsigned char*>(raw.data());
    prop.encoding = encoding;
    prop.format = format;
    prop.nitems = count;
    QString title;
    char** list = nullptr;
    int n = 0;
    if (Xutf8TextPropertyToTextList(m_dpy, &prop, &list, &n) >= Success && list && n > 0)
        title = QString::fromUtf8(list[0]);
    else
        title = QString::fromLatin1(raw.constData(), raw.size());
    if (list)
        XFreeStringList(list);
    return title;
}

X11Desktop::X11Desktop(const QString& displayName, QObject* parent) : QObject(parent)
{
    QByteArray name = displayName.toLocal8Bit();
    m_dpy = XOpenDisplay(displayName.isEmpty() ? nullptr : name.constData());
    if (!m_dpy)
        return;
    m_root = DefaultRootWindow(m_dpy);
    // NumLock is whichever modifier carries the Num_Lock key.
    KeyCode numLock = XKeysymToKeycode(m_dpy, XK_Num_Lock);
    if (XModifierKeymap* map = XGetModifierMapping(m_dpy)) {
        for (int mod = 0; mod < 8; ++mod)
            for (int k = 0; k < map->max_keypermod; ++k)
                if (numLock && map->modifiermap[mod * map->max_keypermod + k] == numLock)
                    m_numLockMask = 1u << mod;
        XFreeModifiermap(map);
    }
    // Detectable auto-repeat: a held key repeats with presses alone, so a release that reaches us
    // is the key going up, never the first half of a repeat.
    Bool detectable = False;
    m_releasesAreReal = XkbSetDetectableAutoRepeat(m_dpy, True, &detectable) && detectable;
    m_notifier = new QSocketNotifier(ConnectionNumber(m_dpy), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11Desktop::ProcessXEvents);
    m_releasePoll = new QTimer(this);
    m_releasePoll->setInterval(kReleasePollMs);
    connect(m_releasePoll, &QTimer::timeout, this, &X11Desktop::PollHeldHotKeys);
}

X11Desktop::~X11Desktop()
{
    if (!m_dpy)
        return;
    {
        Trap trap(this);
        for (auto it = m_grabs.cbegin(); it != m_grabs.cend(); ++it)
            for (unsigned v : LockVariants())
                XUngrabKey(m_dpy, it->keycode, it->xmods | v, m_root);
    }
    delete m_notifier;
    m_notifier = nullptr;
    XCloseDisplay(m_dpy);
    m_dpy = nullptr;
}

unsigned long X11Desktop::AtomOf(const char* name)
{
    auto it = m_atoms.constFind(QByteArray::fromRawData(name, qsizetype(strlen(name))));
    if (it != m_atoms.constEnd())
        return *it;
    ++m_roundTrips;
    Atom a = XInternAtom(m_dpy, name, False);
    m_atoms.insert(name, a);
    return a;
}

// The events Xlib has read already (while it waited for a reply, or in a sync); the socket is
// left to the event loop's notifier and to the next round trip.
void X11Desktop::TakeQueuedEvents()
{
    if (XQLength(m_dpy) > 0)
        ProcessXEvents();
}

// The events that have reached the connection, read without asking the server anything.
void X11Desktop::TakeArrivedEvents()
{
    if (XPending(m_dpy) > 0)
        ProcessXEvents();
}

void X11Desktop::ScheduleDrain()
{
    if (m_dpy && XQLength(m_dpy) > 0)
        QMetaObject::invokeMethod(this, &X11Desktop::ProcessXEvents, Qt::QueuedConnection);
}

// ---- windows ---------------------------------------------------------------------------------

bool X11Desktop::HasWindowManager()
{
    QV_TRAP_OR(false);
    QList<long> check = ReadLongs(m_root, AtomOf("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
    if (check.isEmpty() || check[0] == 0)
        return false;
    return ReadAttributes(Window(check[0]), nullptr, nullptr);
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
        } else if (atom == AtomOf("_NET_CURRENT_DESKTOP"))
            m_haveCurrentDesktop = false;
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
    // No window manager keeps _NET_ACTIVE_WINDOW: the top-level that holds the focus.
    const Window focus = ReadInputFocus();
    if (focus == None || focus == PointerRoot || focus == m_root)
        return 0;
    return TopLevelOf(focus);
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
    if (!ReadAttributes(Window(id), nullptr, nullptr))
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

// A window manager that keeps _NET_ACTIVE_WINDOW and says so in _NET_SUPPORTED.
bool X11Desktop::ManagerReportsActive()
{
    if (!HasWindowManager())
        return false;
    Trap trap(this);
    const Atom active = AtomOf("_NET_ACTIVE_WINDOW");
    for (long a : ReadLongs(m_root, AtomOf("_NET_SUPPORTED"), XA_ATOM))
        if (Atom(a) == active)
            return true;
    return false;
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

// ---- keys ------------------------------------------------------------------------------------

void X11Desktop::SendKey(int vk, bool down)
{
    if (!m_dpy)
        return;
    KeySym sym = KeysymForVk(vk);
    if (!sym)
        return;
    Trap trap(this);
    KeyCode code = XKeysymToKeycode(m_dpy, sym);
    if (!code)
        return;
    XTestFakeKeyEvent(m_dpy, code, down ? True : False, CurrentTime);
}

void X11Desktop::KeyDown(int vk)
{
    SendKey(vk, true);
}
void X11Desktop::KeyUp(int vk)
{
    SendKey(vk, false);
}

QList<int> X11Desktop::HeldModifierKeys()
{
    QList<int> held;
    if (!m_dpy)
        return held;
    Trap trap(this);
    char keys[32] = {};
    ++m_roundTrips;
    XQueryKeymap(m_dpy, keys);
    static const int kModifierVks[] = {kVkLControl, kVkRControl, kVkLMenu, kVkRMenu,
                                       kVkLShift,   kVkRShift,   kVkLWin,  kVkRWin};
    for (int vk : kModifierVks) {
        KeyCode code = XKeysymToKeycode(m_dpy, KeysymForVk(vk));
        if (code && (keys[code / 8] & (1 << (code % 8))))
            held << vk;
    }
    // The main key of a hot key still held: its auto-repeat would make the grab take the whole
    // keyboard again, and the synthesised Ctrl+V would come to us instead of the chat window.
    for (const Grab& g : m_grabs) {
        if (g.down && (keys[g.keycode / 8] & (1 << (g.keycode % 8))) && !held.contains(g.vk))
            held << g.vk;
    }
    return held;
}

int X11Desktop::HeldModifiers()
{
    int mask = 0;
    for (int vk : HeldModifierKeys())
        mask |= VkModifierBit(vk);
    return mask;
}

// ---- hot keys --------------------------------------------------------------------------------

QList<unsigned> X11Desktop::LockVariants() const
{
    QList<unsigned> v{0u, unsigned(LockMask)};
    if (m_numLockMask)
        v << m_numLockMask << (m_numLockMask | LockMask);
    return v;
}

namespace {
unsigned XModsFor(int modifiers)
{
    unsigned x = 0;
    if (modifiers & kModAlt)
        x |= Mod1Mask;
    if (modifiers & kModCtrl)
        x |= ControlMask;
    if (modifiers & kModShift)
        x |= ShiftMask;
    if (modifiers & kModWin)
        x |= Mod4Mask;
    return x;
}
}  // namespace

int X11Desktop::RegisterHotKey(int vk, int modifiers, std::function<void()> callback)
{
    if (!m_dpy)
        return kHotKeyInvalid;
    if (IsReservedHotKey(vk, modifiers))
        return kHotKeyClash;  // grabbed without complaint, but the server never hands it out
    KeySym sym = KeysymForVk(vk);
    if (!sym)
        return kHotKeyInvalid;
    Trap trap(this);
    KeyCode code = XKeysymToKeycode(m_dpy, sym);
    if (!code)
        return kHotKeyInvalid;
    const unsigned xmods = XModsFor(modifiers);
    // X lets one client grab a key twice, so clashes between our own hot keys are ours to find.
    for (const Grab& g : std::as_const(m_grabs))
        if (g.keycode == code && g.xmods == xmods)
            return kHotKeyClash;
    trap.Sync();
    for (unsigned v : LockVariants())
        XGrabKey(m_dpy, code, xmods | v, m_root, True, GrabModeAsync, GrabModeAsync);
    if (trap.Sync() != 0) {
        // Another client holds at least one variant (BadAccess): give back what we got.
        for (unsigned v : LockVariants())
            XUngrabKey(m_dpy, code, xmods | v, m_root);
        trap.Sync();
        return kHotKeyClash;
    }
    int id = m_nextGrab++;
    Grab g;
    g.vk = vk;
    g.modifiers = modifiers;
    g.keycode = code;
    g.xmods = xmods;
    g.callback = std::move(callback);
    m_grabs.insert(id, g);
    return id;
}

void X11Desktop::UnregisterHotKey(int id)
{
    auto it = m_grabs.find(id);
    if (it == m_grabs.end())
        return;
    if (m_dpy) {
        Trap trap(this);
        for (unsigned v : LockVariants())
            XUngrabKey(m_dpy, it->keycode, it->xmods | v, m_root);
    }
    m_grabs.erase(it);
}

void X11Desktop::ProcessXEvents()
{
    if (!m_dpy)
        return;
    const unsigned relevant = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;
    QList<int> fire;
    bool activeChanged = false;
    {
        Trap trap(this);
        while (XPending(m_dpy) > 0) {
            XEvent e;
            XNextEvent(m_dpy, &e);
            ++m_eventsRead;
            switch (e.type) {
            case DestroyNotify: {
                const Window w = e.xdestroywindow.window;
                if (e.xdestroywindow.event != w)
                    break;
                // Only the end of the window watched since then: an earlier window at the same id
                // may end after the id was watched again.
                auto it = m_facts.find(WindowId(w));
                if (it != m_facts.end() && e.xdestroywindow.serial >= it->since)
                    m_facts.erase(it);
                ShapeChanged(w);
                break;
            }
            case ConfigureNotify:
            case MapNotify:
            case UnmapNotify:
            case ReparentNotify:
            case GravityNotify:
                ShapeChanged(e.xany.window);  // the window selected on (a frame, or the window)
                break;
            case PropertyNotify:
                PropertyChanged(e.xproperty.window, e.xproperty.atom);
                if (e.xproperty.window == m_root && e.xproperty.atom == AtomOf("_NET_ACTIVE_WINDOW"))
                    activeChanged = true;
                break;
            case KeyRelease:
                // Released while the grab still held the keyboard (a quick tap, or a tap while we
                // were busy): the next press is a new one even if no poll has seen the key up yet.
                if (m_releasesAreReal)
                    for (Grab& g : m_grabs)
                        if (g.keycode == e.xkey.keycode) {
                            g.down = false;
                            g.upPolls = 0;
                        }
                break;
            default:
                break;
            }
            if (e.type != KeyPress)
                continue;
            // The passive grab made the whole keyboard ours while the key is down. Give it back
            // at once, so keys synthesised for this press reach the focused window.
            XUngrabKeyboard(m_dpy, e.xkey.time);
            for (auto it = m_grabs.begin(); it != m_grabs.end(); ++it) {
                if (it->keycode != e.xkey.keycode || (e.xkey.state & relevant) != it->xmods)
                    continue;
                it->upPolls = 0;
                if (!it->down) {  // repeats of a held key are not new presses
                    it->down = true;
                    fire << it.key();
                }
            }
        }
        XFlush(m_dpy);
    }
    // Callbacks run from the event loop, never inside a call of ours that drained the queue.
    if (activeChanged && !m_activationNotifyQueued && !m_activationWatchers.isEmpty()) {
        m_activationNotifyQueued = true;
        QMetaObject::invokeMethod(this, &X11Desktop::NotifyActivation, Qt::QueuedConnection);
    }
    if (!fire.isEmpty() && !m_releasePoll->isActive())
        m_releasePoll->start();
    for (int id : fire) {
        // Looked up at call time: a callback may unregister other hot keys.
        QTimer::singleShot(0, this, [this, id] {
            auto it = m_grabs.constFind(id);
            if (it != m_grabs.constEnd() && it->callback) {
                auto cb = it->callback;
                cb();
            }
        });
    }
}

void X11Desktop::PollHeldHotKeys()
{
    if (!m_dpy) {
        m_releasePoll->stop();
        return;
    }
    char keys[32] = {};
    {
        Trap trap(this);
        ++m_roundTrips;
        XQueryKeymap(m_dpy, keys);
    }
    // The server's auto-repeat of a held key is a release followed by a press: a poll that falls
    // between the two sees the key up for a moment. Only two polls in a row that find it up make
    // it released, or the next repeat would count as a new press and send a second time.
    bool anyDown = false;
    for (Grab& g : m_grabs) {
        if (!g.down)
            continue;
        if (keys[g.keycode / 8] & (1 << (g.keycode % 8)))
            g.upPolls = 0;
        else if (++g.upPolls >= 2)
            g.down = false;
        if (g.down)
            anyDown = true;
    }
    if (!anyDown)
        m_releasePoll->stop();
}

// ---- clipboard -------------------------------------------------------------------------------

// What the content on the clipboard shares with the desktop: the number of the content set last
// and whether another program fetched it.
struct X11Desktop::ClipboardState {
    quint64 serial = 0;
    bool fetched = false;
};

namespace {

// Clipboard content that notes when its data is fetched: Qt asks it for the data when another
// program requests the selection (the list of formats alone does not count).
class FetchNotingMimeData : public QMimeData {
public:
    FetchNotingMimeData(std::shared_ptr<X11Desktop::ClipboardState> state, quint64 serial)
        : m_state(std::move(state)), m_serial(serial)
    {}

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        if (m_state->serial == m_serial)
            m_state->fetched = true;
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    std::shared_ptr<X11Desktop::ClipboardState> m_state;
    quint64 m_serial;
};

}  // namespace

void X11Desktop::PutMimeData(QMimeData* mime)
{
    if (QClipboard* c = QGuiApplication::clipboard())
        c->setMimeData(mime);
    else
        delete mime;
}

static FetchNotingMimeData* NewContent(std::shared_ptr<X11Desktop::ClipboardState>& state)
{
    if (!state)
        state = std::make_shared<X11Desktop::ClipboardState>();
    ++state->serial;
    state->fetched = false;
    return new FetchNotingMimeData(state, state->serial);
}

void X11Desktop::SetClipboardText(const QString& text)
{
    QMimeData* mime = NewContent(m_clipboard);
    mime->setText(text);
    PutMimeData(mime);
}

void X11Desktop::SetClipboardImage(const QImage& image)
{
    QMimeData* mime = NewContent(m_clipboard);
    mime->setImageData(image);
    PutMimeData(mime);
}

void X11Desktop::SetClipboardFiles(const QStringList& paths)
{
    QList<QUrl> urls;
    QByteArray gnome("copy");
    for (const QString& p : paths) {
        QUrl u = QUrl::fromLocalFile(p);
        urls << u;
        gnome += '\n' + u.toEncoded();
    }
    QMimeData* mime = NewContent(m_clipboard);
    mime->setUrls(urls);
    mime->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
    PutMimeData(mime);
}

bool X11Desktop::ClipboardFetched()
{
    return m_clipboard && m_clipboard->fetched;
}

QString X11Desktop::ClipboardText()
{
    const QClipboard* c = QGuiApplication::clipboard();
    return c ? c->text() : QString();
}

// ---- the rest --------------------------------------------------------------------------------

bool X11Desktop::OpenUrl(const QString& url)
{
    // Web pages only, whoever asks: the browser opener is handed one encoded http or https
    // address as its one argument, no shell in between.
    const QString address = OpenableWebAddress(url);
    return !address.isEmpty() && QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

bool X11Desktop::OpenDocument(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool X11Desktop::LaunchProgram(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    return QProcess::startDetached(program, arguments, workingFolder);
}

bool X11Desktop::TrayAvailable()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QSystemTrayIcon::isSystemTrayAvailable();
}

}  // namespace qv
