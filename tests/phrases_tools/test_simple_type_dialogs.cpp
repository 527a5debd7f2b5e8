// The phrase-category New and Edit dialogs on a fixture database and the test services: the
// checks in their order, the add and rename as typed (trimmed, apostrophes and all), the bar
// rebuilt through the host, and the family's endings by CloseMainNewEditPrompt and
// MainNewAfterFlag.
#include <gtest/gtest.h>

#include <QSqlRecord>

#include "app/globals.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "phrases_tools/frm_simple_type.h"
#include "test_services.h"
#include "test_support.h"
#include "ui/common/limited_edit.h"

#include "qstring_print.h"
#include "shared_text.h"

namespace {

using Rebuilt = std::vector<std::pair<CategoryBar, qint64>>;

// Exercises the two dialogs from outside: a test seeds the simpletype table, puts settings and the
// selected id into ts, opens a window with Open or OpenByName, types into txtName and emits the
// confirm button's Click. The outcome is then read back from four places: the table, the recorded
// messages, the recorded bar rebuilds and the window's own state. The cases of one loop share ts
// and the database, so the records are cleared before the step they measure, while rows written by
// one case are still there for the next.
class SimpleTypeDialogsTest : public ::testing::Test {
protected:
    // " 告别 " is stored with blanks around it on purpose, so that the Edit tests can tell the
    // trimmed name in the box from the raw name in the table.
    void SetUp() override
    {
        EnsureDatabases();
        g_UserName = "tester";
        greetings = InsertRowShared("simpletype", {{"name", "问候"}});
        partings = InsertRowShared("simpletype", {{"name", " 告别 "}});
    }
    // The windows are locals of the test body and already destroyed here, so a shared database
    // still open means that a dialog or a helper kept its connection.
    void TearDown() override { EXPECT_FALSE(IsDatabaseOpen(DbKind::Shared)); }

    template <typename W>
    std::unique_ptr<W> Open()
    {
        auto w = std::make_unique<W>(ts.services);
        w->Load();
        return w;
    }
    // Lets one table of cases drive both dialogs through their common base. A name other than
    // "frmSimpleTypeNew" opens the Edit dialog.
    std::unique_ptr<CategoryDialog> OpenByName(const QString& name)
    {
        if (name == "frmSimpleTypeNew")
            return Open<frmSimpleTypeNew>();
        return Open<frmSimpleTypeEdit>();
    }
    // Returns the names as stored, untrimmed and in id order, so that two calls compare equal only
    // if no name was added, removed or altered.
    static QStringList Names()
    {
        QStringList names;
        for (const QSqlRecord& r : QueryRowsShared("select name from simpletype order by id"))
            names << r.value(0).toString();
        return names;
    }
    // Qt remembers the focus child of a window that was never shown, so the focus can be checked
    // without displaying the dialog.
    static QString Focused(const QWidget& w)
    {
        return w.focusWidget() ? w.focusWidget()->objectName() : QString();
    }

