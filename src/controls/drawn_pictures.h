#pragma once
// Helpers and built-in pictures of the drawn controls (drawn button, picture scroll bar,
// tray-icon control, tooltip window). Every picture here is painted in code.
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <cstdint>

#include "app/twips.h"
#include "controls/ole_color.h"

namespace qvdraw {

// Nearest whole number, a half going to the even neighbour.
int RoundHalfEven(double v);

// Grey of a colour by the BT.601 weights scaled by 32768 (red, green and blue all equal).
OleColor GrayColor(OleColor v);

// ---- Picture scroll bar: the seven default images ----
QPixmap ScrollTrackStrip();         // 15 x 174, track strip
QPixmap ScrollUpArrow(bool hot);    // 15 x 15; hot: the look after a layout and while pressed
QPixmap ScrollTallThumb();          // 15 x 58
QPixmap ScrollDownArrow(bool hot);  // 15 x 15
QPixmap ScrollThumb();              // 13 x 30, the thumb a user sees

// ---- Tray-icon control ----
QPixmap TrayControlPicture();  // 32 x 32, 16 colours: what the control shows on its host
QPixmap TrayIconPicture();     // 32 x 32: the program's notification-area icon

// ---- Tooltip window ----
// Title icons: 1 information, 2 warning, 3 error; 16 x 16. Other kinds give a null pixmap.
QPixmap TipTitleIcon(int kind);

}  // namespace qvdraw
