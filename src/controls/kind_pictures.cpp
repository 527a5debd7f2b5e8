/*
 * Draws small icons as vector shapes on a 16-unit grid and hands them out by index or by name.
 * GridPainter owns the pixmap and scales its painter, so the drawing functions work in grid units
 * and never see the pixel size. KindPicture looks a name up in two tables: a hit in kImageList
 * becomes an index for ImageListPicture and its switch, a hit in kOwnPictures calls the function
 * stored beside the name. Shapes are painted back to front, so the order of draw calls within a
 * picture matters.
 */
#include "controls/kind_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <cmath>

namespace qvskin {

namespace {

const QColor kOutline(0x40, 0x40, 0x40);

// A painter on a transparent size x size picture, scaled to the 16-unit design grid.
class GridPainter {
public:
    // The pixmap is cleared before the painter begins on it, because its initial content is
    // undefined. With size 32 the scale is 2, so a point at (8, 8) lands on pixel position (16,
    // 16), and pen widths grow by the same factor.
    explicit GridPainter(int size) : m_pm(size, size)
    {
        m_pm.fill(Qt::transparent);
        m_p.begin(&m_pm);
        m_p.setRenderHint(QPainter::Antialiasing);
        m_p.scale(size / 16.0, size / 16.0);
    }
    QPainter& p() { return m_p; }
    // Painting must end before the pixmap is handed out, as copying a pixmap with an active
    // painter on it is not supported cleanly by Qt. Nothing may be drawn through p() afterwards.
    QPixmap done()
    {
        m_p.end();
        return m_pm;
    }

private:
    // Declared before the painter so that it is destroyed after it; a painter must not outlive the
    // surface it paints on.
    QPixmap m_pm;
    QPainter m_p;
};

// A sheet of paper with its upper right corner folded, 3..13 wide and 1..15 high.
QPainterPath SheetPath(double left = 3, double top = 1, double right = 13, double bottom = 15)
{
    // The corner is a straight cut of three units: with the default arguments it runs from (10, 1)
    // to (13, 4). Callers that draw a fold have to use the same three units.
    QPainterPath path;
    path.moveTo(left, top);
    path.lineTo(right - 3, top);
    path.lineTo(right, top + 3);
    path.lineTo(right, bottom);
    path.lineTo(left, bottom);
    path.closeSubpath();
    return path;
}

// The darker tab goes first; the body starts at 4.5 and covers the tab's lower part, which ends at
// 6, so only its top stands out.
void DrawFolder(QPainter& p, const QColor& c)
{
    p.setPen(QPen(kOutline, 0.8));
    p.setBrush(c.darker(115));
    p.drawRoundedRect(QRectF(1, 3, 6, 3), 1, 1);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(1, 4.5, 14, 9.5), 1, 1);
}

// Leaves its pen and brush set on the painter, so a caller that adds lines chooses its own pen
// afterwards.
void DrawSheet(QPainter& p, const QColor& c)
{
    p.setPen(QPen(kOutline, 0.8));
    p.setBrush(c);
    p.drawPath(SheetPath());
}

// Quick phrase: a green speech bubble holding two lines of text.
void DrawPhrase(QPainter& p)
{
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(1, 1.5, 14, 10), 3, 3);
    QPainterPath tail;
    tail.moveTo(3.5, 10.5);
    tail.lineTo(3, 15);
    tail.lineTo(8, 11);
    tail.closeSubpath();
    p.setPen(QPen(QColor(0x1E, 0x7A, 0x45), 0.9));
    p.setBrush(QColor(0x3C, 0xB3, 0x71));
    // Uniting the two paths leaves a single outline. Drawn separately, a line would cross the
    // bubble where the tail joins it.
    p.drawPath(bubble.united(tail));
    p.setPen(QPen(Qt::white, 1.3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 5), QPointF(12, 5));
    p.drawLine(QPointF(4, 8), QPointF(9.5, 8));
}

