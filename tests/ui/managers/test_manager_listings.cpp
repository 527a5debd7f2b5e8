// The phrase and private-item managers' lists filled from the catalogue show their statements'
// rows, cell for cell and in order, under every Sort value: padded, empty and Null names,
// categories missing or padded, pictures, ties in every ordering column; and the cells painted
// without a read equal the whole row's.
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "app/globals.h"
#include "data/database.h"
#include "phrases_tools/frm_simple.h"
#include "private_files/frm_personal.h"
#include "test_support.h"
#include "db_settings.h"
#include "orphan_rows.h"

namespace {

// One request in its two forms: the SQL statement that gives the expected rows and the catalogue
// listing that must give the same ones. `what` only labels the case in a failure's trace.
struct Listed {
    QString what;
    DbKind db;
    BoundStatement statement;
    ManagerListing listing;
};

// Every cell and colour of a row, and its icon.
QString Line(const ListRowData& row, int cells)
{
    const ManagerRow r = ManagerRow::FromListRow(row, cells);
    QStringList colors;
    for (auto it = r.colors.cbegin(); it != r.colors.cend(); ++it)
        colors << QStringLiteral("%1:%2").arg(it.key()).arg(it.value(), 0, 16);
    // Both sides are compared as text, so the colours need one order that does not depend on how
    // the map iterates.
    colors.sort();
    return r.key + '|' + r.cells.join('|') + '|' + colors.join(',') + '#' + QString::number(r.icon);
}

// The folder member is constructed before SetUp runs, so the temporary program folder is in place
// when the databases are made.
class ManagerListingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureDatabases();
    }

    // The statement's rows as `read` makes them, against the listing's rows in `format`.
    template <class Read>
    void Compare(const Listed& l, Read read, const std::shared_ptr<const CatalogueRowFormat>& format, int cells,
                 const QList<int>& heldCells)
    {
        SCOPED_TRACE(std::string("Sort ") + qvtest::DbConfig().Text(SettingKey::Sort).toStdString() + ", " +
                     l.what.toStdString());
        QStringList want;
        {
            // The block ends the query and then its session before the catalogue is searched.
            DbSession session(l.db);
            QSqlQuery q = session.exec(l.statement.sql, l.statement.params);
            while (q.next())
                want << Line(read(q).ToListRow(), cells);
        }
        QStringList got;
        const CatalogueResult result = SearchManagerListing(l.listing);
        // A ref is resolved against the snapshot of the same result. Each row is built whole for
        // the text comparison, then its held cells and icon are asked for singly and must equal
        // that whole row's.
        for (const CatalogueRef ref : result.refs) {
            const ListRowData row = format->fullRow(*result.snapshot, ref);
            got << Line(row, cells);
            for (int sub : heldCells)
                EXPECT_EQ(format->cell(*result.snapshot, ref, sub), row.subItem(sub)) << sub;
            EXPECT_EQ(format->icon(*result.snapshot, ref), row.icon);
        }
        // The lists are compared by position, so a wrong order, a missing row or an extra one
        // fails as well as a wrong cell.
        EXPECT_EQ(got, want);
    }

    qvtest::TempProgramFolder folder;
};

const char* const kSorts[] = {"1", "2", "3", "4", "x"};
// "_" and "%" are wildcards in a LIKE pattern, while the rows hold them as plain characters in
// "a_b" and "100%". "AP" differs in case from "Apple", and "zz" stands in no name, only in every
// row's pycode.
const char* const kTexts[] = {"", " ", "a", "AP", "_", "%", "100%", "请", "zz"};

