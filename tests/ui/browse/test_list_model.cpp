// The list model under every list: its patch operations, its key -> row hash kept in step with
// the rows through inserts, updates and removals (also with keys held twice), what its view
// shows, and the patches of the main views on it.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QRandomGenerator>

#include "app/globals.h"
#include "fake_views.h"
#include "ui/browse/list_model.h"

namespace {

const QStringList kHeaders{"", "编号", "标题", "描述", "标记", "网址"};

ListRowData Row(const QString& key, const QString& title = {})
{
    ListRowData r;
    r.key = key;
    r.title = title.isEmpty() ? key : title;
    return r;
}

QStringList Keys(const BrowseListModel& m)
{
    QStringList k;
    for (const ListRowData& r : m.rows())
        k << (r.isCountRow ? r.title : r.key);
    return k;
}

// The lookup every key must give: the first row holding it, by a plain scan of the rows.
void ExpectIndexMatchesScan(const BrowseListModel& m, const FakeList& oracle, const QStringList& keys)
{
    for (const QString& key : keys)
        ASSERT_EQ(m.indexOfKey(key), oracle.ListViewPatch::indexOfKey(key)) << key.toStdString();
}

}  // namespace

TEST(ListModel, KeyHashStaysInStepThroughInsertsUpdatesAndRemovals)
{
    BrowseListModel model(kHeaders, {}, false);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    FakeList oracle(false);
    // Few keys, so that rows share keys and the first of them must be found.
    QStringList keys;
    for (int i = 0; i < 12; ++i)
        keys << QStringLiteral("W%1").arg(i);
    keys << QString();  // a row without a key, like the count row

    QRandomGenerator rng(7);
    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE(step);
        const int n = oracle.rowCount();
        const int op = n == 0 ? 0 : int(rng.bounded(4));
        const ListRowData r = Row(keys.at(int(rng.bounded(keys.size()))), QString::number(step));
        if (op == 0 || op == 1) {  // insert anywhere, also at the end
            const int at = 1 + int(rng.bounded(n + 1));
            model.insertRow(at, r);
            oracle.insertRow(at, r);
        } else if (op == 2) {  // replace a row, its key may change
            const int at = 1 + int(rng.bounded(n));
            model.setRow(at, r);
            oracle.setRow(at, r);
        } else {
            const int at = 1 + int(rng.bounded(n));
            model.removeRow(at);
            oracle.removeRow(at);
        }
        ASSERT_EQ(model.rowCount(), oracle.rowCount());
        ExpectIndexMatchesScan(model, oracle, keys);
    }
    // A refill indexes the new rows only.
    model.setRows({Row("S1"), Row("S2"), Row("S1")});
    EXPECT_EQ(model.indexOfKey("S1"), 1);
    EXPECT_EQ(model.indexOfKey("S2"), 2);
    EXPECT_EQ(model.indexOfKey("W1"), 0);
}

TEST(ListModel, MainViewPatchesOnTheModel)
{
    g_Sort = "1";
    BrowseListModel model(kHeaders, {}, true);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A list never filled gets its first entry and a count row.
    AddListRow(&model, Row("W1"));
    EXPECT_EQ(Keys(model), (QStringList{"W1", "数量：1"}));
    model.setRows({Row("W1"), Row("W2"), Row("W3"), MakeCountRow(3)});

    // Sort "1" adds at the end (before the count row), any other Sort at the top.
    AddListRow(&model, Row("W4"));
    g_Sort = "2";
    AddListRow(&model, Row("W0"));
    EXPECT_EQ(Keys(model), (QStringList{"W0", "W1", "W2", "W3", "W4", "数量：5"}));
    EXPECT_EQ(FindListItemIndex("W3", &model, 0), 4);

    // Update by key (the key may change), remove by key, missing keys skipped.
    EXPECT_TRUE(UpdateListRow(&model, "W2", Row("W9", "新标题")));
    EXPECT_EQ(FindListItemIndex("W2", &model, 0), 0);
    EXPECT_EQ(FindListItemIndex("W9", &model, 0), 3);
    EXPECT_EQ(model.row(3).title, QStringLiteral("新标题"));
    EXPECT_TRUE(RemoveListRow(&model, "W0"));
    EXPECT_FALSE(RemoveListRow(&model, "W0"));
    EXPECT_FALSE(UpdateListRow(&model, "W77", Row("W78")));
    EXPECT_EQ(Keys(model), (QStringList{"W1", "W9", "W3", "W4", "数量：4"}));
    EXPECT_EQ(FindListItemIndex("W4", &model, 0), 4);

    // The count row is left out of a main list's lookups: an entry that sits in its place (a
    // list whose count row went missing) is not found there; the bar's mode scans every row.
    model.setRows({Row("W1"), Row("W2")});
    EXPECT_EQ(FindListItemIndex("W2", &model, 0), 0);
    EXPECT_EQ(FindListItemIndex("W2", &model, 1), 2);
    g_Sort.clear();
}

TEST(ListModel, ViewShowsIconTitleColourAndHeaders)
{
    int asked = 0;
    BrowseListView* view = CreateBrowseList(nullptr, "lvSimple", {"", "编号", "内容"}, [&](int index) {
        ++asked;
        QPixmap p(16, 16);
        p.fill(index == 7 ? Qt::red : Qt::blue);
        return QIcon(p);
    });
    std::unique_ptr<BrowseListView> owner(view);
    EXPECT_EQ(view->objectName(), "lvSimple");
    BrowseListModel* m = view->listModel();
    EXPECT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("内容"));

    ListRowData affair = Row("C01", "报销");
    affair.icon = 7;
    affair.description = "描述";
    affair.hasTitleColor = true;
    affair.titleColorBgr = 0x8000;
    m->setRows({affair, MakeCountRow(1)});
    // Column 0 shows only the icon; columns 1 and 2 the key and the title in its colour; the
    // description has no column in a three-column list.
    EXPECT_TRUE(m->index(0, 0).data(Qt::DisplayRole).toString().isEmpty());
    EXPECT_FALSE(m->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(m->index(0, 1).data().toString(), "C01");
    EXPECT_EQ(m->index(0, 2).data().toString(), QStringLiteral("报销"));
    EXPECT_EQ(m->index(0, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
    EXPECT_FALSE(m->index(0, 1).data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(m->index(0, 3).isValid());
    // The count row: no icon, "数量：" and its colour.
    EXPECT_TRUE(m->index(1, 0).data(Qt::DecorationRole).isNull());
    EXPECT_EQ(m->index(1, 2).data().toString(), QStringLiteral("数量：1"));
    EXPECT_EQ(m->index(1, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 78, 152));
    EXPECT_GT(asked, 0);
    EXPECT_FALSE(m->flags(m->index(0, 2)).testFlag(Qt::ItemIsEditable));

    view->setCurrentRow(2);
    EXPECT_EQ(view->currentRow(), 2);
    m->setRows({});
    EXPECT_EQ(view->currentRow(), 0);
}
