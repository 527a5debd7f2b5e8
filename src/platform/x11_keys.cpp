// The X11 desktop's keys: keys sent through XTest, the modifiers held, and global hot keys grabbed
// on the root window (their presses arrive in ProcessXEvents).
#include <QTimer>
#include <cstring>
#include <iterator>

#include "platform/key_table.h"
#include "platform/vk_codes.h"
#include "platform/x11_desktop.h"
#include "platform/x11_trap.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace qv {

// ---- keys ------------------------------------------------------------------------------------

void X11Desktop::QueueKey(int vk, bool down)
{
    KeySym sym = KeysymForVk(vk);
    if (!sym)
        return;
    KeyCode code = XKeysymToKeycode(m_dpy, sym);
    if (!code)
        return;
    XTestFakeKeyEvent(m_dpy, code, down ? True : False, CurrentTime);
}

void X11Desktop::KeyDown(int vk)
{
    QV_TRAP_OR();
    QueueKey(vk, true);
}
void X11Desktop::KeyUp(int vk)
{
    QV_TRAP_OR();
    QueueKey(vk, false);
}

// One trap for the whole sequence: the keys go out together and the server is waited for once,
// as for a single key.
void X11Desktop::Keys(const QList<QPair<int, bool>>& strokes)
{
    QV_TRAP_OR();
    for (const auto& [vk, down] : strokes)
        QueueKey(vk, down);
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
    // Return still down from the key that started the send: a synthesised press of a key that is
    // already down reaches no window, and the send key after the paste would be lost.
    const KeyCode enter = XKeysymToKeycode(m_dpy, XK_Return);
    if (enter && (keys[enter / 8] & (1 << (enter % 8))) && !held.contains(int(kVkReturn)))
        held << int(kVkReturn);
    return held;
}

void X11Desktop::PrepareSending()
{
    if (!m_dpy)
        return;
    Trap trap(this);
    // The window properties a paste reads, named in one round trip instead of one each.
    static const char* const kNames[] = {
        "_NET_ACTIVE_WINDOW", "_NET_WM_STATE",   "_NET_WM_STATE_HIDDEN", "WM_STATE",
        "_NET_WM_PID",        "_NET_WM_DESKTOP", "_NET_CURRENT_DESKTOP", "_NET_FRAME_EXTENTS",
        "_NET_WM_NAME",       "UTF8_STRING",     "_NET_SUPPORTED",       "_NET_SUPPORTING_WM_CHECK",
        "_NET_REQUEST_FRAME_EXTENTS"};
    constexpr int kCount = int(std::size(kNames));
    char* names[kCount];
    int missing = 0;
    for (const char* name : kNames)
        if (!m_atoms.contains(QByteArray::fromRawData(name, qsizetype(strlen(name)))))
            names[missing++] = const_cast<char*>(name);
    Atom atoms[kCount];
    if (missing > 0) {
        ++m_roundTrips;
        if (XInternAtoms(m_dpy, names, missing, False, atoms))
            for (int i = 0; i < missing; ++i)
                m_atoms.insert(names[i], atoms[i]);
    }
    // Xlib fetches the server's key mapping at the first key looked up, and the key-sending
    // extension asks the server about itself at its first use.
    ++m_roundTrips;
    for (int vk : {int(kVkControl), int(kVkV), int(kVkReturn), int(kVkLShift)})
        XKeysymToKeycode(m_dpy, KeysymForVk(vk));
    int event = 0, error = 0, major = 0, minor = 0;
    ++m_roundTrips;
    XTestQueryExtension(m_dpy, &event, &error, &major, &minor);
    // The checks a paste makes before its keys, made once here: the keys still held, and whether
    // the window in front (where the user's chat window mostly is) takes keys and is not
    // minimised. Its state is kept from now on, as the paste reads it, and renewed only when the
    // window manager changes it; their code has run once, which a first run pays for as well.
    HeldModifierKeys();
    MarkWindowReady();
    if (const WindowId front = ForegroundWindow()) {
        IsWindowActive(front);
        IsWindowMinimised(front);
    }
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

}  // namespace qv
