// The content picker on a fixture database with the test services: the opening fill with the
// row's ids ticked, "确定" in list order and its limit, the count row, typing and "查询" with the
// categories, the hot-key window's content click, and the locked columns.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "data/database.h"
#include "settings/frm_hot_key.h"
#include "settings/frm_select_content.h"
#include "test_services.h"
#include "test_support.h"
#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QStyleOptionViewItem>

#include "test_wait.h"
#include "ui/browse/list_view.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_fixture.h"

#include "qstring_print.h"
#include "db_settings.h"

namespace {

class PickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::LoadMainSettings(ts.config);
        qvtest::DbConfig().SetText(SettingKey::Sort, "2");  // newest first: id 12 is listed before id 7
        ts.config.SetText(SettingKey::DefaultShowHotKeyContent, "1");
        EnsureDatabases();
        DbSession db = OpenSharedDb();
        big = db.insertRow("type", {{"name", "家电"}, {"itemid", 2}});
        db.insertRow("type", {{"name", "服装"}, {"itemid", 2}});
        small = db.insertRow("goods", {{"name", "冰箱"}, {"typeid", big}});
        for (int i = 1; i <= 14; ++i) {
            const QString name = i == 3 ? QStringLiteral("It's 100% 冰箱保修") : QStringLiteral("条目%1").arg(i);
            // Items past the first four are in no category: their category columns are left out.
            DbValues row{{"name", "  " + name + " "},
                         {"pycode", i == 3 ? "ISBXBX" : "TM"},
                         {"description", "d"},
                         {"commonflag", i == 7 ? 1 : 0}};
            if (i <= 4)
                row.append({"typeid", big});
            if (i <= 2)
                row.append({"goodsid", small});
            db.insertRow("knowledge", row);
        }
        target.setText("12,7");
    }
    std::unique_ptr<frmSelectContent> Open()
    {
        auto w = std::make_unique<frmSelectContent>(ts.services, &target);
        w->Load();
        return w;
    }
    // Column c (1-based) of list row r (1-based) as shown.
    static QString Cell(frmSelectContent& w, int r, int c)
    {
        return w.Model()->index(r - 1, c - 1).data().toString();
    }
    static QStringList Ids(frmSelectContent& w)
    {
        QStringList ids;
        for (int r = 1; r <= w.Model()->rowCount(); ++r)
            ids << Cell(w, r, 1);
        return ids;
    }

    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    QLineEdit target;
    qint64 big = 0, small = 0;
};

