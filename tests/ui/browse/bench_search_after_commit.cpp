// A search of the main window's 查询 tab right after another workstation's small commit, on a
// program folder of a million knowledge items (tests/bench_big_folder.h): each iteration types a
// text and waits for its answer, has another connection raise one row's use counter (as a
// teammate's send does), then times the next text from its change in the search box to its answer
// shown in the list and painted. Goal: 300 ms. Run for the order of ids (Sort 1) and of last use
// (Sort 3, the order the raised counter moves). The answer shown is checked against the answer of
// a catalogue that reads everything afresh (rows shown = rows found, the same first row); a wrong
// answer fails the benchmark.
// Run: build/bench/ui_browse_bench_search_after_commit (made on first use: the folder in $TMPDIR).
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench_big_folder.h"
#include "bench_support.h"
#include "browse/query_list.h"
#include "catalogue/catalogue.h"
#include "data/database.h"
#include "other_connection.h"
#include "test_services.h"
#include "test_wait.h"
#include "ui/browse/browse_panels.h"
#include "ui/browse/list_model.h"
#include "ui/main/frm_main.h"

namespace {

constexpr int kKnowledge = 1000000;

// The texts typed in turn: each finds a row or two of the million.
const char* const kTexts[] = {"318292", "788791", "202020", "101010", "654321", "123457"};

class Window {
public:
    explicit Window(const char* sort)
    {
        qvtest::LoadBenchSettings(ts.config, "2", "1");
        ts.config.SetText(SettingKey::Sort, QString::fromLatin1(sort));
        w = std::make_unique<frmMain>(ts.services);
        w->Form_Load();
        w->show();
        txtName = qobject_cast<QLineEdit*>(w->Control("txtName"));
        list = w->List("lvQuery");
        panels = w->Panels();
    }
    // Types `text` and waits until the list shows `rows` rows (less its count row) beginning with
    // `first`; false when it does not within a test's wait.
    bool Search(const QString& text, long rows, const QString& first)
    {
        txtName->setText(text);
        const bool shown = qvtest::WaitUntil(
            [&] {
                return !panels->searchPending() && list->model()->rowCount() - 1 == rows &&
                       (rows == 0 || list->model()->index(0, 0).data().toString().contains(first.trimmed()));
            },
            60000);
        list->viewport()->repaint();
        return shown;
    }
    long Rows() const { return list->model()->rowCount() - 1; }

    qvtest::TestServices ts;
    std::unique_ptr<frmMain> w;
    QLineEdit* txtName = nullptr;
    BrowseListView* list = nullptr;
    BrowsePanels* panels = nullptr;
};

// The answer of a catalogue of its own that reads every table afresh: its rows and its first
// row's title.
std::pair<long, QString> FreshAnswer(QueryMode mode, const QString& text, const Settings& settings)
{
    Catalogue fresh;
    const CatalogueResult r = fresh.Search(CatalogueQueries(SearchStatements(mode, text, settings)));
    return {long(r.refs.size()), r.refs.empty() ? QString() : r.snapshot->entry(r.refs.front()).name()};
}

void SearchAfterACommit(benchmark::State& state, const char* sort)
{
    qvtest::BigFolderRun run(state, kKnowledge, qvtest::BigFolderRun::Copy);
    if (!run)
        return;
    Window win(sort);
    const QString file = SharedDbPath();
    // The answers, as a fresh read gives them (a use counter raised moves no row in or out).
    std::vector<std::pair<long, QString>> answers;
    for (const char* t : kTexts)
        answers.push_back(FreshAnswer(win.ts.run.queryMode, QString::fromLatin1(t), win.ts.config));
    if (!win.Search(QString::fromLatin1(kTexts[0]), answers[0].first, answers[0].second)) {
        state.SkipWithError("the first answer was never shown");
        return;
    }
    size_t k = 0;
    double total = 0, worst = 0;
    for (auto _ : state) {
        {
            qvtest::OtherConnection teammate(file);
            if (!teammate.run(QStringLiteral("update knowledge set usetime=usetime+1 where id=?"), {qlonglong(7 + k)})
                     .isEmpty()) {
                state.SkipWithError("the teammate's commit failed");
                return;
            }
        }
        k = (k + 1) % std::size(kTexts);
        QElapsedTimer clock;
        clock.start();
        const bool shown = win.Search(QString::fromLatin1(kTexts[k]), answers[k].first, answers[k].second);
        const double ms = clock.nsecsElapsed() / 1e6;
        if (!shown) {
            state.SkipWithError(qPrintable(QStringLiteral("%1: %2 rows shown, %3 found")
                                               .arg(QString::fromLatin1(kTexts[k]))
                                               .arg(win.Rows())
                                               .arg(answers[k].first)));
            return;
        }
        total += ms;
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1e3);
    }
    state.counters["rows"] = double(win.Rows());
    state.counters["worst_ms"] = worst;
    state.counters["goal_ms"] = 300;
    std::printf("search after a commit (Sort %s): mean %.0f ms, worst %.0f ms (goal 300 ms)\n", sort,
                total / double(state.iterations()), worst);
}
BENCHMARK_CAPTURE(SearchAfterACommit, ids, "1")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK_CAPTURE(SearchAfterACommit, last_used, "3")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

int main(int argc, char** argv)
{
    return qvtest::RunOffscreenBenchmarks(argc, argv);
}
