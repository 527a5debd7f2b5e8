#pragma once
// The click a view's release makes, as the handlers of the tree and the lists count them: press,
// release (a click), double-click press, release (no click). A double-click thus gives one click,
// for its first press; the release that ends it is no click, so it does not take the activation
// back from the chat window the double-click has just pasted into. The release's handler runs a
// turn later, once the view has handled the release and its selection is final. When the window
// was busy and reads the whole double-click at once, its press comes before the first release's
// handler has run: that release then makes no click either, since its click would run after the
// double-click's send and take the activation from the chat window all the same.
#include <QObject>
#include <functional>
#include <memory>

class ReleaseClicks {
public:
    // `owner` holds this and ends the waiting handlers with it.
    explicit ReleaseClicks(QObject* owner) : m_owner(owner) {}

    // A press of the view; `doubleClick` for the press that makes a double-click.
    void Pressed(bool doubleClick);
    // A release of the view: `handler(click)` runs a turn later, with click false for the release
    // that ends a double-click and for one whose double-click press came before the handler ran.
    void Released(std::function<void(bool click)> handler);

private:
    QObject* m_owner;
    bool m_endsDoubleClick = false;
    // The click of the last release while its handler waits; a double-click press unsets it.
    std::shared_ptr<bool> m_waitingClick;
};
