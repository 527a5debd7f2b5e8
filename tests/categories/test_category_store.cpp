// The category store over the phrase categories (shared database) and the tool categories
// (private database): lists and literal searches, the name check, the writes, and the delete of a
// category with its records as one transaction.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <functional>
#include <utility>

#include "app/globals.h"
#include "data/database.h"
#include "test_support.h"
#include "categories/category_store.h"
#include "lock_until_loop_turns.h"

#include "qstring_print.h"
#include "db_settings.h"

namespace {

// Runs the same checks over two table pairs, one in each database, so a rule that holds for one
// kind of category must hold for the other. Each test loops over this array, fills the tables
// through the fixture's helpers or plain SQL, calls the store's functions and reads the rows back
// with separate queries. The expected ids come from the inserts themselves, so insertion order
// matters wherever a list of ids is compared. The fixture gives each test its own folder member
// and checks afterwards that neither database was left open.
const CategoryTables kKinds[] = {
    {DbKind::Shared, "simpletype", "simple"},
    {DbKind::Personal, "toolstype", "tools"},
};

class CategoryStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureDatabases();
    }
    // Runs after each test body, so a store call or helper that leaves a connection open fails the
    // test that made it.
    void TearDown() override
    {
        EXPECT_FALSE(IsDatabaseOpen(DbKind::Shared));
        EXPECT_FALSE(IsDatabaseOpen(DbKind::Personal));
    }

    // Returns the new row's id. The name is a QVariant so that a test can store Null, with
    // QVariant(), as well as an empty text; the two behave differently in searches.
    static qint64 Add(const CategoryTables& t, const QVariant& name, int serial)
    {
        DbSession s(t.db);
        return s.insertRow(t.categoryTable, {{"name", name}, {"serialnum", serial}});
    }
    static qint64 AddRecord(const CategoryTables& t, qint64 typeId)
    {
        DbSession s(t.db);
        return s.insertRow(t.recordTable, {{"name", "r"}, {"typeid", typeId}});
    }
    static int Rows(const CategoryTables& t, const QString& table)
    {
        return int(QueryRows(t.db, "select id from " + table).size());
    }

    // As a member it is built before SetUp creates the databases and destroyed only after TearDown
    // has looked at them.
    qvtest::TempProgramFolder folder;
};

TEST_F(CategoryStoreTest, ListsInTheSortOrderAndSearchesTheTextLiterally)
{
    for (const CategoryTables& t : kKinds) {
        SCOPED_TRACE(t.categoryTable.toStdString());
        // The rows go in with serials 3, 1, 2, 4, 0, so insertion order and serial order differ
        // and a wrong sort shows. By serial the list is plain, under, quote, pct, null.
        const qint64 pct = Add(t, " 100% 满意 ", 3);
        const qint64 under = Add(t, "a_b", 1);
        const qint64 quote = Add(t, "O'Neil", 2);
        const qint64 null = Add(t, QVariant(), 4);
        const qint64 plain = Add(t, "axb", 0);

        struct Case {
            const char* sort;
            const char* text;  // nullptr: the whole list
            QList<qint64> ids;
        };
        // Sort 1 expects insertion order, 2 its reverse and 4 the serial order. The searches would
        // give other ids if the text acted as a pattern: "a_" as a LIKE pattern would also find
        // "axb", and "%" would find each name that is not Null. "o'n" finds "O'Neil", so letter
        // case is ignored.
        const Case cases[] = {
            {"1", nullptr, {pct, under, quote, null, plain}},
            {"2", nullptr, {plain, null, quote, under, pct}},
            {"4", nullptr, {plain, under, quote, pct, null}},
            {"4", "", {plain, under, quote, pct}},  // a Null name contains no text
            {"1", "%", {pct}},
            {"1", "_", {under}},
            {"1", "a_", {under}},
            {"1", "'", {quote}},
            {"1", "o'n", {quote}},
            {"1", "0% 满", {pct}},
            {"1", "\\", {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.sort) + " " + (c.text ? c.text : "(all)"));
            qvtest::DbConfig().SetText(SettingKey::Sort, c.sort);
            // A null pointer picks the list statement and an empty text the search statement. They
            // must stay apart: the list includes the row with the Null name, the search with ""
            // leaves it out.
            const CategoryStatement statement = c.text
                                                    ? CategoryQueryStatement(t, QString::fromUtf8(c.text), qvtest::DbOrder())
                                                    : CategoryListStatement(t, qvtest::DbOrder());
            QList<qint64> ids;
            for (const QSqlRecord& r : QueryRows(t.db, statement.sql, statement.params))
                ids << r.value(0).toLongLong();
            EXPECT_EQ(ids, c.ids);
        }
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
    }
}

TEST_F(CategoryStoreTest, NameCheckTakesTheExactNameAndCanLeaveOneRowOut)
{
    for (const CategoryTables& t : kKinds) {
        SCOPED_TRACE(t.categoryTable.toStdString());
        const qint64 greet = Add(t, "问候", 0);
        const qint64 quote = Add(t, "it's", 0);
        // This row is why the empty name counts as taken in the last case.
        Add(t, "", 0);
        struct Case {
            QString name;
            std::optional<qint64> except;
            bool taken;
        };
        // Leaving out a row frees only that row's own name: "问候" is free when greet is left out
        // but still taken when quote is. The leading space in " 问候" makes it a different name, so
        // the check does not trim.
        const Case cases[] = {
            {"问候", std::nullopt, true},  {"问候", greet, false},  {"问候", quote, true},
            {" 问候", std::nullopt, false}, {"问", std::nullopt, false}, {"it's", std::nullopt, true},
            {"it's", quote, false},         {"%", std::nullopt, false},  {"", std::nullopt, true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name.toStdString());
            EXPECT_EQ(CategoryNameTaken(t, c.name, c.except), c.taken);
        }
    }
}

