// Painting a shown list of 25,000 catalogue rows (the all-kinds listing of a big knowledge base):
// a repaint of the rows in view, a new result painted, and a move of the current row, each with
// the list's own delegate (texts shaped once) and with Qt's plain item delegate beside it. Besides,
// the whole answer of 200,000 and 1,000,000 rows replacing the first rows shown while it was read,
// step by step (the swap, the chosen row and scroll kept, the paint, a send's look-up of its row),
// and a row added to and one removed from a shown list of 1,000,000 rows as the patches of a save
// or a delete make them.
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
#include "ui/browse/list_view.h"
#include "browse/main_views.h"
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

// A row added to and a row removed from a shown list of `range(0)` catalogue rows and its count
// row, as the main views' patches change the query list after a save or a delete elsewhere (a row
// at the top, a row in the middle, the count row rewritten each time); each with the layout and
// paint that follow, and the next look-up of a row by key (a send's): the time the window's thread
// spends. Goal: 100 ms each at 1,000,000 rows.
void ListRowAddedAndRemoved(benchmark::State& state)
{
    const int rows = int(state.range(0));
    ShownList list(false, BigResult(uint32_t(rows), rows));
    BrowseListView& view = *list.view;
    BrowseListModel& model = *view.listModel();
    view.setCurrentRow(5);
    QApplication::processEvents();
    view.viewport()->repaint();
    double worstAddMs = 0, worstRemoveMs = 0, worstLookupMs = 0;
    int round = 0;
    bool right = true;
    for (auto _ : state) {
        ++round;
        ListRowData added;
        added.key = QStringLiteral("W%1").arg(rows + round);
        added.title = QStringLiteral("新增的知识 %1").arg(round);
        QElapsedTimer t;
        t.start();
        AddListRow(&model, added, false);
        QApplication::processEvents();
        view.viewport()->repaint();
        worstAddMs = std::max(worstAddMs, double(t.nsecsElapsed()) / 1e6);
        const QString removed = model.cellText(rows / 2, 1);
        t.restart();
        right = RemoveListRow(&model, removed) && right;
        QApplication::processEvents();
        view.viewport()->repaint();
        worstRemoveMs = std::max(worstRemoveMs, double(t.nsecsElapsed()) / 1e6);
        t.restart();
        const int found = FindListItemIndex(model.cellText(rows - round, 1), &model, 0);
        worstLookupMs = std::max(worstLookupMs, double(t.nsecsElapsed()) / 1e6);
        right = right && found == rows - round && FindListItemIndex(removed, &model, 0) == 0 &&
                FindListItemIndex(added.key, &model, 0) == 1 && model.rowCount() == rows + 1;
    }
    if (!qvtest::CheckAnswer(right, QStringLiteral("%1 rows: rows added and removed").arg(rows),
                             QStringLiteral("%1 rows in the list").arg(model.rowCount())))
        state.SkipWithError("the list does not hold the rows the patches left");
    state.counters["worst_add_ms"] = worstAddMs;
    state.counters["worst_remove_ms"] = worstRemoveMs;
    state.counters["worst_lookup_ms"] = worstLookupMs;
    qvtest::ReportGoal(QStringLiteral("%1 rows: a row added at the top of the shown list, worst").arg(rows), worstAddMs,
                       100, "ms");
    qvtest::ReportGoal(QStringLiteral("%1 rows: a row removed from the shown list, worst").arg(rows), worstRemoveMs,
                       100, "ms");
    qvtest::ReportGoal(QStringLiteral("%1 rows: the next look-up by key, worst").arg(rows), worstLookupMs, 100, "ms");
}
BENCHMARK(ListRowAddedAndRemoved)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    KeepLargeBlocksApart();  // as the program does
    return qvtest::RunOffscreenBenchmarks(argc, argv);
}
