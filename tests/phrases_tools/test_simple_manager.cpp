// The phrase manager frmSimple on a fixture database, the test services and plain-list views, its
// controls found by name and its list clicked with the mouse: the list and its count, 编辑 and 删除
// on from the start (asking for a row, or moving the focus on an empty list), new rows by
// Sort in the list and in the phrase list, a change of the loaded row, a right click then "删除"
// removing the loaded row, the search, and grade 0 without "删除".
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>

#include "app/globals.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "phrases_tools/frm_simple.h"
#include "orphan_rows.h"
#include "other_connection.h"
#include "test_services.h"
#include "test_support.h"
#include "ui/browse/fake_views.h"
#include "ui/common/limited_edit.h"

#include "qstring_print.h"
#include "db_settings.h"
#include "shared_text.h"

namespace {

ListRowData Row(const QString& key, const QString& title)
{
    ListRowData r;
    r.key = key;
    r.title = title;
    r.icon = 7;
    return r;
}

// The count row appears by its title alone, so "S2:Bye 数量：1" checks the rows and the count
// together.
QString Keys(const FakeList& list)
{
    QStringList t;
    for (const ListRowData& r : list.rows)
        t << (r.isCountRow ? r.title : r.key + ":" + r.title);
    return t.join(' ');
}

class SimpleManagerTest : public ::testing::Test {
protected:
    // Prepares data and settings but opens no window, so that a test can still change the grade,
    // Sort or the table before the manager loads.
    void SetUp() override
    {
        g_UserName = "tester";
        g_UserGrade = 1;
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        ts.run.subWindowOpen = false;
        EnsureDatabases();
        greetings = InsertRowShared("simpletype", {{"name", "问候"}, {"serialnum", 1}});
        partings = InsertRowShared("simpletype", {{"name", "告别"}, {"serialnum", 2}});
        // Stored with blanks around it, while the tests expect "Hello" in the list and the edit
        // area.
        hello = InsertRowShared("simple", {{"name", " Hello "}, {"typeid", greetings}});
        bye = InsertRowShared("simple", {{"name", "Bye"}, {"typeid", partings}});
        // Its category id 999 does not exist. The apostrophe in the name also serves the search
        // test.
        orphan = qvtest::InsertOrphanRow(DbKind::Shared, "simple", {{"name", "It's gone"}, {"typeid", 999}});
        // The phrase list starts with two of the three phrases, so its count and the manager's
        // differ by one throughout the tests.
        lvSimple.rows = {Row(S(hello), "Hello"), Row(S(bye), "Bye"), MakeCountRow(2)};
        lvQuery.rows = {Row(S(bye), "Bye"), MakeCountRow(1)};
        barList.rows = {Row(S(bye), "Bye")};
        ts.views.lvSimple = &lvSimple;
        ts.views.lvQuery = &lvQuery;
        ts.views.barList = &barList;
    }
    void TearDown() override
    {
        // The window goes first, while the services and lists it was given still exist, and so
        // that the check below sees what is left open without it.
        w.reset();
        EXPECT_FALSE(IsDatabaseOpen(DbKind::Shared));
    }
    // May be called again in one test: the new window is constructed before the old one is
    // destroyed, and then loads from the current settings and table.
    void Open()
    {
        w = std::make_unique<frmSimple>(ts.services);
        w->Load();
        w->show();
    }

