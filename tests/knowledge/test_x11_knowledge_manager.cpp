// The knowledge manager on a real X display with openbox, opened through the program's opener
// table as the management menu opens it, worked with the real pointer and keys: a right click on
// a row selects it without loading it, so "删除" removes the row that was loaded; a left click on
// a row's "常用" cell switches the item's flag in the database, the cell and the main views'
// common node; with "查询" ticked, what the user types into the title searches the list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <map>

#include "app/globals.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "knowledge/frm_knowledge.h"
#include "knowledge/knowledge_fixture.h"
#include "platform/x11_desktop.h"
#include "test_services.h"
#include "test_wait.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/common/limited_edit.h"
#include "program/view_windows.h"
#include "x11_tools.h"
#include "db_settings.h"

namespace {

using qvtest::ClickAt;
using qvtest::Xdo;

class KnowledgeManagerX11 : public KnowledgeDbTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        g_UserName = "tester";
        g_UserGrade = 1;
        g_MaxPicMB = 1;
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        ts.run.subWindowOpen = false;
        KnowledgeDbTest::SetUp();
        const qint64 digital = InsertRowShared("type", {{"name", "数码"}, {"itemid", 2}});
        const qint64 phone = InsertRowShared("goods", {{"name", "手机"}, {"typeid", digital}});
        int serial = 0;
        for (const char* name : {"Apple", "Apricot", "Banana", "Grape"})
            ids[name] = InsertRowShared("knowledge", {{"name", name}, {"description", "d"}, {"typeid", digital},
                                                      {"goodsid", phone}, {"commonflag", 0}, {"serialnum", ++serial}});
        ts.services.desktop = &desktop;
        tree.nodes = {{"I1", "", "常用", 1, ""}};
        ts.views.tree = &tree;
    }

    // The row of item `id` in the manager's list, -1 when it is not listed.
    int RowOf(qint64 id) const
    {
        const std::optional<ManagerRow> row = manager->RowById(QString::number(id));
        if (!row)
            return -1;
        BrowseListModel* model = manager->ListView1()->listModel();
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->index(i, 1).data().toString() == QString::number(id))
                return i;
        return -1;
    }
    // The screen point in the middle of the cell of item `id` in column `column`; nothing while
    // the row is not shown.
    std::optional<QPoint> CellPoint(qint64 id, int column) const
    {
        const int row = RowOf(id);
        if (row < 0)
            return std::nullopt;
        BrowseListView* list = manager->ListView1();
        const QRect r = list->visualRect(list->listModel()->index(row, column));
        if (r.isEmpty())
            return std::nullopt;
        return list->viewport()->mapToGlobal(r.center());
    }
    void ClickCell(qint64 id, int column, int button)
    {
        std::optional<QPoint> at;
        QV_WAIT_FOR((at = CellPoint(id, column)).has_value(), "the row of item " + std::to_string(id));
        ASSERT_TRUE(Xdo({"mousemove", "--sync", qvtest::N(at->x()), qvtest::N(at->y()), "click", qvtest::N(button)}));
    }
    QStringList Titles() const
    {
        QStringList t;
        for (const QSqlRecord& r : QueryRowsShared("select name from knowledge order by id"))
            t << r.value(0).toString();
        return t;
    }
    QStringList ListedTitles() const
    {
        QStringList t;
        BrowseListModel* model = manager->ListView1()->listModel();
        for (int i = 0; i < model->rowCount(); ++i)
            t << model->index(i, 2).data().toString();
        return t;
    }
    int CommonFlag(qint64 id) const { return CountShared("select commonflag from knowledge where id=?", {id}); }
    bool HasCommonNode(qint64 id) const { return tree.keys().contains("C" + QString::number(id)); }
    bool InPlace()
    {
        QRect frame, client;
        return qvtest::CaughtUpWithServer() && desktop.WindowRect(manager->winId(), &frame, &client) &&
               frame == manager->frameGeometry();
    }

    // The user's steps, run inside the manager's modal loop.
    void Work()
    {
        QV_WAIT_FOR(manager->windowHandle() && manager->windowHandle()->isExposed() && InPlace(),
                    "the manager on the screen where the window manager put it");
        QV_WAIT_FOR(ListedTitles() == QStringList({"Apple", "Apricot", "Banana", "Grape"}), "the filled list");
        const int common = kKnowledgeCommonSubItem;
        const qint64 apple = ids["Apple"], banana = ids["Banana"];

        // A left click loads; a right click only selects; "删除" removes the loaded row.
        ASSERT_NO_FATAL_FAILURE(ClickCell(apple, 2, 1));
        QV_WAIT_FOR(manager->LoadedId() == apple, "Apple loaded by the left click");
        ASSERT_NO_FATAL_FAILURE(ClickCell(banana, 2, 3));
        QV_WAIT_FOR(manager->CurrentRow() && manager->CurrentRow()->key == QString::number(banana),
                    "Banana selected by the right click");
        EXPECT_EQ(manager->LoadedId(), apple);
        EXPECT_EQ(manager->fields().txtCaption()->text(), "Apple");
        ASSERT_TRUE(ClickAt(manager->findChild<XPCmdButton*>("btnKnowledgeDel")));
        QV_WAIT_FOR(RowOf(apple) < 0, "the loaded row removed from the list; messages: " +
                                           ts.messages.messages.join('|').toStdString());
        EXPECT_EQ(Titles(), QStringList({"Apricot", "Banana", "Grape"}));
        EXPECT_GE(RowOf(banana), 0);
        EXPECT_EQ(manager->LoadedId(), 0);
        EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join('|').toStdString();

        // The "常用" cell: on, then off again.
        struct Switch {
            int flag;
            const char* text;
            int colour;
        };
        for (const Switch& s : {Switch{1, "是", kCommonYesColorBgr}, Switch{0, "否", kCommonNoColorBgr}}) {
            SCOPED_TRACE(s.text);
            ASSERT_NO_FATAL_FAILURE(ClickCell(banana, common, 1));
            QV_WAIT_FOR(CommonFlag(banana) == s.flag, "the flag written");
            const std::optional<ManagerRow> row = manager->RowById(QString::number(banana));
            ASSERT_TRUE(row);
            EXPECT_EQ(row->cell(common), QString::fromUtf8(s.text));
            EXPECT_EQ(row->colors.value(common), s.colour);
            EXPECT_EQ(HasCommonNode(banana), s.flag == 1);
        }

        // The live search: "查询" ticked with a click, the title typed.
        XPCheckBox* chkQuery = manager->findChild<XPCheckBox*>("chkQuery");
        ASSERT_TRUE(ClickAt(chkQuery));
        QV_WAIT_FOR(chkQuery->Value() == 1, "查询 ticked");
        LimitedLineEdit* title = manager->fields().txtCaption();
        ASSERT_TRUE(ClickAt(title));
        QV_WAIT_FOR(title->hasFocus(), "the title box focused by the click");
        ASSERT_TRUE(Xdo({"key", "--clearmodifiers", "ctrl+a", "BackSpace"}));
        QV_WAIT_FOR(title->text().isEmpty() && ListedTitles().size() == 3, "the title emptied, every item listed");
        ASSERT_TRUE(Xdo({"type", "--delay", "30", "ap"}));
        QV_WAIT_FOR(ListedTitles() == QStringList({"Apricot", "Grape"}), "the items with \"ap\"");
        ASSERT_TRUE(Xdo({"type", "--delay", "30", "r"}));
        QV_WAIT_FOR(ListedTitles() == QStringList({"Apricot"}), "the items with \"apr\"");
        EXPECT_EQ(manager->LoadedId(), 0);
        worked = true;
    }

    qv::X11Desktop desktop;
    qvtest::TestServices ts{{QStringLiteral("yes")}};
    FakeTree tree;
    std::map<std::string, qint64> ids;
    frmKnowledge* manager = nullptr;
    bool worked = false;
};

TEST_F(KnowledgeManagerX11, RightClickDeleteCommonCellAndLiveSearch)
{
    QTimer::singleShot(0, [this] {
        const bool shown = qvtest::WaitUntil([this] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* w = qobject_cast<frmKnowledge*>(top); w && w->isVisible())
                    manager = w;
            return manager != nullptr;
        });
        if (shown) {
            Work();
            manager->close();
        }
    });
    // As the management menu opens it: returns when the window has closed.
    ASSERT_TRUE(ProgramDataWindowOpeners().Open(QStringLiteral("frmKnowledge"), ts.services));
    EXPECT_NE(manager, nullptr);
    EXPECT_TRUE(worked);
    EXPECT_FALSE(ts.run.subWindowOpen);
}

}  // namespace
