// The list model under every list: its patch operations, its key lookup kept in step with the
// rows through inserts, updates, removals and new catalogue results (also with keys held twice),
// what its view shows, the patches of the main views on it, and the descriptions a catalogue row
// reads only when a row is taken, never for painting a list whose description column is hidden.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QRandomGenerator>

#include "app/globals.h"
#include "app/run_state.h"
#include "fake_views.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "browse/entry_keys.h"
#include "browse/query_list.h"
#include "db_settings.h"
#include "test_support.h"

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

// A hand-made snapshot: knowledge items W1..W30 (every third with a picture), company affairs
// with flags 0 and 1, phrases S1..S5; descriptions kept beside it, read through a counting reader.
struct CatalogueFixture {
    std::shared_ptr<CatalogueSnapshot> snapshot = std::make_shared<CatalogueSnapshot>();
    QHash<QString, QString> descriptions;  // key -> description
    int reads = 0;

    // idsInOrder false: the knowledge table's ids do not ascend (a file whose id is not its row id).
    explicit CatalogueFixture(bool idsInOrder = true)
    {
        std::vector<CatalogueEntry> knowledge, type, simple;
        for (int n = 1; n <= 30; ++n) {
            const int id = idsInOrder ? n : (n * 7) % 31;
            CatalogueEntry e;
            e.id = id;
            e.setName(QStringLiteral(" 知识%1 ").arg(id));
            e.hasPicture = id % 3 == 0;
            knowledge.push_back(e);
        }
        for (int id : {10, 11, 12}) {
            CatalogueEntry e;
            e.id = id;
            e.setName(QStringLiteral("事务%1").arg(id));
            e.setFlagText(id == 11 ? "1" : "0");
            type.push_back(e);
        }
        for (int id = 1; id <= 5; ++id) {
            CatalogueEntry e;
            e.id = id;
            e.setName(QStringLiteral("短语%1").arg(id));
            simple.push_back(e);
        }
        snapshot->m_tables[int(CatalogueTable::Knowledge)] =
            CatalogueRows::Make(std::move(knowledge));
        snapshot->m_tables[int(CatalogueTable::Type)] = CatalogueRows::Make(std::move(type));
        snapshot->m_tables[int(CatalogueTable::Simple)] =
            CatalogueRows::Make(std::move(simple));
        for (uint32_t i = 0; i < 30; ++i)
            descriptions.insert(CatalogueCell(*snapshot, Ref(QueryRowKind::Knowledge, i), 1),
                                QStringLiteral("描述%1").arg(snapshot->table(CatalogueTable::Knowledge)[i].id));
        for (uint32_t i = 0; i < 3; ++i)
            descriptions.insert(CatalogueCell(*snapshot, Ref(QueryRowKind::Affair, i), 1),
                                QStringLiteral("事务描述%1").arg(i));
    }
    static CatalogueRef Ref(QueryRowKind kind, uint32_t index) { return CatalogueRef::Make(kind, index, false); }
    CatalogueResult result(std::vector<CatalogueRef> refs) const { return {snapshot, std::move(refs)}; }
    // The full row as the program's reader gives it, counted.
    BrowseListModel::FullRowReader reader()
    {
        return [this](const CatalogueSnapshot& s, CatalogueRef ref) {
            ListRowData r = CatalogueRow(s, ref);
            if (CatalogueDescriptionNotHeld(ref)) {
                ++reads;
                r.description = descriptions.value(r.key);
            }
            return r;
        };
    }
    // Every ref of the snapshot, for drawing random results from.
    std::vector<CatalogueRef> all() const
    {
        std::vector<CatalogueRef> refs;
        for (uint32_t i = 0; i < 30; ++i)
            refs.push_back(Ref(QueryRowKind::Knowledge, i));
        for (uint32_t i = 0; i < 30; i += 4)  // the same rows with their titles trimmed
            refs.push_back(CatalogueRef::Make(QueryRowKind::Knowledge, i, true));
        for (uint32_t i = 0; i < 3; ++i)
            refs.push_back(Ref(QueryRowKind::Affair, i));
        for (uint32_t i = 0; i < 5; ++i)
            refs.push_back(Ref(QueryRowKind::Simple, i));
        return refs;
    }
};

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
    qvtest::DbConfig().SetText(SettingKey::Sort, "1");
    BrowseListModel model(kHeaders, {}, true);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A list never filled gets its first entry and a count row.
    AddListRow(&model, Row("W1"), qvtest::DbConfig().NewRowsAtEnd());
    EXPECT_EQ(Keys(model), (QStringList{"W1", "数量：1"}));
    model.setRows({Row("W1"), Row("W2"), Row("W3"), MakeCountRow(3)});

    // Sort "1" adds at the end (before the count row), any other Sort at the top.
    AddListRow(&model, Row("W4"), qvtest::DbConfig().NewRowsAtEnd());
    qvtest::DbConfig().SetText(SettingKey::Sort, "2");
    AddListRow(&model, Row("W0"), qvtest::DbConfig().NewRowsAtEnd());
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