    // Declared before ts, so the folder is created first and removed last, after the services are
    // gone.
    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    qint64 greetings = 0, partings = 0;
};

TEST_F(SimpleTypeDialogsTest, RefusalsInTheirOrderWriteNothingAndKeepTheName)
{
    // With a nameless row in the table, a blank entry could also count as a duplicate. The
    // expected "请输入名称!" therefore proves that the blank check comes before the duplicate check.
    InsertRowShared("simpletype", {{"name", ""}});
    ts.dataHost.selection.txtSimpleTypeId = QString::number(partings);
    const struct {
        const char* window;
        QString typed;
        QString message;
        const char* focus;  // the box with the focus afterwards
    } cases[] = {
        {"frmSimpleTypeNew", "", "请输入名称!", "txtName"},
        {"frmSimpleTypeNew", " 问候 ", "此名称已经存在!", "btnCancel"},
        {"frmSimpleTypeNew", "   ", "请输入名称!", "txtName"},  // a name of blanks is no name
        {"frmSimpleTypeEdit", "", "请输入名称!", "txtName"},
        {"frmSimpleTypeEdit", "问候 ", "此名称已经存在!", "btnCancel"},
        {"frmSimpleTypeEdit", " ", "请输入名称!", "txtName"},
    };
    const QStringList before = Names();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " [" + c.typed.toStdString() + "]");
        ts.messages.messages.clear();
        auto w = OpenByName(c.window);
        w->txtName()->setText(c.typed);
        // Focus starts on Cancel, so "txtName" afterwards means that the dialog moved it (blank
        // name), and "btnCancel" that it left it alone (duplicate name).
        w->btnCancel()->setFocus();
        emit w->btnConfirm()->Click();
        EXPECT_EQ(ts.messages.messages, QStringList{c.message});
        EXPECT_EQ(Focused(*w), c.focus);
        EXPECT_EQ(w->txtName()->text(), c.typed);
        EXPECT_TRUE(w->IsLoaded());
        EXPECT_EQ(Names(), before);
        EXPECT_TRUE(ts.dataHost.rebuilt.empty());
    }
}

TEST_F(SimpleTypeDialogsTest, NewAddsTheTrimmedNameAndEndsByTheSettings)
{
    // The two settings act separately. Prompt "0" shows the success message and "1" suppresses it;
    // after-flag "0" keeps the window open for another name and "1" closes it.
    const struct {
        const char* prompt;     // CloseMainNewEditPrompt
        const char* afterFlag;  // MainNewAfterFlag
        QString typed;
        QString stored;
        QStringList messages;
        bool closes;
    } cases[] = {
        {"0", "0", "  It's 新的 ", "It's 新的", {"新增成功!"}, false},
        {"0", "1", "50%_折扣", "50%_折扣", {"新增成功!"}, true},
        {"1", "1", "售后", "售后", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ts.config.SetText(SettingKey::CloseMainNewEditPrompt, c.prompt);
        ts.config.SetText(SettingKey::MainNewAfterFlag, c.afterFlag);
        // Reset before the window opens, so the Saved expected below can only have been set while
        // this window was created and loaded.
        ts.run.keepLittleSelection = LittleBarSelection::None;
        ts.messages.messages.clear();
        ts.dataHost.rebuilt.clear();
        auto w = Open<frmSimpleTypeNew>();
        EXPECT_EQ(w->windowTitle(), "简洁分类-新增");
        EXPECT_EQ(ts.run.keepLittleSelection, LittleBarSelection::Saved);
        EXPECT_EQ(w->txtName()->typingLimit(), 20);
        w->txtName()->setText(c.typed);
        w->btnCancel()->setFocus();
        emit w->btnConfirm()->Click();

        // The highest id is the row just inserted, since the rows of SetUp and of earlier cases
        // stay in the table.
        const QList<QSqlRecord> row =
            QueryRowsShared("select name, username from simpletype where id=(select max(id) from simpletype)");
        ASSERT_EQ(row.size(), 1);
        EXPECT_EQ(row[0].value(0).toString(), c.stored);
        EXPECT_EQ(row[0].value(1).toString(), "tester");
        EXPECT_EQ(ts.messages.messages, c.messages);
        // Comparing the whole list also proves that the bar was rebuilt exactly once.
        EXPECT_EQ(ts.dataHost.rebuilt, (Rebuilt{{CategoryBar::Simple, 0}}));
        EXPECT_EQ(w->IsLoaded(), !c.closes);
        if (!c.closes) {
            EXPECT_EQ(w->txtName()->text(), "");
            EXPECT_EQ(Focused(*w), "txtName");
        }
    }
}

TEST_F(SimpleTypeDialogsTest, EditRenamesTheCategoryOfTheIdBox)
{
    // The order of the cases matters. The first keeps its own name, which must not count as a
    // duplicate, and stores it trimmed. The third may take "告别" only because the second has
    // renamed that category to "O'Brien 组".
    const struct {
        const char* prompt;
        QString idBox;
        QString loaded;  // the name box after Load
        QString typed;   // "" keeps the loaded name
        QString stored;  // the category's name afterwards
        QStringList messages;
    } cases[] = {
        {"0", QString::number(partings), "告别", "", "告别", {"编辑成功!"}},  // its own name (trimmed)
        {"1", " " + QString::number(partings) + " ", "告别", " O'Brien 组 ", "O'Brien 组", {}},
        {"0", QString::number(greetings), "问候", "告别", "告别", {"编辑成功!"}},  // renamed meanwhile
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.idBox.toStdString() + " " + c.typed.toStdString());
        ts.config.SetText(SettingKey::CloseMainNewEditPrompt, c.prompt);
        ts.messages.messages.clear();
        ts.dataHost.rebuilt.clear();
        ts.dataHost.selection.txtSimpleTypeId = c.idBox;
        auto w = Open<frmSimpleTypeEdit>();
        EXPECT_EQ(w->windowTitle(), "简洁分类-编辑");
        EXPECT_EQ(w->txtName()->text(), c.loaded);
        // The cursor must stand behind the last character, at 2 for "告别", so that typing continues
        // the name.
        EXPECT_EQ(w->txtName()->cursorPosition(), c.loaded.size());
        // The id was read at Load: the box may change meanwhile.
        ts.dataHost.selection.txtSimpleTypeId.clear();
        if (!c.typed.isEmpty())
            w->txtName()->setText(c.typed);
        emit w->btnConfirm()->Click();
        const qint64 id = c.idBox.trimmed().toLongLong();
        EXPECT_EQ(qvtest::SharedText("select name from simpletype where id=?", {id}), c.stored);
        EXPECT_EQ(ts.messages.messages, c.messages);
        EXPECT_EQ(ts.dataHost.rebuilt, (Rebuilt{{CategoryBar::Simple, 0}}));
        // Edit closes after a rename under both prompt values, unlike New, which can stay open.
        EXPECT_FALSE(w->IsLoaded());
    }
}

