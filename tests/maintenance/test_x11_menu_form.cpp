// The menu form on a real X display with openbox, over the real main window and the program's
// host of the commands, worked with the real pointer: a left click on the management button and a
// click on "知识库" open the knowledge manager through the opener table; a right click on a
// knowledge node of the tree and on a query-list row pops their menus with the items of the
// node or row, switched on and off for the user's grade, and the item clicked in the popup runs
// its command with its name once the popup has closed.
#include <gtest/gtest.h>

#include <QTreeView>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "data/database.h"
#include "knowledge/frm_knowledge.h"
#include "ui/browse/browse_panels.h"
#include "ui/browse/knowledge_tree.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/main/jc_button.h"
#include "x11_menu_steps.h"
#include "db_settings.h"
#include "tree_nodes.h"

namespace {

using qvtest::Step;

class MenuFormX11 : public qvtest::MenuX11Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadProgramSettings());
        ts.config.SetText(SettingKey::QueryBarShowFlag, "0");
        ts.run.subWindowOpen = false;
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        big = InsertRowShared("type", {{"name", "数码"}, {"itemid", 2}, {"flag", 0}});
        small = InsertRowShared("goods", {{"name", "手机"}, {"typeid", big}});
        item = InsertRowShared("knowledge",
                               {{"name", "保修"}, {"description", "一年"}, {"typeid", big}, {"goodsid", small}});
        WireMenus();
        form.SetCommandRunner([this](const QString& name, MenuCommandContext& ctx) {
            ran << name + " " + ctx.sel.txtKey.trimmed() + " " + ctx.sel.txtLvid.trimmed();
            return false;
        });
        ASSERT_NO_FATAL_FAILURE(OpenMain());
        QV_WAIT_FOR(InPlace(*w), "the main window where the window manager put it");
    }

    QStringList ran;
    qint64 big = 0, small = 0, item = 0;
};

TEST_F(MenuFormX11, ManageButtonAndKnowledgeItemOpenTheKnowledgeManager)
{
    JcButton* manage = w->Button("btnManage");
    ASSERT_NE(manage, nullptr);
    QPoint menuAt;
    bool managerSeen = false;
    bool edgeTimerDuringMenu = true;
    Step chooseKnowledge([this] { return Showing("mnuManage"); },
                         [&] {
                             menuAt = form.Menu("mnuManage")->pos();
                             edgeTimerDuringMenu = w->tmrPos()->isActive();
                             EXPECT_EQ(Items("mnuManage").size(), 24);
                             PickItem("mnuManageKnowledge");
                         },
                         "the management menu");
    Step closeManager(
        [] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (qobject_cast<frmKnowledge*>(top) && top->isVisible() && top->windowHandle()->isExposed())
                    return true;
            return false;
        },
        [&] {
            managerSeen = true;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (qobject_cast<frmKnowledge*>(top))
                    top->close();
        },
        "the knowledge manager on the screen");
    ASSERT_TRUE(Click(manage->mapToGlobal(manage->rect().center()), 1));
    QV_WAIT_FOR(managerSeen && NoPopup() && !ts.run.subWindowOpen && QApplication::activeModalWidget() == nullptr,
                "the knowledge manager opened from the menu and closed");
    // The menu opened at the button's lower-left corner.
    EXPECT_EQ(menuAt, manage->mapToGlobal(QPoint(0, manage->height())));
    EXPECT_EQ(ran, QStringList{"mnuManageKnowledge  "});
    // The screen-edge timer was off while the menu was open, and runs again.
    EXPECT_FALSE(edgeTimerDuringMenu);
    EXPECT_TRUE(w->tmrPos()->isActive());
}

