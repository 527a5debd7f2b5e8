#include "ui/browse/key_moves.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>

#include "app/qt_edge.h"

namespace {

// Watches the view's key presses and its current index. The view handles a key within the press's
// dispatch, so the current change a key makes comes between the press and the end of its
// dispatch; the watch is open from the press until the event loop's next turn (or the key's
// release, if that comes first).
class KeyMoveWatch : public QObject {
public:
    KeyMoveWatch(QObject* owner, QAbstractItemView* view, std::function<void(const QModelIndex&)> moved)
        : QObject(owner), m_view(view), m_moved(std::move(moved))
    {
        view->installEventFilter(this);
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, Guarded([this](const QModelIndex& current) {
            if (m_keyPressed && current.isValid())
                m_moved(current);
        }));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    try {
        // Compared as an address only: a view being destroyed still sends its events here, and is
        // no view any more by then.
        if (watched != m_view)
            return false;
        if (event->type() == QEvent::KeyPress) {
            m_keyPressed = true;
            QTimer::singleShot(0, this, Guarded([this] { m_keyPressed = false; }));
        } else if (event->type() == QEvent::KeyRelease || event->type() == QEvent::FocusOut) {
            m_keyPressed = false;
        }
        return false;
    } catch (...) {
        ReportAtEdge();
        return {};
    }

private:
    const QObject* m_view;
    std::function<void(const QModelIndex&)> m_moved;
    bool m_keyPressed = false;
};

}  // namespace

void FollowKeyMoves(QObject* owner, QAbstractItemView* view, std::function<void(const QModelIndex&)> moved)
{
    if (owner && view && view->selectionModel())
        new KeyMoveWatch(owner, view, std::move(moved));
}

bool IsHighlightMoveKey(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return !(key.modifiers() & ~Qt::KeypadModifier);
    default: return false;
    }
}

void MoveListHighlight(QAbstractItemView* list, const QKeyEvent& key)
{
    if (!list)
        return;
    QKeyEvent moved(QEvent::KeyPress, key.key(), key.modifiers());
    QCoreApplication::sendEvent(list, &moved);
}
