// The custom sort-order editor's logic on a fixture database pair: the scope table for every kind
// of node and button, the tree, the rows of a scope, the number texts, ordering and renumbering,
// and the save (every cell checked first, all rows in one transaction, no row limit).
#include <gtest/gtest.h>

#include <QSqlRecord>

#include "app/globals.h"
#include "data/database.h"
#include "data/own_connection.h"
#include "busy_writer.h"
#include <atomic>
#include <optional>
#include "app/heap_release.h"
#include "maintenance/custom_sort_logic.h"
#include "test_support.h"

#include "qstring_print.h"
#include "db_settings.h"
#include "orphan_rows.h"
#include "shared_text.h"

namespace {

using namespace qvsort;

constexpr DbKind kShared = DbKind::Shared;
constexpr DbKind kPrivate = DbKind::Personal;

TEST(SortScopes, EachNodeAndButtonGivesItsScope)
{
    const struct {
        const char* node;
        int button;
        const char* key;
        DbKind db;
        const char* table;
        const char* column;
        const char* filter;
        qint64 value;
    } cases[] = {
        {"I1", kTreeLeft, "I1", kShared, "knowledge", "commonserialnum", "commonflag", 1},
        {"I1", kTreeRight, "I1", kShared, "knowledge", "commonserialnum", "commonflag", 1},
        {"I2", kTreeLeft, "I2", kShared, "type", "serialnum", "itemid", 2},
        {"I2", kTreeRight, "RI2", kShared, "knowledge", "serialnum", "", 0},
        {"I2", kTreeNone, "RI2", kShared, "knowledge", "serialnum", "", 0},
        {"I3", kTreeLeft, "I3", kShared, "type", "serialnum", "itemid", 3},
        {"I4", kTreeMiddle, "I4", kShared, "type", "serialnum", "itemid", 4},
        {"T7", kTreeLeft, "T7", kShared, "goods", "serialnum", "typeid", 7},
        {"T7", kTreeRight, "RT7", kShared, "knowledge", "bigserialnum", "typeid", 7},
        {"G9", kTreeLeft, "G9", kShared, "knowledge", "littleserialnum", "goodsid", 9},
        {"G9", kTreeRight, "G9", kShared, "knowledge", "littleserialnum", "goodsid", 9},
        {"S", kTreeLeft, "S", kShared, "simpletype", "serialnum", "", 0},
        {"S", kTreeRight, "RS", kShared, "simple", "serialnum", "", 0},
        {"ST3", kTreeLeft, "ST3", kShared, "simple", "typeserialnum", "typeid", 3},
        {"ST3", kTreeMiddle, "RST3", kShared, "simple", "serialnum", "", 0},
        {"F", kTreeLeft, "F", kShared, "filetype", "serialnum", "", 0},
        {"F", kTreeRight, "RF", kShared, "file", "serialnum", "", 0},
        {"FT4", kTreeLeft, "FT4", kShared, "file", "typeserialnum", "typeid", 4},
        {"FT4", kTreeRight, "RFT4", kShared, "file", "serialnum", "", 0},
        {"L", kTreeLeft, "L", kPrivate, "toolstype", "serialnum", "", 0},
        {"L", kTreeRight, "RL", kPrivate, "tools", "serialnum", "", 0},
        {"LT5", kTreeLeft, "LT5", kPrivate, "tools", "typeserialnum", "typeid", 5},
        {"LT5", kTreeNone, "RLT5", kPrivate, "tools", "serialnum", "", 0},
        {"P", kTreeLeft, "P", kPrivate, "personaltype", "serialnum", "", 0},
        {"P", kTreeRight, "RP", kPrivate, "personal", "serialnum", "", 0},
        {"PT6", kTreeLeft, "PT6", kPrivate, "personal", "typeserialnum", "typeid", 6},
        {"PT6", kTreeRight, "RPT6", kPrivate, "personal", "serialnum", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.node) + " button " + std::to_string(c.button));
        const std::optional<SortScope> s = ChooseSortScope(c.node, c.button);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->key, c.key);
        EXPECT_EQ(s->db, c.db);
        EXPECT_EQ(s->table, c.table);
        EXPECT_EQ(s->column, c.column);
        EXPECT_EQ(s->filterColumn, c.filter);
        if (*c.filter) {
            EXPECT_EQ(s->filterValue.toLongLong(), c.value);
        }
        // The save finds the same scope by its key.
        EXPECT_EQ(SortScopeOfKey(s->key), s);
    }
    for (const char* bad : {"", "X1", "I", "Ix", "T", "G-1", "ST", "SX", "S5", "STx", "R", "RI1", "RG9", "RRS"}) {
        EXPECT_FALSE(SortScopeOfKey(bad)) << bad;
        if (bad[0] != 'R') {
            EXPECT_FALSE(ChooseSortScope(bad, kTreeLeft)) << bad;
        }
    }
}

