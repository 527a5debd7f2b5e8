// Drag, resize grips, mode switches, placements and title-bar pictures of the main window as plain
// logic, with tables of cases.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "main_logic/main_grips.h"
#include "main_logic/main_modes.h"

namespace {

// Checks the pure geometry and state rules behind moving and resizing the main window, with no
// real window involved. Drag and grip tests feed a press and then cursor positions in pixels, and
// compare the returned positions or size changes, which for the grips are in twips at 15 to the
// pixel. The mode, placement and docking tests pass screen and window rectangles to plain
// functions and compare the rectangle that comes back. Grips and mode switches also write to a
// RunState, so those tests build a fresh one for each case and read its flags between the calls.
constexpr int kScreenH = 12000;  // 800 pixels: heights strictly between 7380 and 11580

// The new corner is the window's corner at the press plus the cursor's whole travel since then, so
// moves don't add up errors: 400 + (530 - 500) = 430 and 200 + (290 - 300) = 190. Negative
// positions are allowed. The button mask must equal the left button exactly, so left and right
// together move nothing.
TEST(WindowDragTest, OnlyTheLeftButtonAloneMovesByTheCursorsTravel)
{
    WindowDrag drag;
    drag.Press(QPoint(500, 300), QPoint(400, 200));
    struct {
        int buttons;
        QPoint cursor;
        std::optional<QPoint> expected;
    } cases[] = {
        {int(Qt::LeftButton), QPoint(530, 290), QPoint(430, 190)},
        {int(Qt::LeftButton), QPoint(500, 300), QPoint(400, 200)},
        {int(Qt::LeftButton), QPoint(-100, 900), QPoint(-200, 800)},
        {int(Qt::RightButton), QPoint(530, 290), std::nullopt},
        {int(Qt::LeftButton | Qt::RightButton), QPoint(530, 290), std::nullopt},
        {int(Qt::NoButton), QPoint(530, 290), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buttons);
        EXPECT_EQ(drag.Move(c.buttons, c.cursor), c.expected);
    }
}

// The expected change lists left, width and height, in twips. A dimension without a value stays as
// it is, and `{}` means the whole step is refused.
struct StepCase {
    Grip grip;
    QPoint cursor;  // pixels
    GripChange expected;
};

// Cursor pixels times 15 give twips, and both limits are exclusive: at x = 401 the width is 6015 -
// 1500 = 4515 and is taken, at x = 400 it is exactly 4500 and is refused. For the left grip, x =
// 200 puts the edge at 3000 - 10 = 2990, leaving 7500 - 2990 = 4510.
TEST(MainGripsTest, EachGripAtInsideAndBeyondItsLimits)
{
    // The window at Left 1500, Top 1500, 6000 x 9000 twips.
    const TwipRect window{1500, 1500, 6000, 9000};
    const StepCase cases[] = {
        // imgRight: newW = x' - Left, strictly inside 4500..9000.
        {Grip::Right, {400, 0}, {}},  // 4500
        {Grip::Right, {401, 0}, {std::nullopt, 4515, std::nullopt}},
        {Grip::Right, {699, 0}, {std::nullopt, 8985, std::nullopt}},
        {Grip::Right, {700, 0}, {}},  // 9000
        {Grip::Right, {900, 0}, {}},
        // imgBottom: newH = y' - Top, strictly inside 7380..screen height - 420.
        {Grip::Bottom, {0, 592}, {}},  // 7380
        {Grip::Bottom, {0, 593}, {std::nullopt, std::nullopt, 7395}},
        {Grip::Bottom, {0, 871}, {std::nullopt, std::nullopt, 11565}},
        {Grip::Bottom, {0, 872}, {}},  // 11580
        // imgJiao: each dimension on its own.
        {Grip::Jiao, {500, 700}, {std::nullopt, 6000, 9000}},
        {Grip::Jiao, {700, 700}, {std::nullopt, std::nullopt, 9000}},
        {Grip::Jiao, {500, 872}, {std::nullopt, 6000, std::nullopt}},
        {Grip::Jiao, {100, 100}, {}},
        // imgLeft: the right edge (7500) stays, the left edge 10 twips left of the cursor.
        {Grip::Left, {200, 0}, {2990, 4510, std::nullopt}},
        {Grip::Left, {201, 0}, {}},  // 4495
        {Grip::Left, {20, 0}, {290, 7210, std::nullopt}},
        {Grip::Left, {-100, 0}, {}},  // 9010
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(testing::Message() << GripName(c.grip) << " at " << c.cursor.x() << "," << c.cursor.y());
        RunState run;
        MainGrips grips(run);
        // A grip answers only between its press and its release, so the same step is tried before,
        // during and after. The press point is the same for all cases and doesn't enter the
        // expected values, which follow from the cursor's place alone.
        EXPECT_TRUE(grips.Step(c.grip, c.cursor, window, kScreenH).empty()) << "a grip never pressed";
        grips.Press(c.grip, QPoint(101, 0));
        EXPECT_EQ(grips.Step(c.grip, c.cursor, window, kScreenH), c.expected);
        grips.Release(c.grip);
        EXPECT_TRUE(grips.Step(c.grip, c.cursor, window, kScreenH).empty()) << "after the release";
    }
}

// The width is always worked out against the right edge of the rectangle passed in, here 1500 +
// 4600 = 6100. A refused step must therefore leave both left and width alone; changing just one of
// them would shift the right edge.
TEST(MainGripsTest, LeftGripKeepsTheRightEdgeAlsoAfterARefusedStep)
{
    RunState run;
    MainGrips grips(run);
    TwipRect window{1500, 1500, 4600, 9000};  // right edge 6100
    grips.Press(Grip::Left, QPoint(101, 0));
    // Step only returns the change, so the lambda writes it back into `window`, and the next step
    // starts from the rectangle the last one produced. Values that are absent leave the old ones
    // standing, as after the refused step.
    auto step = [&](int x) {
        const GripChange c = grips.Step(Grip::Left, QPoint(x, 0), window, kScreenH);
        if (c.left)
            window.left = *c.left;
        if (c.width)
            window.width = *c.width;
        return c;
    };
    EXPECT_FALSE(step(105).empty());  // 1565 .. 6100: 4535
    EXPECT_EQ(window.right(), 6100);
    EXPECT_TRUE(step(110).empty());  // would be 4460: the left edge stops
    EXPECT_EQ(grips.GripLastX(), 1650) << "the reference follows the cursor all the same";
    EXPECT_EQ(window.left, 1565);
    // Moving back widens the window at once, and the right edge has not moved.
    EXPECT_EQ(step(104), (GripChange{1550, 4550, std::nullopt}));
    EXPECT_EQ(window.right(), 6100);
}

// Press marks the grip as held with the tag "1" and prepares the shared state, Release clears the
// tag and tells whether the bars must be rebuilt, and RebuildDone finally clears subWindowOpen.
// That order matters, because the flag has to cover the time between the release and the end of
// the rebuild.
TEST(MainGripsTest, PressAndReleaseSetTagsFlagsAndTheRebuild)
{
    for (Grip g : {Grip::Left, Grip::Right, Grip::Bottom, Grip::Jiao}) {
        SCOPED_TRACE(GripName(g));
        RunState run;
        MainGrips grips(run);
        EXPECT_EQ(grips.Tag(g), "");
        grips.Press(g, QPoint(77, 5));
        EXPECT_EQ(grips.Tag(g), "1");
        EXPECT_TRUE(grips.AnyHeld());
        // The bottom grip changes the height alone, so it sets none of the three RunState values
        // and asks for no rebuild. The other three can change the width.
        const bool widthGrip = g != Grip::Bottom;
        EXPECT_EQ(run.subWindowOpen, widthGrip);
        EXPECT_EQ(run.barRelayout, widthGrip);
        EXPECT_EQ(run.keepLittleSelection, widthGrip ? LittleBarSelection::Saved : LittleBarSelection::None);
        if (g == Grip::Left) {
            EXPECT_EQ(grips.GripLastX(), 77 * 15);
        }
        EXPECT_EQ(grips.Release(g), widthGrip) << "rebuild the bars";
        EXPECT_EQ(grips.Tag(g), "");
        EXPECT_FALSE(grips.AnyHeld());
        EXPECT_EQ(run.subWindowOpen, widthGrip) << "stays set until the rebuild is done";
        grips.RebuildDone();
        EXPECT_FALSE(run.subWindowOpen);
    }
}

// Docking ends in the same controls from either box value; only the returned flag tells them
// apart, since it reports whether the box was still unticked before the call. Floating then starts
// from the docked result, so it finds the box ticked and must leave it so.
TEST(MainModesTest, SwitchesFromBothCheckBoxValues)
{
    for (int chk : {0, 1}) {
        SCOPED_TRACE(chk);
        RunState run;
        ModeControls c;
        c.chkTopValue = chk;
        EXPECT_EQ(SetDockedMode(c, run), chk == 0) << "topmost only when the box was unticked";
        EXPECT_EQ(c, (ModeControls{"悬停", 1, false, false}));
        EXPECT_TRUE(run.docked);
        SetFloatingMode(c, run);
        EXPECT_EQ(c, (ModeControls{"吸附", 1, true, true})) << "the box stays ticked";
        EXPECT_FALSE(run.docked);
    }
}

// Both placements leave 80 twips between the window and the right edge of the screen and pass the
// given top through. The float placement keeps the size it gets, giving 19200 - 6000 - 80 = 13120,
// while the logo one sets 4500 x 9450 itself, giving 14620.
TEST(MainModesTest, FloatAndLogoPlacements)
{
    // 1280 x 800 pixels.
    EXPECT_EQ(FloatPlacement(19200, 12000, 6000, 9000, 1200), (TwipRect{19200 - 6000 - 80, 1200, 6000, 9000}));
    EXPECT_EQ(LogoResetPlacement(19200, 12000, 1200), (TwipRect{19200 - 4500 - 80, 1200, 4500, 9450}));
    EXPECT_EQ(LogoResetPlacement(19200, 12000, 0), (TwipRect{14620, 0, 4500, 9450}));
}

// Each edge is corrected on its own and the rest of the rectangle is kept: a top of -8000 becomes
// the start top 1200, a left of -200 becomes 80, and a window reaching 18000 + 4500 = 22500 goes
// back to 19200 - 4500 - 80 = 14620. The two flags in the result are the collapsed state and
// auto-hide.
TEST(MainModesTest, TrayShowPlacement)
{
    // Screen 19200 twips wide; start top 1200, start size 6000 x 9000.
    const TrayShowStart start{1200, 6000, 9000, true};
    // Same start values with the strip rule off: a collapsed window then keeps its strip size and
    // its collapsed state, and only its position is corrected.
    const TrayShowStart keepStrip{1200, 6000, 9000, false};
    struct Case {
        const char* what;
        bool docked;
        TwipRect now;
        bool collapsed;
        TrayShowStart start;
        TrayShowState want;
    };
    const Case cases[] = {
        {"docked and hidden: floating at the top right, start size, no auto-hide", true, {-9000, -500, 4500, 3000},
         false, start, {{19200 - 6000 - 80, 1200, 6000, 9000}, false, false}},
        {"tucked behind the top: only the top moves", false, {5000, -8000, 4500, 9000}, false, start,
         {{5000, 1200, 4500, 9000}, false, true}},
        {"collapsed at the left with the strip rule: back at 80 with the start size", false, {-200, 3000, 300, 2000},
         true, start, {{80, 3000, 6000, 9000}, false, true}},
        {"collapsed at the left without the rule: the strip stays", false, {-200, 3000, 300, 2000}, true, keepStrip,
         {{80, 3000, 300, 2000}, true, true}},
        {"behind the right edge", false, {18000, 3000, 4500, 9000}, false, start,
         {{19200 - 4500 - 80, 3000, 4500, 9000}, false, true}},
        {"collapsed at the right with the rule", false, {19000, 3000, 300, 2000}, true, start,
         {{19200 - 300 - 80, 3000, 6000, 9000}, false, true}},
        {"fully on screen: nothing moves, auto-hide on", false, {5000, 2000, 4500, 9000}, false, start,
         {{5000, 2000, 4500, 9000}, false, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrayShowPlacement(c.docked, c.now, c.collapsed, 19200, c.start), c.want) << c.what;
}

// The docked window beside the chat window, whole inside the work area: on its side when there is
// room, else on the other side as far over the chat window's edge, else on the area's edge over
// the chat window; never taller than the area. Twips; the area 1366 x 728 pixels under a 40-pixel
// panel at the top, the window 300 pixels wide.
TEST(MainModesTest, TheDockedWindowStaysWholeInsideTheWorkArea)
{
    // The area runs from 600 to 11520 in height, so a window 6000 high fits with its top between
    // 600 and 5520.
    const TwipRect area{0, 600, 20490, 10920};
    constexpr int W = 4500;
    const struct {
        const char* what;
        int chatLeft, chatRight;
        bool onLeft;
        int over;  // how far the wanted place reaches over the chat window's edge
        int top, height;
        TwipRect expected;
    } cases[] = {
        {"room on the right", 3000, 12000, false, 0, 1500, 6000, {12000, 1500, W, 6000}},
        {"room on the left", 9000, 18000, true, 0, 1500, 6000, {4500, 1500, W, 6000}},
        {"right edge near: on the left", 6000, 20040, false, 0, 1500, 6000, {1500, 1500, W, 6000}},
        {"right edge near, margins kept mirrored", 6000, 20040, false, 90, 1500, 6000, {1590, 1500, W, 6000}},
        {"left edge near: on the right", 450, 12000, true, 0, 1500, 6000, {12000, 1500, W, 6000}},
        {"left edge near, margins kept mirrored", 450, 12000, true, 90, 1500, 6000, {11910, 1500, W, 6000}},
        {"chat window across the screen: over its right edge", 0, 20490, false, 0, 1500, 6000, {15990, 1500, W, 6000}},
        {"chat window across the screen: over its left edge", 0, 20490, true, 0, 1500, 6000, {0, 1500, W, 6000}},
        {"on the right, exactly to the area's edge", 3000, 15990, false, 0, 1500, 6000, {15990, 1500, W, 6000}},
        {"above the work area: down to its top", 3000, 12000, false, 0, 0, 6000, {12000, 600, W, 6000}},
        {"below it: up to its bottom", 3000, 12000, false, 0, 9000, 6000, {12000, 5520, W, 6000}},
        {"taller than the area: its height", 3000, 12000, false, 0, 0, 11520, {12000, 600, W, 10920}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The wanted place is the chat window's edge, moved over it by `over`. With the right edge
        // at 20040 and 90 over, it would end at 19950 + 4500 = 24450, past 20490, so the expected
        // place is the mirrored one, 6000 - 4500 + 90 = 1590. When neither side fits, as with a
        // chat window from 0 to 20490, the wanted side decides which edge of the area is used.
        const int left = c.onLeft ? c.chatLeft - W + c.over : c.chatRight - c.over;
        const TwipRect got = DockedMainInWorkArea({left, c.top, W, c.height}, c.chatLeft, c.chatRight, c.onLeft, area);
        EXPECT_EQ(got, c.expected) << got.left << "," << got.top << " " << got.width << "x" << got.height;
    }
    // No area known: as wanted.
    const TwipRect far{19000, -300, W, 6000};
    // The empty rectangle stands for the unknown area. Fitting into it would be meaningless, so
    // the top of -300 must come back as well.
    EXPECT_EQ(DockedMainInWorkArea(far, 3000, 19000, false, TwipRect{}), far);
}

// The pictures are 1 for normal, 2 for hover and 3 for pressed, and at most one button differs
// from 1 at any point here. The calls build on each other: each line checks the state left by all
// the moves and clicks before it, so the order can't be changed.
TEST(MainModesTest, TitleButtonPictures)
{
    using B = TitleButtons;
    TitleButtons t;
    auto looks = [&] { return std::array<int, 3>{t.Look(B::Min), t.Look(B::GoUp), t.Look(B::Close)}; };
    EXPECT_EQ(looks(), (std::array<int, 3>{1, 1, 1}));
    t.Move(B::Min);
    EXPECT_EQ(looks(), (std::array<int, 3>{2, 1, 1}));
    EXPECT_EQ(t.Tag(B::Min), "1");
    t.Move(B::Close);  // from imgMin to imgClose: the hover pictures swap
    EXPECT_EQ(looks(), (std::array<int, 3>{1, 1, 2}));
    t.Down(B::Close);
    EXPECT_EQ(looks(), (std::array<int, 3>{1, 1, 3}));
    t.Up(B::Close);
    EXPECT_EQ(looks(), (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ(t.Tag(B::Close), "");
    t.Move(B::GoUp);
    EXPECT_EQ(t.Tag(B::Min), "1") << "imgMin's tag stays from the first move";
    // Moving between buttons resets the picture but not the tag of the one left behind, so imgMin
    // is still tagged here although it looks normal. Only the move onto the body clears it.
    t.BodyMove();  // onto the window body: the normal pictures again, every tag cleared
    EXPECT_EQ(looks(), (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ(t.Tag(B::GoUp), "");
    EXPECT_EQ(t.Tag(B::Min), "");
}

}  // namespace
