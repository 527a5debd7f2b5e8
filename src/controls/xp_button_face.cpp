// XPButton's face painter: the up, down and disabled forms of each style, the caption in its
// modes and the picture in its modes, all drawn onto the persistent face image.
#include <QPainter>

#include "controls/xp_button.h"

using namespace xpbutton;

namespace {

constexpr OleColor kSystemButtonFace = 0x8000000Fu;

// The two rings of ShadedBlue: frame, bottom line, line y = 1, line y = 2, side lines.
struct Ring {
    OleColor frame, bottom, y1, y2, side;
};
constexpr Ring kHoverRing{qvdraw::RGBValue(255, 178, 49), qvdraw::RGBValue(231, 150, 0),
                          qvdraw::RGBValue(255, 243, 206), qvdraw::RGBValue(255, 219, 140),
                          qvdraw::RGBValue(255, 203, 107)};
constexpr Ring kFocusRing{qvdraw::RGBValue(140, 174, 231), qvdraw::RGBValue(107, 130, 239),
                          qvdraw::RGBValue(206, 231, 255), qvdraw::RGBValue(189, 215, 247),
                          qvdraw::RGBValue(181, 209, 240)};
constexpr OleColor kBlueFrame = qvdraw::RGBValue(0, 60, 115);
constexpr OleColor kBlueCorner = qvdraw::RGBValue(16, 77, 123);
constexpr OleColor kSoftCaptionFrame = qvdraw::RGBValue(153, 153, 204);

constexpr int kWrapped = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;
constexpr int kSingleLine = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;

}  // namespace

// Decides whether a paint is due, has PaintFace draw it and lets Qt show the image later through
// update. Repaint passes the last state and RepaintNormal passes 0, both with force. A call that
// ends in an early return leaves the recorded state and the paint count as they were.
void XPButton::DrawButton(int state, bool force)
{
    // A latched check box is down whatever the caller asks. This comes before the comparison, so
    // an unforced request for 0 on a latched button counts as 2 and is skipped if the face already
    // shows that.
    if (m_checkBoxBehaviour && m_value)
        state = 2;
    if (!force && m_caption == m_lastCaption && state == m_lastState)
        return;
    if (m_clientH == 0 || !m_shown)
        return;
    // Recorded before PaintFace, because DrawCaptionEffect reads m_lastState to choose its base
    // colour.
    m_lastState = state;
    m_lastCaption = m_caption;
    PaintFace(state);
    ++m_paints;
    update();
}

// Paints in layers: black, the face colour, the style's form with its caption, then the picture. A
// disabled button ignores state; an enabled one given a state other than 0 or 2 keeps the plain
// face fill. m_backColor and m_c may be swapped during the paint, so an early return added here
// would have to restore both.
void XPButton::PaintFace(int state)
{
    const int W = m_clientW, H = m_clientH;
    if (m_face.size() != QSize(W, H))
        m_face = QImage(W, H, QImage::Format_RGB32);
    m_face.fill(Qt::black);
    // A hovered button of custom colours derives its whole face from BackOver.
    const bool swapped = m_hovering && m_colorScheme == CustomColors;
    // The field is exchanged directly, not through setBackColor, which would notify the host and
    // paint again. With BackOver in m_backColor, LoadSchemeColors derives the edges and shadows
    // from the hover colour too.
    const OleColor keptBack = m_backColor;
    if (swapped) {
        m_backColor = m_backOver;
        LoadSchemeColors();
    }
    Canvas c(m_face);
    c.Rect(0, 0, W, H, m_c.cFace, false);
    if (!m_enabled) {
        DrawDisabled(c);
        DrawPicture(2);
    } else if (state == 0) {
        DrawUp(c, m_hovering ? 1 : 0);
        DrawPicture(0);
    } else if (state == 2) {
        DrawDown(c);
        DrawPicture(1);
    }
    // Both steps are needed: BackColor returns the field, and m_c must match it again for later
    // readers.
    if (swapped) {
        m_backColor = keptBack;
        LoadSchemeColors();
    }
}

