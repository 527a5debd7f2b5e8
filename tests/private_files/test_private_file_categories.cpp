// The private-item and stored-file category windows on fixture databases and the test services:
// each pair over its own table and database with its bar and lists, the private categories keeping
// the user who renamed them last, names of blanks refused, and a rename of a category that is gone
// reported as an error with nothing patched.
#include <gtest/gtest.h>

#include <QSqlRecord>
#include <QTest>

#include "app/globals.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "private_files/frm_file_type.h"
#include "private_files/frm_personal_type.h"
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

// One set of values per pair of windows, so that the same tests run over the private and the
// shared database.
struct PairCase {
    const char* name;
    DbKind db;
    const char* categoryTable;
    const char* recordTable;
    const char* prefix;
    CategoryBar bar;
    // Points to the selection field from which this pair's Edit dialog takes the id of its
    // category.
    QString BrowseSelection::*idBox;
    // True where a rename also stores the current user; the file categories keep the user who
    // created them.
    bool renameWritesUser;
};

const PairCase kPairs[] = {
    {"private", DbKind::Personal, "personaltype", "personal", "P", CategoryBar::Personal,
     &BrowseSelection::txtPersonalTypeid, true},
    {"file", DbKind::Shared, "filetype", "file", "F", CategoryBar::File, &BrowseSelection::txtFileTypeId, false},
};

// The item belongs to the first category and the second one is empty, so the tests rename the
// second and delete the first together with its item.
class PrivateFileCategoriesTest : public ::testing::TestWithParam<PairCase> {
protected:
    void SetUp() override
    {
        EnsureDatabases();
        g_UserName = "creator";
        g_UserGrade = 1;
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        ts.config.SetText(SettingKey::CloseMainNewEditPrompt, "1");
        ts.config.SetText(SettingKey::MainNewAfterFlag, "1");
        const PairCase& p = GetParam();
        ts.views.lvQuery = &lvQuery;
        ts.views.barList = &barList;
        // The panel goes into the slot of the pair under test, while the query list and the bar's
        // list are shared by both kinds.
        ts.views.listSlot(p.bar == CategoryBar::Personal ? BrowseList::Personal : BrowseList::File) = &panel;
        first = Insert(p.categoryTable, {{"name", "客户"}, {"username", "creator"}});
        second = Insert(p.categoryTable, {{"name", "内部"}, {"username", "creator"}});
        item = Insert(p.recordTable, {{"name", "条目"}, {"typeid", first}});
        const QString key = p.prefix + QString::number(item);
        panel.rows = {Row(key), MakeCountRow(1)};
        lvQuery.rows = {Row(key), MakeCountRow(1)};
        barList.rows = {Row(key)};
        // Switched after the seeding, so a name written by a window can be told from the "creator"
        // in the seeded rows.
        g_UserName = "renamer";
    }
    qint64 Insert(const char* table, const DbValues& values)
    {
        return GetParam().db == DbKind::Personal ? InsertRowPersonal(table, values) : InsertRowShared(table, values);
    }
    // Gives "name/user" for each category in id order, so an added category comes last.
    QStringList Categories() const
    {
        const QString sql = QStringLiteral("select name, username from %1 order by id").arg(GetParam().categoryTable);
        QStringList names;
        for (const QSqlRecord& r : GetParam().db == DbKind::Personal ? QueryRowsPersonal(sql) : QueryRowsShared(sql))
            names << r.value(0).toString() + "/" + r.value(1).toString();
        return names;
    }
    static ListRowData Row(const QString& key)
    {
        ListRowData r;
        r.key = key;
        r.title = key;
        return r;
    }
    std::unique_ptr<CategoryManagerWindow> OpenManager()
    {
        std::unique_ptr<CategoryManagerWindow> w;
        if (GetParam().bar == CategoryBar::Personal)
            w = std::make_unique<frmPersonalType>(ts.services);
        else
            w = std::make_unique<frmFileType>(ts.services);
        w->Load();
        return w;
    }
    // Both dialog classes are compiled for each call and the parameter picks one at run time; the
    // tests then work through the common base class. The selection must be set before the call,
    // because Load reads it.
    template <typename Personal, typename File>
    std::unique_ptr<CategoryDialog> OpenDialog()
    {
        std::unique_ptr<CategoryDialog> w;
        if (GetParam().bar == CategoryBar::Personal)
            w = std::make_unique<Personal>(ts.services);
        else
            w = std::make_unique<File>(ts.services);
        w->Load();
        return w;
    }
    // Finds the row by the bare id, without the letter used in item keys, and sends a mouse click
    // to the middle of its column 1. The rectangle is in viewport coordinates, so the click goes
    // to the viewport.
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
        // Records the failure without ending the test, so later checks may fail as a consequence.
        ADD_FAILURE() << "no row " << id;
    }
    QString Creator(const char* name) const { return QString::fromUtf8(name) + "/creator"; }
    QString Renamed(const char* name) const
    {
        return QString::fromUtf8(name) + (GetParam().renameWritesUser ? "/renamer" : "/creator");
    }

    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    FakeList panel{true}, lvQuery{true}, barList{false};
    qint64 first = 0, second = 0, item = 0;
};

