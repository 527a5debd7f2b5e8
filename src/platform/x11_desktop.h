#pragma once
// The desktop on X11: window facts from EWMH properties, activation through the window manager
// (_NET_ACTIVE_WINDOW) with a direct raise-and-focus fallback, keys through XTest, global hot keys
// grabbed on the root window, the clipboard through Qt.
//
// It talks to the X server over a connection of its own (not Qt's), so its X errors never reach
// Qt: every request runs inside an error trap that installs a handler for the moment and puts the
// previous one back. Without a display (offscreen tests) every call answers "no"/empty.
//
// What the chat-window tracker asks ten times a second is answered from memory: the active window
// (the root's _NET_ACTIVE_WINDOW and _NET_CURRENT_DESKTOP), and per window its class, process,
// title, frame extents, states, map state and rectangle. Each is read on the first ask and read
// again only after an event says it may have changed: PropertyNotify for the properties, the
// structure events (configure, map, unmap, reparent, destroy) of the window and of the windows it
// sits in (the window manager's frame) for its map state and rectangle. ForegroundWindow and
// IsSameWindow take in the events that reached the connection without asking the server; while
// none came, a tracker tick sends no request at all. A destroyed window is forgotten at its
// DestroyNotify. Whether a window manager runs, and whether it keeps _NET_ACTIVE_WINDOW, is kept
// the same way (the root's properties and the manager's check window).
#include <QHash>
#include <QSet>
#include <QObject>
#include <memory>

#include "platform/desktop.h"

class QMimeData;

struct _XDisplay;
class QSocketNotifier;
class QTimer;

namespace qv {

class X11Desktop : public QObject, public Desktop {
    Q_OBJECT
public:
    // Connects to the display named by $DISPLAY (or displayName).
    explicit X11Desktop(const QString& displayName = QString(), QObject* parent = nullptr);
    ~X11Desktop() override;
    bool IsConnected() const { return m_dpy != nullptr; }
    _XDisplay* XDisplay() const { return m_dpy; }
    // The requests sent so far that waited for the server's answer (round trips).
    quint64 RoundTrips() const { return m_roundTrips; }
    // The events read from the server so far.
    quint64 EventsRead() const { return m_eventsRead; }
    // How long a pressed hot key is watched for its release (repeats while held are ignored).
    static constexpr int kReleasePollMs = 15;

    WindowId ForegroundWindow() override;
    QString WindowClassName(WindowId id) override;
    QString WindowTitle(WindowId id) override;
    bool WindowRect(WindowId id, QRect* frame, QRect* client) override;
    bool WindowExists(WindowId id) override;
    bool IsWindowVisible(WindowId id) override;
    bool IsWindowMinimised(WindowId id) override;
    bool IsWindowActive(WindowId id) override;
    bool IsOwnWindow(WindowId id) override;
    bool ActivateWindow(WindowId id) override;
    bool RaiseWindow(WindowId id) override;
    bool SetWindowAbove(WindowId id, bool above) override;
    bool HasWindowManager() override;
    WindowIdentity IdentifyWindow(WindowId id) override;
    bool IsSameWindow(const WindowIdentity& identity) override;
    int WatchActivation(std::function<void()> changed) override;
    void UnwatchActivation(int watch) override;
    quint64 AskManagerMark() override;
    bool ManagerMarkAnswered(quint64 mark) override;
    void KeyDown(int vk) override;
    void KeyUp(int vk) override;
    void Keys(const QList<QPair<int, bool>>& strokes) override;
    // A batch keeps one error trap in place throughout (the calls' own traps nest in it) and
    // takes in the events that reached the connection once, at its start.
    void BeginBatch() override;
    void EndBatch() override;
    int HeldModifiers() override;
    QList<int> HeldModifierKeys() override;
    void PrepareSending() override;
    quint32 InputTimeNow() override;
    int RegisterHotKey(int vk, int modifiers, std::function<void()> callback) override;
    void UnregisterHotKey(int id) override;
    void SetClipboardText(const QString& text) override;
    void SetClipboardImage(const QImage& image) override;
    void SetClipboardFiles(const QStringList& paths) override;
    bool ClipboardFetched() override;
    QString ClipboardText() override;
    // Shared by the desktop and the content it put on the clipboard.
    struct ClipboardState;
    bool OpenUrl(const QString& url) override;
    bool OpenDocument(const QString& path) override;
    bool LaunchProgram(const QString& program, const QStringList& arguments, const QString& workingFolder) override;
    bool TrayAvailable() override;

private slots:
    void ProcessXEvents();
    void PollHeldHotKeys();

private:
    struct Grab {
        int vk = 0;
        int modifiers = 0;
        unsigned keycode = 0;
        unsigned xmods = 0;
        bool down = false;  // pressed and not yet released
        int upPolls = 0;    // consecutive release polls that found the key up
        std::function<void()> callback;
    };
    class Trap;
    // Requests that wait for the server's answer, each counted in m_roundTrips. False or empty
    // when the window is gone.
    QByteArray ReadProperty(unsigned long window, unsigned long property, unsigned long type, int* format = nullptr,
                            unsigned long* count = nullptr, unsigned long* actualType = nullptr);
    QList<long> ReadLongs(unsigned long window, unsigned long property, unsigned long type);
    bool ReadAttributes(unsigned long window, int* mapState, QSize* size);
    bool ReadParent(unsigned long window, unsigned long* parent);
    bool ReadRootPosition(unsigned long window, QPoint* at);
    unsigned long ReadInputFocus();
    bool ReadClassHint(unsigned long window, QString* resName, QString* resClass);
    QString ReadLegacyTitle(unsigned long window);
    void PutMimeData(QMimeData* mime);
    unsigned long AtomOf(const char* name);
    WindowId ActiveFromManager(bool* known);
    WindowId TopLevelOf(unsigned long window);
    WindowId ManagedWindowOf(unsigned long window);
    bool FocusInside(WindowId id);
    // Queues the XTest event of one key; the caller's trap sends it and waits for the answer.
    void QueueKey(int vk, bool down);
    QList<unsigned> LockVariants() const;
    void ScheduleDrain();
    void TakeQueuedEvents();
    void TakeArrivedEvents();
    bool ManagerReportsActive();
    // The window the manager's marks are asked for, made at the first need; false where the
    // manager answers no marks.
    bool MarkWindowReady();
    void NotifyActivation();

