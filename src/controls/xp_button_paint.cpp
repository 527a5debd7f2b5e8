/*
 * Draws a button's parts into an image and works out the geometry they need. The hand-drawn shapes
 * on Canvas all end in Pixel, which clips, while ellipse, gradient and copy go through QPainter.
 * The free functions keep no state: they turn sizes, a type and a caption into a region,
 * rectangles or an access key, and take text measuring as a callback. LayoutCaption has to run
 * before PlacePicture, which sets the picture beside the caption rectangle. In an Edges rectangle,
 * right and bottom lie just outside.
 */
#include "controls/xp_button_paint.h"

#include <QLinearGradient>
#include <QPainter>
#include <cmath>
#include <cstdlib>

namespace xpbutton {

// ---------------------------------------------------------------------------------------------
// Canvas

void Canvas::Pixel(int x, int y, OleColor colour)
{
    // Clipping here lets the callers run past the image, as a bevel with a positive inset does.
    if (x >= 0 && y >= 0 && x < m_img.width() && y < m_img.height())
        m_img.setPixel(x, y, ToRgb(colour));
}

void Canvas::Rect(int x, int y, int width, int height, OleColor colour, bool frameOnly)
{
    if (width <= 0 || height <= 0)
        return;
    const int right = x + width, bottom = y + height;
    for (int row = y; row < bottom; ++row) {
        // With frameOnly, the first and last rows are filled whole and the rows between get only
        // their two end pixels, giving a border one pixel thick.
        const bool edgeRow = row == y || row == bottom - 1;
        for (int col = x; col < right; ++col)
            if (!frameOnly || edgeRow || col == x || col == right - 1)
                Pixel(col, row, colour);
    }
}

void Canvas::Line(int x1, int y1, int x2, int y2, OleColor colour)
{
    // Bresenham from the start point; the end point is left out.
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1, y = y1;
    // From (0, 0) to (3, 1) this sets (0, 0), (1, 0) and (2, 1). Leaving out the end lets joined
    // lines share a corner without painting it twice; equal points draw nothing.
    while (x != x2 || y != y2) {
        Pixel(x, y, colour);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void Canvas::Bevel(OleColor light, OleColor dark, OleColor innerLight, OleColor innerDark, int inset, bool singleOnly)
{
    // A negative inset moves all four sides inwards: -2 on a 10 by 20 image gives left and top 2,
    // right 7 and bottom 17.
    const int a = std::abs(inset);
    const int b = H() - 1 + inset;  // bottom row
    const int r = W() - 1 + inset;  // right column
    QPoint at(a, b);
    auto lineTo = [&](int x, int y, OleColor c) {
        Line(at.x(), at.y(), x, y, c);
        at = QPoint(x, y);
    };
    // The path runs from bottom left up, across the top, down the right and back. As a line omits
    // its end, each corner takes the colour of the line that leaves it, so the top right one is
    // dark.
    lineTo(a, a, light);
    lineTo(r, a, light);
    lineTo(r, b, dark);
    // One column further than the corner, so that the bottom-left pixel, first painted light, is
    // painted over dark.
    lineTo(a - 1, b, dark);
    at = QPoint(a + 1, b - 1);
    if (singleOnly)
        return;
    // The same circuit one pixel further in, again ending one column past its corner.
    lineTo(a + 1, a + 1, innerLight);
    lineTo(r - 1, a + 1, innerLight);
    lineTo(r - 1, b - 1, innerDark);
    lineTo(a, b - 1, innerDark);
}

void Canvas::Ellipse(int x, int y, int width, int height, OleColor pen, OleColor brush)
{
    QPainter p(&m_img);
    // Without smoothing, only the pen and brush colours appear, with no mixed edge pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(ToRgb(pen)), 2));
    p.setBrush(QColor(ToRgb(brush)));
    p.drawEllipse(QRect(x, y, width - 1, height - 1));
}

void Canvas::Gradient(int x1, int y1, int x2, int y2, OleColor colour1, OleColor colour2, bool horizontal)
{
    if (x2 <= x1 || y2 <= y1)
        return;
    // Pixel centres: column x1 takes colour1 and column x2 (just outside) colour2.
    QLinearGradient g = horizontal ? QLinearGradient(x1 + 0.5, 0, x2 + 0.5, 0) : QLinearGradient(0, y1 + 0.5, 0, y2 + 0.5);
    // The second colour is approached but not reached: over four columns the shares of it are 0,
    // 1/4, 2/4 and 3/4.
    g.setColorAt(0, QColor(ToRgb(colour1)));
    g.setColorAt(1, QColor(ToRgb(colour2)));
    QPainter p(&m_img);
    p.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), g);
}

void Canvas::FocusFrame(const Edges& r, OleColor colour)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    // Dots fall where x + y has the parity of the top-left corner, so that corner is always set
    // and the pattern keeps its rhythm round the others. From (4, 4), the top row gets 4, 6, 8 and
    // so on.
    const int parity = (r.left + r.top) & 1;
    auto dot = [&](int x, int y) {
        if (((x + y) & 1) == parity)
            Pixel(x, y, colour);
    };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        dot(x, r.bottom - 1);
    }
    for (int y = r.top; y < r.bottom; ++y) {
        dot(r.left, y);
        dot(r.right - 1, y);
    }
}