void XPButton::DrawFocus(Canvas& c)
{
    if (m_showFocusRect && m_hasFocus)
        c.FocusFrame(m_focusRect, m_c.cText);
}

// Draws the up form. h is the caption mode: 0 at rest, 1 while hovering, 3 when DrawDisabled
// borrows the Rounded3D form. Fills that span the face have to come before DrawCaption, or they
// would cover the text; outlines and bevels follow it. A style without a case keeps the bare face
// fill and gets no caption.
void XPButton::DrawUp(Canvas& c, int h)
{
    const int W = m_clientW, H = m_clientH;
    const SchemeColors& k = m_c;
    auto corners = [&](OleColor col) {
        c.Pixel(1, 1, col);
        c.Pixel(1, H - 2, col);
        c.Pixel(W - 2, 1, col);
        c.Pixel(W - 2, H - 2, col);
    };
    switch (m_buttonType) {
    case Framed3D:
        DrawCaption(h);
        c.Bevel(k.cHighlight, k.cShadow, k.cHighlight, k.cShadow, -1, false);
        c.Rect(0, 0, W, H, k.cDarkShadow, true);
        DrawFocus(c);
        break;
    case Standard3D:
        DrawCaption(h);
        // The focus frame belongs to this branch alone: a focused button that is not the default
        // one shows no frame in this style.
        if (m_displayAsDefault && m_showFocusRect) {
            c.Bevel(k.cHighlight, k.cDarkShadow, k.cLight, k.cShadow, -1, false);
            DrawFocus(c);
            c.Rect(0, 0, W, H, k.cDarkShadow, true);
        } else {
            c.Bevel(k.cHighlight, k.cDarkShadow, k.cLight, k.cShadow, 0, false);
        }
        break;
    case ShadedBlue: {
        // The rows darken down the face. On a grey face of 192 without soft bevel cFaceLit is 240,
        // and the last row, shifted by -25, has red and green 215; blue moves by ratio, 240 * 25 /
        // 192 = 31, to 209.
        const std::vector<int> shifts = ShadedRowShifts(25, H);
        for (int i = 1; i <= H; ++i)
            c.Line(0, i, W, i, Sb(k.cFaceLit, shifts[size_t(i - 1)]));
        DrawCaption(h);
        c.Rect(0, 0, W, H, kBlueFrame, true);
        corners(kBlueCorner);
        // Hover wins over focus and shows its ring even with ShowFocusRect off. The focus ring
        // also serves the default button, and it stands in for DrawFocus in this style. Without a
        // ring the inner edge is shaded from cFaceLit, lighter at the top, darker at the bottom
        // and right.
        const Ring* ring = nullptr;
        if (m_hovering)
            ring = &kHoverRing;
        else if ((m_hasFocus || m_displayAsDefault) && m_showFocusRect)
            ring = &kFocusRing;
        if (ring) {
            c.Rect(1, 2, W - 2, H - 4, ring->frame, true);
            c.Line(2, H - 2, W - 2, H - 2, ring->bottom);
            c.Line(2, 1, W - 2, 1, ring->y1);
            c.Line(1, 2, W - 1, 2, ring->y2);
            c.Line(2, 3, 2, H - 3, ring->side);
            c.Line(W - 3, 3, W - 3, H - 3, ring->side);
        } else {
            const OleColor lit = k.cFaceLit;
            c.Line(2, H - 2, W - 2, H - 2, Sb(lit, -48));
            c.Line(1, H - 3, W - 2, H - 3, Sb(lit, -32));
            c.Line(W - 2, 2, W - 2, H - 2, Sb(lit, -36));
            c.Line(W - 3, 3, W - 3, H - 3, Sb(lit, -24));
            c.Line(2, 1, W - 2, 1, Sb(lit, 16));
            c.Line(1, 2, W - 2, 2, Sb(lit, 10));
            c.Line(1, 2, 1, H - 2, Sb(lit, -5));
            c.Line(2, 3, 2, H - 3, Sb(lit, -10));
        }
        break;
    }
    case Rounded3D:
        c.Rect(1, 1, W - 2, H - 2, k.cLight, false);
        DrawCaption(h);
        c.Rect(0, 0, W, H, k.cDarkShadow, true);
        corners(k.cDarkShadow);
        c.Line(1, 2, 2, 0, k.cFace);
        c.Line(3, 2, W - 3, 2, k.cHighlight);
        c.Line(2, 2, 2, H - 3, k.cHighlight);
        c.Pixel(3, 3, k.cHighlight);
        c.Line(W - 3, 1, W - 3, H - 3, k.cFace);
        c.Line(1, H - 3, W - 3, H - 3, k.cFace);
        c.Pixel(W - 4, H - 4, k.cFace);
        c.Line(W - 2, 2, W - 2, H - 2, k.cShadow);
        c.Line(2, H - 2, W - 2, H - 2, k.cShadow);
        c.Pixel(W - 3, H - 3, k.cShadow);
        break;
    case SoftFramed:
        c.Rect(1, 1, W - 1, H - 1, S(k.cFace, 12), false);
        DrawCaption(h);
        c.Rect(1, 1, W - 1, H - 1, k.cHighlight, true);
        c.Rect(0, 0, W - 1, H - 1, S(k.cShadow, -26), true);
        c.Pixel(1, H - 2, S(k.cShadow, 26));
        c.Pixel(W - 2, 1, S(k.cShadow, 26));
        // The frame reaches two pixels past the caption at the sides and one above and below: a
        // caption of 60 by 16 at (30, 7) gives a frame of 64 by 18 at (28, 6).
        if (m_hasFocus && m_showFocusRect)
            c.Rect(m_place.rect.left - 2, m_place.rect.top - 1, m_place.width + 4, m_place.height + 2,
                   kSoftCaptionFrame, true);
        break;
    case Raised: {
        const OleColor l8 = S(k.cLight, 8);
        DrawCaption(h);
        c.Bevel(l8, k.cShadow, l8, k.cShadow, 0, false);
        DrawFocus(c);
        break;
    }
    case Thin3D:
    case HotThin3D:
    case Hot3D:
        DrawCaption(h);
        // Thin3D has its edge at all times; the two others gain one while hovering and are flat at
        // rest.
        if (m_buttonType == Thin3D || (m_buttonType == HotThin3D && m_hovering))
            c.Bevel(k.cHighlight, k.cShadow, 0, 0, 0, true);
        else if (m_buttonType == Hot3D && m_hovering)
            c.Bevel(k.cHighlight, k.cDarkShadow, k.cLight, k.cShadow, 0, false);
        DrawFocus(c);
        break;
    case HotHighlight:
        if (m_hovering)
            c.Rect(1, 1, W, H, k.cSelectLight, false);
        DrawCaption(h);
        if (m_hovering)
            c.Rect(0, 0, W, H, k.cSelect, true);
        DrawFocus(c);
        break;
    case Transparent:
        c.Copy(m_background, W, H);
        DrawCaption(h);
        DrawFocus(c);
        break;
    case Oval:
        c.Ellipse(0, 0, W, H, m_hovering ? k.cShadow : k.cFace, k.cFace);
        DrawCaption(h);
        break;
    case Gloss: {
        if (!m_hovering) {
            const std::vector<int> shifts = ShadedRowShifts(58, H);
            for (int i = 1; i <= H; ++i)
                c.Line(0, i, W, i, S(k.cHighlight, shifts[size_t(i - 1)]));
        } else {
            c.Rect(0, 0, W, H, k.cLight, false);
        }
        // The default button's caption is bold for this paint only.
        const bool bold = FontBold();
        // setFontBold goes through setFont, and a font change lays the caption out and repaints;
        // with m_shown false that inner DrawButton returns at once instead of entering this paint
        // again. The saved weight is put back below. m_shown can then go back to plain true, since
        // DrawButton starts no paint unless it was true.
        if (m_displayAsDefault) {
            m_shown = false;
            setFontBold(true);
        }
        DrawCaption(h);
        if (m_displayAsDefault) {
            setFontBold(bold);
            m_shown = true;
        }
        c.Rect(0, 0, W, H, S(k.cShadow, -50), true);
        c.Rect(1, 1, W - 2, H - 2, S(k.cFace, -9), true);
        c.Rect(2, 2, W - 4, 2, k.cHighlight, false);
        c.Rect(2, 4, 2, H - 6, k.cHighlight, false);
        DrawFocus(c);
        break;
    }
    case Gradient:
    case HotGradient: {
        const OleColor border = TranslateColor(m_borderColor);
        const bool across = m_gradientDire == 1;
        // The end colours are stored values that may name system colours, so they are resolved
        // here; m_c plays no part in them. x2 and y2 are the far corner, not a size.
        auto gradient = [&](int x1, int y1, int x2, int y2, OleColor c1, OleColor c2) {
            c.Gradient(x1, y1, x2, y2, TranslateColor(c1), TranslateColor(c2), across);
        };
        // Gradient keeps its border and changes just its colours on hover. HotGradient rests as a
        // flat button face, a gradient between two equal colours, and gains border and hover
        // gradient while hovering.
        if (m_buttonType == Gradient) {
            c.Rect(0, 0, W, H, border, true);
            if (m_hovering)
                gradient(1, 1, W - 1, H - 1, m_backOver, m_backOverSecond);
            else
                gradient(1, 1, W - 1, H - 1, m_backColor, m_backColorSecond);
        } else {
            gradient(0, 0, W, H, kSystemButtonFace, kSystemButtonFace);
            if (m_hovering) {
                c.Rect(0, 0, W, H, border, true);
                gradient(1, 1, W - 1, H - 1, m_backOver, m_backOverSecond);
            }
        }
        DrawCaption(h);
        DrawFocus(c);
        break;
    }
    default: break;
    }
}

