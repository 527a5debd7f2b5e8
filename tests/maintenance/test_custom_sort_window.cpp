// The custom sort-order editor frmCustomSort on a fixture database pair and the test services:
// what it shows at open, scopes chosen by the buttons pressed on the tree, numbers from the
// palette and the box through the clipboard into the "序号" cells, the header clicks, clearing,
// saving (refused cells named by row, "保存成功!" after the commit), the tooltip, and errors.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "app/globals.h"
#include "controls/cls_tooltip.h"
#include "controls/kind_pictures.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "locked_opening.h"
#include "maintenance/frm_custom_sort.h"
#include "data/own_connection.h"
#include "test_services.h"
#include "test_support.h"
#include "test_wait.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"

#include "qstring_print.h"
#include "db_settings.h"
#include "shared_text.h"

namespace {

using qvsort::SortRow;

class CustomSortWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        ts.config.SetText(SettingKey::WinToolTip, "1");
        ts.config.SetText(SettingKey::CustomSortInitialize, "0");
        EnsureDatabases();
        big = InsertRowShared("type", {{"name", "数码"}, {"itemid", 2}});
        phones = InsertRowShared("goods", {{"name", "手机"}, {"typeid", big}});
        // Knowledge ids 1..10 of the big category; 2 and 10 are common.
        // Items past the third are in no small category: their goodsid is left out.
        for (int i = 1; i <= 10; ++i) {
            DbValues row{{"name", QString("k%1").arg(i)},
                         {"typeid", big},
                         {"commonflag", i == 2 || i == 10 ? 1 : 0},
                         {"bigserialnum", 50 + i},
                         {"commonserialnum", 50 + i}};
            if (i <= 3)
                row.append({"goodsid", phones});
            ids << InsertRowShared("knowledge", row);
        }
    }
    void TearDown() override
    {
        w.reset();
        EXPECT_FALSE(IsDatabaseOpen(DbKind::Shared) || IsDatabaseOpen(DbKind::Personal));
    }
    frmCustomSort& Open()
    {
        w = std::make_unique<frmCustomSort>(ts.services);
        w->Load();
        return *w;
    }
    QStringList Column(int cell) const
    {
        QStringList out;
        for (const SortRow& r : w->Rows())
            out << (cell == 1 ? r.id : cell == 2 ? r.name : r.number);
        return out;
    }
    // A click of `button` on the node, as a user chooses it.
    void ClickNode(const QString& key, Qt::MouseButton button)
    {
        QTreeWidget* tree = w->TreeView1();
        QTreeWidgetItem* node = w->Node(key);
        ASSERT_NE(node, nullptr) << key.toStdString();
        tree->expandAll();
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), button, {}, tree->visualItemRect(node).center());
    }
    // The centre of a cell (row 1-based, column 1..3).
    QPoint Cell(int row, int column) const
    {
        BrowseListView* list = w->ListView1();
        return list->visualRect(list->listModel()->index(row - 1, column - 1)).center();
    }
    void ClickCell(int row, int column)
    {
        QTest::mouseClick(w->ListView1()->viewport(), Qt::LeftButton, {}, Cell(row, column));
    }
    void ClickHeader(int column)
    {
        QHeaderView* h = w->ListView1()->header();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column - 1) + h->sectionSize(column - 1) / 2, h->height() / 2));
    }
    static void Click(XPCmdButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); }
    static QString Id(qint64 id) { return QString::number(id); }

    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    std::unique_ptr<frmCustomSort> w;
    qint64 big = 0, phones = 0;
    QList<qint64> ids;
};