TEST(SortScopes, StatementsBindTheFilterAndOrderByTheRealColumn)
{
    qvtest::DbConfig().SetText(SettingKey::Sort, "4");
    const BoundStatement common = ChooseSortScope("I1", kTreeLeft)->ListStatement(qvtest::DbOrder());
    EXPECT_EQ(common.sql, "select id,name,commonserialnum as serialnum from knowledge where commonflag=? order by "
                          "commonserialnum asc");
    EXPECT_EQ(common.params, QVariantList{1});
    const BoundStatement tools = ChooseSortScope("L", kTreeRight)->ListStatement(qvtest::DbOrder());
    EXPECT_EQ(tools.sql, "select id,name,serialnum from tools order by serialnum asc");
    EXPECT_TRUE(tools.params.isEmpty());
    EXPECT_EQ(ChooseSortScope("T7", kTreeRight)->UpdateStatement(),
              "update knowledge set bigserialnum=?1 where id=?2 and bigserialnum is not ?1");
    qvtest::DbConfig().SetText(SettingKey::Sort, "2");
    EXPECT_EQ(ChooseSortScope("G9", kTreeLeft)->ListStatement(qvtest::DbOrder()).sql,
              "select id,name,littleserialnum as serialnum from knowledge where goodsid=? order by id desc");
}

TEST(SortNumbers, ClipboardTextsAndCells)
{
    EXPECT_EQ(SortNumberText("12"), "pelqo12");
    const struct {
        const char* text;
        std::optional<QString> number;
    } texts[] = {
        {"pelqo5", "5"}, {"  pelqo12 \n", "12"}, {"pelqo", ""}, {"pelqox", "x"},
        {"xpelqo5", std::nullopt}, {"PELQO5", std::nullopt}, {"", std::nullopt}, {"pelq", std::nullopt},
    };
    for (const auto& t : texts)
        EXPECT_EQ(NumberOfSortText(t.text), t.number) << t.text;

    const struct {
        const char* cell;
        std::optional<qint32> number;
    } cells[] = {
        {"0", 0}, {"7", 7}, {" 7 ", 7}, {"007", 7}, {"2147483647", 2147483647}, {"0002147483647", 2147483647},
        {"2147483648", std::nullopt}, {"99999999999", std::nullopt}, {"", std::nullopt}, {"-1", std::nullopt},
        {"+1", std::nullopt}, {"1.5", std::nullopt}, {"1e3", std::nullopt}, {"１", std::nullopt},
        {"5 6", std::nullopt}, {"pelqo", std::nullopt},
    };
    for (const auto& c : cells)
        EXPECT_EQ(SortNumberOf(QString::fromUtf8(c.cell)), c.number) << c.cell;
}

TEST(SortNumbers, OrderingKeepsTiesAndComparesIdsAsNumbers)
{
    const QList<SortRow> rows{{"10", "b", "1"}, {"2", "B", "2"}, {"33", "a", "3"}, {"9", "c", "4"}};
    const auto ids = [](const QList<SortRow>& r) {
        QStringList out;
        for (const SortRow& x : r)
            out << x.id;
        return out;
    };
    const struct {
        SortColumn column;
        bool ascending;
        QStringList ids;
    } cases[] = {
        {SortColumn::Id, true, {"2", "9", "10", "33"}},
        {SortColumn::Id, false, {"33", "10", "9", "2"}},
        {SortColumn::Name, true, {"33", "10", "2", "9"}},  // "b" and "B" keep their order
        {SortColumn::Name, false, {"9", "10", "2", "33"}},
    };
    for (const auto& c : cases) {
        QList<SortRow> r = rows;
        OrderSortRows(r, c.column, c.ascending);
        EXPECT_EQ(ids(r), c.ids) << int(c.column) << c.ascending;
    }
    QList<SortRow> r = rows;
    RenumberSortRows(r);
    EXPECT_EQ(r.last().number, "4");
    ClearSortNumbers(r);
    for (const SortRow& x : r)
        EXPECT_EQ(x.number, "0");
}

class SortDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        EnsureDatabases();
    }
    void TearDown() override
    {
        EXPECT_FALSE(IsDatabaseOpen(DbKind::Shared));
        EXPECT_FALSE(IsDatabaseOpen(DbKind::Personal));
    }
    // Phrases with the ids 1..n and the serial numbers 100 + id.
    static void Phrases(int n)
    {
        DbSession s(DbKind::Shared);
        s.beginTransaction();
        for (int i = 1; i <= n; ++i)
            s.exec("insert into simple (id,name,serialnum) values (?,?,?)", {i, QString("p%1").arg(i), 100 + i});
        s.commit();
    }
    static QStringList Serials(const QString& sql)
    {
        QStringList out;
        for (const QSqlRecord& r : QueryRowsShared(sql))
            out << r.value(0).toString();
        return out;
    }
    qvtest::TempProgramFolder folder;
};

TEST_F(SortDbTest, TheTreeListsItemsCategoriesAndGroupsInOrder)
{
    qvtest::DbConfig().SetText(SettingKey::Sort, "4");
    const qint64 big = InsertRowShared("type", {{"name", " 数码 "}, {"itemid", 2}, {"serialnum", 2}});
    const qint64 big2 = InsertRowShared("type", {{"name", "家电"}, {"itemid", 2}, {"serialnum", 1}});
    InsertRowShared("type", {{"name", "事务"}, {"itemid", 3}});
    const qint64 phones = InsertRowShared("goods", {{"name", "手机"}, {"typeid", big}});
    const qint64 greet = InsertRowShared("simpletype", {{"name", "问候"}});
    const qint64 box = InsertRowPersonal("personaltype", {{"name", QVariant()}});
    QList<SortTreeNode> nodes;
    LoadSortTreeNodes(nodes, qvtest::DbOrder());
    const auto id = [](const char* p, qint64 n) { return p + QString::number(n); };
    const QList<SortTreeNode> expected{
        {"I1", "", "常用", 1},
        {"I2", "", "知识库", 2},
        {id("T", big2), "I2", "家电", kIconBig},
        {id("T", big), "I2", "数码", kIconBig},
        {id("G", phones), id("T", big), "手机", kIconSmall},
        {"I3", "", "公司事务", 3},
        {"I4", "", "快递", 4},
        {"S", "", "简洁", kIconSimple},
        {id("ST", greet), "S", "问候", kIconSmall},
        {"F", "", "文件", kIconFile},
        {"L", "", "工具", kIconTools},
        {"P", "", "私人", kIconPersonal},
        {id("PT", box), "P", "", kIconSmall},
    };
    // The item rows' names are whatever the shared database holds.
    ASSERT_EQ(nodes.size(), expected.size());
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i].key, expected[i].key) << i;
        EXPECT_EQ(nodes[i].parent, expected[i].parent) << i;
        EXPECT_EQ(nodes[i].icon, expected[i].icon) << i;
        if (!expected[i].key.startsWith('I')) {
            EXPECT_EQ(nodes[i].text, expected[i].text) << i;
        }
    }
}

