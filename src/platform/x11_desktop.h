#pragma once
// The desktop on X11: window facts from EWMH properties, activation through the window manager
// (_NET_ACTIVE_WINDOW) with a direct raise-and-focus fallback, keys through XTest, global hot keys
// grabbed on the root window, the clipboard through Qt.
//
// It talks to the X server over a connection of its own (not Qt's), so its X errors never reach
// Qt: every request runs inside an error trap that installs a handler for the moment and puts the
// previous one back. Without a display (offscreen tests) every call answers "no"/empty.
#include <QHash>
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
    void KeyDown(int vk) override;
    void KeyUp(int vk) override;
    int HeldModifiers() override;
    QList<int> HeldModifierKeys() override;
    int RegisterHotKey(int vk, int modifiers, std::function<void()> callback) override;
    void UnregisterHotKey(int id) override;
    void SetClipboardText(const QString& text) override;
    void SetClipboardImage(const QImage& image) override;
    void SetClipboardFiles(const QStringList& paths) override;
    bool ClipboardFetched() override;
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
    bool FocusInside(WindowId id);
    bool Minimised(WindowId id);
    void SendKey(int vk, bool down);
    QList<unsigned> LockVariants() const;
    void ScheduleDrain();
    bool ManagerReportsActive();
    void ReadWindowIdentity(WindowId id, qint64* pid, QString* className);
    void NotifyActivation();

    _XDisplay* m_dpy = nullptr;
    quint64 m_roundTrips = 0;
    unsigned long m_root = 0;
    unsigned m_numLockMask = 0;
    QHash<QByteArray, unsigned long> m_atoms;
    QHash<int, Grab> m_grabs;
    int m_nextGrab = 1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_releasePoll = nullptr;
    // Windows watched for their destruction (StructureNotify), each with the number of its watch;
    // a DestroyNotify removes the entry, so a new window at the same id gets a new number.
    QHash<WindowId, quint64> m_watched;
    quint64 m_nextWatch = 1;
    // Callbacks for changes of _NET_ACTIVE_WINDOW (root PropertyNotify, selected while any exist).
    QHash<int, std::function<void()>> m_activationWatchers;
    int m_nextActivationWatch = 1;
    bool m_activationNotifyQueued = false;
    // Shared with the content on the clipboard, which may outlive this desktop.
    std::shared_ptr<ClipboardState> m_clipboard;
};

}  // namespace qv
