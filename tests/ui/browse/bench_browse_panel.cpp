// The query panel of the real main window, shown (offscreen), over a large database: 20,000
// knowledge items in 200 small categories, 5,000 quick phrases and a few hundred other entries;
// once without pictures and once with 10% of the knowledge items carrying a 40 KB picture.
// Reported per keystroke: the time from the search box's text change to the list painted, for a
// broad search "b", a narrow one "kdaz" and "保修"; the all-kinds listing (the box cleared); the
// tree's rebuild (LoadTree, painted); and the process's memory after listing everything.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include "app/globals.h"
#include "app/paths.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "bench_support.h"
#include "data/database.h"
#include "test_services.h"
#include "test_wait.h"
#include "ui/browse/big_database.h"
#include "ui/browse/browse_panels.h"
#include "ui/browse/list_model.h"
#include "ui/browse/query_list.h"
#include "ui/main/frm_main.h"

namespace {

using qvtest::StatusKb;

// The two databases, each in a program folder of its own; Use() makes one the program's.
class Databases {
public:
    Databases()
    {
        g_DatabasePath.clear();
        g_Sort = "1";
        for (int i = 0; i < 2; ++i) {
            SetProgramFolder(m_dirs[i].path());
            FillBigDatabase(i == 1, true);
        }
    }
    void Use(bool pictures) { SetProgramFolder(m_dirs[pictures ? 1 : 0].path()); }

private:
    QTemporaryDir m_dirs[2];
};

// The main window with its query tab shown, in mode "1" (all kinds, every QueryShow flag on).
class Window {
public:
    explicit Window(Databases& dbs, bool pictures)
    {
        dbs.Use(pictures);
        qvtest::LoadBenchSettings("2", "1");
        for (QString* s : {&g_QueryShowSimpleFlag, &g_QueryShowFileFlag, &g_QueryShowToolsFlag,
                           &g_QueryShowPersonalFlag, &g_StartProductKnowledge, &g_StartCommon})
            *s = "1";
        w = std::make_unique<frmMain>(ts.services);
        w->Form_Load();
        w->show();
        txtName = qobject_cast<QLineEdit*>(w->Control("txtName"));
        list = w->List("lvQuery");
        panels = w->Panels();
    }

    // Sets the search text and returns when the list shows its result and has been painted.
    void Search(const QString& text)
    {
        txtName->setText(text);
        if (!qvtest::WaitUntil([this] { return !panels->searchPending(); }))
            std::abort();
        list->viewport()->repaint();
    }

    qvtest::TestServices ts;
    std::unique_ptr<frmMain> w;
    QLineEdit* txtName = nullptr;
    BrowseListView* list = nullptr;
    BrowsePanels* panels = nullptr;
};

Databases& Dbs()
{
    static Databases dbs;
    return dbs;
}

// One keystroke: from a text that finds nothing to `text`, timed from the change to the paint.
void Keystroke(benchmark::State& state, const char* text, bool pictures)
{
    Window win(Dbs(), pictures);
    const QString t = QString::fromUtf8(text);
    for (auto _ : state) {
        state.PauseTiming();
        win.Search(QStringLiteral("没有这个"));
        state.ResumeTiming();
        win.Search(t);
    }
    state.counters["rows"] = win.list->listModel()->rowCount() - 1;
}
BENCHMARK_CAPTURE(Keystroke, b, "b", false)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK_CAPTURE(Keystroke, kdaz, "kdaz", false)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK_CAPTURE(Keystroke, 保修, "保修", false)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK_CAPTURE(Keystroke, b_pictures, "b", true)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK_CAPTURE(Keystroke, kdaz_pictures, "kdaz", true)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK_CAPTURE(Keystroke, 保修_pictures, "保修", true)->Unit(benchmark::kMillisecond)->Iterations(15);

// Where a keystroke's time goes: the statements with the rows they give, the model's refill
// with the view's new layout, the paint (milliseconds per keystroke, as counters).
void KeystrokeParts(benchmark::State& state, const char* text, bool pictures)
{
    Window win(Dbs(), pictures);
    const QString t = QString::fromUtf8(text);
    double rowsMs = 0, modelMs = 0, paintMs = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        win.Search(QStringLiteral("没有这个"));
        clock.start();
        auto rows = BuildQueryRows(SearchStatements(g_QueryMode, t));
        rowsMs += clock.nsecsElapsed() / 1e6;
        clock.start();
        win.list->listModel()->setRows(std::move(rows));
        QCoreApplication::processEvents();
        modelMs += clock.nsecsElapsed() / 1e6;
        clock.start();
        win.list->viewport()->repaint();
        paintMs += clock.nsecsElapsed() / 1e6;
    }
    const double n = double(state.iterations());
    state.counters["rows_ms"] = rowsMs / n;
    state.counters["model_ms"] = modelMs / n;
    state.counters["paint_ms"] = paintMs / n;
}
BENCHMARK_CAPTURE(KeystrokeParts, b, "b", false)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(KeystrokeParts, b_pictures, "b", true)->Unit(benchmark::kMillisecond)->Iterations(10);

// The box cleared: every entry of every kind.
void AllKinds(benchmark::State& state, bool pictures)
{
    Window win(Dbs(), pictures);
    for (auto _ : state) {
        state.PauseTiming();
        win.Search(QStringLiteral("没有这个"));
        state.ResumeTiming();
        win.Search(QString());
    }
    state.counters["rows"] = win.list->listModel()->rowCount() - 1;
    state.counters["rss_MB"] = StatusKb("VmRSS:") / 1024.0;
    state.counters["peak_MB"] = StatusKb("VmHWM:") / 1024.0;
}
BENCHMARK_CAPTURE(AllKinds, plain, false)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(AllKinds, pictures, true)->Unit(benchmark::kMillisecond)->Iterations(10);

// LoadTree: the statements, the tree widget's refill and its paint.
void TreeBuild(benchmark::State& state, bool pictures)
{
    Window win(Dbs(), pictures);
    auto* tree = win.w->TreeView1();
    for (auto _ : state) {
        win.panels->LoadTree();
        tree->viewport()->repaint();
    }
    state.counters["nodes"] = tree->topLevelItemCount();
}
BENCHMARK_CAPTURE(TreeBuild, plain, false)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(TreeBuild, pictures, true)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    return qvtest::RunOffscreenBenchmarks(argc, argv);
}