TEST_F(CategoryStoreTest, InsertRenameAndLoadName)
{
    for (const CategoryTables& t : kKinds) {
        SCOPED_TRACE(t.categoryTable.toStdString());
        // A bystander row: it must be the only one left at the end of the loop.
        Add(t, "先有", 0);
        const qint64 id = InsertCategory(t, "客户's 问题", "张三");
        const QList<QSqlRecord> row =
            QueryRows(t.db, "select name, username from " + t.categoryTable + " where id=?", {id});
        ASSERT_EQ(row.size(), 1);
        EXPECT_EQ(row[0].value(0).toString(), "客户's 问题");
        EXPECT_EQ(row[0].value(1).toString(), "张三");

        RenameCategory(t, id, "新名");
        EXPECT_EQ(LoadCategoryName(t, id), "新名");
        // Plain SQL puts the outer spaces into the table, so the next line shows that loading
        // trims them.
        DbSession(t.db).exec("update " + t.categoryTable + " set name='  两边空 ' where id=?", {id});
        EXPECT_EQ(LoadCategoryName(t, id), "两边空");

        // A category another workstation deleted: nothing is written, the caller hears of it.
        DbSession(t.db).exec("delete from " + t.categoryTable + " where id=?", {id});
        // Both calls get the id just deleted and must throw kDbErrorNoRow; returning normally
        // reaches ADD_FAILURE.
        for (const auto& step : {std::function<void()>([&] { RenameCategory(t, id, "x"); }),
                                 std::function<void()>([&] { LoadCategoryName(t, id); })}) {
            try {
                step();
                ADD_FAILURE() << "no error for a deleted category";
            } catch (const DbError& e) {
                EXPECT_EQ(e.number(), kDbErrorNoRow);
            }
        }
        EXPECT_EQ(Rows(t, t.categoryTable), 1);
    }
}

TEST_F(CategoryStoreTest, DeletesTheCategoryWithItsRecordsOnly)
{
    for (const CategoryTables& t : kKinds) {
        SCOPED_TRACE(t.categoryTable.toStdString());
        const qint64 a = Add(t, "甲", 0), b = Add(t, "乙", 0);
        // The records alternate between the categories, so a's ids are not adjacent and b1 lies
        // between them. A delete by id range would take b1 too.
        const qint64 a1 = AddRecord(t, a), b1 = AddRecord(t, b), a2 = AddRecord(t, a);
        EXPECT_EQ(CountCategoryRecords(t, a), 2);
        EXPECT_EQ(CategoryRecordIds(t, a), (QList<qint64>{a1, a2}));

        EXPECT_EQ(DeleteCategoryWithRecords(t, a), (QList<qint64>{a1, a2}));
        EXPECT_EQ(QueryRows(t.db, "select id from " + t.recordTable).size(), 1);
        EXPECT_EQ(CategoryRecordIds(t, b), QList<qint64>{b1});
        EXPECT_EQ(Rows(t, t.categoryTable), 1);
    }
}

// Beside a teammate's write under way (its write lock held until the window's loop turns), each
// delete waits for the lock aside and goes through: none reads first and is then refused the
// write at once ("database is locked").
TEST_F(CategoryStoreTest, DeletesWaitAsideForATeammatesWrite)
{
    using Held = qvtest::LockUntilLoopTurns::Held;
    for (const CategoryTables& t : kKinds) {
        SCOPED_TRACE(t.categoryTable.toStdString());
        const qint64 empty = Add(t, "空", 0), filled = Add(t, "满", 0);
        AddRecord(t, filled);
        // The order counts: the second entry must refuse and leave the filled category whole, or
        // the third would not find its one record to delete.
        const std::pair<const char*, std::function<void()>> deletes[] = {
            {"empty category, alone", [&] { EXPECT_TRUE(DeleteEmptyCategory(t, empty)); }},
            {"filled category, alone", [&] { EXPECT_FALSE(DeleteEmptyCategory(t, filled)); }},
            {"filled category, with its records", [&] { EXPECT_EQ(DeleteCategoryWithRecords(t, filled).size(), 1); }},
        };
        for (const auto& [what, erase] : deletes) {
            SCOPED_TRACE(what);
            qvtest::LockUntilLoopTurns teammate(true, Held::WriteLock, t.db);
            // Without this check a lock that was never taken would let the delete pass without
            // having waited for anything.
            ASSERT_TRUE(teammate.locked());
            EXPECT_NO_THROW(erase());
            EXPECT_TRUE(teammate.released()) << "the write lock was not waited for aside";
        }
        EXPECT_EQ(Rows(t, t.categoryTable), 0);
        EXPECT_EQ(Rows(t, t.recordTable), 0);
    }
}

TEST_F(CategoryStoreTest, ACategoryThatCannotBeDeletedKeepsItsRecords)
{
    for (const CategoryTables& t : kKinds) {
        SCOPED_TRACE(t.categoryTable.toStdString());
        const qint64 a = Add(t, "甲", 0);
        AddRecord(t, a);
        AddRecord(t, a);
        // The category's own delete fails after its records' delete has run.
        DbSession(t.db).exec("create trigger keep_" + t.categoryTable + " before delete on " + t.categoryTable +
                             " begin select raise(abort, 'kept'); end");
        // In SQLite raise(abort) undoes only the failing statement, not the earlier ones of the
        // transaction. The two records are therefore still there only if the store rolls the whole
        // transaction back when the error passes through.
        EXPECT_THROW(DeleteCategoryWithRecords(t, a), DbError);
        EXPECT_EQ(CountCategoryRecords(t, a), 2);
        EXPECT_EQ(Rows(t, t.categoryTable), 1);
    }
}

}  // namespace