TEST_F(CustomSortWindowTest, OpensOnTheCommonListWithTheTreeOfScopes)
{
    frmCustomSort& f = Open();
    EXPECT_TRUE(ts.run.subWindowOpen);
    EXPECT_EQ(f.windowTitle(), "自定义排序");
    EXPECT_EQ(f.SortScopeKey(), "I1");
    EXPECT_EQ(Column(1), (QStringList{Id(ids[1]), Id(ids[9])}));
    EXPECT_EQ(Column(3), (QStringList{"52", "60"}));
    EXPECT_EQ(f.lblCount()->text(), "2");
    EXPECT_EQ(f.ListView1()->listModel()->headers(), (QStringList{"编号", "名称", "序号"}));
    EXPECT_TRUE(f.ListView1()->isColumnHidden(0));
    QStringList roots;
    for (int i = 0; i < f.TreeView1()->topLevelItemCount(); ++i)
        roots << f.TreeView1()->topLevelItem(i)->data(0, Qt::UserRole + 1).toString();
    EXPECT_EQ(roots, (QStringList{"I1", "I2", "I3", "I4", "S", "F", "L", "P"}));
    // The roots of the phrases, files, tools and private items show their kinds' pictures.
    const char* const pictures[] = {"imgCommon", "imgKnowledge", "imgHome",  "imgExpress",
                                    "imgSimple", "imgFile",      "imgTools", "imgPersonal"};
    for (int i = 0; i < roots.size(); ++i)
        EXPECT_EQ(f.TreeView1()->topLevelItem(i)->icon(0).pixmap(16, 16).toImage(),
                  qvskin::KindPicture(pictures[i], 16).toImage())
            << roots[i].toStdString();
    EXPECT_EQ(f.Node("G" + Id(phones))->parent(), f.Node("T" + Id(big)));
    EXPECT_EQ(f.TreeView1()->currentItem(), nullptr);
    f.close();
    EXPECT_FALSE(ts.run.subWindowOpen);
}

