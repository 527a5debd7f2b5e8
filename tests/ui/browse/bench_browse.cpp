// Browsing on a large database: 20,000 knowledge items in 200 small categories (20 big ones),
// 5,000 quick phrases and a few hundred other entries. Measures LoadTree (reading the tree and
// filling the tree widget) and one keystroke in the search box (the statements of the current
// mode and refilling lvQuery), for a search that matches much and one that matches little.
#include <QApplication>
#include <QRandomGenerator>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include "app/globals.h"
#include "bench_support.h"
#include "data/database.h"
#include "test_support.h"
#include "ui/browse/big_database.h"
#include "ui/browse/knowledge_tree.h"
#include "ui/browse/list_model.h"
#include "browse/query_list.h"
#include "browse/tree_model.h"
#include "tree_nodes.h"

namespace {

void LoadTree(benchmark::State& state)
{
    Db();
    KnowledgeTree tree;
    int nodes = 0;
    for (auto _ : state) {
        const auto data = BuildKnowledgeTree(Db().config);
        FillKnowledgeTree(&tree, data, {});
        nodes = data.size();
    }
    state.counters["nodes"] = nodes;
}
BENCHMARK(LoadTree)->Unit(benchmark::kMillisecond)->Iterations(10);

void LoadTreeDataOnly(benchmark::State& state)
{
    Db();
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildKnowledgeTree(Db().config));
}
BENCHMARK(LoadTreeDataOnly)->Unit(benchmark::kMillisecond)->Iterations(10);

// One keystroke of the search box in mode "1" (all kinds): statements, rows, list refill.
void SearchKeystroke(benchmark::State& state, const char* text)
{
    Db();
    BrowseListModel list({"", "编号", "标题", "描述", "标记", "网址"}, {}, true);
    int rows = 0;
    for (auto _ : state) {
        list.setRows(BuildQueryRows(SearchStatements(QueryMode::All, QString::fromUtf8(text), EveryKindShown())));
        rows = list.rowCount() - 1;
    }
    state.counters["rows"] = rows;
}
BENCHMARK_CAPTURE(SearchKeystroke, broad_B, "B")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(SearchKeystroke, narrow_BX12, "BX12")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(SearchKeystroke, chinese_保修, "保修")->Unit(benchmark::kMillisecond)->Iterations(10);

// The mode button "全部" without search text: every entry.
void FullQuery(benchmark::State& state)
{
    Db();
    BrowseListModel list({"", "编号", "标题", "描述", "标记", "网址"}, {}, true);
    for (auto _ : state)
        list.setRows(BuildQueryRows(ModeStatements(QueryMode::All, EveryKindShown())));
}
BENCHMARK(FullQuery)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    return qvtest::RunOffscreenBenchmarks(argc, argv);
}
