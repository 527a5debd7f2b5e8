// The quick phrases' workflow on a fixture shared database, a plain manager list and plain-list
// main views: each writer's checks in its order, what it writes and what it patches, updates of a
// row deleted meanwhile, the phrase rows of the main views, the delete and the statements.
#include <gtest/gtest.h>

#include <QSqlRecord>

#include "app/globals.h"
#include "data/database.h"
#include "data/pylib.h"
#include "phrases_tools/phrase_logic.h"
#include "orphan_rows.h"
#include "test_support.h"
#include "ui/browse/fake_views.h"

#include "qstring_print.h"
#include "db_settings.h"
#include "shared_text.h"

namespace {

// The manager's list as plain rows; new rows are appended.
class PlainPhraseList : public PhraseManagerList {
public:
    // Public, so a test can fill the rows beforehand and compare them whole afterwards.
    QList<PhraseListRow> rows;
    void AddRow(const PhraseListRow& row) override { rows.append(row); }
    // Replaces the whole row, category included, at the first match of the id; an unknown id
    // changes nothing and gives false.
    bool UpdateRow(const PhraseListRow& row) override
    {
        for (auto& r : rows)
            if (r.id == row.id) {
                r = row;
                return true;
            }
        return false;
    }
    // removeIf returns how many rows went, so an id that is not in the list gives false.
    bool RemoveRow(const QString& id) override
    {
        return rows.removeIf([&](const PhraseListRow& r) { return r.id == id; }) > 0;
    }
};

// The key is a letter and a record id, such as "S5" for phrase 5. The icon has a default because
// tests check that a patch of the title leaves it as it was.
ListRowData Row(const QString& key, const QString& title, int icon = 7)
{
    ListRowData r;
    r.key = key;
    r.title = title;
    r.icon = icon;
    return r;
}

// Keys and titles of a list, the count row as its title.
QString Show(const FakeList& list)
{
    // Two phrases and their count row come out as "S1:Hello S2:Bye 数量：2", so one string comparison
    // covers order, keys, titles and count.
    QStringList t;
    for (const ListRowData& r : list.rows)
        t << (r.isCountRow ? r.title : r.key + ":" + r.title);
    return t.join(' ');
}

// A fresh fixture database with two categories and two phrases, and the views showing them.
struct PhraseWorld {
    // The members, with the program folder first among them, are built before this body runs, so
    // the databases are opened only once the folder object exists.
    PhraseWorld()
    {
        EnsureDatabases();
        // The categories go in first, because the phrases below store their ids.
        greetings = InsertRowShared("simpletype", {{"name", "问候"}, {"serialnum", 1}});
        partings = InsertRowShared("simpletype", {{"name", "告别"}, {"serialnum", 2}});
        // The user "first" differs from the "tester" of SetUp, so a save that overwrote the user
        // of an existing phrase would show in Table().
        hello = InsertRowShared("simple", {{"name", "Hello"}, {"typeid", greetings}, {"username", "first"}});
        bye = InsertRowShared("simple", {{"name", "Bye"}, {"typeid", partings}, {"username", "first"}});
        h = QString::number(hello);
        b = QString::number(bye);
        lvSimple.rows = {Row("S" + h, "Hello"), Row("S" + b, "Bye"), MakeCountRow(2)};
        // The row W9 is no phrase and pushes Hello to second place; its other icon and its title
        // must survive every patch.
        lvQuery.rows = {Row("W9", "knowledge", 8), Row("S" + h, "Hello"), MakeCountRow(2)};
        // The reverse of the phrase list's order and no count row, so a patch by position instead
        // of by key would hit the wrong phrase.
        barList.rows = {Row("S" + b, "Bye"), Row("S" + h, "Hello")};
        views.settings = &qvtest::DbConfig();  // a new row goes where the test's Sort puts it
        views.lvSimple = &lvSimple;
        views.lvQuery = &lvQuery;
        views.barList = &barList;
        // The manager's rows hold the bare id, "5", where the views' keys hold "S5".
        list.rows = {{h, "Hello", "问候"}, {b, "Bye", "告别"}};
    }
    // Runs while all members still exist: whatever the test did, no connection to the shared
    // database may be left open by then.
    ~PhraseWorld() { EXPECT_FALSE(IsDatabaseOpen(DbKind::Shared)); }

