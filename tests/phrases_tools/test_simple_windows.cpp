// frmSimpleNew and frmSimpleEdit on a fixture database, the test services and plain-list views,
// their controls found by name: the New window's category preselection, the endings by
// CloseMainNewEditPrompt and MainNewAfterFlag, the Edit window's key by source, a phrase whose
// category or row is gone, the patches of a save and the bar mode.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>

#include "app/globals.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "phrases_tools/frm_simple_edit.h"
#include "phrases_tools/frm_simple_new.h"
#include "orphan_rows.h"
#include "test_services.h"
#include "test_support.h"
#include "ui/browse/fake_views.h"
#include "ui/common/limited_edit.h"

#include "qstring_print.h"
#include "db_settings.h"
#include "shared_text.h"

namespace {

// Builds a list row with a fixed icon, because the phrase tests compare keys and titles and leave
// the picture alone.
ListRowData Row(const QString& key, const QString& title)
{
    ListRowData r;
    r.key = key;
    r.title = title;
    r.icon = 7;
    return r;
}

// Joins the titles in row order, the count row included, so one comparison covers renamed rows,
// their order and the total. The filled phrase list reads "Hello,Bye,数量：2".
QString Titles(const FakeList& list)
{
    QStringList t;
    for (const ListRowData& r : list.rows)
        t << r.title;
    return t.join(',');
}

// Fixture with two categories and three phrases in the shared database, and three plain lists that
// stand for the main views. The lists are filled by hand, so a change in them during a test comes
// from the window's own patching and not from a fresh query.
class SimpleWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_UserName = "tester";
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        // Prompt "0" shows the success message and after-flag "1" closes the New window after an
        // add. Tests that need another ending overwrite these two before they open a window.
        ts.config.SetText(SettingKey::CloseMainNewEditPrompt, "0");
        ts.config.SetText(SettingKey::MainNewAfterFlag, "1");
        ts.run.subWindowOpen = false;
        ts.run.bottomEditForm = 0;
        EnsureDatabases();
        greetings = InsertRowShared("simpletype", {{"name", "问候"}, {"serialnum", 1}});
        partings = InsertRowShared("simpletype", {{"name", "告别"}, {"serialnum", 2}});
        hello = InsertRowShared("simple", {{"name", "Hello"}, {"typeid", greetings}});
        bye = InsertRowShared("simple", {{"name", "Bye"}, {"typeid", partings}});
        // Typeid 999 matches neither category, which makes this the phrase whose category is gone.
        // It stays out of the lists below, so their count row says 2 while the table holds 3 rows.
        orphan = qvtest::InsertOrphanRow(DbKind::Shared, "simple", {{"name", "Orphan"}, {"typeid", 999}});
        const QString h = "S" + QString::number(hello);
        lvSimple.rows = {Row(h, "Hello"), Row("S" + QString::number(bye), "Bye"), MakeCountRow(2)};
        lvQuery.rows = {Row(h, "Hello"), MakeCountRow(1)};
        barList.rows = {Row(h, "Hello")};
        ts.views.lvSimple = &lvSimple;
        ts.views.lvQuery = &lvQuery;
        ts.views.barList = &barList;
    }
    // Runs after the test body, when the windows held in its local pointers are already destroyed,
    // so a database session left open by a window or a helper shows up here.
    void TearDown() override { EXPECT_FALSE(IsDatabaseOpen(DbKind::Shared)); }

    // The caller sets the selection and the settings first, since the window works out its
    // category and its ending from them. The returned pointer owns the window.
    std::unique_ptr<frmSimpleNew> OpenNew()
    {
        auto w = std::make_unique<frmSimpleNew>(ts.services);
        w->Load();
        return w;
    }
    // Opened from the phrase list, the main query list or the bar.
    std::unique_ptr<frmSimpleEdit> OpenEdit(OpenFrom source, const QString& key)
    {
        // The key goes into the one field that belongs to the source: txtLv2id for the phrase
        // list, txtLvid for the main query list, and the bar's own txtLvid otherwise. A bar
        // opening also needs the bar widget registered, because the window disables it while open.
        BrowseSelection& sel = ts.dataHost.selection;
        sel.g_PanelItemOpenFrom = source;
        if (source == OpenFrom::Own)
            sel.txtLv2id = key;
        else if (source == OpenFrom::Query)
            sel.txtLvid = key;
        else {
            ts.dataHost.bar = &bar;
            ts.dataHost.barFields.txtLvid = key;
        }
        auto w = std::make_unique<frmSimpleEdit>(ts.services);
        w->Load();
        return w;
    }
    // Raises the button's click signal directly, so the window's handler runs without mouse events
    // or focus.
    static void Confirm(PhraseDialog& w) { emit w.btnConfirm()->Click(); }
    QString S(qint64 id) const { return "S" + QString::number(id); }

    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    QWidget main, bar;
    FakeList lvSimple{true}, lvQuery{true}, barList{false};
    qint64 greetings = 0, partings = 0, hello = 0, bye = 0, orphan = 0;
};

