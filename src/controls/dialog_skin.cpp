/*
 * Draws the pictures of the dialog frame with QPainter, afresh on each call. The skin is a QImage
 * so that its corner pixels can be set one by one to the exact colour key; the close pictures,
 * logo and icon are antialiased on transparent pixmaps and blend with what lies beneath. The skin
 * has to fit the slicing in SkinFramePieces: its title band lies within the top slice and its
 * round corners within the corner slices, which are not stretched.
 */
#include "controls/dialog_skin.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace qvskin {

namespace {

const QColor kBorder(0x23, 0x5A, 0x92);     // outer frame line
const QColor kInnerLine(0xC6, 0xD9, 0xEC);  // soft line inside the frame, below the band
const QColor kBandTop(0x5A, 0x9B, 0xD8);
const QColor kBandBottom(0x2B, 0x68, 0xAB);
const QColor kBandShine(0x8C, 0xBE, 0xEC);  // first row under the frame line
const QColor kBandFoot(0x1E, 0x52, 0x8A);   // last row of the band
// Must stay below the 19-pixel width of the smallest corner slices, or key pixels would get into a
// stretched edge.
constexpr int kRadius = 6;

// Cuts the four corners round: pixels outside a circle of kRadius become the colour key,
// pixels on its rim the frame colour. No anti-aliasing, so the key stays exact.
void RoundCorners(QImage& img)
{
    const int w = img.width(), h = img.height();
    const QRgb key = ColorKey().rgb();
    const QRgb rim = kBorder.rgb();
    for (int y = 0; y < kRadius; ++y) {
        for (int x = 0; x < kRadius; ++x) {
            // Distances run from pixel centres to the point (6, 6): pixel (0, 0) is 7.78 away and
            // becomes key, (2, 2) is 4.95 away and becomes rim, (3, 3) is 3.54 away and keeps its
            // colour.
            double dx = kRadius - (x + 0.5), dy = kRadius - (y + 0.5);
            double d = std::sqrt(dx * dx + dy * dy);
            QRgb c = 0;
            bool set = true;
            if (d > kRadius)
                c = key;
            else if (d > kRadius - 1.2)
                c = rim;
            else
                set = false;
            if (!set)
                continue;
            // One corner is computed and mirrored into the other three.
            img.setPixel(x, y, c);
            img.setPixel(w - 1 - x, y, c);
            img.setPixel(x, h - 1 - y, c);
            img.setPixel(w - 1 - x, h - 1 - y, c);
        }
    }
}

QPixmap Transparent(int w, int h)
{
    QPixmap pm(w, h);
    // A new pixmap has undefined content; this fill clears it and gives it an alpha channel.
    pm.fill(Qt::transparent);
    return pm;
}

}  // namespace

QImage DialogSkinImage()
{
    const int w = kSkinWidth, h = kSkinHeight;
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(DialogBackColor());
    {
        QPainter p(&img);
        // Title band: a vertical gradient with a light first row and a dark foot row.
        QLinearGradient band(0, 1, 0, kTitleBandHeight);
        band.setColorAt(0.0, kBandTop);
        band.setColorAt(1.0, kBandBottom);
        // Covers rows 1 to 29; the next two fills then replace its first and last row, so they
        // must come after it.
        p.fillRect(QRect(1, 1, w - 2, kTitleBandHeight - 1), band);
        p.fillRect(QRect(1, 1, w - 2, 1), kBandShine);
        p.fillRect(QRect(1, kTitleBandHeight - 1, w - 2, 1), kBandFoot);
        // A soft shadow under the band fading into the background.
        for (int i = 0; i < 5; ++i) {
            QColor c = DialogBackColor();
            // Runs from 5/6 down to 1/6, so red goes from 219 in the first row to 244 in the
            // fifth, close to the background's 251.
            double t = (5 - i) / 6.0;
            c.setRgb(int(c.red() + (0xD5 - c.red()) * t), int(c.green() + (0xE3 - c.green()) * t),
                     int(c.blue() + (0xF1 - c.blue()) * t));
            p.fillRect(QRect(2, kTitleBandHeight + i, w - 4, 1), c);
        }
        // Inner line along the body's sides and bottom.
        p.fillRect(QRect(1, kTitleBandHeight, 1, h - kTitleBandHeight - 1), kInnerLine);
        p.fillRect(QRect(w - 2, kTitleBandHeight, 1, h - kTitleBandHeight - 1), kInnerLine);
        p.fillRect(QRect(1, h - 2, w - 2, 1), kInnerLine);
        // Outer frame line.
        p.fillRect(QRect(0, 0, w, 1), kBorder);
        p.fillRect(QRect(0, h - 1, w, 1), kBorder);
        p.fillRect(QRect(0, 0, 1, h), kBorder);
        p.fillRect(QRect(w - 1, 0, 1, h), kBorder);
    }
    // Comes after the frame lines, whose square corners it replaces, and after the painter's scope
    // has ended, since it writes pixels directly.
    RoundCorners(img);
    return img;
}