TEST_F(ManagerListingsTest, PhraseManagerRowsEqualTheStatementsRows)
{
    const qint64 greeting = InsertRowShared("simpletype", {{"name", " 问候 "}});
    const qint64 other = InsertRowShared("simpletype", {{"name", "其他"}});
    struct Item {
        QVariant name, typeId, serial, useTime;
    };
    // Each serial and each use time is shared by exactly two rows, but no two rows share both:
    // serial 3 ties " Apple " with "请稍等 100%", whose use times are 5 and 0. Type 777 matches
    // neither category inserted above, and "a_b" has a Null one.
    const QList<Item> items = {{" Apple ", greeting, 3, 5}, {QVariant(), other, 1, 5},   {"请稍等 100%", 777, 3, 0},
                               {"a_b", QVariant(), 1, 7},   {"", greeting, 2, 0},        {"APPLE pie", other, 2, 7}};
    for (const Item& i : items)
        qvtest::InsertOrphanRow(DbKind::Shared, "simple", {{"name", i.name}, {"typeid", i.typeId}, {"serialnum", i.serial},
                                   {"usetime", i.useTime}, {"pycode", "zz"}});
    for (const char* sort : kSorts) {
        // Set before the cases are built, because each statement and listing takes DbOrder() at
        // that moment; the cases are therefore rebuilt for every Sort value.
        qvtest::DbConfig().SetText(SettingKey::Sort, sort);
        QList<Listed> cases = {
            {"all", DbKind::Shared, PhraseListStatement(qvtest::DbOrder()), PhraseListListing(qvtest::DbOrder())}};
        for (const char* text : kTexts)
            cases << Listed{QStringLiteral("search [%1]").arg(text), DbKind::Shared,
                            PhraseSearchStatement(text, qvtest::DbOrder()),
                            PhraseSearchListing(text, qvtest::DbOrder())};
        // Two cells follow the key, the name and the category, so sub-items 1 to 3 cover the whole
        // row. That makes 10 cases for each of the 5 Sort values.
        for (const Listed& l : cases)
            Compare(l, ReadPhraseRow, PhraseManagerFormat(), 2, {1, 2, 3});
    }
}

TEST_F(ManagerListingsTest, PersonalManagerRowsEqualTheStatementsRows)
{
    const qint64 mine = InsertRowPersonal("personaltype", {{"name", " 我的 "}});
    const qint64 work = InsertRowPersonal("personaltype", {{"name", "工作"}});
    struct Item {
        QVariant name, typeId, picture, serial, useTime;
    };
    const QByteArray bytes("picture bytes");
    // The same ties and category gaps as for the phrases, with a picture in the first and fourth
    // rows only, so the icon check meets rows with and without one.
    const QList<Item> items = {{" Apple ", mine, bytes, 3, 5}, {QVariant(), work, QVariant(), 1, 5},
                               {"请假 100%", 777, QVariant(), 3, 0}, {"a_b", QVariant(), bytes, 1, 7},
                               {"", mine, QVariant(), 2, 0},       {"APPLE pie", work, QVariant(), 2, 7}};
    for (const Item& i : items)
        qvtest::InsertOrphanRow(DbKind::Personal, "personal", {{"name", i.name}, {"typeid", i.typeId}, {"pic", i.picture},
                                       {"serialnum", i.serial}, {"usetime", i.useTime}, {"description", " d "},
                                       {"pycode", "zz"}});
    // Reading takes two steps here, record to item and item to manager row; the lambda joins them
    // into the single reader Compare expects.
    const auto read = [](const QSqlQuery& q) { return PersonalManagerRow(ReadPersonalItem(q)); };
    for (const char* sort : kSorts) {
        qvtest::DbConfig().SetText(SettingKey::Sort, sort);
        QList<Listed> cases = {{"all", DbKind::Personal, PersonalListStatement(qvtest::DbOrder()),
                                PersonalListListing(qvtest::DbOrder())}};
        for (const char* text : kTexts) {
            cases << Listed{QStringLiteral("live [%1]").arg(text), DbKind::Personal,
                            PersonalLiveSearchStatement(text, qvtest::DbOrder()),
                            PersonalLiveSearchListing(text, qvtest::DbOrder())};
            // Only " Apple " and the empty-named row belong to this category, so text and category
            // narrow the result together.
            cases << Listed{QStringLiteral("query [%1] in a category").arg(text), DbKind::Personal,
                            PersonalQueryStatement(text, QString::number(mine), qvtest::DbOrder()),
                            PersonalQueryListing(text, QString::number(mine), qvtest::DbOrder())};
        }
        // Sub-item 3 is left out of the cells asked for singly; it is still compared as part of
        // the whole row, which has three cells after the key.
        for (const Listed& l : cases)
            Compare(l, read, PersonalManagerFormat(), 3, {1, 2, 4});
    }
}

}  // namespace