// The button last pressed on the tree picks the category or the item scope.
TEST_F(CustomSortWindowTest, TheButtonPressedOnTheTreeChoosesTheScope)
{
    frmCustomSort& f = Open();
    // Chosen before any press (by the keyboard): the item scope.
    f.TreeView1()->setCurrentItem(f.Node("T" + Id(big)));
    EXPECT_EQ(f.SortScopeKey(), "RT" + Id(big));
    EXPECT_EQ(f.lblCount()->text(), "10");
    const struct {
        QString node;
        Qt::MouseButton button;
        QString key;
        int rows;
    } cases[] = {
        {"T" + Id(big), Qt::LeftButton, "T" + Id(big), 1},
        {"T" + Id(big), Qt::RightButton, "RT" + Id(big), 10},
        {"G" + Id(phones), Qt::RightButton, "G" + Id(phones), 3},
        {"I2", Qt::LeftButton, "I2", 1},
        {"I2", Qt::RightButton, "RI2", 10},
        {"I1", Qt::RightButton, "I1", 2},
        {"S", Qt::LeftButton, "S", 0},
        {"P", Qt::RightButton, "RP", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        ClickNode(c.node, c.button);
        EXPECT_EQ(f.SortScopeKey(), c.key);
        EXPECT_EQ(f.lblCount()->text(), QString::number(c.rows));
    }
    // The middle button is remembered but chooses nothing by itself.
    ClickNode("T" + Id(big), Qt::MiddleButton);
    EXPECT_EQ(f.TreeButton(), qvsort::kTreeMiddle);
    EXPECT_EQ(f.SortScopeKey(), "RP");
}

// Numbers travel through the clipboard as "pelqo" and the number; only a "序号" cell takes one.
TEST_F(CustomSortWindowTest, PickedNumbersGoIntoTheClickedNumberCells)
{
    frmCustomSort& f = Open();
    ClickNode("T" + Id(big), Qt::RightButton);
    QTest::mouseClick(f.lblNum(4), Qt::LeftButton);
    EXPECT_EQ(ts.desktop.clipboardText, "pelqo5");
    ClickCell(2, 3);
    ClickCell(3, 2);  // the name: nothing
    ClickCell(4, 3);
    EXPECT_EQ(Column(3).mid(0, 5), (QStringList{"51", "5", "53", "5", "55"}));

    QTest::keyClicks(f.txtNum(), "1a2-");
    EXPECT_EQ(f.txtNum()->text(), "12");
    Click(f.btnCopy());
    EXPECT_EQ(ts.desktop.clipboardText, "pelqo12");
    ClickCell(1, 3);
    EXPECT_EQ(Column(3).first(), "12");

    // Another program's text is no number.
    ts.desktop.SetClipboardText("hello 7");
    ClickCell(1, 3);
    EXPECT_EQ(Column(3).first(), "12");

    // "复制" with an empty box only moves the focus there.
    f.show();
    f.activateWindow();
    f.txtNum()->clear();
    f.TreeView1()->setFocus();
    Click(f.btnCopy());
    EXPECT_EQ(ts.desktop.clipboardText, "hello 7");
    EXPECT_EQ(f.focusWidget(), f.txtNum());
}

// Six- and seven-digit numbers show whole in the "序号" column, read or picked.
TEST_F(CustomSortWindowTest, LongNumbersShowWholeInTheNumberColumn)
{
    InsertRowShared("knowledge", {{"name", "k11"}, {"typeid", big}, {"commonflag", 1}, {"commonserialnum", 100000}});
    frmCustomSort& f = Open();
    f.show();
    BrowseListView* list = f.ListView1();
    auto expectWhole = [&](int row) {
        const QModelIndex cell = list->listModel()->index(row - 1, 2);
        EXPECT_GE(list->header()->sectionSize(2), list->sizeHintForIndex(cell).width())
            << cell.data().toString().toStdString();
        EXPECT_LE(list->header()->length(), list->viewport()->width());
    };
    ASSERT_EQ(Column(3).last(), "100000");
    expectWhole(3);
    ts.desktop.SetClipboardText("pelqo1234567");
    ClickCell(1, 3);
    ASSERT_EQ(Column(3).first(), "1234567");
    expectWhole(1);
}

// A cell holding only what followed "pelqo" (here nothing) is named by its row and nothing is
// saved; a valid list saves after the commit and says so.
TEST_F(CustomSortWindowTest, SaveRefusesABadCellByRowAndConfirmsAfterTheCommit)
{
    frmCustomSort& f = Open();
    ClickNode("T" + Id(big), Qt::RightButton);
    ts.desktop.SetClipboardText("pelqo");
    ClickCell(3, 3);
    EXPECT_EQ(Column(3).at(2), "");
    Click(f.btnSave());
    ASSERT_EQ(ts.messages.messages.size(), 1);
    EXPECT_EQ(ts.messages.messages.first(), "第3行“k3”的序号不是0到2147483647之间的整数，没有保存任何序号!");
    EXPECT_EQ(f.ListView1()->currentRow(), 3);
    EXPECT_EQ(CountShared("select count(0) from knowledge where bigserialnum>50"), 10);

    ClickHeader(3);
    Click(f.btnSave());
    EXPECT_EQ(ts.messages.messages.last(), "保存成功!");
    EXPECT_EQ(CountShared("select count(0) from knowledge where bigserialnum=id-?", {ids[0] - 1}), 10);

    // Clearing writes zeros once saved; an empty list saves nothing and says nothing.
    Click(f.btnClear());
    EXPECT_EQ(Column(3), QStringList(10, "0"));
    EXPECT_EQ(CountShared("select count(0) from knowledge where bigserialnum=0"), 0);
    Click(f.btnSave());
    EXPECT_EQ(CountShared("select count(0) from knowledge where bigserialnum=0"), 10);
    ClickNode("S", Qt::LeftButton);
    const qsizetype shown = ts.messages.messages.size();
    Click(f.btnSave());
    EXPECT_EQ(ts.messages.messages.size(), shown);
}

// The header: "名称" flips the name order, "序号" numbers the rows as they stand (ids compared as
// numbers until a name sort), asking first when CustomSortInitialize is "1".
TEST_F(CustomSortWindowTest, HeaderClicksSortAndRenumber)
{
    qvtest::DbConfig().SetText(SettingKey::Sort, "2");  // the list comes with the highest id first
    Open();
    ClickNode("T" + Id(big), Qt::RightButton);
    ASSERT_EQ(Column(1).first(), Id(ids[9]));
    ts.config.SetText(SettingKey::CustomSortInitialize, "1");
    ClickHeader(3);  // answered "no": sorted by id, numbers kept
    EXPECT_EQ(ts.messages.questions, QStringList{"您确认要初始化序号吗?"});
    EXPECT_EQ(Column(1).mid(0, 2), (QStringList{Id(ids[0]), Id(ids[1])}));
    EXPECT_EQ(Column(1).last(), Id(ids[9]));
    EXPECT_EQ(Column(3).first(), "51");
    ts.messages.answer("yes");
    ClickHeader(3);
    EXPECT_EQ(Column(3), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));

    ClickHeader(2);  // first click: names descending
    EXPECT_EQ(Column(2).mid(0, 3), (QStringList{"k9", "k8", "k7"}));
    ClickHeader(2);
    EXPECT_EQ(Column(2).mid(0, 3), (QStringList{"k1", "k10", "k2"}));
    ts.config.SetText(SettingKey::CustomSortInitialize, "0");
    ClickHeader(3);
    EXPECT_EQ(Column(2).mid(0, 2), (QStringList{"k1", "k10"}));
    EXPECT_EQ(Column(3).mid(0, 2), (QStringList{"1", "2"}));
    EXPECT_EQ(ts.messages.questions.size(), 2);
}

