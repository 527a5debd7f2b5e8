#pragma once
// Where a window of the program closes while it holds the keyboard, the keyboard goes back to
// where it came from. Left to the window manager, it goes wherever the manager chooses: openbox
// hands it to no window at all when the window below is the main window, which never takes the
// keyboard (the no-activate style), and the chat window then needs a click before the user can
// type again.
//
// While a KeyboardReturn lives, it follows the program's top-level windows. When one is shown, it
// notes the window that holds the keyboard then (the desktop's active window). When a window that
// holds the keyboard is hidden (closed), and once the hide is done no window holds it (the desktop
// names no active window, or still the closed one, or one no longer shown), the keyboard goes to
//   1. the program's window below: the modal window, else the window shown most recently, that
//      is still shown, enabled and takes the keyboard (a dialog under the closed one, or a window
//      its close opened), else
//   2. the window that held the keyboard when the closed one opened, while it is still that
//      window and shown (the chat window).
// A keyboard that went somewhere on its own (the user clicked another window) stays there.
#include <QList>
#include <QObject>
#include <QPointer>

#include "platform/desktop.h"

class QWidget;

namespace qvui {

class KeyboardReturn : public QObject {
public:
    // Follows the windows of the application from now on (an event filter on it).
    explicit KeyboardReturn(qv::Desktop& desktop, QObject* parent = nullptr);
    ~KeyboardReturn() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Opened {
        QPointer<QWidget> window;
        qv::WindowIdentity cameFrom;  // the window that held the keyboard when it was shown
    };
    void Shown(QWidget* window);
    void Hidden(QWidget* window);
    void GiveBack(qv::WindowId closed, const qv::WindowIdentity& cameFrom);
    QWidget* WindowBelow(qv::WindowId closed) const;

    qv::Desktop& m_desktop;
    QList<Opened> m_opened;  // in the order they were shown
};

}  // namespace qvui