// Tool: a steel wrench with a red grip, lying from lower left to upper right.
void DrawWrench(QPainter& p)
{
    // The wrench is built upright around the origin, with the centre of its head at (0, 0) and the
    // handle pointing down, and is turned into place at the end.
    QPainterPath handle;
    handle.addRoundedRect(QRectF(-1.6, 0, 3.2, 11.8), 1.6, 1.6);
    QPainterPath head;
    head.addEllipse(QPointF(0, 0), 4.2, 4.2);
    QPainterPath mouth;
    // The slot starts at -5.2, beyond the head's radius of 4.2, so it is open at the top, and it
    // stops at -0.3, just short of the handle.
    mouth.addRect(QRectF(-1.4, -5.2, 2.8, 4.9));
    const QPainterPath wrench = head.subtracted(mouth).united(handle);
    // Turned so that the handle runs to the lower left and the mouth opens to the upper right.
    QTransform t;
    // Qt applies the transform added last first, so points are turned about the head and then
    // moved. The handle's end at (0, 11.8) turns to about (-8.3, 8.3) and lands near (2.3, 13.7),
    // the lower left. Swapping the two calls would swing the wrench around the grid's corner.
    t.translate(10.6, 5.4);
    t.rotate(45);
    p.setPen(QPen(QColor(0x2F, 0x3A, 0x46), 0.8));
    QLinearGradient steel(4, 4, 12, 12);
    steel.setColorAt(0, QColor(0xB4, 0xC0, 0xCC));
    steel.setColorAt(1, QColor(0x5E, 0x6E, 0x80));
    p.setBrush(steel);
    // The path is mapped instead of turning the painter, so the gradient keeps its own direction
    // on the grid.
    p.drawPath(t.map(wrench));
    QPainterPath grip;
    // Has the handle's width and also ends at 11.8, so under the same transform it covers the
    // lower part of the handle exactly.
    grip.addRoundedRect(QRectF(-1.6, 6.2, 3.2, 5.6), 1.6, 1.6);
    p.setBrush(QColor(0xD2, 0x3B, 0x2E));
    p.drawPath(t.map(grip));
}

// Private item: a violet person with a small gold padlock at the lower right.
void DrawPrivate(QPainter& p)
{
    const QColor violet(0x8E, 0x44, 0xAD);
    p.setPen(QPen(violet.darker(140), 0.8));
    p.setBrush(violet);
    p.drawEllipse(QPointF(6.5, 4.5), 3.2, 3.2);
    QPainterPath body;
    body.moveTo(0.8, 15);
    // Two mirrored curves about x = 6.5 form the shoulders, and closing the path adds the straight
    // base at y = 15.
    body.cubicTo(0.8, 9.5, 3.5, 8.6, 6.5, 8.6);
    body.cubicTo(9.5, 8.6, 12.2, 9.5, 12.2, 15);
    body.closeSubpath();
    p.drawPath(body);
    // The padlock.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x6B, 0x4A, 0x00), 1.1));
    // Arc angles count in sixteenths of a degree, so this is the upper half of the ellipse. Its
    // ends lie at y = 10.1, where the lock's body, drawn next, meets them.
    p.drawArc(QRectF(10.3, 7.6, 3.8, 5), 0, 180 * 16);
    p.setPen(QPen(QColor(0x8A, 0x5E, 0x00), 0.8));
    p.setBrush(QColor(0xF5, 0xC2, 0x2E));
    p.drawRoundedRect(QRectF(9.2, 10.2, 6, 5), 0.8, 0.8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x6B, 0x4A, 0x00));
    p.drawEllipse(QPointF(12.2, 12.4), 0.8, 0.8);
}

// Settings: a grey gear with eight teeth and a hole.
void DrawGear(QPainter& p)
{
    const QPointF c(8, 8);
    QPainterPath gear;
    gear.addEllipse(c, 5.2, 5.2);
    for (int i = 0; i < 8; ++i) {
        QPainterPath tooth;
        // A tooth spans radius 4 to 7.4 and so overlaps the disc of radius 5.2; the overlap lets
        // the union grow into one shape without gaps.
        tooth.addRoundedRect(QRectF(-1.5, -7.4, 3, 3.4), 0.5, 0.5);
        QTransform t;
        t.translate(c.x(), c.y());
        // Turning happens about the origin before the move to the centre, which spreads the eight
        // teeth evenly at 45 degrees.
        t.rotate(i * 45.0);
        gear = gear.united(t.map(tooth));
    }
    QPainterPath hole;
    hole.addEllipse(c, 2.2, 2.2);
    // Cut out of the path rather than painted over, so the hole is transparent and the background
    // shows through.
    gear = gear.subtracted(hole);
    p.setPen(QPen(QColor(0x45, 0x50, 0x5C), 0.8));
    QLinearGradient metal(0, 1, 0, 15);
    metal.setColorAt(0, QColor(0xB4, 0xBF, 0xCA));
    metal.setColorAt(1, QColor(0x6C, 0x7A, 0x88));
    p.setBrush(metal);
    p.drawPath(gear);
}

