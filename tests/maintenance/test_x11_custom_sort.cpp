// The custom sort-order editor as a user reaches it on a real X display with openbox: the manage
// menu's "自定义排序" picked with the real pointer opens it; a right click on a big category lists
// its items, a palette number travels through the real clipboard into the clicked "序号" cells,
// the "序号" header numbers the rows and "保存" writes them. Opened and saved without a click on
// the tree, the editor works on the common list and saves exactly the numbers it shows.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTreeWidget>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "maintenance/frm_custom_sort.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/main/jc_button.h"
#include "x11_menu_steps.h"
#include "db_settings.h"
#include "shared_text.h"

namespace {

using qvtest::Step;

class CustomSortX11 : public qvtest::MenuX11Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadProgramSettings());
        ts.config.SetText(SettingKey::QueryBarShowFlag, "0");
        g_UserGrade = 1;
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        ts.config.SetText(SettingKey::CustomSortInitialize, "0");
        big = InsertRowShared("type", {{"name", "数码"}, {"itemid", 2}});
        for (const char* name : {"保修", "退货", "发票"})
            items << InsertRowShared("knowledge", {{"name", name}, {"typeid", big}, {"bigserialnum", 9}});
        for (const char* name : {"问候", "致谢", "道别"})
            common << InsertRowShared("knowledge", {{"name", name}, {"commonflag", 1}, {"commonserialnum", 9}});
        WireMenus();
        ASSERT_NO_FATAL_FAILURE(OpenMain());
        QV_WAIT_FOR(InPlace(*w), "the main window where the window manager put it");
    }
    static QPoint Centre(QWidget* widget, const QRect& r) { return widget->mapToGlobal(r.center()); }
    static QString Number(frmCustomSort* f, int row) { return f->Rows().value(row - 1).number; }
    // The manage menu's "自定义排序" picked with the real pointer; `work` runs in the open editor,
    // which is closed afterwards if it is still open.
    void ThroughMenu(const std::function<void(frmCustomSort*)>& work);
    QPoint Cell(frmCustomSort* f, int row, int column)
    {
        BrowseListView* list = f->ListView1();
        return Centre(list->viewport(), list->visualRect(list->listModel()->index(row - 1, column - 1)));
    }
    // What the user does in the open editor.
    void Work(frmCustomSort* f);
    void NumberCommonRows(frmCustomSort* f);
    // The common rows' numbers in the database and in the list, in the order of `common`.
    QStringList CommonNumbers() const;
    static QStringList ShownNumbers(frmCustomSort* f);
    bool worked = false;

    qint64 big = 0;
    QList<qint64> items, common;
};

void CustomSortX11::ThroughMenu(const std::function<void(frmCustomSort*)>& work)
{
    JcButton* manage = w->Button("btnManage");
    Step pick([this] { return Showing("mnuManage"); }, [this] { PickItem("mnuManageCustomSort"); }, "the manage menu");
    Step open(
        [&] {
            auto* f = Shown<frmCustomSort>();
            return f && InPlace(*f);
        },
        [&] {
            auto* f = Shown<frmCustomSort>();
            work(f);
            if (f->isVisible())
                f->close();  // the window must end for the test to end
        },
        "the sort editor opened by the manage menu");
    ASSERT_TRUE(Click(manage->mapToGlobal(manage->rect().center()), 1));
    QV_WAIT_FOR(pick.done() && open.done() && AllClosed(), "the sort editor worked and closed");
}

TEST_F(CustomSortX11, OpenedFromTheManageMenuNumbersAndSavesABigCategory)
{
    ASSERT_NO_FATAL_FAILURE(ThroughMenu([this](frmCustomSort* f) { Work(f); }));
    EXPECT_TRUE(worked);
    for (int i = 0; i < items.size(); ++i)
        EXPECT_EQ(qvtest::SharedText("select bigserialnum from knowledge where id=?", {items[i]}), QString::number(i + 1));
}