QPixmap DialogSkinPicture()
{
    // A QPixmap needs a running QGuiApplication; the QImage form can be had without one.
    return QPixmap::fromImage(DialogSkinImage());
}

QPixmap DialogClosePicture(int look)
{
    const bool pressed = look == 3;
    const bool hover = look == 2;
    // The pressed picture is one pixel wider, so a label showing these must be resized with each
    // change.
    const int w = pressed ? 27 : 26, h = 17;
    QPixmap pm = Transparent(w, h);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A tab hanging from the frame line, with rounded lower corners.
    QPainterPath tab;
    const double r = 4;
    // Half-pixel coordinates centre the one-pixel pen on whole pixels and keep the outline sharp
    // at the sides and bottom. The top lies on the picture's edge, where half the line is cut off.
    tab.moveTo(0.5, 0);
    tab.lineTo(w - 0.5, 0);
    tab.lineTo(w - 0.5, h - 0.5 - r);
    tab.quadTo(w - 0.5, h - 0.5, w - 0.5 - r, h - 0.5);
    tab.lineTo(0.5 + r, h - 0.5);
    tab.quadTo(0.5, h - 0.5, 0.5, h - 0.5 - r);
    tab.closeSubpath();
    QLinearGradient fill(0, 0, 0, h);
    if (pressed) {
        fill.setColorAt(0, QColor(0x9E, 0x1B, 0x14));
        fill.setColorAt(1, QColor(0xC4, 0x2F, 0x24));
    } else if (hover) {
        fill.setColorAt(0, QColor(0xF2, 0x6B, 0x5B));
        fill.setColorAt(1, QColor(0xD4, 0x35, 0x28));
    } else {
        fill.setColorAt(0, QColor(0x4C, 0x86, 0xC2));
        fill.setColorAt(1, QColor(0x33, 0x6D, 0xAD));
    }
    p.setBrush(fill);
    p.setPen(QPen(pressed ? QColor(0x6E, 0x12, 0x0D) : hover ? QColor(0x9C, 0x22, 0x18) : QColor(0x1E, 0x4F, 0x85), 1));
    p.drawPath(tab);
    // The cross.
    const double cx = w / 2.0 + (pressed ? 0.5 : 0), cy = h / 2.0 - 0.5 + (pressed ? 0.5 : 0);
    const double s = 3.5;
    p.setPen(QPen(QColor(255, 255, 255), 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(cx - s, cy - s), QPointF(cx + s, cy + s));
    p.drawLine(QPointF(cx - s, cy + s), QPointF(cx + s, cy - s));
    return pm;
}

QPixmap DialogLogoPicture()
{
    QPixmap pm = Transparent(16, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A speech bubble with three dots: the program answers chats.
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(1, 1.5, 14, 10), 3.5, 3.5);
    QPainterPath tail;
    tail.moveTo(4, 10);
    tail.lineTo(3.5, 14.5);
    tail.lineTo(8.5, 10.5);
    tail.closeSubpath();
    // United into one path, so the outline runs round both shapes and no line crosses where the
    // tail joins.
    bubble = bubble.united(tail);
    QLinearGradient g(0, 1, 0, 14);
    g.setColorAt(0, QColor(0xFF, 0xD1, 0x66));
    g.setColorAt(1, QColor(0xF5, 0x9A, 0x1E));
    p.setBrush(g);
    p.setPen(QPen(QColor(0xB8, 0x66, 0x0B), 1));
    p.drawPath(bubble);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255));
    // The centres fall at x = 4.8, 8 and 11.2, evenly about the bubble's middle.
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(4.8 + i * 3.2, 6.6), 1.15, 1.15);
    return pm;
}

QPixmap DialogInfoIcon()
{
    QPixmap pm = Transparent(32, 32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The centre lies up and left of the circle's own (16, 16), so the light seems to come from
    // there.
    QRadialGradient g(QPointF(12, 10), 20);
    g.setColorAt(0, QColor(0x7C, 0xC0, 0xF5));
    g.setColorAt(1, QColor(0x1C, 0x6F, 0xC4));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x14, 0x55, 0x9A), 1.2));
    p.drawEllipse(QRectF(2, 2, 28, 28));
    // The letter is built from overlapping white shapes; without a pen no outlines show where they
    // meet.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(QPointF(16, 9.5), 2.3, 2.3);
    p.drawRoundedRect(QRectF(14, 13.5, 4, 11.5), 1.2, 1.2);
    p.drawRect(QRectF(12.5, 13.5, 3, 2));
    p.drawRect(QRectF(12.5, 23, 7, 2));
    return pm;
}

}  // namespace qvskin
