#pragma once
// Colour values as the program stores them, shared by the drawn and the skinned controls and
// the windows: &H00BBGGRR (RGB(r, g, b) is r + 256 * g + 65536 * b), or &H800000nn for system
// colour nn.
#include <QColor>
#include <cstdint>

namespace qvdraw {

using OleColor = uint32_t;

// r + 256 * g + 65536 * b.
constexpr OleColor RGBValue(int r, int g, int b)
{
    return OleColor(r & 255) | (OleColor(g & 255) << 8) | (OleColor(b & 255) << 16);
}

// True for &H800000nn values.
constexpr bool IsSystemColor(OleColor value)
{
    return (value & 0xFF000000u) == 0x80000000u;
}

// The plain colour of the low three bytes &HBBGGRR; the top byte is not looked at.
QColor BgrToQColor(OleColor value);

// The colour a value stands for; system colours (&H800000nn) take the application palette's
// nearest role, or the classic desktop value where the palette has none (black for an index
// past the classic table).
QColor ToQColor(OleColor value);

// The value of a plain colour (&H00BBGGRR).
OleColor FromQColor(const QColor& c);

}  // namespace qvdraw
