// A search's answer after another program's small commit: a shared file of 1,000,000 knowledge items
// (FillLargeFolder), the knowledge list searched and shown once, then, round after round, one row
// written by a connection of another program (a teammate's use counter: usetime+1 of one row, or a
// new row), and the same search filled into the shown list again (CatalogueFill::FillList, as the
// window fills lvQuery) until its answer is painted. Reported: each round's time from the fill's
// start to the answer painted (and how many tables it read whole), the worst and the median (goal:
// 300 ms). The benchmark fails when
// no answer came or the list shows another number of rows than the statements find.
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/globals.h"
#include "app/heap_release.h"
#include "bench_support.h"
#include "browse/query_list.h"
#include "data/database.h"
#include "test_support.h"
#include "ui/browse/big_database.h"
#include "ui/browse/catalogue_fill.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "list_access.h"

namespace {

// Another program's connection writes one statement to the shared file and commits.
void CommitElsewhere(const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(SharedDbPath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 5000);
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "the other connection's commit failed: %s\n", error ? error : "?");
        sqlite3_free(error);
    }
    sqlite3_close_v2(db);
}

// Fills the list with the statements' answer and waits until it is painted; the milliseconds it
// took, or -1 when no answer came within a minute.
double FillAndPaint(BrowseListView& list, const QList<QueryStatement>& statements)
{
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    bool done = false;
    if (CatalogueFill::FillList(list, statements, [&] {
            done = true;
            loop.quit();
        }))
        done = true;
    if (!done) {
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!done)
        return -1;
    list.viewport()->repaint();
    return double(t.nsecsElapsed()) / 1e6;
}

void SearchAfterAForeignCommit(benchmark::State& state)
{
    const int rows = int(state.range(0));
    qvtest::TempProgramFolder folder;
    FillLargeFolder(rows, 0);
    TheCatalogue().Reset();
    const QList<QueryStatement> statements =
        SearchStatements(QueryMode::Knowledge, QStringLiteral("问题00000"), EveryKindShown());
    std::unique_ptr<BrowseListView> list = qvtest::ShownQueryList();
    if (FillAndPaint(*list, statements) < 0) {
        state.SkipWithError("the first search gave no answer");
        return;
    }
    std::vector<double> times;
    std::vector<int> reads;  // tables read whole in each round
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Rounds alternate: a teammate's use counter on a row of the answer, and a new row of it.
        const QByteArray sql =
            round % 2 == 0 ? QByteArray("update knowledge set usetime=usetime+1 where id=") + QByteArray::number(8 + round)
                           : QByteArray("insert into knowledge(name,pycode) values('发票问题00000xx','FPWT00000XX')");
        CommitElsewhere(sql.constData());
        ++round;
        const int readsBefore = TheCatalogue().TableReads();
        state.ResumeTiming();
        const double ms = FillAndPaint(*list, statements);
        state.PauseTiming();
        if (ms < 0) {
            state.SkipWithError("no answer came within a minute");
            return;
        }
        const int found = int(BuildQueryRows(statements).size());
        const int shown = list->listModel()->rowCount();
        if (found != shown) {
            std::fprintf(stderr, "round %d: the list shows %d rows, the statements find %d\n", round, shown, found);
            state.SkipWithError("the list shows other rows than the statements find");
            return;
        }
        times.push_back(ms);
        reads.push_back(TheCatalogue().TableReads() - readsBefore);
        state.ResumeTiming();
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const double worst = sorted.back(), median = sorted[sorted.size() / 2];
    state.counters["worst_ms"] = worst;
    state.counters["median_ms"] = median;
    QString each;
    for (size_t i = 0; i < times.size(); ++i)
        each += QString(" %1 (%2 read)").arg(times[i], 0, 'f', 0).arg(reads[i]);
    std::printf("%d rows: the search's answer after another connection's commit of one row, worst %.0f ms, median "
                "%.0f ms (goal 300 ms)%s; each:%s\n",
                rows, worst, median, worst > 300 ? "  MISSED" : "", qPrintable(each));
}
BENCHMARK(SearchAfterAForeignCommit)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

int main(int argc, char** argv)
{
    KeepLargeBlocksApart();  // as the program does
    return qvtest::RunOffscreenBenchmarks(argc, argv);
}