// Draws the down form. Where a style has a bevel, light and dark trade places against DrawUp, so
// the edge looks sunk. Caption mode 2 moves the text to rectDown; SoftFramed and Gloss keep it in
// place. Hover is tested for HotHighlight alone, though PaintFace may already have swapped the
// colours.
void XPButton::DrawDown(Canvas& c)
{
    const int W = m_clientW, H = m_clientH;
    const SchemeColors& k = m_c;
    auto corners = [&](OleColor col) {
        c.Pixel(1, 1, col);
        c.Pixel(1, H - 2, col);
        c.Pixel(W - 2, 1, col);
        c.Pixel(W - 2, H - 2, col);
    };
    switch (m_buttonType) {
    case Framed3D:
        DrawCaption(2);
        c.Bevel(k.cShadow, k.cHighlight, k.cShadow, k.cHighlight, -1, false);
        c.Rect(0, 0, W, H, k.cDarkShadow, true);
        DrawFocus(c);
        break;
    case Standard3D:
        DrawCaption(2);
        if (m_displayAsDefault && m_showFocusRect) {
            c.Rect(0, 0, W, H, k.cDarkShadow, true);
            c.Rect(1, 1, W - 2, H - 2, k.cShadow, true);
            DrawFocus(c);
        } else {
            c.Bevel(k.cDarkShadow, k.cHighlight, k.cShadow, k.cLight, 0, false);
        }
        break;
    case ShadedBlue: {
        const OleColor base = Sb(k.cFaceLit, -32);
        const std::vector<int> shifts = ShadedRowShifts(25, H);
        // Shades from the bottom up, the reverse of the up form: i = 1 is the bottom row H - 1 and
        // i = H is row 0, the darkest. With cFaceLit 240 and no soft bevel, base is 208 and the
        // top row 183 in red and green.
        for (int i = 1; i <= H; ++i)
            c.Line(0, H - i, W, H - i, Sb(base, shifts[size_t(i - 1)]));
        DrawCaption(2);
        c.Rect(0, 0, W, H, kBlueFrame, true);
        corners(kBlueCorner);
        c.Line(2, H - 2, W - 2, H - 2, Sb(base, 16));
        c.Line(1, H - 3, W - 2, H - 3, Sb(base, 10));
        c.Line(W - 2, 2, W - 2, H - 2, Sb(base, 5));
        c.Line(W - 3, 3, W - 3, H - 3, k.cFaceLit);
        c.Line(2, 1, W - 2, 1, Sb(base, -32));
        c.Line(1, 2, W - 2, 2, Sb(base, -24));
        c.Line(1, 2, 1, H - 2, Sb(base, -32));
        c.Line(2, 2, 2, H - 2, Sb(base, -22));
        break;
    }
    case Rounded3D: {
        const OleColor sh = k.cShadow;
        c.Rect(1, 1, W - 2, H - 2, S(sh, -16), false);
        // The caption's effect colour comes from the darkened face.
        m_c.cFaceLit = S(sh, -16);
        DrawCaption(2);
        // Puts the value back from cFace with the same shift of 48 as LoadSchemeColors, since m_c
        // outlives the paint.
        m_c.cFaceLit = S(m_c.cFace, 48);
        c.Rect(0, 0, W, H, k.cDarkShadow, true);
        c.Rect(1, 1, W - 2, H - 2, S(sh, -64), true);
        c.Rect(2, 2, W - 4, H - 4, S(sh, -32), true);
        c.Pixel(2, 2, S(sh, -64));
        c.Pixel(3, 3, S(sh, -32));
        corners(k.cDarkShadow);
        c.Line(W - 3, 1, W - 3, H - 3, sh);
        c.Line(1, H - 3, W - 2, H - 3, sh);
        c.Pixel(W - 4, H - 4, sh);
        c.Line(W - 2, 3, W - 2, H - 2, S(sh, -16));
        c.Line(3, H - 2, W - 2, H - 2, S(sh, -16));
        c.Line(W - 2, H - 3, W - 4, H - 1, S(sh, -32));
        c.Pixel(2, H - 2, S(sh, -32));
        c.Pixel(W - 2, 2, S(sh, -32));
        break;
    }
    case SoftFramed:
        c.Rect(1, 1, W - 2, H - 2, S(k.cShadow, 16), false);
        c.Rect(0, 0, W - 1, H - 1, S(k.cShadow, -26), true);
        c.Line(W - 1, 1, W - 1, H, k.cHighlight);
        c.Line(1, H - 1, W - 1, H - 1, k.cHighlight);
        // Calls DrawText itself: one line, in the resting rectangle, without the shadow effect
        // that DrawCaption would add.
        DrawText(m_place.rect, k.cTextOver, kSingleLine);
        if (m_hasFocus && m_showFocusRect)
            c.Rect(m_place.rect.left - 2, m_place.rect.top - 1, m_place.width + 4, m_place.height + 2,
                   kSoftCaptionFrame, true);
        break;
    case Raised: {
        const OleColor l8 = S(k.cLight, 8);
        DrawCaption(2);
        c.Bevel(k.cShadow, l8, k.cShadow, l8, 0, false);
        DrawFocus(c);
        break;
    }
    case Thin3D:
    case HotThin3D:
    case Hot3D:
        DrawCaption(2);
        if (m_buttonType == Hot3D)
            c.Bevel(k.cDarkShadow, k.cHighlight, k.cShadow, k.cLight, 0, false);
        else
            c.Bevel(k.cShadow, k.cHighlight, 0, 0, 0, true);
        DrawFocus(c);
        break;
    case HotHighlight:
        // With custom colours cSelectLight equals the face, so a shift of -32 makes the press
        // visible. The other schemes mix cSelect with white at 128 / 255, a stronger tone than the
        // 176 / 255 that gives cSelectLight in the system and parent schemes.
        if (m_hovering)
            c.Rect(0, 0, W, H, m_colorScheme == CustomColors ? S(k.cSelectLight, -32) : LightenColor(k.cSelect, 128),
                   false);
        DrawCaption(2);
        c.Rect(0, 0, W, H, k.cSelect, true);
        DrawFocus(c);
        break;
    case Transparent:
        c.Copy(m_background, W, H);
        DrawCaption(2);
        DrawFocus(c);
        break;
    case Oval:
        c.Ellipse(0, 0, W, H, k.cDarkShadow, S(k.cFace, -32));
        DrawCaption(2);
        break;
    case Gloss:
        c.Rect(1, 1, W, H, S(k.cFace, -9), false);
        c.Rect(0, 0, W, H, S(k.cShadow, -48), true);
        c.Line(2, H - 2, W - 2, H - 2, k.cHighlight);
        c.Line(W - 2, 2, W - 2, H - 1, k.cHighlight);
        DrawCaption(7);
        DrawFocus(c);
        break;
    case Gradient:
    case HotGradient:
        c.Gradient(1, 1, W - 1, H - 1, TranslateColor(m_downColor), TranslateColor(m_downColorSecond),
                   m_gradientDire == 1);
        DrawCaption(2);
        c.Rect(0, 0, W, H, TranslateColor(m_borderColor), true);
        DrawFocus(c);
        break;
    default: break;
    }
}