// A category button decides the category by itself. An opening by Entry takes the category of the
// selected phrase and falls back to the last category button when no phrase is selected. With
// hello selected and 告别 as the last button, CategoryBar shows 告别 and Entry shows 问候. A selected
// phrase whose category is gone gives the prompt and not the fallback, although the last button
// names an existing category.
TEST_F(SimpleWindowsTest, NewPreselectsTheCategoryByWhereItWasOpenedFrom)
{
    struct Case {
        const char* name;
        NewFrom newFrom;
        QString lv2id;
        QString typeId;
        const char* shown;
    };
    const QString g = QString::number(greetings), p = QString::number(partings);
    const Case cases[] = {
        {"category button", NewFrom::CategoryBar, S(hello), p, "告别"},
        {"selected phrase", NewFrom::Entry, S(hello), p, "问候"},
        {"no phrase: the last category button", NewFrom::Entry, "", p, "告别"},
        {"nothing", NewFrom::Entry, "", "", "请选择分类"},
        {"a phrase whose category is gone", NewFrom::Entry, S(orphan), g, "请选择分类"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrowseSelection& sel = ts.dataHost.selection;
        sel.g_SimpleNewFrom = c.newFrom;
        sel.txtLv2id = c.lv2id;
        sel.txtSimpleTypeId = c.typeId;
        auto w = OpenNew();
        EXPECT_EQ(w->windowTitle(), "简洁-新增");
        EXPECT_EQ(w->fields().cbType()->itemText(0), "请选择分类");
        EXPECT_EQ(w->fields().cbType()->currentText(), QString::fromUtf8(c.shown));
        const QString shown = QString::fromUtf8(c.shown);
        // The hidden id must agree with the visible text: 告别 expects the id of partings, 问候 the id
        // of greetings, and the prompt an empty string, so a save cannot pick up an id left from
        // elsewhere.
        EXPECT_EQ(w->fields().txtTypeId(), shown == "告别" ? p : shown == "问候" ? g : QString());
        EXPECT_TRUE(w->fields().txtContent()->toPlainText().isEmpty());
        EXPECT_EQ(w->fields().txtContent()->typingLimit(), 150);
        EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join('|').toStdString();
    }
}

// The two settings work independently. The prompt setting decides whether the success message
// appears, and of the after-flags tried "1" closes the window while "0" and "2" leave it open for
// the next phrase.
TEST_F(SimpleWindowsTest, NewEndsByThePromptAndAfterAddSettings)
{
    struct Case {
        const char* prompt;
        const char* afterFlag;
        QStringList messages;
        bool closes;
    };
    const QList<Case> cases = {
        {"0", "1", {"新增成功!"}, true},
        {"1", "1", {}, true},
        {"0", "0", {"新增成功!"}, false},
        {"1", "2", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prompt) + "/" + c.afterFlag);
        ts.config.SetText(SettingKey::CloseMainNewEditPrompt, c.prompt);
        ts.config.SetText(SettingKey::MainNewAfterFlag, c.afterFlag);
        // The message log grows over the rounds, so it is emptied before the window opens and the
        // comparison below sees this round alone.
        ts.messages.messages.clear();
        ts.dataHost.selection.g_SimpleNewFrom = NewFrom::CategoryBar;
        ts.dataHost.selection.txtSimpleTypeId = QString::number(partings);
        auto w = OpenNew();
        // Gives each round its own text, from "Thanks 01" to "Thanks 12". The blanks added around
        // it on the next line must be gone from the stored name.
        const QString text = QStringLiteral("Thanks %1%2").arg(c.prompt, c.afterFlag);
        w->fields().txtContent()->setPlainText(" " + text + " ");
        Confirm(*w);
        EXPECT_EQ(ts.messages.messages, c.messages);
        EXPECT_EQ(w->isVisible(), !c.closes);
        // Stops the test here when nothing was inserted, because the lookups below need a real id.
        ASSERT_GT(w->InsertedId(), 0);
        EXPECT_EQ(qvtest::SharedText("select name from simple where id=?", {w->InsertedId()}), text);
        EXPECT_EQ(qvtest::SharedText("select username from simple where id=?", {w->InsertedId()}), "tester");
        // With Sort "1" a new row goes just before the count row, which is index rowCount() - 2.
        // After the first add the list has four rows, so the new one is at index 2.
        EXPECT_EQ(lvSimple.rows.at(lvSimple.rowCount() - 2).key, S(w->InsertedId()));
        if (!c.closes) {
            // Emptied for the next phrase, the category kept.
            EXPECT_TRUE(w->fields().txtContent()->toPlainText().isEmpty());
            EXPECT_EQ(w->fields().cbType()->currentText(), "告别");
        }
    }
    // The count row started at 2 and four rounds added one row each. It counts the list's rows and
    // not the table's, which also holds the orphan.
    EXPECT_EQ(lvSimple.rows.last().title, "数量：6");
}

