/*
 * Follows a view's presses to settle whether its next release is a click, and keeps the answer in
 * a shared flag that a double-click press can still unset before the queued handler reads it.
 */
#include "ui/browse/release_clicks.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTimer>

#include "app/qt_edge.h"

bool ReleaseClicks::Pressed(const QMouseEvent& press)
{
    const bool doubleClick = press.type() == QEvent::MouseButtonDblClick;
    const quint64 time = press.timestamp();
    const int button = int(press.button());
    const auto interval = quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    const QPoint at = press.globalPosition().toPoint();
    // A press elsewhere starts anew, as the toolkit makes no double-click of presses apart.
    const bool near = (at - m_lastPressAt).manhattanLength() <= QGuiApplication::styleHints()->mouseDoubleClickDistance();
    // With an interval of 400, presses at 0, 150 (the double-click), 300 and 450 belong together,
    // each being measured from the one before.
    const bool continues = m_inDoubleClick && button == m_lastPressButton && near && time >= m_lastPressTime &&
                           time - m_lastPressTime < interval;
    m_lastPressTime = time;
    m_lastPressButton = button;
    m_lastPressAt = at;
    m_inDoubleClick = doubleClick || continues;
    m_endsDoubleClick = m_inDoubleClick;
    if (m_inDoubleClick && m_waitingClick)
        *m_waitingClick = false;
    return doubleClick && !continues;
}

void ReleaseClicks::Released(std::function<void(bool click)> handler)
{
    // Each release has a flag of its own, so a newer one leaves the answer of an older waiting
    // handler alone.
    auto click = std::make_shared<bool>(!m_endsDoubleClick);
    m_endsDoubleClick = false;
    m_waitingClick = click;
    QTimer::singleShot(0, m_owner, Guarded([handler = std::move(handler), click] { handler(*click); }));
}
