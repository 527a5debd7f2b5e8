#pragma once
// Everything the program asks of the desktop, behind one interface: the foreground window and
// what it looks like, activation, synthesised keys, global hot keys, the clipboard, opening
// addresses and documents, starting programs and the tray. Sound is not part of it.
//
// The running program creates the X11 implementation after its QApplication and hands it to its
// windows through Services::desktop (ui/common/services.h). Tests hand them a RecordingDesktop
// (recording_desktop.h). Everything runs on the GUI thread.
//
// Window ids are opaque numbers, 0 for "no window". Every call accepts any id, also one whose
// window has vanished: it answers "no"/empty and never fails hard.
#include <QImage>
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace qv {

using WindowId = quint64;

// Modifier bits, as hot keys and key combinations carry them.
enum ModifierBits : int {
    kModAlt = 1,
    kModCtrl = 2,
    kModShift = 4,
    kModWin = 8,
};

// What tells a window apart from a later window that is given the same id (X reuses the ids of
// closed windows, often for the very next program started). Taken by IdentifyWindow.
struct WindowIdentity {
    WindowId id = 0;
    qint64 pid = 0;     // the owning process as the window states it, 0 when it does not
    QString className;  // the window class as the window states it (untranslated)
    quint64 watch = 0;  // the desktop's watch for the window's destruction, 0 for none
};

// What RegisterHotKey answers besides a positive id.
enum HotKeyError : int {
    kHotKeyClash = -1,    // another program or another of our own hot keys holds the combination
    kHotKeyInvalid = -2,  // the key code cannot be mapped to a key of this keyboard
};

class Desktop {
public:
    virtual ~Desktop() = default;

    // ---- windows ----
    // The window the user works in (the active top-level window), 0 when none.
    virtual WindowId ForegroundWindow() = 0;
    // The window class, translated to the class names the chat-window table knows
    // (window_class_map.h); "" for an unknown id.
    virtual QString WindowClassName(WindowId id) = 0;
    // The title as the user sees it; "" for an unknown id.
    virtual QString WindowTitle(WindowId id) = 0;
    // Screen pixels. frame includes the window manager's decoration; client is the inside.
    // False (and both left untouched) for an unknown id.
    virtual bool WindowRect(WindowId id, QRect* frame, QRect* client) = 0;
    virtual bool WindowExists(WindowId id) = 0;
    // Minimised (iconic) windows count as visible, as on the system the program comes from. A
    // window on another workspace than the one shown is neither visible nor minimised, and
    // neither is one its program has withdrawn.
    virtual bool IsWindowVisible(WindowId id) = 0;
    virtual bool IsWindowMinimised(WindowId id) = 0;
    // The window is the active window and the keyboard focus is inside it.
    virtual bool IsWindowActive(WindowId id) = 0;
    // True when the window belongs to this program.
    virtual bool IsOwnWindow(WindowId id) = 0;
    // Asks the window manager to activate the window (restoring it when minimised). Returns
    // false when the request could not be made (unknown id). Activation is asynchronous:
    // poll IsWindowActive to see it happen.
    virtual bool ActivateWindow(WindowId id) = 0;
    // Raises the window and gives it the keyboard focus directly, for desktops where no window
    // manager answers activation requests.
    virtual bool RaiseWindow(WindowId id) = 0;
    // Puts the window into the band above ordinary windows (above true) or takes it out again,
    // through the window manager; neither hides, moves nor resizes the window. Works before the
    // window is shown as well. False for an unknown id.
    virtual bool SetWindowAbove(WindowId id, bool above) = 0;
    // True when a window manager answers activation requests.
    virtual bool HasWindowManager() = 0;
    // Records what identifies the window now and starts watching for its destruction. An
    // identity with id 0 when the window does not exist.
    virtual WindowIdentity IdentifyWindow(WindowId id) = 0;
    // True while identity.id is still the window that was identified: not destroyed since (an
    // id given to a new window does not count), same process and class.
    virtual bool IsSameWindow(const WindowIdentity& identity) = 0;
    // Calls `changed` each time the active window changes, until UnwatchActivation (the X11
    // desktop from the event loop, never from inside one of its own calls). Returns 0 (and never calls) where no window manager reports the active
    // window: there it must be polled with IsWindowActive.
    virtual int WatchActivation(std::function<void()> changed) = 0;
    virtual void UnwatchActivation(int watch) = 0;
    // A mark the window manager answers once it has handled everything that reached the X server
    // before it (the clicks it still holds, other programs' and our own activation requests): it
    // handles them in order. Returns the mark's number, 0 where no window manager answers marks.
    // The activation watchers are called when a mark is answered as well.
    virtual quint64 AskManagerMark() { return 0; }
    virtual bool ManagerMarkAnswered(quint64 mark) { return mark == 0; }

    // What the first paste after a start would otherwise pay on its way (the server's key
    // mapping, the key-sending extension, the names of the window properties it reads, the keys
    // held and the state of the window in front), fetched once ahead of it. Changes nothing the
    // user sees: no key is sent, the clipboard is untouched, no window is activated.
    virtual void PrepareSending() {}

    // The input devices' clock now, as the window system stamps its input events with it
    // (QInputEvent::timestamp; the X server's time in milliseconds): an event stamped before it
    // happened before this call, however long it then waited in a queue. 0 where unknown.
    virtual quint32 InputTimeNow() { return 0; }

    // ---- keys ----
    // A stretch of calls made in one go (a tracker tick): between BeginBatch and EndBatch a desktop
    // may answer every call as of the batch's start, taking in what changed only once. Batches
    // nest; DesktopBatch (below) pairs the two.
    virtual void BeginBatch() {}
    virtual void EndBatch() {}
    // Synthesised key presses by virtual-key code (vk_codes.h). Unknown codes do nothing.
    virtual void KeyDown(int vk) = 0;
    virtual void KeyUp(int vk) = 0;
    // A sequence of them, in order: (vk, true) down, (vk, false) up. A desktop may send them as one
    // batch and wait for the server once.
    virtual void Keys(const QList<QPair<int, bool>>& strokes)
    {
        for (const auto& [vk, down] : strokes) {
            if (down)
                KeyDown(vk);
            else
                KeyUp(vk);
        }
    }
    // The modifiers (ModifierBits) the user holds down right now.
    virtual int HeldModifiers() = 0;
    // The virtual-key codes of the held modifier keys (left and right keys told apart), the main
    // key of a global hot key that is still held, and Return (the key that starts a send from our
    // windows, and the send key), so that they can be waited for and released one by one before
    // keys are synthesised.
    virtual QList<int> HeldModifierKeys() = 0;

    // ---- global hot keys ----
    // Registers vk with the modifier mask (ModifierBits, Win excluded by the callers) for the
    // whole desktop. Combinations the display server keeps for itself (IsReservedHotKey) are
    // refused as clashes. The callback runs on the event loop, once per press, after the desktop
    // has stopped holding the keyboard, so keys synthesised from it reach the focused window.
    // Returns a positive id, or a HotKeyError.
    virtual int RegisterHotKey(int vk, int modifiers, std::function<void()> callback) = 0;
    // Unknown ids are ignored.
    virtual void UnregisterHotKey(int id) = 0;

    // ---- clipboard ----
    virtual void SetClipboardText(const QString& text) = 0;
    virtual void SetClipboardImage(const QImage& image) = 0;
    // Offers the files as a file copy (a list of file addresses and the "copy" marker file
    // managers read).
    virtual void SetClipboardFiles(const QStringList& paths) = 0;
    // True once another program has fetched the content put on the clipboard last. The X
    // clipboard is served from our event loop when the other program asks, not when it is set:
    // content replaced before then is never seen by the program that pasted.
    virtual bool ClipboardFetched() = 0;
    // The clipboard's content as plain text; "" when it holds no text.
    virtual QString ClipboardText() = 0;

    // ---- the rest of the desktop ----
    // Opens a web page in the default browser. Only what OpenableWebAddress (web_address.h) takes
    // is opened; anything else is refused with false and nothing starts.
    virtual bool OpenUrl(const QString& url) = 0;
    virtual bool OpenDocument(const QString& path) = 0;
    virtual bool LaunchProgram(const QString& program, const QStringList& arguments = {},
                               const QString& workingFolder = QString()) = 0;
    virtual bool TrayAvailable() = 0;
};

// Combinations the X server takes for itself and never delivers to a program: Ctrl+Alt+F1..F12
// switch the virtual terminal. (With Shift as well they do reach programs.)
bool IsReservedHotKey(int vk, int modifiers);

// Calls to a desktop in one batch, for the life of this object.
class DesktopBatch {
public:
    explicit DesktopBatch(Desktop& desktop) : m_desktop(desktop) { m_desktop.BeginBatch(); }
    ~DesktopBatch() { m_desktop.EndBatch(); }
    DesktopBatch(const DesktopBatch&) = delete;
    DesktopBatch& operator=(const DesktopBatch&) = delete;

private:
    Desktop& m_desktop;
};

}  // namespace qv