// Other: a teal tile holding three dots, "and so on".
void DrawOther(QPainter& p)
{
    const QColor teal(0x1A, 0x9E, 0x9E);
    p.setPen(QPen(teal.darker(140), 0.8));
    p.setBrush(teal);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The centres fall at 4.6, 8 and 11.4, which keeps the row centred on the tile.
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(4.6 + i * 3.4, 8), 1.35, 1.35);
}

// File view: a sheet with lines and a magnifying glass over its lower right.
void DrawFileView(QPainter& p)
{
    p.setPen(QPen(kOutline, 0.8));
    p.setBrush(Qt::white);
    p.drawPath(SheetPath(1.5, 1, 11, 14));
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 0.8));
    for (double y : {5.0, 7.5, 10.0})
        p.drawLine(QPointF(3.5, y), QPointF(8.5, y));
    // The handle is painted before the lens. Its round cap reaches back beneath the rim, and the
    // lens then covers that end.
    p.setPen(QPen(QColor(0x5A, 0x3A, 0x1A), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12.3, 12.3), QPointF(14.8, 14.8));
    p.setPen(QPen(QColor(0x1D, 0x5F, 0xB0), 1.2));
    // The slight transparency lets the sheet's edge and lines shimmer through the glass.
    p.setBrush(QColor(0xBF, 0xE3, 0xFF, 220));
    p.drawEllipse(QPointF(10, 10), 3, 3);
}

// Company affair: an office building with rows of windows and a door.
void DrawOffice(QPainter& p)
{
    p.setPen(QPen(QColor(0x2C, 0x44, 0x66), 0.8));
    p.setBrush(QColor(0x5D, 0x7E, 0xA8));
    p.drawRect(QRectF(3, 1.5, 10, 13.5));
    p.setBrush(QColor(0x44, 0x5F, 0x84));
    p.drawRect(QRectF(2, 14, 12, 1.2));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xE0, 0x8A));
    // The columns start at 4.3, 7.1 and 9.9, and the last row ends at 11.6, which leaves room for
    // the door at 12.2.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(4.3 + col * 2.8, 3 + row * 2.4, 1.8, 1.4));
    p.setBrush(QColor(0x8B, 0x5A, 0x2B));
    p.drawRect(QRectF(7, 12.2, 2, 2));
}

// Courier: a brown parcel box with a band of tape over its top.
void DrawParcel(QPainter& p)
{
    const QColor card(0xD9, 0xA0, 0x5B);
    p.setPen(QPen(QColor(0x7A, 0x4E, 0x1E), 0.8));
    // The three faces share their edges: top and side are the front's edges shifted by 3.5 to the
    // right and up. Moving one corner means moving it in the neighbouring face as well.
    p.setBrush(card.lighter(112));
    p.drawPolygon(QPolygonF{QPointF(1.5, 6), QPointF(5, 2.5), QPointF(14.5, 2.5), QPointF(11, 6)});
    p.setBrush(card.darker(118));
    p.drawPolygon(QPolygonF{QPointF(11, 6), QPointF(14.5, 2.5), QPointF(14.5, 11.5), QPointF(11, 15)});
    p.setBrush(card);
    p.drawRect(QRectF(1.5, 6, 9.5, 9));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF3, 0xE3, 0xC3));
    // The tape on the top slants by the same 3.5 units as the face, and the strip below continues
    // it down the front at the same width.
    p.drawPolygon(QPolygonF{QPointF(6, 6), QPointF(9.5, 2.5), QPointF(11.2, 2.5), QPointF(7.7, 6)});
    p.drawRect(QRectF(6, 6, 1.7, 3.5));
}

