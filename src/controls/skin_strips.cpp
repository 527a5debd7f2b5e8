/*
 * Paints the button, check-box and option-button pictures in memory and cuts them into cells, and
 * translates Qt pointer shapes, buttons, modifiers and keys to and from the numbers the controls
 * use. Each strip is painted by its Make function on the first call of its accessor, then kept in
 * a static PictureClip that later calls share. The painters place every state at the offset where
 * PictureClip::cell looks for it, so strip size, cell order and the row and column counts given to
 * the accessors must change together.
 */
#include "controls/skin_strips.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

#include "platform/vk_codes.h"

// ---------------------------------------------------------------------------------------------
// PictureClip

PictureClip::PictureClip(QImage picture, int rows, int cols)
    : m_picture(std::move(picture)), m_rows(qMax(rows, 0)), m_cols(qMax(cols, 0))
{}

QSize PictureClip::cellSize() const
{
    // Guards the divisions below against a clip with no rows or columns.
    if (m_rows <= 0 || m_cols <= 0)
        return {};
    // Whole-number division: pixels left over at the right or bottom edge belong to no cell.
    return {m_picture.width() / m_cols, m_picture.height() / m_rows};
}

QImage PictureClip::cell(int n) const
{
    // With no rows or columns cellCount is 0, so every n is turned away here and the divisions by
    // m_cols below never see zero.
    if (n < 0 || n >= cellCount() || m_picture.isNull())
        return {};
    const QSize s = cellSize();
    // Cell 3 of the 5-column button strip starts at x = 3 * 18 = 54, y = 0; cell 6 of the 1-column
    // check-box strip starts at x = 0, y = 6 * 13 = 78.
    return m_picture.copy((n % m_cols) * s.width(), (n / m_cols) * s.height(), s.width(), s.height());
}

// ---------------------------------------------------------------------------------------------
// Drawing helpers for the strips

namespace {

// Linear mix of two colours, alpha included: t = 0 gives a, t = 1 gives b, and a t outside that
// range is clamped.
QColor Mix(const QColor& a, const QColor& b, double t)
{
    t = qBound(0.0, t, 1.0);
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// Replaces the pixel, alpha and all, without blending; a position outside the image is ignored.
void Put(QImage& img, int x, int y, const QColor& c)
{
    if (x >= 0 && y >= 0 && x < img.width() && y < img.height())
        img.setPixelColor(x, y, c);
}

// Source-over blend of c onto the pixel.
void Blend(QImage& img, int x, int y, const QColor& c)
{
    // Read before Put checks the bounds, so x and y must lie inside the image.
    const QColor under = img.pixelColor(x, y);
    // A fully transparent pixel has no colour worth mixing in, so c is stored with its own alpha.
    if (under.alpha() == 0) {
        Put(img, x, y, c);
        return;
    }
    QColor top = c;
    // Mix also interpolates alpha; an opaque top lets c's alpha serve purely as the colour weight,
    // and the resulting alpha is then set to the larger of the two.
    top.setAlpha(255);
    QColor out = Mix(under, top, c.alphaF());
    out.setAlpha(qMax(under.alpha(), c.alpha()));
    Put(img, x, y, out);
}

// One band ring of a button cell: its top row, bottom row and the side columns that shade
// from sideTop to sideBottom.
struct Ring {
    QColor top, bottom, sideTop, sideBottom;
};

// The colours of one button state. DrawFaceCell uses them from the inside out: fill, rings,
// border.
struct FaceLook {
    QColor border;
    Ring ring1, ring2;  // 1 and 2 pixels in from the edge
    QColor fillTop, fillBottom;
};

// Draws one 18 x 21 face cell with its left edge at x0.
void DrawFaceCell(QImage& img, int x0, const FaceLook& f)
{
    constexpr int W = 18, H = 21;
    // Fill.
    for (int y = 3; y < H - 3; ++y) {
        // Rows 3 to 17 are filled, so the divisor 14 makes the first row exactly fillTop and the
        // last exactly fillBottom.
        const QColor c = Mix(f.fillTop, f.fillBottom, double(y - 3) / (H - 7));
        for (int x = 3; x < W - 3; ++x)
            Put(img, x0 + x, y, c);
    }
    // The two band rings.
    const Ring* rings[2] = {&f.ring1, &f.ring2};
    for (int r = 1; r <= 2; ++r) {
        const Ring& ring = *rings[r - 1];
        for (int x = r; x < W - r; ++x) {
            Put(img, x0 + x, r, ring.top);
            Put(img, x0 + x, H - 1 - r, ring.bottom);
        }
        // The sides start one row below the ring's top row and stop one above its bottom row,
        // leaving the corners to those rows. For r = 1 they run from y = 2 to 18 and the divisor
        // is 16, so the shade again spans 0 to 1.
        for (int y = r + 1; y < H - 1 - r; ++y) {
            const QColor c = Mix(ring.sideTop, ring.sideBottom, double(y - r - 1) / (H - 2 * r - 3));
            Put(img, x0 + r, y, c);
            Put(img, x0 + W - 1 - r, y, c);
        }
    }
    // Border with rounded corners.
    for (int x = 2; x < W - 2; ++x) {
        Put(img, x0 + x, 0, f.border);
        Put(img, x0 + x, H - 1, f.border);
    }
    for (int y = 2; y < H - 2; ++y) {
        Put(img, x0, y, f.border);
        Put(img, x0 + W - 1, y, f.border);
    }
    QColor soft = f.border;
    soft.setAlpha(120);
    QColor inner = f.border;
    inner.setAlpha(190);
    const int cx[2] = {0, W - 1}, cy[2] = {0, H - 1};
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            const int x = cx[i], y = cy[j];
            // dx and dy point from the corner into the cell.
            const int dx = i == 0 ? 1 : -1, dy = j == 0 ? 1 : -1;
            Put(img, x0 + x, y, Qt::transparent);
            Put(img, x0 + x + dx, y, soft);
            Put(img, x0 + x, y + dy, soft);
            // Must come after the rings: the border colour is laid over the ring pixel already
            // there at 190/255, about three quarters, which softens the inside of the curve.
            Blend(img, x0 + x + dx, y + dy, inner);
        }
    }
}

