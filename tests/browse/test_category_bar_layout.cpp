// The category bars' arithmetic with injected text widths: captions and widths, the wrap, the
// growth of container and inner panel (panel, big and small bars), the scroll bar, the panel's
// scroll position, the list below, the selection kept across a rebuild and the big bar's gate.
#include <gtest/gtest.h>

#include <QHash>

#include "browse/category_bar_layout.h"

namespace {

// 100 twips per character unless a name has its own width.
TextWidthTwips Widths(QHash<QString, int> own = {})
{
    return [own](const QString& s) { return own.value(s, 100 * int(s.size())); };
}

// `rows` rows of `perRow` buttons 1000 twips wide (800 text + 200) in a 3000 twip panel
// (three buttons span 3180: two fit per row).
BarLayout Rows(BarGrowth growth, int rows, int scrollHeight)
{
    QStringList names;
    for (int i = 0; i < rows * 2; ++i)
        names << QString("%1").arg(i % 10).repeated(8);
    return LayoutCategoryBar(growth, names, Widths(), 3000, scrollHeight);
}

}  // namespace

TEST(BarCaptions, LongNamesAreShortenedAtTheFirstPrefixPast1440)
{
    const auto w = Widths({{"exact", 1890}, {"above", 1891}});
    EXPECT_EQ(EllipsizeCaption(QString(20, 'a'), w), QString(15, 'a') + "...");  // 1500 > 1440
    EXPECT_EQ(EllipsizeCaption(QString(14, 'a'), w), QString(14, 'a') + "...");  // never past 1440
    const BarLayout l = LayoutCategoryBar(BarGrowth::Panel, {"exact", "above"}, w, 100000, 1830);
    ASSERT_EQ(l.buttons.size(), 2u);
    EXPECT_EQ(l.buttons[0].caption, QStringLiteral("exact"));
    EXPECT_EQ(l.buttons[0].width, 2090);
    EXPECT_EQ(l.buttons[1].caption, QStringLiteral("above..."));  // no prefix passes 1440
    EXPECT_EQ(l.buttons[1].width, 1890);
}

TEST(BarLayoutRows, WrapCountsTheGapOfEveryButtonOnTheFirstRowAndTheRealSpanLater)
{
    // 1000-wide buttons: the first row takes 1090 + 1090 = 2180 and wraps the third (3270).
    // A 3180 panel holds three on a later row (1000 + 1090 + 1090 = 3180) but only two on the
    // first (3270 > 3180).
    QStringList names;
    for (int i = 0; i < 7; ++i)
        names << QString(8, QChar('a' + i));
    const BarLayout l = LayoutCategoryBar(BarGrowth::Panel, names, Widths(), 3180, 1830);
    struct P {
        int left, top;
    };
    const P expect[] = {{0, 0}, {1090, 0}, {0, 400}, {1090, 400}, {2180, 400}, {0, 800}, {1090, 800}};
    ASSERT_EQ(l.buttons.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(l.buttons[size_t(i)].left, expect[i].left) << i;
        EXPECT_EQ(l.buttons[size_t(i)].top, expect[i].top) << i;
    }
    // The first button goes to the template's place however wide it is.
    const BarLayout wide = LayoutCategoryBar(BarGrowth::Panel, {QString(30, 'x')}, Widths(), 500, 1830);
    EXPECT_EQ(wide.buttons[0].left, 0);
    EXPECT_EQ(wide.buttons[0].top, 0);
}

TEST(BarLayoutRows, GrowthOfPanelBigAndSmallBars)
{
    struct Row {
        BarGrowth growth;
        int scroll;
        int rows;
        int panel, container;
        bool scrollShown;
    };
    const Row rows[] = {
        {BarGrowth::Panel, 1830, 1, 360, 360, false},    {BarGrowth::Panel, 1830, 2, 730, 780, false},
        {BarGrowth::Panel, 1830, 3, 1130, 1180, false},  {BarGrowth::Panel, 1830, 5, 1930, 1980, false},
        {BarGrowth::Panel, 1830, 6, 2330, 1980, true},   {BarGrowth::Panel, 1830, 7, 2730, 1980, true},
        {BarGrowth::Big, 1095, 2, 780, 780, false},      {BarGrowth::Big, 1095, 3, 1180, 1180, false},
        {BarGrowth::Big, 1095, 4, 1580, 1180, true},     {BarGrowth::Little, 1100, 2, 780, 780, false},
        {BarGrowth::Little, 1100, 3, 1190, 1190, false}, {BarGrowth::Little, 1100, 4, 1590, 1190, true},
    };
    for (const Row& r : rows) {
        const BarLayout l = Rows(r.growth, r.rows, r.scroll);
        EXPECT_EQ(l.panelHeight, r.panel) << int(r.growth) << " rows " << r.rows;
        EXPECT_EQ(l.containerHeight, r.container) << int(r.growth) << " rows " << r.rows;
        EXPECT_EQ(l.scrollShown, r.scrollShown) << int(r.growth) << " rows " << r.rows;
    }
}

