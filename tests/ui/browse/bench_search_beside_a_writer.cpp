// Searches beside a teammate's program at a million rows: a shared file of 1,000,000 knowledge items
// (FillLargeFolder). First the floor, in the same run: the list of every kind (查询) filled and
// searched with no other program at work. Then a writer on a connection of its own commits a use
// counter (usetime+1 of one knowledge row) every 100 ms with the program's 1 s wait, to the end:
// the list is filled from nothing held (the start beside a team), then, round after round, a
// number is typed into it key by key (each key a fill, as the search box starts one), and the time
// from the last key's fill to the answer painted is taken (goal: 300 ms, worst of 20, printed
// beside the floor). Then a teammate's commit of 20,000 rows (more than the asking thread reads by
// id) is made twice, each followed by a number typed the same way (goal: the answer 1 s after the
// last key), and the peak memory after both beside the peak before (goal: 1.1x; the table read
// whole again held two tables' rows at once). The benchmark fails when no answer came or the list
// shows another number of rows than the statements find.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/heap_release.h"
#include "bench_support.h"
#include "browse/query_list.h"
#include "busy_writer.h"
#include "data/database.h"
#include "test_support.h"
#include "ui/browse/big_database.h"
#include "ui/browse/catalogue_fill.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "list_access.h"

