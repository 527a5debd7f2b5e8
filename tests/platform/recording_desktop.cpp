/*
 * Plays a whole desktop in memory, so code that drives windows, keys, hot keys and the clipboard
 * can be tested without a display. A test scripts the state first; the overrides that log then add
 * their call to one shared list and answer from that state. Changes of the active window go
 * through SetActive, which runs the activation callbacks synchronously, inside the call that
 * caused the change. Window ids and serials are counted separately, so an identity taken earlier
 * can be told from a later window at the same id.
 */
#include "platform/recording_desktop.h"

#include "platform/vk_codes.h"
#include "platform/web_address.h"

namespace qv {

namespace {
QString Id(WindowId id)
{
    return QString::number(id);
}
}  // namespace

// ---- script ----
WindowId RecordingDesktop::AddWindow(const FakeWindow& window)
{
    WindowId id = m_nextId++;
    m_windows.insert(id, window);
    m_serials.insert(id, m_nextSerial++);
    return id;
}

// The insert overwrites the entry under the same id, but the serial moves on. If the first window
// has id 1 and serial 1, replacing it leaves id 1 with serial 2, and IsSameWindow then rejects an
// identity that holds 1. Watchers hear nothing.
void RecordingDesktop::ReplaceWindow(WindowId id, const FakeWindow& window)
{
    m_windows.insert(id, window);
    m_serials.insert(id, m_nextSerial++);
}

void RecordingDesktop::SetActive(WindowId id)
{
    // Activating the window that is already active stays silent, so watchers hear of real changes
    // only.
    if (m_active == id)
        return;
    // Set before the callbacks run, so that a watcher asking for the foreground window gets the
    // new one. A watcher removed by an earlier callback still runs in this round.
    m_active = id;
    const auto watchers = m_watchers;  // a watcher may unwatch
    for (const auto& changed : watchers)
        changed();
}

FakeWindow* RecordingDesktop::Window(WindowId id)
{
    auto it = m_windows.find(id);
    return it == m_windows.end() ? nullptr : &it.value();
}

void RecordingDesktop::RemoveWindow(WindowId id)
{
    // The entry goes before SetActive, so watchers told of the change already find the window
    // missing.
    m_windows.remove(id);
    m_serials.remove(id);
    if (m_active == id && !keepsVanishedActive)
        SetActive(0);
}

void RecordingDesktop::SetForeground(WindowId id)
{
    SetActive(m_windows.contains(id) ? id : 0);
}

bool RecordingDesktop::PressHotKey(int vk, int modifiers)
{
    for (const HotKey& k : std::as_const(m_hotKeys)) {
        if (k.vk == vk && k.modifiers == modifiers) {
            if (k.callback)
                k.callback();
            return true;
        }
    }
    return false;
}

// Plain text matching: "ActivateWindow 1" also picks up "ActivateWindow 12".
QStringList RecordingDesktop::Calls(const QString& prefix) const
{
    QStringList out;
    for (const QString& l : log)
        if (l.startsWith(prefix))
            out << l;
    return out;
}

QStringList RecordingDesktop::KeyLog() const
{
    QStringList out;
    for (const QString& l : log)
        if (l.startsWith("KeyDown ") || l.startsWith("KeyUp "))
            out << l;
    return out;
}

// ---- windows ----
WindowId RecordingDesktop::ForegroundWindow()
{
    log << "ForegroundWindow";
    return m_active;
}

QString RecordingDesktop::WindowClassName(WindowId id)
{
    log << "WindowClassName " + Id(id);
    const FakeWindow* w = Window(id);
    return w ? w->className : QString();
}

QString RecordingDesktop::WindowTitle(WindowId id)
{
    log << "WindowTitle " + Id(id);
    const FakeWindow* w = Window(id);
    return w ? w->title : QString();
}

bool RecordingDesktop::WindowRect(WindowId id, QRect* frame, QRect* client)
{
    log << "WindowRect " + Id(id);
    const FakeWindow* w = Window(id);
    if (!w)
        return false;
    if (frame)
        *frame = w->frame;
    if (client)
        *client = w->client;
    return true;
}

bool RecordingDesktop::WindowExists(WindowId id)
{
    log << "WindowExists " + Id(id);
    return Window(id) != nullptr;
}

bool RecordingDesktop::IsWindowVisible(WindowId id)
{
    log << "IsWindowVisible " + Id(id);
    const FakeWindow* w = Window(id);
    // A minimised window counts as visible, even when its visible flag is false.
    return w && (w->visible || w->minimised);
}

bool RecordingDesktop::IsWindowMinimised(WindowId id)
{
    log << "IsWindowMinimised " + Id(id);
    const FakeWindow* w = Window(id);
    return w && w->minimised;
}

bool RecordingDesktop::IsWindowActive(WindowId id)
{
    log << "IsWindowActive " + Id(id);
    // The table lookup matters with keepsVanishedActive: ForegroundWindow may still name a removed
    // window, but that window is not active here.
    return id != 0 && id == m_active && Window(id);
}

bool RecordingDesktop::IsOwnWindow(WindowId id)
{
    log << "IsOwnWindow " + Id(id);
    const FakeWindow* w = Window(id);
    return w && w->own;
}

// True means the request was made, not that the window became active; callers must check that
// separately. With dropsActivations at 2, two calls return true and change nothing, and the third
// can activate.
bool RecordingDesktop::ActivateWindow(WindowId id)
{
    log << "ActivateWindow " + Id(id);
    FakeWindow* w = Window(id);
    if (!w)
        return false;
    if (w->dropsActivations > 0) {
        --w->dropsActivations;
        return true;
    }
    if (m_windowManager && w->acceptsActivation) {
        // Restored before SetActive, so watchers see the window already unminimised.
        w->minimised = false;
        w->visible = true;
        SetActive(id);
    }
    return true;
}

bool RecordingDesktop::RaiseWindow(WindowId id)
{
    log << "RaiseWindow " + Id(id);
    FakeWindow* w = Window(id);
    // Raising needs no window manager and ignores acceptsActivation, but it cannot restore a
    // minimised window.
    if (!w || w->minimised)
        return false;
    SetActive(id);
    return true;
}

bool RecordingDesktop::SetWindowAbove(WindowId id, bool above)
{
    log << "SetWindowAbove " + Id(id) + (above ? " 1" : " 0");
    return id != 0;
}

bool RecordingDesktop::HasWindowManager()
{
    log << "HasWindowManager";
    return m_windowManager;
}

WindowIdentity RecordingDesktop::IdentifyWindow(WindowId id)
{
    log << "IdentifyWindow " + Id(id);
    const FakeWindow* w = Window(id);
    if (!w)
        return {};
    return WindowIdentity{id, w->pid, w->className, m_serials.value(id)};
}

bool RecordingDesktop::IsSameWindow(const WindowIdentity& identity)
{
    log << "IsSameWindow " + Id(identity.id);
    const FakeWindow* w = Window(identity.id);
    // Serials start at 1, so a watch of 0 never matches. Process and class are compared with the
    // window's current values, so a scripted change to either also ends the match.
    return w && identity.watch != 0 && m_serials.value(identity.id) == identity.watch && w->pid == identity.pid &&
           w->className == identity.className;
}

int RecordingDesktop::WatchActivation(std::function<void()> changed)
{
    // Checked at registration only: watchers already present are still called after
    // reportsActivation is turned off. Real watch ids start at 1, which leaves 0 to mean that
    // nothing will be reported.
    if (!m_windowManager || !reportsActivation)
        return 0;
    int id = m_nextWatcher++;
    m_watchers.insert(id, std::move(changed));
    return id;
}

void RecordingDesktop::UnwatchActivation(int watch)
{
    m_watchers.remove(watch);
}

// ---- keys ----
void RecordingDesktop::KeyDown(int vk)
{
    // Does not add to m_held: that list is what the user holds, not what the program presses.
    log << "KeyDown " + QString::number(vk);
}

void RecordingDesktop::KeyUp(int vk)
{
    log << "KeyUp " + QString::number(vk);
    m_held.removeAll(vk);
}

int RecordingDesktop::HeldModifiers()
{
    log << "HeldModifiers";
    int mask = 0;
    for (int vk : std::as_const(m_held))
        mask |= VkModifierBit(vk);
    return mask;
}

QList<int> RecordingDesktop::HeldModifierKeys()
{
    log << "HeldModifierKeys";
    // Copied before the countdown can clear the list, so the last look still sees the keys. After
    // HoldKeys with looks 2, the first two calls return them and the third returns an empty list.
    // HeldModifiers does not count as a look.
    const QList<int> held = m_held;
    if (m_heldLooks > 0 && --m_heldLooks == 0)
        m_held.clear();
    return held;
}

// ---- hot keys ----
int RecordingDesktop::RegisterHotKey(int vk, int modifiers, std::function<void()> callback)
{
    log << QStringLiteral("RegisterHotKey %1 %2").arg(vk).arg(modifiers);
    // Codes 1 to 0xFE pass. This comes first, so a bad code is reported as invalid even if the
    // combination would also clash.
    if (vk <= 0 || vk > 0xFE)
        return kHotKeyInvalid;
    if (IsReservedHotKey(vk, modifiers))
        return kHotKeyClash;
    if (m_foreign.contains(qMakePair(vk, modifiers)))
        return kHotKeyClash;
    for (const HotKey& k : std::as_const(m_hotKeys))
        if (k.vk == vk && k.modifiers == modifiers)
            return kHotKeyClash;
    int id = m_nextHotKey++;
    m_hotKeys.insert(id, HotKey{vk, modifiers, std::move(callback)});
    return id;
}

void RecordingDesktop::UnregisterHotKey(int id)
{
    log << "UnregisterHotKey " + QString::number(id);
    m_hotKeys.remove(id);
}

// ---- clipboard ----
void RecordingDesktop::SetClipboardText(const QString& text)
{
    log << "SetClipboardText " + text;
    // Each setter empties the other two kinds, so the clipboard holds one kind at a time.
    clipboardKind = "text";
    clipboardText = text;
    clipboardImage = QImage();
    clipboardFiles.clear();
}

void RecordingDesktop::SetClipboardImage(const QImage& image)
{
    log << QStringLiteral("SetClipboardImage %1x%2").arg(image.width()).arg(image.height());
    clipboardKind = "image";
    clipboardText.clear();
    clipboardImage = image;
    clipboardFiles.clear();
}

void RecordingDesktop::SetClipboardFiles(const QStringList& paths)
{
    log << "SetClipboardFiles " + paths.join('|');
    clipboardKind = "files";
    clipboardText.clear();
    clipboardImage = QImage();
    clipboardFiles = paths;
}

// ---- the rest ----
bool RecordingDesktop::OpenUrl(const QString& url)
{
    // As the real desktop: what is not a web page never opens.
    if (OpenableWebAddress(url).isEmpty()) {
        // Logged under another name, so Calls("OpenUrl") lists only addresses that passed the
        // check. Both entries carry the address as given, not its normalised form.
        log << "RefuseUrl " + url;
        return false;
    }
    log << "OpenUrl " + url;
    return openUrlResult;
}

bool RecordingDesktop::OpenDocument(const QString& path)
{
    log << "OpenDocument " + path;
    return openDocumentResult;
}

bool RecordingDesktop::LaunchProgram(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    log << "LaunchProgram " + program + (arguments.isEmpty() ? QString() : " " + arguments.join(' '));
    return true;
}

bool RecordingDesktop::TrayAvailable()
{
    log << "TrayAvailable";
    return trayAvailable;
}

}  // namespace qv
