// Painting a shown list of 25,000 catalogue rows (the all-kinds listing of a big knowledge base):
// a repaint of the rows in view, a new result painted, and a move of the current row, each with
// the list's own delegate (texts shaped once) and with Qt's plain item delegate beside it. Besides,
// the whole answer of 200,000 and 1,000,000 rows replacing the first rows shown while it was read,
// step by step (the swap, the chosen row and scroll kept, the paint, a send's look-up of its row).
// Seen at load 20-40 (1,000,000 rows): the look-up 477-663 ms with an index of every row built
// first, 20 ms without; keeping the chosen row lays the rows out, 240-520 ms, nearly all of it the
// system's first writes to the view's new table of rows (about 25 ms when the view reuses one).
// With the table's memory made ready aside first (ready_aside_ms, the window's thread free), at load
// 14-15: the swap and the kept row 26-32 ms and 1-2 page faults, where 395-468 ms and 9,766 faults
// without (swap_kept_cpu_ms, swap_kept_page_faults: the window's thread's own).
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <benchmark/benchmark.h>
#include <map>
#include <ctime>
#include <sys/resource.h>

#include "app/heap_release.h"
#include "bench_support.h"
#include "ui/browse/list_model.h"
#include "browse/query_list.h"

namespace {

const QStringList kHeaders{"", "编号", "标题", "描述", "标记", "网址"};

// The first `rows` knowledge items of a snapshot of `size` (25,000 unless given), in id order.
CatalogueResult BigResult(uint32_t rows = 25000, int size = 25000)
{
    static std::map<int, std::shared_ptr<CatalogueSnapshot>> snapshots;
    std::shared_ptr<CatalogueSnapshot>& snapshot = snapshots[size];
    if (!snapshot) {
        snapshot = std::make_shared<CatalogueSnapshot>();
        std::vector<CatalogueEntry> knowledge;
        knowledge.reserve(size_t(size));
        for (int id = 1; id <= size; ++id) {
            CatalogueEntry e;
            e.id = id;
            e.setName(QStringLiteral("保修期内第%1号商品的退换货规则与运费说明 rule %1").arg(id));
            e.hasPicture = id % 7 == 0;
            knowledge.push_back(e);
        }
        snapshot->m_tables[int(CatalogueTable::Knowledge)] =
            CatalogueRows::Make(std::move(knowledge));
    }
    CatalogueResult r{snapshot, {}};
    r.refs.reserve(rows + 1);  // as the catalogue's search does: room for the count row
    for (uint32_t i = 0; i < rows; ++i)
        r.refs.push_back(CatalogueRef::Make(QueryRowKind::Knowledge, i, true));
    return r;
}

// The page faults this thread has taken so far.
long ThreadFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// The processor time this thread has used so far, in milliseconds.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct ShownList {
    std::unique_ptr<BrowseListView> view;
    explicit ShownList(bool plainDelegate, CatalogueResult result = BigResult())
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
        view->listModel()->setResult(std::move(result));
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

// The whole answer of `range(0)` rows replacing the first 300 rows shown while it was read (the
// row chosen among them and the scroll kept), until the list is painted; then a send's look-up of
// its row by key (the first after a fill). The time the window's thread spends, step by step.
void WholeAnswerReplacesFirstRows(benchmark::State& state)
{
    const int rows = int(state.range(0));
    BigResult(1, rows);  // the snapshot made before the timing
    double readyMs = 0, swapMs = 0, keptMs = 0, paintMs = 0, keysMs = 0, faults = 0, cpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ShownList list(false, BigResult(300, rows));
        BrowseListView& view = *list.view;
        view.setCurrentRow(5);
        view.scrollTo(view.listModel()->index(19, 0), QAbstractItemView::PositionAtTop);
        QApplication::processEvents();
        CatalogueResult whole = BigResult(uint32_t(rows), rows);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        // As the list's fill does: the room for the rows made ready aside first.
        view.WaitForRowTable(rows + 1);
        readyMs += double(t.nsecsElapsed()) / 1e6;
        const long faultsBefore = ThreadFaults();
        const double cpuBefore = ThreadCpuMs();
        t.restart();
        const int current = view.currentRow();
        const int top = view.rowAt(QPoint(0, 0));
        view.listModel()->setResult(std::move(whole));
        swapMs += double(t.nsecsElapsed()) / 1e6;
        t.restart();
        view.setCurrentRow(current);
        view.scrollTo(view.listModel()->index(top - 1, 0), QAbstractItemView::PositionAtTop);
        keptMs += double(t.nsecsElapsed()) / 1e6;
        faults += double(ThreadFaults() - faultsBefore);
        cpuMs += ThreadCpuMs() - cpuBefore;
        t.restart();
        QApplication::processEvents();
        view.viewport()->repaint();
        paintMs += double(t.nsecsElapsed()) / 1e6;
        t.restart();
        // A send's look-up of its row: the last one, the farthest.
        const BrowseListModel& model = *view.listModel();
        benchmark::DoNotOptimize(model.indexOfKey(model.cellText(rows, 1)));
        keysMs += double(t.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        list.view.reset();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["ready_aside_ms"] = readyMs / n;
    state.counters["swap_ms"] = swapMs / n;
    state.counters["swap_kept_page_faults"] = faults / n;
    state.counters["swap_kept_cpu_ms"] = cpuMs / n;
    state.counters["kept_ms"] = keptMs / n;
    state.counters["paint_ms"] = paintMs / n;
    state.counters["keys_ms"] = keysMs / n;
}
BENCHMARK(WholeAnswerReplacesFirstRows)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    KeepLargeBlocksApart();  // as the program does
    return qvtest::RunOffscreenBenchmarks(argc, argv);
}