    // The phrase with category `category` (-1: partings, 0: none chosen).
    PhraseForm Form(const QString& text, qint64 category = -1) const
    {
        // A default argument cannot name the member partings, so -1 stands in for it and is
        // resolved here.
        if (category == -1)
            category = partings;
        // With a category the form gets index 1, the id as text and the category's name; with 0 it
        // gets index 0, an empty id and the prompt text, as when nothing was chosen.
        return {text, category ? 1 : 0, category ? QString::number(category) : QString(),
                category == greetings ? "问候" : category ? "告别" : "请选择分类"};
    }
    QString Table() const
    {
        // The fixture's phrases are inserted without a pycode, so with typeids 1 and 2 the result
        // is "Hello||1|first, Bye||2|first". The order by id keeps it comparable before and after
        // a save.
        QStringList t;
        for (const QSqlRecord& r : QueryRowsShared("select name,pycode,typeid,username from simple order by id"))
            t << QStringList{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString()}
                     .join('|');
        return t.join(", ");
    }
    QString Views() const { return Show(lvSimple) + " / " + Show(lvQuery) + " / " + Show(barList); }

    qvtest::TempProgramFolder folder;
    qint64 greetings = 0, partings = 0, hello = 0, bye = 0;
    QString h, b;
    FakeList lvSimple{true}, lvQuery{true}, barList{false};
    MainViewSet views;
    PlainPhraseList list;
    clsPYLib pinyin;
};

class PhraseLogicTest : public ::testing::Test {
protected:
    // Runs before any PhraseWorld is built. Tests that need the other order set Sort again
    // themselves.
    void SetUp() override
    {
        g_UserName = "tester";
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
    }
};

TEST_F(PhraseLogicTest, EachWriterRefusesInItsOrderOnTheTrimmedTextAndWritesNothing)
{
    using W = PhraseWriter;
    using F = PhraseFocus;
    // One world serves all cases, since a refused save must leave nothing behind for the next one.
    PhraseWorld d;
    struct Case {
        const char* name;
        W writer;
        PhraseForm form;
        qint64 workingId;
        QString message;
        F focus;
    };
    const QString enter = "请输入内容!", empty = "内容不能为空!", category = "请选择分类!", exists = "此内容已经存在!",
                  select = "请选择要编辑的记录!";
    // A working id of 0 means that no row is loaded. Those two cases also have blank text, so
    // their message proves that the missing row is reported before the blank text. " HELLO " and "
    // bye " show that duplicates are found after trimming and regardless of case.
    const QList<Case> cases = {
        {"add: blank", W::ManagerAdd, d.Form(" \r\n "), 0, enter, F::Content},
        {"new: blank", W::New, d.Form("   "), 0, empty, F::Content},
        {"change: blank", W::ManagerChange, d.Form("  "), d.bye, enter, F::Content},
        {"edit: blank", W::Edit, d.Form("  "), d.bye, enter, F::Content},
        {"change: nothing loaded", W::ManagerChange, d.Form(""), 0, select, F::None},
        {"edit: no key", W::Edit, d.Form(""), 0, select, F::None},
        // A duplicate without a category: the manager asks for the category first, the dialogs
        // report the duplicate first.
        {"add: duplicate, no category", W::ManagerAdd, d.Form(" hello ", 0), 0, category, F::Category},
        {"change: duplicate, no category", W::ManagerChange, d.Form("hello", 0), d.bye, category, F::Category},
        {"new: duplicate, no category", W::New, d.Form(" HELLO ", 0), 0, exists, F::None},
        {"edit: duplicate, no category", W::Edit, d.Form("Hello", 0), d.bye, exists, F::None},
        {"add: duplicate", W::ManagerAdd, d.Form("Bye"), 0, exists, F::None},
        {"new: no category", W::New, d.Form("Fresh", 0), 0, category, F::Category},
        {"edit: another's text", W::Edit, d.Form(" bye "), d.hello, exists, F::None},
    };
    // Taken once before the loop, so every case is measured against the untouched fixture.
    const QString before = d.Table();
    const QString viewsBefore = d.Views();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PhraseSave saved = SavePhrase(c.writer, c.form, c.workingId, d.pinyin, &d.list, &d.views);
        EXPECT_EQ(saved.check.message, c.message);
        EXPECT_EQ(saved.check.focus, c.focus);
        // The message and the focus tell why the save was refused; the checks from here on prove
        // that it left the table, the three views and the manager's list alone.
        EXPECT_FALSE(saved.written());
        EXPECT_EQ(d.Table(), before);
        EXPECT_EQ(d.Views(), viewsBefore);
        EXPECT_EQ(d.list.rows.size(), 2);
    }
}

