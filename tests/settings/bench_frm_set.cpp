// The settings window opened from the main window's 设置 on a large folder (tools/big_folder.py:
// 200,000 and 1,000,000 knowledge items), offscreen: the longest time the window's thread keeps
// from its events from the click until the window is shown and painted, and while it is closed
// again with 取消. The main window has done its start (its fills) before. QV_BENCH_STALL_STACKS=1
// prints where the window's thread was in its longest stalls (stall_stacks.h).
//
// Goal: the window's thread answers within 100 ms at 200,000 rows and within 250 ms at 1,000,000.
// Seen at load 28-29: opening 14-21 ms, closing 0-2 ms, at 200,000 and 1,000,000 alike, during the
// start and after it: the window reads no row and builds nothing from them. (The program itself,
// program_bench_responsive's 设置 stages at 1,000,000 and load 27-37: worst ping 25-146 ms once
// started, 42-501 ms during the start, where the start's own parts and its reading threads share
// the processors with it.)
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <optional>

#include "app/globals.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "bench_big_folder.h"
#include "bench_support.h"
#include "catalogue/catalogue.h"
#include "program/view_windows.h"
#include "settings/frm_set.h"
#include "stall_stacks.h"
#include "test_services.h"
#include "ui/browse/knowledge_tree.h"
#include "ui/main/frm_main.h"
#include "tree_nodes.h"

namespace {

frmSet* ShownSettings()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* set = qobject_cast<frmSet*>(top); set && set->isVisible())
            return set;
    return nullptr;
}

void OpenFromMainWindow(benchmark::State& state)
{
    const qvtest::BigFolderRun run(state, int(state.range(0)));
    if (!run)
        return;
    const QString ini = run.folder() + "/config.ini";
    WriteDefaultConfig(ini);
    SetIniPath(ini);
    {
        qvtest::TestServices ts;
        LoadSettings(ts.config);
        IniSettingsStore store;
        ts.services.settings = &store;
        ProgramSettingsWindows settingsWindows{ts.services, ProgramDataWindowOpeners()};
        ts.services.settingsWindows = &settingsWindows;
        auto w = std::make_unique<frmMain>(ts.services);
        w->Start();
        const bool duringStart = state.range(1) == 1;
        auto* tree = qobject_cast<QTreeView*>(w->Control("TreeView1"));
        // During the start: once the window has painted, its start's loads still to come. After it:
        // its loads run and the tree filled to its end (its whole store put in between the events).
        QElapsedTimer since;
        since.start();
        while (since.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!duringStart) {
            w->FinishStartLoads();
            while (tree && TreeFillWaiting(tree))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            for (int i = 0; i < 50; ++i)
                QCoreApplication::processEvents();
        }
        qint64 opening = 0, closing = 0;
        bool shown = false;
        for (auto _ : state) {
            std::optional<qvtest::WindowThreadWatch> watch(std::in_place);
            std::optional<qvtest::StallStacks> stacks;
            if (qEnvironmentVariableIsSet("QV_BENCH_STALL_STACKS"))
                stacks.emplace();
            // The window runs its own loop inside the click: it is closed from there once painted.
            QTimer close;
            close.setInterval(5);
            QObject::connect(&close, &QTimer::timeout, [&] {
                frmSet* set = ShownSettings();
                if (!set)
                    return;
                close.stop();
                set->repaint();
                QCoreApplication::processEvents();
                opening = watch->Longest();
                shown = true;
                watch.emplace();
                set->close();
            });
            close.start();
            w->btnSet_Click();
            QCoreApplication::processEvents();
            closing = watch->Longest();
            if (stacks)
                stacks->Report();
        }
        if (!shown)
            state.SkipWithError("the settings window did not show");
        // The nodes under the tree's top nodes: the big categories of the folder (a thousand at
        // 1,000,000 items) and the common items.
        if (tree) {
            int nodes = 0;
            for (int i = 0; i < qvtest::TopLevelCount(tree); ++i)
                nodes += qvtest::TopLevel(tree, i)->childCount();
            state.counters["tree_second_level_nodes"] = nodes;
        }
        state.counters["opening_stall_ms"] = double(opening);
        state.counters["closing_stall_ms"] = double(closing);
        w->tmrPos()->stop();
        w->tmrQuery()->stop();
        w.reset();
    }
}
BENCHMARK(OpenFromMainWindow)
    ->ArgsProduct({{200000, 1000000}, {0, 1}})
    ->ArgNames({"items", "during_start"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    return qvtest::RunOffscreenBenchmarks(argc, argv);
}