static void KeyLookupInStep(bool idsInOrder)
{
    CatalogueFixture f(idsInOrder);
    BrowseListModel model(kHeaders, {}, true);
    model.setFullRowReader(f.reader());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    FakeList oracle(true);
    const std::vector<CatalogueRef> all = f.all();
    QStringList keys{"W999", "C010", "W01", ""};  // never present, near misses, the count row's
    for (CatalogueRef r : all)
        keys << CatalogueCell(*f.snapshot, r, 1);

    QRandomGenerator rng(11);
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const int n = oracle.rowCount();
        const int op = step % 25 == 0 ? 4 : int(rng.bounded(4));
        if (op == 4) {  // a new result: random rows, some twice
            std::vector<CatalogueRef> refs;
            for (int i = int(rng.bounded(20)); i > 0; --i)
                refs.push_back(all[rng.bounded(int(all.size()))]);
            oracle.rows.clear();
            for (CatalogueRef r : refs)
                oracle.rows.append(f.reader()(*f.snapshot, r));
            oracle.rows.append(MakeCountRow(int(refs.size())));
            model.setResult(f.result(std::move(refs)));
        } else if (op <= 1) {
            const ListRowData r = Row(keys.at(int(rng.bounded(keys.size()))), QString::number(step));
            const int at = 1 + int(rng.bounded(n + 1));
            model.insertRow(at, r);
            oracle.insertRow(at, r);
        } else if (op == 2 && n > 0) {
            const ListRowData r = Row(keys.at(int(rng.bounded(keys.size()))), QString::number(step));
            const int at = 1 + int(rng.bounded(n));
            model.setRow(at, r);
            oracle.setRow(at, r);
        } else if (n > 0) {
            const int at = 1 + int(rng.bounded(n));
            model.removeRow(at);
            oracle.removeRow(at);
        }
        ASSERT_EQ(model.rowCount(), oracle.rowCount());
        ExpectIndexMatchesScan(model, oracle, keys);
    }
    // Rows read back whole, the patched ones as given.
    for (int i = 1; i <= oracle.rowCount(); ++i) {
        EXPECT_EQ(model.row(i).key, oracle.row(i).key);
        EXPECT_EQ(model.row(i).description, oracle.row(i).description);
    }
}

TEST(ListModel, CatalogueResultsAndPatchesKeepTheKeyLookupInStep)
{
    // Results replace the rows (with a count row); patches add, change and remove rows of their
    // own among them; the lookup always gives the first row a plain scan finds, in a table read in
    // ascending id and in one in another order.
    for (const bool idsInOrder : {true, false}) {
        SCOPED_TRACE(idsInOrder ? "ids in order" : "ids out of order");
        KeyLookupInStep(idsInOrder);
    }
}

TEST(ListModel, MainViewPatchesOnACatalogueResult)
{
    qvtest::DbConfig().SetText(SettingKey::Sort, "1");
    CatalogueFixture f;
    BrowseListModel model(kHeaders, {}, true);
    model.setFullRowReader(f.reader());
    using K = QueryRowKind;
    model.setResult(f.result({f.Ref(K::Knowledge, 0), f.Ref(K::Affair, 1), f.Ref(K::Simple, 2)}));
    EXPECT_EQ(Keys(model), (QStringList{"W1", "C111", "S3", "数量：3"}));
    EXPECT_EQ(model.index(1, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));

    // A patch puts in or takes out its entry's row alone: the count row is rewritten in place, not
    // taken out and put in again (the views and the selection told of each, a shown list's rows
    // all laid out again after each removal).
    int removed = 0, inserted = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, [&] { ++removed; });
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, [&] { ++inserted; });
    AddListRow(&model, Row("W40"), qvtest::DbConfig().NewRowsAtEnd());
    EXPECT_EQ(std::pair(removed, inserted), std::pair(0, 1));
    EXPECT_TRUE(UpdateListRow(&model, "C111", Row("C011", "改过")));
    EXPECT_TRUE(RemoveListRow(&model, "W1"));
    EXPECT_EQ(std::pair(removed, inserted), std::pair(1, 1));
    EXPECT_FALSE(RemoveListRow(&model, "W1"));
    EXPECT_EQ(Keys(model), (QStringList{"C011", "S3", "W40", "数量：3"}));
    EXPECT_EQ(model.index(0, 2).data().toString(), QStringLiteral("改过"));
    EXPECT_EQ(FindListItemIndex("S3", &model, 0), 2);
    EXPECT_EQ(FindListItemIndex("C111", &model, 0), 0);

    // The next result shows its own rows only; the patched ones are gone with the old rows.
    model.setResult(f.result({f.Ref(K::Knowledge, 4)}));
    EXPECT_EQ(Keys(model), (QStringList{"W5", "数量：1"}));
    EXPECT_EQ(FindListItemIndex("W40", &model, 0), 0);
    EXPECT_EQ(FindListItemIndex("W5", &model, 0), 1);
}