TEST_F(SimpleWindowsTest, NewRefusesABlankPhraseWithItsOwnText)
{
    auto w = OpenNew();
    w->fields().txtContent()->setPlainText("  \n ");
    Confirm(*w);
    EXPECT_EQ(ts.messages.messages, QStringList{"内容不能为空!"});
    EXPECT_TRUE(w->isVisible());
    // The three rows of SetUp, the orphan among them: the refused text of blanks and a line break
    // added none.
    EXPECT_EQ(CountShared("select count(0) from simple"), 3);
}

TEST_F(SimpleWindowsTest, EditLoadsThePhraseOfItsSource)
{
    struct Case {
        OpenFrom source;
        // An index into the ids array below and not a database id: 0 is hello, 1 is bye, 2 is the
        // orphan.
        qint64 id;
        const char* text;
        const char* category;
    };
    // A phrase whose category row is gone loads with the prompt and no message.
    const Case cases[] = {
        {OpenFrom::Own, 0, "Hello", "问候"},
        {OpenFrom::Query, 1, "Bye", "告别"},
        {OpenFrom::Query, 2, "Orphan", "请选择分类"},
    };
    const qint64 ids[] = {hello, bye, orphan};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Clears the keys of the previous round, so a window that read the wrong source's field
        // would find it empty instead of an old key.
        ts.dataHost.selection = {};
        auto w = OpenEdit(c.source, S(ids[c.id]));
        EXPECT_EQ(w->windowTitle(), "简洁-编辑");
        EXPECT_EQ(w->LoadMode(), qvdw::Mode::Normal);
        EXPECT_EQ(w->fields().txtContent()->toPlainText(), QString::fromUtf8(c.text));
        EXPECT_EQ(w->fields().cbType()->currentText(), QString::fromUtf8(c.category));
        // The cursor stands after the last character, position 5 for "Hello", so typing continues
        // the phrase.
        EXPECT_EQ(w->fields().txtContent()->textCursor().position(), QString::fromUtf8(c.text).size());
        EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join('|').toStdString();
    }
}

