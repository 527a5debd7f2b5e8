// The main window's grips and auto-hide: one resize step of the right grip with the layout, the
// skin painting and a synchronous repaint of the window (aim: within one frame, 16 ms), and one
// tick of the auto-hide for a free floating window (which moves nothing).
#include <QApplication>
#include <benchmark/benchmark.h>

#include "app/globals.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "bench_support.h"
#include "data/database.h"
#include "standin_tracker.h"
#include "test_services.h"
#include "test_support.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_auto_hide.h"

namespace {

struct Fixture {
    Fixture()
    {
        WriteDefaultConfig("config.ini");
        SetIniPath("config.ini");
        LoadSettings();
        g_StartMainWidth = 6000;
        g_StartMainHeight = 9000;
        g_DatabasePath.clear();
        EnsureDatabases();
        ts.services.screenEdge = &autoHide;
        w = std::make_unique<frmMain>(ts.services);
        w->Form_Load();
        w->SetCursorSource(&cursor);
        w->show();
        w->tmrPos()->stop();
        w->tmrQuery()->stop();
        w->SetGeometryTwips({1500, 1500, 6000, 9000});
    }
    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    qvtest::FakeCursor cursor;
    MainAutoHide autoHide;
    std::unique_ptr<frmMain> w;
};

void BM_RightGripStep(benchmark::State& state)
{
    Fixture f;
    f.cursor.at = QPoint(100 + 400, 300);
    f.w->Grip_MouseDown(Grip::Right);
    int i = 0;
    for (auto _ : state) {
        f.cursor.at.setX(100 + ((i++ & 1) ? 400 : 401));  // 6000 and 6015 twips wide in turn
        f.w->Grip_MouseMove(Grip::Right);
        f.w->repaint();
    }
    f.w->Grip_MouseUp(Grip::Right);
    if (f.w->width() != 400 && f.w->width() != 401)
        state.SkipWithError("the grip did not resize the window");
}
BENCHMARK(BM_RightGripStep)->Unit(benchmark::kMillisecond);

void BM_TickOfAFreeWindow(benchmark::State& state)
{
    Fixture f;
    f.cursor.at = QPoint(700, 500);
    const QRect before = f.w->geometry();
    for (auto _ : state)
        f.autoHide.PosTick(*f.w);
    if (f.w->geometry() != before)
        state.SkipWithError("the tick moved a free window");
}
BENCHMARK(BM_TickOfAFreeWindow)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return qvtest::RunOffscreenBenchmarks(argc, argv);
}