// Each case saves one new phrase through one writer and then looks at every place it could have
// reached: the table, the three views and the manager's list.
TEST_F(PhraseLogicTest, InsertsWriteTheTrimmedBoundPhraseWithTheUserAndAddItToThePhraseList)
{
    struct Case {
        PhraseWriter writer;
        QString text;
        QString sort;
        QString stored;
        QString lvSimple;  // after the add: "{h}", "{b}" the fixture's phrases, "{id}" the new one
        bool managerRow;
    };
    // The apostrophe and the LIKE characters are stored as typed; Sort "1" appends, "2" puts the
    // row first; the count row follows in both; the query list and the bar's list stay as they
    // were; the New window writes the user's name like the manager.
    const QList<Case> cases = {
        {PhraseWriter::ManagerAdd, "  It's 100%_ok \n", "1", "It's 100%_ok",
         "S{h}:Hello S{b}:Bye S{id}:It's 100%_ok 数量：3", true},
        {PhraseWriter::ManagerAdd, "Thanks", "2", "Thanks", "S{id}:Thanks S{h}:Hello S{b}:Bye 数量：3", true},
        {PhraseWriter::New, " Thanks ", "2", "Thanks", "S{id}:Thanks S{h}:Hello S{b}:Bye 数量：3", false},
        {PhraseWriter::New, "O'Neil", "1", "O'Neil", "S{h}:Hello S{b}:Bye S{id}:O'Neil 数量：3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " Sort " + c.sort.toStdString());
        // A new world for each case, as each one adds a row that would otherwise shift the next
        // case's list and count.
        PhraseWorld d;
        // Has to follow SetUp's "1" and precede the save, which finds the setting through
        // views.settings.
        qvtest::DbConfig().SetText(SettingKey::Sort, c.sort);
        const QString queryBefore = Show(d.lvQuery), barBefore = Show(d.barList);
        // The working id is 0 because there is no row to change yet; the form's default category
        // is partings.
        const PhraseSave saved = SavePhrase(c.writer, d.Form(c.text), 0, d.pinyin, &d.list, &d.views);
        ASSERT_TRUE(saved.written()) << saved.check.message.toStdString();
        const QString id = QString::number(saved.id);
        // The id handed back must be that of the row just inserted, as the view key and the
        // manager's row are built from it.
        EXPECT_EQ(qvtest::SharedText("select max(id) from simple"), id);
        const QList<QSqlRecord> rows =
            QueryRowsShared("select name,pycode,typeid,username from simple where id=?", {saved.id});
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].value(0).toString(), c.stored);
        // The expected code is computed from the trimmed text by the same object, so this checks
        // which text was coded, not the coding itself.
        EXPECT_EQ(rows[0].value(1).toString(), d.pinyin.getPYEx(c.stored));
        EXPECT_EQ(rows[0].value(2).toLongLong(), d.partings);
        EXPECT_EQ(rows[0].value(3).toString(), "tester");
        QString expected = c.lvSimple;
        // The ids are known only at run time. With h 1, b 2 and a new id 3, "S{id}:Thanks
        // S{h}:Hello S{b}:Bye" becomes "S3:Thanks S1:Hello S2:Bye".
        expected.replace("{h}", d.h).replace("{b}", d.b).replace("{id}", id);
        EXPECT_EQ(Show(d.lvSimple), expected);
        // indexOfKey counts from 1 while rows.at counts from 0, hence the subtraction.
        EXPECT_EQ(d.lvSimple.rows.at(d.lvSimple.indexOfKey("S" + id) - 1).icon, 7);
        EXPECT_EQ(Show(d.lvQuery), queryBefore);
        EXPECT_EQ(Show(d.barList), barBefore);
        if (c.managerRow) {
            ASSERT_EQ(d.list.rows.size(), 3);
            // Last even under Sort "2", because PlainPhraseList appends whatever it is given; the
            // category's name comes from the form.
            EXPECT_EQ(d.list.rows.last(), (PhraseListRow{id, c.stored, "告别"}));
        } else {
            EXPECT_EQ(d.list.rows.size(), 2);
        }
    }
}

