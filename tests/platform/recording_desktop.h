#pragma once
// A desktop for tests: logs every call in order and answers from a scriptable table of windows.
#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>

#include "platform/desktop.h"

namespace qv {

struct FakeWindow {
    QString className;  // already as the chat-window table knows it
    QString title;
    QRect frame{};
    QRect client{};
    bool minimised = false;
    bool visible = true;
    bool own = false;               // belongs to this program
    bool acceptsActivation = true;  // false: activation requests are ignored
    int dropsActivations = 0;       // this many requests are lost first (a busy window manager)
    qint64 pid = 0;                 // the owning process the window states
};

class RecordingDesktop : public Desktop {
public:
    // ---- script ----
    WindowId AddWindow(const FakeWindow& window);  // ids count from 1
    FakeWindow* Window(WindowId id);               // nullptr when absent
    // The window vanishes. The active window becomes none, unless keepsVanishedActive: then it
    // stays named, as openbox keeps naming a closed dialog until something else is activated.
    void RemoveWindow(WindowId id);
    bool keepsVanishedActive = false;
    // The window closes and the display gives its id to a new window at once (X does that);
    // the active window stays as it was.
    void ReplaceWindow(WindowId id, const FakeWindow& window);
    void SetForeground(WindowId id);  // becomes the active window (0: none)
    WindowId Active() const { return m_active; }
    void SetWindowManager(bool present) { m_windowManager = present; }
    // false: the window manager activates windows but does not report it (callers poll).
    bool reportsActivation = true;
    // Modifier keys the "user" holds (virtual-key codes); KeyUp of one releases it. With `looks`,
    // the user lets go of them once the program has seen them held that many times.
    void HoldKeys(const QList<int>& vks, int looks = 0)
    {
        m_held = vks;
        m_heldLooks = looks;
    }
    // Combinations another program holds: registering them fails with kHotKeyClash.
    void AddForeignHotKey(int vk, int modifiers) { m_foreign.append({vk, modifiers}); }
    // Presses a registered combination; false when none is registered.
    bool PressHotKey(int vk, int modifiers);

    // ---- what happened ----
    QStringList log;                                 // every call, e.g. "KeyDown 17", "ActivateWindow 2"
    QStringList Calls(const QString& prefix) const;  // the log entries starting with prefix
    QStringList KeyLog() const;                      // only "KeyDown n" and "KeyUp n"
    QString clipboardKind;                           // "text", "image", "files" or ""
    QString clipboardText;
    QImage clipboardImage;
    QStringList clipboardFiles;
    // Whether another program fetches the clipboard's content (as a chat window does on Ctrl+V):
    // ClipboardFetched answers this once content has been set. Not logged (it is polled).
    bool clipboardFetched = true;

    // ---- Desktop ----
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
    // Logs "SetWindowAbove <id> 1" or "... 0"; any id is accepted (our own windows are not
    // scripted), a known window keeps its place and visibility.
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
    bool ClipboardFetched() override { return clipboardFetched && !clipboardKind.isEmpty(); }
    // Counted, not logged: it changes nothing the user sees.
    void PrepareSending() override { ++sendingPrepared; }
    // The input clock a test sets (0: unknown, as without a window system that stamps events).
    quint32 inputTime = 0;
    quint32 InputTimeNow() override { return inputTime; }
    int sendingPrepared = 0;
    // clipboardText while the clipboard holds text, else "". Not logged (it is read, not done).
    QString ClipboardText() override { return clipboardKind == QLatin1String("text") ? clipboardText : QString(); }
    bool OpenUrl(const QString& url) override;
    bool OpenDocument(const QString& path) override;
    bool LaunchProgram(const QString& program, const QStringList& arguments, const QString& workingFolder) override;
    bool TrayAvailable() override;
    bool trayAvailable = true;
    bool openDocumentResult = true;  // what OpenDocument answers (false: no program opens it)
    bool openUrlResult = true;       // what OpenUrl answers for a web page (false: no browser starts)

private:
    struct HotKey {
        int vk;
        int modifiers;
        std::function<void()> callback;
    };
    void SetActive(WindowId id);  // tells the activation watchers when it changes
    QMap<WindowId, FakeWindow> m_windows;
    QMap<WindowId, quint64> m_serials;  // a new number for every window, also at a reused id
    quint64 m_nextSerial = 1;
    QMap<int, std::function<void()>> m_watchers;
    int m_nextWatcher = 1;
    WindowId m_nextId = 1;
    WindowId m_active = 0;
    bool m_windowManager = true;
    QList<int> m_held;
    int m_heldLooks = 0;  // looks after which m_held is let go, 0 for none
    QList<QPair<int, int>> m_foreign;
    QMap<int, HotKey> m_hotKeys;
    int m_nextHotKey = 1;
};

}  // namespace qv
