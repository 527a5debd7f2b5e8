// The phrase-category manager frmSimpleType on a fixture database and the test services: Load by
// grade, the checks when nothing is chosen, adding by Sort, renaming (also after a query hid the
// chosen row), deleting by TypeDelMode with the main views patched, and the literal query.
#include <gtest/gtest.h>

#include <QLabel>
#include <QSqlRecord>
#include <QTest>

#include "app/globals.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "phrases_tools/frm_simple_type.h"
#include "test_services.h"
#include "test_support.h"
#include "ui/browse/fake_views.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/common/limited_edit.h"

#include "qstring_print.h"
#include "db_settings.h"
#include "shared_text.h"

namespace {

using Rebuilt = std::vector<std::pair<CategoryBar, qint64>>;

// Drives the manager window as a user would: Seed fills both tables and the fake main views, Open
// loads the window, ClickRow chooses a category with a real mouse event, and the buttons are fired
// through their Click signal. A left click fills the name box and sets CategoryId, which rename
// and delete then work on, whatever the list shows by that time. The tests compare the list, the
// tables, the messages, the bar rebuilds and the main views. Seed has to run again before a case
// that needs fresh rows, since the cases of a loop share one database.
class SimpleTypeManagerTest : public ::testing::Test {
protected:
    // Sort is written to the database settings, the other options to ts.config. With
    // CloseMainNewEditPrompt at "1" an add reports nothing, yet a rename still shows "编辑成功!". The
    // view pointers refer to members of this fixture, so they stay valid as long as the test runs.
    void SetUp() override
    {
        EnsureDatabases();
        g_UserName = "tester";
        g_UserGrade = 1;
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        ts.config.SetText(SettingKey::CloseMainNewEditPrompt, "1");
        ts.views.lvSimple = &lvSimple;
        ts.views.lvQuery = &lvQuery;
        ts.views.barList = &barList;
        Seed();
    }
    // The test body's windows are destroyed by now, so an open shared database would be a
    // connection that somebody failed to close.
    void TearDown() override { EXPECT_FALSE(IsDatabaseOpen(DbKind::Shared)); }

