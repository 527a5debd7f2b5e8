#include "ui/common/window_activation.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "app/qt_edge.h"

namespace {

void ApplyNoActivateFlag(QWidget* window, bool on)
{
    window->setAttribute(Qt::WA_ShowWithoutActivating, on);
    QWindow* handle = window->windowHandle();
    if (handle && window->isVisible()) {
        // Changing a shown widget's flags would hide it: change the native window and keep
        // the widget's record in step.
        handle->setFlag(Qt::WindowDoesNotAcceptFocus, on);
        Qt::WindowFlags flags = window->windowFlags();
        flags.setFlag(Qt::WindowDoesNotAcceptFocus, on);
        window->overrideWindowFlags(flags);
        // The window system must know before the next click: the X11 plugin leaves the changed
        // input hint in its send buffer until it next handles an event of the display, and the
        // window manager decides about the focus on the click before that. Not while the window
        // is being hidden (it loses the activation inside Qt's hide, also when it is destroyed):
        // sync() runs pending events, and a timer of a window half destroyed must not run; a
        // hidden window takes no click, and the change goes out with the next request.
        if (!window->testAttribute(Qt::WA_WState_Hidden))
            QGuiApplication::sync();
    } else {
        window->setWindowFlag(Qt::WindowDoesNotAcceptFocus, on);
    }
}

// Puts the no-activate style back whenever its window loses the activation, so that a window
// activated for typing (ActivateForTyping) goes back to leaving the focus with the chat window.
class NoActivateKeeper : public QObject {
public:
    explicit NoActivateKeeper(QWidget* window) : QObject(window)
    {
        setObjectName(QStringLiteral("qvNoActivateKeeper"));
        window->installEventFilter(this);
    }
    static NoActivateKeeper* Of(const QWidget* w)
    {
        return w ? w->findChild<NoActivateKeeper*>(QStringLiteral("qvNoActivateKeeper"), Qt::FindDirectChildrenOnly)
                 : nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    try {
        if (event->type() == QEvent::WindowDeactivate && watched == parent())
            ApplyNoActivateFlag(static_cast<QWidget*>(watched), true);
        return false;
    } catch (...) {
        ReportAtEdge();
        return {};
    }
};

}  // namespace

void SetNoActivateStyle(QWidget* window, bool on)
{
    if (!window)
        return;
    ApplyNoActivateFlag(window, on);
    // Qt shows tooltips only in the active window, and this one leaves the activation to the
    // chat window.
    window->setAttribute(Qt::WA_AlwaysShowToolTips, on);
    NoActivateKeeper* keeper = NoActivateKeeper::Of(window);
    if (on && !keeper)
        new NoActivateKeeper(window);
    else if (!on)
        delete keeper;
}

void ActivateForTyping(QWidget* window, QWidget* focus)
{
    if (!window)
        return;
    if (QWindow* handle = window->windowHandle())
        handle->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowDoesNotAcceptFocus, false);
    window->overrideWindowFlags(flags);
    if (QWindow* handle = window->windowHandle())
        handle->requestActivate();
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

void GiveUpActivation(QWidget* window)
{
    if (!window || !NoActivateKeeper::Of(window))
        return;
    // A turn later: telling the window system runs the events waiting, and the caller may be in
    // the middle of a view's handling of a press or a key.
    QTimer::singleShot(0, window, Guarded([window] {
        if (NoActivateKeeper::Of(window) && !window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
            ApplyNoActivateFlag(window, true);
    }));
}

void KeepActivationOnShow(QWidget* window)
{
    if (!window || !window->isWindow())
        return;
    QWindow* handle = window->windowHandle();
    if (handle && QGuiApplication::focusWindow() == handle && QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
}
