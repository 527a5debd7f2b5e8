#include "ui/common/keyboard_return.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "app/qt_edge.h"
#include "ui/common/window_activation.h"

namespace qvui {

namespace {

// Marks a window that has been shown once: a window shown again is not given the keyboard.
constexpr char kShownOnce[] = "qvKeyboardShownOnce";

// A window the user works in: not a menu, a tooltip or another transient helper.
bool IsWorkWindow(const QWidget* w)
{
    if (!w || !w->isWindow())
        return false;
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
    case Qt::SubWindow: return false;
    default: return true;
    }
}

// The window holds the keyboard, as Qt last heard from the window system.
bool HoldsKeyboard(const QWidget* w)
{
    const QWindow* handle = w->windowHandle();
    return QApplication::activeWindow() == w || (handle && QGuiApplication::focusWindow() == handle);
}

// The window takes the keyboard when it is given it: neither the no-activate style nor shown
// without activating.
bool Activatable(const QWidget* w)
{
    return !w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) &&
           !w->testAttribute(Qt::WA_ShowWithoutActivating);
}

// The window can take the keyboard now.
bool TakesKeyboard(const QWidget* w, qv::WindowId closed)
{
    return w && w->isVisible() && w->isEnabled() && !w->isMinimized() && w->internalWinId() != 0 &&
           qv::WindowId(w->internalWinId()) != closed && Activatable(w);
}

bool OnScreen(const QWidget* w)
{
    const QWindow* handle = w->windowHandle();
    return handle && handle->isExposed();
}

}  // namespace

KeyboardReturn::KeyboardReturn(qv::Desktop& desktop, QObject* parent) : QObject(parent), m_desktop(desktop)
{
    qApp->installEventFilter(this);
}

KeyboardReturn::~KeyboardReturn()
{
    qApp->removeEventFilter(this);
}

bool KeyboardReturn::eventFilter(QObject* watched, QEvent* event)
try {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
        if (auto* w = qobject_cast<QWidget*>(watched); IsWorkWindow(w)) {
            if (event->type() == QEvent::Show)
                Shown(w);
            else if (!event->spontaneous())
                Hidden(w);
        }
        break;
    case QEvent::Expose:
        if (auto* handle = qobject_cast<QWindow*>(watched); handle && handle->isExposed())
            Exposed(handle);
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
} catch (...) {
    ReportAtEdge();
    return {};
}

void KeyboardReturn::Shown(QWidget* window)
{
    const bool first = !window->property(kShownOnce).toBool();
    window->setProperty(kShownOnce, true);
    m_opened.removeIf([window](const Opened& o) { return !o.window || o.window == window; });
    Opened opened{window, {}, first && Activatable(window)};
    if (QWidget* active = QApplication::activeWindow(); active != window && IsWorkWindow(active))
        opened.cameFrom.own = active;
    const qv::WindowId own = qv::WindowId(window->internalWinId());
    const qv::WindowId holder = m_desktop.ForegroundWindow();
    // Not a window the desktop still names active after it has gone (a dialog of ours just closed).
    if (holder != 0 && holder != own && !m_desktop.IsOwnWindow(holder) && m_desktop.IsWindowVisible(holder)) {
        if (const qv::WindowIdentity other = m_desktop.IdentifyWindow(holder); other.id != 0)
            m_other = other;
    }
    opened.cameFrom.other = m_other;
    m_opened.append(opened);
    if (opened.activate && OnScreen(window))
        Exposed(window->windowHandle());
}

void KeyboardReturn::Exposed(QWindow* handle)
{
    for (Opened& o : m_opened) {
        if (!o.activate || !o.window || o.window->windowHandle() != handle)
            continue;
        o.activate = false;
        QWidget* window = o.window;
        if (!window->isVisible() || HoldsKeyboard(window))
            return;
        // The user has gone to another program's window since it was opened: the keyboard stays
        // there. (Not a window the desktop still names active after it has gone.)
        const qv::WindowId holder = m_desktop.ForegroundWindow();
        if (holder != 0 && holder != o.cameFrom.other.id && !m_desktop.IsOwnWindow(holder) &&
            m_desktop.IsWindowVisible(holder))
            return;
        Activate(window);
        return;
    }
}

void KeyboardReturn::Hidden(QWidget* window)
{
    CameFrom cameFrom;
    for (const Opened& o : m_opened)
        if (o.window == window)
            cameFrom = o.cameFrom;
    m_opened.removeIf([window](const Opened& o) { return !o.window || o.window == window; });
    if (!HoldsKeyboard(window) || window->internalWinId() == 0)
        return;
    const qv::WindowId closed = qv::WindowId(window->internalWinId());
    // Once the hide is done: a close that opens another window (or answers a box) has shown it.
    // A window shown again by then (hidden and shown with the chat window) keeps the keyboard.
    QTimer::singleShot(0, this, Guarded([this, closed, cameFrom, again = QPointer<QWidget>(window)] {
        if (!again || !again->isVisible())
            GiveBack(closed, cameFrom);
    }));
}

QWidget* KeyboardReturn::WindowBelow(qv::WindowId closed) const
{
    if (QWidget* modal = QApplication::activeModalWidget(); TakesKeyboard(modal, closed))
        return modal;
    for (auto it = m_opened.crbegin(); it != m_opened.crend(); ++it)
        if (TakesKeyboard(it->window, closed))
            return it->window;
    return nullptr;
}

void KeyboardReturn::GiveBack(qv::WindowId closed, const CameFrom& cameFrom)
{
    // A window holds the keyboard: where the window manager or the user put it.
    const qv::WindowId holder = m_desktop.ForegroundWindow();
    if (holder != 0 && holder != closed && m_desktop.IsWindowActive(holder))
        return;
    if (QWidget* below = WindowBelow(closed)) {
        if (HoldsKeyboard(below))
            return;
        if (OnScreen(below)) {
            Activate(below);
        } else {
            // Shown just now: it gets the keyboard once it is on the screen.
            for (Opened& o : m_opened)
                if (o.window == below)
                    o.activate = true;
        }
        return;
    }
    if (QWidget* own = cameFrom.own; own && own->isVisible() && own->isEnabled() && !own->isMinimized() &&
                                     qv::WindowId(own->internalWinId()) != closed) {
        Activate(own);
        return;
    }
    const qv::WindowIdentity& other = cameFrom.other;
    if (other.id != 0 && m_desktop.IsSameWindow(other) && m_desktop.IsWindowVisible(other.id) &&
        !m_desktop.IsWindowMinimised(other.id))
        m_desktop.ActivateWindow(other.id);
}

void KeyboardReturn::Activate(QWidget* window)
{
    if (window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) {
        ActivateForTyping(window, nullptr);
        // The window system knows that the window takes the keyboard before the desktop's request
        // (on a connection of its own) reaches the window manager.
        QGuiApplication::sync();
        if (!window->isVisible())
            return;
    }
    // As the user's own request: the window manager grants it where it refuses the program's.
    m_desktop.ActivateWindow(qv::WindowId(window->winId()));
}

}  // namespace qvui
