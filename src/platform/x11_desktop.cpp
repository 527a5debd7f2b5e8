#include "platform/x11_desktop.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

#include "platform/web_address.h"

#include "app/qt_edge.h"
#include "platform/x11_trap.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace qv {

// The X11 desktop's connection: the error trap, the requests that wait for an answer, the events
// read from the server, and opening addresses, documents and programs. Its windows, keys and
// clipboard are in x11_windows.cpp, x11_keys.cpp and x11_clipboard.cpp.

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

X11Desktop::Trap::Trap(X11Desktop* owner) : m_owner(owner)
{
    if (s_trapDepth++ == 0) {
        s_trapDisplay = owner->m_dpy;
        s_trapError = 0;
        s_previousHandler = XSetErrorHandler(TrapHandler);
    } else if (owner->m_batchTrap && s_trapDepth == owner->m_batchBase + 1) {
        // A call inside a batch starts clean, as it would on its own: an error an earlier call
        // left behind is not taken for its own.
        s_trapError = 0;
    }
}

int X11Desktop::Trap::RoundTrip()
{
    ++m_owner->m_roundTrips;
    XSync(m_owner->m_dpy, False);
    return Sync();
}

int X11Desktop::Trap::Sync()
{
    SyncUnanswered(m_owner->m_dpy, m_owner->m_roundTrips);
    int e = s_trapError;
    s_trapError = 0;
    return e;
}

X11Desktop::Trap::~Trap()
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
    connect(m_notifier, &QSocketNotifier::activated, this, Guarded(this, &X11Desktop::ProcessXEvents));
    m_releasePoll = new QTimer(this);
    m_releasePoll->setInterval(kReleasePollMs);
    connect(m_releasePoll, &QTimer::timeout, this, Guarded(this, &X11Desktop::PollHeldHotKeys));
}

X11Desktop::~X11Desktop()
{
    if (!m_dpy)
        return;
    m_batchTrap.reset();
    {
        Trap trap(this);
        for (auto it = m_grabs.cbegin(); it != m_grabs.cend(); ++it)
            for (unsigned v : LockVariants())
                XUngrabKey(m_dpy, it->keycode, it->xmods | v, m_root);
    }
    delete m_notifier;
    m_notifier = nullptr;
    if (m_markWindow)
        XDestroyWindow(m_dpy, Window(m_markWindow));
    if (m_timeWindow)
        XDestroyWindow(m_dpy, Window(m_timeWindow));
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

// The events that have reached the connection, read without asking the server anything; in a
// batch, once at its start.
void X11Desktop::TakeArrivedEvents()
{
    if (m_batchDepth > 0) {
        if (m_batchTookEvents)
            return;
        m_batchTookEvents = true;
    }
    if (XPending(m_dpy) > 0)
        ProcessXEvents();
}

void X11Desktop::BeginBatch()
{
    if (!m_dpy || m_batchDepth++ > 0)
        return;
    m_batchTookEvents = false;
    m_batchTrap = std::make_unique<Trap>(this);
    m_batchBase = s_trapDepth;
}

void X11Desktop::EndBatch()
{
    if (!m_dpy || m_batchDepth == 0 || --m_batchDepth > 0)
        return;
    m_batchTrap.reset();
}

void X11Desktop::ScheduleDrain()
{
    if (m_dpy && XQLength(m_dpy) > 0)
        QMetaObject::invokeMethod(this, Guarded(this, &X11Desktop::ProcessXEvents), Qt::QueuedConnection);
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
                if (m_markWindow && e.xproperty.window == m_markWindow) {
                    if (e.xproperty.atom == AtomOf("_NET_FRAME_EXTENTS") && e.xproperty.state == PropertyNewValue &&
                        m_marksAnswered < m_marksAsked) {
                        ++m_marksAnswered;
                        activeChanged = true;
                    }
                    break;
                }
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
        QMetaObject::invokeMethod(this, Guarded(this, &X11Desktop::NotifyActivation), Qt::QueuedConnection);
    }
    if (!fire.isEmpty() && !m_releasePoll->isActive())
        m_releasePoll->start();
    for (int id : fire) {
        // Looked up at call time: a callback may unregister other hot keys.
        QTimer::singleShot(0, this, Guarded([this, id] {
            auto it = m_grabs.constFind(id);
            if (it != m_grabs.constEnd() && it->callback) {
                auto cb = it->callback;
                cb();
            }
        }));
    }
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