TEST_P(PrivateFileCategoriesTest, TheDialogsAddAndRenameInTheirOwnTable)
{
    const PairCase& p = GetParam();
    {
        auto w = OpenDialog<frmPersonalTypeNew, frmFileTypeNew>();
        w->txtName()->setText("  ");
        emit w->btnConfirm()->Click();
        EXPECT_EQ(ts.messages.messages, (QStringList{"请输入名称!"}));
        // The outer blanks must go, and the quote must reach the table unchanged, which it would
        // not if the name were pasted into the SQL text.
        w->txtName()->setText(" It's 新 ");
        emit w->btnConfirm()->Click();
    }
    ts.dataHost.selection.*p.idBox = QString::number(second);
    {
        auto w = OpenDialog<frmPersonalTypeEdit, frmFileTypeEdit>();
        EXPECT_EQ(w->txtName()->text(), "内部");
        w->txtName()->setText("外部");
        emit w->btnConfirm()->Click();
    }
    // The added category carries the current user in both pairs; for the renamed one that depends
    // on the pair.
    EXPECT_EQ(Categories(), (QStringList{Creator("客户"), Renamed("外部"), "It's 新/renamer"}));
    // One rebuild for the added category and one for the rename; the refused blank name caused
    // none.
    EXPECT_EQ(ts.dataHost.rebuilt, (Rebuilt{{p.bar, 0}, {p.bar, 0}}));
}

TEST_P(PrivateFileCategoriesTest, TheManagerRenamesAndDeletesWithTheItems)
{
    const PairCase& p = GetParam();
    auto w = OpenManager();
    Choose(*w, second);
    w->txtName()->setText("外部");
    emit w->btnEdit()->Click();
    EXPECT_EQ(ts.messages.messages, (QStringList{"编辑成功!"}));

    // With this mode and the answer "yes", deleting the category takes its items along: the record
    // table ends empty, the two counted lists show 0 and the bar's list loses its row.
    ts.config.SetText(SettingKey::TypeDelMode, "1");
    ts.messages.answer("yes");
    Choose(*w, first);
    emit w->btnDel()->Click();
    EXPECT_EQ(Categories(), (QStringList{Renamed("外部")}));
    const QString count = QStringLiteral("select count(0) from %1").arg(p.recordTable);
    EXPECT_EQ((p.db == DbKind::Personal ? QueryRowsPersonal(count) : QueryRowsShared(count))[0].value(0).toInt(), 0);
    EXPECT_EQ(panel.texts(), (QStringList{"数量：0"}));
    EXPECT_EQ(lvQuery.texts(), (QStringList{"数量：0"}));
    EXPECT_TRUE(barList.rows.isEmpty());
    EXPECT_EQ(ts.dataHost.rebuilt, (Rebuilt{{p.bar, 0}, {p.bar, 0}}));
}

// A rename of a category deleted meanwhile writes nothing, reports the error and patches nothing.
TEST_P(PrivateFileCategoriesTest, RenamingACategoryThatIsGoneIsAnError)
{
    const PairCase& p = GetParam();
    auto w = OpenManager();
    // Chosen while the category still exists, so the window goes on holding an id that the delete
    // below makes stale.
    Choose(*w, second);
    const QString del = QStringLiteral("delete from %1 where id=?").arg(p.categoryTable);
    if (p.db == DbKind::Personal)
        ExecuteSql(DbKind::Personal, del, {second});
    else
        ExecuteSharedSql(del, {second});
    w->txtName()->setText("外部");
    emit w->btnEdit()->Click();
    ASSERT_EQ(ts.messages.messages.size(), 1);
    EXPECT_TRUE(ts.messages.messages[0].startsWith("错误号为：")) << ts.messages.messages[0].toStdString();
    EXPECT_EQ(Categories(), (QStringList{Creator("客户")}));
    // The bar is not rebuilt after a failed rename, so it cannot show a name that was not stored.
    EXPECT_TRUE(ts.dataHost.rebuilt.empty());
}

// The name of the pair becomes the end of each test's name, "private" or "file", so a failure
// shows which pair it belongs to.
INSTANTIATE_TEST_SUITE_P(Pairs, PrivateFileCategoriesTest, ::testing::ValuesIn(kPairs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