// A failing statement reports by DbError and leaves no database open; what was read stays.
TEST_F(SortDbTest, ErrorsCloseTheDatabase)
{
    ExecuteSql(DbKind::Personal, "drop table personaltype");
    QList<SortTreeNode> nodes;
    EXPECT_THROW(LoadSortTreeNodes(nodes, qvtest::DbOrder()), DbError);
    ASSERT_FALSE(nodes.isEmpty());
    EXPECT_EQ(nodes.last().key, "P");
    EXPECT_FALSE(IsDatabaseOpen(DbKind::Shared) || IsDatabaseOpen(DbKind::Personal));
    EXPECT_THROW(ReadSortRows(*ChooseSortScope("P", kTreeLeft), qvtest::DbOrder()), DbError);
    EXPECT_FALSE(IsDatabaseOpen(DbKind::Personal));
    EXPECT_THROW(SaveSortNumbers("P", {{"1", "x", "1"}}), DbError);
}

TEST_F(SortDbTest, RowsOfAScopeFollowItsFilterAndColumn)
{
    qvtest::DbConfig().SetText(SettingKey::Sort, "4");
    const qint64 big = InsertRowShared("type", {{"name", "数码"}, {"itemid", 2}});
    const qint64 a = InsertRowShared("knowledge", {{"name", " 保修 "}, {"typeid", big}, {"bigserialnum", 2}, {"commonflag", 1}});
    const qint64 b = InsertRowShared("knowledge", {{"name", QVariant()}, {"typeid", big}, {"bigserialnum", 1}});
    qvtest::InsertOrphanRow(DbKind::Shared, "knowledge", {{"name", "其他"}, {"typeid", big + 1}});
    EXPECT_EQ(ReadSortRows(*ChooseSortScope(QString("T%1").arg(big), kTreeRight), qvtest::DbOrder()),
              (QList<SortRow>{{QString::number(b), "", "1"}, {QString::number(a), "保修", "2"}}));
    EXPECT_EQ(ReadSortRows(*ChooseSortScope("I1", kTreeLeft), qvtest::DbOrder()),
              (QList<SortRow>{{QString::number(a), "保修", "0"}}));
}

// A scope's rows are read in short parts, each a read of its own: another workstation's commit
// made between two parts, waiting for no lock, gets through (one read of a category of a million
// rows keeps every commit out for seconds). The rows still come in the order of each Sort
// setting, as the scope's statement gives them: ties, integers, reals, texts and blobs as SQLite
// orders them.
TEST_F(SortDbTest, AScopeIsReadInPartsThatLeaveTheFileFreeInTheStatementsOrder)
{
    const qint64 big = InsertRowShared("type", {{"name", "家电"}, {"itemid", 2}});
    const qint64 small = InsertRowShared("goods", {{"name", "冰箱"}, {"typeid", big}});
    const QList<QPair<QVariant, QVariant>> keys{{3, 2},   {0, 5}, {2.5, "9"}, {3, 0},   {"a", 2},   {0, 1},
                                               {3.0, 7}, {-1, 2.5}, {"B", 5}, {2, QByteArray("\x01")}, {"é", "Z"}};
    {
        DbSession db(DbKind::Shared);
        db.beginTransaction();
        for (int i = 0; i < 9000; ++i) {
            const auto& [usetime, serial] = keys[i % keys.size()];
            db.exec("insert into knowledge (name, goodsid, usetime, littleserialnum) values (?,?,?,?)",
                    {QString("条目%1").arg(i), i % 3 == 0 ? small : small + 1, usetime, serial});
        }
        db.commit();
    }
    std::atomic<int> parts{0}, refused{0};
    g_rowsInPartsPartEnded = [&] {
        ++parts;
        if (!qvtest::CommitWithoutWaiting(SharedDbPath(), "两段之间"))
            ++refused;
    };
    const SortScope scope = *ChooseSortScope(QString("G%1").arg(small), kTreeLeft);
    for (const char* sort : {"1", "2", "3", "4"}) {
        SCOPED_TRACE(sort);
        qvtest::DbConfig().SetText(SettingKey::Sort, sort);
        QList<SortRow> expected;
        const BoundStatement st = scope.ListStatement(qvtest::DbOrder());
        for (const QSqlRecord& r : QueryRowsShared(st.sql, st.params))
            expected.append({r.value(0).toString(), r.value(1).toString().trimmed(),
                             r.value(2).isNull() ? QString() : r.value(2).toString()});
        const int before = parts;
        const QList<SortRow> rows = ReadSortRows(scope, qvtest::DbOrder());
        EXPECT_GE(parts - before, 2);
        ASSERT_EQ(rows.size(), 3000);
        EXPECT_EQ(rows, expected);
    }
    g_rowsInPartsPartEnded = {};
    EXPECT_EQ(refused.load(), 0);
    EXPECT_EQ(CountShared("select count(0) from simple where name='两段之间'"), parts.load());
}