void Canvas::Copy(const QImage& source, int width, int height)
{
    if (source.isNull())
        return;
    QPainter p(&m_img);
    // Source mode replaces the pixels, alpha included, instead of blending. The picture is not
    // scaled; only its top-left width by height part is taken.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), source, QRect(0, 0, width, height));
}

// ---------------------------------------------------------------------------------------------
// Shape and focus rectangle

QRegion ButtonRegion(int buttonType, int W, int H)
{
    if (W <= 0 || H <= 0)
        return QRegion();
    if (buttonType == Oval)
        return QRegion(0, 0, W, H, QRegion::Ellipse);
    QRegion region(0, 0, W, H);
    // Removes a strip one row high; the coordinates must suit the current size, as the corners are
    // counted from W and H.
    auto cut = [&region](int x, int y, int w = 1) { region -= QRegion(x, y, w, 1); };
    switch (buttonType) {
    case Framed3D:
    case Gloss:
        cut(0, 0);
        cut(W - 1, 0);
        cut(0, H - 1);
        cut(W - 1, H - 1);
        break;
    case SoftFramed:
        // Only the bottom-left and top-right corners go; the other two stay square.
        cut(0, H - 1);
        cut(W - 1, 0);
        break;
    case ShadedBlue:
    case Rounded3D:
        // Each corner loses three pixels, two in the outer row and one in the next, which gives a
        // stepped rounding.
        cut(0, 0, 2);
        cut(0, 1);
        cut(W - 2, 0, 2);
        cut(W - 1, 1);
        cut(0, H - 1, 2);
        cut(0, H - 2);
        cut(W - 2, H - 1, 2);
        cut(W - 1, H - 2);
        break;
    default: break;
    }
    return region;
}

