// The tree and the query list built from a fixture database: keys, texts, icons, tags, order for
// each Sort value, expansion settings, the five query modes with their count rows, searching by
// name or pinyin initials with quote and percent signs, and the select procedures.
#include <QSqlRecord>
#include <cstdlib>

#include "app/run_state.h"
#include "ui/browse/browse_fixture.h"
#include "browse/entry_keys.h"
#include "browse/query_list.h"
#include "browse/selection.h"
#include "browse/tree_model.h"
#include "db_settings.h"
#include "scratch_disk.h"
#include "shared_text.h"

namespace {

// Gives a pointer into the caller's list, good only while that list lives and is not changed. It
// is null when no node has the key, so a test that dereferences it at once takes the node's
// presence for granted.
const TreeNodeData* Find(const QList<TreeNodeData>& nodes, const QString& key)
{
    for (const auto& n : nodes)
        if (n.key == key)
            return &n;
    return nullptr;
}

// Direct children only, in the order they hold in the flat list. Comparing the result with a
// written list therefore checks the order as well as the membership. An empty parent key gives the
// roots.
QStringList Children(const QList<TreeNodeData>& nodes, const QString& parent)
{
    QStringList keys;
    for (const auto& n : nodes)
        if (n.parentKey == parent)
            keys << n.key;
    return keys;
}

// The count row is represented by its text and not its key, so an expected list ends with the
// total and a wrong count fails the same comparison as a wrong row.
QStringList Keys(const QList<ListRowData>& rows)
{
    QStringList keys;
    for (const auto& r : rows)
        keys << (r.isCountRow ? r.title : r.key);
    return keys;
}

// Reads the shared database; counters of the private one need QueryRowsPersonal. The table name is
// put into the statement text because SQL cannot bind a name as a parameter, while the id is
// bound.
int UseTime(const char* table, qint64 id)
{
    return qvtest::SharedText(QStringLiteral("select usetime from %1 where id=?").arg(table), {id}).toInt();
}

}  // namespace

// The tree comes as a flat list whose parent keys make the levels: root I2, big category T20,
// small category G, knowledge item K. The key's prefix keeps apart nodes made from one row: k2 is
// there twice, as a C node under I1 and as a K node under its small category.
TEST_F(BrowseDbTest, TreeShapeKeysIconsAndTags)
{
    const auto nodes = BuildKnowledgeTree(Config());
    EXPECT_EQ(Children(nodes, ""), (QStringList{"I1", "I2", "I3", "I4"}));
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(Find(nodes, N("I", i))->image, i);
    EXPECT_EQ(Find(nodes, "I2")->text, QStringLiteral("产品知识"));

    // Common list: "C" nodes by commonserialnum under Sort 4, otherwise by id.
    EXPECT_EQ(Children(nodes, "I1"), (QStringList{N("C", k1), N("C", k2)}));
    // Points into nodes, which stays unchanged for the rest of the test.
    const auto* c1 = Find(nodes, N("C", k1));
    EXPECT_EQ(c1->image, 7);
    EXPECT_TRUE(c1->tag.isEmpty());  // not held: read by id
    EXPECT_EQ(TreeNodeTag(*c1), QStringLiteral("门要关"));  // trimmed description
    EXPECT_EQ(Find(nodes, N("C", k2))->image, 8);  // with a picture

    const QString tx = N("T20", bigX);
    EXPECT_EQ(Find(nodes, tx)->text, QStringLiteral("X电器"));
    EXPECT_EQ(Find(nodes, tx)->image, 5);
    EXPECT_TRUE(Find(nodes, tx)->tag.isEmpty());
    // The next level hangs on the big category's own key, so a wrong prefix or id there would
    // leave its small categories without a visible parent.
    EXPECT_EQ(Children(nodes, tx), (QStringList{N("G", goods1), N("G", goods2)}));
    // Children is also empty for a key that does not exist. That bigY is in the tree at all is
    // shown by the order test, which lists it under I2.
    EXPECT_TRUE(Children(nodes, N("T20", bigY)).isEmpty());  // a big category without small ones is a leaf
    EXPECT_EQ(Find(nodes, N("G", goods1))->image, 6);
    EXPECT_EQ(Children(nodes, N("G", goods2)), QStringList{N("K", k4)});
    EXPECT_EQ(Find(nodes, N("K", k2))->image, 8);

    // Company affairs carry their flag in key and icon; courier links always show 9.
    EXPECT_EQ(Children(nodes, "I3"), (QStringList{N("T30", affair0), N("T31", affair1)}));
    EXPECT_EQ(Find(nodes, N("T30", affair0))->image, 10);
    EXPECT_EQ(Find(nodes, N("T31", affair1))->image, 9);
    EXPECT_EQ(Find(nodes, N("T30", affair0))->tag, "http://a/0");
    EXPECT_EQ(Children(nodes, "I4"), (QStringList{N("T40", express0), N("T41", express1)}));
    EXPECT_EQ(Find(nodes, N("T40", express0))->image, 9);
    EXPECT_EQ(Find(nodes, N("T41", express1))->tag, "http://e/1");
}

