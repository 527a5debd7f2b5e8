#pragma once
// The main window's docked and floating modes as plain logic: the state of btnXiFu, chkTop and
// tmrPos that the switches change, where the window goes when it floats again or the logo resets
// it, and the pictures of the title-bar buttons imgMin, imgGoUp and imgClose.
#include <QString>
#include <array>

#include "app/run_state.h"
#include "main_logic/main_layout.h"

// The captions of btnXiFu: the mode a click selects.
inline QString DockCaption()
{
    return QStringLiteral("吸附");
}
inline QString FloatCaption()
{
    return QStringLiteral("悬停");
}

struct ModeControls {
    QString xiFuCaption = DockCaption();
    int chkTopValue = 0;
    bool chkTopEnabled = true;
    bool tmrPosRunning = true;
    bool operator==(const ModeControls&) const = default;
};

// SetDockedMode: stops tmrPos, caption "悬停", dock mode "1", ticks and disables chkTop. Returns
// true when the window must be made topmost (the box was unticked).
bool SetDockedMode(ModeControls& c, RunState& run);
// SetFloatingMode: starts tmrPos, caption "吸附", dock mode "0", enables chkTop (its value stays).
void SetFloatingMode(ModeControls& c, RunState& run);

// Where a click on btnXiFu puts a window that floats again: the start size, its right edge 80
// twips short of the screen's right edge, its top from MainStartTopSize.
TwipRect FloatPlacement(int screenWidthTwips, int screenHeightTwips, int startWidth, int startHeight, int64_t startTop);
// Where the double-click on imgLogo puts the window: 4500 x 9450 (not limited to the screen), the
// right edge 80 twips short of the screen's right edge, the top from MainStartTopSize.
TwipRect LogoResetPlacement(int screenWidthTwips, int screenHeightTwips, int64_t startTop);

// The docked window's place (twips) beside a chat window whose frame reaches from chatLeft to
// chatRight: `wanted` is its place on the configured side (onLeft: the chat window's left side),
// which may reach a little over the chat window's edge. The window stays whole inside the work
// area of the chat window's screen: on that side when it fits there, else on the other side (as
// far over the chat window's edge), else on the work area's edge over the chat window. A window
// taller than the area takes the area's height; one wider than it keeps its left edge on the
// area's. An empty area leaves `wanted`.
TwipRect DockedMainInWorkArea(const TwipRect& wanted, int chatLeft, int chatRight, bool onLeft, const TwipRect& area);

// Where the tray menu's "显示" brings the main window back (twips). A docked window comes back
// floating at the top right with the start size, the screen-edge timer left off; a floating one
// tucked behind the top, left or right edge comes back on screen (a window collapsed to its strip
// regains the start size when LeftAndRightHideMini is "1"), and the screen-edge timer runs again.
struct TrayShowState {
    TwipRect rect;
    bool collapsed = false;     // collapsed to its strip (MainLayout::collapsed)
    bool startTmrPos = false;   // switch the screen-edge timer on
    bool operator==(const TrayShowState&) const = default;
};
struct TrayShowStart {
    int top = 0;     // MainStartTopSize
    int width = 0;   // StartMainWidth
    int height = 0;  // StartMainHeight
    bool hideMini = false;  // LeftAndRightHideMini is "1"
};
TrayShowState TrayShowPlacement(bool wasDocked, const TwipRect& now, bool collapsed, int screenWidthTwips,
                                const TrayShowStart& start);

// The three title-bar image buttons: their look (1 normal, 2 hover, 3 pressed) and Tag.
class TitleButtons {
public:
    enum Button {
        Min,
        GoUp,
        Close
    };
    int Look(Button b) const { return m_look[b]; }
    QString Tag(Button b) const { return m_tag[b] ? QStringLiteral("1") : QString(); }

    void Down(Button b) { m_look[b] = 3; }
    // A move over b (a button held or not): b shows its hover picture, the others their normal one.
    void Move(Button b);
    void Up(Button b)
    {
        m_look[b] = 1;
        m_tag[b] = false;
    }
    // A move over the window body: each button whose Tag is set shows its normal picture again.
    void BodyMove();

private:
    std::array<int, 3> m_look{1, 1, 1};
    std::array<bool, 3> m_tag{};
};