// Draws the disabled form. No case calls DrawFocus, and the Rounded3D case of DrawUp tests neither
// focus nor hover, so borrowing it adds no mark of either. Caption modes 3 and 6 give etched text
// made of two copies, modes 4 and 5 a single dimmed one.
void XPButton::DrawDisabled(Canvas& c)
{
    const int W = m_clientW, H = m_clientH;
    const SchemeColors& k = m_c;
    switch (m_buttonType) {
    case Framed3D:
        DrawCaption(3);
        c.Bevel(k.cHighlight, k.cShadow, k.cHighlight, k.cShadow, -1, false);
        c.Rect(0, 0, W, H, k.cDarkShadow, true);
        break;
    case Standard3D:
        DrawCaption(3);
        c.Bevel(k.cHighlight, k.cDarkShadow, k.cLight, k.cShadow, 0, false);
        break;
    case ShadedBlue: {
        c.Rect(0, 0, W, H, Sb(k.cFaceLit, -24), false);
        DrawCaption(5);
        c.Rect(0, 0, W, H, Sb(k.cFaceLit, -84), true);
        const OleColor corner = Sb(k.cFaceLit, -72);
        c.Pixel(1, 1, corner);
        c.Pixel(1, H - 2, corner);
        c.Pixel(W - 2, 1, corner);
        c.Pixel(W - 2, H - 2, corner);
        break;
    }
    case Rounded3D: DrawUp(c, 3); break;  // the up form with the disabled caption
    case SoftFramed:
        DrawCaption(4);
        c.Rect(0, 0, W, H, k.cShadow, true);
        break;
    case Raised: {
        const OleColor l8 = S(k.cLight, 8);
        DrawCaption(4);
        c.Bevel(l8, k.cShadow, l8, k.cShadow, 0, false);
        break;
    }
    case Thin3D:
        DrawCaption(3);
        c.Bevel(k.cHighlight, k.cShadow, 0, 0, 0, true);
        break;
    case HotThin3D:
    case Hot3D:
    case Transparent:
    case Oval:
        if (m_buttonType == Transparent)
            c.Copy(m_background, W, H);
        DrawCaption(3);
        break;
    case HotHighlight: DrawCaption(4); break;
    case Gloss: {
        const std::vector<int> shifts = ShadedRowShifts(58, H);
        for (int i = 1; i <= H; ++i)
            c.Line(0, i, W, i, S(k.cHighlight, shifts[size_t(i - 1)]));
        c.Rect(0, 0, W, H, S(k.cShadow, -50), true);
        c.Rect(1, 1, W - 2, H - 2, S(k.cFace, -9), true);
        c.Rect(2, 2, W - 4, 2, k.cHighlight, false);
        c.Rect(2, 4, 2, H - 6, k.cHighlight, false);
        DrawCaption(6);
        break;
    }
    // No gradient and no border here: the caption lies on the plain face fill from PaintFace.
    case Gradient: DrawCaption(4); break;
    default: break;  // HotGradient, Plain and unknown styles: the face fill only
    }
}