// File: a light blue sheet with a dark fold and a paper clip.
void DrawClippedSheet(QPainter& p)
{
    const QColor blue(0x2E, 0x6D, 0xB4);
    p.setPen(QPen(blue.darker(130), 0.8));
    p.setBrush(QColor(0xDD, 0xEB, 0xFA));
    p.drawPath(SheetPath(3, 1.5, 14, 15));
    p.setBrush(blue);
    // The triangle's long side lies on the cut that SheetPath makes for these arguments, from (11,
    // 1.5) to (14, 4.5). It has to change along with the sheet's right and top values.
    p.drawPolygon(QPolygonF{QPointF(11, 1.5), QPointF(14, 4.5), QPointF(11, 4.5)});
    p.setPen(QPen(blue, 0.9));
    for (double y : {8.0, 10.5, 13.0})
        p.drawLine(QPointF(6.5, y), QPointF(12, y));
    // The clip over the left edge.
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1.8, 0.8, 2.8, 8), 1.4, 1.4);
    p.drawLine(QPointF(3.2, 3), QPointF(3.2, 7.2));
}

// Indexes start at 1, and an unknown one draws nothing, which leaves the caller's pixmap
// transparent. Each case sets its own pen and brush, so no case relies on state from another.
void DrawImageListPicture(QPainter& p, int index)
{
    const QPen outline(kOutline, 0.8);
    switch (index) {
    case 1: {  // common: a star
        p.setPen(QPen(QColor(0xB0, 0x70, 0x00), 0.8));
        p.setBrush(QColor(0xFF, 0xC8, 0x20));
        QPolygonF star;
        // Outer and inner points alternate every 36 degrees, starting straight up: i = 0 gives (8,
        // 1.3) on radius 7.2, i = 1 about (9.8, 6.1) on radius 3.
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 3.0 : 7.2;
            const double a = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(8 + r * std::cos(a), 8.5 + r * std::sin(a));
        }
        p.drawPolygon(star);
        break;
    }
    case 2:  // knowledge: a book
        p.setPen(outline);
        p.setBrush(QColor(0x2E, 0x7D, 0xD2));
        p.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 1, 1);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 3.5, 7, 3));
        break;
    case 3:  // home
        p.setPen(outline);
        p.setBrush(QColor(0xE5, 0x5B, 0x3C));
        // The roof overhangs the walls by 2.5 units on each side and rests on their top edge at y
        // = 8.
        p.drawPolygon(QPolygonF{QPointF(1, 8), QPointF(8, 1.5), QPointF(15, 8)});
        p.setBrush(QColor(0xF5, 0xE6, 0xC8));
        p.drawRect(QRectF(3.5, 8, 9, 6.5));
        p.setBrush(QColor(0x8B, 0x5A, 0x2B));
        p.drawRect(QRectF(7, 10.5, 2.5, 4));
        break;
    case 4:  // express: a truck
        p.setPen(outline);
        p.setBrush(QColor(0xF0, 0x8C, 0x1E));
        p.drawRect(QRectF(1, 4, 9, 7));
        p.setBrush(QColor(0x3C, 0x8C, 0xDC));
        p.drawPolygon(QPolygonF{QPointF(10, 6), QPointF(13, 6), QPointF(15, 9), QPointF(15, 11), QPointF(10, 11)});
        p.setBrush(QColor(0x30, 0x30, 0x30));
        // The wheels come last, so they lie over the lower edge of the load and the cab.
        p.drawEllipse(QPointF(4, 12.5), 1.8, 1.8);
        p.drawEllipse(QPointF(12, 12.5), 1.8, 1.8);
        break;
    case 5:  // big category: a yellow folder
        DrawFolder(p, QColor(0xF7, 0xC5, 0x48));
        break;
    case 6:  // small category: a green folder
        DrawFolder(p, QColor(0x7C, 0xC5, 0x5A));
        break;
    case 7:  // text
        DrawSheet(p, Qt::white);
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 0.9));
        for (double y : {5.5, 8.0, 10.5, 13.0})
            p.drawLine(QPointF(5, y), QPointF(11, y));
        break;
    case 8:  // picture
        p.setPen(outline);
        p.setBrush(QColor(0xBF, 0xE3, 0xFF));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setBrush(QColor(0x4C, 0xA8, 0x4C));
        // The hills stay half a unit inside the frame at the sides and bottom, so their outline
        // does not run over the frame's.
        p.drawPolygon(QPolygonF{QPointF(2, 13), QPointF(6.5, 7), QPointF(10, 11), QPointF(11.5, 9.5), QPointF(14, 13)});
        p.setBrush(QColor(0xFF, 0xD0, 0x30));
        p.drawEllipse(QPointF(11, 5.5), 1.5, 1.5);
        break;
    case 9:  // web address: a globe
        p.setPen(QPen(QColor(0x1D, 0x5F, 0xB0), 0.9));
        p.setBrush(QColor(0x6F, 0xB7, 0xF2));
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        p.setBrush(Qt::NoBrush);
        // As tall as the globe but narrower, this ellipse reads as a pair of meridians; it needs
        // the empty brush set above, or it would hide the globe's middle.
        p.drawEllipse(QPointF(8, 8), 3, 6.5);
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        break;
    case 10:  // affairs: a briefcase
        p.setPen(outline);
        p.setBrush(QColor(0x8B, 0x5A, 0x2B));
        p.drawRoundedRect(QRectF(1.5, 5, 13, 9), 1.5, 1.5);
        p.setBrush(Qt::NoBrush);
        // The handle ends at y = 5, exactly on the top edge of the case.
        p.drawRoundedRect(QRectF(5.5, 2.5, 5, 2.5), 1, 1);
        p.setPen(QPen(QColor(0xF0, 0xC0, 0x60), 1));
        p.drawLine(QPointF(1.5, 9), QPointF(14.5, 9));
        break;
    case 11:  // program: a window with a gear dot
        p.setPen(outline);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setBrush(QColor(0x3D, 0x86, 0xD9));
        p.drawRect(QRectF(1.5, 2.5, 13, 3));
        p.setBrush(QColor(0x70, 0x70, 0x70));
        p.drawEllipse(QPointF(8, 9.5), 2.2, 2.2);
        break;
    case 12:  // file
        DrawSheet(p, QColor(0xFF, 0xF4, 0xD6));
        p.setPen(outline);
        // These two lines complete the fold: they join the ends of the default sheet's cut, (10,
        // 1) and (13, 4), at the inner corner (10, 4).
        p.drawLine(QPointF(10, 1), QPointF(10, 4));
        p.drawLine(QPointF(10, 4), QPointF(13, 4));
        break;
    default: break;
    }
}