    // "问候" with two phrases, "告别" without any; the phrases listed in the main views.
    void Seed()
    {
        // Emptying both tables first makes Seed repeatable within a test. The id members are
        // assigned anew, so a case must take ids from them after Seed and not before.
        ExecuteSharedSql("delete from simple");
        ExecuteSharedSql("delete from simpletype");
        // The serial numbers run against the order of insertion: "问候" comes first with 2 and "告别"
        // second with 1. A list ordered by serialnum can thus be told from one ordered by id.
        greet = InsertRowShared("simpletype", {{"name", "问候"}, {"serialnum", 2}});
        part = InsertRowShared("simpletype", {{"name", " 告别 "}, {"serialnum", 1}});
        hello = InsertRowShared("simple", {{"name", "您好"}, {"typeid", greet}});
        hi = InsertRowShared("simple", {{"name", "嗨"}, {"typeid", greet}});
        // Another program's phrase with no category (the program's own writes refuse one).
        other = InsertRowShared("simple", {{"name", "无类"}});
        // A key is a prefix plus an id. lvQuery holds "W" with the id of hello, a row of another
        // kind that happens to share the number, so deleting the phrase must leave it there.
        lvSimple.rows = {Row("S", hello), Row("S", hi), Row("S", other), MakeCountRow(3)};
        lvQuery.rows = {Row("W", hello), Row("S", hi), MakeCountRow(2)};
        barList.rows = {Row("S", hello)};
        ts.dataHost.rebuilt.clear();
        ts.messages.messages.clear();
        ts.messages.questions.clear();
    }
    static ListRowData Row(const char* prefix, qint64 id)
    {
        ListRowData r;
        r.key = prefix + QString::number(id);
        // The title repeats the key, so the tests can write the expected view texts as keys.
        r.title = r.key;
        return r;
    }
    std::unique_ptr<frmSimpleType> Open()
    {
        auto w = std::make_unique<frmSimpleType>(ts.services);
        w->Load();
        return w;
    }
    // A left click on the row with this name, as a user chooses it.
    static void ClickRow(frmSimpleType& w, const QString& name, Qt::MouseButton button = Qt::LeftButton)
    {
        // Finds the row by its displayed name and clicks the centre of its cell. The event goes to
        // the viewport because an item view receives its mouse input there and visualRect uses the
        // viewport's coordinates. With equal names the first row is taken.
        BrowseListView* list = w.ListView1();
        const QList<ListRowData> rows = list->listModel()->rows();
        for (int i = 0; i < rows.size(); ++i) {
            if (ManagerRow::FromListRow(rows[i], 1).cell(2) == name) {
                const QPoint at = list->visualRect(list->listModel()->index(i, 1)).center();
                QTest::mouseClick(list->viewport(), button, {}, at);
                return;
            }
        }
        // This failure does not stop the test; the checks after the call still run, without a
        // choice having been made.
        ADD_FAILURE() << "no row " << name.toStdString();
    }
    // Gives the names as displayed, in row order. " 告别 " appears here as "告别", while Stored
    // returns it with its blanks.
    static QStringList Listed(const frmSimpleType& w)
    {
        QStringList names;
        for (const ListRowData& r : w.ListView1()->listModel()->rows())
            names << ManagerRow::FromListRow(r, 1).cell(2);
        return names;
    }
    // Raw names in id order, independent of Sort and of the current query.
    static QStringList Stored()
    {
        QStringList names;
        for (const QSqlRecord& r : QueryRowsShared("select name from simpletype order by id"))
            names << r.value(0).toString();
        return names;
    }
    // The name of the row the list highlights ("" none), checked against its current row.
    static QString HighlightedName(const frmSimpleType& w)
    {
        BrowseListView* list = w.ListView1();
        const QModelIndexList selected = list->selectionModel()->selectedRows();
        // currentRow() counts from 1 and is 0 without a current row, whereas the selected index
        // below counts from 0.
        EXPECT_EQ(selected.isEmpty(), list->currentRow() == 0);
        if (selected.isEmpty())
            return {};
        return ManagerRow::FromListRow(list->listModel()->rows().at(selected.first().row()), 1).cell(2);
    }
    static QString Focused(const QWidget& w) { return w.focusWidget() ? w.focusWidget()->objectName() : QString(); }
    // Whether the window holds a choice: txtid and the two buttons.
    static bool HasChoice(const frmSimpleType& w)
    {
        // Holds once a choice was made or dropped, not for a freshly loaded window: there btnEdit
        // is enabled although CategoryId is still empty.
        EXPECT_EQ(w.CategoryId().has_value(), w.btnEdit()->isEnabled());
        return w.CategoryId().has_value();
    }

    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    FakeList lvSimple{true}, lvQuery{true}, barList{false};
    qint64 greet = 0, part = 0, hello = 0, hi = 0, other = 0;
};

TEST_F(SimpleTypeManagerTest, LoadListsInSortOrderAndGradeZeroNeverDeletes)
{
    // A NULL name must be listed as an empty one and counted. Its serial number 3 puts it behind
    // "告别" (1) and "问候" (2) under Sort "4".
    InsertRowShared("simpletype", {{"name", QVariant()}, {"serialnum", 3}});
    for (const int grade : {1, 0}) {
        SCOPED_TRACE(grade);
        // The grade is set before Open so that the window loads under it. Grade 0 disables only
        // the delete button, and choosing a row must not enable it again.
        g_UserGrade = int16_t(grade);
        qvtest::DbConfig().SetText(SettingKey::Sort, "4");
        auto w = Open();
        EXPECT_EQ(w->windowTitle(), "简洁分类");
        EXPECT_EQ(Listed(*w), (QStringList{"告别", "问候", ""}));
        EXPECT_EQ(w->LblCount()->text(), "3");
        EXPECT_EQ(w->txtName()->typingLimit(), 20);
        EXPECT_FALSE(w->CategoryId());
        EXPECT_TRUE(w->btnNew()->isEnabled() && w->btnEdit()->isEnabled() && w->btnQuery()->isEnabled());
        EXPECT_EQ(w->btnDel()->isEnabled(), grade != 0);
        ClickRow(*w, "问候");
        EXPECT_EQ(w->CategoryId(), greet);
        EXPECT_EQ(w->txtName()->text(), "问候");
        EXPECT_TRUE(w->btnEdit()->isEnabled());
        EXPECT_EQ(w->btnDel()->isEnabled(), grade != 0);
    }
}

TEST_F(SimpleTypeManagerTest, RenameAndDeleteNeedARowAndAChoice)
{
    // An empty list is answered by moving the focus to the name box without a message. A list with
    // rows but no choice is answered by a message, and the focus stays where it was.
    const struct {
        const char* name;
        bool emptyList;
        bool rightClick;  // a right click selects a row without choosing it
        bool del;         // "删除", else "编辑"
        QStringList messages;
    } cases[] = {
        {"empty list, edit", true, false, false, {}},
        {"empty list, delete", true, false, true, {}},
        {"no choice, edit", false, false, false, {"请选择要编辑的分类!"}},
        {"no choice, delete", false, false, true, {"请选择要删除的分类!"}},
        {"right click, edit", false, true, false, {"请选择要编辑的分类!"}},
        {"right click, delete", false, true, true, {"请选择要删除的分类!"}},
    };
    ts.config.SetText(SettingKey::TypeDelMode, "1");
    // A "yes" is ready, so a question asked in spite of the missing choice would show up as a
    // recorded question or a deleted category.
    ts.messages.answer("yes");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ts.messages.messages.clear();
        auto w = Open();
        if (c.emptyList) {
            // A query without a match is the way to an empty list here; the categories themselves
            // stay in the table.
            w->txtName()->setText("无此类");
            emit w->btnQuery()->Click();
            ASSERT_EQ(w->RowCount(), 0);
        }
        if (c.rightClick)
            ClickRow(*w, "问候", Qt::RightButton);
        w->btnQuery()->setFocus();
        // The parentheses pick the button, and Click() is then emitted on the one picked, since
        // emit expands to nothing.
        emit(c.del ? w->btnDel() : w->btnEdit())->Click();
        EXPECT_EQ(ts.messages.messages, c.messages);
        EXPECT_EQ(Focused(*w), c.emptyList ? "txtName" : "btnQuery");
        EXPECT_TRUE(ts.messages.questions.isEmpty());
        EXPECT_EQ(Stored(), (QStringList{"问候", " 告别 "}));
        EXPECT_TRUE(ts.dataHost.rebuilt.empty());
    }
}