TEST_F(CustomSortWindowTest, LongNamesShowATooltip)
{
    const qint64 longId = InsertRowShared(
        "knowledge", {{"name", QString(80, QChar(u'长'))}, {"commonflag", 1}, {"commonserialnum", 0}});
    Q_UNUSED(longId);
    frmCustomSort& f = Open();
    f.show();
    ASSERT_EQ(Column(2).last(), QString(80, QChar(u'长')));
    const struct {
        const char* winToolTip;
        int row;
        int column;
        bool shown;
    } cases[] = {
        {"1", 3, 2, true}, {"1", 2, 2, false}, {"1", 3, 3, false}, {"0", 3, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.winToolTip << " row " << c.row << " column " << c.column);
        f.Tooltip()->Destroy();
        ts.config.SetText(SettingKey::WinToolTip, c.winToolTip);
        f.ListView1_MouseMove(Cell(c.row, c.column));
        EXPECT_EQ(f.Tooltip()->IsAttached(), c.shown);
        if (c.shown) {
            EXPECT_EQ(f.Tooltip()->TipText(), Column(2).last());
        }
    }
}

// A list that cannot be read is reported in the program's error format and leaves the list empty
// and the database closed.
TEST_F(CustomSortWindowTest, AFailedReadIsReportedAndClosesTheDatabase)
{
    frmCustomSort& f = Open();
    ExecuteSharedSql("drop table simpletype");
    ClickNode("S", Qt::LeftButton);
    ASSERT_EQ(ts.messages.messages.size(), 1);
    EXPECT_TRUE(ts.messages.messages.first().startsWith("错误号为：")) << ts.messages.messages.first().toStdString();
    EXPECT_EQ(f.lblCount()->text(), "0");
    EXPECT_FALSE(IsDatabaseOpen(DbKind::Shared));
}