// Hello starts in greetings and is saved with partings, so text, pycode and category all change in
// the table while its user stays.
TEST_F(PhraseLogicTest, UpdatesChangeTheWorkingRowKeepItsUserAndPatchEveryListShowingIt)
{
    struct Case {
        PhraseWriter writer;
        QString text;
        bool managerPatched;
    };
    // Its own text in another form is no duplicate; the manager's row of the working id is
    // patched, the dialogs leave the manager's list alone.
    const QList<Case> cases = {
        {PhraseWriter::ManagerChange, " hello again ", true},
        {PhraseWriter::Edit, "HELLO", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Both cases rename the same phrase, so each needs the original text and category back.
        PhraseWorld d;
        const PhraseSave saved = SavePhrase(c.writer, d.Form(c.text, d.partings), d.hello, d.pinyin, &d.list, &d.views);
        ASSERT_TRUE(saved.written()) << saved.check.message.toStdString();
        EXPECT_EQ(saved.id, d.hello);
        const QString t = c.text.trimmed();
        const QString p = QString::number(d.partings);
        // Bye keeps its empty pycode, which shows that only the working row was written. For "
        // hello again " the first part starts with "hello again|", the blanks gone.
        EXPECT_EQ(d.Table(), t + "|" + d.pinyin.getPYEx(t) + "|" + p + "|first, Bye||" + p + "|first");
        // Only the text changes; count rows, other rows and the icon stay.
        EXPECT_EQ(Show(d.lvSimple), "S" + d.h + ":" + t + " S" + d.b + ":Bye 数量：2");
        // Hello is second here and in the bar's list but first in the phrase list, so all three
        // patches had to go by key.
        EXPECT_EQ(Show(d.lvQuery), "W9:knowledge S" + d.h + ":" + t + " 数量：2");
        EXPECT_EQ(Show(d.barList), "S" + d.b + ":Bye S" + d.h + ":" + t);
        EXPECT_EQ(d.lvQuery.rows[1].icon, 7);
        // After Edit the manager's row still shows the old text and category, although the table
        // already holds the new ones.
        EXPECT_EQ(d.list.rows[0], (c.managerPatched ? PhraseListRow{d.h, t, "告别"} : PhraseListRow{d.h, "Hello", "问候"}));
        EXPECT_EQ(d.list.rows[1], (PhraseListRow{d.b, "Bye", "告别"}));
    }
}

TEST_F(PhraseLogicTest, AnUpdateOfARowDeletedMeanwhileIsAnErrorAndPatchesNothing)
{
    for (PhraseWriter writer : {PhraseWriter::ManagerChange, PhraseWriter::Edit}) {
        PhraseWorld d;
        // Deleted directly in the database, so the views and the manager's list still show the
        // phrase, as they would after a delete elsewhere.
        ExecuteSharedSql("delete from simple where id=?", {d.hello});
        const QString before = d.Views();
        // A try block instead of EXPECT_THROW, because the error's number matters too: another
        // database error must not pass for the missing row.
        try {
            SavePhrase(writer, d.Form("Renamed"), d.hello, d.pinyin, &d.list, &d.views);
            ADD_FAILURE() << "no error";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), kDbErrorNoRow);
        }
        // Unchanged views mean that the failed write came before any patch.
        EXPECT_EQ(d.Views(), before);
        EXPECT_EQ(d.list.rows[0], (PhraseListRow{d.h, "Hello", "问候"}));
        // The update must not turn into an insert of the missing phrase either.
        EXPECT_EQ(CountShared("select count(0) from simple where name='Renamed'"), 0);
    }
}

