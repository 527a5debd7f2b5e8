#include "ui/browse/release_clicks.h"

#include <QTimer>

void ReleaseClicks::Pressed(bool doubleClick)
{
    m_endsDoubleClick = doubleClick;
    if (doubleClick && m_waitingClick)
        *m_waitingClick = false;
}

void ReleaseClicks::Released(std::function<void(bool click)> handler)
{
    auto click = std::make_shared<bool>(!m_endsDoubleClick);
    m_endsDoubleClick = false;
    m_waitingClick = click;
    QTimer::singleShot(0, m_owner, [handler = std::move(handler), click] { handler(*click); });
}