Edges FocusRectFor(int buttonType, int W, int H)
{
    Edges r{0, 0, W, H};
    int inset = 4;
    // The range test relies on the order of the type constants: a type added between Thin3D and
    // Oval would take this inset too.
    if (buttonType >= Thin3D && buttonType <= Oval)
        inset = 3;
    else if (buttonType == Gloss)
        inset = 5;
    // For Gloss at 80 by 24 this gives 5, 5, 75, 19, then 6, 6, 76, 20 after the shift. On a tiny
    // button the edges can cross, and FocusFrame then draws nothing.
    r = {r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
    if (buttonType == Gloss)
        r = r.Moved(1, 1);
    return r;
}

// ---------------------------------------------------------------------------------------------
// Access key

QString AccessKeyOf(const QString& caption)
{
    if (caption.size() < 2)
        return {};
    const qsizetype p = caption.indexOf(QLatin1Char('&'));
    if (p < 0 || p == caption.size() - 1)
        return {};
    // A doubled ampersand stands for a literal one, so the search goes on behind it: "Save &&
    // &Exit" gives "e". If the next one found is doubled as well, there is no key.
    if (caption.at(p + 1) != QLatin1Char('&'))
        return caption.mid(p + 1, 1).toLower();
    const qsizetype q = caption.indexOf(QLatin1Char('&'), p + 2);
    if (q < 0 || q == caption.size() - 1)
        return {};
    if (caption.at(q + 1) != QLatin1Char('&'))
        return caption.mid(q + 1, 1).toLower();
    return {};
}

// ---------------------------------------------------------------------------------------------
// Caption and picture layout

bool LayoutCaption(int W, int H, QSize pic, int picturePosition, const std::function<Edges(Edges)>& measure,
                   CaptionPlace& place)
{
    const int pw = pic.width(), ph = pic.height();
    Edges r;
    // The starting box leaves out the strip the picture needs, so the text wraps within what
    // remains. An unknown position returns before place is touched.
    switch (picturePosition) {
    case 0: r = {pw + 1, 1, W - 2, H - 2}; break;
    case 1: r = {1, 1, W - 2 - pw, H - 2}; break;
    case 2: r = {1, ph + 1, W - 2, H - 2}; break;
    case 3: r = {1, 1, W - 2, H - 2 - ph}; break;
    case 4: r = {1, 1, W - 2, H - 2}; break;
    default: return false;
    }
    // The measured box keeps its top-left corner and shrinks to the text; the shift below then
    // centres it.
    r = measure(r);
    place.width = r.right - r.left;
    place.height = r.bottom - r.top;
    int dx = (W - r.right) / 2, dy = (H - r.bottom) / 2;  // C++ division truncates toward zero
    // The picture and a gap of 4 count as part of the width to centre. With W 100, a picture 16
    // wide and text 40 wide, the text moves from 1..41 by 19 to 20..60; PlacePicture then starts
    // the picture at 64, leaving 20 on both sides.
    if (picturePosition == 1)
        dx = (W - r.right - pw - 4) / 2;
    else if (picturePosition == 3)
        dy = (H - r.bottom - ph - 4) / 2;
    place.rect = r.Moved(dx, dy);
    place.rectDown = place.rect.Moved(1, 1);
    return true;
}

std::optional<QPoint> PlacePicture(int W, int H, QSize pic, int picturePosition, const QString& caption,
                                   const Edges& captionRect)
{
    const int pw = pic.width(), ph = pic.height();
    // A caption of blanks alone counts as none here, so the picture takes the middle whatever its
    // position setting.
    if (caption.trimmed().isEmpty() || picturePosition == 4)
        return QPoint((W - pw) / 2, (H - ph) / 2);
    switch (picturePosition) {
    case 0: return QPoint(captionRect.left - pw - 4, (H - ph) / 2);
    case 1: return QPoint(captionRect.right + 4, (H - ph) / 2);
    case 2: return QPoint((W - pw) / 2, captionRect.top - ph - 2);
    case 3: return QPoint((W - pw) / 2, captionRect.bottom + 2);
    default: return std::nullopt;
    }
}

// ---------------------------------------------------------------------------------------------
// Compositor

QImage PictureOnMask(const QImage& picture, int width, int height, OleColor maskFill)
{
    QImage img(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
    // A zero side makes a null image, which must not be given to a painter.
    if (img.isNull())
        return img;
    // The result has no alpha, so see-through parts of the picture take on this colour;
    // BlendPicture can skip them when given the same colour as its mask.
    img.fill(QColor(ToRgb(maskFill)));
    QPainter p(&img);
    p.drawImage(0, 0, picture);
    return img;
}

void BlendPicture(QImage& target, int x, int y, int width, int height, const QImage& picture, OleColor mask,
                  bool useMaskColor, OleColor fill, bool darkOnly, bool greyscale, bool blend)
{
    // A negative size asks for the picture's own, while zero draws nothing.
    if (width < 0)
        width = picture.width();
    if (height < 0)
        height = picture.height();
    if (width == 0 || height == 0)
        return;
    // No colour equals -1 once widened to 64 bits, so without a mask colour the test below never
    // skips a pixel.
    const qint64 maskKey = useMaskColor ? qint64(mask) : -1;
    const bool hasFill = fill != kNoColour && !(fill & 0x80000000u);
    const QRgb fillRgb = ToRgb(fill);
    for (int row = 0; row < height; ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= target.height())
            continue;
        for (int col = 0; col < width; ++col) {
            const int tx = x + col;
            if (tx < 0 || tx >= target.width())
                continue;
            // An area larger than the picture reads as black beyond its edge, and that black is
            // masked or drawn like any other pixel.
            const QRgb p = col < picture.width() && row < picture.height() ? picture.pixel(col, row) : qRgb(0, 0, 0);
            if (qint64(FromRgb(p)) == maskKey)
                continue;
            const QRgb b = target.pixel(tx, ty);
            QRgb out;
            // The modes exclude each other in this order: fill, greyscale, blend, plain copy.
            // darkOnly matters only with a fill: 128, 128, 128 sums to 384 and is painted, one
            // step brighter is left out.
            if (hasFill) {
                if (darkOnly && qRed(p) + qGreen(p) + qBlue(p) > 384)
                    continue;
                out = fillRgb;
            } else if (greyscale) {
                // Red is rounded on its own before the sum, which can shift the result: 8, 2, 0
                // gives 2 + 1.18, so 3, where one rounding at the end would give 4.
                const int g = int(std::nearbyint(std::nearbyint(qRed(p) * 0.3) + qGreen(p) * 0.59 + qBlue(p) * 0.11));
                out = qRgb(g, g, g);
            } else if (blend) {
                // Two parts picture to one part target, rounded down: 200 over 50 gives 150.
                out = qRgb((2 * qRed(p) + qRed(b)) / 3, (2 * qGreen(p) + qGreen(b)) / 3, (2 * qBlue(p) + qBlue(b)) / 3);
            } else {
                out = p;
            }
            target.setPixel(tx, ty, out);
        }
    }
}

}  // namespace xpbutton