// Calls the row patch directly, without a save, to test its bounds: the last place of a main list,
// an empty list and no list.
TEST_F(PhraseLogicTest, UpdatePhraseRowNeverTakesTheCountRowOfAMainList)
{
    struct Case {
        const char* name;
        bool countRow;
        int16_t mode;
        bool patched;
    };
    // The phrase's row is the last row: in a main-window list that is the count row's place.
    const Case cases[] = {
        {"main list, mode 0", true, 0, false},
        {"bar list, mode 1", false, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag alone makes the last place the count row's; neither list holds a real count row
        // here.
        FakeList l(c.countRow);
        l.rows = {Row("S1", "Other"), Row("S5", "Hello")};
        // The bare id "5" has to find the key "S5", and the new title is trimmed before it is
        // shown.
        EXPECT_EQ(UpdatePhraseRow(&l, "5", c.mode, "  New text "), c.patched);
        EXPECT_EQ(l.rows[1].title, c.patched ? "New text" : "Hello");
        EXPECT_EQ(l.rows[0].title, "Other");
    }
    // Neither an empty list nor a null pointer is an error: both report that nothing was patched.
    FakeList emptyList(true);
    EXPECT_FALSE(UpdatePhraseRow(&emptyList, "5", 0, "x"));
    EXPECT_FALSE(UpdatePhraseRow(nullptr, "5", 0, "x"));
}

TEST_F(PhraseLogicTest, DeleteRemovesTheRowEverywhereAndIsRefusedForGradeZero)
{
    PhraseWorld d;
    const QString before = d.Table(), viewsBefore = d.Views();
    // The second argument is the user's grade. Grade 0 returns false before the table or a list is
    // touched, so the same world can serve the permitted delete below.
    EXPECT_FALSE(DeletePhrase(d.hello, 0, &d.list, &d.views));
    EXPECT_EQ(d.Table(), before);
    EXPECT_EQ(d.Views(), viewsBefore);
    EXPECT_EQ(d.list.rows.size(), 2);

    EXPECT_TRUE(DeletePhrase(d.hello, 1, &d.list, &d.views));
    EXPECT_EQ(CountShared("select count(0) from simple where id=?", {d.hello}), 0);
    // Both count rows drop from 2 to 1, in the query list too, where the remaining row is not a
    // phrase; the bar's list has no count to correct.
    EXPECT_EQ(d.Views(), "S" + d.b + ":Bye 数量：1 / W9:knowledge 数量：1 / S" + d.b + ":Bye");
    ASSERT_EQ(d.list.rows.size(), 1);
    EXPECT_EQ(d.list.rows[0].id, d.b);
}

TEST_F(PhraseLogicTest, StatementsBindTheSearchTextLiterally)
{
    PhraseWorld d;
    // With Hello and Bye this and the next row make four phrases, with an apostrophe and a percent
    // sign among them.
    InsertRowShared("simple", {{"name", "It's 50% off"}, {"typeid", d.greetings}});
    qvtest::InsertOrphanRow(DbKind::Shared, "simple", {{"name", "It is 50 off"}, {"typeid", 999}});  // its category is gone
    struct Case {
        QString text;
        QStringList rows;
    };
    // The empty text finds all four. As a wildcard "_" would match each of them, so no result
    // proves that it is searched as a character. "O" ignores case and leaves out only Bye, and the
    // phrase without a category is kept with an empty name.
    const QList<Case> cases = {
        {"", {"Hello|问候", "Bye|告别", "It's 50% off|问候", "It is 50 off|"}},
        {" 's 50% ", {"It's 50% off|问候"}},
        {"_", {}},
        {"O", {"Hello|问候", "It's 50% off|问候", "It is 50 off|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const PhraseStatement s = PhraseSearchStatement(c.text, qvtest::DbOrder());
        QStringList got;
        // Columns 1 and 2 are the phrase and its category's name. The rows are compared in order,
        // so the statement's sorting is checked as well.
        for (const QSqlRecord& r : QueryRowsShared(s.sql, s.params))
            got << r.value(1).toString() + "|" + r.value(2).toString();
        EXPECT_EQ(got, c.rows);
    }
    const PhraseStatement all = PhraseListStatement(qvtest::DbOrder());
    EXPECT_EQ(QueryRowsShared(all.sql, all.params).size(), 4);
}

TEST_F(PhraseLogicTest, ReadingAPhraseGivesEmptyForAGoneCategoryAndAnErrorForAGonePhrase)
{
    PhraseWorld d;
    // The blanks around the name are stored as they are, so the trimmed text below must come from
    // the reading.
    const qint64 orphan = qvtest::InsertOrphanRow(DbKind::Shared, "simple", {{"name", " Orphan "}, {"typeid", 999}});
    EXPECT_EQ(ReadPhraseRecord(d.hello).text, "Hello");
    EXPECT_EQ(ReadPhraseRecord(d.hello).category, "问候");
    EXPECT_EQ(ReadPhraseRecord(orphan).text, "Orphan");
    EXPECT_EQ(ReadPhraseRecord(orphan).category, "");
    // Now the phrase itself is missing: unlike a missing category this cannot be read as an empty
    // value, so the same call has to throw.
    ExecuteSharedSql("delete from simple where id=?", {orphan});
    EXPECT_THROW(ReadPhraseRecord(orphan), DbError);
}

}  // namespace
