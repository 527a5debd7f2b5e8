#pragma once
// The click a view's release makes, as the handlers of the tree and the lists count them: press,
// release (a click), double-click press, release (no click). A double-click thus gives one click,
// for its first press; the release that ends it is no click, so it does not take the activation
// back from the chat window the double-click has just pasted into. The release's handler runs a
// turn later, once the view has handled the release and its selection is final. When the window
// was busy and reads the whole double-click at once, its press comes before the first release's
// handler has run: that release then makes no click either, since its click would run after the
// double-click's send and take the activation from the chat window all the same.
//
// Presses of the same button that follow a double-click at its place, each within the double-click
// interval of the one before (by the display server's times, as the toolkit counts a double-click), still
// belong to it: the third click of a triple-click makes no click, and a further double-click
// among them (the toolkit makes the fourth press one) does not act again. A triple-click thus
// sends once, as a double-click does.
#include <QObject>
#include <QPoint>
#include <functional>
#include <memory>

class QMouseEvent;

class ReleaseClicks {
public:
    // `owner` holds this and ends the waiting handlers with it.
    explicit ReleaseClicks(QObject* owner) : m_owner(owner) {}

    // A press of the view (a MouseButtonPress or MouseButtonDblClick event). True for a
    // double-click press whose double-click is to act (the send); false for every other press,
    // and for a double-click press that continues an earlier double-click.
    bool Pressed(const QMouseEvent& press);
    // A release of the view: `handler(click)` runs a turn later, with click false for the release
    // that ends a double-click, for the releases of presses that continue it, and for one whose
    // double-click press came before the handler ran.
    void Released(std::function<void(bool click)> handler);
    // Whether the next release makes a click (for a view that acts on its own clicked signal,
    // emitted inside its release handler).
    bool NextReleaseIsClick() const { return !m_endsDoubleClick; }

private:
    QObject* m_owner;
    bool m_endsDoubleClick = false;
    // The last press belongs to a double-click: the press that made it or one that continues it.
    bool m_inDoubleClick = false;
    quint64 m_lastPressTime = 0;  // the display server's time of the last press
    int m_lastPressButton = 0;
    QPoint m_lastPressAt;  // where the last press was, on the screen
    // The click of the last release while its handler waits; a double-click press unsets it.
    std::shared_ptr<bool> m_waitingClick;
};