TEST_F(SimpleTypeDialogsTest, EditWithoutACategoryToRename)
{
    // Inserting and deleting a row yields a well-formed id that belongs to no category.
    const qint64 gone = InsertRowShared("simpletype", {{"name", "已删"}});
    ExecuteSharedSql("delete from simpletype where id=?", {gone});
    // An empty or non-numeric id box loads silently and is refused at confirm. An id whose row is
    // gone is reported twice, once by Load and again by confirm.
    const struct {
        QString idBox;
        QStringList atLoad;     // messages of the Load
        QString confirmPrefix;  // the message of "确定" begins so
    } cases[] = {
        {"", {}, "请选择要编辑的分类!"},
        {"S" + QString::number(greetings), {}, "请选择要编辑的分类!"},  // not a category id
        {QString::number(gone), {"错误号为：-1\r\n错误描述为：该分类已不存在（可能已被删除）"}, "错误号为：-1\r\n"},
    };
    const QStringList before = Names();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.idBox.toStdString());
        ts.messages.messages.clear();
        ts.dataHost.selection.txtSimpleTypeId = c.idBox;
        auto w = Open<frmSimpleTypeEdit>();
        EXPECT_EQ(ts.messages.messages, c.atLoad);
        EXPECT_EQ(w->txtName()->text(), "");
        // Drops what Load reported, so the single message counted below belongs to the confirm
        // click.
        ts.messages.messages.clear();
        w->txtName()->setText("新名");
        emit w->btnConfirm()->Click();
        // Must be an ASSERT, because the next line reads element 0.
        ASSERT_EQ(ts.messages.messages.size(), 1);
        EXPECT_TRUE(ts.messages.messages[0].startsWith(c.confirmPrefix)) << ts.messages.messages[0].toStdString();
        EXPECT_TRUE(w->IsLoaded());
        EXPECT_EQ(Names(), before);
        EXPECT_TRUE(ts.dataHost.rebuilt.empty());
    }
}

}  // namespace