QImage MakeCmdButtonStrip()
{
    // Five cells of 18 pixels make 90. The alpha channel is needed for the transparent corners and
    // the half-transparent pixels beside them.
    QImage img(90, 21, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    const QColor blue(0, 60, 116);
    const QColor white(255, 255, 255);
    const Ring plain1{white, QColor(214, 208, 197), QColor(254, 254, 253), QColor(226, 223, 214)};
    const Ring plain2{QColor(252, 252, 251), QColor(226, 222, 213), QColor(250, 250, 248), QColor(232, 230, 222)};
    const QColor fillTop(255, 255, 255), fillBottom(234, 232, 224);

    // 0 normal
    DrawFaceCell(img, 0, {blue, plain1, plain2, fillTop, fillBottom});
    // 1 pressed: darker grey, shadowed top and left
    DrawFaceCell(img, 18,
                 {blue,
                  {QColor(193, 189, 178), QColor(238, 236, 229), QColor(205, 201, 191), QColor(226, 223, 214)},
                  {QColor(208, 205, 196), QColor(232, 230, 222), QColor(215, 212, 203), QColor(227, 225, 217)},
                  QColor(222, 220, 211),
                  QColor(230, 228, 220)});
    // 2 disabled: pale border, flat pale fill
    const QColor pale(245, 244, 234);
    // Equal colours at both ends of each shade make Mix return the same colour throughout, hence a
    // flat face.
    DrawFaceCell(img, 36, {QColor(201, 199, 186), {pale, pale, pale, pale}, {pale, pale, pale, pale}, pale, pale});
    // 3 hover: orange band
    DrawFaceCell(img, 54,
                 {blue,
                  {QColor(255, 240, 207), QColor(229, 151, 0), QColor(253, 216, 137), QColor(238, 166, 26)},
                  {QColor(253, 216, 137), QColor(248, 179, 48), QColor(251, 202, 100), QColor(248, 179, 48)},
                  fillTop,
                  fillBottom});
    // 4 focused: light blue band
    DrawFaceCell(img, 72,
                 {blue,
                  {QColor(206, 231, 255), QColor(105, 130, 238), QColor(188, 212, 246), QColor(122, 150, 232)},
                  {QColor(188, 212, 246), QColor(137, 173, 228), QColor(169, 196, 242), QColor(137, 173, 228)},
                  fillTop,
                  fillBottom});
    return img;
}

// The 7 x 7 tick of a checked box.
constexpr const char* kTick[7] = {
    "......X", ".....XX", "X...XXX", "XX.XXX.", "XXXXX..", ".XXX...", "..X....",
};

// Paints each cell as interior, hover band, mark and frame, in that order, so the mark lies over
// the shading.
QImage MakeCheckBoxStrip()
{
    QImage img(13, 156, QImage::Format_RGB32);
    img.fill(Qt::white);
    const QColor frame(24, 82, 132), frameOff(206, 206, 189), green(33, 165, 33);
    const QColor orange(255, 189, 66), orangeLight(254, 223, 156);
    for (int value = 0; value < 3; ++value) {
        for (int look = 0; look < 4; ++look) {
            // Checked and pressed is value 1, look 2: cell 6, starting at row 78.
            const int y0 = 13 * (4 * value + look);
            const bool disabled = look == 3;
            // Interior: a light diagonal shade, darker when pressed, white when disabled.
            QColor from(220, 220, 215), to(255, 255, 255);
            if (look == 2) {
                from = QColor(176, 176, 167);
                to = QColor(227, 226, 219);
            }
            // x + y - 2 runs from 0 at the top left pixel (1, 1) to 20 at the bottom right (11,
            // 11), so the shade reaches both end colours.
            for (int y = 1; y < 12; ++y) {
                for (int x = 1; x < 12; ++x)
                    Put(img, x, y0 + y, disabled ? QColor(Qt::white) : Mix(from, to, (x + y - 2) / 20.0));
            }
            if (look == 1) {
                for (int i = 1; i < 12; ++i) {
                    for (int r = 1; r <= 2; ++r) {
                        const QColor c = r == 1 ? orangeLight : orange;
                        // Ring r is a square from r to 12 - r; without this test the orange ring's
                        // lines would run out into the pale ring around it.
                        if (i >= r && i <= 12 - r) {
                            Put(img, i, y0 + r, c);
                            Put(img, i, y0 + 12 - r, c);
                            Put(img, r, y0 + i, c);
                            Put(img, 12 - r, y0 + i, c);
                        }
                    }
                }
            }
            const QColor mark = disabled ? frameOff : green;
            if (value == 1) {
                for (int y = 0; y < 7; ++y)
                    for (int x = 0; x < 7; ++x)
                        if (kTick[y][x] == 'X')
                            Put(img, 3 + x, y0 + 3 + y, mark);
            } else if (value == 2) {
                // The mixed mark fills the same 7 x 7 square, pixels 3 to 9, that the tick is
                // drawn in.
                for (int y = 3; y < 10; ++y)
                    for (int x = 3; x < 10; ++x)
                        Put(img, x, y0 + y, mark);
            }
            const QColor f = disabled ? frameOff : frame;
            for (int i = 0; i < 13; ++i) {
                Put(img, i, y0, f);
                Put(img, i, y0 + 12, f);
                Put(img, 0, y0 + i, f);
                Put(img, 12, y0 + i, f);
            }
        }
    }
    return img;
}

QImage MakeRadioStrip()
{
    QImage img(13, 104, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the antialiased edges blend with whatever lies
    // beneath; the corners are not painted at all.
    img.fill(Qt::transparent);
    const QColor ring(28, 81, 128), ringOff(206, 206, 189), green(33, 165, 33);
    const QColor orange(255, 189, 66), orangeLight(254, 223, 156);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int value = 0; value < 2; ++value) {
        for (int look = 0; look < 4; ++look) {
            const qreal y0 = 13 * (4 * value + look);
            const bool disabled = look == 3;
            // With a pen 1 wide the outline covers exactly 0 to 13 in both directions, so it fills
            // the cell without spilling into its neighbours.
            const QRectF outer(0.5, y0 + 0.5, 12, 12);
            QLinearGradient g(outer.topLeft(), outer.bottomRight());
            if (disabled) {
                g.setColorAt(0, Qt::white);
                g.setColorAt(1, Qt::white);
            } else if (look == 2) {
                g.setColorAt(0, QColor(176, 176, 167));
                g.setColorAt(1, QColor(227, 226, 219));
            } else {
                g.setColorAt(0, QColor(220, 220, 215));
                g.setColorAt(1, Qt::white);
            }
            // Pen and brush are set anew for each cell because the hover and dot steps below leave
            // their own behind.
            p.setPen(QPen(disabled ? ringOff : ring, 1));
            p.setBrush(g);
            p.drawEllipse(outer);
            if (look == 1) {
                // Outlines only: a brush still set would let the second ellipse paint over the
                // inner part of the orange ring. Here orange lies outside and the pale ring
                // inside, the reverse of the check box.
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(orange, 1.2));
                p.drawEllipse(QRectF(1.7, y0 + 1.7, 9.6, 9.6));
                p.setPen(QPen(orangeLight, 1));
                p.drawEllipse(QRectF(2.7, y0 + 2.7, 7.6, 7.6));
            }
            if (value == 1) {
                // The gradient's centre at 5.8 is up and left of the dot's own centre at 6.5,
                // which puts the highlight off centre; a disabled dot gets one colour at both
                // stops and stays flat.
                QRadialGradient dot(QPointF(5.8, y0 + 5.8), 3.5);
                const QColor c = disabled ? ringOff : green;
                dot.setColorAt(0, disabled ? c : c.lighter(150));
                dot.setColorAt(1, c);
                p.setPen(Qt::NoPen);
                p.setBrush(dot);
                p.drawEllipse(QRectF(3.5, y0 + 3.5, 6, 6));
            }
        }
    }
    return img;
}

}  // namespace