TEST_F(SimpleTypeManagerTest, AddDropsTheChoiceFirstAndPlacesTheRowBySort)
{
    // Sort "1" appends the new row and "2" puts it on top; the rows already listed keep their
    // order. The text is checked after trimming, so " 问候 " collides with "问候".
    const struct {
        const char* sort;
        QString typed;
        QString message;  // "" added
        QStringList listed;
    } cases[] = {
        {"1", "  新类 ", "", {"问候", "告别", "新类"}},
        {"2", "O'Neil_50%", "", {"O'Neil_50%", "问候", "告别"}},
        {"3", "   ", "请输入名称!", {"问候", "告别"}},  // a name of blanks is no name
        {"1", "", "请输入名称!", {"问候", "告别"}},
        {"1", " 问候 ", "此名称已经存在!", {"问候", "告别"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Seed();
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        auto w = Open();
        ClickRow(*w, "问候");
        ASSERT_TRUE(HasChoice(*w));
        // Changed while the window is open: the list was loaded under "1", so the place of the new
        // row shows that the add reads Sort afresh.
        qvtest::DbConfig().SetText(SettingKey::Sort, c.sort);
        w->txtName()->setText(c.typed);
        w->btnQuery()->setFocus();
        emit w->btnNew()->Click();
        // A refused add loses the choice as well, but keeps the typed text so that it can be
        // corrected.
        EXPECT_FALSE(HasChoice(*w)) << "dropped whatever follows";
        EXPECT_FALSE(w->btnDel()->isEnabled());
        EXPECT_EQ(Listed(*w), c.listed);
        EXPECT_EQ(w->LblCount()->text(), QString::number(c.listed.size()));
        if (c.message.isEmpty()) {
            EXPECT_TRUE(ts.messages.messages.isEmpty());
            EXPECT_EQ(Stored().size(), 3);
            // Searching by the trimmed name finds the row only if it was stored that way: "  新类 "
            // has to be in the table as "新类".
            EXPECT_EQ(qvtest::SharedText("select username from simpletype where name=?", {c.typed.trimmed()}), "tester");
            EXPECT_EQ(ts.dataHost.rebuilt, (Rebuilt{{CategoryBar::Simple, 0}}));
            EXPECT_EQ(w->txtName()->text(), "");
            EXPECT_EQ(Focused(*w), "txtName");
        } else {
            EXPECT_EQ(ts.messages.messages, QStringList{c.message});
            EXPECT_EQ(Stored().size(), 2);
            EXPECT_TRUE(ts.dataHost.rebuilt.empty());
            EXPECT_EQ(w->txtName()->text(), c.typed);
        }
    }
}

TEST_F(SimpleTypeManagerTest, RenameChecksThenRenamesTheRowOfTheChosenCategory)
{
    // The duplicate check must leave out the chosen category itself, or "告别" could not be saved
    // under its own name. That case still writes, since the stored " 告别 " becomes "告别".
    const struct {
        const char* name;
        QString query;  // a query after the choice ("" none)
        QString typed;
        QStringList messages;
        QString stored;  // the chosen category's name afterwards
        QStringList listed;
    } cases[] = {
        {"own name", "", "告别", {"编辑成功!"}, "告别", {"问候", "告别"}},
        {"apostrophe", "", " It's ", {"编辑成功!"}, "It's", {"问候", "It's"}},
        {"empty", "", "", {"请输入名称!"}, " 告别 ", {"问候", "告别"}},
        {"another's name", "", " 问候", {"此名称已经存在!"}, " 告别 ", {"问候", "告别"}},
        {"row hidden by a query", "问", "新名", {"编辑成功!"}, "新名", {"问候"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Seed();
        auto w = Open();
        ClickRow(*w, "告别");
        // Query and rename share the name box, so the query has to run before the new name is
        // typed. "问" leaves one row and hides the chosen "告别"; the rename must then reach the
        // table by id and leave the visible "问候" untouched.
        if (!c.query.isEmpty()) {
            w->txtName()->setText(c.query);
            emit w->btnQuery()->Click();
            ASSERT_EQ(w->RowCount(), 1);
        }
        w->txtName()->setText(c.typed);
        emit w->btnEdit()->Click();
        const bool renamed = c.messages == QStringList{"编辑成功!"};
        EXPECT_EQ(ts.messages.messages, c.messages);
        EXPECT_EQ(qvtest::SharedText("select name from simpletype where id=?", {part}), c.stored);
        EXPECT_EQ(Listed(*w), c.listed);
        EXPECT_EQ(ts.dataHost.rebuilt, (renamed ? Rebuilt{{CategoryBar::Simple, 0}} : Rebuilt{}));
        // Success drops the choice and empties the box. A refusal keeps both, so the user can
        // correct the name and press the button again.
        EXPECT_EQ(HasChoice(*w), !renamed);
        EXPECT_EQ(w->txtName()->text(), renamed ? "" : c.typed);
    }
}

TEST_F(SimpleTypeManagerTest, DeleteFollowsTypeDelMode)
{
    const QString withRecords = "此分类下的所有的记录将被\r\n一起删除,您确定要删除此分类吗?";
    // Mode "0" refuses a category that has phrases and asks about one without. Mode "1" asks with
    // the warning about the records even if there are none, and a yes takes the phrases along.
    // With mode "2" nothing is asked, reported or deleted, yet the choice is still dropped.
    const struct {
        const char* mode;
        bool greetings;      // "问候" with its phrases, else "告别" without any
        const char* answer;  // "" no question expected
        QString question;
        QString message;
        bool deleted;        // the category, and with mode 1 its phrases
    } cases[] = {
        {"0", true, "", "", "请先删除此分类下所有的记录!", false},
        {"0", false, "yes", "您确认要删除此分类吗?", "", true},
        {"0", false, "no", "您确认要删除此分类吗?", "", false},
        {"1", true, "yes", withRecords, "", true},
        {"1", true, "no", withRecords, "", false},
        {"1", false, "yes", withRecords, "", true},
        {"2", true, "", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.greetings ? " 问候 " : " 告别 ") + c.answer);
        Seed();
        ts.config.SetText(SettingKey::TypeDelMode, c.mode);
        // An answer is prepared just for the cases that expect a question, so none is left over
        // for a later case.
        if (*c.answer)
            ts.messages.answer(c.answer);
        const qint64 id = c.greetings ? greet : part;
        const QString name = c.greetings ? "问候" : "告别";
        auto w = Open();
        ClickRow(*w, name);
        w->btnQuery()->setFocus();
        emit w->btnDel()->Click();

        EXPECT_EQ(ts.messages.questions, c.question.isEmpty() ? QStringList{} : QStringList{c.question});
        EXPECT_EQ(ts.messages.messages, c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        EXPECT_EQ(CountShared("select count(0) from simpletype where id=?", {id}), c.deleted ? 0 : 1);
        EXPECT_EQ(Listed(*w).contains(name), !c.deleted);
        EXPECT_EQ(w->LblCount()->text(), c.deleted ? "1" : "2");
        EXPECT_EQ(ts.dataHost.rebuilt, (c.deleted ? Rebuilt{{CategoryBar::Simple, 0}} : Rebuilt{}));
        // Phrases go only with "问候", which has two. Of the three seeded ones the phrase without a
        // category remains, hence 1 instead of 3.
        const bool phrasesGone = c.deleted && c.greetings;
        EXPECT_EQ(CountShared("select count(0) from simple"), phrasesGone ? 1 : 3);
        const auto key = [](const char* prefix, qint64 id) { return prefix + QString::number(id); };
        // The views are patched in place: both "S" rows of the deleted phrases vanish and the
        // count row drops from 3 to 1.
        const QStringList simpleLeft = phrasesGone ? QStringList{key("S", other), CountRowText(1)}
                                                   : QStringList{key("S", hello), key("S", hi), key("S", other),
                                                                 CountRowText(3)};
        // "W" plus the id of hello survives although the number matches a deleted phrase, because
        // the prefix is part of the key. One row goes, so the count falls from 2 to 1.
        const QStringList queryLeft = phrasesGone ? QStringList{key("W", hello), CountRowText(1)}
                                                  : QStringList{key("W", hello), key("S", hi), CountRowText(2)};
        EXPECT_EQ(lvSimple.texts(), simpleLeft);
        EXPECT_EQ(lvQuery.texts(), queryLeft);
        // barList holds a single phrase row and no count row, so it ends up empty exactly when the
        // phrases were deleted.
        EXPECT_EQ(barList.texts().isEmpty(), phrasesGone);
        // Refused under "0": all stays; else the choice and the name box are dropped.
        const bool refused = !c.message.isEmpty();
        EXPECT_EQ(HasChoice(*w), refused);
        EXPECT_EQ(w->txtName()->text(), refused ? name : "");
        // The list highlights the chosen row, and none without a choice.
        EXPECT_EQ(HighlightedName(*w), refused ? name : "");
        // The focus moves to the name box only after a deletion under mode "0"; in the other cases
        // it remains on the button focused before the click.
        EXPECT_EQ(Focused(*w), (c.deleted && *c.mode == '0') ? "txtName" : "btnQuery");
    }
}

TEST_F(SimpleTypeManagerTest, QueryListsTheLiteralMatchesAndKeepsTheChoice)
{
    // The two names tell a literal search from a pattern: taken as a wildcard, "%" would match all
    // four categories, taken literally it matches "50%" alone.
    InsertRowShared("simpletype", {{"name", "50%"}});
    InsertRowShared("simpletype", {{"name", "5050"}});
    const struct {
        QString typed;
        QStringList listed;
    } cases[] = {
        {"", {"问候", "告别", "50%", "5050"}},
        {"  ", {"问候", "告别", "50%", "5050"}},
        {"%", {"50%"}},
        {"候", {"问候"}},
        {"无", {}},
    };
    // One window serves all cases, which shows that a query starts from the whole table and not
    // from the previous hits: after "%" has left one row, "候" still finds "问候".
    auto w = Open();
    ClickRow(*w, "告别");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        w->txtName()->setText(c.typed);
        emit w->btnQuery()->Click();
        EXPECT_EQ(Listed(*w), c.listed);
        EXPECT_EQ(w->LblCount()->text(), QString::number(c.listed.size()));
        // The choice outlives a query that hides its row, even one that lists nothing; a rename
        // after a query depends on this.
        EXPECT_EQ(w->CategoryId(), part);
        EXPECT_TRUE(w->btnEdit()->isEnabled());
    }
    EXPECT_TRUE(ts.messages.messages.isEmpty());
}

}  // namespace