TEST_F(PickerTest, OpensWithTheRowsIdsTickedAndWritesThemBackInListOrder)
{
    auto w = Open();
    EXPECT_EQ(w->windowTitle(), "选择热键内容");
    ASSERT_EQ(w->Model()->rowCount(), 15);
    EXPECT_EQ(Ids(*w).mid(0, 3), (QStringList{"14", "13", "12"}));
    // Columns: id, trimmed title, categories, common in its colour; the count row last.
    EXPECT_EQ(Cell(*w, 12, 2), "It's 100% 冰箱保修");
    EXPECT_EQ(Cell(*w, 12, 3), "家电");
    EXPECT_EQ(Cell(*w, 14, 4), "冰箱");
    EXPECT_EQ(Cell(*w, 8, 5), "是");
    EXPECT_EQ(Cell(*w, 1, 5), "否");
    EXPECT_EQ(w->Model()->index(7, 4).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0x80, 0));
    EXPECT_EQ(Cell(*w, 15, 1), "");
    EXPECT_EQ(Cell(*w, 15, 2), "数量：14");
    EXPECT_EQ(w->TickedIds(), (QList<qint64>{12, 7}));
    // The count row can never be ticked.
    EXPECT_FALSE(w->Model()->setData(w->Model()->index(14, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(w->Model()->flags(w->Model()->index(14, 0)).testFlag(Qt::ItemIsUserCheckable));
    w->show();
    w->btnComfirm_Click();
    EXPECT_EQ(target.text(), "12,7");
    EXPECT_FALSE(w->isVisible());

    qvtest::DbConfig().SetText(SettingKey::Sort, "1");
    target.setText("12,7,99");  // 99 is not listed: dropped
    w = Open();
    w->btnComfirm_Click();
    EXPECT_EQ(target.text(), "7,12");
}

// The list of every item comes from what the program holds (the catalogue, read aside in short
// parts), never from a read of the whole table on a connection of the window's: such a read holds
// the shared file for as long as it runs, and every other workstation's commit waits for it.
// Only the category box opens the file.
TEST_F(PickerTest, TheListComesFromWhatTheProgramHolds)
{
    const auto opensWith = [&](const char* show, int* rows) {
        ts.config.SetText(SettingKey::DefaultShowHotKeyContent, show);
        const int before = DbOpenCount(DbKind::Shared);
        auto w = Open();
        *rows = w->Model()->rowCount();
        return DbOpenCount(DbKind::Shared) - before;
    };
    int listed = 0, shown = 0;
    const int withoutList = opensWith("0", &listed);
    EXPECT_EQ(opensWith("1", &shown), withoutList);
    EXPECT_EQ(shown, 15);  // 14 items and the count row
}

TEST_F(PickerTest, AtMostTenTicks)
{
    target.clear();
    auto w = Open();
    w->show();
    for (int r = 0; r < 11; ++r)
        ASSERT_TRUE(w->Model()->setData(w->Model()->index(r, 0), Qt::Checked, Qt::CheckStateRole));
    w->btnComfirm_Click();
    EXPECT_EQ(ts.messages.messages, QStringList{"最多只能选10条数据!"});
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(target.text(), "");
    EXPECT_EQ(w->TickedIds().size(), 11);
    w->Model()->SetTicked(10, false);
    w->btnComfirm_Click();
    EXPECT_EQ(target.text(), "14,13,12,11,10,9,8,7,6,5");
}

TEST_F(PickerTest, TypingAndQueryFillTheListWithoutTheirTicks)
{
    auto w = Open();
    struct Step {
        const char* name;
        std::function<void(frmSelectContent&)> act;
        QStringList ids;  // without the count row
    };
    const Step steps[] = {
        {"a quote and % typed", [](frmSelectContent& p) { p.txtTitle()->setText("It's 100%"); }, {"3"}},
        {"pinyin initials typed", [](frmSelectContent& p) { p.txtTitle()->setText("bx"); }, {"3"}},
        {"a literal _", [](frmSelectContent& p) { p.txtTitle()->setText("_"); }, {}},
        {"query: the title only by name",
         [](frmSelectContent& p) {
             p.txtTitle()->setText("bx");
             p.btnQuery_Click();
         },
         {}},
        {"query by big category",
         [](frmSelectContent& p) {
             p.txtTitle()->clear();
             p.cbGoodsType()->setCurrentIndex(p.cbGoodsType()->findText("家电"));
             p.btnQuery_Click();
         },
         {"4", "3", "2", "1"}},
        {"query by small category",
         [](frmSelectContent& p) {
             p.cbGoods()->setCurrentIndex(1);
             p.btnQuery_Click();
         },
         {"2", "1"}},
        {"typing ignores the categories", [](frmSelectContent& p) { p.txtTitle()->setText("条目1"); },
         {"14", "13", "12", "11", "10", "1"}},
        {"query with the prompt text", [](frmSelectContent& p) {
             p.txtTitle()->setText("请输入标题");
             p.cbGoodsType()->setCurrentIndex(0);
             p.btnQuery_Click();
         },
         {"14", "13", "12", "11", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act(*w);
        QStringList ids = Ids(*w);
        ASSERT_FALSE(ids.isEmpty());
        EXPECT_EQ(ids.takeLast(), "");
        EXPECT_EQ(ids, s.ids);
        EXPECT_TRUE(w->TickedIds().isEmpty());
        EXPECT_TRUE(ts.messages.messages.isEmpty());
    }
    EXPECT_EQ(w->txtGoodsTypeid()->text(), "");
    EXPECT_FALSE(w->cbGoods()->isEnabled());
    EXPECT_EQ(w->cbGoods()->count(), 1);
    // After a query that finds nothing: only the count row, "数量：0".
    w->txtTitle()->setText("没有这样的标题");
    EXPECT_EQ(Cell(*w, 1, 2), "数量：0");
    w->btnComfirm_Click();
    EXPECT_EQ(target.text(), "");
}

TEST_F(PickerTest, AnEmptyOpeningConfirmsNothingUntilAQuery)
{
    ts.config.SetText(SettingKey::DefaultShowHotKeyContent, "0");
    auto w = Open();
    w->show();
    EXPECT_EQ(w->Model()->rowCount(), 0);
    w->btnComfirm_Click();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(target.text(), "12,7");
    w->btnQuery_Click();
    w->btnComfirm_Click();
    EXPECT_EQ(target.text(), "");
}

TEST_F(PickerTest, IdAndCommonColumnsKeepTheirWidth)
{
    auto w = Open();
    for (int column = 1; column <= 5; ++column)
        EXPECT_EQ(w->ListView1_HeaderEvent(4, column), column == 1 || column == 5) << column;
    EXPECT_FALSE(w->ListView1_HeaderEvent(5, 1));
    EXPECT_EQ(w->ListView1()->header()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(w->ListView1()->header()->sectionResizeMode(1), QHeaderView::Interactive);
}

// A seven-digit id (a folder of a million items) shows whole beside its tick box: "编号" takes the
// room it needs from "知识标题", and the columns together stay as wide as before.
TEST_F(PickerTest, TheIdColumnFitsSevenDigitIds)
{
    auto narrow = Open();
    QHeaderView* before = narrow->ListView1()->header();
    int widthBefore = 0;
    for (int c = 0; c < 5; ++c)
        widthBefore += before->sectionSize(c);
    ExecuteSharedSql("insert into knowledge (id, name, description, typeid, goodsid, commonflag) "
                     "values (?, ?, ?, 0, 0, 0)",
                     {9999999, "七位", "d"});
    auto w = Open();
    BrowseListView* list = w->ListView1();
    ASSERT_EQ(Cell(*w, 1, 1), "9999999");
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.font = list->font();
    option.fontMetrics = QFontMetrics(option.font);
    const QModelIndex idCell = w->Model()->index(0, 0);
    const int needed = list->itemDelegateForColumn(0)->sizeHint(option, idCell).width();
    QHeaderView* header = list->header();
    EXPECT_GE(header->sectionSize(0), needed);
    int widthAfter = 0;
    for (int c = 0; c < 5; ++c)
        widthAfter += header->sectionSize(c);
    EXPECT_EQ(widthAfter, widthBefore);
}

TEST_F(PickerTest, TheHotKeyWindowsContentClickOpensThePickerForItsRow)
{
    frmMain main(ts.services);
    ts.dataHost.main = &main;
    ts.dataHost.mainHost = &main;
    ts.config.SetHotKeyContent(4, "7");
    DataWindowOpeners openers;
    QPointer<frmHotKey> hotKeys = frmHotKey::Show(ts.services, openers);
    // While the modal picker runs its own loop: tick row 1 (id 14) besides 7, and confirm.
    QPointer<frmSelectContent> seen;
    QTimer act;
    QObject::connect(&act, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<frmSelectContent*>(top); p && p->isVisible()) {
                act.stop();
                seen = p;
                EXPECT_EQ(hotKeys->PickerRow(), 4);
                EXPECT_EQ(p->TickedIds(), QList<qint64>{7});
                p->Model()->SetTicked(0, true);
                p->btnComfirm_Click();
                return;
            }
    });
    act.start(5);
    QTest::mouseClick(hotKeys->T(4), Qt::LeftButton);
    EXPECT_FALSE(act.isActive()) << "the picker was seen";
    EXPECT_EQ(hotKeys->T(4)->text(), "14,7");
    EXPECT_EQ(ts.config.HotKeyContent(4), "7");  // nothing is saved before the hot-key window's save
    delete hotKeys.data();
}

}  // namespace
