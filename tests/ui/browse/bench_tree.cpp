// The knowledge tree of a large knowledge base: 20,000 knowledge items in 200 small categories
// (20 big ones), every 50th also common, and a few affairs and courier links. Measures building
// the nodes from a catalogue snapshot, filling the tree widget with them (shown, with nothing
// and with everything expanded at start), and for comparison the statement-built tree with its
// fill on the same entries in a database. At 200,000 and 1,000,000 rows: the whole tree put in in
// parts, 刷新, nodes added and removed, and 删除知识 from the tree and from the query list beside it.
#include <QElapsedTimer>
#include <QListWidget>
#include <QThread>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <vector>

#include "app/globals.h"
#include "bench_support.h"
#include "browse/tree_model.h"
#include "db_settings.h"
#include "test_support.h"
#include "tree_by_statements.h"
#include "ui/browse/big_database.h"
#include "ui/browse/knowledge_tree.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "browse/main_views.h"
#include "tree_nodes.h"

namespace {

CatalogueEntry Row(int64_t id, const QString& name)
{
    CatalogueEntry e;
    e.id = id;
    e.setName(name, name.toLower());
    return e;
}

std::shared_ptr<const CatalogueSnapshot> BigSnapshot()
{
    static std::shared_ptr<const CatalogueSnapshot> made = [] {
        auto items = std::make_shared<std::vector<CatalogueEntry>>();
        auto types = std::make_shared<std::vector<CatalogueEntry>>();
        auto goods = std::make_shared<std::vector<CatalogueEntry>>();
        auto knowledge = std::make_shared<std::vector<CatalogueEntry>>();
        const char* roots[] = {"常用列表", "产品知识", "公司事务", "快递查询"};
        for (int i = 0; i < 4; ++i)
            items->push_back(Row(i + 1, QString::fromUtf8(roots[i])));
        int64_t item = 0;
        for (int b = 0; b < 20; ++b) {
            CatalogueEntry big = Row(int64_t(types->size()) + 1, QStringLiteral("大类%1").arg(b));
            big.typeId = SqlValue::Integer(2);
            big.flag = SqlValue::Integer(0);
            big.setFlagText("0");
            types->push_back(big);
            for (int g = 0; g < 10; ++g) {
                CatalogueEntry small = Row(int64_t(goods->size()) + 1, QStringLiteral("小类%1-%2").arg(b).arg(g));
                small.typeId = SqlValue::Integer(big.id);
                goods->push_back(small);
                for (int k = 0; k < 100; ++k, ++item) {
                    CatalogueEntry e = Row(item + 1, QStringLiteral("知识条目 %1 保修说明").arg(item));
                    e.goodsId = SqlValue::Integer(small.id);
                    e.typeId = SqlValue::Integer(big.id);
                    e.flag = SqlValue::Integer(item % 50 == 0 ? 1 : 0);
                    e.littleSerial = SqlValue::Integer(k);
                    e.hasPicture = item % 10 == 0;
                    knowledge->push_back(e);
                }
            }
        }
        for (int a = 0; a < 20; ++a) {
            CatalogueEntry t = Row(int64_t(types->size()) + 1, QStringLiteral("事务%1").arg(a));
            t.typeId = SqlValue::Integer(3 + a % 2);
            t.flag = SqlValue::Integer(a % 3 == 0);
            t.setFlagText(a % 3 == 0 ? "1" : "0");
            t.setUrl(QStringLiteral("http://example.invalid/%1").arg(a));
            types->push_back(t);
        }
        auto s = std::make_shared<CatalogueSnapshot>();
        s->m_tables[int(CatalogueTable::Item)] = CatalogueRows::Make(std::move(*items));
        s->m_tables[int(CatalogueTable::Type)] = CatalogueRows::Make(std::move(*types));
        s->m_tables[int(CatalogueTable::Goods)] = CatalogueRows::Make(std::move(*goods));
        s->m_tables[int(CatalogueTable::Knowledge)] = CatalogueRows::Make(std::move(*knowledge));
        return s;
    }();
    return made;
}

// The settings the tree is read with.
Settings& TreeSettings()
{
    static Settings settings;
    return settings;
}

void SetExpansion(bool on)
{
    for (SettingKey key : {SettingKey::StartCommon, SettingKey::StartProductKnowledge, SettingKey::StartGoodsType,
                           SettingKey::StartProduct, SettingKey::StartCompanyAffairs, SettingKey::StartExpress})
        TreeSettings().SetText(key, on ? "1" : "0");
}

void TreeNodesFromSnapshot(benchmark::State& state)
{
    qvtest::DbConfig().SetText(SettingKey::Sort, "1");
    SetExpansion(false);
    const auto snapshot = BigSnapshot();
    int nodes = 0;
    for (auto _ : state)
        nodes = BuildKnowledgeTree(*snapshot, TreeSettings()).size();
    state.counters["nodes"] = nodes;
}
BENCHMARK(TreeNodesFromSnapshot)->Unit(benchmark::kMillisecond)->Iterations(20);

// Nodes and fill together, as LoadTree does once the catalogue is current; arg 1: everything
// expanded at start.
void TreeFromSnapshotAndFill(benchmark::State& state)
{
    qvtest::DbConfig().SetText(SettingKey::Sort, "1");
    SetExpansion(state.range(0) != 0);
    const auto snapshot = BigSnapshot();
    KnowledgeTree tree;
    tree.resize(260, 700);
    tree.show();
    qsizetype built = 0;
    for (auto _ : state) {
        const QList<TreeNodeData> nodes = BuildKnowledgeTree(*snapshot, TreeSettings());
        built = nodes.size();
        FillKnowledgeTree(&tree, nodes, {});
        QCoreApplication::processEvents();  // the layout and paint the fill leads to
    }
    const int shown = qvtest::NodeCount(&tree);
    state.counters["nodes"] = shown;
    if (!qvtest::CheckAnswer(built > 0 && shown == built, QStringLiteral("the tree from the snapshot"),
                             QStringLiteral("%1 nodes in the tree of %2 made").arg(shown).arg(built)))
        state.SkipWithError("the tree holds other nodes than were made");
}
BENCHMARK(TreeFromSnapshotAndFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

// The fill alone into a new shown tree (as at start), the nodes made beforehand.
void TreeFillOnly(benchmark::State& state)
{
    qvtest::DbConfig().SetText(SettingKey::Sort, "1");
    SetExpansion(state.range(0) != 0);
    const auto nodes = BuildKnowledgeTree(*BigSnapshot(), TreeSettings());
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<KnowledgeTree>();
        tree->resize(260, 700);
        tree->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        FillKnowledgeTree(tree.get(), nodes, {});
        QCoreApplication::processEvents();
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(TreeFillOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

// The heap a tree keeps per node: the heap in use once a shown tree holds the nodes (made, filled
// and laid out, the list they were made into let go), less the heap in use before, over the
// number of nodes; beside it the floor, a QListWidget of the same titles measured alike. Goal:
// within 1.15 times the floor.
void TreeHeapPerNode(benchmark::State& state)
{
    qvtest::DbConfig().SetText(SettingKey::Sort, "1");
    SetExpansion(false);
    const auto snapshot = BigSnapshot();
    const auto heapInUse = [] {
        QCoreApplication::processEvents();  // what the fill let go aside is gone
        const struct mallinfo2 m = mallinfo2();
        return double(m.uordblks + m.hblkhd);  // large blocks are mapped apart
    };
    // The titles the floor is given, made first: in use through both figures, counted in neither.
    QStringList titles;
    for (const TreeNodeData& n : BuildKnowledgeTree(*snapshot, TreeSettings()))
        titles << n.text;
    double perNode = 0, floorPerItem = 0;
    qsizetype count = 0;
    for (auto _ : state) {
        auto tree = std::make_unique<KnowledgeTree>();
        tree->resize(260, 700);
        tree->show();
        const double before = heapInUse();
        {
            const auto nodes = BuildKnowledgeTree(*snapshot, TreeSettings());
            count = nodes.size();
            FillKnowledgeTree(tree.get(), nodes, {});
        }
        tree->doItemsLayout();
        perNode = count > 0 ? (heapInUse() - before) / double(count) : 0;
        tree.reset();
        QListWidget list;
        list.resize(260, 700);
        list.show();
        const double listBefore = heapInUse();
        list.addItems(titles);
        list.doItemsLayout();
        floorPerItem = titles.isEmpty() ? 0 : (heapInUse() - listBefore) / double(titles.size());
    }
    state.counters["nodes"] = double(count);
    state.counters["heap_bytes_per_node"] = perNode;
    state.counters["floor_bytes_per_item"] = floorPerItem;
    qvtest::ReportRatio(QStringLiteral("tree heap per node (%1 nodes), floor a QListWidget of the titles").arg(count),
                        perNode > 0 ? perNode : -1, floorPerItem, 1.15, "bytes");
}
BENCHMARK(TreeHeapPerNode)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same entries read by the statements (one per category) and filled: the tree as it was.
void TreeByStatementsAndFill(benchmark::State& state)
{
    Db();
    qvtest::DbConfig().SetText(SettingKey::Sort, "1");
    SetExpansion(false);
    KnowledgeTree tree;
    tree.resize(260, 700);
    tree.show();
    for (auto _ : state) {
        FillKnowledgeTree(&tree, BuildKnowledgeTreeByStatements(TreeSettings()), {});
        QCoreApplication::processEvents();
    }
}
BENCHMARK(TreeByStatementsAndFill)->Unit(benchmark::kMillisecond)->Iterations(5);

// A tree of `knowledge` rows: 100 big categories of 10 small ones each under 产品知识, after
// 常用列表; the categories expanded or not.
QList<TreeNodeData> LargeKnowledgeTree(int knowledge, bool categoriesExpanded)
{
    QList<TreeNodeData> nodes;
    auto add = [&](QString key, QString parent, QString text, bool expanded) {
        nodes.append(TreeNodeData{std::move(key), std::move(parent), std::move(text), 0, {}, expanded});
    };
    add("I1", "", "常用列表", true);
    add("I2", "", "产品知识", true);
    int k = 0;
    for (int t = 0; t < 100; ++t) {
        add(QString("T2%1").arg(t), "I2", QString("大类%1").arg(t), categoriesExpanded);
        for (int g = 0; g < 10; ++g) {
            const QString small = QString("G%1").arg(t * 10 + g);
            add(small, QString("T2%1").arg(t), QString("小类%1").arg(g), categoriesExpanded);
            for (int i = 0; i < knowledge / 1000; ++i, ++k)
                add(QString("K%1").arg(k + 1), small, QString("知识条目 %1 保修说明").arg(k), false);
        }
    }
    return nodes;
}

// The whole of a tree of `arg` knowledge rows (everything expanded: 100 big categories of 10
// small ones each, and two small roots) made aside and put in a shown tree in place of its first
// rows, as the window takes it: the longest single turn (a step, or the layout and paint that
// follow it), the number of steps that found the tree still being made, and the whole time.
void TreeFillInParts(benchmark::State& state)
{
    const int knowledge = int(state.range(0));
    QList<TreeNodeData> nodes = LargeKnowledgeTree(knowledge, true);
    auto add = [&](QString key, QString parent, QString text, bool expanded) {
        nodes.append(TreeNodeData{std::move(key), std::move(parent), std::move(text), 0, {}, expanded});
    };
    add("I3", "", "公司事务", true);
    for (int t = 0; t < 6; ++t)
        add(QString("T3%1").arg(t), "I3", QString("事务%1").arg(t), false);
    add("I4", "", "快递查询", true);
    for (int t = 0; t < 6; ++t)
        add(QString("T4%1").arg(t), "I4", QString("快递%1").arg(t), false);
    double worstMs = 0, worstPartMs = 0, worstEventsMs = 0, refillMs = 0;
    int parts = 0;
    for (auto _ : state) {
        KnowledgeTree tree;
        tree.resize(260, 700);
        tree.show();
        QCoreApplication::processEvents();
        FillKnowledgeTree(&tree, nodes.mid(0, 40), {}, [&] { return [&] { return nodes; }; });
        QElapsedTimer turn;
        for (;;) {
            turn.start();
            const TreeFillLeft left = ContinueTreeFill(&tree);
            worstPartMs = std::max(worstPartMs, turn.nsecsElapsed() / 1e6);
            if (left == TreeFillLeft::ListBeingMade)
                ++parts;
            turn.start();
            QCoreApplication::processEvents();  // the layout and paint the part leads to
            worstEventsMs = std::max(worstEventsMs, turn.nsecsElapsed() / 1e6);
            if (left == TreeFillLeft::Nothing)
                break;
            if (left == TreeFillLeft::ListBeingMade)
                QThread::msleep(1);
        }
        const int whole = qvtest::NodeCount(&tree);
        if (!qvtest::CheckAnswer(whole == nodes.size(), QStringLiteral("%1 rows: the whole tree").arg(knowledge),
                                 QStringLiteral("%1 nodes of %2").arg(whole).arg(nodes.size())))
            state.SkipWithError("the whole tree did not come in");
        // 刷新: the first rows again, the whole tree before them let go.
        QElapsedTimer refill;
        refill.start();
        FillKnowledgeTree(&tree, nodes.mid(0, 40), {}, [&] { return [&] { return nodes; }; });
        QCoreApplication::processEvents();
        refillMs = refill.nsecsElapsed() / 1e6;
    }
    worstMs = std::max(worstPartMs, worstEventsMs);
    state.counters["worst_turn_ms"] = worstMs;
    state.counters["parts"] = parts;
    state.counters["refill_ms"] = refillMs;
    std::printf("%d rows: a step %.1f ms, the layout and paint after one %.1f ms, %d steps waiting; "
                "the first rows again over the whole tree %.1f ms\n",
                knowledge, worstPartMs, worstEventsMs, parts, refillMs);
    // Goal: the window held no longer than 100 ms by any turn, the whole tree's included.
    qvtest::ReportGoal(QStringLiteral("%1 rows: the longest turn of the fill").arg(knowledge), worstMs, 100, "ms");
    qvtest::ReportGoal(QStringLiteral("%1 rows: the first rows again over the whole tree").arg(knowledge), refillMs, 100,
                       "ms");
}
BENCHMARK(TreeFillInParts)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// 刷新 over a whole tree of `arg` knowledge rows, ten times: each refresh the first rows again over
// the tree the last one made whole, its whole tree then made aside and put in as the window takes
// it. The worst refresh's hold of the window's thread (the first rows in place of the whole tree,
// and the layout and paint that follow) and the worst turn after it (the whole tree put in, laid
// out and painted), measured while the old stores are being freed. Goal: every refresh within
// 100 ms at 1,000,000 rows.
void TreeRefreshes(benchmark::State& state)
{
    const int knowledge = int(state.range(0));
    const QList<TreeNodeData> nodes = LargeKnowledgeTree(knowledge, true);
    double worstRefreshMs = 0, worstTurnMs = 0;
    std::vector<double> refreshes;
    for (auto _ : state) {
        KnowledgeTree tree;
        tree.resize(260, 700);
        tree.show();
        QCoreApplication::processEvents();
        auto fillTheRest = [&](bool timed) {
            QElapsedTimer turn;
            for (;;) {
                turn.start();
                const TreeFillLeft left = ContinueTreeFill(&tree);
                QCoreApplication::processEvents();
                if (timed)
                    worstTurnMs = std::max(worstTurnMs, turn.nsecsElapsed() / 1e6);
                if (left == TreeFillLeft::Nothing)
                    return;
                if (left == TreeFillLeft::ListBeingMade)
                    QThread::msleep(1);
            }
        };
        FillKnowledgeTree(&tree, nodes.mid(0, 40), {}, [&] { return [&] { return nodes; }; });
        fillTheRest(false);
        for (int i = 0; i < 10; ++i) {
            QElapsedTimer refresh;
            refresh.start();
            FillKnowledgeTree(&tree, nodes.mid(0, 40), {}, [&] { return [&] { return nodes; }; });
            QCoreApplication::processEvents();
            refreshes.push_back(refresh.nsecsElapsed() / 1e6);
            worstRefreshMs = std::max(worstRefreshMs, refreshes.back());
            fillTheRest(true);
        }
        const int whole = qvtest::NodeCount(&tree);
        if (!qvtest::CheckAnswer(whole == nodes.size(), QStringLiteral("%1 rows: the tree after the refreshes").arg(knowledge),
                                 QStringLiteral("%1 nodes of %2").arg(whole).arg(nodes.size())))
            state.SkipWithError("the whole tree did not come in");
    }
    state.counters["worst_refresh_ms"] = worstRefreshMs;
    state.counters["worst_turn_ms"] = worstTurnMs;
    QString all;
    for (double ms : refreshes)
        all += QString(" %1").arg(ms, 0, 'f', 0);
    std::printf("%d rows: 10 refreshes over the whole tree, each:%s\n", knowledge, qPrintable(all));
    qvtest::ReportGoal(QStringLiteral("%1 rows: the worst of 10 refreshes").arg(knowledge), worstRefreshMs, 100, "ms");
    qvtest::ReportGoal(QStringLiteral("%1 rows: the worst turn after them (the whole tree put in)").arg(knowledge),
                       worstTurnMs, 100, "ms");
}
BENCHMARK(TreeRefreshes)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A knowledge item added to a small category of a whole tree of `arg` knowledge rows, every
// category open (as the window opens them by default), as a save from the knowledge window patches
// it (the node added under its category and brought into view), then the layout and paint that
// follow: the time the window's thread spends.
void TreeNodeAdded(benchmark::State& state)
{
    const int knowledge = int(state.range(0));
    const QList<TreeNodeData> nodes = LargeKnowledgeTree(knowledge, true);
    KnowledgeTree tree;
    tree.resize(260, 700);
    tree.show();
    FillKnowledgeTree(&tree, nodes, {});
    QCoreApplication::processEvents();
    qvtest::NodeRect(&tree, qvtest::TopLevel(&tree, 0));  // laid out before the first save, as the window's tree is
    KnowledgeTreePatch patch(&tree, {});
    double worstMs = 0;
    int added = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        TreeNodeData n;
        n.key = QString("K%1").arg(knowledge + 1 + added++);
        n.parentKey = "G0";
        n.text = "新增的知识";
        if (AddTreeNode(&patch, n))
            patch.makeVisible(FindTreeNodeIndex(n.key, &patch));
        QCoreApplication::processEvents();
        worstMs = std::max(worstMs, t.nsecsElapsed() / 1e6);
        if (!qvtest::CheckAnswer(TreeIndexOfKey(&tree, n.key).isValid(), QStringLiteral("a node added"), n.key))
            state.SkipWithError("the node added is not in the tree");
    }
    state.counters["worst_ms"] = worstMs;
    qvtest::ReportGoal(QStringLiteral("%1 rows: a node added and brought into view, worst").arg(knowledge), worstMs,
                       100, "ms");
}
BENCHMARK(TreeNodeAdded)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The patches of a save and a delete at the far end of a whole tree of `arg` knowledge rows, every
// category open: a node added to the last small category and brought into view, then a node of
// that category removed, each with the layout and paint that follow. A node is found by its key
// without a walk over the rows before it; the add lays out its category's rows only, the removal
// (the view drops its list of rows at any removal) all rows shown.
void TreeNodePatchedAtTheEnd(benchmark::State& state)
{
    const int knowledge = int(state.range(0));
    const QList<TreeNodeData> nodes = LargeKnowledgeTree(knowledge, true);
    const QString last = nodes.last().parentKey;
    KnowledgeTree tree;
    tree.resize(260, 700);
    tree.show();
    FillKnowledgeTree(&tree, nodes, {});
    QCoreApplication::processEvents();
    qvtest::NodeRect(&tree, qvtest::TopLevel(&tree, 0));  // laid out before the first patch, as the window's tree is
    KnowledgeTreePatch patch(&tree, {});
    double worstAddMs = 0, worstRemoveMs = 0;
    int round = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        TreeNodeData n;
        n.key = QString("K%1").arg(knowledge + 1 + round);
        n.parentKey = last;
        n.text = "新增的知识";
        if (AddTreeNode(&patch, n))
            patch.makeVisible(FindTreeNodeIndex(n.key, &patch));
        QCoreApplication::processEvents();
        worstAddMs = std::max(worstAddMs, t.nsecsElapsed() / 1e6);
        const QString removed = QString("K%1").arg(knowledge - round);
        t.start();
        RemoveTreeNode(&patch, removed);
        QCoreApplication::processEvents();
        worstRemoveMs = std::max(worstRemoveMs, t.nsecsElapsed() / 1e6);
        if (!qvtest::CheckAnswer(TreeIndexOfKey(&tree, n.key).isValid() && !TreeIndexOfKey(&tree, removed).isValid(),
                                 QStringLiteral("a node added and one removed"), n.key + " / " + removed))
            state.SkipWithError("the patches did not change the tree");
        ++round;
    }
    state.counters["worst_add_ms"] = worstAddMs;
    state.counters["worst_remove_ms"] = worstRemoveMs;
    qvtest::ReportGoal(QStringLiteral("%1 rows: at the end of the tree a node added and brought into view, worst").arg(knowledge),
                       worstAddMs, 100, "ms");
    qvtest::ReportGoal(QStringLiteral("%1 rows: at the end of the tree a node removed, worst").arg(knowledge),
                       worstRemoveMs, 100, "ms");
}
BENCHMARK(TreeNodePatchedAtTheEnd)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// 删除知识 of an item of a whole tree of `arg` knowledge rows, every category open, beside the query
// list holding every item (its whole answer, and a count row): the patches a delete makes (the
// item's node and its common node looked for in the tree, its row in the list, the count row
// rewritten), with the lay-out and paint that follow, on the tree's tab (the tree shown) and on
// the list's (the list shown); then the other tab shown, which lays out its view then. The time
// the window's thread spends, worst of the rounds. Goal: 100 ms each.
void KnowledgeItemDeleted(benchmark::State& state)
{
    const int knowledge = int(state.range(0));
    const bool fromList = state.range(1) != 0;
    const QList<TreeNodeData> nodes = LargeKnowledgeTree(knowledge, true);
    KnowledgeTree tree;
    tree.resize(260, 700);
    FillKnowledgeTree(&tree, nodes, {});
    auto snapshot = std::make_shared<CatalogueSnapshot>();
    {
        std::vector<CatalogueEntry> rows;
        rows.reserve(size_t(knowledge));
        for (int k = 0; k < knowledge; ++k)
            rows.push_back(Row(k + 1, QStringLiteral("知识条目 %1 保修说明").arg(k)));
        snapshot->m_tables[int(CatalogueTable::Knowledge)] = CatalogueRows::Make(std::move(rows));
    }
    CatalogueResult all{snapshot, {}};
    all.refs.reserve(size_t(knowledge) + 1);
    for (int k = 0; k < knowledge; ++k)
        all.refs.push_back(CatalogueRef::Make(QueryRowKind::Knowledge, uint32_t(k), true));
    std::unique_ptr<BrowseListView> list(CreateBrowseList(nullptr, "lvQuery", {"", "编号", "标题", "描述", "标记", "网址"}, {}));
    list->resize(330, 700);
    list->WaitForRowTable(knowledge + 1);
    list->listModel()->setResult(std::move(all));
    QWidget* shown = fromList ? static_cast<QWidget*>(list.get()) : &tree;
    QWidget* other = fromList ? static_cast<QWidget*>(&tree) : list.get();
    shown->show();
    QCoreApplication::processEvents();
    qvtest::NodeRect(&tree, qvtest::TopLevel(&tree, 0));  // laid out before the first delete, as the window's tree is
    KnowledgeTreePatch patch(&tree, {});
    MainViewSet views;
    views.tree = &patch;
    views.lvQuery = list->listModel();
    double worstMs = 0, worstOtherMs = 0;
    int round = 0;
    bool right = true;
    for (auto _ : state) {
        const int id = knowledge / 2 + 7 * round++;
        QElapsedTimer t;
        t.start();
        // As the list's and the tree's menus delete an item (the database's part apart).
        RemoveTreeNode(views.tree, QStringLiteral("C%1").arg(id));
        right = RemoveTreeNode(views.tree, QStringLiteral("K%1").arg(id)) && right;
        right = RemoveListRow(views.lvQuery, QStringLiteral("W%1").arg(id)) && right;
        QCoreApplication::processEvents();
        shown->repaint();
        worstMs = std::max(worstMs, t.nsecsElapsed() / 1e6);
        // The other tab shown, then left again.
        t.restart();
        other->show();
        QCoreApplication::processEvents();
        other->repaint();
        worstOtherMs = std::max(worstOtherMs, t.nsecsElapsed() / 1e6);
        other->hide();
        QCoreApplication::processEvents();
    }
    const int listRows = list->listModel()->rowCount();
    if (!qvtest::CheckAnswer(right && listRows == knowledge - round + 1 && qvtest::NodeCount(&tree) == int(nodes.size()) - round,
                             QStringLiteral("%1 rows: items deleted").arg(knowledge),
                             QStringLiteral("%1 rows in the list, %2 nodes").arg(listRows).arg(qvtest::NodeCount(&tree))))
        state.SkipWithError("the views do not hold what the deletes left");
    state.counters["worst_ms"] = worstMs;
    state.counters["worst_other_tab_ms"] = worstOtherMs;
    const QString from = fromList ? QStringLiteral("the query list") : QStringLiteral("the tree");
    qvtest::ReportGoal(QStringLiteral("%1 rows: an item deleted from %2, worst").arg(knowledge).arg(from), worstMs, 100,
                       "ms");
    qvtest::ReportGoal(QStringLiteral("%1 rows: the other tab shown after it, worst").arg(knowledge), worstOtherMs, 100,
                       "ms");
}
BENCHMARK(KnowledgeItemDeleted)->Args({1000000, 0})->Args({1000000, 1})->ArgNames({"rows", "from_list"})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    return qvtest::RunOffscreenBenchmarks(argc, argv);
}