namespace {

constexpr int kRows = 1000000;
constexpr int kRounds = 20;
constexpr double kAnswerGoalMs = 300;
constexpr double kBigCommitGoalMs = 1000;
constexpr double kPeakGoal = 1.1;

// Runs the event loop for `ms`.
void Pass(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Typed {
    double ms = -1;  // from the last key's fill to the answer painted; -1: no answer within the limit
    bool rowsRight = false;
};

// Types `text` key by key into the list's search (a fill a key, `gapMs` apart) and waits for the
// answer of the whole text, `limitMs` at most.
Typed TypeAndWait(BrowseListView& list, const QString& text, int gapMs, int limitMs = 60000)
{
    auto answered = std::make_shared<bool>(false);
    QElapsedTimer t;
    for (int k = 1; k <= text.size(); ++k) {
        *answered = false;
        const QList<QueryStatement> statements = SearchStatements(QueryMode::All, text.left(k), EveryKindShown());
        t.start();
        if (CatalogueFill::FillList(list, statements, [answered] { *answered = true; }))
            *answered = true;
        if (k < text.size())
            Pass(gapMs);
    }
    Typed typed;
    while (!*answered && t.elapsed() < limitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!*answered)
        return typed;
    list.viewport()->repaint();
    typed.ms = double(t.nsecsElapsed()) / 1e6;
    const int found = int(BuildQueryRows(SearchStatements(QueryMode::All, text, EveryKindShown())).size());
    typed.rowsRight = list.listModel()->rowCount() == found;
    if (!typed.rowsRight)
        std::fprintf(stderr, "\"%s\": the list shows %d rows, the statements find %d\n", qPrintable(text),
                     list.listModel()->rowCount(), found);
    return typed;
}

// Another program's commit of many rows, waiting for the file as long as it must.
bool CommitManyElsewhere(const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(SharedDbPath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 10000);
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(db);
    return ok;
}

QString Number(int i)
{
    return QStringLiteral("%1").arg(i, 7, 10, QChar(u'0'));
}

void SearchesBesideAWriter(benchmark::State& state)
{
    qvtest::TempProgramFolder folder;
    FillLargeFolder(kRows, 0);
    TheCatalogue().Reset();
    std::unique_ptr<BrowseListView> list = qvtest::ShownQueryList();
    // The floor, in the same run: the same searches with no teammate at work.
    if (TypeAndWait(*list, QStringLiteral(" "), 0).ms < 0) {
        state.SkipWithError("the first listing gave no answer within a minute");
        return;
    }
    std::vector<double> alone;
    for (int r = 0; r < kRounds / 4; ++r) {
        const Typed typed = TypeAndWait(*list, Number(588791 - 37 * r), 60);
        if (typed.ms < 0 || !typed.rowsRight) {
            state.SkipWithError("a search with no writer gave no right answer");
            return;
        }
        alone.push_back(typed.ms);
        Pass(300);
    }
    const double floorMs = *std::max_element(alone.begin(), alone.end());
    std::printf("the floor: the same searches with no writer, worst of %zu %.0f ms\n", alone.size(), floorMs);
    TheCatalogue().Reset();
    qvtest::TeammateWriter writer(SharedDbPath(), "UPDATE knowledge SET usetime=usetime+1 WHERE id=7");
    writer.WaitTries(2);
    for (auto _ : state) {
        // The start beside the team: every kind listed while the writer commits.
        QElapsedTimer start;
        start.start();
        // A million rows read in parts between the writer's commits: minutes on a loaded machine.
        const Typed first = TypeAndWait(*list, QStringLiteral(" "), 0, 300000);
        std::printf("the first listing of every kind beside the writer: %.0f ms\n", first.ms);
        if (first.ms < 0) {
            state.SkipWithError("the first listing gave no answer within five minutes");
            return;
        }
        std::vector<double> times;
        QString each;
        for (int r = 0; r < kRounds; ++r) {
            const Typed typed = TypeAndWait(*list, Number(788791 - 37 * r), 60);
            if (typed.ms < 0 || !typed.rowsRight) {
                state.SkipWithError(typed.ms < 0 ? "a search gave no answer within a minute"
                                                 : "the list shows other rows than the statements find");
                return;
            }
            times.push_back(typed.ms);
            each += QStringLiteral(" %1").arg(typed.ms, 0, 'f', 0);
            Pass(300);
        }
        const double worst = *std::max_element(times.begin(), times.end());
        std::printf("1,000,000 rows, a writer committing every 100 ms: the answer after the last key, worst of %d "
                    "%.0f ms (goal %.0f ms)%s, %.1fx the floor; each:%s\n",
                    kRounds, worst, kAnswerGoalMs, worst > kAnswerGoalMs ? "  MISSED" : "", worst / floorMs,
                    qPrintable(each));
        state.counters["worst_ms"] = worst;

        // A teammate's commit of 20,000 rows, twice, each followed by a search.
        const long peakBefore = qvtest::StatusKb("VmHWM:");
        double worstBig = 0;
        for (int big = 0; big < 2; ++big) {
            const QByteArray sql = QByteArray("UPDATE knowledge SET usetime=usetime+1 WHERE id>") +
                                   QByteArray::number(100000 * big) + " AND id<=" +
                                   QByteArray::number(100000 * big + 20000);
            if (!CommitManyElsewhere(sql.constData())) {
                state.SkipWithError("the teammate's commit of 20,000 rows failed");
                return;
            }
            const Typed typed = TypeAndWait(*list, Number(688791 - 11 * big), 60);
            if (typed.ms < 0 || !typed.rowsRight) {
                state.SkipWithError("no right answer after the commit of 20,000 rows");
                return;
            }
            worstBig = std::max(worstBig, typed.ms);
            std::printf("after a teammate's commit of 20,000 rows: the answer %.0f ms after the last key\n", typed.ms);
        }
        const long peakAfter = qvtest::StatusKb("VmHWM:");
        const double peak = peakBefore > 0 ? double(peakAfter) / double(peakBefore) : 0;
        std::printf("after two commits of 20,000 rows: worst %.0f ms (goal %.0f ms)%s; peak memory %ld -> %ld kB, "
                    "%.2fx (goal %.2fx)%s\n",
                    worstBig, kBigCommitGoalMs, worstBig > kBigCommitGoalMs ? "  MISSED" : "", peakBefore, peakAfter,
                    peak, kPeakGoal, peak > kPeakGoal || peak <= 0 ? "  MISSED" : "");
        state.counters["big_commit_ms"] = worstBig;
        state.counters["peak_ratio"] = peak;
    }
    std::printf("the writer: %d commits, %d refused\n", writer.commits(), writer.refused());
}
BENCHMARK(SearchesBesideAWriter)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    KeepLargeBlocksApart();  // as the program does
    return qvtest::RunOffscreenBenchmarks(argc, argv);
}
