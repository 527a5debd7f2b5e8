#include "ui/common/keyboard_return.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace qvui {

namespace {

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

// The window can take the keyboard now.
bool TakesKeyboard(const QWidget* w, qv::WindowId closed)
{
    return w && w->isVisible() && w->isEnabled() && !w->isMinimized() && w->internalWinId() != 0 &&
           qv::WindowId(w->internalWinId()) != closed && !w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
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
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (IsWorkWindow(w)) {
            if (event->type() == QEvent::Show)
                Shown(w);
            else if (!event->spontaneous())
                Hidden(w);
        }
    }
    return QObject::eventFilter(watched, event);
}

void KeyboardReturn::Shown(QWidget* window)
{
    m_opened.removeIf([window](const Opened& o) { return !o.window || o.window == window; });
    const qv::WindowId own = qv::WindowId(window->internalWinId());
    const qv::WindowId holder = m_desktop.ForegroundWindow();
    m_opened.append({window, holder != 0 && holder != own ? m_desktop.IdentifyWindow(holder) : qv::WindowIdentity{}});
}

void KeyboardReturn::Hidden(QWidget* window)
{
    qv::WindowIdentity cameFrom;
    for (const Opened& o : m_opened)
        if (o.window == window)
            cameFrom = o.cameFrom;
    m_opened.removeIf([window](const Opened& o) { return !o.window || o.window == window; });
    if (!HoldsKeyboard(window) || window->internalWinId() == 0)
        return;
    const qv::WindowId closed = qv::WindowId(window->internalWinId());
    // Once the hide is done: a close that opens another window (or answers a box) has shown it.
    QTimer::singleShot(0, this, [this, closed, cameFrom] { GiveBack(closed, cameFrom); });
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

void KeyboardReturn::GiveBack(qv::WindowId closed, const qv::WindowIdentity& cameFrom)
{
    const qv::WindowId holder = m_desktop.ForegroundWindow();
    if (holder != 0 && holder != closed && m_desktop.IsWindowVisible(holder))
        return;
    if (QWidget* below = WindowBelow(closed)) {
        // Through Qt: a window shown just now is activated once it is mapped.
        below->activateWindow();
        return;
    }
    if (cameFrom.id != 0 && m_desktop.IsSameWindow(cameFrom) && m_desktop.IsWindowVisible(cameFrom.id) &&
        !m_desktop.IsWindowMinimised(cameFrom.id))
        m_desktop.ActivateWindow(cameFrom.id);
}

}  // namespace qvui
