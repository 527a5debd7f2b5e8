// The main window's grips and auto-hide: one resize step of the right grip with the layout, the
// skin painting and a synchronous repaint of the window (aim: within one frame, 16 ms), and one
// tick of the auto-hide for a free floating window (which moves nothing); and the start on a large
// knowledge base (20,000 knowledge items, 5,000 phrases): from making the window to its first
// paint, with every start fill done before the window shows (arg 0) and with the hidden panels'
// fills left until after its first paint (arg 1, the program's start; arg 2 the same with the
// catalogue read afresh, as at the program's first start).
#include <QApplication>
#include <benchmark/benchmark.h>

#include "app/globals.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "bench_support.h"
#include "catalogue/catalogue.h"
#include "data/database.h"
#include "standin_tracker.h"
#include "test_services.h"
#include "test_support.h"
#include "ui/main/frm_main.h"
#include "ui/browse/big_database.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/main/main_auto_hide.h"
#include "ui/main/main_category_bars.h"
#include "db_settings.h"

namespace {

struct Fixture {
    Fixture()
    {
        WriteDefaultConfig("config.ini");
        SetIniPath("config.ini");
        LoadSettings(ts.config);
        ts.config.SetSize(SettingKey::StartMainWidth, 6000);
        ts.config.SetSize(SettingKey::StartMainHeight, 9000);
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
    MainAutoHide autoHide{ts.config, ts.run};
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

// Notes the window's first paint.
class FirstPaint : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(o, e);
    }
};

void BM_StartToWindow(benchmark::State& state)
{
    Db();
    const QString ini = ProgramFolder() + "/config.ini";
    WriteDefaultConfig(ini);
    SetIniPath(ini);
    qvtest::TestServices ts;
    LoadSettings(ts.config);
    qvtest::DbConfig().SetText(SettingKey::Sort, "1");
    ts.config.SetText(SettingKey::StartInterface, "1");  // the knowledge tree
    ts.config.SetText(SettingKey::StartLoadQuery, "0");
    for (SettingKey key : {SettingKey::StartLoadSimple, SettingKey::StartLoadFile, SettingKey::StartLoadTools,
                           SettingKey::StartLoadPersonal, SettingKey::StartProductKnowledge, SettingKey::StartCommon})
        ts.config.SetText(key, "1");
    MainCategoryBars bars{ts.run, ts.config};
    ts.services.categoryBars = &bars;
    bool complete = true;
    for (auto _ : state) {
        if (state.range(0) == 2) {
            state.PauseTiming();
            TheCatalogue().Reset();
            state.ResumeTiming();
        }
        auto w = std::make_unique<frmMain>(ts.services);
        FirstPaint paint;
        w->installEventFilter(&paint);
        if (state.range(0) == 0) {
            w->Form_Load();
            w->show();
        } else {
            w->Start();
        }
        while (!paint.painted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.PauseTiming();
        w->FinishStartLoads();
        complete = complete && w->List("lvSimple")->listModel()->rowCount() > 5000;
        w->tmrPos()->stop();
        w->tmrQuery()->stop();
        w.reset();
        state.ResumeTiming();
    }
    if (!complete)
        state.SkipWithError("the phrase list was not filled");
}
BENCHMARK(BM_StartToWindow)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    return qvtest::RunOffscreenBenchmarks(argc, argv);
}