// ---------------------------------------------------------------------------------------------
// Caption

void XPButton::DrawText(const Edges& r, OleColor colour, int flags)
{
    if (m_caption.isEmpty() || r.right <= r.left || r.bottom <= r.top)
        return;
    // Qt allows one active painter per image, so nothing else may hold a painter on m_face during
    // this call. This one closes on return.
    QPainter p(&m_face);
    p.setFont(font());
    p.setPen(QColor(ToRgb(colour)));
    const QRect rect = r.ToRect();
    p.setClipRect(rect);  // the text stays inside its rectangle
    p.drawText(rect, flags, m_caption);
}

// Picks rectangle and colour for the mode. Where a mode draws the text twice, the copy in rectDown
// goes first, so the main text in rect covers it where they overlap. Modes 0 to 2 add the shadow
// effect, the others leave it out.
void XPButton::DrawCaption(int mode)
{
    // Kept for DrawPicture, which repeats the caption in this mode when the picture lies behind
    // it.
    m_lastCaptionMode = mode;
    const SchemeColors& k = m_c;
    switch (mode) {
    case 0:
        DrawCaptionEffect(m_place.rect);
        DrawText(m_place.rect, k.cText, kWrapped);
        break;
    case 1:
        DrawCaptionEffect(m_place.rect);
        DrawText(m_place.rect, k.cTextOver, kWrapped);
        break;
    case 2:
        DrawCaptionEffect(m_place.rectDown);
        DrawText(m_place.rectDown, m_buttonType == Rounded3D ? k.cLight : k.cTextOver, kWrapped);
        break;
    case 3:
        DrawText(m_place.rectDown, k.cHighlight, kWrapped);
        DrawText(m_place.rect, k.cShadow, kWrapped);
        break;
    case 4: DrawText(m_place.rect, k.cShadow, kWrapped); break;
    case 5: DrawText(m_place.rect, Sb(k.cFaceLit, -104), kWrapped); break;
    case 6:
        DrawText(m_place.rectDown, k.cHighlight, kWrapped);
        DrawText(m_place.rect, k.cFace, kWrapped);
        break;
    case 7:
        DrawText(m_place.rectDown, S(k.cShadow, -50), kWrapped);
        DrawText(m_place.rect, k.cHighlight, kWrapped);
        break;
    default: break;
    }
}

