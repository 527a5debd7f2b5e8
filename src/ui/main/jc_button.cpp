/*
 * Paints a push button by hand from two stored colours and its enabled, pressed and hover states.
 * The colour setters and the enter and leave handlers only store a value and request a repaint;
 * paintEvent works out the whole look from them. The Qt overrides here catch all exceptions and
 * report them, because Qt does not support exceptions passing through its event delivery.
 */
#include "ui/main/jc_button.h"

#include <QPainter>

#include "app/qt_edge.h"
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
try {
    return QSize(fontMetrics().horizontalAdvance(text()) + 12, fontMetrics().height() + 6);
} catch (...) {
    ReportAtEdge();
    return {};
}

void JcButton::enterEvent(QEnterEvent*)
try {
    m_hover = true;
    update();
} catch (...) {
    ReportAtEdge();
}

void JcButton::leaveEvent(QEvent*)
try {
    m_hover = false;
    update();
} catch (...) {
    ReportAtEdge();
}

void JcButton::paintEvent(QPaintEvent*)
try {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor face = qvdraw::BgrToQColor(m_backColor);
    // The first match wins: a disabled button stays grey even under the cursor, and a pressed one
    // darkens although it is hovered too.
    if (!isEnabled())
        face = QColor(0xD8, 0xD8, 0xD8);
    else if (isDown())
        face = face.darker(112);
    else if (m_hover)
        face = face.lighter(108);
    // Moving in half a pixel centres the one-pixel pen on whole pixels, so the border is not cut
    // off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, face.lighter(112));
    g.setColorAt(1, face);
    p.setBrush(g);
    p.setPen(QPen(face.darker(m_hover && isEnabled() ? 150 : 125), 1));
    p.drawRoundedRect(r, 3, 3);
    p.setPen(isEnabled() ? qvdraw::BgrToQColor(m_foreColor) : QColor(0x90, 0x90, 0x90));
    p.drawText(rect(), Qt::AlignCenter, text());
} catch (...) {
    ReportAtEdge();
}