// Each round sets one Sort value, builds the tree anew and compares three levels with the ids
// written in the case. Sort 2 is Sort 1 turned round, and the unknown value "x" gives the same
// order as "1".
TEST_F(BrowseDbTest, TreeOrderFollowsSortExceptRoots)
{
    struct Case {
        const char* sort;
        QList<qint64> big, items, common;
    };
    // The fixture's serial numbers and use counts are chosen so that the sorts can be told apart:
    // the items come as k1 k2 k3, k3 k2 k1, k2 k3 k1 and k3 k1 k2. With Sort 4 the tree puts k3
    // before k1, while the query list puts k1 before k3, so expected orders cannot be copied from
    // one test to the other.
    const Case cases[] = {
        {"1", {bigX, bigY, bigZ}, {k1, k2, k3}, {k1, k2}}, {"2", {bigZ, bigY, bigX}, {k3, k2, k1}, {k2, k1}},
        {"3", {bigZ, bigX, bigY}, {k2, k3, k1}, {k2, k1}}, {"4", {bigY, bigZ, bigX}, {k3, k1, k2}, {k2, k1}},
        {"x", {bigX, bigY, bigZ}, {k1, k2, k3}, {k1, k2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sort);
        // Has to come before the build, which is expected to follow the value of its own round.
        qvtest::DbConfig().SetText(SettingKey::Sort, c.sort);
        const auto nodes = BuildKnowledgeTree(Config());
        // Checked in every round, because a sort applied to the roots too would turn them round
        // under "2".
        EXPECT_EQ(Children(nodes, ""), (QStringList{"I1", "I2", "I3", "I4"}));
        QStringList big, items, common;
        for (qint64 id : c.big)
            big << N("T20", id);
        for (qint64 id : c.items)
            items << N("K", id);
        for (qint64 id : c.common)
            common << N("C", id);
        EXPECT_EQ(Children(nodes, "I2"), big);
        EXPECT_EQ(Children(nodes, N("G", goods1)), items);
        EXPECT_EQ(Children(nodes, "I1"), common);
    }
}

// Six settings each open one kind of node: StartCommon I1, StartProductKnowledge I2,
// StartCompanyAffairs I3, StartExpress I4, StartGoodsType the big categories and StartProduct the
// small ones. The second half turns each of them the other way, so a setting tied to the wrong
// node fails in one half or the other.
TEST_F(BrowseDbTest, TreeExpansionFromStartSettings)
{
    Config().SetText(SettingKey::StartExpress, "1");
    Config().SetText(SettingKey::StartGoodsType, "1");
    auto nodes = BuildKnowledgeTree(Config());
    EXPECT_TRUE(Find(nodes, "I4")->expanded);
    // From here the closed nodes rest on settings this test has not touched yet, so the fixture's
    // configuration must start with them off.
    EXPECT_FALSE(Find(nodes, "I3")->expanded);
    EXPECT_FALSE(Find(nodes, "I1")->expanded);
    EXPECT_FALSE(Find(nodes, "I2")->expanded);
    EXPECT_TRUE(Find(nodes, N("T20", bigX))->expanded);
    EXPECT_FALSE(Find(nodes, N("G", goods1))->expanded);

    Config().SetText(SettingKey::StartExpress, "0");
    Config().SetText(SettingKey::StartCompanyAffairs, "1");
    Config().SetText(SettingKey::StartCommon, "1");
    Config().SetText(SettingKey::StartProductKnowledge, "1");
    Config().SetText(SettingKey::StartGoodsType, "0");
    Config().SetText(SettingKey::StartProduct, "1");
    // The expansion is a value held in each node, set when the tree is built; the earlier list
    // would not follow the new settings.
    nodes = BuildKnowledgeTree(Config());
    EXPECT_FALSE(Find(nodes, "I4")->expanded);
    EXPECT_TRUE(Find(nodes, "I3")->expanded);
    EXPECT_TRUE(Find(nodes, "I1")->expanded);
    EXPECT_TRUE(Find(nodes, "I2")->expanded);
    EXPECT_FALSE(Find(nodes, N("T20", bigX))->expanded);
    EXPECT_TRUE(Find(nodes, N("G", goods1))->expanded);
    // StartCompanyAffairs is on here and opens the root I3, but not the affairs below it.
    EXPECT_FALSE(Find(nodes, N("T30", affair0))->expanded);
}

TEST_F(BrowseDbTest, QueryModesRowsAndCountRow)
{
    // Mode "1": knowledge, affairs, courier links, phrases, files, tools, private items.
    auto rows = BuildQueryRows(ModeStatements(QueryMode::All, Config()));
    // The total is 4 knowledge items + 2 affairs + 2 courier links + 1 phrase + 1 file + 2 tools +
    // 1 private item = 13. The count row does not count itself, so the list has 14 rows.
    EXPECT_EQ(Keys(rows),
              (QStringList{N("W", k1), N("W", k2), N("W", k3), N("W", k4), N("C0", affair0), N("C1", affair1),
                           N("E0", express0), N("E1", express1), N("S", simple1), N("F", file1), N("L", tool0),
                           N("L", tool1), N("P", personal1), QStringLiteral("数量：13")}));
    // Captures rows by reference, so it searches whatever list rows holds at the time of the call.
    // An absent key gives a default row, which fails the comparisons below without a crash.
    auto row = [&](const QString& key) {
        for (const auto& r : rows)
            if (r.key == key)
                return r;
        return ListRowData{};
    };
    EXPECT_EQ(row(N("W", k1)).icon, 7);
    EXPECT_EQ(row(N("W", k2)).icon, 8);
    EXPECT_EQ(row(N("W", k1)).description, QStringLiteral("门要关"));
    const auto a0 = row(N("C0", affair0));
    EXPECT_EQ(a0.icon, 10);
    EXPECT_EQ(a0.titleColorBgr, 0x008000u);
    EXPECT_EQ(a0.description, QStringLiteral("请假流程"));
    EXPECT_EQ(a0.flag, "0");
    EXPECT_EQ(a0.url, "http://a/0");
    EXPECT_EQ(row(N("C1", affair1)).icon, 9);
    const auto e0 = row(N("E0", express0));
    // The list and the tree differ here: this courier link has icon 4 in the list, but its T40
    // node in the tree has icon 9.
    EXPECT_EQ(e0.icon, 4);
    EXPECT_EQ(e0.titleColorBgr, 0xDC4C0Eu);
    EXPECT_EQ(row(N("E1", express1)).icon, 9);
    EXPECT_EQ(row(N("S", simple1)).icon, 7);
    EXPECT_EQ(row(N("F", file1)).icon, 12);
    EXPECT_EQ(row(N("F", file1)).description, "pdf");
    EXPECT_EQ(row(N("L", tool0)).icon, 11);
    EXPECT_EQ(row(N("L", tool1)).icon, 12);
    EXPECT_EQ(row(N("L", tool1)).description, "/usr/bin/bc");
    EXPECT_EQ(row(N("P", personal1)).icon, 8);
    EXPECT_EQ(rows.last().titleColorBgr, 0x984E00u);

    // With the four show flags off only W, C and E rows, and the count counts those.
    for (SettingKey k : {SettingKey::QueryShowSimpleFlag, SettingKey::QueryShowFileFlag, SettingKey::QueryShowToolsFlag,
                         SettingKey::QueryShowPersonalFlag})
        Config().SetText(k, "0");
    // The statements must be made again, since the show flags reach them through ModeStatements;
    // BuildQueryRows is given no settings.
    rows = BuildQueryRows(ModeStatements(QueryMode::All, Config()));
    // 4 knowledge items, 2 affairs and 2 courier links, plus the count row.
    EXPECT_EQ(rows.size(), 9);
    EXPECT_EQ(rows.last().title, QStringLiteral("数量：8"));

    // Common items keep the W key of the knowledge list, unlike the tree, where the same items
    // have C keys.
    EXPECT_EQ(Keys(BuildQueryRows(ModeStatements(QueryMode::Common, Config()))),
              (QStringList{N("W", k1), N("W", k2), QStringLiteral("数量：2")}));
    EXPECT_EQ(Keys(BuildQueryRows(ModeStatements(QueryMode::Affairs, Config()))),
              (QStringList{N("C0", affair0), N("C1", affair1), QStringLiteral("数量：2")}));
    EXPECT_EQ(Keys(BuildQueryRows(ModeStatements(QueryMode::Express, Config()))),
              (QStringList{N("E0", express0), N("E1", express1), QStringLiteral("数量：2")}));
    // No mode means no statements, and a build from no statements still ends in a count row, with
    // 0.
    EXPECT_TRUE(ModeStatements(QueryMode::None, Config()).isEmpty());
    EXPECT_EQ(Keys(BuildQueryRows({})), QStringList{QStringLiteral("数量：0")});

    // Category buttons of the knowledge mode.
    EXPECT_EQ(Keys(BuildQueryRows({CategoryKnowledgeStatement(true, goods2, qvtest::DbOrder())})),
              (QStringList{N("W", k4), QStringLiteral("数量：1")}));
    // With false the id is that of a big category and covers the items of its small ones: k1, k2
    // and k3 in goods1 and k4 in goods2, then the count row, make 5. With true, as above, the id
    // is a small category's.
    EXPECT_EQ(BuildQueryRows({CategoryKnowledgeStatement(false, bigX, qvtest::DbOrder())}).size(), 5);
}

// Runs the knowledge and the common mode under each Sort value and compares whole lists, so the
// count row is also seen to stay last when the order turns round.
TEST_F(BrowseDbTest, QueryOrderFollowsSort)
{
    // By the numbers below, Sort 3 goes down by use count: 9, 5, 1, 0 gives k2 k3 k1 k4. Sort 4
    // goes up by serial number: 0, 1, 2, 3 gives k4 k1 k3 k2. The common list has its own serial
    // number for Sort 4, where k2 with 1 comes before k1 with 2.
    struct Case {
        const char* sort;
        QList<qint64> knowledge, common;
    };
    // serialnum k1 1, k2 3, k3 2, k4 0; usetime k1 1, k2 9, k3 5, k4 0; commonserialnum k1 2, k2 1.
    const Case cases[] = {{"1", {k1, k2, k3, k4}, {k1, k2}},
                          {"2", {k4, k3, k2, k1}, {k2, k1}},
                          {"3", {k2, k3, k1, k4}, {k2, k1}},
                          {"4", {k4, k1, k3, k2}, {k2, k1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sort);
        qvtest::DbConfig().SetText(SettingKey::Sort, c.sort);
        QStringList want, common;
        for (qint64 id : c.knowledge)
            want << N("W", id);
        for (qint64 id : c.common)
            common << N("W", id);
        want << QStringLiteral("数量：4");
        common << QStringLiteral("数量：2");
        EXPECT_EQ(Keys(BuildQueryRows(ModeStatements(QueryMode::Knowledge, Config()))), want);
        EXPECT_EQ(Keys(BuildQueryRows(ModeStatements(QueryMode::Common, Config()))), common);
    }
}

TEST_F(BrowseDbTest, SearchByNameOrPinyinWithQuotesAndPercentSigns)
{
    // The mode is kept as the digit of its QueryMode value and converted for the call; the keys
    // are the expected rows without the count row, which the loop adds.
    struct Case {
        const char* mode;
        const char* text;
        QStringList keys;
    };
    // In an SQL LIKE pattern "%" stands for any run of characters and "_" for any single one.
    // Taken that way, each would find all four items; here "%" finds just the name that contains
    // it and "_" finds nothing. The "JS" cases match through the initials: tool0's name, 记事本,
    // contains no such letters.
    const Case cases[] = {
        {"3", "'", {N("W", k1)}},  // a quote is an ordinary character
        {"3", "It's", {N("W", k1)}},
        {"3", "%", {N("W", k2)}},  // "%" matches itself, not everything
        {"3", "100%", {N("W", k2)}},
        {"3", "_", {}},
        {"3", "保修", {N("W", k2), N("W", k3)}},
        {"3", " zl ", {N("W", k4)}},  // pinyin initials, trimmed, any letter case
        {"3", "", {N("W", k1), N("W", k2), N("W", k3), N("W", k4)}},
        {"2", "保修", {N("W", k2)}},  // common items only
        {"4", "BX", {N("C1", affair1)}},
        {"5", "顺", {N("E0", express0)}},
        {"1", "JS", {N("L", tool0), N("L", tool1)}},
        {"1", "s", {N("W", k1), N("E0", express0), N("F", file1), N("L", tool0), N("L", tool1), N("P", personal1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " [" + c.text + "]");
        QStringList want = c.keys;
        // Also covers a search without a hit: "_" then expects a single row, the count of 0.
        want << CountRowText(c.keys.size());
        // The search text is UTF-8 in a plain char array, so it is decoded explicitly to keep the
        // Chinese cases intact.
        EXPECT_EQ(Keys(BuildQueryRows(SearchStatements(QueryMode(std::atoi(c.mode)), QString::fromUtf8(c.text), Config()))), want);
    }
    EXPECT_TRUE(SearchStatements(QueryMode::None, "x", Config()).isEmpty());
}

// The same row, with the same W key, is listed through five sets of statements. What decides
// whether its name is trimmed is the mode and not the kind of entry, and a search behaves as the
// plain listing of its mode does.
TEST_F(BrowseDbTest, KnowledgeTitleIsTrimmedInTheAllKindsListOnly)
{
    // The common flag brings the item into mode 2, and the initials let the two searches find it
    // without typing its spaces.
    const qint64 id = Shared("knowledge", {{"name", " 带空格 "}, {"commonflag", 1}, {"pycode", "DKG"}});
    struct Case {
        const char* what;
        QList<QueryStatement> statements;
        QString title;
    };
    const Case cases[] = {
        {"mode 1", ModeStatements(QueryMode::All, Config()), QStringLiteral("带空格")},
        {"mode 1 search", SearchStatements(QueryMode::All, "DKG", Config()), QStringLiteral("带空格")},
        {"mode 2", ModeStatements(QueryMode::Common, Config()), QStringLiteral(" 带空格 ")},
        {"mode 3", ModeStatements(QueryMode::Knowledge, Config()), QStringLiteral(" 带空格 ")},
        {"mode 3 search", SearchStatements(QueryMode::Knowledge, "DKG", Config()), QStringLiteral(" 带空格 ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stands until the row is found, so that an item missing from a list reads differently in
        // the failure from one with a wrong title.
        QString title = QStringLiteral("(missing)");
        for (const ListRowData& r : BuildQueryRows(c.statements))
            if (r.key == N("W", id))
                title = r.title;
        EXPECT_EQ(title, c.title);
    }
}

// The steps build on each other: one selection object goes through all of them, and several checks
// are about what an earlier click left behind. The order of the clicks therefore cannot be changed
// without changing the expected values.
TEST_F(BrowseDbTest, SelectTreeNodeFieldsVariablesAndUseCounts)
{
    RunState run;
    BrowseSelection sel;
    const auto nodes = BuildKnowledgeTree(Config());
    // Copies, so that the nodes can be selected again later without a further search of the tree.
    const TreeNodeData affair = *Find(nodes, N("T30", affair0));
    const TreeNodeData big = *Find(nodes, N("T20", bigX));
    const TreeNodeData knowledge = *Find(nodes, N("K", k2));
    const TreeNodeData goods = *Find(nodes, N("G", goods1));

    // Right click on a knowledge node: text, tag and icon.
    sel.m_TreeButton = 2;
    SelectTreeNode(run, sel, knowledge);
    EXPECT_EQ(sel.txtKey, N("K", k2));
    EXPECT_EQ(sel.txtCaption, QStringLiteral("100% 保修"));
    // The node's icon number is held in the selection as text.
    EXPECT_EQ(sel.txtIcon, "8");
    EXPECT_EQ(sel.g_TreeItemOpenFrom, OpenFrom::Own);
    EXPECT_EQ(sel.g_GoodsOpenFrom, CategoryFrom::Tree);
    EXPECT_EQ(sel.g_CurrentPanel, BrowsePanel::Tree);

    // Left clicks: a root empties caption and tag and keeps the icon; a big category has no tag;
    // an affair gives its web address and no caption.
    sel.m_TreeButton = 1;
    SelectTreeNode(run, sel, *Find(nodes, "I3"));
    EXPECT_EQ(sel.txtKey, "I3");
    EXPECT_TRUE(sel.txtCaption.isEmpty());
    EXPECT_TRUE(sel.txtTag.isEmpty());
    // Left from the knowledge node selected before; the root's own icon is 3.
    EXPECT_EQ(sel.txtIcon, "8");
    // Both fields are filled by hand because the root has just emptied them. Otherwise the checks
    // after the next click would pass even if the click did nothing to them.
    sel.txtCaption = QStringLiteral("上一个");  // what an earlier selection left
    sel.txtTag = QStringLiteral("旧标记");
    SelectTreeNode(run, sel, big);
    EXPECT_TRUE(sel.txtCaption.isEmpty());
    EXPECT_TRUE(sel.txtTag.isEmpty());
    sel.txtCaption = QStringLiteral("上一个");
    SelectTreeNode(run, sel, affair);
    EXPECT_TRUE(sel.txtCaption.isEmpty());
    EXPECT_EQ(sel.txtTag, "http://a/0");

    // Every selection of a "T" or "G" node counts one use, whichever button.
    EXPECT_EQ(UseTime("type", bigX), 6);  // 5 in the fixture + 1
    // Affairs are rows of the type table just as big categories are, so their clicks are counted
    // there too.
    EXPECT_EQ(UseTime("type", affair0), 1);
    // Neither the left nor the right button's value: the two selections below still count, from 0
    // to 2.
    sel.m_TreeButton = 0;
    SelectTreeNode(run, sel, goods);
    SelectTreeNode(run, sel, goods);
    EXPECT_EQ(UseTime("goods", goods1), 2);
    EXPECT_EQ(sel.txtCaption, QStringLiteral("冰箱"));
    EXPECT_EQ(sel.txtIcon, "6");

    // While an edit window of the quick-search bar is open nothing changes.
    run.bottomEditForm = 3;
    // Differs from the Tree value that a selection in the tree sets, so a click that got through
    // would show.
    sel.g_CurrentPanel = BrowsePanel::Query;
    SelectTreeNode(run, sel, big);
    EXPECT_EQ(sel.txtKey, N("G", goods1));
    EXPECT_EQ(sel.g_CurrentPanel, BrowsePanel::Query);
    // The refused click is not counted either: still the 6 from the first selection of this
    // category.
    EXPECT_EQ(UseTime("type", bigX), 6);
    run.bottomEditForm = 0;
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(BrowseDbTest, TypeUseCountOnEitherDatabase)
{
    // "1" counts on the shared database, any other value on the private one; a table of the
    // other database is refused before anything runs.
    const qint64 phraseType = Shared("simpletype", {{"name", "问候"}});
    // This table is in the private database and simpletype in the shared one, which gives both a
    // right and a wrong pairing of table and database to try.
    const qint64 toolType = Personal("toolstype", {{"name", "编辑器"}});
    IncrementTypeUseCount("simpletype", QString::number(phraseType), "1");
    IncrementTypeUseCount("toolstype", QString::number(toolType), "2");
    IncrementTypeUseCount("toolstype", QString::number(toolType), "0");
    EXPECT_EQ(UseTime("simpletype", phraseType), 1);
    // Two, because the calls with "2" and "0" both went to the private database. UseTime would
    // look in the shared one.
    EXPECT_EQ(QueryRowsPersonal("select usetime from toolstype where id=?", {toolType}).value(0).value(0).toInt(), 2);
    EXPECT_THROW(IncrementTypeUseCount("toolstype", QString::number(toolType), "1"), DbError);
    // The table name must match as a whole; beginning with a permitted name is not enough.
    EXPECT_THROW(IncrementTypeUseCount("simpletype; drop table type", QString::number(phraseType), "1"), DbError);
    // Neither of the refused calls has added to the count of the one accepted before them.
    EXPECT_EQ(UseTime("simpletype", phraseType), 1);
}

// A shared file this user may only read keeps its category counters, without a word at every click.
TEST_F(BrowseDbTest, ATypeUseCountOnAFileThatMayOnlyBeReadIsSkipped)
{
    // Must be inserted before the folder becomes read-only, or the fixture's own insert would
    // fail.
    const qint64 phraseType = Shared("simpletype", {{"name", "问候"}});
    const qvtest::ReadOnlyFolder readOnly(folder.path());
    if (!readOnly.mounted())
        GTEST_SKIP() << "needs a mount namespace of its own";
    // A file that cannot be written is passed over quietly, whereas a table of the wrong database
    // throws DbError, as the test above shows.
    EXPECT_NO_THROW(IncrementTypeUseCount("simpletype", QString::number(phraseType), "1"));
    // Also proves that the folder really was read-only: with a writable file the count would be 1.
    EXPECT_EQ(UseTime("simpletype", phraseType), 0);
    EXPECT_TRUE(messages.isEmpty());
}

// Walks one selection object through the query list and then the four panels' lists. Later checks
// rely on the fields that earlier steps left, such as the key emptied by the count row.
TEST_F(BrowseDbTest, SelectListItemPerList)
{
    RunState run;
    BrowseSelection sel;
    const auto rows = BuildQueryRows(ModeStatements(QueryMode::All, Config()));
    // Ten rows come before the first tool: 4 knowledge items, 2 affairs, 2 courier links, 1 phrase
    // and 1 file. The assertion below stops the test if that order changes, since all further
    // values are this tool's.
    const ListRowData& tool = rows[10];
    ASSERT_EQ(tool.key, N("L", tool0));

    SelectListItem(run, sel, BrowseList::Query, &tool, rows.size());
    EXPECT_EQ(sel.txtLvid, N("L", tool0));
    EXPECT_EQ(sel.txtLvCaption, QStringLiteral("记事本"));
    EXPECT_EQ(sel.txtLvDescribe, "/usr/bin/ed");
    EXPECT_EQ(sel.g_TreeItemOpenFrom, OpenFrom::Query);
    EXPECT_EQ(sel.g_PanelItemOpenFrom, OpenFrom::Query);
    EXPECT_EQ(sel.g_CurrentPanel, BrowsePanel::Query);

    // The count row empties the key and puts its text into the title.
    SelectListItem(run, sel, BrowseList::Query, &rows.last(), rows.size());
    EXPECT_TRUE(sel.txtLvid.isEmpty());
    EXPECT_EQ(sel.txtLvCaption, QStringLiteral("数量：13"));

    // Pointers to members let one loop check each list against its own id field and its own
    // new-from field.
    struct Case {
        BrowseList list;
        BrowsePanel panel;
        QString BrowseSelection::*id;
        NewFrom BrowseSelection::*newFrom;
    };
    for (const Case& c :
         {Case{BrowseList::Simple, BrowsePanel::Simple, &BrowseSelection::txtLv2id, &BrowseSelection::g_SimpleNewFrom},
          Case{BrowseList::File, BrowsePanel::File, &BrowseSelection::txtLvFileid, &BrowseSelection::g_FileNewFrom},
          Case{BrowseList::Tools, BrowsePanel::Tools, &BrowseSelection::txtLvToolid, &BrowseSelection::g_ToolsNewFrom},
          Case{BrowseList::Personal, BrowsePanel::Personal, &BrowseSelection::txtPersonalId,
               &BrowseSelection::g_PersonalNewFrom}}) {
        SCOPED_TRACE(int(c.panel));
        // The same tool row serves for each list: the list argument decides which fields are
        // filled, not the kind of entry in the row's key.
        SelectListItem(run, sel, c.list, &tool, 2);
        EXPECT_EQ(sel.*c.id, N("L", tool0));
        EXPECT_EQ(sel.*c.newFrom, NewFrom::Entry);
        EXPECT_EQ(sel.g_PanelItemOpenFrom, OpenFrom::Own);
        EXPECT_EQ(sel.g_CurrentPanel, c.panel);
        EXPECT_EQ(sel.txtLvid, "");  // other panels' fields stay
    }
    // Filled in the Tools round and left alone by the Personal round after it.
    EXPECT_EQ(sel.txtLvToolsPath, "/usr/bin/ed");
    // Still the value from the query list: the four panels' lists set g_PanelItemOpenFrom to Own
    // but do not touch this one.
    EXPECT_EQ(sel.g_TreeItemOpenFrom, OpenFrom::Query);

    // No rows, no selected row, or an edit window of the bar: nothing changes.
    BrowseSelection before = sel;
    // A row is given but the count is 0, so the count alone must be enough to stop the selection;
    // the next call has it the other way round.
    SelectListItem(run, sel, BrowseList::Query, &rows[0], 0);
    SelectListItem(run, sel, BrowseList::Query, nullptr, 5);
    run.bottomEditForm = 1;
    SelectListItem(run, sel, BrowseList::Query, &rows[0], rows.size());
    run.bottomEditForm = 0;
    // Would show a call that got through: the key is empty here and rows[0] has one, and the panel
    // is Personal from the loop's last round, where the query list sets Query.
    EXPECT_EQ(sel.txtLvid, before.txtLvid);
    EXPECT_EQ(sel.g_CurrentPanel, before.g_CurrentPanel);
}

TEST_F(BrowseDbTest, FilesWithThePictureBeforeOtherColumnsGiveTheSameRows)
{
    // Files made before the picture moved to the end keep it in the middle of the row; the lists
    // read columns by their place in their own statements, so both orders give the same rows.
    for (SettingKey key : {SettingKey::StartCommon, SettingKey::StartProductKnowledge, SettingKey::StartGoodsType,
                           SettingKey::StartProduct})
        Config().SetText(key, "1");
    // The three results to compare with must be taken before the tables are rebuilt below.
    const auto rowsBefore = BuildQueryRows(ModeStatements(QueryMode::All, Config()));
    const auto treeBefore = BuildKnowledgeTree(Config());
    const auto searchBefore = BuildQueryRows(SearchStatements(QueryMode::All, "bx", Config()));
    struct OldTable {
        DbKind kind;
        const char* name;
        const char* view;
        const char* columns;
    };
    const OldTable tables[] = {
        {DbKind::Shared, "knowledge", "v_knowledge",
         "id,name,description,pic,extname,typeid,goodsid,commonflag,pycode,serialnum,bigserialnum,"
         "littleserialnum,commonserialnum,username,usetime"},
        {DbKind::Personal, "personal", "v_personal",
         "id,name,description,pic,extname,pycode,typeid,serialnum,typeserialnum,username,usetime"},
    };
    for (const OldTable& t : tables) {
        DbSession s(t.kind);
        const QString name = QString::fromLatin1(t.name);
        // The view's text has to be read before the drop, which removes it from sqlite_master; it
        // is run again once the new table has the old name.
        const QString view = s.scalarText("select sql from sqlite_master where name=?", {QString(t.view)});
        s.exec(QStringLiteral("drop view %1").arg(t.view));
        // The new table takes its column order from the select, which puts pic fourth. It gets the
        // rows and columns but not the old table's keys, defaults or indexes, which is enough for
        // reading lists. The temporary name is needed because the source must still exist while it
        // is copied.
        s.exec(QStringLiteral("create table old_%1 as select %2 from %1").arg(name, t.columns));
        s.exec(QStringLiteral("drop table %1").arg(name));
        s.exec(QStringLiteral("alter table old_%1 rename to %1").arg(name));
        s.exec(view);
        // table_info gives one row per column with the name in field 1, so four steps reach the
        // fourth column. Without this check the comparison below could pass on tables that were
        // never reordered.
        QSqlQuery q = s.exec(QStringLiteral("pragma table_info(%1)").arg(name));
        ASSERT_TRUE(q.next() && q.next() && q.next() && q.next());
        ASSERT_EQ(q.value(1).toString(), "pic");  // the fourth column now
    }
    const auto rowsAfter = BuildQueryRows(ModeStatements(QueryMode::All, Config()));
    // Ends the test on different sizes, as the loop indexes both lists by the same number.
    ASSERT_EQ(rowsAfter.size(), rowsBefore.size());
    for (int i = 0; i < rowsBefore.size(); ++i) {
        SCOPED_TRACE(rowsBefore[i].key.toStdString());
        // Compares the row's sub-items one by one: a column read from the wrong place would show
        // up as another column's text.
        for (int n = 1; n <= 5; ++n)
            EXPECT_EQ(rowsAfter[i].subItem(n), rowsBefore[i].subItem(n));
        EXPECT_EQ(rowsAfter[i].icon, rowsBefore[i].icon);
    }
    // Covers the search statements as well, which have to find the initials in the rebuilt tables.
    EXPECT_EQ(Keys(BuildQueryRows(SearchStatements(QueryMode::All, "bx", Config()))), Keys(searchBefore));
    const auto treeAfter = BuildKnowledgeTree(Config());
    ASSERT_EQ(treeAfter.size(), treeBefore.size());
    for (int i = 0; i < treeBefore.size(); ++i) {
        EXPECT_EQ(treeAfter[i].key, treeBefore[i].key);
        // The icon tells an item with a picture from one without (8 or 7), so it depends directly
        // on the column that was moved.
        EXPECT_EQ(treeAfter[i].image, treeBefore[i].image) << treeBefore[i].key.toStdString();
        EXPECT_EQ(TreeNodeTag(treeAfter[i]), TreeNodeTag(treeBefore[i]));
    }
}
