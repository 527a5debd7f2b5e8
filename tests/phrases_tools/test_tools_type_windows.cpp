// The tool-category windows on a fixture private database and the test services: the same
// category windows as the phrase categories', over the tools' kind row (toolstype and tools in
// the private database, lvTools, the tool bar, txtToolsTypeId); and the delete of both managers
// refusing a user of grade 0 even when called past the switched-off button.
#include <gtest/gtest.h>

#include <QSqlRecord>
#include <QTest>

#include "app/globals.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "phrases_tools/frm_simple_type.h"
#include "phrases_tools/frm_tools_type.h"
#include "test_services.h"
#include "test_support.h"
#include "ui/browse/fake_views.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/common/limited_edit.h"

#include "qstring_print.h"
#include "db_settings.h"

namespace {

using Rebuilt = std::vector<std::pair<CategoryBar, qint64>>;

class ToolsTypeWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureDatabases();
        g_UserName = "tester";
        g_UserGrade = 1;
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        ts.config.SetText(SettingKey::CloseMainNewEditPrompt, "1");
        ts.config.SetText(SettingKey::MainNewAfterFlag, "1");
        ts.views.lvTools = &lvTools;
        ts.views.lvQuery = &lvQuery;
        ts.views.barList = &barList;
        office = InsertRowPersonal("toolstype", {{"name", "办公"}, {"username", "tester"}});
        games = InsertRowPersonal("toolstype", {{"name", "游戏"}, {"username", "tester"}});
        editor = InsertRowPersonal("tools", {{"name", "editor"}, {"path", "/usr/bin/editor"}, {"typeid", office}});
        calc = InsertRowPersonal("tools", {{"name", "calc"}, {"path", "/usr/bin/calc"}, {"typeid", office}});
        lvTools.rows = {Row("L", editor), Row("L", calc), MakeCountRow(2)};
        lvQuery.rows = {Row("L", calc), Row("W", calc), MakeCountRow(2)};
        barList.rows = {Row("L", editor)};
    }
    void TearDown() override { EXPECT_FALSE(IsDatabaseOpen(DbKind::Personal)); }

    static ListRowData Row(const char* prefix, qint64 id)
    {
        ListRowData r;
        r.key = prefix + QString::number(id);
        r.title = r.key;
        return r;
    }
    template <typename W>
    std::unique_ptr<W> Open()
    {
        auto w = std::make_unique<W>(ts.services);
        w->Load();
        return w;
    }
    static QStringList Categories()
    {
        QStringList names;
        for (const QSqlRecord& r : QueryRowsPersonal("select name, username from toolstype order by id"))
            names << r.value(0).toString() + "/" + r.value(1).toString();
        return names;
    }
    static int Tools() { return QueryRowsPersonal("select id from tools").size(); }
    // Chooses the row of category `id` as a left click does.
    static void Choose(CategoryManagerWindow& w, qint64 id)
    {
        BrowseListView* list = w.ListView1();
        const QList<ListRowData> rows = list->listModel()->rows();
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].key == QString::number(id)) {
                const QPoint at = list->visualRect(list->listModel()->index(i, 1)).center();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                return;
            }
        }
        ADD_FAILURE() << "no row " << id;
    }

    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    FakeList lvTools{true}, lvQuery{true}, barList{false};
    qint64 office = 0, games = 0, editor = 0, calc = 0;
};

TEST_F(ToolsTypeWindowsTest, TheManagerKeepsTheToolCategoriesOfThePrivateDatabase)
{
    auto w = Open<frmToolsType>();
    EXPECT_EQ(w->windowTitle(), "工具分类");
    EXPECT_EQ(w->RowCount(), 2);

    // A new category: stored with the user, the tool bar rebuilt; a name of blanks is refused.
    w->txtName()->setText("   ");
    emit w->btnNew()->Click();
    EXPECT_EQ(ts.messages.messages, (QStringList{"请输入名称!"}));
    w->txtName()->setText(" 网络 ");
    emit w->btnNew()->Click();
    EXPECT_EQ(Categories(), (QStringList{"办公/tester", "游戏/tester", "网络/tester"}));
    EXPECT_EQ(ts.dataHost.rebuilt, (Rebuilt{{CategoryBar::Tools, 0}}));

    // TypeDelMode "1": the category and its tools go, and their rows leave the main views.
    ts.config.SetText(SettingKey::TypeDelMode, "1");
    ts.messages.answer("yes");
    ts.dataHost.rebuilt.clear();
    Choose(*w, office);
    emit w->btnDel()->Click();
    EXPECT_EQ(ts.messages.questions, (QStringList{"此分类下的所有的记录将被\r\n一起删除,您确定要删除此分类吗?"}));
    EXPECT_EQ(Categories(), (QStringList{"游戏/tester", "网络/tester"}));
    EXPECT_EQ(Tools(), 0);
    EXPECT_EQ(lvTools.texts(), (QStringList{"数量：0"}));
    EXPECT_EQ(lvQuery.texts(), (QStringList{"W" + QString::number(calc), "数量：1"}));
    EXPECT_TRUE(barList.rows.isEmpty());
    EXPECT_EQ(ts.dataHost.rebuilt, (Rebuilt{{CategoryBar::Tools, 0}}));
}

TEST_F(ToolsTypeWindowsTest, TheDialogsAddAndRenameByTheToolBarsIdBox)
{
    {
        auto w = Open<frmToolsTypeNew>();
        EXPECT_EQ(w->windowTitle(), "工具分类-新增");
        w->txtName()->setText("O'Neil 工具");
        emit w->btnConfirm()->Click();
    }
    ts.dataHost.selection.txtToolsTypeId = QString::number(games);
    {
        auto w = Open<frmToolsTypeEdit>();
        EXPECT_EQ(w->windowTitle(), "工具分类-编辑");
        EXPECT_EQ(w->txtName()->text(), "游戏");
        w->txtName()->setText("娱乐");
        emit w->btnConfirm()->Click();
    }
    EXPECT_EQ(Categories(), (QStringList{"办公/tester", "娱乐/tester", "O'Neil 工具/tester"}));
    EXPECT_EQ(ts.dataHost.rebuilt, (Rebuilt{{CategoryBar::Tools, 0}, {CategoryBar::Tools, 0}}));
}

// "删除" is switched off for grade 0; its click, should it come anyway, deletes nothing and asks
// nothing, in both category managers.
TEST_F(ToolsTypeWindowsTest, GradeZeroCannotDeleteThroughTheManagers)
{
    const qint64 greet = InsertRowShared("simpletype", {{"name", "问候"}});
    ts.config.SetText(SettingKey::TypeDelMode, "0");
    ts.messages.answer("yes");
    g_UserGrade = 0;
    {
        auto w = Open<frmToolsType>();
        Choose(*w, games);
        EXPECT_FALSE(w->btnDel()->isEnabled());
        w->btnDel_Click();
    }
    {
        auto w = Open<frmSimpleType>();
        Choose(*w, greet);
        w->btnDel_Click();
    }
    EXPECT_TRUE(ts.messages.questions.isEmpty());
    EXPECT_EQ(Categories(), (QStringList{"办公/tester", "游戏/tester"}));
    EXPECT_EQ(QueryRowsShared("select id from simpletype").size(), 1);
}

}  // namespace