const PictureClip& CmdButtonFaces()
{
    // Built once, on the first call; the reference stays valid until the program's static objects
    // are destroyed.
    static const PictureClip clip(MakeCmdButtonStrip(), 1, 5);
    return clip;
}

const PictureClip& CheckBoxPictures()
{
    // One column, so the cell number 4 x value + look is also the row.
    static const PictureClip clip(MakeCheckBoxStrip(), 12, 1);
    return clip;
}

const PictureClip& RadioButtonPictures()
{
    static const PictureClip clip(MakeRadioStrip(), 8, 1);
    return clip;
}

// ---------------------------------------------------------------------------------------------
// Pointers and event codes

bool IsPointerShape(int code)
{
    return (code >= 0 && code <= 15) || code == 99;
}

void ApplyPointerShape(QWidget* w, int code, const QPixmap& picture)
{
    // Entry 0 is never read: code 0 takes the unsetCursor branch below, where the widget falls
    // back to its parent's pointer.
    static const Qt::CursorShape kShapes[16] = {
        Qt::ArrowCursor,     Qt::ArrowCursor,   Qt::CrossCursor,     Qt::IBeamCursor,
        Qt::ArrowCursor,     Qt::SizeAllCursor, Qt::SizeBDiagCursor, Qt::SizeVerCursor,
        Qt::SizeFDiagCursor, Qt::SizeHorCursor, Qt::UpArrowCursor,   Qt::WaitCursor,
        Qt::ForbiddenCursor, Qt::BusyCursor,    Qt::WhatsThisCursor, Qt::SizeAllCursor,
    };
    if (code == 99 && !picture.isNull())
        w->setCursor(QCursor(picture));
    else if (code > 0 && code <= 15)
        w->setCursor(kShapes[code]);
    else
        w->unsetCursor();
}

// The codes add up: left and right held together give 3. The wheel control's Keys use other
// numbers.
int PointerButtonCode(Qt::MouseButtons buttons)
{
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
           (buttons & Qt::MiddleButton ? 4 : 0);
}

// Ctrl with Alt gives 6; other modifiers add nothing.
int ShiftCode(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

// The control's own font is not consulted, so one set on it earlier does not influence the result.
QFont AmbientFont(const QWidget* w)
{
    return w->parentWidget() ? w->parentWidget()->font() : QApplication::font();
}

int KeyCodeOf(const QKeyEvent* e)
{
    return qv::VkFromQtKey(e->key(), e->modifiers());
}
