/*
 * Turns a button's stored colours and scheme number into the set of shades its painter reads, and
 * supplies the arithmetic for further shades. LoadSchemeColors resolves stored values through
 * OleColorToRgb, then derives edge and selection colours with ShiftColor and LightenColor. The
 * functions keep no state: a result depends on the arguments and, for system colours, on the
 * palette at that moment, so a palette change calls for a new set.
 */
#include "controls/xp_button_colors.h"

#include <algorithm>
#include <cmath>

namespace xpbutton {

namespace {

// System colour indices.
constexpr int kBtnFace = 15, kBtnShadow = 16, kBtnText = 18, kBtnHighlight = 20, k3dDkShadow = 21,
              k3dLight = 22, kHighlight = 13;

OleColor System(int index)
{
    return OleColorToRgb(0x80000000u | OleColor(index));
}

int Clamp(int v, int amount)
{
    // A channel starts within 0 to 255, so a positive shift can only overflow and a negative one
    // only underflow; one bound is enough.
    if (amount > 0)
        return std::min(v, 255);
    if (amount < 0)
        return std::max(v, 0);
    return v;
}

}  // namespace

OleColor ShiftColor(OleColor colour, int amount, bool blueByRatio, bool softBevel)
{
    if (softBevel)
        amount /= 2;  // C++ division truncates toward zero
    const int r = int(colour & 255), g = int((colour >> 8) & 255), b = int((colour >> 16) & 255);
    // With amount -64 and blueByRatio, blue 96 drops by 96 * 64 / 192 = 32 to 64, while red and
    // green drop by 64.
    const int b2 = blueByRatio ? b + (b * amount) / 192 : b + amount;
    return qvdraw::RGBValue(Clamp(r + amount, amount), Clamp(g + amount, amount), Clamp(b2, amount));
}

OleColor LightenColor(OleColor colour, int amount)
{
    // With amount 176, 0 becomes 176, 128 becomes 39 + 176 = 215 and 255 stays 255.
    auto one = [amount](int c) { return std::min((255 - amount) * c / 255 + amount, 255); };
    return qvdraw::RGBValue(one(int(colour & 255)), one(int((colour >> 8) & 255)), one(int((colour >> 16) & 255)));
}

OleColor OleColorToRgb(OleColor colour)
{
    if (qvdraw::IsSystemColor(colour))
        return qvdraw::FromQColor(qvdraw::ToQColor(colour));
    if ((colour & 0xFF000000u) == 0)
        return colour;
    return 0;
}

OleColor TranslateColor(OleColor colour)
{
    if (colour == kNoColour)
        return kNoColour;
    return OleColorToRgb(colour) & 0xFFFFFFu;
}

SchemeColors LoadSchemeColors(const SchemeSource& s)
{
    SchemeColors c;
    auto shift = [&s](OleColor col, int amount) { return ShiftColor(col, amount, false, s.softBevel); };
    auto derived = [&](OleColor face) {
        c.cFace = face;
        // For a face channel of 192 without soft bevel: shadow 128, light 223, highlight 239, dark
        // shadow 0.
        c.cShadow = shift(face, -64);
        c.cLight = shift(face, 31);
        c.cHighlight = shift(face, 47);
        c.cDarkShadow = shift(face, -192);
    };
    switch (s.scheme) {
    case CustomColors:
        derived(OleColorToRgb(s.backColor));
        c.cText = OleColorToRgb(s.foreColor);
        c.cTextOver = OleColorToRgb(s.foreOver);
        c.cSelect = shift(c.cFace, -128);
        c.cSelectLight = c.cFace;
        break;
    case ClassicGrey:
        c.cFace = qvdraw::RGBValue(192, 192, 192);
        c.cText = c.cTextOver = 0;
        c.cShadow = qvdraw::RGBValue(128, 128, 128);
        c.cLight = qvdraw::RGBValue(223, 223, 223);
        c.cHighlight = qvdraw::RGBValue(255, 255, 255);
        c.cDarkShadow = 0;
        c.cSelect = qvdraw::RGBValue(0, 0, 128);
        c.cSelectLight = qvdraw::RGBValue(173, 173, 209);
        break;
    case ParentColors:
        derived(s.parentFace);
        c.cText = c.cTextOver = s.parentText;
        c.cSelect = System(kHighlight);
        c.cSelectLight = LightenColor(c.cSelect, 176);
        break;
    default:
        c.cFace = System(kBtnFace);
        c.cText = c.cTextOver = System(kBtnText);
        c.cShadow = System(kBtnShadow);
        c.cLight = System(k3dLight);
        c.cHighlight = System(kBtnHighlight);
        c.cDarkShadow = System(k3dDkShadow);
        c.cSelect = System(kHighlight);
        c.cSelectLight = LightenColor(c.cSelect, 176);
        break;
    }
    c.cMask = OleColorToRgb(s.maskColor);
    // Needs cFace, so it follows the switch. Without soft bevel, type 3 raises blue by a quarter
    // of itself instead of by 48.
    c.cFaceLit = ShiftColor(c.cFace, 48, s.buttonType == 3, s.softBevel);
    return c;
}

std::vector<int> ShadedRowShifts(int k, int H)
{
    std::vector<int> shifts;
    if (H <= 0)
        return shifts;
    const float step = float(k) / float(H);
    shifts.reserve(size_t(H));
    // With k = 25 and H = 50 the step is 0.5: row 1 gives 0, rows 3 and 5 both give -2, and row 50
    // gives the full -25.
    for (int i = 1; i <= H; ++i)
        shifts.push_back(int(std::nearbyint(-step * float(i))));
    return shifts;
}

}  // namespace xpbutton
