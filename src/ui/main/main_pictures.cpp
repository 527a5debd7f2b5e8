#include "ui/main/main_pictures.h"

#include <QBitmap>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <utility>

namespace mainpic {

namespace {
const QColor kBandTop(0x2F, 0x7F, 0xD8);
const QColor kBandBottom(0x1B, 0x5F, 0xB4);
const QColor kEdge(0x1A, 0x55, 0xA0);

// Qt's raster engine splits a fill of more than about 96 lines among its worker threads and waits
// for them; for this small picture waking them costs more than the fill (milliseconds on a busy or
// virtual machine, at every start). Filled in bands of 64 lines, the fill stays on this thread; a
// gradient's colours depend on the position alone, so the pixels are the same.
void FillInBands(QPainter& p, const QRect& area, const QBrush& brush)
{
    constexpr int kBand = 64;
    for (int top = area.top(); top <= area.bottom(); top += kBand)
        p.fillRect(QRect(area.left(), top, area.width(), std::min(kBand, area.bottom() + 1 - top)), brush);
}
// Anti-aliased pixels at a rounded edge must not leave a rim of half-magenta outside the shape:
// snap them to the key. Every pixel is opaque (the picture is filled first), so the 32-bit pixels
// are read directly.
void SnapToKey(QImage& img)
{
    const QRgb key = ColorKey().rgba();
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = line[x];
            if (c != key && qRed(c) > 200 && qBlue(c) > 200 && qGreen(c) < 90)
                line[x] = key;
        }
    }
}
}  // namespace

QPixmap SkinPicture()
{
    const int S = 300;
    // Painted straight into an opaque 32-bit image, the format a window's pixmap has on this
    // display: the snap below reads and writes its pixels in place, and the pixmap takes the
    // image over without a copy or a conversion (Qt spreads each conversion over its worker
    // threads as well).
    QImage img(S, S, QImage::Format_RGB32);
    img.fill(ColorKey());
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(0, 0, S, S), 7, 7);
    p.setClipPath(frame);
    // Body.
    p.fillRect(QRect(0, 0, S, S), MainBackColor());
    // Title band, 950 twips = 63 pixels: caption row above, toolbar row below.
    QLinearGradient band(0, 0, 0, 63);
    band.setColorAt(0, kBandTop.lighter(115));
    band.setColorAt(0.45, kBandTop);
    band.setColorAt(1, kBandBottom);
    p.fillRect(QRect(0, 0, S, 63), band);
    p.fillRect(QRect(0, 31, S, 1), QColor(255, 255, 255, 60));
    // The tab row's backing, 63 .. 84 pixels (the tab strip sits at 945 twips).
    p.fillRect(QRect(0, 63, S, 21), QColor(0xD7, 0xE5, 0xF6));
    // Side edges, 280 twips = 19 pixels, with a light inner line.
    QLinearGradient left(0, 0, 19, 0);
    left.setColorAt(0, kBandBottom);
    left.setColorAt(0.2, QColor(0xC4, 0xD8, 0xF0));
    left.setColorAt(1, MainBackColor());
    FillInBands(p, QRect(0, 63, 19, S - 63), left);
    QLinearGradient right(S - 19, 0, S, 0);
    right.setColorAt(0, MainBackColor());
    right.setColorAt(0.8, QColor(0xC4, 0xD8, 0xF0));
    right.setColorAt(1, kBandBottom);
    FillInBands(p, QRect(S - 19, 63, 19, S - 63), right);
    // Bottom band, 950 twips = 63 pixels; its last 17 pixels hold the status bar. They stay
    // within the 280-twip bottom corner pieces also when the band is stretched to 970 twips,
    // so that band, side edges and corners meet without a step.
    QLinearGradient bottom(0, S - 17, 0, S);
    bottom.setColorAt(0, MainBackColor().darker(104));  // a soft start: no step at the seam
    bottom.setColorAt(0.2, QColor(0x6F, 0x9E, 0xDA));
    bottom.setColorAt(1, kBandBottom);
    p.fillRect(QRect(0, S - 17, S, 17), bottom);
    p.setClipping(false);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(kEdge, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.5, 0.5, S - 1, S - 1), 7, 7);
    p.end();
    SnapToKey(img);
    return QPixmap::fromImage(std::move(img));
}

