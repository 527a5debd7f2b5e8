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
    auto it = m_atoms.constFind(name);
    if (it != m_atoms.constEnd())
        return *it;
    ++m_roundTrips;
    Atom a = XInternAtom(m_dpy, name, False);
    m_atoms.insert(name, a);
    return a;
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

WindowId X11Desktop::ForegroundWindow()
{
    QV_TRAP_OR(0);
    bool known = false;
    WindowId active = ActiveFromManager(&known);
    if (known)
        return active;
    // No window manager keeps _NET_ACTIVE_WINDOW: the top-level that holds the focus.
    const Window focus = ReadInputFocus();
    if (focus == None || focus == PointerRoot || focus == m_root)
        return 0;
    return TopLevelOf(focus);
}

QString X11Desktop::WindowClassName(WindowId id)
{
    QV_TRAP_OR(QString());
    if (!id)
        return QString();
    QString resName, resClass;
    if (!ReadClassHint(Window(id), &resName, &resClass))
        return QString();
    return TranslateWindowClass(resClass, resName);
}

QString X11Desktop::WindowTitle(WindowId id)
{
    QV_TRAP_OR(QString());
    if (!id)
        return QString();
    QByteArray utf8 = ReadProperty(Window(id), AtomOf("_NET_WM_NAME"), AtomOf("UTF8_STRING"));
    if (!utf8.isEmpty())
        return QString::fromUtf8(utf8);
    return ReadLegacyTitle(Window(id));
}

bool X11Desktop::WindowRect(WindowId id, QRect* frame, QRect* client)
{
    QV_TRAP_OR(false);
    if (!id)
        return false;
    QSize size;
    QPoint at;
    if (!ReadAttributes(Window(id), nullptr, &size) || !ReadRootPosition(Window(id), &at))
        return false;
    QRect inside(at, size);
    QList<long> ext = ReadLongs(Window(id), AtomOf("_NET_FRAME_EXTENTS"), XA_CARDINAL);
    QRect outside = inside;
    if (ext.size() == 4)
        outside = inside.adjusted(-int(ext[0]), -int(ext[2]), int(ext[1]), int(ext[3]));
    if (trap.Sync())
        return false;
    if (frame)
        *frame = outside;
    if (client)
        *client = inside;
    return true;
}

bool X11Desktop::WindowExists(WindowId id)
{
    QV_TRAP_OR(false);
    return id && ReadAttributes(Window(id), nullptr, nullptr);
}

// Minimised: the window manager says so (_NET_WM_STATE_HIDDEN), or, for managers that do not,
// the window is iconic on the workspace the user looks at. Managers also make the windows of
// the other workspaces iconic (openbox without _NET_WM_STATE_HIDDEN): those are not minimised,
// only out of sight.
bool X11Desktop::Minimised(WindowId id)
{
    const Atom hidden = AtomOf("_NET_WM_STATE_HIDDEN");
    for (long s : ReadLongs(Window(id), AtomOf("_NET_WM_STATE"), XA_ATOM))
        if (Atom(s) == hidden)
            return true;
    QList<long> wmState = ReadLongs(Window(id), AtomOf("WM_STATE"), AtomOf("WM_STATE"));
    if (wmState.isEmpty() || wmState[0] != IconicState)
        return false;
    const QList<long> desk = ReadLongs(Window(id), AtomOf("_NET_WM_DESKTOP"), XA_CARDINAL);
    const QList<long> current = ReadLongs(m_root, AtomOf("_NET_CURRENT_DESKTOP"), XA_CARDINAL);
    constexpr unsigned long kAllDesktops = 0xFFFFFFFFul;
    return desk.isEmpty() || current.isEmpty() || static_cast<unsigned long>(desk[0]) == kAllDesktops ||
           desk[0] == current[0];
}

bool X11Desktop::IsWindowMinimised(WindowId id)
{
    QV_TRAP_OR(false);
    return id && Minimised(id);
}

bool X11Desktop::IsWindowVisible(WindowId id)
{
    QV_TRAP_OR(false);
    int mapState = 0;
    if (!id || !ReadAttributes(Window(id), &mapState, nullptr))
        return false;
    return mapState == IsViewable || Minimised(id);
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

void X11Desktop::ReadWindowIdentity(WindowId id, qint64* pid, QString* className)
{
    QList<long> p = ReadLongs(Window(id), AtomOf("_NET_WM_PID"), XA_CARDINAL);
    *pid = p.isEmpty() ? 0 : qint64(p[0]);
    QString resName;
    className->clear();
    ReadClassHint(Window(id), &resName, className);
}

WindowIdentity X11Desktop::IdentifyWindow(WindowId id)
{
    QV_TRAP_OR(WindowIdentity{});
    if (!id)
        return {};
    // Our connection hears of the window's destruction from now on.
    XSelectInput(m_dpy, Window(id), StructureNotifyMask);
    if (trap.Sync() != 0)
        return {};  // no such window
    // A DestroyNotify of an earlier window with this id may still wait in the queue: take it
    // first, so the watch below belongs to the window that exists now.
    ProcessXEvents();
    WindowIdentity identity;
    identity.id = id;
    ReadWindowIdentity(id, &identity.pid, &identity.className);
    auto it = m_watched.find(id);
    if (it == m_watched.end())
        it = m_watched.insert(id, m_nextWatch++);
    identity.watch = *it;
    if (trap.Sync() != 0)
        return {};
    return identity;
}

bool X11Desktop::IsSameWindow(const WindowIdentity& identity)
{
    QV_TRAP_OR(false);
    if (!identity.id || !identity.watch)
        return false;
    // The round trip brings in every event the server sent before it, so a destruction that
    // happened before this call has been seen once the queue is processed.
    trap.Sync();
    ProcessXEvents();
    if (m_watched.value(identity.id) != identity.watch)
        return false;
    qint64 pid = 0;
    QString className;
    ReadWindowIdentity(identity.id, &pid, &className);
    if (trap.Sync() != 0)
        return false;
    return pid == identity.pid && className == identity.className;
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
    if (m_activationWatchers.isEmpty()) {
        Trap trap(this);
        XSelectInput(m_dpy, m_root, PropertyChangeMask);
    }
    const int id = m_nextActivationWatch++;
    m_activationWatchers.insert(id, std::move(changed));
    return id;
}

void X11Desktop::UnwatchActivation(int watch)
{
    if (!m_activationWatchers.remove(watch) || !m_activationWatchers.isEmpty() || !m_dpy)
        return;
    Trap trap(this);
    XSelectInput(m_dpy, m_root, NoEventMask);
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
            if (e.type == DestroyNotify) {
                if (e.xdestroywindow.event == e.xdestroywindow.window)
                    m_watched.remove(WindowId(e.xdestroywindow.window));
                continue;
            }
            if (e.type == PropertyNotify) {
                if (e.xproperty.window == m_root && e.xproperty.atom == AtomOf("_NET_ACTIVE_WINDOW"))
                    activeChanged = true;
                continue;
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

// ---- the rest --------------------------------------------------------------------------------

bool X11Desktop::OpenUrl(const QString& url)
{
    QUrl u = QUrl::fromUserInput(url);
    return u.isValid() && QDesktopServices::openUrl(u);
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