    // What is known of a window asked about; each fact with whether it is current.
    struct WindowFacts {
        quint64 watch = 0;        // this window's number: a later window at the same id gets another
        unsigned long since = 0;  // the serial of the request that selected its events
        bool haveClass = false;
        QString resClass, className;  // as the window states it, and translated
        bool havePid = false;
        qint64 pid = 0;
        bool haveTitle = false;
        QString title;
        bool haveShape = false;  // map state, rectangle and the windows it sits in
        int mapState = 0;
        QRect client;
        QList<unsigned long> chain;  // the windows between it and the root, inner first
        bool haveExtents = false;
        QList<long> extents;
        bool haveNetState = false;
        bool hidden = false;  // _NET_WM_STATE_HIDDEN
        bool haveWmState = false;
        bool iconic = false;
        bool haveDesktop = false;
        QList<long> desktop;  // _NET_WM_DESKTOP, empty when not set
    };
    // The facts of a window, watching it from the first ask on; nullptr when it does not exist.
    WindowFacts* Facts(WindowId id);
    void Forget(WindowId id);
    // Selects the root's property changes, once.
    void SelectRoot();
    // Fill the facts that are not current.
    bool LoadShape(WindowId id, WindowFacts& f);
    void LoadClass(WindowId id, WindowFacts& f);
    void LoadPid(WindowId id, WindowFacts& f);
    bool Minimised(WindowId id, WindowFacts& f);
    // Structure events about the window: the facts of every window that is it or sits in it.
    void ShapeChanged(unsigned long window);
    void PropertyChanged(unsigned long window, unsigned long atom);

    _XDisplay* m_dpy = nullptr;
    quint64 m_roundTrips = 0;
    quint64 m_eventsRead = 0;
    unsigned long m_root = 0;
    unsigned m_numLockMask = 0;
    QHash<QByteArray, unsigned long> m_atoms;
    QHash<int, Grab> m_grabs;
    int m_nextGrab = 1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_releasePoll = nullptr;
    bool m_releasesAreReal = false;  // detectable auto-repeat is on for our connection
    // The windows asked about (watched for structure and property changes); a DestroyNotify
    // removes the entry, so a new window at the same id gets a new number.
    QHash<WindowId, WindowFacts> m_facts;
    // Ids found to name no window. The window manager may go on naming a destroyed window as the
    // active one until it activates another: asked about tick after tick, such an id is answered
    // from here. A change of the active window forgets them (X reuses ids).
    QSet<WindowId> m_gone;
    quint64 m_nextWatch = 1;
    // The root's properties, watched (PropertyChangeMask) from the first ask on.
    bool m_rootSelected = false;
    bool m_haveActive = false;
    bool m_activeKnown = false;  // the window manager keeps _NET_ACTIVE_WINDOW
    WindowId m_active = 0;
    bool m_haveCurrentDesktop = false;
    QList<long> m_currentDesktop;
    // The window manager: whether one runs (the window its _NET_SUPPORTING_WM_CHECK names, with
    // that window's watch number; 0 for none) and whether it keeps _NET_ACTIVE_WINDOW.
    bool m_haveManager = false;
    WindowId m_managerCheck = 0;
    quint64 m_managerWatch = 0;
    bool m_haveSupportsActive = false;
    bool m_supportsActive = false;
    bool m_supportsMarks = false;  // it answers _NET_REQUEST_FRAME_EXTENTS (AskManagerMark)
    // Callbacks for changes of _NET_ACTIVE_WINDOW (the root's PropertyNotify).
    QHash<int, std::function<void()>> m_activationWatchers;
    int m_nextActivationWatch = 1;
    bool m_activationNotifyQueued = false;
    // The manager's marks: a window of ours, never mapped, whose frame extents the manager is asked
    // for (it answers by setting them on it), and the marks asked and answered so far.
    unsigned long m_markWindow = 0;
    unsigned long m_timeWindow = 0;  // a window of our own whose property changes tell the server's time
    quint64 m_marksAsked = 0;
    quint64 m_marksAnswered = 0;
    // The open batch: its depth, its trap, and whether it has taken in the arrived events.
    int m_batchDepth = 0;
    std::unique_ptr<Trap> m_batchTrap;
    int m_batchBase = 0;  // the trap depth the batch's trap makes
    bool m_batchTookEvents = false;
    // Shared with the content on the clipboard, which may outlive this desktop.
    std::shared_ptr<ClipboardState> m_clipboard;
};

}  // namespace qv