TEST(ListModel, BarListShowsTheMainPicturesAsItsOwn)
{
    // The bar folds the main window's pictures 7..12 into its 1..6, for catalogue rows as shown
    // and as read; rows given by patches keep the icon they bring.
    CatalogueFixture f;
    QList<int> asked;
    BrowseListModel model(kHeaders, [&](int i) { asked << i; return QIcon(); }, false);
    model.setFullRowReader(f.reader());
    model.setIconFold(6);
    using K = QueryRowKind;
    model.setResult(f.result({f.Ref(K::Knowledge, 0), f.Ref(K::Knowledge, 2), f.Ref(K::Affair, 1)}));
    model.insertRow(4, [] { ListRowData r = Row("P1"); r.icon = 2; return r; }());
    for (int r = 0; r < model.rowCount(); ++r)
        model.index(r, 0).data(Qt::DecorationRole);
    EXPECT_EQ(asked, (QList<int>{kIconText - 6, kIconPicture - 6, kIconWeb - 6, 2}));
    EXPECT_EQ(model.row(2).icon, kIconPicture - 6);
}

TEST(ListModel, DescriptionsAreReadWhenARowIsTakenNotWhenTheListPaints)
{
    CatalogueFixture f;
    BrowseListView* view = CreateBrowseList(nullptr, "lvQuery", kHeaders, {});
    std::unique_ptr<BrowseListView> owner(view);
    BrowseListModel* model = view->listModel();
    model->setFullRowReader(f.reader());
    view->resize(500, 400);
    for (int c = 0; c < kHeaders.size(); ++c)
        view->header()->resizeSection(c, c == 3 ? 0 : 60);  // the description column hidden
    std::vector<CatalogueRef> refs = f.all();
    model->setResult(f.result(refs));

    view->grab();  // paints every row in view
    view->setCurrentRow(2);
    view->grab();
    // Lookups by key (also the count row's empty one) read nothing either.
    EXPECT_EQ(FindListItemIndex("W30", model, 0), 30);
    EXPECT_EQ(model->indexOfKey(""), model->rowCount());
    EXPECT_EQ(f.reads, 0);

    // Taking a row reads its description, once.
    RunState run;
    BrowseSelection sel;
    SelectListItem(run, sel, BrowseList::Query, *model, 2);
    EXPECT_EQ(f.reads, 1);
    EXPECT_EQ(sel.txtLvid, "W2");
    EXPECT_EQ(sel.txtLvDescribe, QStringLiteral("描述2"));

    // A shown description column reads each painted row once until the next result.
    view->header()->resizeSection(3, 80);
    view->grab();
    const int shownReads = f.reads;
    EXPECT_GT(shownReads, 1);
    EXPECT_EQ(model->index(0, 3).data().toString(), QStringLiteral("描述1"));
    view->grab();
    EXPECT_EQ(f.reads, shownReads);
}

// A large answer waits until the view's table of rows can take it: the memory the table grows
// into is made resident on a thread, so that the view lays the rows out without the page faults
// of a fresh table (one per 4 KB of about 40 bytes a row), and a later, larger answer has its
// memory made ready again; an answer the table already holds room for is shown at once.
TEST(ListModel, LargeAnswerLaidOutInMemoryMadeReadyAside)
{
    CatalogueFixture f;
    std::unique_ptr<BrowseListView> view(CreateBrowseList(nullptr, "lvQuery", kHeaders, {}));
    view->resize(300, 400);
    view->listModel()->setResult(f.result({CatalogueFixture::Ref(QueryRowKind::Knowledge, 0)}));
    view->doItemsLayout();
    for (const int rows : {150000, 400000}) {
        std::vector<CatalogueRef> refs;
        refs.reserve(size_t(rows) + 1);  // room for the count row
        for (int i = 0; i < rows; ++i)
            refs.push_back(CatalogueFixture::Ref(QueryRowKind::Knowledge, uint32_t(i % 30)));
        EXPECT_FALSE(view->RowTableReady(rows + 1)) << rows;
        view->WaitForRowTable(rows + 1);
        EXPECT_TRUE(view->RowTableReady(rows + 1)) << rows;
        const long before = qvtest::ThreadPageFaults();
        view->listModel()->setResult(f.result(std::move(refs)));
        view->doItemsLayout();
        const long faults = qvtest::ThreadPageFaults() - before;
        ASSERT_EQ(view->listModel()->rowCount(), rows + 1);
        EXPECT_EQ(view->rowAt(QPoint(5, 5)), 1);
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's allocator keeps a heap of its own
        EXPECT_LT(faults, long(rows) * 40 / 4096 / 4) << rows << " rows laid out in fresh memory";
#else
        (void)faults;
#endif
    }
    EXPECT_TRUE(view->RowTableReady(1000));
    EXPECT_TRUE(view->RowTableReady(400001));
}