// A right click on a knowledge node after a left click selected it, for a manager and for an
// ordinary user: the node's items, the grade's items off, and the chosen item's command.
TEST_F(MenuFormX11, TreeNodeMenuUnderTheRealPointer)
{
    w->TabStrip1_Click(1);
    QTreeView* tree = w->TreeView1();
    tree->expandAll();
    qvtest::TreeNode node = nullptr;
    for (const qvtest::TreeNode& it : qvtest::AllNodes(tree))
        if (TreeItemData(it).key == "K" + QString::number(item))
            node = it;
    ASSERT_NE(node, nullptr);
    qvtest::ScrollToNode(tree, node);
    const QString key = "K" + QString::number(item);
    struct Case {
        int16_t grade;
        QStringList items;
    };
    const Case cases[] = {
        {1,
         {"mnuRightView 查看", "mnuRight_separator1", "mnuRightCopyPic(off) 复制图片",
          "mnuRightCopyPicFile(off) 复制文件", "mnuRight_separator2", "mnuRightAdd 新增知识", "mnuRightEdit 编辑知识",
          "mnuRightDel 删除知识", "mnuRight_separator4", "mnuRightSendCommon 移入常用"}},
        {0,
         {"mnuRightView 查看", "mnuRight_separator1", "mnuRightCopyPic(off) 复制图片",
          "mnuRightCopyPicFile(off) 复制文件", "mnuRight_separator2", "mnuRightAdd(off) 新增知识",
          "mnuRightEdit(off) 编辑知识", "mnuRightDel(off) 删除知识", "mnuRight_separator4",
          "mnuRightSendCommon(off) 移入常用"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grade);
        g_UserGrade = c.grade;
        ran.clear();
        const QPoint at = tree->viewport()->mapToGlobal(qvtest::NodeRect(tree, node).center());
        // The right click only once the left one has been handled whole: the tree's release
        // handler reads the button last pressed.
        w->Selection().txtKey.clear();
        ASSERT_TRUE(Click(at, 1));
        QV_WAIT_FOR(w->Selection().txtKey == key && qvtest::CaughtUpWithServer(), "the node selected by the left click");
        QStringList shown;
        Step choose([this] { return Showing("mnuRight"); },
                    [&] {
                        shown = Items("mnuRight");
                        PickItem("mnuRightView");
                    },
                    "the tree's menu");
        ASSERT_TRUE(Click(at, 3));
        QV_WAIT_FOR(choose.done() && NoPopup() && !ran.isEmpty(), "the chosen item's command");
        EXPECT_EQ(shown, c.items);
        EXPECT_EQ(ran, QStringList{"mnuRightView " + key + " "});
    }
}

// A right click on a query-list row: the knowledge row's menu, Edit and Delete off for an
// ordinary user; a click on a switched-off item leaves the menu open and runs nothing.
TEST_F(MenuFormX11, QueryRowMenuUnderTheRealPointer)
{
    g_UserGrade = 0;
    w->TabStrip1_Click(2);
    w->Panels()->btnFull_Click();
    BrowseListView* list = w->List("lvQuery");
    const QString key = "W" + QString::number(item);
    int row = -1;
    QV_WAIT_FOR(([&] {
                    for (int i = 1; i <= list->listModel()->rowCount(); ++i)
                        if (list->listModel()->row(i).key == key)
                            row = i;
                    return row > 0;
                }()),
                "the knowledge row in the query list");
    list->scrollTo(list->listModel()->index(row - 1, 2));
    const QRect r = list->visualRect(list->listModel()->index(row - 1, 2));
    ASSERT_FALSE(r.isEmpty());
    const QPoint at = list->viewport()->mapToGlobal(r.center());
    ASSERT_TRUE(Click(at, 1));
    QV_WAIT_FOR(w->Selection().txtLvid == key && qvtest::CaughtUpWithServer(), "the row selected by the left click");
    QStringList shown;
    bool offClicked = false;
    Step clickOff([this] { return Showing("mnuRightQuery"); },
                  [&] {
                      shown = Items("mnuRightQuery");
                      offClicked = ClickItem("mnuRightQueryDel");
                  },
                  "the query list's menu");
    // The switched-off item kept the menu open: the user then chooses "查看".
    Step chooseView([&] { return clickOff.done() && qvtest::CaughtUpWithServer() && Showing("mnuRightQuery"); },
                    [&] { PickItem("mnuRightQueryView"); }, "the menu still open");
    ASSERT_TRUE(Click(at, 3));
    QV_WAIT_FOR(chooseView.done() && NoPopup() && !ran.isEmpty(), "the chosen item's command");
    EXPECT_TRUE(offClicked);
    EXPECT_EQ(shown, (QStringList{"mnuRightQueryView 查看", "mnuRightQuery_separator1",
                                  "mnuRightQueryCopyPic(off) 复制图片", "mnuRightQueryCopyPicFile(off) 复制文件",
                                  "mnuRightQuery_separator2", "mnuRightQueryEdit(off) 编辑知识",
                                  "mnuRightQueryDel(off) 删除知识"}));
    EXPECT_EQ(ran, QStringList{"mnuRightQueryView  " + key});
}

}  // namespace
