#pragma once
// Pictures of the shared dialog frame, all painted in code: the dialog skin that
// PaintSkinFrame slices onto every dialog, the three close pictures, the title-band logo and
// the information icon of the message and confirmation boxes.
#include <QColor>
#include <QImage>
#include <QPixmap>

namespace qvskin {

// Background colour of every dialog: &HFEFDFB, RGB(251, 253, 254).
inline QColor DialogBackColor()
{
    return QColor(251, 253, 254);
}
// Text colour of the dialog title label: white.
inline QColor DialogTitleColor()
{
    return QColor(255, 255, 255);
}
// The colour key of skinned windows: magenta &HFF00FF. Pixels of exactly this colour are cut out.
inline QColor ColorKey()
{
    return QColor(255, 0, 255);
}

// Size of the dialog skin picture in pixels.
inline constexpr int kSkinWidth = 318;
inline constexpr int kSkinHeight = 244;
// Height of the coloured title band inside the skin's 63-pixel top slice.
inline constexpr int kTitleBandHeight = 30;

// The dialog skin: 318 x 244, opaque, magenta outside the rounded frame; laid out for the
// eight-piece slicing of PaintSkinFrame (a 63-pixel top slice holding the title band, 19-pixel
// left corner, 107-pixel right corner, 19-pixel sides and bottom corners, 63-pixel bottom slice).
QImage DialogSkinImage();
QPixmap DialogSkinPicture();

// The close picture of the dialog frame: look 1 normal (26 x 17), 2 hover (26 x 17),
// 3 pressed (27 x 17). Any other look gives the normal picture.
QPixmap DialogClosePicture(int look);

// The small logo at the left of the title band, 16 x 16.
QPixmap DialogLogoPicture();

// The information icon of the message and confirmation boxes, 32 x 32.
QPixmap DialogInfoIcon();

}  // namespace qvskin
