/*
 * Turns cursor positions into window geometry: a drag offsets the position saved at the press, a
 * held grip yields new edges and sizes in twips. Press marks a grip held, Step computes a change
 * for the caller to apply, and Release ends the hold. After a width-changing grip the caller must
 * finish with RebuildDone, or subWindowOpen stays true in the shared run state.
 */
#include "main_logic/main_grips.h"

#include <Qt>

#include "app/globals.h"

std::optional<QPoint> WindowDrag::Move(int buttons, QPoint cursorPx) const
{
    if (buttons != int(Qt::LeftButton))
        return std::nullopt;
    return m_window + (cursorPx - m_cursor);
}

const char* GripName(Grip g)
{
    switch (g) {
    case Grip::Left: return "imgLeft";
    case Grip::Right: return "imgRight";
    case Grip::Bottom: return "imgBottom";
    case Grip::Jiao: return "imgJiao";
    }
    return "";
}

bool GripWidthAllowed(int width)
{
    return width > 4500 && width < 9000;
}

bool GripHeightAllowed(int height, int screenHeightTwips)
{
    // On a 16200-twip screen 7381 to 15779 passes; at 7800 or less no height does.
    return height > 7380 && height < screenHeightTwips - 420;
}

bool MainGrips::AnyHeld() const
{
    for (bool held : m_held)
        if (held)
            return true;
    return false;
}

void MainGrips::Press(Grip g, QPoint cursorPx)
{
    m_held[int(g)] = true;
    if (g != Grip::Bottom) {
        m_run.subWindowOpen = true;
        m_run.keepLittleSelection = LittleBarSelection::Saved;
        m_run.barRelayout = true;
    }
    if (g == Grip::Left)
        m_GripLastX = cursorPx.x() * kTwipsPerPixel;
}

GripChange MainGrips::Step(Grip g, QPoint cursorPx, const TwipRect& window, int screenHeightTwips)
{
    GripChange out;
    if (!m_held[int(g)])
        return out;
    const int x = cursorPx.x() * kTwipsPerPixel;
    const int y = cursorPx.y() * kTwipsPerPixel;
    switch (g) {
    case Grip::Bottom: {
        const int newH = y - window.top;
        if (GripHeightAllowed(newH, screenHeightTwips))
            out.height = newH;
        break;
    }
    case Grip::Right: {
        const int newW = x - window.left;
        if (GripWidthAllowed(newW))
            out.width = newW;
        break;
    }
    case Grip::Left: {
        // The width from the right edge, which stays put: a width computed from the cursor's
        // travel alone would carry the right edge along after a refused step.
        const int newLeft = x - 10;
        // Cursor at pixel 100: x is 1500, newLeft 1490; with the right edge at 8000 the width is
        // 6510, allowed.
        const int newW = window.right() - newLeft;
        if (GripWidthAllowed(newW)) {
            out.left = newLeft;
            out.width = newW;
        }
        m_GripLastX = x;
        break;
    }
    case Grip::Jiao: {
        const int newW = x - window.left;
        const int newH = y - window.top;
        if (GripWidthAllowed(newW))
            out.width = newW;
        // Checked apart from the width, so a refused width still lets the height follow the
        // cursor.
        if (GripHeightAllowed(newH, screenHeightTwips))
            out.height = newH;
        break;
    }
    }
    return out;
}

bool MainGrips::Release(Grip g)
{
    m_held[int(g)] = false;
    return g != Grip::Bottom;
}

void MainGrips::RebuildDone()
{
    // Only this flag is reset here; keepLittleSelection and barRelayout stay as Press set them.
    m_run.subWindowOpen = false;
}