    QString S(qint64 id) const { return "S" + QString::number(id); }
    // The manager's rows: id|phrase|category.
    QStringList Rows() const
    {
        // Read from the list's model, so a row such as "1|Hello|问候" is what the user sees and not
        // what the table holds.
        QStringList rows;
        const QAbstractItemModel* m = w->ListView1()->model();
        for (int i = 0; i < m->rowCount(); ++i)
            rows << QStringList{m->index(i, 0).data().toString(), m->index(i, 1).data().toString(),
                                m->index(i, 2).data().toString()}
                        .join('|');
        return rows;
    }
    QString Caption() const { return w->frameQuery()->property("caption").toString(); }
    // Looks the row up by the id in column 0, because its place depends on Sort; -1 means that the
    // phrase is not listed.
    int RowOf(qint64 id) const
    {
        const QAbstractItemModel* m = w->ListView1()->model();
        for (int i = 0; i < m->rowCount(); ++i)
            if (m->index(i, 0).data().toString() == QString::number(id))
                return i;
        return -1;
    }
    // Presses and releases in the middle of the phrase column. visualRect gives viewport
    // coordinates, so the events go to the viewport and not to the list itself.
    void ClickRow(qint64 id, Qt::MouseButton button)
    {
        const int row = RowOf(id);
        ASSERT_GE(row, 0);
        QWidget* vp = w->ListView1()->viewport();
        const QPoint at = w->ListView1()->visualRect(w->ListView1()->model()->index(row, 1)).center();
        QTest::mousePress(vp, button, {}, at);
        QTest::mouseRelease(vp, button, {}, at);
    }
    XPCmdButton* Button(const char* name) const { return w->findChild<XPCmdButton*>(name); }
    // A real mouse click, which a disabled button ignores. Tests that want the handler regardless
    // emit the button's Click signal instead.
    void Click(const char* name) { QTest::mouseClick(Button(name), Qt::LeftButton); }
    QString Content() const { return w->fields().txtContent()->toPlainText(); }

    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts{{QStringLiteral("yes")}};
    FakeList lvSimple{true}, lvQuery{true}, barList{false};
    qint64 greetings = 0, partings = 0, hello = 0, bye = 0, orphan = 0;
    std::unique_ptr<frmSimple> w;
};

TEST_F(SimpleManagerTest, ListsEveryPhraseWithItsCategoryAndTheCount)
{
    Open();
    EXPECT_EQ(w->windowTitle(), "简洁");
    // The blanks of " Hello " are gone, and the phrase without a category is listed with an empty
    // last column instead of being dropped.
    EXPECT_EQ(Rows(), (QStringList{QString::number(hello) + "|Hello|问候", QString::number(bye) + "|Bye|告别",
                                   QString::number(orphan) + "|It's gone|"}));
    EXPECT_EQ(Caption(), "查询-3");
    EXPECT_EQ(w->fields().cbType()->currentText(), "请选择分类");
    EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join('|').toStdString();
    // 编辑 and 删除 are on at the start and ask for a row to be chosen.
    Click("btnSimpleEdit");
    // The messages add up in the test services, so both are compared in one go and then cleared
    // for the steps below.
    Click("btnSimpleDel");
    EXPECT_EQ(ts.messages.messages, (QStringList{"请选择要编辑的记录!", "请选择要删除的记录!"}));
    ts.messages.messages.clear();

    // A left click loads a row; a phrase whose category is gone leaves the category box alone.
    ClickRow(bye, Qt::LeftButton);
    EXPECT_EQ(w->LoadedId(), bye);
    EXPECT_EQ(Content(), "Bye");
    EXPECT_EQ(w->fields().cbType()->currentText(), "告别");
    EXPECT_EQ(w->fields().txtTypeId(), QString::number(partings));
    EXPECT_TRUE(Button("btnSimpleEdit")->isEnabled());
    EXPECT_TRUE(Button("btnSimpleDel")->isEnabled());
    // Bye was loaded just before, so the box holds 告别; if the missing category cleared it, the
    // last check would fail.
    ClickRow(orphan, Qt::LeftButton);
    EXPECT_EQ(Content(), "It's gone");
    EXPECT_EQ(w->fields().cbType()->currentText(), "告别");
}

TEST_F(SimpleManagerTest, AnAddPlacesTheRowBySortInTheListAndThePhraseList)
{
    struct Case {
        const char* sort;
        bool first;
    };
    // Both rounds use the same database: the first starts with 3 phrases and ends at 4, the second
    // goes from 4 to 5. Hence the count is read in each round.
    for (const Case& c : {Case{"1", false}, Case{"2", true}}) {
        SCOPED_TRACE(c.sort);
        qvtest::DbConfig().SetText(SettingKey::Sort, c.sort);
        // The previous round added its phrase to this list, so it is put back to the two fixture
        // rows.
        lvSimple.rows = {Row(S(hello), "Hello"), Row(S(bye), "Bye"), MakeCountRow(2)};
        Open();
        const int rowsBefore = w->RowCount();
        // The categories follow Sort too.
        w->fields().cbType()->setCurrentIndex(w->fields().cbType()->findText("问候"));
        // The blanks must be gone in the list, which shows "Sort 1" or "Sort 2".
        w->fields().txtContent()->setPlainText(QStringLiteral("  Sort %1 ").arg(c.sort));
        Click("btnSimpleAdd");
        ASSERT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join('|').toStdString();
        const QString id = qvtest::SharedText("select max(id) from simple");
        const QString row = id + "|Sort " + c.sort + "|问候";
        // Under Sort "2" the new phrase comes first, under "1" last; the phrase list below must
        // agree with the manager's list.
        EXPECT_EQ(c.first ? Rows().first() : Rows().last(), row);
        EXPECT_EQ(Caption(), "查询-" + QString::number(rowsBefore + 1));
        const QString added = "S" + id + ":Sort " + c.sort;
        EXPECT_EQ(Keys(lvSimple), c.first ? added + " " + S(hello) + ":Hello " + S(bye) + ":Bye 数量：3"
                                          : S(hello) + ":Hello " + S(bye) + ":Bye " + added + " 数量：3");
        // A new phrase is not put among the results of the query list.
        EXPECT_EQ(Keys(lvQuery), S(bye) + ":Bye 数量：1");
        // Emptied for the next phrase, the category kept, nothing loaded.
        EXPECT_EQ(Content(), "");
        EXPECT_EQ(w->fields().cbType()->currentText(), "问候");
        EXPECT_EQ(w->LoadedId(), 0);
    }
}

// The category chosen while another workstation held the file: its id could not be read, and
// choosing the same entry again changes nothing. The add stores the category the box shows, its
// id read again, not a phrase without a category.
TEST_F(SimpleManagerTest, ACategoryChosenDuringALockIsStoredWithItsId)
{
    const DbBusyTimeouts saved = CurrentDbBusyTimeouts();
    // Only the second timeout is shortened, so that the read under the lock gives up quickly and
    // the test does not wait.
    SetDbBusyTimeouts({saved.atStartMs, 50});
    // The window loads before the lock is taken, since it needs the database for its categories
    // and phrases.
    Open();
    QComboBox* box = w->fields().cbType();
    {
        qvtest::OtherConnection other(SharedDbPath());
        ASSERT_EQ(other.run("BEGIN EXCLUSIVE"), "");
        // Choosing the entry makes the window read the category's id, which fails while the other
        // connection holds the file.
        box->setCurrentIndex(box->findText("问候"));
        // The lock has to end before the add, which must read the id and write the phrase.
        other.run("ROLLBACK");
    }
    SetDbBusyTimeouts(saved);
    // Exactly one message proves that the read met the lock; without it the rest would pass as an
    // ordinary add.
    ASSERT_EQ(ts.messages.messages.size(), 1) << "the choice met no lock";
    ts.messages.messages.clear();
    box->setCurrentIndex(box->findText("问候"));
    w->fields().txtContent()->setPlainText("锁后");
    Click("btnSimpleAdd");
    EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join('|').toStdString();
    // The id of 问候 in the new row shows that the add looked it up again by what the box displays.
    EXPECT_EQ(qvtest::SharedText("select typeid from simple where name=?", {"锁后"}), QString::number(greetings));
}

TEST_F(SimpleManagerTest, AChangeRewritesTheLoadedRowEverywhereAndReportsIt)
{
    Open();
    ClickRow(bye, Qt::LeftButton);
    // Parts the selected row from the loaded one: the change below must reach Bye, although Hello
    // is now selected.
    ClickRow(hello, Qt::RightButton);  // selected, not loaded
    EXPECT_EQ(w->LoadedId(), bye);
    // The blanks separate what is stored and listed, "Goodbye", from what stays in the edit area.
    w->fields().txtContent()->setPlainText(" Goodbye ");
    Click("btnSimpleEdit");
    EXPECT_EQ(ts.messages.messages, QStringList{"编辑成功!"});
    EXPECT_EQ(Rows().at(RowOf(bye)), QString::number(bye) + "|Goodbye|告别");
    EXPECT_EQ(Rows().at(RowOf(hello)), QString::number(hello) + "|Hello|问候");
    EXPECT_EQ(Keys(lvSimple), S(hello) + ":Hello " + S(bye) + ":Goodbye 数量：2");
    EXPECT_EQ(Keys(lvQuery), S(bye) + ":Goodbye 数量：1");
    EXPECT_EQ(Keys(barList), S(bye) + ":Goodbye");
    EXPECT_EQ(qvtest::SharedText("select name from simple where id=?", {bye}), "Goodbye");
    // The phrase stays in the edit area as typed; nothing is loaded any more.
    EXPECT_EQ(Content(), " Goodbye ");
    EXPECT_EQ(w->LoadedId(), 0);
    // Unlike at the start, the button is off once a change is done, so the next step emits its
    // signal to reach the handler.
    EXPECT_FALSE(Button("btnSimpleEdit")->isEnabled());
    ts.messages.messages.clear();
    emit Button("btnSimpleEdit")->Click();
    EXPECT_EQ(ts.messages.messages, QStringList{"请选择要编辑的记录!"});
}

TEST_F(SimpleManagerTest, ARightClickThenDeleteRemovesTheLoadedRow)
{
    Open();
    ClickRow(hello, Qt::LeftButton);
    ASSERT_EQ(w->LoadedId(), hello);
    // Bye is selected now while Hello stays loaded, and the delete has to take Hello.
    ClickRow(bye, Qt::RightButton);
    EXPECT_EQ(w->LoadedId(), hello);
    EXPECT_EQ(Content(), "Hello");
    Click("btnSimpleDel");
    EXPECT_EQ(ts.messages.questions, QStringList{"您确认要删除此条记录吗?"});
    EXPECT_EQ(CountShared("select count(0) from simple where id=?", {hello}), 0);
    EXPECT_EQ(CountShared("select count(0) from simple where id=?", {bye}), 1);
    EXPECT_EQ(RowOf(hello), -1);
    EXPECT_GE(RowOf(bye), 0);
    // The manager goes from 3 phrases to 2, and the phrase list, which never held the third, from
    // 2 to 1.
    EXPECT_EQ(Caption(), "查询-2");
    EXPECT_EQ(Keys(lvSimple), S(bye) + ":Bye 数量：1");
    EXPECT_EQ(Content(), "");
    EXPECT_EQ(w->LoadedId(), 0);
    // Emitted instead of clicked, so the handler runs whether or not the button is on; with
    // nothing loaded it asks for a row and puts no second question.
    emit Button("btnSimpleDel")->Click();
    EXPECT_EQ(ts.messages.messages, QStringList{"请选择要删除的记录!"});
}

TEST_F(SimpleManagerTest, GradeZeroNeverGetsDelete)
{
    // Set before the window opens, so that the manager loads with this grade.
    g_UserGrade = 0;
    Open();
    ClickRow(hello, Qt::LeftButton);
    // Loading a row enables the change even for grade 0; only the delete stays off.
    EXPECT_TRUE(Button("btnSimpleEdit")->isEnabled());
    EXPECT_FALSE(Button("btnSimpleDel")->isEnabled());
    emit Button("btnSimpleDel")->Click();  // the handler itself refuses
    EXPECT_TRUE(ts.messages.questions.isEmpty());
    EXPECT_EQ(CountShared("select count(0) from simple"), 3);
    EXPECT_GE(RowOf(hello), 0);
}

TEST_F(SimpleManagerTest, TheSearchTakesThePhraseBoxLiterally)
{
    Open();
    struct Case {
        QString text;
        int rows;
    };
    // " It's " is trimmed and finds one phrase. As a wildcard "%" would find all three, so 0 shows
    // that it is taken as a character. "E" finds Hello, Bye and It's gone, since case is ignored.
    const QList<Case> cases = {{" It's ", 1}, {"%", 0}, {"", 3}, {"E", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        w->fields().txtContent()->setPlainText(c.text);
        Click("btnSimpleQuery");
        EXPECT_EQ(w->RowCount(), c.rows);
        EXPECT_EQ(Caption(), "查询-" + QString::number(c.rows));
        EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join('|').toStdString();
    }
}

TEST_F(SimpleManagerTest, AnEmptyListOnlyMovesTheFocus)
{
    // Emptied before the window opens, so the manager starts without a row to choose.
    ExecuteSharedSql("delete from simple");
    Open();
    EXPECT_EQ(Caption(), "查询-0");
    // Clicked with the mouse: a switched-off button would take no click.
    for (const char* button : {"btnSimpleEdit", "btnSimpleDel"}) {
        SCOPED_TRACE(button);
        EXPECT_TRUE(Button(button)->isEnabled());
        // The focus is moved away in each round, because the first button leaves it in the phrase
        // box and the second would then pass without doing anything.
        w->fields().cbType()->setFocus();
        ASSERT_NE(w->focusWidget(), w->fields().txtContent());
        Click(button);
        EXPECT_EQ(w->focusWidget(), w->fields().txtContent());
    }
    // With rows in the list the same clicks ask for a choice; with none there is nothing to
    // choose, so neither a message nor a question may appear.
    EXPECT_TRUE(ts.messages.messages.isEmpty());
    EXPECT_TRUE(ts.messages.questions.isEmpty());
}

}  // namespace
