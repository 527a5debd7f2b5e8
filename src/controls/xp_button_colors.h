#pragma once
// Colour arithmetic of the gradient button XPButton and the colour set it derives from its
// colour scheme. Colours are &H00BBGGRR values (controls/ole_color.h); everything here is plain
// arithmetic, apart from the resolving of system colours through the application palette.
#include <vector>

#include "controls/ole_color.h"

namespace xpbutton {

using qvdraw::OleColor;

// The value -1 of the colour arguments: "no colour".
constexpr OleColor kNoColour = 0xFFFFFFFFu;

// Shifts every channel by amount (lighter for a positive amount, darker for a negative one),
// clamped to 0..255. With blueByRatio the blue channel moves by blue * amount / 192 instead.
// softBevel halves the amount first (truncating toward zero).
OleColor ShiftColor(OleColor colour, int amount, bool blueByRatio, bool softBevel);

// Blends the colour toward white with the weight amount / 255.
OleColor LightenColor(OleColor colour, int amount);

// A stored colour as a plain colour: a system colour (&H800000nn) takes its current value, a
// plain colour is itself, any other value cannot be translated and gives 0.
OleColor OleColorToRgb(OleColor colour);
// OleColorToRgb masked to &HFFFFFF, except that -1 stays -1.
OleColor TranslateColor(OleColor colour);

// Colour schemes.
enum Scheme {
    SystemColors = 1,
    CustomColors = 2,
    ClassicGrey = 3,
    ParentColors = 4,
};

// The derived colour set the face, caption and picture drawing read.
struct SchemeColors {
    OleColor cFace = 0, cLight = 0, cHighlight = 0, cShadow = 0, cDarkShadow = 0, cText = 0, cTextOver = 0,
             cSelect = 0, cSelectLight = 0, cMask = 0, cFaceLit = 0;
    bool operator==(const SchemeColors&) const = default;
};

// What the colour set is derived from.
struct SchemeSource {
    int scheme = SystemColors;  // any value but 2, 3, 4 counts as SystemColors
    int buttonType = 0;
    bool softBevel = false;
    OleColor backColor = 0, foreColor = 0, foreOver = 0, maskColor = 0;
    OleColor parentFace = 0, parentText = 0;  // the host's background and text colours (plain)
};

SchemeColors LoadSchemeColors(const SchemeSource& source);

// The colour shifts of a shaded face k units deep over H rows: element i - 1 is the amount of
// row i (1..H), -(k / H) * i in single precision, rounded half to even.
std::vector<int> ShadedRowShifts(int k, int H);

}  // namespace xpbutton
