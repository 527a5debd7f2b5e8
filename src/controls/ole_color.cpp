/*
 * Turns stored colour values into QColor and back. ToQColor sorts by the top byte: a system value
 * goes through PaletteRole to the application palette, then to kClassic, and ends as black if
 * neither has it, while other values are read as plain colour bytes. FromQColor yields plain
 * values only, so a system colour sent both ways stops following the palette.
 */
#include "controls/ole_color.h"

#include <QGuiApplication>
#include <QPalette>

namespace qvdraw {

namespace {

// Classic desktop values of system colours 0..30, used where the palette has no role.
constexpr OleColor kClassic[31] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000, 0xB4B4B4,
    0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969,
    0xE3E3E3, 0x000000, 0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0,
};

// On false, role has not been set and must not be read by the caller.
bool PaletteRole(int index, QPalette::ColorGroup& group, QPalette::ColorRole& role)
{
    group = QPalette::Active;
    switch (index) {
    case 4:
    case 15:
    case 30: role = QPalette::Button; return true;  // menu, button face, menu bar
    case 5: role = QPalette::Base; return true;     // window
    case 7:
    case 8: role = QPalette::WindowText; return true;  // menu text, window text
    case 13: role = QPalette::Highlight; return true;
    case 14: role = QPalette::HighlightedText; return true;
    case 16: role = QPalette::Mid; return true;  // button shadow
    case 17:
        group = QPalette::Disabled;
        role = QPalette::WindowText;
        return true;  // grey text
    case 18: role = QPalette::ButtonText; return true;
    case 20: role = QPalette::Light; return true;  // button highlight
    case 21: role = QPalette::Shadow; return true;
    case 22: role = QPalette::Midlight; return true;
    case 23: role = QPalette::ToolTipText; return true;
    case 24: role = QPalette::ToolTipBase; return true;
    default: return false;
    }
}

}  // namespace

QColor BgrToQColor(OleColor value)
{
    // Red sits in the low byte: 0xD77800 gives red 0, green 120, blue 215.
    return QColor(int(value & 255), int((value >> 8) & 255), int((value >> 16) & 255));
}

QColor ToQColor(OleColor value)
{
    if (IsSystemColor(value)) {
        // Bits 8 to 23 of a system value have no effect.
        int index = int(value & 0xFF);
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        // Without an application object there is no palette to ask, so the classic table answers.
        if (qGuiApp && PaletteRole(index, group, role))
            return QGuiApplication::palette().color(group, role);
        if (index >= 0 && index < 31)
            return BgrToQColor(kClassic[index]);
        return QColor(Qt::black);
    }
    return BgrToQColor(value);
}

OleColor FromQColor(const QColor& c)
{
    return RGBValue(c.red(), c.green(), c.blue());
}

}  // namespace qvdraw
