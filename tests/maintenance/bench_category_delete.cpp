// Deleting a big knowledge category with everything under it (TypeDelMode "1") through its tree
// menu item, on a knowledge base of 20,000 items in 4 big categories of 50 small ones each: the
// deleted category holds 5,000 items, every 50th of them also common. The main query list is a
// real list model showing all 20,000 items and the tree a real tree widget with every node. Timed
// from the answer "yes" to the patched views: the delete's transaction, the items' rows and common
// nodes taken out, the category's node removed, the big bar rebuilt (a recording host).
//
// Goal: under 1 s.
#include <QFile>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include "app/globals.h"
#include "bench_support.h"
#include "data/database.h"
#include "maintenance/menu_command_fakes.h"
#include "test_support.h"
#include "ui/browse/knowledge_tree.h"
#include "ui/browse/list_model.h"
#include "ui/common/recorded_message_boxes.h"
#include "tree_nodes.h"

namespace {

constexpr int kBig = 4;
constexpr int kSmallPerBig = 50;
constexpr int kItemsPerSmall = 100;

struct Fixture {
    qvtest::TempProgramFolder folder;
    QList<TreeNodeData> nodes;
    QList<ListRowData> rows;
    QString firstBigKey;
    QString savedDb;

    Fixture()
    {
        EnsureDatabases();
        nodes << TreeNodeData{"I1", "", "常用列表", 1} << TreeNodeData{"I2", "", "产品知识", 2};
        QList<TreeNodeData> common;
        DbSession db = OpenSharedDb();
        db.beginTransaction();
        int item = 0;
        for (int b = 0; b < kBig; ++b) {
            const qint64 big = db.insertRow("type", {{"name", QString("大类%1").arg(b)}, {"itemid", 2}});
            const QString bigKey = "T20" + QString::number(big);
            if (b == 0)
                firstBigKey = bigKey;
            nodes << TreeNodeData{bigKey, "I2", QString("大类%1").arg(b), 5};
            for (int g = 0; g < kSmallPerBig; ++g) {
                const qint64 goods =
                    db.insertRow("goods", {{"name", QString("小类%1-%2").arg(b).arg(g)}, {"typeid", big}});
                const QString goodsKey = "G" + QString::number(goods);
                nodes << TreeNodeData{goodsKey, bigKey, QString("小类%1-%2").arg(b).arg(g), 6};
                for (int k = 0; k < kItemsPerSmall; ++k, ++item) {
                    const QString name = QString("知识%1").arg(item);
                    const bool isCommon = item % 50 == 0;
                    const qint64 id = db.insertRow("knowledge", {{"name", name},
                                                                 {"description", QString("回复 %1").arg(item)},
                                                                 {"typeid", big},
                                                                 {"goodsid", goods},
                                                                 {"commonflag", isCommon ? 1 : 0}});
                    const QString n = QString::number(id);
                    nodes << TreeNodeData{"K" + n, goodsKey, name, 7};
                    if (isCommon)
                        common << TreeNodeData{"C" + n, "I1", name, 7};
                    ListRowData r;
                    r.key = "W" + n;
                    r.icon = 7;
                    r.title = name;
                    rows << r;
                }
            }
        }
        db.commit();
        db.close();
        nodes << common;
        rows << MakeCountRow(int(rows.size()));
        savedDb = folder.file("saved.dll");
        QFile::copy(SharedDbPath(), savedDb);
    }

    // The database as filled (the shared database is closed between iterations).
    void RestoreDb() const
    {
        QFile::remove(SharedDbPath());
        QFile::copy(savedDb, SharedDbPath());
    }
};

void DeleteBigCategoryFromTree(benchmark::State& state)
{
    static Fixture fixture;
    KnowledgeTree treeWidget;
    KnowledgeTreePatch tree(&treeWidget, {});
    BrowseListModel lvQuery({"", "编号", "标题", "描述", "标记", "网址"}, {}, true);
    MainViewSet views;
    views.tree = &tree;
    views.lvQuery = &lvQuery;
    BrowseSelection sel;
    RecordingMenuHost host;
    qvui::RecordedMessageBoxes boxes;
    MenuContextFixture f(sel, boxes, host, &views);
    f.run.queryMode = QueryMode::Knowledge;
    f.ctx.categoryDelete = Settings::CategoryDelete::WithRecords;
    int rowsLeft = 0;
    int nodesLeft = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fixture.RestoreDb();
        FillKnowledgeTree(&treeWidget, fixture.nodes, {});
        lvQuery.setRows(fixture.rows);
        sel.txtKey = fixture.firstBigKey;
        boxes.answer("yes");
        state.ResumeTiming();
        RunMenuCommand("mnuRightGoodsTypeDel", f.ctx);
        state.PauseTiming();
        rowsLeft = lvQuery.rowCount() - 1;
        nodesLeft = tree.nodeCount();
        if (!boxes.messages.isEmpty() || rowsLeft != 15000)
            state.SkipWithError("the delete did not happen");
        state.ResumeTiming();
    }
    state.counters["rows_left"] = rowsLeft;
    state.counters["nodes_left"] = nodesLeft;
}
BENCHMARK(DeleteBigCategoryFromTree)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    return qvtest::RunBenchmarks(argc, argv);
}