// Draws copies of the caption one pixel away, before the text itself. On a base of 192 without
// soft bevel, effect 1 puts 152 at the lower right and 232 at the upper left; effect 2 exchanges
// the two; 3 and above draw just the 152 copy.
void XPButton::DrawCaptionEffect(const Edges& r)
{
    if (m_effect <= 0)
        return;
    // The copies should suit what lies under the text, so the base follows the style's fill;
    // cSelectLight is the fill of a hovered HotHighlight button in its up state.
    OleColor base = m_c.cFace;
    if (m_buttonType == ShadedBlue || m_buttonType == Rounded3D || m_buttonType == Gloss)
        base = m_c.cFaceLit;
    else if (m_lastState == 0 && m_hovering && m_colorScheme != CustomColors && m_buttonType == HotHighlight)
        base = m_c.cSelectLight;
    const bool sunken = m_effect == 2;
    DrawText(r.Moved(1, 1), S(base, sunken ? 40 : -40), kWrapped);
    if (m_effect < 3)
        DrawText(r.Moved(-1, -1), S(base, sunken ? -40 : 40), kWrapped);
}

// ---------------------------------------------------------------------------------------------
// Picture

void XPButton::Blend(int x, int y, const QPixmap& picture, OleColor fill, bool darkOnly, bool greyscale, bool blend)
{
    // The size comes from m_pictureRect for the normal and the over picture alike.
    const int w = m_pictureRect.width(), h = m_pictureRect.height();
    if (w == 0 || h == 0)
        return;
    const QImage source = PictureOnMask(picture.toImage(), w, h, m_c.cMask);
    BlendPicture(m_face, x, y, w, h, source, m_c.cMask, m_useMaskColor, fill, darkOnly, greyscale, blend);
}