// The window is opened from the query list, yet the phrase list and the bar must show the new text
// too. The second round edits the row the first one changed, which works because the row is found
// by its key and not by its title.
TEST_F(SimpleWindowsTest, EditSavesTheRowPatchesTheListsAndEndsByThePrompt)
{
    for (const char* prompt : {"0", "1"}) {
        SCOPED_TRACE(prompt);
        ts.config.SetText(SettingKey::CloseMainNewEditPrompt, prompt);
        ts.messages.messages.clear();
        auto w = OpenEdit(OpenFrom::Query, S(hello));
        const QString text = QStringLiteral("Hi %1").arg(prompt);
        w->fields().txtContent()->setPlainText(text + "  ");
        // Index 0 is the prompt and the categories follow by serialnum, so 2 is partings.
        w->fields().cbType()->setCurrentIndex(2);  // 告别
        Confirm(*w);
        EXPECT_EQ(ts.messages.messages, QString(prompt) == "0" ? QStringList{"编辑成功!"} : QStringList{});
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(qvtest::SharedText("select name from simple where id=?", {hello}), text);
        EXPECT_EQ(qvtest::SharedText("select typeid from simple where id=?", {hello}), QString::number(partings));
        // The row stays in its place and the count stays 2, even though the phrase moved to
        // another category.
        EXPECT_EQ(Titles(lvSimple), text + ",Bye,数量：2");
        EXPECT_EQ(Titles(lvQuery), text + ",数量：1");
        EXPECT_EQ(Titles(barList), text);
    }
}

TEST_F(SimpleWindowsTest, EditReportsAPhraseGoneAndSavesNothingWithoutAKey)
{
    // Gone before Load: reported, the window stays open; its save is then reported too and
    // patches nothing.
    ExecuteSharedSql("delete from simple where id=?", {bye});
    auto gone = OpenEdit(OpenFrom::Own, S(bye));
    ASSERT_EQ(ts.messages.messages.size(), 1);
    EXPECT_TRUE(ts.messages.messages[0].startsWith("错误号为：")) << ts.messages.messages[0].toStdString();
    EXPECT_TRUE(gone->isVisible());
    // A text and a category are filled in so that the missing row is what stops the save, and not
    // an empty field.
    gone->fields().txtContent()->setPlainText("Again");
    gone->fields().cbType()->setCurrentIndex(1);
    Confirm(*gone);
    ASSERT_EQ(ts.messages.messages.size(), 2);
    EXPECT_TRUE(ts.messages.messages[1].startsWith("错误号为："));
    EXPECT_TRUE(gone->isVisible());
    // The row was deleted directly in the database, so the list still shows Bye. The failed save
    // must leave that line as it was.
    EXPECT_EQ(Titles(lvSimple), "Hello,Bye,数量：2");

    ts.messages.messages.clear();
    ts.dataHost.selection = {};
    auto none = OpenEdit(OpenFrom::Own, "");
    none->fields().txtContent()->setPlainText("Text");
    Confirm(*none);
    // This is the complete log since the clear, so opening without a key is silent and the save is
    // what reports it.
    EXPECT_EQ(ts.messages.messages, QStringList{"请选择要编辑的记录!"});
}

// Opened from the bar, the window takes the bar's place: it disables the main window and the bar,
// stays topmost and records 4 in bottomEditForm, while subWindowOpen stays false. Cancel must undo
// the disabling and the value, or both windows would stay unusable.
TEST_F(SimpleWindowsTest, EditFromTheBarIsTheBarWindowWithValueFour)
{
    main.show();
    bar.show();
    ts.dataHost.main = &main;
    auto w = OpenEdit(OpenFrom::Bar, S(hello));
    EXPECT_EQ(w->LoadMode(), qvdw::Mode::Bar);
    EXPECT_EQ(w->windowTitle(), "简洁-底部查询-编辑");
    EXPECT_EQ(w->lblTitle()->text(), "简洁-编辑");
    EXPECT_EQ(ts.run.bottomEditForm, 4);
    EXPECT_FALSE(ts.run.subWindowOpen);
    EXPECT_FALSE(main.isEnabled());
    EXPECT_FALSE(bar.isEnabled());
    EXPECT_TRUE(w->IsTopmost());
    EXPECT_EQ(w->fields().txtContent()->toPlainText(), "Hello");
    emit w->btnCancel()->Click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(ts.run.bottomEditForm, 0);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(bar.isEnabled());
    EXPECT_EQ(qvtest::SharedText("select name from simple where id=?", {hello}), "Hello");
}

}  // namespace
