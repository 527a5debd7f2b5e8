#pragma once
// The main window's pictures, painted in code: the skin of picMain, the title-bar buttons in
// their three looks and the tray icon (the twelve pictures of imgList are the menu form's kind
// pictures, controls/kind_pictures.h).
#include <QBitmap>
#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace mainpic {

// The colour key: pixels of this colour are cut out of the window.
inline QColor ColorKey()
{
    return QColor(255, 0, 255);
}
// The window's back colour under the skin.
inline QColor MainBackColor()
{
    return QColor(0xEE, 0xF3, 0xFA);
}

// The skin picture: 300 x 300 pixels (4500 x 4500 twips): a 950-twip title band with rounded
// corners, 280-twip side edges and a 950-twip bottom band; magenta outside the rounded frame.
QPixmap SkinPicture();

enum class TitleButton {
    Min,
    GoUp,
    Close
};
// look 1 normal, 2 hover, 3 pressed: 25 x 17 pixels, 33 x 17 for Close.
QPixmap TitleButtonPicture(TitleButton which, int look);

// imgLogo, at the left of the title bar: 20 x 20 pixels.
QPixmap LogoPicture();
// picMini's strip picture of the collapsed window: 300 x 60 pixels (4500 x 900 twips), a band
// with rounded ends; magenta outside it.
QPixmap MiniStripPicture();

// The shape of a window showing this picture: every pixel but those of the colour key.
QBitmap KeyMask(const QImage& picture);

// The program's icon in the notification area.
QIcon TrayIcon();

}  // namespace mainpic