// Works like DrawCaptionEffect, with copies of the picture. offset is where the picture itself
// will land: 1 when pressed, 0 in place, -1 for the lifted picture of a hovered HotHighlight. With
// offset 1 the copies land at +2 and 0 from the resting position, still one pixel either side of
// the picture.
void XPButton::DrawPictureEffect(int offset, const QPixmap& picture)
{
    if (m_effect <= 0)
        return;
    OleColor base = m_c.cFace;
    if (m_buttonType == ShadedBlue)
        base = m_c.cFaceLit;
    else if (offset == -1 && m_colorScheme != CustomColors)
        base = m_c.cSelectLight;
    const bool sunken = m_effect == 2;
    const int x = m_pictureRect.x(), y = m_pictureRect.y();
    Blend(x + 1 + offset, y + 1 + offset, picture, S(base, sunken ? 40 : -40), false, false, false);
    if (m_effect < 3)
        Blend(x - 1 + offset, y - 1 + offset, picture, S(base, sunken ? -40 : 40), false, false, false);
}

// Draws the picture for mode 0 (up), 1 (down) or 2 (disabled). Each mode needs the normal picture:
// an over picture alone shows nothing.
void XPButton::DrawPicture(int mode)
{
    if (m_pictureNormal.isNull())
        return;
    const int x = m_pictureRect.x(), y = m_pictureRect.y();
    const QPixmap& normal = m_pictureNormal;
    const bool hasOver = !m_pictureOver.isNull();
    const int type = m_buttonType;
    switch (mode) {
    case 0:
        if (!m_hovering) {
            DrawPictureEffect(0, normal);
            Blend(x, y, normal, kNoColour, false, m_useGreyscale, type == HotHighlight);
        } else if (type == HotHighlight) {
            // The hovered picture looks lifted: it moves one pixel up and left, after a pass in
            // cShadow one pixel down and right, so the picture covers the overlap.
            DrawPictureEffect(-1, normal);
            Blend(x + 1, y + 1, normal, m_c.cShadow, false, false, false);
            Blend(x - 1, y - 1, normal, kNoColour, false, false, false);
        } else {
            const QPixmap& shown = hasOver ? m_pictureOver : normal;
            DrawPictureEffect(0, shown);
            Blend(x, y, shown, kNoColour, false, false, false);
        }
        break;
    case 1:
        // An over picture replaces the normal one when down as well, without effect copies. It
        // moves by one pixel, except in SoftFramed, whose caption also stays in place.
        if (hasOver && type != HotHighlight) {
            const int k = type == SoftFramed ? 0 : 1;
            Blend(x + k, y + k, m_pictureOver, kNoColour, false, false, false);
        } else if (type != SoftFramed && type != HotHighlight) {
            DrawPictureEffect(1, normal);
            Blend(x + 1, y + 1, normal, kNoColour, false, false, false);
        } else {
            DrawPictureEffect(0, normal);
            Blend(x, y, normal, kNoColour, false, false, false);
        }
        break;
    case 2:
        if (type == ShadedBlue) {
            Blend(x + 1, y + 1, normal, kNoColour, false, true, false);
        } else if (type == SoftFramed || type == Raised) {
            Blend(x, y, normal, m_c.cShadow, true, false, false);
        } else if (type == HotHighlight) {
            Blend(x, y, normal, S(m_c.cShadow, 13), true, false, false);
        } else {
            // Etched like caption mode 3: the highlight pass goes first, one pixel off, and the
            // shadow pass follows in place.
            Blend(x + 1, y + 1, normal, m_c.cHighlight, true, false, false);
            Blend(x, y, normal, m_c.cShadow, true, false, false);
        }
        break;
    default: return;
    }
    // The caption was drawn before the picture, which now lies over it, so it is drawn again on
    // top in the mode DrawCaption last used.
    if (m_picturePosition == 4)
        DrawCaption(m_lastCaptionMode);
}
