/*
 * Paints small fixed-size pictures and returns them by value, next to two number helpers for
 * rounding and grey conversion. Apart from one palette image that is set pixel by pixel, the
 * pictures start from Canvas and are layered back to front with a QPainter. The two arrows differ
 * only in the direction passed to Arrow, and both thumbs are finished by ThumbFace, which measures
 * the pixmap it is given. No state is kept between calls, so each call paints its picture anew.
 */
#include "controls/drawn_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace qvdraw {

namespace {

// The fill is needed because a new QPixmap has undefined content; without it, pixels that the
// painter leaves alone could show garbage.
QPixmap Canvas(int w, int h, const QColor& fill = Qt::transparent)
{
    QPixmap pm(w, h);
    pm.fill(fill);
    return pm;
}

}  // namespace

int RoundHalfEven(double v)
{
    return int(std::nearbyint(v));  // default rounding mode: to nearest, ties to even
}

// Red is the low byte, green the next, and blue is whatever lies above bit 15, so the value must
// have nothing above its blue byte. The weights add up to 32768, which keeps white at exactly 255.
// Pure red gives 9798 * 255 / 32768 = 76, the fraction being cut off.
OleColor GrayColor(OleColor v)
{
    int64_t r = v & 255;
    int64_t g = (v & 65535) / 256;
    int64_t b = v / 65536;
    int64_t y = (9798 * r + 19235 * g + 3735 * b) / 32768;
    return RGBValue(int(y), int(y), int(y));
}

// ---- scroll bar pictures ----

namespace {

QPixmap Arrow(bool up, bool hot)
{
    QPixmap pm = Canvas(15, 15, hot ? QColor(0xD8, 0xD8, 0xD8) : QColor(0xE0, 0xE0, 0xE0));
    QPainter p(&pm);
    p.setPen(QColor(0xB0, 0xB0, 0xB0));
    // A one-pixel outline reaches one pixel past the given width and height, so 14 covers all 15
    // pixels. It is drawn before antialiasing is switched on, which keeps the border crisp.
    p.drawRect(0, 0, 14, 14);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(hot ? QColor(0x40, 0x40, 0x40) : QColor(0x70, 0x70, 0x70));
    QPolygonF tri;
    if (up)
        tri << QPointF(3.5, 9.5) << QPointF(11.5, 9.5) << QPointF(7.5, 4.5);
    else
        tri << QPointF(3.5, 5.5) << QPointF(11.5, 5.5) << QPointF(7.5, 10.5);
    p.drawPolygon(tri);
    return pm;
}

// Expects a transparent pixmap, since the half-clear gradient is blended over what is already
// there. The border and the grip follow the pixmap's size, so both thumb shapes can share this
// code.
void ThumbFace(QPixmap& pm)
{
    QPainter p(&pm);
    int w = pm.width(), h = pm.height();
    // The body is partly see-through, so the thumb's back colour (darker while pressed) shows.
    QLinearGradient g(0, 0, w, 0);
    g.setColorAt(0, QColor(0xE8, 0xE8, 0xE8, 150));
    g.setColorAt(1, QColor(0xC8, 0xC8, 0xC8, 150));
    p.fillRect(1, 1, w - 2, h - 2, g);
    p.setPen(QColor(0x9A, 0x9A, 0x9A));
    p.drawRect(0, 0, w - 1, h - 1);
    // grip lines in the middle
    p.setPen(QColor(0x88, 0x88, 0x88));
    // The grip is three lines, three pixels apart: a height of 30 puts them at 12, 15 and 18.
    int mid = h / 2;
    for (int dy = -3; dy <= 3; dy += 3)
        p.drawLine(3, mid + dy, w - 4, mid + dy);
}

}  // namespace

QPixmap ScrollTrackStrip()
{
    QPixmap pm = Canvas(15, 174, QColor(0xF2, 0xF2, 0xF2));
    QPainter p(&pm);
    p.setPen(QColor(0xE2, 0xE2, 0xE2));
    p.drawLine(0, 0, 0, 173);
    p.drawLine(14, 0, 14, 173);
    return pm;
}

