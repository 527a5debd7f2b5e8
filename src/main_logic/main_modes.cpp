/*
 * Switches the main window between docked and floating and works out its rectangle when it is
 * reset, shown again from the tray or docked beside the chat window. The mode functions change the
 * controls and run state passed in, while the placement functions return a result and leave
 * applying it to the caller. TitleButtons separately tracks which title button has the mouse over
 * it.
 */
#include "main_logic/main_modes.h"

#include <algorithm>

#include "app/globals.h"

bool SetDockedMode(ModeControls& c, RunState& run)
{
    c.tmrPosRunning = false;
    c.xiFuCaption = FloatCaption();
    run.docked = true;
    bool makeTopmost = false;
    // Becomes true only when the box was off before. The box is then locked; SetFloatingMode()
    // unlocks it but leaves the tick in place.
    if (c.chkTopValue == 0) {
        c.chkTopValue = 1;
        makeTopmost = true;
    }
    c.chkTopEnabled = false;
    return makeTopmost;
}

void SetFloatingMode(ModeControls& c, RunState& run)
{
    c.tmrPosRunning = true;
    c.xiFuCaption = DockCaption();
    run.docked = false;
    c.chkTopEnabled = true;
}

TwipRect FloatPlacement(int screenWidthTwips, int screenHeightTwips, int startWidth, int startHeight, int64_t startTop)
{
    const TwipPoint p = MainStartPosition(screenWidthTwips, screenHeightTwips, startWidth, startHeight, startTop);
    return {p.left, p.top, startWidth, startHeight};
}

TwipRect LogoResetPlacement(int screenWidthTwips, int screenHeightTwips, int64_t startTop)
{
    return FloatPlacement(screenWidthTwips, screenHeightTwips, 4500, 9450, startTop);
}

TrayShowState TrayShowPlacement(bool wasDocked, const TwipRect& now, bool collapsed, int screenWidthTwips,
                                const TrayShowStart& start)
{
    TrayShowState s{now, collapsed, false};
    TwipRect& r = s.rect;
    if (wasDocked) {
        r = {0, start.top, start.width, start.height};
        r.left = screenWidthTwips - r.width - 80;
        return s;
    }
    const auto uncollapse = [&] {
        if (start.hideMini && s.collapsed) {
            s.collapsed = false;
            r.width = start.width;
            r.height = start.height;
        }
    };
    if (r.top < 0)
        r.top = start.top;
    if (r.left < 0) {
        r.left = 80;
        uncollapse();
    }
    // Uses the width that the left-edge case may just have restored. Touching the edge counts:
    // 24300 + 4500 on a 28800 screen moves to 24220.
    if (r.left + r.width >= screenWidthTwips) {
        r.left = screenWidthTwips - r.width - 80;
        uncollapse();
    }
    s.startTmrPos = true;
    return s;
}

void TitleButtons::Move(Button b)
{
    for (int i = 0; i < 3; ++i)
        m_look[i] = 1;
    m_look[b] = 2;
    m_tag[b] = true;
}

void TitleButtons::BodyMove()
{
    for (int i = 0; i < 3; ++i) {
        // Only tagged buttons are reset, so further moves over the body change nothing.
        if (m_tag[i]) {
            m_look[i] = 1;
            m_tag[i] = false;
        }
    }
}

TwipRect DockedMainInWorkArea(const TwipRect& wanted, int chatLeft, int chatRight, bool onLeft, const TwipRect& area)
{
    if (area.width <= 0 || area.height <= 0)
        return wanted;
    TwipRect r = wanted;
    auto fits = [&](int left) { return left >= area.left && left + r.width <= area.right(); };
    // How far the window reaches over the chat window's edge on its side, kept on the other side.
    const int over = onLeft ? wanted.right() - chatLeft : chatRight - wanted.left;
    // On the left, a chat window at 3000..12000 and a main window at -1400..3100 overlap by 100,
    // so the other side starts at 11900.
    const int otherLeft = onLeft ? chatRight - over : chatLeft - wanted.width + over;
    if (!fits(r.left))
        r.left = fits(otherLeft) ? otherLeft : std::max(area.left, std::min(r.left, area.right() - r.width));
    // The height shrinks first because the lowest allowed top depends on it.
    r.height = std::min(r.height, area.height);
    r.top = std::max(area.top, std::min(r.top, area.bottom() - r.height));
    return r;
}
