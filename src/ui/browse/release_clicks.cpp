#include "ui/browse/release_clicks.h"

#include <QTimer>

void ReleaseClicks::Released(std::function<void(bool click)> handler)
{
    const bool click = !m_endsDoubleClick;
    m_endsDoubleClick = false;
    QTimer::singleShot(0, m_owner, [handler = std::move(handler), click] { handler(click); });
}