TEST(BarLayoutRows, TwoHundredRowsPass32767TwipsWithoutWrappingAround)
{
    QStringList names;
    for (int i = 0; i < 200; ++i)
        names << QString(8, 'n');
    const BarLayout l = LayoutCategoryBar(BarGrowth::Panel, names, Widths(), 1500, 1830);
    EXPECT_EQ(l.buttons.back().top, 199 * 400);
    EXPECT_EQ(l.panelHeight, 1930 + 195 * 400);
    EXPECT_EQ(l.containerHeight, 1980);
}

TEST(BarGeometry, PanelScrollAndListPlaces)
{
    EXPECT_EQ(BarPanelTop(2330, 1830, 0), 0);
    EXPECT_EQ(BarPanelTop(2330, 1830, 50), -250);
    EXPECT_EQ(BarPanelTop(2330, 1830, 100), -500);

    struct Row {
        ListPlace got;
        int top;
        std::optional<int> height;
    };
    const Row rows[] = {
        {PanelListPlace(false, false, 450, 780, 5000), 450, 4520},
        {PanelListPlace(true, false, 450, 780, 5000), 1260, 3710},
        {PanelListPlace(true, true, 450, 780, 5000), 450, std::nullopt},
        {QueryListBelowNoBars(890, 6000), 890, 5090},
        {QueryListBelowBig(890, 780, 6000), 1700, 4280},
        {QueryListBelowBothShown(780, 1720, 360, 6000), 2110, 3890},
        {QueryListBelowLittleBuilt(780, 1720, 360, 6000), 2110, 3860},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(rows[i].got.top, rows[i].top) << i;
        EXPECT_EQ(rows[i].got.height, rows[i].height) << i;
    }
    EXPECT_EQ(LittleBarTop(890, 780), 1720);
}

TEST(BarSelection, MarkerHighlightAndGate)
{
    EXPECT_EQ(SavedBarMarker({"", "5", "", "7", ""}), QStringLiteral("7"));
    EXPECT_EQ(SavedBarMarker({"", ""}), QString());

    const QStringList tags{"4", "5", "15"};
    struct Row {
        const char* idBox;
        const char* marker;
        bool colour;
        int selected;
    };
    for (const Row& r : {Row{"", "5", false, -1}, Row{"3", "5", true, 1}, Row{"3", "1", true, -1},
                         Row{"3", "", true, -1}, Row{"3", "15", true, 2}}) {
        const HighlightPlan p = PlanHighlight(r.idBox, r.marker, tags);
        EXPECT_EQ(p.colour, r.colour) << r.idBox << "/" << r.marker;
        EXPECT_EQ(p.selected, r.selected) << r.idBox << "/" << r.marker;
    }

    struct Gate {
        bool reload, relayout, sub;
        int buttons;
        bool rebuild, consumeReload, consumeRelayout;
    };
    for (const Gate& g :
         {Gate{false, false, false, 3, false, false, false}, Gate{false, false, false, 0, true, false, false},
          Gate{true, true, false, 3, true, true, false}, Gate{false, true, false, 3, true, false, true},
          Gate{false, false, true, 3, true, false, false}}) {
        const BigBarGate d = DecideBigBarBuild(g.reload, g.relayout, g.sub, g.buttons);
        EXPECT_EQ(d.rebuild, g.rebuild);
        EXPECT_EQ(d.consumeReload, g.consumeReload);
        EXPECT_EQ(d.consumeRelayout, g.consumeRelayout);
    }
    // A wheel notch on a bar: 20 per notch, kept inside 0..100.
    EXPECT_EQ(BarValueAfterNotch(10, +1), 0);
    EXPECT_EQ(BarValueAfterNotch(90, -1), 100);
    EXPECT_EQ(BarValueAfterNotch(50, +1), 30);
    EXPECT_EQ(ColoursOf(CategoryBar::Little).selected, 0x0392F1u);
    EXPECT_EQ(ColoursOf(CategoryBar::Tools).normalHover, 0x83997Eu);
}
