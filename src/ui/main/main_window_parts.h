#pragma once
// What the source files of frmMain share: the pixel rectangle of a layout entry, the toolbar
// font and the objectNames of the query panel's mode buttons.
#include <QFont>
#include <QRect>

#include "main_logic/main_layout.h"

namespace mainwin {

// A layout rectangle in pixels.
QRect PxRect(const TwipRect& r);
// The toolbar font: a fixed 9-point text, whatever MainFontSize says.
QFont DesignFont(int points = 9, bool bold = false);
// The query panel's mode buttons, in the order of their modes "1".."5".
extern const char* const kModeButtons[5];

}  // namespace mainwin