// A scope of many rows is read on a thread of its own while the window's thread turns its loop
// (a call queued to it between two parts of the read is handled), and listed once read whole.
TEST_F(CustomSortWindowTest, AScopeIsReadAsideWhileTheWindowAnswers)
{
    frmCustomSort& f = Open();
    ExecuteSharedSql("update knowledge set goodsid=0");
    ExecuteSharedSql("insert into knowledge (name, goodsid, littleserialnum) select 'm' || x, ?, x from (with "
                     "recursive n(x) as (select 1 union all select x + 1 from n where x < 9000) select x from n)",
                     {phones});
    std::atomic<bool> handled{false}, handledDuringRead{false};
    std::atomic<int> parts{0};
    g_rowsInPartsPartEnded = [&] {
        if (parts++ != 0)
            return;
        // A call queued to the window's thread now is handled before the read goes on.
        QMetaObject::invokeMethod(qApp, [&] { handled = true; }, Qt::QueuedConnection);
        handledDuringRead = qvtest::WaitHoldingEvents([&] { return handled.load(); });
    };
    ClickNode(QString("G%1").arg(phones), Qt::LeftButton);
    g_rowsInPartsPartEnded = {};
    EXPECT_GE(parts.load(), 2);
    EXPECT_TRUE(handledDuringRead) << "the window's thread stood still while the list was read";
    EXPECT_TRUE(ts.messages.messages.isEmpty());
    EXPECT_EQ(f.lblCount()->text(), "9000");
    EXPECT_EQ(Column(2).mid(0, 2), (QStringList{"m1", "m2"}));
}

// A save compares the cells with the numbers as read: with nothing changed it writes nothing; one
// cell changed writes that row only, on a thread of its own while the window's thread turns its
// loop (a call queued to it while the part is written is handled), and what it saved is what the
// next save compares with.
TEST_F(CustomSortWindowTest, ASaveWritesTheChangedRowsAsideWhileTheWindowAnswers)
{
    frmCustomSort& f = Open();
    ClickNode("T" + Id(big), Qt::RightButton);
    std::atomic<int> parts{0};
    std::atomic<bool> handled{false}, handledDuringSave{false};
    qvsort::g_sortSavePartEnded = [&] {
        if (parts++ != 0)
            return;
        QMetaObject::invokeMethod(qApp, [&] { handled = true; }, Qt::QueuedConnection);
        handledDuringSave = qvtest::WaitHoldingEvents([&] { return handled.load(); });
    };
    const auto logged = [] { return CountShared("select count(0) from rowchanges where tbl='knowledge'"); };
    const int before = logged();
    Click(f.btnSave());
    EXPECT_EQ(parts.load(), 0);
    ts.desktop.SetClipboardText("pelqo77");
    ClickCell(4, 3);
    Click(f.btnSave());
    EXPECT_EQ(parts.load(), 1);
    EXPECT_TRUE(handledDuringSave) << "the window's thread stood still while the numbers were written";
    EXPECT_EQ(logged() - before, 1);
    EXPECT_EQ(qvtest::SharedText("select bigserialnum from knowledge where id=?", {ids[3]}), "77");
    Click(f.btnSave());
    EXPECT_EQ(parts.load(), 1);
    qvsort::g_sortSavePartEnded = {};
    EXPECT_EQ(ts.messages.messages, QStringList(3, "保存成功!"));
}

// The editor opened under another workstation's lock stays closed, as the managers do (not open
// with an empty tree); a lock that ends during the opening's wait is waited for aside.
TEST_F(CustomSortWindowTest, OpenedUnderALockItStaysClosedAndWaitsAsideForAShortOne)
{
    w = std::make_unique<frmCustomSort>(ts.services);
    qvtest::ExpectClosedUnderALockThenOpen(*w, ts);
    EXPECT_NE(w->Node("I1"), nullptr);
    EXPECT_EQ(ts.messages.messages.size(), 0);
    w = std::make_unique<frmCustomSort>(ts.services);
    ts.run.subWindowOpen = false;
    qvtest::ExpectOpensOnceALockEndsDuringItsWait(*w, ts);
    EXPECT_NE(w->Node("I1"), nullptr);
}

}  // namespace
