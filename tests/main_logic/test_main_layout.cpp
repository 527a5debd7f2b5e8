// The main window's geometry in twips: resize layout, size memory, clamps, start tab, font
// sizes, tab switch and fold buttons.
#include <gtest/gtest.h>

#include <climits>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "main_logic/main_layout.h"
#include "settings_text.h"

namespace {

// Checks how the main window's controls are placed for a given size, and how sizes, start tab,
// fonts and folded bars are handled. The fixture holds the Settings and the RunState that a
// MainLayout works on: the layout writes remembered sizes into the first, and reads and sets the
// query mode in the second, so a test can change either after building the layout and see the
// effect. Most tests set a size or flip a bar's visibility, let the layout run, then look up
// rectangles by control name. The later tests without the fixture call plain functions for the
// start position, the stored settings and the skin pieces.
class MainLayoutTest : public ::testing::Test {
protected:
    // Runs before each test on a new fixture, so sizes stored by one test never reach the next.
    // 4500 x 7380 is the smallest size the clamps allow, and the lists' expected 4410 width in
    // many tests follows from it.
    void SetUp() override
    {
        config.SetSize(SettingKey::StartMainWidth, 4500);
        config.SetSize(SettingKey::StartMainHeight, 7380);
    }
    // Returns a copy, so a rectangle read before a Resize keeps its old values.
    static TwipRect R(const MainLayout& l, const char* name) { return l.at(name).rect; }
    Settings config;
    RunState run;
};

// Most values are a fixed distance from the window's width or height, so a new row can be worked
// out by hand: imgClose is W - 530, the panel W - 120 by H - 1670, and the lists are W - 90 wide.
// The bottom strip is centred, (W - 4320) / 2. Only col1 and col3 also depend on the font.
struct SizeCase {
    int W, H;
    const char* font;
    int imgClose, btnXiFu, imgMin, imgGoUp, tabWidth;
    int panelW, panelH, lvQueryW, lvQueryH, lvSimpleH, treeW, treeH, searchW;
    int btnRefresh, btnAbout, chkTop, btnExpress;
    int bottomLeft, bottomTop, progressTop, gripBottomTop, gripBottomW, gripRightLeft, gripRightH;
    int col1, col3, containerW, stripW, scrollLeft;
};

// For 6000 x 10000 with the big font, the panel is 10000 - 1670 = 8330 high and lvQuery takes 8330
// - 910 = 7420 of it. The list is 5910 wide, and less the big font's reserve of 680 this gives the
// third column 5230.
const SizeCase kSizeCases[] = {
    // The smallest window.
    {4500, 7380, "small", 3970, 2520, 3220, 3590, 4380, 4380, 5710, 4410, 4800, 5230, 4360, 5660, 4260,
     2890, 3695, 3745,    3615, 90,   7070, 6990, 7185, 4260, 4365, 7140, 290,  3840, 4260, 4030, 4060},
    // The widest window.
    {9000, 7380, "small", 8470, 7020, 7720, 8090, 8880, 8880, 5710, 8910, 4800, 5230, 8860, 5660, 8760,
     7390, 8195, 8245,    8115, 2340, 7070, 6990, 7185, 8760, 8865, 7140, 290,  8340, 8760, 8530, 8560},
    // A tall window with the big font.
    {6000, 10000, "big", 5470, 4020, 4720, 5090, 5880, 5880, 8330, 5910, 7420, 7850, 5860, 8280, 5760,
     4390, 5195,  5245,  5115, 840,  9690, 9610, 9805, 5760, 5865, 9760, 410,  5230, 5760, 5530, 5560},
    // The middle font at an in-between size.
    {5250, 8010, "middle", 4720, 3270, 3970, 4340, 5130, 5130, 6340, 5160, 5430, 5860, 5110, 6290, 5010,
     3640, 4445, 4495,     4365, 465,  7700, 7620, 7815, 5010, 5115, 7770, 350,  4530, 5010, 4780, 4810},
};

TEST_F(MainLayoutTest, ResizePlacesEveryControlForATableOfWindowSizes)
{
    for (const SizeCase& c : kSizeCases) {
        SCOPED_TRACE(testing::Message() << c.W << " x " << c.H << " " << c.font);
        MainLayout l(config, run);
        FontSizeRow row = FontSizeFor(qvtest::FontSizeOf(c.font));
        // Both font values go in before the size is set, so the resize that follows finds them
        // when it lays out the columns.
        l.iconColumnWidth = row.iconColumnWidth;
        l.titleColumnReserve = row.titleColumnReserve;
        l.SetWindowSize(c.W, c.H);
        if (c.W == 4500 && c.H == 7380)
            l.Resize();  // the starting size raises no resize of its own

        EXPECT_EQ(R(l, "imgClose").left, c.imgClose);
        EXPECT_EQ(R(l, "btnXiFu").left, c.btnXiFu);
        EXPECT_EQ(R(l, "imgMin").left, c.imgMin);
        EXPECT_EQ(R(l, "imgGoUp").left, c.imgGoUp);
        for (const char* n : {"btnXiFu", "imgMin", "imgGoUp", "imgClose"})
            EXPECT_EQ(R(l, n).top, 10) << n;
        EXPECT_EQ(R(l, "TabStrip1").width, c.tabWidth);
        // All the panels share one rectangle whether they show or not, so switching tabs needs no
        // new placement. At 7380 the panel ends at 1260 + 5710 = 6970, 20 twips above the progress
        // bar at 6990.
        for (const TabInfo& t : kMainTabs) {
            EXPECT_EQ(R(l, t.panel), (TwipRect{60, 1260, c.panelW, c.panelH})) << t.panel;
        }
        // lvQuery starts 440 twips lower than the other lists and is 430 shorter, so it needs its
        // own expectation.
        EXPECT_EQ(R(l, "lvQuery"), (TwipRect{-15, 890, c.lvQueryW, c.lvQueryH}));
        for (const char* n : {"lvSimple", "lvFile", "lvTools", "lvPersonal"})
            EXPECT_EQ(R(l, n), (TwipRect{-15, 450, c.lvQueryW, c.lvSimpleH})) << n;
        EXPECT_EQ(R(l, "TreeView1"), (TwipRect{30, 30, c.treeW, c.treeH}));
        for (const char* n : {"txtName", "txtSimple", "txtFile", "txtTools", "txtPersonal"})
            EXPECT_EQ(R(l, n).width, c.searchW) << n;
        EXPECT_EQ(R(l, "btnRefresh").left, c.btnRefresh);
        EXPECT_EQ(R(l, "btnAbout").left, c.btnAbout);
        EXPECT_EQ(R(l, "chkTop").left, c.chkTop);
        EXPECT_EQ(R(l, "btnExpress").left, c.btnExpress);
        EXPECT_EQ(R(l, "picBottom"), (TwipRect{c.bottomLeft, c.bottomTop, 4320, 260}));
        EXPECT_EQ(R(l, "ProgressBar1").top, c.progressTop);
        EXPECT_EQ(R(l, "imgBottom"), (TwipRect{0, c.gripBottomTop, c.gripBottomW, 195}));
        EXPECT_EQ(R(l, "imgLeft"), (TwipRect{0, 0, 135, c.H}));
        EXPECT_EQ(R(l, "imgRight"), (TwipRect{c.gripRightLeft, 30, 135, c.gripRightH}));
        EXPECT_EQ(R(l, "imgJiao"), (TwipRect{c.W - 255, c.H - 255, 255, 255}));
        // The columns must add up to less than the list's width: 290 + 0 + 3840 = 4130 of 4410
        // with the small font. The middle column stays at zero width at every size.
        for (const char* list : kMainLists) {
            EXPECT_EQ(l.columns(list)[0], c.col1) << list;
            EXPECT_EQ(l.columns(list)[1], 0) << list;
            EXPECT_EQ(l.columns(list)[2], c.col3) << list;
        }
        for (const char* bar : {"Big", "Little", "Simple", "File", "Tools", "Personal"}) {
            EXPECT_EQ(R(l, qPrintable(QString("picContainer") + bar)).width, c.containerW) << bar;
            EXPECT_EQ(R(l, qPrintable(QString("picCtrl") + bar)).width, c.stripW) << bar;
            EXPECT_EQ(R(l, qPrintable(QString("vScroll") + bar)).left, c.scrollLeft) << bar;
        }
        // Fold buttons at the top-right corner of their lists.
        EXPECT_EQ(R(l, "cmdSimpleHide").top, 480);
        // The button's left is the list's right edge less 600: -15 + 4410 - 600 = 3795 at the
        // smallest width. Its top is 30 below the list's top of 450.
        EXPECT_EQ(R(l, "cmdSimpleHide").left, -15 + c.lvQueryW - 600);
    }
}

// The first resize stores the width but leaves the stored height, so the 9450 written after the
// layout was built survives it; from the second one on the height is stored too. While collapsed,
// neither is stored, otherwise the strip's 900 would come back as the start height.
TEST_F(MainLayoutTest, FirstResizeRemembersOnlyTheWidthAndCollapsedWindowChangesNothing)
{
    MainLayout l(config, run);
    config.SetSize(SettingKey::StartMainHeight, 9450);
    l.SetWindowSize(6000, 9000);
    EXPECT_EQ(config.Size(SettingKey::StartMainWidth), 6000);
    EXPECT_EQ(config.Size(SettingKey::StartMainHeight), 9450);
    l.SetWindowSize(6000, 9300);
    EXPECT_EQ(config.Size(SettingKey::StartMainHeight), 9300);

    l.collapsed = true;
    // A copy, not a reference: the loop below compares it with the controls after the resize,
    // which would be the same objects otherwise.
    const auto before = l.controls();
    l.SetWindowSize(6000, 900);
    EXPECT_EQ(config.Size(SettingKey::StartMainWidth), 6000);
    EXPECT_EQ(config.Size(SettingKey::StartMainHeight), 9300);
    for (const auto& [name, control] : before) {
        if (name != "frmMain") {
            EXPECT_EQ(l.at(name).rect, control.rect) << qPrintable(name);
        }
    }
}

// A visible bar pushes its list down and takes the same amount off the height. The big bar costs
// 780: the top goes from 890 to 1670, the height from 4800 to 4020. The small bar moves the top to
// 2625 and leaves 3220, with the same result whether the big bar shows or not.
TEST_F(MainLayoutTest, ListsSitBelowTheVisibleCategoryBars)
{
    MainLayout l(config, run);
    l.at("picContainerBig").visible = true;
    l.Resize();
    EXPECT_EQ(R(l, "lvQuery"), (TwipRect{-15, 1670, 4410, 4020}));

    // The small bar alone still subtracts the big bar's height.
    l.at("picContainerBig").visible = false;
    l.at("picContainerLittle").visible = true;
    l.Resize();
    EXPECT_EQ(R(l, "lvQuery"), (TwipRect{-15, 2625, 4410, 3220}));

    l.at("picContainerBig").visible = true;
    l.Resize();
    EXPECT_EQ(R(l, "lvQuery"), (TwipRect{-15, 2625, 4410, 3220}));

    l.at("picContainerSimple").visible = true;
    // With the bar 780 high, the list starts at 450 + 780 + 30 = 1260 and keeps 5230 - 810 = 4420,
    // the height that must survive the oversized bar below.
    l.at("picContainerSimple").rect.height = 780;
    l.Resize();
    EXPECT_EQ(R(l, "lvSimple"), (TwipRect{-15, 1260, 4410, 4420}));
    EXPECT_EQ(l.at("cmdSimpleHide").caption, QString("▲"));

    // A bar taller than the panel: the list refuses the negative height and keeps its last one,
    // and the rest of the layout still runs.
    l.at("picContainerSimple").rect.height = 6000;
    // The height would be 5230 - 6030 = -800 and is refused. The new width still has to reach the
    // list, 5000 - 90 = 4910, and the search box, 5000 - 240 = 4760, so one refused value must not
    // end the layout early.
    l.SetWindowSize(5000, 7380);
    EXPECT_EQ(R(l, "lvSimple").height, 4420);
    EXPECT_EQ(R(l, "lvSimple").width, 4910);
    EXPECT_EQ(R(l, "txtSimple").width, 4760);
}

// The layout reads the mode from the shared RunState at each call, so changing it after the layout
// was built is enough. In knowledge mode the button sits 30 below the list's top of 890, and 600
// left of its right edge at 4395.
TEST_F(MainLayoutTest, QueryFoldButtonShowsOnlyInKnowledgeMode)
{
    MainLayout l(config, run);
    for (QueryMode mode :
         {QueryMode::All, QueryMode::Common, QueryMode::Affairs, QueryMode::Express, QueryMode::None}) {
        run.queryMode = mode;
        l.PlaceCategoryToggle("1", "lvQuery");
        EXPECT_FALSE(l.at("cmdQueryHide").visible) << int(mode);
    }
    run.queryMode = QueryMode::Knowledge;
    l.PlaceCategoryToggle("1", "lvQuery");
    EXPECT_TRUE(l.at("cmdQueryHide").visible);
    EXPECT_EQ(R(l, "cmdQueryHide").top, 920);
    EXPECT_EQ(R(l, "cmdQueryHide").left, 3795);
}

// The width is held to 4500..9000 and the height to 7380..screen height - 420, both ends included,
// unlike the grips' limits. On a screen 7500 high the upper bound is 7080, below the lower one,
// and the upper one wins.
TEST_F(MainLayoutTest, SizeClampsAndStartSize)
{
    struct {
        TwipSize in;
        int screenH;
        TwipSize out;
    } cases[] = {
        {{3000, 5000}, 12000, {4500, 7380}},
        {{12000, 20000}, 12000, {9000, 11580}},
        {{4500, 9450}, 12000, {4500, 9450}},
        {{9000, 7380}, 12000, {9000, 7380}},
        {{5000, 8000}, 7500, {5000, 7080}},  // a low screen: the upper rule wins
        // Stored values far outside the clamps, as a hand-edited config.ini may hold them.
        {{INT_MIN, INT_MIN}, 12000, {4500, 7380}},
        {{INT_MAX, INT_MAX}, 12000, {9000, 11580}},
        {{-1, 99999999}, 12000, {4500, 11580}},
        {{99999999, -99999999}, 12000, {9000, 7380}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClampMainWindowSize(c.in, c.screenH), c.out) << c.in.width << "x" << c.in.height;
        // The raw size goes into the settings first. ApplyStartSize must then both give the layout
        // the clamped size and write it back, so that an out-of-range stored value is corrected
        // for later readers as well.
        config.SetSize(SettingKey::StartMainWidth, c.in.width);
        config.SetSize(SettingKey::StartMainHeight, c.in.height);
        MainLayout l(config, run);
        l.ApplyStartSize(c.screenH);
        EXPECT_EQ(l.width(), c.out.width);
        EXPECT_EQ(l.height(), c.out.height);
        EXPECT_EQ(config.Size(SettingKey::StartMainWidth), c.out.width);
        EXPECT_EQ(config.Size(SettingKey::StartMainHeight), c.out.height);
    }
}

TEST_F(MainLayoutTest, ExtremeWindowSizesAreBoundedBeforeTheLayout)
{
    // A size far beyond any screen lays out as the largest window; a negative one as an empty one.
    MainLayout l(config, run);
    // The cast comes before the multiplication, so the product is formed in 64 bits and doesn't
    // overflow. The layout has to cut it down before subtracting margins or adding offsets in
    // plain ints.
    l.SetWindowSize(int64_t(INT_MAX) * 4, INT_MAX);
    EXPECT_EQ(l.width(), kLargestWindowTwips);
    EXPECT_EQ(l.height(), kLargestWindowTwips);
    EXPECT_EQ(R(l, "imgClose").left, kLargestWindowTwips - 530);
    EXPECT_EQ(R(l, "picQuery").width, kLargestWindowTwips - 120);
    l.SetWindowSize(INT_MIN, int64_t(INT_MIN) * 4);
    EXPECT_EQ(l.width(), 0);
    EXPECT_EQ(l.height(), 0);
    // Only widths and heights are held at zero or above. A left edge may turn negative, 0 - 530
    // here, which is why the loop below checks sizes and not positions.
    EXPECT_EQ(R(l, "imgClose").left, -530);
    for (const auto& [name, c] : l.controls()) {
        EXPECT_GE(c.rect.width, 0) << name.toStdString();
        EXPECT_GE(c.rect.height, 0) << name.toStdString();
    }
}

// The left is screen width - window width - 80, but not below 0: 4560 - 4500 - 80 = -20 becomes 0.
// The top is held between 0 and screen height - window height, 12000 - 9450 = 2550; when the
// window is taller than the screen that bound is negative and 0 wins. MainStartTop must agree with
// the top of the full position in each case.
TEST(MainStartPlace, RightEdgeEightyTwipsShortAndTopOnTheScreen)
{
    struct {
        const char* what;
        int screenW, screenH, W, H;
        int64_t startTop;
        TwipPoint place;
    } cases[] = {
        {"default file", 19200, 12000, 4500, 9450, 360, {14620, 360}},
        {"missing key", 19200, 12000, 4500, 7380, 80, {14620, 80}},
        {"widest window", 19200, 12000, 9000, 11580, 80, {10120, 80}},
        {"odd screen width", 20490, 11520, 5250, 8010, 0, {15160, 0}},
        {"top at the lowest place", 19200, 12000, 4500, 9450, 2550, {14620, 2550}},
        {"top below the screen", 19200, 12000, 4500, 9450, 99999999, {14620, 2550}},
        {"top above the screen", 19200, 12000, 4500, 9450, -99999999, {14620, 0}},
        {"largest stored top", 19200, 12000, 4500, 9450, INT_MAX, {14620, 2550}},
        {"smallest stored top", 19200, 12000, 4500, 9450, INT_MIN, {14620, 0}},
        {"window taller than the screen", 19200, 6000, 4500, 7380, 360, {14620, 0}},
        {"screen narrower than the window", 8000, 12000, 9000, 9450, 360, {0, 360}},
        {"screen a little wider than the window", 4560, 12000, 4500, 9450, 360, {0, 360}},
    };
    for (const auto& c : cases) {
        const TwipPoint p = MainStartPosition(c.screenW, c.screenH, c.W, c.H, c.startTop);
        EXPECT_EQ(p.left, c.place.left) << c.what;
        EXPECT_EQ(p.top, c.place.top) << c.what;
        EXPECT_EQ(MainStartTop(c.screenH, c.H, c.startTop), c.place.top) << c.what;
    }
}

// Anything that isn't a whole number from 1 to 6 starts on tab 1; blanks around the digit are
// ignored, while "2.5" is not rounded. The top box is ticked by "1" alone, so "2" doesn't count as
// true. Font names are matched with their case, so "BIG" gives the small row.
TEST(MainStartSettings, StartTabTopBoxAndFontSizes)
{
    struct {
        const char* value;
        int tab;
    } tabs[] = {{"1", 1}, {"2", 2}, {"4", 4},  {"5", 5},   {"6", 6}, {" 3 ", 3},
                {"0", 1}, {"7", 1}, {"-2", 1}, {"abc", 1}, {"", 1},  {"2.5", 1}};
    for (const auto& t : tabs)
        EXPECT_EQ(qvtest::SettingsWith(SettingKey::StartInterface, t.value).StartTab(), t.tab) << t.value;

    auto startTop = [](const char* value) {
        return qvtest::SettingsWith(SettingKey::StartTop, value).StartTopTicked() ? 1 : 0;
    };
    EXPECT_EQ(startTop("1"), 1);
    EXPECT_EQ(startTop("0"), 0);
    EXPECT_EQ(startTop("2"), 0);
    EXPECT_EQ(startTop(""), 0);

    struct {
        const char* value;
        int points, icon, col1, reserve;
    } fonts[] = {{"small", 9, 16, 290, 570}, {"middle", 12, 20, 350, 630}, {"big", 15, 24, 410, 680},
                 {"BIG", 9, 16, 290, 570},   {"", 9, 16, 290, 570},        {"Middle", 9, 16, 290, 570}};
    for (const auto& f : fonts) {
        FontSizeRow r = FontSizeFor(qvtest::FontSizeOf(f.value));
        EXPECT_EQ(r.pointSize, f.points) << f.value;
        EXPECT_EQ(r.iconSize, f.icon) << f.value;
        EXPECT_EQ(r.iconColumnWidth, f.col1) << f.value;
        EXPECT_EQ(r.titleColumnReserve, f.reserve) << f.value;
    }
}

// Tabs are numbered from 1 and kept as text in currentTab, while kMainTabs is indexed from 0,
// hence `i + 1 == k`. The mode and button colours are set up once, by the first selection; doing
// it again would throw away the user's choice at each tab change.
TEST_F(MainLayoutTest, TabSwitchShowsOnePanelAndColoursTheQueryButtonsOnce)
{
    MainLayout l(config, run);
    for (int k = 1; k <= 6; ++k) {
        l.SelectTab(k);
        EXPECT_EQ(l.currentTab, QString::number(k));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(l.at(kMainTabs[i].panel).visible, i + 1 == k) << k << " " << kMainTabs[i].panel;
    }
    EXPECT_EQ(run.queryMode, QueryMode::All);
    EXPECT_EQ(l.at("btnFull").backColor, 0x80C0FF);
    for (const char* b : {"btnCommon", "btnWKnowledge", "btnAffairs", "btnExpress"})
        EXPECT_EQ(l.at(b).backColor, 0xFFD1AD) << b;

    // A later selection leaves the mode and colours as the user last chose them.
    run.queryMode = QueryMode::Knowledge;
    l.at("btnFull").backColor = 0xFFD1AD;
    EXPECT_FALSE(l.SelectTab(2));
    EXPECT_EQ(run.queryMode, QueryMode::Knowledge);
    EXPECT_EQ(l.at("btnFull").backColor, 0xFFD1AD);
    EXPECT_TRUE(l.at("cmdQueryHide").visible);

    // Out-of-range tab numbers change nothing.
    l.SelectTab(7);
    // After SelectTab(7) the current tab is still 2, from the selection before.
    EXPECT_EQ(l.currentTab, "2");
}

// The order inside SelectTab shows here: the fold button is placed first, from the list's old top,
// 1260 + 30 = 1290, and only then does the list move up to 450. With a file bar 360 high on show,
// the list goes to 450 + 360 + 30 = 840 and keeps 5230 - 390 = 4840.
TEST_F(MainLayoutTest, PanelTabPutsTheListInTheFoldedBarsPlace)
{
    MainLayout l(config, run);
    l.at("lvSimple").rect.top = 1260;  // where an earlier, since folded, bar had left it
    l.SelectTab(3);
    EXPECT_EQ(R(l, "lvSimple"), (TwipRect{-15, 450, 4410, 5230}));
    // The fold button went to the list's corner as it stood before the click.
    EXPECT_EQ(R(l, "cmdSimpleHide").top, 1290);

    l.at("picContainerFile").visible = true;
    l.at("picContainerFile").rect.height = 360;
    l.SelectTab(4);
    EXPECT_EQ(R(l, "lvFile"), (TwipRect{-15, 840, 4410, 4840}));
}

TEST_F(MainLayoutTest, FoldButtonsOfThePanelBars)
{
    MainLayout l(config, run);
    // No category button: nothing shows, the flag is cleared, the arrow falls back to "▼".
    l.simpleBarCollapsed = true;
    l.ClickFoldButton("cmdSimpleHide");
    EXPECT_FALSE(l.simpleBarCollapsed);
    EXPECT_FALSE(l.at("picContainerSimple").visible);
    EXPECT_EQ(l.at("cmdSimpleHide").caption, QString("▼"));

    // With buttons present the bar unfolds at its own height of 750, so the list starts at 450 +
    // 750 + 30 = 1230 with 5230 - 780 = 4450 left, and the fold button follows it to 1260.
    l.setButtonCount("cmdSimpleType", 3);
    l.ClickFoldButton("cmdSimpleHide");
    EXPECT_TRUE(l.at("picContainerSimple").visible);
    EXPECT_EQ(R(l, "lvSimple"), (TwipRect{-15, 1230, 4410, 4450}));
    EXPECT_EQ(l.at("cmdSimpleHide").caption, QString("▲"));
    EXPECT_EQ(R(l, "cmdSimpleHide").top, 1260);

    l.ClickFoldButton("cmdSimpleHide");
    EXPECT_TRUE(l.simpleBarCollapsed);
    EXPECT_FALSE(l.at("picContainerSimple").visible);
    EXPECT_EQ(R(l, "lvSimple"), (TwipRect{-15, 450, 4410, 5230}));

    // The file, tool and private bars reserve 500 when unfolding: 20 twips shorter than a resize.
    struct {
        const char* button;
        const char* array;
        const char* list;
        // Points at the layout's own member, so each row reads the live flag after a click.
        bool* flag;
    } bars[] = {{"cmdFileHide", "cmdFileType", "lvFile", &l.fileBarCollapsed},
                {"cmdToolsHide", "cmdToolsType", "lvTools", &l.toolsBarCollapsed},
                {"cmdPersonalHide", "cmdPersonalType", "lvPersonal", &l.personalBarCollapsed}};
    for (const auto& b : bars) {
        // The count comes first, as a bar without buttons doesn't unfold. From the panel's 5710,
        // unfolding leaves 5710 - 500 - 780 = 4430, and the Resize after it 5710 - 480 - 780 =
        // 4450. The second click folds the bar and sets its flag.
        l.setButtonCount(b.array, 2);
        l.ClickFoldButton(b.button);
        EXPECT_EQ(R(l, b.list).height, 4430) << b.button;
        EXPECT_FALSE(*b.flag);
        l.Resize();
        EXPECT_EQ(R(l, b.list).height, 4450) << b.button;
        l.ClickFoldButton(b.button);
        EXPECT_TRUE(*b.flag);
    }
}

TEST_F(MainLayoutTest, QueryFoldButtonWorksOnlyInKnowledgeMode)
{
    MainLayout l(config, run);
    // Both bars get their buttons before the first click, so when nothing unfolds in mode All the
    // mode is the reason, not an empty bar. In knowledge mode one click shows both bars together
    // and the next hides both, returning the list to 890 and 4800.
    l.setButtonCount("cmdBig", 4);
    l.setButtonCount("cmdLittle", 2);
    run.queryMode = QueryMode::All;
    l.ClickFoldButton("cmdQueryHide");
    EXPECT_FALSE(l.at("picContainerBig").visible);
    EXPECT_EQ(l.at("cmdQueryHide").caption, QString("▼"));

    run.queryMode = QueryMode::Knowledge;
    l.ClickFoldButton("cmdQueryHide");
    EXPECT_TRUE(l.at("picContainerBig").visible);
    EXPECT_TRUE(l.at("picContainerLittle").visible);
    // 20 twips taller than the resize layout gives the same state.
    EXPECT_EQ(R(l, "lvQuery"), (TwipRect{-15, 2625, 4410, 3240}));
    EXPECT_EQ(l.at("cmdQueryHide").caption, QString("▲"));

    l.ClickFoldButton("cmdQueryHide");
    EXPECT_FALSE(l.at("picContainerBig").visible);
    EXPECT_FALSE(l.at("picContainerLittle").visible);
    EXPECT_EQ(R(l, "lvQuery"), (TwipRect{-15, 890, 4410, 4800}));
}

// The edges are 280 wide at the sides and the picture's pieces are stretched along the window: the
// side pieces run from 950 to 7100, so 7380 - 950 - 280 = 6150. The bottom strip is 4500 - 2 * 280
// = 3940 wide, and its source height of 950 is drawn 970 high.
TEST(MainSkin, PiecesStretchTheSkinPictureOverTheWindow)
{
    auto pieces = MainSkinPieces(4500, 7380, 4500, 4500);
    // Asserted rather than expected, since the checks below index up to 7 and would read past the
    // end of a shorter result.
    ASSERT_EQ(pieces.size(), 8u);
    EXPECT_EQ(pieces[0].dest, (TwipRect{280, 0, 2900, 950}));
    EXPECT_EQ(pieces[1].dest, (TwipRect{280, 6410, 3940, 970}));
    EXPECT_EQ(pieces[1].src, (TwipRect{280, 3550, 120, 950}));
    EXPECT_EQ(pieces[3].src, (TwipRect{2900, 0, 1600, 950}));
    EXPECT_EQ(pieces[4].dest, (TwipRect{0, 950, 280, 6150}));
    EXPECT_EQ(pieces[5].dest, (TwipRect{4220, 950, 280, 6150}));
    EXPECT_EQ(pieces[7].dest, (TwipRect{4220, 7100, 280, 280}));
}

}  // namespace
