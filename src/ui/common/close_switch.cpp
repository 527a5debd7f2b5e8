#include "ui/common/close_switch.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <xcb/xcb.h>

#include "app/qt_edge.h"

namespace {

void WatchWindowManagerCloses();

// Refuses close requests (and a dialog's Esc) while the close is switched off.
class CloseGuard : public QObject {
public:
    explicit CloseGuard(QWidget* window) : QObject(window)
    {
        setObjectName(QStringLiteral("qvCloseGuard"));
        window->installEventFilter(this);
        WatchWindowManagerCloses();
    }
    static CloseGuard* Of(const QWidget* w)
    {
        return w ? w->findChild<CloseGuard*>(QStringLiteral("qvCloseGuard"), Qt::FindDirectChildrenOnly) : nullptr;
    }
    bool disabled = false;
    bool refused = false;  // the user's close was refused since the close was switched off

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    try {
        if (!disabled || watched != parent())
            return false;
        if (event->type() == QEvent::Close) {
            event->ignore();
            // The window manager's close (its close button, Alt+F4) is the user's: noted for
            // the end of the wait. The program's own close() is simply refused.
            refused = refused || event->spontaneous();
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            return true;
        return false;
    } catch (...) {
        ReportAtEdge();
        return {};
    }
};

// The window manager's close of a window whose close is switched off, seen as it comes from the
// X server. A wait for the file lets no user input in, and Qt counts this close as input: it
// stays queued until the next loop that takes input, which is the box that reports the wait's
// failure, and there Qt drops it unseen, the window being under a modal box. Noted here, it is
// held over like a close that came during the wait.
class WindowManagerCloses : public QAbstractNativeEventFilter {
public:
    explicit WindowManagerCloses(xcb_connection_t* c) : m_protocols(Atom(c, "WM_PROTOCOLS")), m_delete(Atom(c, "WM_DELETE_WINDOW")) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    try {
        if (eventType != "xcb_generic_event_t" || m_protocols == XCB_ATOM_NONE)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->format != 32 || client->type != m_protocols || client->data.data32[0] != m_delete)
            return false;
        if (CloseGuard* guard = CloseGuard::Of(QWidget::find(WId(client->window))); guard && guard->disabled)
            guard->refused = true;
        return false;  // Qt goes on with it as ever
    } catch (...) {
        ReportAtEdge();
        return {};
    }

private:
    static xcb_atom_t Atom(xcb_connection_t* c, const char* name)
    {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return atom;
    }
    xcb_atom_t m_protocols;
    xcb_atom_t m_delete;
};

// The filter, installed once per application and gone with it.
class WindowManagerClosesOwner : public QObject {
public:
    WindowManagerClosesOwner(QObject* app, xcb_connection_t* c) : QObject(app), m_filter(c)
    {
        setObjectName(QStringLiteral("qvWindowManagerCloses"));
        qGuiApp->installNativeEventFilter(&m_filter);
    }
    ~WindowManagerClosesOwner() override
    {
        if (qGuiApp)
            qGuiApp->removeNativeEventFilter(&m_filter);
    }

private:
    WindowManagerCloses m_filter;
};

void WatchWindowManagerCloses()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || qGuiApp->findChild<QObject*>(QStringLiteral("qvWindowManagerCloses"), Qt::FindDirectChildrenOnly))
        return;
    new WindowManagerClosesOwner(qGuiApp, c);
}

}  // namespace

void DisableCloseMenu(QWidget* window)
{
    if (!window)
        return;
    CloseGuard* guard = CloseGuard::Of(window);
    if (!guard)
        guard = new CloseGuard(window);
    if (!guard->disabled)
        guard->refused = false;
    guard->disabled = true;
}

void EnableCloseMenu(QWidget* window)
{
    if (CloseGuard* guard = CloseGuard::Of(window))
        guard->disabled = false;
}

bool IsCloseMenuEnabled(const QWidget* window)
{
    CloseGuard* guard = CloseGuard::Of(window);
    return !guard || !guard->disabled;
}

bool TakeRefusedClose(QWidget* window)
{
    CloseGuard* guard = CloseGuard::Of(window);
    return guard && std::exchange(guard->refused, false);
}

void SetDialogCloseEnabled(QWidget* dialog, bool enabled)
{
    if (!dialog)
        return;
    if (QLabel* close = dialog->findChild<QLabel*>(QStringLiteral("imgClose")))
        close->setEnabled(enabled);
    if (enabled)
        EnableCloseMenu(dialog);
    else
        DisableCloseMenu(dialog);
}

void UnloadAllForms()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows << w;
    for (const QPointer<QWidget>& w : windows) {
        if (!w)
            continue;
        EnableCloseMenu(w);
        w->close();
    }
}
