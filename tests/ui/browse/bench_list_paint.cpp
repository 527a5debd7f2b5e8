// Painting a shown list of 25,000 catalogue rows (the all-kinds listing of a big knowledge base):
// a repaint of the rows in view, a new result painted, and a move of the current row, each with
// the list's own delegate (texts shaped once) and with Qt's plain item delegate beside it.
#include <QApplication>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "ui/browse/list_model.h"
#include "browse/query_list.h"

namespace {

const QStringList kHeaders{"", "编号", "标题", "描述", "标记", "网址"};

CatalogueResult BigResult()
{
    static std::shared_ptr<CatalogueSnapshot> snapshot;
    if (!snapshot) {
        snapshot = std::make_shared<CatalogueSnapshot>();
        std::vector<CatalogueEntry> knowledge;
        for (int id = 1; id <= 25000; ++id) {
            CatalogueEntry e;
            e.id = id;
            e.setName(QStringLiteral("保修期内第%1号商品的退换货规则与运费说明 rule %1").arg(id));
            e.hasPicture = id % 7 == 0;
            knowledge.push_back(e);
        }
        snapshot->m_tables[int(CatalogueTable::Knowledge)] =
            std::make_shared<const std::vector<CatalogueEntry>>(std::move(knowledge));
    }
    CatalogueResult r{snapshot, {}};
    for (uint32_t i = 0; i < 25000; ++i)
        r.refs.push_back(CatalogueRef::Make(QueryRowKind::Knowledge, i, true));
    return r;
}

struct ShownList {
    std::unique_ptr<BrowseListView> view;
    explicit ShownList(bool plainDelegate)
    {
        view.reset(CreateBrowseList(nullptr, "lvQuery", kHeaders, {}));
        if (plainDelegate)
            view->setItemDelegate(new QStyledItemDelegate(view.get()));
        view->listModel()->setFullRowReader(
            [](const CatalogueSnapshot& s, CatalogueRef ref) { return CatalogueRow(s, ref); });
        view->resize(330, 600);
        const int widths[] = {20, 50, 240, 0, 0, 0};
        for (int c = 0; c < 6; ++c)
            view->header()->resizeSection(c, widths[c]);
        view->listModel()->setResult(BigResult());
        view->show();
        QApplication::processEvents();
        view->viewport()->repaint();
    }
};

void RepaintShown(benchmark::State& state)
{
    ShownList list(state.range(0) != 0);
    for (auto _ : state)
        list.view->viewport()->repaint();
}
BENCHMARK(RepaintShown)->Arg(0)->Arg(1)->ArgNames({"plain"})->Unit(benchmark::kMicrosecond);

void NewResultPainted(benchmark::State& state)
{
    ShownList list(state.range(0) != 0);
    for (auto _ : state) {
        list.view->listModel()->setResult(BigResult());
        list.view->viewport()->repaint();
    }
}
BENCHMARK(NewResultPainted)->Arg(0)->Arg(1)->ArgNames({"plain"})->Unit(benchmark::kMicrosecond);

// The current row moves by one (as a click or an arrow key does) and the list paints.
void CurrentRowMoved(benchmark::State& state)
{
    ShownList list(state.range(0) != 0);
    int row = 1;
    for (auto _ : state) {
        row = row % 20 + 1;
        list.view->setCurrentRow(row);
        QApplication::processEvents();
    }
}
BENCHMARK(CurrentRowMoved)->Arg(0)->Arg(1)->ArgNames({"plain"})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return qvtest::RunOffscreenBenchmarks(argc, argv);
}
