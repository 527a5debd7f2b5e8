#pragma once
// Where the keyboard goes as the program's windows open and close. Left to the window manager, a
// window the user opens may never get it (openbox's focus-stealing prevention refuses the
// activation that Qt asks for on the program's behalf, and only marks the window as demanding
// attention), and the keyboard of a window that closes goes wherever the manager chooses: openbox
// hands it to no window at all when the window below is the main window, which never takes the
// keyboard (the no-activate style); the chat window then needs a click before the user can type
// again.
//
// While a KeyboardReturn lives, it follows the program's top-level windows (menus, tooltips and
// other transient helpers aside):
// - When one is shown, it notes where the keyboard was: the program's window that held it (the
//   main window after a click on its tree with KeepInputFocus 0, a dialog that opens another), and
//   the last window of another program that held it when one of the program's windows opened
//   (the chat window).
// - A window shown for the first time that takes the keyboard (not the no-activate style, not
//   shown without activating) gets it once the window system shows it: the desktop is asked to
//   activate it as the user's own request is, which the window manager grants. Not when it holds
//   the keyboard already, nor when the user has gone to another program's window meanwhile. A
//   window shown again (the chat-window tracker brings back a window it had hidden) is left as it
//   is.
// - When a window that holds the keyboard is hidden (closed), and once the hide is done no window
//   holds it (the desktop names no active window, or one without the keyboard, or the closed
//   one), the keyboard goes to
//     1. the program's window below: the modal window, else the window shown most recently, that
//        is still shown, enabled and takes the keyboard (a dialog under the closed one, or a
//        window its close opened, as soon as that is on the screen), else
//     2. the program's window that held the keyboard when the closed one opened, while it is
//        still shown (the main window a click on its tree had given the keyboard), else
//     3. the window of another program that held it when the closed one, or the first of the
//        program's windows open then, opened, while it is still that window and shown (the chat
//        window).
// A keyboard that went to a window on its own (the user clicked another window) stays there.
#include <QList>
#include <QObject>
#include <QPointer>

#include "platform/desktop.h"

class QWidget;
class QWindow;

namespace qvui {

class KeyboardReturn : public QObject {
public:
    // Follows the windows of the application from now on (an event filter on it).
    explicit KeyboardReturn(qv::Desktop& desktop, QObject* parent = nullptr);
    ~KeyboardReturn() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where the keyboard was when a window was shown.
    struct CameFrom {
        QPointer<QWidget> own;          // the program's window that held it, if one did
        qv::WindowIdentity other;       // the last window of another program that held it
    };
    struct Opened {
        QPointer<QWidget> window;
        CameFrom cameFrom;
        bool activate = false;  // to be given the keyboard once it is on the screen
    };
    void Shown(QWidget* window);
    void Exposed(QWindow* handle);
    void Hidden(QWidget* window);
    void GiveBack(qv::WindowId closed, const CameFrom& cameFrom);
    QWidget* WindowBelow(qv::WindowId closed) const;
    // Asks the desktop to give the window the keyboard, lifting the no-activate style of a window
    // that had it before (the style comes back when the window loses the keyboard).
    void Activate(QWidget* window);

    qv::Desktop& m_desktop;
    QList<Opened> m_opened;  // in the order they were shown
    // The last window of another program that held the keyboard when one of ours was shown.
    qv::WindowIdentity m_other;
};

}  // namespace qvui