QPixmap ScrollUpArrow(bool hot)
{
    return Arrow(true, hot);
}
QPixmap ScrollDownArrow(bool hot)
{
    return Arrow(false, hot);
}

QPixmap ScrollTallThumb()
{
    QPixmap pm = Canvas(15, 58);
    ThumbFace(pm);
    return pm;
}

QPixmap ScrollThumb()
{
    QPixmap pm = Canvas(13, 30);
    ThumbFace(pm);
    return pm;
}

// ---- tray pictures ----

QPixmap TrayControlPicture()
{
    // 16-colour look: flat fills from the classic 16-colour set only.
    QImage img(32, 32, QImage::Format_Indexed8);
    const QRgb colours[16] = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
                              0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                              0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
    // Pixels of an indexed image hold table positions, not colours. Entry 16 is added after the
    // sixteen colours to serve as the transparent background.
    img.setColorCount(17);
    for (int i = 0; i < 16; ++i)
        img.setColor(i, colours[i]);
    img.setColor(16, qRgba(0, 0, 0, 0));
    img.fill(16);
    // a small taskbar: grey bar with a blue tray cell and a yellow dot (the icon)
    for (int y = 18; y < 30; ++y)
        for (int x = 1; x < 31; ++x)
            img.setPixel(x, y, (y == 18 || x == 1) ? 15 : (y == 29 || x == 30) ? 8 : 7);
    for (int y = 20; y < 28; ++y)
        for (int x = 18; x < 29; ++x)
            img.setPixel(x, y, 12);
    for (int y = 22; y < 26; ++y)
        for (int x = 21; x < 26; ++x)
            img.setPixel(x, y, 11);
    // arrow pointing down at the tray cell
    for (int i = 0; i < 6; ++i)
        for (int x = 23 - (5 - i); x <= 23 + (5 - i); ++x)
            img.setPixel(x, 10 + i, 4);
    // The shaft ends at row 9, right above the arrowhead, which narrows from x 18..28 in row 10 to
    // the single pixel x 23 in row 15.
    for (int y = 3; y < 10; ++y)
        for (int x = 22; x < 25; ++x)
            img.setPixel(x, y, 4);
    return QPixmap::fromImage(img);
}

QPixmap TrayIconPicture()
{
    QPixmap pm = Canvas(32, 32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // speech bubble in the program's blue with a white Q
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1E, 0x78, 0xD2));
    p.drawRoundedRect(QRectF(1.5, 2.5, 29, 22), 6, 6);
    QPolygonF tail;
    tail << QPointF(8, 23) << QPointF(16, 23) << QPointF(7, 30.5);
    p.drawPolygon(tail);
    p.setPen(QPen(Qt::white, 3.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(16, 13.5), 6.5, 6.5);
    // This short stroke crosses the ring's lower right and turns the circle into a Q.
    p.drawLine(QPointF(18.5, 16), QPointF(23, 20.5));
    return pm;
}

// ---- tooltip title icons ----

QPixmap TipTitleIcon(int kind)
{
    if (kind < 1 || kind > 3)
        return QPixmap();
    QPixmap pm = Canvas(16, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f;
    // A size in pixels keeps the letter fitted to the 16-pixel icon whatever the screen's
    // resolution.
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    if (kind == 2) {
        QPolygonF tri;
        tri << QPointF(8, 0.8) << QPointF(15.3, 14.8) << QPointF(0.7, 14.8);
        p.setPen(QPen(QColor(0xA0, 0x70, 0x00), 1.0));
        p.setBrush(QColor(0xFF, 0xC8, 0x20));
        p.drawPolygon(tri);
        p.setPen(Qt::black);
        p.drawText(QRectF(0, 3.5, 16, 12), Qt::AlignCenter, "!");
        return pm;
    }
    p.setPen(Qt::NoPen);
    // Kind 2 has already returned, so from here on anything other than 1 is kind 3.
    p.setBrush(kind == 1 ? QColor(0x1E, 0x64, 0xC8) : QColor(0xD2, 0x28, 0x28));
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    if (kind == 1) {
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, "i");
    } else {
        p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
        p.drawLine(QPointF(11, 5), QPointF(5, 11));
    }
    return pm;
}

}  // namespace qvdraw