void CustomSortX11::Work(frmCustomSort* f)
{
    // A right click on the big category lists its items.
    QTreeWidget* tree = f->TreeView1();
    tree->expandAll();
    QTreeWidgetItem* node = f->Node("T" + QString::number(big));
    ASSERT_NE(node, nullptr);
    tree->scrollToItem(node);
    QV_WAIT_FOR(!tree->visualItemRect(node).isEmpty(), "the big category's node on the screen");
    ASSERT_TRUE(Click(Centre(tree->viewport(), tree->visualItemRect(node)), 3));
    QV_WAIT_FOR(f->SortScopeKey() == "RT" + QString::number(big) && f->Rows().size() == 3,
                "the items of the big category listed");

    // The palette's "7" onto the clipboard, then into the second row's "序号" cell.
    QLabel* seven = f->lblNum(6);
    ASSERT_TRUE(Click(seven->mapToGlobal(seven->rect().center()), 1));
    QV_WAIT_FOR(desktop.ClipboardText() == "pelqo7", "the palette's number on the clipboard");
    BrowseListView* list = f->ListView1();
    ASSERT_TRUE(Click(Cell(f, 2, 3), 1));
    QV_WAIT_FOR(Number(f, 2) == "7", "the number in the clicked cell");
    EXPECT_EQ(Number(f, 1), "9");

    // The picture of the editor as the user sees it.
    if (qEnvironmentVariableIsSet("QV_SHOT_DIR")) {
        list->viewport()->repaint();
        QV_WAIT_FOR(qvtest::CaughtUpWithServer(), "the list painted on the screen");
        const QImage shot = QGuiApplication::primaryScreen()
                                ->grabWindow(0, f->x(), f->y(), f->width(), f->height())
                                .toImage();
        EXPECT_TRUE(shot.save(qvtest::ShotDir() + "/custom_sort.png"));
    }

    // The "序号" header numbers the rows 1..3; "保存" writes them.
    QHeaderView* header = list->header();
    const QRect section(header->sectionViewportPosition(2), 0, header->sectionSize(2), header->height());
    ASSERT_TRUE(Click(Centre(header->viewport(), section), 1));
    QV_WAIT_FOR(Number(f, 3) == "3", "the rows numbered by the header");
    ASSERT_TRUE(Click(f->btnSave()->mapToGlobal(f->btnSave()->rect().center()), 1));
    QV_WAIT_FOR(ts.messages.messages.contains("保存成功!"), "the save confirmed");
    ASSERT_TRUE(Click(f->btnClose()->mapToGlobal(f->btnClose()->rect().center()), 1));
    QV_WAIT_FOR(!f->isVisible(), "the editor closed by 关闭");
    worked = true;
}

TEST_F(CustomSortX11, TheCommonListShownAtOpeningSavesTheNumbersItShows)
{
    ASSERT_NO_FATAL_FAILURE(ThroughMenu([this](frmCustomSort* f) { NumberCommonRows(f); }));
    EXPECT_TRUE(worked);
}

QStringList CustomSortX11::CommonNumbers() const
{
    QStringList out;
    for (const qint64 id : common)
        out << qvtest::SharedText("select commonserialnum from knowledge where id=?", {id});
    return out;
}

QStringList CustomSortX11::ShownNumbers(frmCustomSort* f)
{
    QStringList out;
    for (const qvsort::SortRow& r : f->Rows())
        out << r.number;
    return out;
}

void CustomSortX11::NumberCommonRows(frmCustomSort* f)
{
    // No node is clicked: the editor lists the common list.
    ASSERT_EQ(f->SortScopeKey(), "I1");
    QV_WAIT_FOR(f->Rows().size() == 3, "the common list listed at opening");
    // "1" into the first row's "序号" cell, "2" into the second's.
    for (int row : {1, 2}) {
        QLabel* label = f->lblNum(row - 1);
        ASSERT_TRUE(Click(label->mapToGlobal(label->rect().center()), 1));
        QV_WAIT_FOR(desktop.ClipboardText() == "pelqo" + QString::number(row), "the palette's number on the clipboard");
        ASSERT_TRUE(Click(Cell(f, row, 3), 1));
        QV_WAIT_FOR(Number(f, row) == QString::number(row), "the number in the clicked cell");
    }
    ASSERT_TRUE(Click(f->btnSave()->mapToGlobal(f->btnSave()->rect().center()), 1));
    QV_WAIT_FOR(ts.messages.messages.count("保存成功!") == 1, "the save confirmed");
    EXPECT_EQ(CommonNumbers(), (QStringList{"1", "2", "9"}));
    // The list keeps what it showed.
    QV_WAIT_FOR(f->btnSave()->isEnabled(), "the save over");
    EXPECT_EQ(f->SortScopeKey(), "I1");
    EXPECT_EQ(ShownNumbers(f), (QStringList{"1", "2", "9"}));

    // "清除序号" gives the focus to the tree; the cleared numbers stay and are saved.
    ASSERT_TRUE(Click(f->btnClear()->mapToGlobal(f->btnClear()->rect().center()), 1));
    QV_WAIT_FOR(ShownNumbers(f) == (QStringList{"0", "0", "0"}) && f->TreeView1()->hasFocus(),
                "the numbers cleared and the tree focused by 清除序号");
    ASSERT_TRUE(Click(f->btnSave()->mapToGlobal(f->btnSave()->rect().center()), 1));
    QV_WAIT_FOR(ts.messages.messages.count("保存成功!") == 2, "the second save confirmed");
    EXPECT_EQ(CommonNumbers(), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(ShownNumbers(f), (QStringList{"0", "0", "0"}));
    ASSERT_TRUE(Click(f->btnClose()->mapToGlobal(f->btnClose()->rect().center()), 1));
    QV_WAIT_FOR(!f->isVisible(), "the editor closed by 关闭");
    worked = true;
}

}  // namespace
