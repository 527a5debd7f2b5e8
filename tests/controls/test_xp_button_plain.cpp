// The gradient button's plain pieces: colour arithmetic, the colour set of each scheme, the
// shaded-row shifts, the window shape of each style, the access key, the caption and picture
// layout and the picture compositor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include "controls/xp_button_colors.h"
#include "controls/xp_button_paint.h"

using namespace xpbutton;
using qvdraw::RGBValue;

namespace {

// Colours are compared as text so that a failure prints hexadecimal digits instead of a decimal
// number. The width of six is a minimum. A 32-bit value needs at most eight digits and the
// terminator, which fits the 16 bytes.
std::string Hex(OleColor c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", c);
    return buf;
}

}  // namespace

// The amount is added to each channel and the result is held within 0 to 255. For 250, 10, 100 and
// 31 that gives 281 cut to 255, then 41 and 131. The soft flag first halves the amount towards
// zero, so 31 becomes 15 and -31 becomes -15, not -16.
TEST(XPButtonColours, ShiftColor)
{
    struct Case {
        OleColor colour;
        int amount;
        // With blueByRatio, blue moves in proportion to itself. At an amount of 48 that is a
        // quarter: 200 - 50 = 150 and 192 + 48 = 240. The row with blue 200 is the one that
        // separates the two rules, since plain addition would give 152. At blue 192 both rules
        // give the same result.
        bool blueByRatio, soft;
        OleColor expected;
    };
    const Case cases[] = {
        {RGBValue(250, 10, 100), 31, false, false, RGBValue(255, 41, 131)},
        {RGBValue(250, 10, 100), 31, false, true, RGBValue(255, 25, 115)},  // amount 15
        {RGBValue(250, 10, 100), -31, false, true, RGBValue(235, 0, 85)},   // amount -15
        {RGBValue(200, 200, 200), -64, false, false, RGBValue(136, 136, 136)},
        {RGBValue(200, 200, 200), -64, false, true, RGBValue(168, 168, 168)},
        {RGBValue(10, 20, 200), -48, true, false, RGBValue(0, 0, 150)},
        {RGBValue(10, 20, 192), 48, true, false, RGBValue(58, 68, 240)},
        {RGBValue(10, 20, 192), 48, true, true, RGBValue(34, 44, 216)},  // amount 24: blue + 24
        {RGBValue(12, 34, 56), 0, false, false, RGBValue(12, 34, 56)},
        {RGBValue(255, 255, 255), 1, false, true, RGBValue(255, 255, 255)},  // 1 halves to 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(ShiftColor(c.colour, c.amount, c.blueByRatio, c.soft)), Hex(c.expected))
            << Hex(c.colour) << " by " << c.amount << (c.blueByRatio ? " ratio" : "") << (c.soft ? " soft" : "");
}

// Each channel moves towards 255 by amount / 255 of the distance left, with the fraction dropped.
// For blue 128 and amount 176 that is 127 * 176 / 255 = 87, giving 215. Amount 0 leaves the colour
// alone and 255 gives white.
TEST(XPButtonColours, LightenColor)
{
    struct Case {
        OleColor colour;
        int amount;
        OleColor expected;
    };
    const Case cases[] = {
        {RGBValue(0, 0, 128), 176, RGBValue(176, 176, 215)},
        {RGBValue(255, 255, 255), 0, RGBValue(255, 255, 255)},
        {RGBValue(255, 255, 255), 100, RGBValue(255, 255, 255)},
        {RGBValue(255, 255, 255), 255, RGBValue(255, 255, 255)},
        {RGBValue(0, 0, 0), 255, RGBValue(255, 255, 255)},
        {RGBValue(10, 100, 200), 0, RGBValue(10, 100, 200)},
        {RGBValue(0, 0, 128), 128, RGBValue(128, 128, 191)},  // 127 * 128 / 255 = 63
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(LightenColor(c.colour, c.amount)), Hex(c.expected)) << Hex(c.colour) << " by " << c.amount;
}

TEST(XPButtonColours, SchemeColourSets)
{
    SchemeSource custom;
    custom.scheme = CustomColors;
    custom.buttonType = Standard3D;
    custom.backColor = 0xFFFFFF;
    custom.foreColor = RGBValue(1, 2, 3);
    custom.foreOver = 0x80000012u;  // a system colour is resolved
    custom.maskColor = 0xC0C0C0;
    // White is the edge case for a palette derived from the face. The light shades have no room
    // left and stay white, while the dark ones step down: 255 - 64 = 191 for the shadow, 255 - 128
    // = 127 for the selection and 255 - 192 = 63 for the dark shadow.
    const SchemeColors white = LoadSchemeColors(custom);
    EXPECT_EQ(Hex(white.cFace), "FFFFFF");
    EXPECT_EQ(Hex(white.cShadow), Hex(RGBValue(191, 191, 191)));
    EXPECT_EQ(Hex(white.cLight), "FFFFFF");
    EXPECT_EQ(Hex(white.cHighlight), "FFFFFF");
    EXPECT_EQ(Hex(white.cDarkShadow), Hex(RGBValue(63, 63, 63)));
    EXPECT_EQ(Hex(white.cSelect), Hex(RGBValue(127, 127, 127)));
    EXPECT_EQ(Hex(white.cSelectLight), "FFFFFF");
    EXPECT_EQ(Hex(white.cText), Hex(RGBValue(1, 2, 3)));
    EXPECT_EQ(Hex(white.cTextOver), Hex(OleColorToRgb(0x80000012u)));
    EXPECT_EQ(Hex(white.cMask), "C0C0C0");

    SchemeSource grey;
    grey.scheme = ClassicGrey;
    grey.buttonType = ShadedBlue;
    grey.foreColor = 0xFFFFFF;  // not used by the fixed palette
    const SchemeColors g = LoadSchemeColors(grey);
    // The values are given by position, so they depend on the order of the fields in SchemeColors.
    // Moving a field of the same type would still compile but shift the expected values. Comparing
    // the whole struct covers the fields that are not checked one by one here.
    const SchemeColors expectedGrey{RGBValue(192, 192, 192), RGBValue(223, 223, 223), RGBValue(255, 255, 255),
                                    RGBValue(128, 128, 128), 0,
                                    0,                       0,
                                    RGBValue(0, 0, 128),     RGBValue(173, 173, 209),
                                    0,                       RGBValue(240, 240, 240)};
    EXPECT_EQ(g, expectedGrey) << "cFaceLit of the shaded style raises blue by a quarter";

    // cFaceLit: red and green + 48 always; blue by a quarter of itself only for ShadedBlue.
    struct Lit {
        int type;
        bool soft;
        OleColor expected;
    };
    // From a face of 192 a quarter of blue is exactly 48, so the ratio rule and plain addition
    // both give 240. With the soft bevel the step is 24, giving 216. These rows fix the amounts
    // but cannot tell the two blue rules apart.
    const Lit lits[] = {
        {ShadedBlue, false, RGBValue(240, 240, 240)}, {Standard3D, false, RGBValue(240, 240, 240)},
        {Gloss, false, RGBValue(240, 240, 240)},      {ShadedBlue, true, RGBValue(216, 216, 216)},
        {Rounded3D, true, RGBValue(216, 216, 216)},
    };
    for (const Lit& l : lits) {
        grey.buttonType = l.type;
        grey.softBevel = l.soft;
        EXPECT_EQ(Hex(LoadSchemeColors(grey).cFaceLit), Hex(l.expected)) << l.type << (l.soft ? " soft" : "");
    }
    // A face of 100 does separate the rules: blue becomes 100 + 25 = 125 for ShadedBlue and 100 +
    // 48 = 148 for Standard3D, while red and green reach 148 in both.
    custom.backColor = RGBValue(100, 100, 100);
    for (int type : {int(ShadedBlue), int(Standard3D)}) {
        custom.buttonType = type;
        EXPECT_EQ(Hex(LoadSchemeColors(custom).cFaceLit),
                  Hex(type == ShadedBlue ? RGBValue(148, 148, 125) : RGBValue(148, 148, 148)))
            << type;
    }

    // The palette is derived from the parent's face and text. The shadow takes 64 off each
    // channel, and blue 50 stops at 0. The parent's text colour also serves for hovering, but the
    // light selection colour comes from the system highlight and not from the parent.
    SchemeSource parent;
    parent.scheme = ParentColors;
    parent.parentFace = RGBValue(200, 100, 50);
    parent.parentText = RGBValue(9, 8, 7);
    const SchemeColors p = LoadSchemeColors(parent);
    EXPECT_EQ(Hex(p.cFace), Hex(RGBValue(200, 100, 50)));
    EXPECT_EQ(Hex(p.cShadow), Hex(RGBValue(136, 36, 0)));
    EXPECT_EQ(Hex(p.cText), Hex(RGBValue(9, 8, 7)));
    EXPECT_EQ(Hex(p.cTextOver), Hex(RGBValue(9, 8, 7)));
    EXPECT_EQ(Hex(p.cSelectLight), Hex(LightenColor(OleColorToRgb(0x8000000Du), 176)));

    // Scheme 1 is the system palette, and the other three numbers are not known schemes. They must
    // fall back to the same palette, so a bad stored number still gives a usable set of colours.
    for (int scheme : {1, 0, 5, -3}) {
        SchemeSource sys;
        sys.scheme = scheme;
        sys.backColor = 0x123456;  // ignored by the system palette
        const SchemeColors s = LoadSchemeColors(sys);
        EXPECT_EQ(Hex(s.cFace), Hex(OleColorToRgb(0x8000000Fu))) << scheme;
        EXPECT_EQ(Hex(s.cText), Hex(OleColorToRgb(0x80000012u))) << scheme;
        EXPECT_EQ(Hex(s.cShadow), Hex(OleColorToRgb(0x80000010u))) << scheme;
        EXPECT_EQ(Hex(s.cDarkShadow), Hex(OleColorToRgb(0x80000015u))) << scheme;
    }
}

// One check for each kind of input. The no-colour marker passes through unchanged, so callers can
// still recognise it. A plain RGB value is returned as it is, a value with the top bit set is
// looked up in the palette, and any other high byte, such as 05, gives 0.
TEST(XPButtonColours, TranslateColor)
{
    EXPECT_EQ(TranslateColor(kNoColour), kNoColour);
    EXPECT_EQ(TranslateColor(0x123456), 0x123456u);
    EXPECT_EQ(TranslateColor(0x8000000Fu), qvdraw::FromQColor(QApplication::palette().color(QPalette::Button)));
    EXPECT_EQ(TranslateColor(0x05123456u), 0u) << "not a colour";
}

TEST(XPButtonColours, ShadedRowShifts)
{
    // Row i of n is shifted by -(total * i / n), with i counted from 1, so the last row gets the
    // full total. Halves round to the even number: row 2 is -2.5 and becomes -2, row 6 is -7.5 and
    // becomes -8. Truncating would give -7 there, and rounding halves away from zero would give -3
    // in row 2.
    const std::vector<int> blue20{-1,  -2,  -4,  -5,  -6,  -8,  -9,  -10, -11, -12,
                                  -14, -15, -16, -18, -19, -20, -21, -22, -24, -25};
    EXPECT_EQ(ShadedRowShifts(25, 20), blue20);
    // Here 58 / 29 is exactly 2, so rounding plays no part and each row is a plain multiple.
    const std::vector<int> gloss29 = ShadedRowShifts(58, 29);
    ASSERT_EQ(gloss29.size(), 29u);
    for (int i = 1; i <= 29; ++i)
        EXPECT_EQ(gloss29[size_t(i - 1)], -2 * i) << "row " << i;
    // No rows must give an empty list and not a division by zero.
    EXPECT_TRUE(ShadedRowShifts(25, 0).empty());
}

TEST(XPButtonShape, CornerPixelsAndOval)
{
    const int W = 20, H = 10;
    // Pixels that decide the shapes: the four corners, their neighbours along the edges, and
    // the pixel one in from each corner.
    struct Probe {
        QPoint at;
        const char* what;
    };
    const Probe probes[] = {
        {{0, 0}, "top-left"},          {{W - 1, 0}, "top-right"},       {{0, H - 1}, "bottom-left"},
        {{W - 1, H - 1}, "bottom-right"}, {{1, 0}, "right of top-left"}, {{0, 1}, "below top-left"},
        {{W - 2, 0}, "left of top-right"}, {{W - 1, 1}, "below top-right"}, {{1, H - 1}, "right of bottom-left"},
        {{0, H - 2}, "above bottom-left"}, {{W - 2, H - 1}, "left of bottom-right"},
        {{W - 1, H - 2}, "above bottom-right"}, {{1, 1}, "inner corner"}, {{2, 0}, "top edge"},
    };
    struct Case {
        int type;
        // The entries are positions in the table above, so a probe added or moved there renumbers
        // them. Probes 12 and 13, the inner corner and the top edge, appear in no list and guard
        // against cutting too much.
        std::vector<int> cut;  // indices into probes that lie outside
    };
    // Three shapes are told apart: four single corner pixels, only the top-right and bottom-left
    // ones for SoftFramed, and corners with both neighbours for the shaded and rounded styles. The
    // rest, including the unknown type 99, keep the full rectangle.
    const Case cases[] = {
        {Framed3D, {0, 1, 2, 3}},
        {Gloss, {0, 1, 2, 3}},
        {SoftFramed, {1, 2}},
        {ShadedBlue, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {Rounded3D, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {Standard3D, {}},
        {Plain, {}},
        {HotGradient, {}},
        {99, {}},
    };
    for (const Case& c : cases) {
        const QRegion r = ButtonRegion(c.type, W, H);
        for (int i = 0; i < int(std::size(probes)); ++i) {
            // Probes missing from the list must lie inside, so each case checks both that the
            // right pixels are cut and that no other probe is.
            const bool outside = std::find(c.cut.begin(), c.cut.end(), i) != c.cut.end();
            EXPECT_EQ(r.contains(probes[i].at), !outside) << "type " << c.type << ": " << probes[i].what;
        }
        EXPECT_TRUE(r.contains(QPoint(W / 2, H / 2))) << c.type;
    }
    // The point 3,2 lies outside although it is not a corner pixel, which a rectangle with clipped
    // corners would fail. The inside points close to the edges show that the oval fills the whole
    // size.
    const QRegion oval = ButtonRegion(Oval, 127, 30);
    for (QPoint corner : {QPoint(0, 0), QPoint(126, 0), QPoint(0, 29), QPoint(126, 29), QPoint(3, 2)})
        EXPECT_FALSE(oval.contains(corner)) << corner.x() << "," << corner.y();
    for (QPoint inside : {QPoint(63, 15), QPoint(63, 1), QPoint(2, 15), QPoint(124, 15)})
        EXPECT_TRUE(oval.contains(inside)) << inside.x() << "," << inside.y();
}

TEST(XPButtonShape, FocusRectangleInsets)
{
    struct Case {
        int type;
        Edges expected;
    };
    // The right and bottom values are positions, not widths. An inset of 4 on 127 x 30 gives 127 -
    // 4 = 123 and 30 - 4 = 26. Gloss is uneven, 6 at the left and top but 4 at the right and
    // bottom. The unknown type 42 gets the inset of 4.
    const Case cases[] = {
        {Framed3D, {4, 4, 123, 26}}, {Thin3D, {3, 3, 124, 27}},    {Oval, {3, 3, 124, 27}},
        {Gloss, {6, 6, 123, 26}},    {HotGradient, {4, 4, 123, 26}}, {42, {4, 4, 123, 26}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FocusRectFor(c.type, 127, 30), c.expected) << c.type;
}

TEST(XPButtonAccessKey, FromTheCaption)
{
    struct Case {
        const char* caption;
        const char* key;
    };
    // The key is the character after a single ampersand, in lower case. One doubled pair, which
    // stands for a literal ampersand, is passed over and the search goes on behind it. After a
    // second pair there is no further search, so the last marker in the sixth row gives no key.
    const Case cases[] = {
        {"Save", ""},          // no ampersand
        {"&Save", "s"},        // before the first letter
        {"Save&", ""},         // last character
        {"A&&B", ""},          // one doubled pair only
        {"A&&B &Go", "g"},     // a doubled pair, then a single marker
        {"&&x&&y&z", ""},      // two doubled pairs before a single one
        {"A&&B&", ""},         // the marker after the pair is the last character
        {"&", ""},             // shorter than two characters
        {"保存(&S)", "s"},
    };
    // The caption is decoded as UTF-8 because one of the rows holds characters outside Latin-1.
    for (const Case& c : cases)
        EXPECT_EQ(AccessKeyOf(QString::fromUtf8(c.caption)), QString::fromLatin1(c.key)) << c.caption;
}

TEST(XPButtonLayout, CaptionPlaces)
{
    // A caption measuring 40 x 13 on one line.
    auto measure = [](Edges r) { return Edges{r.left, r.top, r.left + 40, r.top + 13}; };
    struct Case {
        int position;
        QSize pic;
        Edges rect;
    };
    const Case cases[] = {
        {0, {0, 0}, {44, 9, 84, 22}},
        {0, {16, 16}, {52, 9, 92, 22}},   // measured from left 17: dx = (127 - 57) \ 2 = 35
        {1, {16, 16}, {34, 9, 74, 22}},   // dx = (127 - 41 - 16 - 4) \ 2 = 33
        {2, {16, 16}, {44, 17, 84, 30}},  // measured from top 17: dy = (30 - 30) \ 2 = 0
        {3, {16, 16}, {44, -1, 84, 12}},  // dy = (30 - 14 - 16 - 4) \ 2 = -2
        {4, {16, 16}, {44, 9, 84, 22}},
    };
    for (const Case& c : cases) {
        CaptionPlace place;
        ASSERT_TRUE(LayoutCaption(127, 30, c.pic, c.position, measure, place)) << c.position;
        EXPECT_EQ(place.rect, c.rect) << "position " << c.position;
        // The pressed caption is the same rectangle one pixel further right and down, which makes
        // the text appear to sink with the button.
        EXPECT_EQ(place.rectDown, c.rect.Moved(1, 1)) << "position " << c.position;
        EXPECT_EQ(place.width, 40);
        EXPECT_EQ(place.height, 13);
    }
    // Filled with recognisable numbers beforehand, so that a write on the failing path would show.
    CaptionPlace kept;
    kept.rect = {1, 2, 3, 4};
    EXPECT_FALSE(LayoutCaption(127, 30, {16, 16}, 5, measure, kept));
    EXPECT_EQ(kept.rect, (Edges{1, 2, 3, 4})) << "an unknown position keeps the last layout";
}

TEST(XPButtonLayout, PicturePlaces)
{
    const Edges caption{44, 9, 84, 22};
    const QSize pic(16, 12);
    struct Case {
        int position;
        const char* caption;
        QPoint at;
    };
    const Case cases[] = {
        {0, "OK", {24, 9}},   {1, "OK", {88, 9}},   {2, "OK", {55, -5}}, {3, "OK", {55, 24}},
        {4, "OK", {55, 9}},   {0, "  ", {55, 9}},   {3, "", {55, 9}},
    };
    for (const Case& c : cases) {
        const auto at = PlacePicture(127, 30, pic, c.position, QString::fromLatin1(c.caption), caption);
        ASSERT_TRUE(at.has_value()) << c.position;
        EXPECT_EQ(*at, c.at) << "position " << c.position << " caption '" << c.caption << "'";
    }
    // An unknown position gives no place at all, so callers have to test the result before using
    // it.
    EXPECT_FALSE(PlacePicture(127, 30, pic, 7, QStringLiteral("OK"), caption).has_value());
}

TEST(XPButtonCompositor, PixelRules)
{
    // One-pixel pictures over a one-pixel target: each row gives the picture pixel, the target
    // pixel, the compositor's arguments and the resulting target pixel.
    constexpr OleColor mask = 0xC0C0C0;
    struct Case {
        const char* what;
        QRgb picture, target;
        bool useMask;
        OleColor fill;
        bool darkOnly, grey, blend;
        QRgb expected;
    };
    // The rules apply in a fixed order: mask, then fill, then grey. Blending weighs the picture
    // twice against the target, so 90 over 30 gives (180 + 30) / 3 = 70. The greys match weights
    // of 0.3, 0.59 and 0.11: a full blue gives 28.05, stored as 28. A fill of 0 is real black,
    // which is why a separate marker means no fill.
    const Case cases[] = {
        {"copy", qRgb(10, 20, 30), qRgb(0, 0, 0), true, kNoColour, false, false, false, qRgb(10, 20, 30)},
        {"mask shows the face", qRgb(192, 192, 192), qRgb(1, 2, 3), true, kNoColour, false, false, false,
         qRgb(1, 2, 3)},
        {"mask drawn without UseMaskColor", qRgb(192, 192, 192), qRgb(1, 2, 3), false, kNoColour, false, false, false,
         qRgb(192, 192, 192)},
        {"grey of red", qRgb(255, 0, 0), qRgb(0, 0, 0), true, kNoColour, false, true, false, qRgb(76, 76, 76)},
        {"grey of green", qRgb(0, 255, 0), qRgb(0, 0, 0), true, kNoColour, false, true, false, qRgb(150, 150, 150)},
        {"grey of blue", qRgb(0, 0, 255), qRgb(0, 0, 0), true, kNoColour, false, true, false, qRgb(28, 28, 28)},
        {"blend two thirds", qRgb(255, 255, 255), qRgb(0, 0, 0), true, kNoColour, false, false, true,
         qRgb(170, 170, 170)},
        {"blend over grey", qRgb(0, 90, 255), qRgb(30, 30, 30), true, kNoColour, false, false, true,
         qRgb(10, 70, 180)},
        {"fill 0 is black", qRgb(200, 200, 200), qRgb(9, 9, 9), true, 0, false, false, false, qRgb(0, 0, 0)},
        {"fill", qRgb(200, 200, 200), qRgb(9, 9, 9), true, RGBValue(1, 2, 3), false, false, false, qRgb(1, 2, 3)},
        {"dark only: 384 fills", qRgb(128, 128, 128), qRgb(9, 9, 9), true, RGBValue(1, 2, 3), true, false, false,
         qRgb(1, 2, 3)},
        {"dark only: 385 stays", qRgb(129, 128, 128), qRgb(9, 9, 9), true, RGBValue(1, 2, 3), true, false, false,
         qRgb(9, 9, 9)},
        {"fill wins over grey", qRgb(255, 0, 0), qRgb(9, 9, 9), true, RGBValue(5, 5, 5), false, true, false,
         qRgb(5, 5, 5)},
        {"mask before the fill", qRgb(192, 192, 192), qRgb(9, 9, 9), true, RGBValue(5, 5, 5), false, false, false,
         qRgb(9, 9, 9)},
    };
    for (const Case& c : cases) {
        QImage picture(1, 1, QImage::Format_RGB32);
        picture.setPixel(0, 0, c.picture);
        // The target is larger than the picture, which is placed in the middle, so drawing outside
        // its place can be noticed.
        QImage target(3, 3, QImage::Format_RGB32);
        target.fill(c.target);
        BlendPicture(target, 1, 1, 1, 1, picture, mask, c.useMask, c.fill, c.darkOnly, c.grey, c.blend);
        // Wrapping both values in QColor drops the alpha byte, so only red, green and blue are
        // compared.
        EXPECT_EQ(QColor(target.pixel(1, 1)), QColor(c.expected)) << c.what;
        EXPECT_EQ(QColor(target.pixel(0, 0)), QColor(c.target)) << c.what << ": only the picture's place changes";
    }
}

TEST(XPButtonCompositor, SizesAndIconBackground)
{
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(qRgb(10, 10, 10));
    QImage target(8, 8, QImage::Format_RGB32);
    target.fill(qRgb(200, 0, 0));
    BlendPicture(target, 0, 0, 0, 3, picture, 0xC0C0C0, true, kNoColour, false, false, false);
    EXPECT_EQ(QColor(target.pixel(0, 0)), QColor(200, 0, 0)) << "width 0 draws nothing";
    // The 4 x 3 picture placed at 2,2 covers columns 2 to 5 and rows 2 to 4. The checks take its
    // last pixel, 5,4, and the pixels just beyond it to the right and below.
    BlendPicture(target, 2, 2, -1, -1, picture, 0xC0C0C0, true, kNoColour, false, false, false);
    EXPECT_EQ(QColor(target.pixel(5, 4)), QColor(10, 10, 10)) << "negative sizes take the picture's";
    EXPECT_EQ(QColor(target.pixel(6, 4)), QColor(200, 0, 0));
    EXPECT_EQ(QColor(target.pixel(5, 5)), QColor(200, 0, 0));

    // A picture with see-through pixels is laid on the mask colour, which then lets the face show.
    QImage icon(2, 1, QImage::Format_ARGB32);
    icon.setPixel(0, 0, qRgba(0, 0, 0, 0));
    icon.setPixel(1, 0, qRgba(0, 0, 255, 255));
    // The icon is 2 x 1 but the result is asked for at 3 x 1, so the third column shows what fills
    // the space the icon does not reach.
    const QImage onMask = PictureOnMask(icon, 3, 1, 0xC0C0C0);
    EXPECT_EQ(QColor(onMask.pixel(0, 0)), QColor(192, 192, 192));
    EXPECT_EQ(QColor(onMask.pixel(1, 0)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(onMask.pixel(2, 0)), QColor(192, 192, 192)) << "beyond the icon: the mask fill";
    QImage face(3, 1, QImage::Format_RGB32);
    face.fill(qRgb(7, 7, 7));
    // The second half of the trick: pixels that were see-through now equal the mask colour, so
    // they are skipped and the face stays at 7,7,7. It works only if the same mask colour is
    // passed to both calls.
    BlendPicture(face, 0, 0, 3, 1, onMask, 0xC0C0C0, true, kNoColour, false, false, false);
    EXPECT_EQ(QColor(face.pixel(0, 0)), QColor(7, 7, 7));
    EXPECT_EQ(QColor(face.pixel(1, 0)), QColor(0, 0, 255));
}

TEST(XPButtonCanvas, LinesLeaveTheirEndOutAndBevelsSitOnTheirRings)
{
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::black);
    Canvas c(img);
    // Drawn from column 2 to 7, the line covers columns 2 to 6. Shapes built from such lines must
    // allow for the missing last pixel.
    c.Line(2, 3, 7, 3, 0xFFFFFF);
    EXPECT_EQ(QColor(img.pixel(2, 3)), QColor(Qt::white));
    EXPECT_EQ(QColor(img.pixel(6, 3)), QColor(Qt::white));
    EXPECT_EQ(QColor(img.pixel(7, 3)), QColor(Qt::black)) << "the end point is not drawn";

    // Inset -1 on 20 x 10: the outer ring on column 1, row 1, column 18 and row 8, the inner one
    // a pixel further in; the light colours on the left and top, the dark ones right and bottom.
    img.fill(Qt::black);
    const OleColor light = RGBValue(255, 0, 0), dark = RGBValue(0, 255, 0), innerLight = RGBValue(0, 0, 255),
                   innerDark = RGBValue(255, 255, 0);
    c.Bevel(light, dark, innerLight, innerDark, -1, false);
    struct Px {
        int x, y;
        OleColor colour;
    };
    // The corners show which side owns a shared pixel. The light top edge stops at column 17, and
    // 18,1 is already dark, as is 1,8 at the bottom left. The inner ring behaves alike at 17,2 and
    // 2,7. The zero entries check that nothing is drawn outside the rings or in the middle.
    const Px px[] = {
        {1, 5, light},      {1, 1, light},       {10, 1, light},     {17, 1, light},    {18, 1, dark},
        {18, 7, dark},      {18, 8, dark},       {1, 8, dark},       {2, 6, innerLight}, {2, 2, innerLight},
        {16, 2, innerLight}, {17, 2, innerDark}, {17, 7, innerDark}, {2, 7, innerDark}, {0, 0, 0},
        {19, 9, 0},         {10, 5, 0},          {10, 0, 0},         {19, 5, 0},
    };
    for (const Px& p : px)
        EXPECT_EQ(FromRgb(img.pixel(p.x, p.y)), p.colour) << p.x << "," << p.y;

    // Cleared again, because the rings of the previous bevel would otherwise still colour pixel
    // 1,1.
    img.fill(Qt::black);
    // Inset 0 puts the ring on the outermost pixels, and true as the last argument leaves out the
    // inner ring although its colours are still passed.
    c.Bevel(light, dark, innerLight, innerDark, 0, true);
    EXPECT_EQ(FromRgb(img.pixel(0, 0)), light);
    EXPECT_EQ(FromRgb(img.pixel(19, 9)), dark);
    EXPECT_EQ(FromRgb(img.pixel(1, 1)), 0u) << "one ring only";
}
