#include "main_logic/main_modes.h"

#include "app/globals.h"

bool SetDockedMode(ModeControls& c, RunState& run)
{
    c.tmrPosRunning = false;
    c.xiFuCaption = FloatCaption();
    run.docked = true;
    bool makeTopmost = false;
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
        if (m_tag[i]) {
            m_look[i] = 1;
            m_tag[i] = false;
        }
    }
}