QBitmap KeyMask(const QImage& picture)
{
    return QBitmap::fromImage(picture.createMaskFromColor(ColorKey().rgba(), Qt::MaskInColor));
}

QPixmap TitleButtonPicture(TitleButton which, int look)
{
    const int w = which == TitleButton::Close ? 33 : 25;
    const int h = 17;
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QColor face = which == TitleButton::Close ? QColor(0xC8, 0x3A, 0x2E) : QColor(0x3D, 0x86, 0xD9);
    if (look == 1)
        face.setAlpha(which == TitleButton::Close ? 190 : 0);
    else if (look == 3)
        face = face.darker(130);
    else
        face = face.lighter(115);
    p.setPen(look == 1 ? Qt::NoPen : QPen(QColor(255, 255, 255, 120)));
    p.setBrush(face);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 3, 3);
    p.setPen(QPen(Qt::white, 1.6));
    const QPointF c(w / 2.0, h / 2.0);
    switch (which) {
    case TitleButton::Min: p.drawLine(QPointF(c.x() - 4, c.y() + 3), QPointF(c.x() + 4, c.y() + 3)); break;
    case TitleButton::GoUp:
        p.drawLine(QPointF(c.x() - 4, c.y() - 4), QPointF(c.x() + 4, c.y() - 4));
        p.drawLine(QPointF(c.x() - 4, c.y() + 3), QPointF(c.x(), c.y() - 1));
        p.drawLine(QPointF(c.x(), c.y() - 1), QPointF(c.x() + 4, c.y() + 3));
        break;
    case TitleButton::Close:
        p.drawLine(QPointF(c.x() - 4, c.y() - 4), QPointF(c.x() + 4, c.y() + 4));
        p.drawLine(QPointF(c.x() - 4, c.y() + 4), QPointF(c.x() + 4, c.y() - 4));
        break;
    }
    return pm;
}

QIcon TrayIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kEdge, 1.5));
    p.setBrush(kBandTop);
    p.drawRoundedRect(QRectF(2, 4, 28, 20), 5, 5);
    p.drawPolygon(QPolygonF{QPointF(8, 23), QPointF(8, 30), QPointF(15, 23)});
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(10 + i * 6, 14), 2.2, 2.2);
    return QIcon(pm);
}

QPixmap LogoPicture()
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 220), 1.2));
    p.setBrush(kBandBottom.lighter(130));
    p.drawRoundedRect(QRectF(1.5, 2.5, 17, 12), 3, 3);
    p.drawPolygon(QPolygonF{QPointF(5, 14), QPointF(5, 18.5), QPointF(9.5, 14)});
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(6 + i * 4, 8.5), 1.3, 1.3);
    return pm;
}

QPixmap MiniStripPicture()
{
    // 300 x 60 pixels: the title band's blue with rounded ends, the program's mark at both ends (a
    // strip at the left edge shows its right end, one at the right edge its left end) and a grip
    // pattern in the middle, which the left-edge painting stretches.
    // Outside the rounded band the picture holds the colour key, which the window cuts out of its
    // shape as it cuts the skin's corners.
    const int W = 300;
    const int H = 60;
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(ColorKey());
    QPainter p(&img);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, W, H), 6, 6);
    QLinearGradient band(0, 0, 0, H);
    band.setColorAt(0, kBandTop.lighter(115));
    band.setColorAt(0.5, kBandTop);
    band.setColorAt(1, kBandBottom);
    p.setClipPath(shape);
    p.fillRect(QRect(0, 0, W, H), band);
    p.setClipping(false);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kEdge, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.5, 0.5, W - 1, H - 1), 6, 6);
    const QPixmap logo = LogoPicture();
    p.drawPixmap(QRect(3, 18, 12, 12), logo);
    p.drawPixmap(QRect(W - 16, 18, 12, 12), logo);
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    for (int y = 12; y < H - 10; y += 6)
        p.drawLine(QPointF(19.5, y + 0.5), QPointF(W - 19.5, y + 0.5));
    p.end();
    SnapToKey(img);
    return QPixmap::fromImage(std::move(img));
}

}  // namespace mainpic