// Renumbering orders the ids as numbers: id 2 comes before id 10 and takes the smaller number.
TEST_F(SortDbTest, RenumberingPutsId2BeforeId10)
{
    Phrases(10);
    qvtest::DbConfig().SetText(SettingKey::Sort, "2");  // the list comes 10, 9, ..., 1
    const SortScope scope = *ChooseSortScope("S", kTreeRight);
    QList<SortRow> rows = ReadSortRows(scope, qvtest::DbOrder());
    ASSERT_EQ(rows.first().id, "10");
    OrderSortRows(rows, SortColumn::Id, true);
    RenumberSortRows(rows);
    EXPECT_EQ(SaveSortNumbers(scope.key, rows).written, 10);
    EXPECT_EQ(qvtest::SharedText("select serialnum from simple where id=2"), "2");
    EXPECT_EQ(qvtest::SharedText("select serialnum from simple where id=10"), "10");
}

// Any cell that is no number is named by its row before anything is written.
TEST_F(SortDbTest, ACellThatIsNoNumberIsRefusedByRowAndNothingIsWritten)
{
    Phrases(4);
    const QStringList before = Serials("select serialnum from simple order by id");
    QList<SortRow> rows = ReadSortRows(*ChooseSortScope("S", kTreeRight), qvtest::DbOrder());
    RenumberSortRows(rows);
    for (const char* bad : {"", "x", "-3", "2147483648", "1;delete from simple"}) {
        SCOPED_TRACE(bad);
        QList<SortRow> r = rows;
        r[2].number = *NumberOfSortText(QString("pelqo") + bad);
        const SortSaveResult result = SaveSortNumbers("RS", r);
        EXPECT_EQ(result.badRow, 3);
        EXPECT_EQ(result.written, 0);
        EXPECT_EQ(Serials("select serialnum from simple order by id"), before);
    }
    EXPECT_EQ(BadSortNumberText(3, rows[2]), "第3行“p3”的序号不是0到2147483647之间的整数，没有保存任何序号!");
}

// A statement that fails in the middle of the save leaves every row as it was.
TEST_F(SortDbTest, AFailingRowUndoesTheWholeSave)
{
    Phrases(5);
    ExecuteSharedSql("create trigger refuse before update on simple when new.serialnum=4 "
                     "begin select raise(abort, 'refused'); end");
    const QStringList before = Serials("select serialnum from simple order by id");
    QList<SortRow> rows = ReadSortRows(*ChooseSortScope("S", kTreeRight), qvtest::DbOrder());
    RenumberSortRows(rows);
    EXPECT_THROW(SaveSortNumbers("RS", rows), DbError);
    EXPECT_EQ(Serials("select serialnum from simple order by id"), before);
}

// No row limit: 40,000 rows are saved and cleared whole.
TEST_F(SortDbTest, FortyThousandRowsAreSavedAndCleared)
{
    constexpr int n = 40000;
    Phrases(n);
    QList<SortRow> rows = ReadSortRows(*ChooseSortScope("S", kTreeRight), qvtest::DbOrder());
    ASSERT_EQ(rows.size(), n);
    OrderSortRows(rows, SortColumn::Id, false);
    RenumberSortRows(rows);
    EXPECT_EQ(SaveSortNumbers("RS", rows).written, n);
    EXPECT_EQ(CountShared("select count(0) from simple where serialnum=?+1-id", {n}), n);
    ClearSortNumbers(rows);
    EXPECT_EQ(SaveSortNumbers("RS", rows).written, n);
    EXPECT_EQ(CountShared("select count(0) from simple where serialnum=0"), n);
}