using Drawing = void (*)(QPainter&);

// Pairs a name with the function that paints it, so a new picture of this sort needs only a
// function and a table row.
struct NamedDrawing {
    const char* name;
    Drawing draw;
};

// The pictures beyond the image list's twelve, by name.
constexpr NamedDrawing kOwnPictures[] = {
    {"imgSimple", DrawPhrase},       {"imgTools", DrawWrench},          {"imgPersonal", DrawPrivate},
    {"imgSet", DrawGear},            {"imgOther", DrawOther},           {"imgFileView", DrawFileView},
    {"imgHomelittle", DrawOffice},   {"imgExpressSmall", DrawParcel},   {"imgFileSmall", DrawClippedSheet},
};

// Order matters: the position plus one is the index used by the switch in DrawImageListPicture.
// "imgIe" at position 8, for example, selects case 9, the globe. A name inserted in the middle
// would shift the pictures of those after it.
constexpr const char* kImageList[] = {"imgCommon", "imgKnowledge", "imgHome", "imgExpress",
                                      "imgBig",    "imgSmall",     "imgText", "imgPic",
                                      "imgIe",     "imgAffairs",   "imgProgram", "imgFile"};

}  // namespace

QPixmap ImageListPicture(int index, int size)
{
    GridPainter g(size);
    DrawImageListPicture(g.p(), index);
    return g.done();
}

const QStringList& KindPictureNames()
{
    // Built once at the first call, from the same tables KindPicture searches, so the list cannot
    // drift from what can be drawn. The returned reference stays valid for the rest of the run.
    static const QStringList names = [] {
        QStringList n;
        for (const char* name : kImageList)
            n << QLatin1String(name);
        for (const NamedDrawing& d : kOwnPictures)
            n << QLatin1String(d.name);
        return n;
    }();
    return names;
}

// Names must match exactly, including case. The image list is searched first, so it would win if a
// name stood in both tables.
QPixmap KindPicture(const QString& name, int size)
{
    for (int i = 0; i < int(std::size(kImageList)); ++i)
        if (name == QLatin1String(kImageList[i]))
            return ImageListPicture(i + 1, size);
    for (const NamedDrawing& d : kOwnPictures)
        if (name == QLatin1String(d.name)) {
            GridPainter g(size);
            d.draw(g.p());
            return g.done();
        }
    return {};
}

}  // namespace qvskin
