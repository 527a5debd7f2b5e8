// The header answers of the fixed columns, the hover areas, the wheel target codes and the
// balloon's column rule.
#include <gtest/gtest.h>

#include "browse/pointer_rules.h"

// Each test feeds plain numbers and names to free functions and compares the answers with literal
// tables, so the tests share no state and can run in any order. The header and wheel tests sweep
// whole ranges, so a wrongly accepted value fails as well as a wrongly refused one. The hover and
// balloon tests instead probe both sides of each limit.
TEST(HeaderAnswers, OnlyTheBeginOfAResizeOfAFixedColumnIsRefused)
{
    struct Row {
        bool (*answer)(int, int);
        const char* name;
        std::vector<int> fixed;
    };
    const Row rows[] = {{QueryHeaderAnswer, "lvQuery", {1, 2, 4, 5, 6}},
                        {SimpleHeaderAnswer, "lvSimple", {1, 2}},
                        {ToolsHeaderAnswer, "lvTools", {1, 2, 4}}};
    // Column 0 and the columns past the last fixed one are swept too, to prove they stay
    // resizable.
    for (const Row& r : rows)
        for (int event = 0; event <= 10; ++event)
            for (int column = 0; column <= 8; ++column) {
                const bool fixed = std::find(r.fixed.begin(), r.fixed.end(), column) != r.fixed.end();
                EXPECT_EQ(r.answer(event, column), event == kHeaderBeginTrack && fixed)
                    << r.name << " event " << event << " column " << column;
            }
}

TEST(HoverAreas, EdgesCountAsOutside)
{
    struct Row {
        HoverArea area;
        double x, y;
        bool outside;
    };
    // A 3000 x 2000 twip control.
    const Row rows[] = {
        {HoverArea::Tree, 60, 60, false},    {HoverArea::Tree, 59, 500, true},      {HoverArea::Tree, 500, 59, true},
        {HoverArea::Tree, 2640, 500, false}, {HoverArea::Tree, 2641, 500, true},    {HoverArea::Tree, 500, 1620, false},
        {HoverArea::Tree, 500, 1621, true},  {HoverArea::List, 2641, 500, true},    {HoverArea::List, 500, 2000, false},
        {HoverArea::List, 500, 2001, true},  {HoverArea::Panel, 3000, 2000, false}, {HoverArea::Panel, 3001, 100, true},
        {HoverArea::Panel, 100, 2001, true}, {HoverArea::Panel, 59, 100, true},
    };
    // A limit itself is still inside: for Tree, x 2640 is inside and 2641 outside.
    for (const Row& r : rows)
        EXPECT_EQ(HoverOutside(r.area, r.x, r.y, 3000, 2000), r.outside) << int(r.area) << " at " << r.x << "," << r.y;
}

TEST(WheelTargets, CodesOfTheViews)
{
    EXPECT_EQ(ListWheelTarget("lvQuery"), 2);
    EXPECT_EQ(ListWheelTarget("lvSimple"), 3);
    EXPECT_EQ(ListWheelTarget("lvFile"), 4);
    EXPECT_EQ(ListWheelTarget("lvTools"), 5);
    EXPECT_EQ(ListWheelTarget("lvPersonal"), 6);
    EXPECT_EQ(ListWheelTarget("TreeView1"), 0);
    // Codes -1, 0 and 14 must do neither, and no code does both.
    for (int code = -1; code <= 14; ++code) {
        EXPECT_EQ(WheelTargetScrollsLines(code), (code >= 1 && code <= 6) || code == 13) << code;
        EXPECT_EQ(WheelTargetMovesBar(code), code >= 7 && code <= 12) << code;
    }
}

TEST(Balloon, ColumnFromTheLastToTheFirstAndTheTitleWidthRule)
{
    // Columns at 0 (image), 20 (hidden key, zero wide: same left as the title), 20 (title), 200.
    const std::vector<int> lefts{0, 20, 20, 200};
    // The answer is the 1-based number of the last column whose left is strictly below x, so x 0
    // has none and x 200 still gives 3.
    EXPECT_EQ(BalloonColumn(lefts, 0), std::nullopt);
    EXPECT_EQ(BalloonColumn(lefts, 5), 1);
    EXPECT_EQ(BalloonColumn(lefts, 21), 3);  // the zero-wide key column is passed over
    EXPECT_EQ(BalloonColumn(lefts, 200), 3);
    EXPECT_EQ(BalloonColumn(lefts, 201), 4);
    // The third argument may exceed the second by 244 but not 245; column 4 is refused whatever
    // the widths.
    EXPECT_TRUE(BalloonShows(3, 2000, 2244));
    EXPECT_FALSE(BalloonShows(3, 2000, 2245));
    EXPECT_FALSE(BalloonShows(4, 9000, 100));
}