// A save writes only the rows whose number changed since they were read: the log of changed rows
// names each row written, and a save that changes nothing writes nothing. Without the numbers as
// read, a row that holds its number already is still left as it is.
TEST_F(SortDbTest, ASaveWritesOnlyTheRowsWhoseNumberChanged)
{
    Phrases(300);
    const auto logged = [] {
        return CountShared("select count(0) from rowchanges where tbl='simple'");
    };
    QList<SortRow> rows = ReadSortRows(*ChooseSortScope("S", kTreeRight), qvtest::DbOrder());
    SortNumbersRead read(rows);
    const struct {
        QList<int> changed;  // rows given new numbers
        bool withRead;
        int written;
    } cases[] = {
        {{}, true, 0},
        {{4, 150, 299}, true, 3},
        {{7}, false, 1},
        {{}, true, 0},  // after a save, its numbers are what the rows compare with
    };
    int next = 5000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.changed.size());
        for (const int row : c.changed)
            rows[row].number = QString::number(next++);
        const int before = logged();
        const SortSaveResult result = SaveSortNumbers("RS", rows, c.withRead ? &read : nullptr);
        EXPECT_EQ(result.badRow, 0);
        EXPECT_EQ(result.written, c.written);
        EXPECT_EQ(logged() - before, c.written);
        for (const int row : c.changed)
            EXPECT_EQ(qvtest::SharedText("select serialnum from simple where id=?", {rows[row].id}), rows[row].number);
    }
}

// A save of many rows lets other workstations' commits through: it writes in parts, each a
// transaction of its own, and a commit made between two parts, waiting for no lock, gets through.
// Every row ends with its number, none lost or doubled.
TEST_F(SortDbTest, ASaveOfManyRowsWritesInPartsThatLeaveTheFileFree)
{
    constexpr int n = 40000;
    Phrases(n);
    QList<SortRow> rows = ReadSortRows(*ChooseSortScope("S", kTreeRight), qvtest::DbOrder());
    SortNumbersRead read(rows);
    OrderSortRows(rows, SortColumn::Id, false);
    RenumberSortRows(rows);
    std::atomic<int> parts{0}, refused{0};
    g_sortSavePartEnded = [&] {
        ++parts;
        if (!qvtest::CommitWithoutWaiting(SharedDbPath(), "两段之间"))
            ++refused;
    };
    const SortSaveResult result = SaveSortNumbers("RS", rows, &read);
    g_sortSavePartEnded = {};
    EXPECT_EQ(result.written, n);
    EXPECT_GE(parts.load(), 2);
    EXPECT_EQ(refused.load(), 0);
    EXPECT_EQ(CountShared("select count(0) from simple where name='两段之间'"), parts.load());
    EXPECT_EQ(CountShared("select count(0) from simple where serialnum=?+1-id and id<=?", {n, n}), n);
}

// Each row's update has SQLite make a small b-tree for the log of changed rows and let it go at
// the statement's end (some 90 KB). The save keeps that memory from row to row: a C library left
// to hand it back to the system faults its pages in again for every row, about twenty a row.
TEST_F(SortDbTest, ASaveKeepsTheMemoryEachRowLetsGoInsteadOfFaultingItInAgain)
{
    // The C library's bounds as the program holds them once it has made a large table.
    WarmHeapBlock::InHeap([] {});
    constexpr int n = 12000;
    Phrases(n);
    QList<SortRow> rows = ReadSortRows(*ChooseSortScope("S", kTreeRight), qvtest::DbOrder());
    SortNumbersRead read(rows);
    OrderSortRows(rows, SortColumn::Id, false);
    RenumberSortRows(rows);
    // The saving thread's page faults from the end of its first part (at most 5,000 rows) to the
    // end of its last.
    std::optional<long> first;
    long last = 0;
    g_sortSavePartEnded = [&] {
        const long faults = qvtest::ThreadPageFaults();
        if (!first)
            first = faults;
        last = faults;
    };
    const SortSaveResult result = SaveSortNumbers("RS", rows, &read);
    g_sortSavePartEnded = {};
    ASSERT_EQ(result.written, n);
    ASSERT_TRUE(first.has_value());
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's allocator keeps a heap of its own
    // At least 7,000 rows after the first part: far less than a page a row.
    EXPECT_LT(last - *first, 2000);
#endif
}

}  // namespace
