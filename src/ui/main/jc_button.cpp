#include "ui/main/jc_button.h"

#include <QPainter>

#include "controls/ole_color.h"

JcButton::JcButton(const QString& caption, QWidget* parent) : QAbstractButton(parent)
{
    setText(caption);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void JcButton::setBackColor(uint32_t bgr)
{
    m_backColor = bgr;
    update();
}

void JcButton::setForeColor(uint32_t bgr)
{
    m_foreColor = bgr;
    update();
}

QSize JcButton::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(text()) + 12, fontMetrics().height() + 6);
}

void JcButton::enterEvent(QEnterEvent*)
{
    m_hover = true;
    update();
}

void JcButton::leaveEvent(QEvent*)
{
    m_hover = false;
    update();
}

void JcButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor face = qvdraw::BgrToQColor(m_backColor);
    if (!isEnabled())
        face = QColor(0xD8, 0xD8, 0xD8);
    else if (isDown())
        face = face.darker(112);
    else if (m_hover)
        face = face.lighter(108);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, face.lighter(112));
    g.setColorAt(1, face);
    p.setBrush(g);
    p.setPen(QPen(face.darker(m_hover && isEnabled() ? 150 : 125), 1));
    p.drawRoundedRect(r, 3, 3);
    p.setPen(isEnabled() ? qvdraw::BgrToQColor(m_foreColor) : QColor(0x90, 0x90, 0x90));
    p.drawText(rect(), Qt::AlignCenter, text());
}
