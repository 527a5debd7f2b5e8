#pragma once
// Mouse events sent straight to a header's viewport, at a horizontal position in its row.
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>

namespace qvtest {

inline void SendHeaderMouse(QWidget* w, QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    const QPointF pos(x, 5);
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Press at `from`, move to `to` with the left button held, release.
inline void DragHeader(QHeaderView* h, int from, int to)
{
    QWidget* v = h->viewport();
    SendHeaderMouse(v, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    SendHeaderMouse(v, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    SendHeaderMouse(v, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    SendHeaderMouse(v, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

}  // namespace qvtest
