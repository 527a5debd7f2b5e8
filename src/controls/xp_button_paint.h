#pragma once
// The drawing pieces of the gradient button XPButton that need no widget: a pixel canvas with
// the button's primitives (fills, frames, lines without their end point, pixels, bevels, ellipses,
// gradients, the dotted focus frame), the window shape of each face style, the focus rectangle,
// the access key of a caption, the caption and picture layout and the picture compositor.
// Coordinates are pixels with the origin at the control's top left; colours are plain
// &H00BBGGRR values (xp_button_colors.h resolves system colours before they get here).
#include <QImage>
#include <QRegion>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

#include "controls/xp_button_colors.h"

namespace xpbutton {

// Face styles.
enum ButtonType {
    Framed3D = 1,
    Standard3D = 2,
    ShadedBlue = 3,
    Rounded3D = 4,
    SoftFramed = 5,
    Raised = 6,
    Thin3D = 7,
    HotThin3D = 8,
    HotHighlight = 9,
    Plain = 10,
    Transparent = 11,
    Hot3D = 12,
    Oval = 13,
    Gloss = 14,
    Gradient = 15,
    HotGradient = 16,
};

// A rectangle given by its edges; the right column and the bottom row lie outside it.
struct Edges {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Edges&) const = default;
    Edges Moved(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    QRect ToRect() const { return QRect(left, top, right - left, bottom - top); }
};

// Draws on a face image (any 32-bit format); pixels outside the image are left out.
class Canvas {
public:
    explicit Canvas(QImage& image) : m_img(image) {}
    int W() const { return m_img.width(); }
    int H() const { return m_img.height(); }

    // Fills the rectangle (x, y, width, height), or frames it one pixel wide.
    void Rect(int x, int y, int width, int height, OleColor colour, bool frameOnly);
    // A one-pixel line from (x1, y1) toward (x2, y2); the end point is not drawn.
    void Line(int x1, int y1, int x2, int y2, OleColor colour);
    void Pixel(int x, int y, OleColor colour);
    // A one- or two-ring 3D frame on the edge (inset 0) or one pixel in (inset -1); the inner
    // colours are not used with singleOnly.
    void Bevel(OleColor light, OleColor dark, OleColor innerLight, OleColor innerDark, int inset, bool singleOnly);
    // A filled ellipse in the box, outlined with a pen two pixels wide.
    void Ellipse(int x, int y, int width, int height, OleColor pen, OleColor brush);
    // Fills (x1, y1)-(x2, y2) with a linear gradient from colour1 to colour2, left to right when
    // horizontal, else top to bottom; the first column (row) has colour1, the one at x2 (y2) would
    // have colour2.
    void Gradient(int x1, int y1, int x2, int y2, OleColor colour1, OleColor colour2, bool horizontal);
    // A dotted frame around r, every other pixel, starting at its top-left corner.
    void FocusFrame(const Edges& r, OleColor colour);
    // Copies width x height pixels of source at (0, 0) to (0, 0).
    void Copy(const QImage& source, int width, int height);

private:
    QImage& m_img;
};

// The window shape of a face style for a W x H control.
QRegion ButtonRegion(int buttonType, int W, int H);

// The focus rectangle of a W x H control: inset by 3 pixels for styles 7 to 13, by 5 and then
// moved one pixel right and down for style 14, by 4 for every other value.
Edges FocusRectFor(int buttonType, int W, int H);

// The access key a caption marks with "&" (lower case), or an empty string. "&&" stands for a
// literal ampersand; only the first doubled marker is skipped.
QString AccessKeyOf(const QString& caption);

// The caption's place for a W x H control with a picture of size pic beside it.
struct CaptionPlace {
    Edges rect;      // where the caption is drawn
    Edges rectDown;  // rect moved one pixel right and down (the pressed caption)
    int width = 0, height = 0;
};
// measure gets the rectangle to wrap the caption in and returns it with the right and bottom
// edges of the wrapped text. False for a picture position outside 0 to 4 (no layout).
bool LayoutCaption(int W, int H, QSize pic, int picturePosition, const std::function<Edges(Edges)>& measure,
                   CaptionPlace& place);

// Top-left corner of the picture: beside, above or below the caption, or centred on the control
// for a blank caption or position 4. Positions outside 0 to 4 with a caption give nothing.
std::optional<QPoint> PlacePicture(int W, int H, QSize pic, int picturePosition, const QString& caption,
                                   const Edges& captionRect);

// The picture as the compositor reads it: width x height pixels on a background of maskFill,
// the picture drawn in its own size at (0, 0).
QImage PictureOnMask(const QImage& picture, int width, int height, OleColor maskFill);

// Composites picture (already laid on its mask background, see PictureOnMask) onto target at
// (x, y), width x height pixels. Picture pixels of exactly the mask colour leave the target as it
// is when useMaskColor; a fill colour (not -1) paints a silhouette, with darkOnly only of pixels
// whose red + green + blue is 384 or less; else greyscale greys the picture, blend lays it two
// thirds over the target, and otherwise the picture is copied.
void BlendPicture(QImage& target, int x, int y, int width, int height, const QImage& picture, OleColor mask,
                  bool useMaskColor, OleColor fill, bool darkOnly, bool greyscale, bool blend);

// Colour conversions between the face image and &H00BBGGRR values.
inline QRgb ToRgb(OleColor c)
{
    return qRgb(int(c & 255), int((c >> 8) & 255), int((c >> 16) & 255));
}
inline OleColor FromRgb(QRgb c)
{
    return qvdraw::RGBValue(qRed(c), qGreen(c), qBlue(c));
}

}  // namespace xpbutton
