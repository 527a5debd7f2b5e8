// The quick-search bar: its sizes, layout, fixed columns, popup states, the search rows on a small
// database whose names hold a quote and "%", and the window's list opening and closing.
#include <gtest/gtest.h>

#include <optional>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>

#include "app/globals.h"
#include "app/twips.h"
#include "bar/frm_query.h"
#include "bar/query_bar_logic.h"
#include "chat/chat_tracker.h"
#include "browse/selection.h"
#include "many_rows.h"
#include "settings_text.h"
#include "test_services.h"
#include "ui/browse/browse_fixture.h"
#include "ui/browse/catalogue_fill.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "browse/query_list.h"

namespace {

using O = std::optional<bool>;

TEST(QueryBarLogic, SizesByMainFontSize)
{
    const std::pair<const char*, QueryBarSizes> cases[] = {
        {"small", {10, 18, 310}}, {"middle", {12, 20, 350}}, {"big", {15, 24, 410}},
        {"Big", {10, 18, 310}},   {"", {10, 18, 310}},       {"huge", {10, 18, 310}},
    };
    for (const auto& [size, want] : cases)
        EXPECT_EQ(QueryBarSizesFor(qvtest::FontSizeOf(QString::fromLatin1(size))), want) << size;
}

TEST(QueryBarLogic, ResizeArithmetic)
{
    // A bar 5000 twips wide, "small": list 4970, title column 4970 - 310 - 280.
    EXPECT_EQ(QueryBarResize(5000, 310), (QueryBarLayout{5000 - 630, 4970, 310, 4380, 5000 - 710, 5000 - 710}));
    EXPECT_EQ(QueryBarResize(8685, 410).column3Width, 8655 - 410 - 280);
    EXPECT_EQ(querybar::kSearchRowHeight, 410);
}

TEST(QueryBarLogic, OnlyTheTitleColumnCanBeResized)
{
    for (int column = 0; column <= 7; ++column) {
        const bool fixed = column != 0 && column != 3 && column != 7;
        EXPECT_EQ(QueryBarHeaderEvent(4, column), fixed) << column;
        for (int event : {1, 2, 3, 5, 6, 7, 8, 9})
            EXPECT_FALSE(QueryBarHeaderEvent(event, column)) << event << " " << column;
    }
}

TEST(QueryBarLogic, HoverInsideTest)
{
    const struct {
        int x, y;
        bool inside;
    } cases[] = {{60, 60, true},     {59, 100, false},   {100, 59, false}, {4970, 1800, true},
                 {4971, 100, false}, {100, 1801, false}, {0, 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(BarListPointInside(c.x, c.y, 4970, 1800), c.inside) << c.x << "," << c.y;
}

TEST(QueryBarLogic, TitleTooltipWhenTheTitleAndItsMarginOverflowTheColumn)
{
    EXPECT_FALSE(TitleNeedsTooltip(4135, 4380));  // 4135 + 245 = 4380 fits
    EXPECT_TRUE(TitleNeedsTooltip(4136, 4380));
    EXPECT_TRUE(TitleNeedsTooltip(0, 200));
}

TEST(QueryBarLogic, ListOpensAndClosesAfterASearch)
{
    struct Case {
        const char* text;
        int rows;
        bool visible;
        BarListChange want;
    } cases[] = {
        {"a", 3, false, BarListChange::Open},  {"a", 3, true, BarListChange::Keep}, {"a", 0, true, BarListChange::Keep},
        {"a", 0, false, BarListChange::Keep},  {"", 9, true, BarListChange::Close}, {"", 9, false, BarListChange::Keep},
        {"  ", 9, false, BarListChange::Open},  // blanks count as text
    };
    for (const Case& c : cases)
        EXPECT_EQ(BarListAfterSearch(QString::fromLatin1(c.text), c.rows, c.visible), c.want)
            << '"' << c.text << "\" " << c.rows << " " << c.visible;
}

// The row is 410 twips high and the open list adds 1810: below while the grown bar ends inside the
// work area, else on the side with more room; the row's own place never moves.
TEST(QueryBarLogic, TheListOpensBelowTheRowUnlessTheWorkAreaEndsFirst)
{
    struct Case {
        int rowTop, areaTop, areaBottom;
        bool above;
    } cases[] = {
        {2000, 0, 4220, false},      // just fits
        {2000, 0, 4219, true},       // one twip short; more room above
        {10000, 0, 12219, true},     // low on the screen
        {1000, 0, 3000, false},      // past the bottom, but less room above than below
        {16000, 0, 15000, true},     // the row itself under the work area
        {19000, 18000, 21220, false},  // just fits on a screen below another
    };
    for (const Case& c : cases)
        EXPECT_EQ(BarListOpensAbove(c.rowTop, c.areaTop, c.areaBottom), c.above)
            << c.rowTop << " in " << c.areaTop << ".." << c.areaBottom;
    // Above, the design turned upside down: the row under the list, the list's 15-twip margin kept.
    EXPECT_EQ(BarListSide(false), (BarListSideLayout{0, 405}));
    EXPECT_EQ(BarListSide(true), (BarListSideLayout{1810, 15}));
}

// The search row beside a chat window is whole inside the work area of that window's screen: under
// the chat window where there is room, else on the work area's bottom edge over the chat window's
// lowest part, with the list then opening above it. In pixels on a 1366 x 768 screen; the row is
// the window's 27 pixels high.
TEST(QueryBarLogic, TheSearchRowStaysWholeInsideTheWorkArea)
{
    const QRect screen(0, 0, 1366, 768);
    const QRect panelBelow(0, 0, 1366, 738);  // a panel reserving the screen's bottom 30 pixels
    struct Case {
        const char* what;
        const char* kind;
        QRect chat, area;
        QRect row;       // where the row goes
        bool listAbove;  // where a list opened there goes
    } cases[] = {
        {"room under the chat window", "weixin", {100, 100, 500, 400}, screen, {100, 500, 500, 27}, false},
        {"just room for the row", "weixin", {100, 300, 500, 441}, screen, {100, 741, 500, 27}, true},
        {"maximised: at the screen's bottom edge", "weixin", {0, 343, 1366, 425}, screen, {0, 741, 1366, 27}, true},
        {"20 pixels above the bottom edge", "weixin", {200, 323, 600, 425}, screen, {200, 741, 600, 27}, true},
        {"the QQ margins at the bottom edge", "qq", {0, 343, 1366, 425}, screen, {6, 741, 1354, 27}, true},
        {"maximised above a panel", "weixin", {0, 0, 1366, 738}, panelBelow, {0, 711, 1366, 27}, true},
        {"behind a panel to the screen's bottom", "weixin", {0, 343, 1366, 425}, panelBelow, {0, 711, 1366, 27}, true},
        {"room under, above a panel", "weixin", {0, 0, 1366, 600}, panelBelow, {0, 600, 1366, 27}, true},
        {"wider than the screen", "weixin", {-50, 100, 1500, 400}, screen, {0, 500, 1366, 27}, false},
        {"off the right edge", "weixin", {1000, 100, 500, 400}, screen, {866, 500, 500, 27}, false},
        {"a screen below another", "weixin", {0, 1111, 1366, 425}, {0, 768, 1366, 768}, {0, 1509, 1366, 27}, true},
        {"no work area known", "weixin", {0, 343, 1366, 425}, QRect(), {0, 768, 1366, 27}, false},
    };
    auto twips = [](const QRect& px) { return QRect(px.topLeft() * 15, px.size() * 15); };
    for (const Case& c : cases) {
        const DockPlacement p = PlaceBesideChatWindow(QString::fromLatin1(c.kind), c.chat, false, false, 4500);
        ASSERT_TRUE(p.barTop && p.barLeft && p.barWidth) << c.what;
        const QRect row = BarRowInWorkArea(QRect(*p.barLeft, *p.barTop, *p.barWidth, 27 * 15), twips(c.area));
        EXPECT_EQ(row, twips(c.row)) << c.what;
        if (!c.area.isEmpty()) {
            EXPECT_TRUE(twips(c.area).contains(row)) << c.what;
            EXPECT_EQ(BarListOpensAbove(row.top(), c.area.top() * 15, (c.area.bottom() + 1) * 15), c.listAbove)
                << c.what;
        }
    }
}

TEST(QueryBarLogic, PopupItemStatesByKindGradeAndPicture)
{
    const QString file = QStringLiteral("复制文件"), picture = QStringLiteral("复制图片");
    struct Case {
        char kind;
        int grade;
        bool pic;
        BarMenuStates want;
    } cases[] = {
        {'F', 1, false, {file, true, true, false, true, O{}, true}},
        {'F', 0, false, {file, true, true, false, true, O{}, false}},
        {'L', 0, false, {file, true, true, false, true, O{}, true}},
        {'S', 1, true, {std::nullopt, false, false, false, O{}, O{}, true}},
        {'S', 0, true, {std::nullopt, false, false, false, O{}, O{}, false}},
        {'W', 1, true, {picture, true, true, true, true, true, true}},
        {'W', 1, false, {picture, true, true, true, false, false, true}},
        {'W', 0, true, {picture, true, true, true, true, true, false}},
        {'P', 0, false, {picture, true, true, true, false, false, true}},
        {'P', 2, true, {picture, true, true, true, true, true, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BarPopupStates(QChar(c.kind), c.grade, c.pic), c.want) << c.kind << c.grade << c.pic;
}

TEST(QueryBarLogic, SelectResultItemCopiesOnlyASelectedRowWhileNoEditWindowIsOpen)
{
    RunState run;
    BarSelection fields{"W1", "old", "d"};
    BrowseSelection sources;
    EXPECT_FALSE(SelectResultItem(run, fields, sources, nullptr));
    EXPECT_EQ(fields.txtLvid, "W1");
    EXPECT_EQ(sources.g_TreeItemOpenFrom, OpenFrom::None);

    ListRowData row;
    row.key = "L7";
    row.title = "计算器";
    row.description = "/usr/bin/bc";
    run.bottomEditForm = 4;
    EXPECT_FALSE(SelectResultItem(run, fields, sources, &row));
    EXPECT_EQ(fields.txtLvid, "W1");
    run.bottomEditForm = 0;
    EXPECT_TRUE(SelectResultItem(run, fields, sources, &row));
    EXPECT_EQ(fields.txtLvid, "L7");
    EXPECT_EQ(fields.txtLvCaption, "计算器");
    EXPECT_EQ(fields.txtLvDescribe, "/usr/bin/bc");
    EXPECT_EQ(sources.g_TreeItemOpenFrom, OpenFrom::Bar);
    EXPECT_EQ(sources.g_PanelItemOpenFrom, OpenFrom::Bar);
}

// ---- on the database ----

class QueryBarSearch : public BrowseDbTest {
protected:
    // The rows of a search as the bar's list holds them (its model folds the icons).
    QList<ListRowData> BuildBarRows(const QString& text)
    {
        BrowseListModel model({}, {}, false);
        model.setIconFold(kBarIconFold);
        model.setResult(BarSearchResult(text, Config()));
        return model.rows();
    }
    QStringList Keys(const QList<ListRowData>& rows)
    {
        QStringList keys;
        for (const ListRowData& r : rows)
            keys << r.key + ":" + QString::number(r.icon);
        return keys;
    }
};

TEST_F(QueryBarSearch, RowsKindAfterKindWithTheBarsIconsAndNoCountRow)
{
    EXPECT_EQ(
        Keys(BuildBarRows("")),
        (QStringList{N("W", k1) + ":1", N("W", k2) + ":2", N("W", k3) + ":1", N("W", k4) + ":1", N("S", simple1) + ":1",
                     N("F", file1) + ":6", N("L", tool0) + ":5", N("L", tool1) + ":6", N("P", personal1) + ":2"}));
    const QList<ListRowData> rows = BuildBarRows("  It's ");
    ASSERT_EQ(rows.size(), 1);  // the quote is matched as typed, never part of the statement
    EXPECT_EQ(rows[0].title, "It's cold");
    EXPECT_EQ(rows[0].description, "门要关");
    EXPECT_EQ(Keys(BuildBarRows("100%")), QStringList{N("W", k2) + ":2"});  // "%" is no wildcard
    EXPECT_EQ(Keys(BuildBarRows("jsq")), QStringList{N("L", tool1) + ":6"});
    EXPECT_TRUE(BuildBarRows("顺丰").isEmpty());  // courier links and affairs are never listed
}

TEST_F(QueryBarSearch, FlagsLeaveTheirKindsOut)
{
    for (SettingKey k : {SettingKey::QueryShowSimpleFlag, SettingKey::QueryShowFileFlag, SettingKey::QueryShowToolsFlag,
                         SettingKey::QueryShowPersonalFlag})
        Config().SetText(k, "0");
    EXPECT_EQ(Keys(BuildBarRows("")),
              (QStringList{N("W", k1) + ":1", N("W", k2) + ":2", N("W", k3) + ":1", N("W", k4) + ":1"}));
    Config().SetText(SettingKey::QueryShowToolsFlag, "1");
    Config().SetText(SettingKey::QueryShowPersonalFlag, " 1");
    EXPECT_EQ(Keys(BuildBarRows("jsb")), QStringList{N("L", tool0) + ":5"});
    EXPECT_TRUE(BuildBarRows("WDHS").isEmpty());
}

TEST_F(QueryBarSearch, TheWindowOpensItsListGrowsAndShrinksAndKeepsRowsOnAFailure)
{
    qvtest::TestServices ts;
    ts.config.SetText(SettingKey::Sort, "1");  // the fixture's order; the database layer reads these settings
    for (SettingKey k : {SettingKey::QueryShowSimpleFlag, SettingKey::QueryShowFileFlag, SettingKey::QueryShowToolsFlag,
                         SettingKey::QueryShowPersonalFlag})
        ts.config.SetText(k, "1");
    frmQuery bar(ts.services, nullptr);
    EXPECT_EQ(bar.windowTitle(), "TandemyxBottomQuery");
    EXPECT_EQ(ts.views.barList, bar.listModel());
    EXPECT_EQ(bar.HeightTwips(), 405);  // 410 twips, whole pixels
    EXPECT_TRUE(bar.lvQuery()->isHidden());

    bar.txtName()->setText("保修");
    EXPECT_EQ(bar.listModel()->rowCount(), 2);
    EXPECT_FALSE(bar.lvQuery()->isHidden());
    EXPECT_EQ(bar.height(), TwipsToPixels(410) + TwipsToPixels(1810));

    bar.txtName()->setText("no such entry");
    EXPECT_EQ(bar.listModel()->rowCount(), 0);
    EXPECT_FALSE(bar.lvQuery()->isHidden());  // open and empty

    bar.txtName()->setText("保修");
    ExecuteSharedSql("drop table simple");
    bar.txtName()->setText("保修 ");
    ASSERT_EQ(ts.messages.messages.size(), 1);
    EXPECT_TRUE(ts.messages.messages[0].startsWith(QStringLiteral("错误号为：")))
        << ts.messages.messages[0].toStdString();
    EXPECT_EQ(bar.listModel()->rowCount(), 2);

    ts.config.SetText(SettingKey::QueryShowSimpleFlag, "0");  // the failing statement is not run
    // The emptied box still searches (the hidden list holds every entry), into a list closed
    // already: a list still open would lay out every entry before it closed.
    std::optional<bool> openWhenRefilled;
    const QMetaObject::Connection refill = QObject::connect(
        bar.listModel(), &QAbstractItemModel::modelReset, [&] { openWhenRefilled = !bar.lvQuery()->isHidden(); });
    bar.txtName()->clear();
    QObject::disconnect(refill);
    EXPECT_EQ(openWhenRefilled, std::optional<bool>(false));
    EXPECT_GT(bar.listModel()->rowCount(), 2);
    EXPECT_TRUE(bar.lvQuery()->isHidden());
    EXPECT_EQ(bar.height(), TwipsToPixels(410));

    // No selected row: the selection stays.
    bar.SelectResultItem();
    EXPECT_TRUE(bar.Fields().txtLvid.isEmpty());
}

// Typing in the bar while the catalogue lacks a large table (the start reads the knowledge table)
// never waits for it on the window's thread: the list follows the last text once the table is
// read aside.
TEST_F(QueryBarSearch, TheBarsSearchWaitsAsideForALargeTable)
{
    qvtest::TestServices ts;
    ts.config.SetText(SettingKey::Sort, "1");
    qvtest::InsertNamedRows(DbKind::Shared, "knowledge", "保修", int(Catalogue::kReadHereRows));
    const int readsHere = TheCatalogue().TableReadsHere(CatalogueTable::Knowledge);
    TheCatalogue().Reset();
    frmQuery bar(ts.services, nullptr);
    bar.txtName()->setText("保");
    bar.txtName()->setText("保修");
    EXPECT_TRUE(CatalogueFill::Waiting(*bar.lvQuery()));
    EXPECT_TRUE(bar.lvQuery()->isHidden());
    QV_WAIT_FOR(!CatalogueFill::Waiting(*bar.lvQuery()) && !bar.lvQuery()->isHidden(), "the list open with its rows");
    EXPECT_EQ(bar.listModel()->rowCount(), int(Catalogue::kReadHereRows) + 2) << "the fixture's two and the many";
    EXPECT_EQ(TheCatalogue().TableReadsHere(CatalogueTable::Knowledge), readsHere);
    EXPECT_TRUE(ts.messages.messages.isEmpty());
}

// A keystroke over many rows (the first letter typed finds nearly every one) searches on a thread
// of its own: the typing returns before the rows are there, a later keystroke replaces the search
// under way, whose rows never show, and the list then holds the rows of the last text in the
// order the database's statements give them. The next, longer text narrows the rows found aside.
TEST_F(QueryBarSearch, AKeystrokeOverManyRowsSearchesAsideAndTheLastTextsRowsShow)
{
    qvtest::InsertNamedRows(DbKind::Shared, "knowledge", "保修", int(CatalogueFill::kSearchHereRows) + 2000);
    for (const char* sort : {"1", "2"}) {
        SCOPED_TRACE(sort);
        qvtest::TestServices ts;
        ts.config.SetText(SettingKey::Sort, sort);
        qvtest::DbConfig().SetText(SettingKey::Sort, sort);
        for (SettingKey k : {SettingKey::QueryShowSimpleFlag, SettingKey::QueryShowFileFlag,
                             SettingKey::QueryShowToolsFlag, SettingKey::QueryShowPersonalFlag})
            ts.config.SetText(k, "1");
        frmQuery bar(ts.services, nullptr);
        bar.txtName()->setText("没有这个");
        QV_WAIT_FOR(!CatalogueFill::Waiting(*bar.lvQuery()), "the tables read");
        int resets = 0;
        QObject::connect(bar.listModel(), &QAbstractItemModel::modelReset, [&] { ++resets; });
        // The keys of the list's rows against those of the statements on the database.
        const auto expectRowsOf = [&](const QString& text) {
            QStringList want;
            for (const ListRowData& r : BuildQueryRows(BarSearchStatements(text, ts.config)))
                want << r.key;
            want.removeLast();  // the count row
            QStringList keys;
            for (int i = 1; i <= bar.listModel()->rowCount(); ++i)
                keys << bar.listModel()->cellText(i, 1);
            EXPECT_EQ(keys.size(), want.size()) << text.toStdString();
            EXPECT_TRUE(keys == want) << text.toStdString();
        };

        bar.txtName()->setText("保");
        EXPECT_TRUE(CatalogueFill::Waiting(*bar.lvQuery())) << "the search over every row runs aside";
        bar.txtName()->setText("保修1");
        EXPECT_TRUE(CatalogueFill::Waiting(*bar.lvQuery()));
        QV_WAIT_FOR(!CatalogueFill::Waiting(*bar.lvQuery()), "the rows of the last text");
        EXPECT_EQ(resets, 1) << "the search replaced never shows its rows";
        EXPECT_FALSE(bar.lvQuery()->isHidden());
        expectRowsOf("保修1");

        bar.txtName()->setText("保修12");
        QV_WAIT_FOR(!CatalogueFill::Waiting(*bar.lvQuery()), "the rows of the longer text");
        expectRowsOf("保修12");
        EXPECT_TRUE(ts.messages.messages.isEmpty());
    }
}

TEST_F(QueryBarSearch, TheWindowLaysOutItsControlsAtItsWidth)
{
    qvtest::TestServices ts;
    ts.config.SetText(SettingKey::MainFontSize, "big");
    frmQuery bar(ts.services, nullptr);
    ts.config.SetText(SettingKey::MainFontSize, "small");
    bar.PlaceTwips(7500, 1500, 7500);
    EXPECT_EQ(bar.geometry(), QRect(100, 500, 500, bar.height()));
    EXPECT_EQ(bar.lvQuery()->width(), TwipsToPixels(7470));
    EXPECT_EQ(bar.lvQuery()->header()->sectionSize(0), TwipsToPixels(410));
    EXPECT_EQ(bar.lvQuery()->header()->sectionSize(2), TwipsToPixels(7470 - 410 - 280));
    EXPECT_EQ(bar.lvQuery()->iconSize(), QSize(24, 24));
    EXPECT_EQ(bar.lvQuery()->font().pointSize(), 15);

    // Placed again where it is: nothing is sent.
    struct Counter : QObject {
        int events = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            events += e->type() == QEvent::Move || e->type() == QEvent::Resize;
            return false;
        }
    } counter;
    bar.show();
    bar.installEventFilter(&counter);
    bar.PlaceTwips(7500, 1500, 7500);
    bar.PlaceTwips(std::nullopt, std::nullopt, std::nullopt);
    QApplication::processEvents();
    EXPECT_EQ(counter.events, 0);
    bar.PlaceTwips(7515, std::nullopt, std::nullopt);
    QApplication::processEvents();
    EXPECT_EQ(bar.y(), 501);
    EXPECT_EQ(counter.events, 1);
}

}  // namespace
