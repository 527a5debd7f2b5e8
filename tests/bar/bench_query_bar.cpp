// The tracker's tick with a chat window in front, and one keystroke in the quick-search bar.
//
// Tick: the program's CPU time per tick (process CPU clock, not wall time: the X server's share
// is not ours), the X requests it sends per tick and the moves and resizes sent to the bar, which
// must be none while the chat window stays where it is. Runs under an X server with a window
// manager: tests/run-x11.sh build/bench/chat_bench_query_bar
//
// Keystroke: the bar's statements, rows and list refill on the browse benchmarks' large database,
// beside the same keystroke in the main window's search box (mode "1").
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <ctime>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "chat/chat_tracker.h"
#include "chat/chat_window_table.h"
#include "bar/frm_query.h"
#include "platform/x11_desktop.h"
#include "test_services.h"
#include "chat/test_x11_standin.h"
#include "ui/browse/big_database.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"

#include <X11/Xlib.h>  // after Qt: its macros clash with Qt names

namespace {

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Counts the geometry changes the bar receives.
struct GeometryCounter : QObject {
    int moves = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Move || e->type() == QEvent::Resize)
            ++moves;
        return false;
    }
};

// The tick's windows: the real bar, no main window (floating).
struct BarWindows : TrackerWindows {
    explicit BarWindows(frmQuery& b) : bar(b) {}
    bool BarVisible() override { return bar.isVisible(); }
    void ShowBar() override { bar.show(); }
    void HideBar() override { bar.hide(); }
    void HideBottomEditForm() override {}
    void ShowBottomEditForm() override {}
    bool MainVisible() override { return false; }
    void ShowMain() override {}
    void HideMain() override {}
    bool MainClosing() override { return false; }
    int MainWidthTwips() override { return 4500; }
    void Place(const DockPlacement& p, const QRect&) override { bar.PlaceTwips(p.barTop, p.barLeft, p.barWidth); }
    frmQuery& bar;
};

void TickWithChatInFront(benchmark::State& state)
{
    qvtest::TestServices ts;
    ts.config.SetText(SettingKey::XiFuWeiXin, "1");
    BuildChatWindowTable(ts.config);
    qv::X11Desktop desktop;
    ts.services.desktop = &desktop;
    frmQuery bar(ts.services, nullptr);
    BarWindows windows(bar);
    GeometryCounter counter;
    standin::ChatWindow chat;
    if (!chat.Start() || !standin::WaitSettledActive(desktop, chat.id)) {
        state.SkipWithError("the stand-in chat window did not come up");
        return;
    }
    TrackerState tracker;
    const TrackerSettings settings{true, false, false, false};
    QueryTick(tracker, desktop, windows, settings);  // shows and places the bar
    if (!qvtest::WaitUntil([&] { return bar.isVisible(); })) {
        state.SkipWithError("the bar did not show");
        return;
    }
    // Let the window manager's answers to the first placement arrive before counting.
    const QRect placed = bar.geometry();
    if (!qvtest::WaitUntil([&] { return qvtest::StaysTrue([&] { return bar.geometry() == placed; }, 200); })) {
        state.SkipWithError("the bar did not settle");
        return;
    }
    bar.installEventFilter(&counter);
    const unsigned long firstRequest = XNextRequest(desktop.XDisplay());
    const double cpu0 = CpuSeconds();
    int ticks = 0;
    for (auto _ : state) {
        QueryTick(tracker, desktop, windows, settings);
        ++ticks;
    }
    const double cpu = CpuSeconds() - cpu0;
    QApplication::processEvents();
    state.counters["cpu_ms_per_tick"] = cpu * 1000.0 / ticks;
    state.counters["x_requests_per_tick"] = double(XNextRequest(desktop.XDisplay()) - firstRequest) / ticks;
    state.counters["bar_moves_sent"] = counter.moves;
    ts.config.SetText(SettingKey::XiFuWeiXin, "0");
    BuildChatWindowTable(ts.config);
}
BENCHMARK(TickWithChatInFront)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// One keystroke: the bar's search and refill, and the main window's search box beside it.
void BarKeystroke(benchmark::State& state, const char* text)
{
    Db();
    qvtest::TestServices ts;
    for (SettingKey k : {SettingKey::QueryShowSimpleFlag, SettingKey::QueryShowFileFlag, SettingKey::QueryShowToolsFlag,
                         SettingKey::QueryShowPersonalFlag})
        ts.config.SetText(k, "1");
    frmQuery bar(ts.services, nullptr);
    const QString t = QString::fromUtf8(text);
    for (auto _ : state) {
        state.PauseTiming();
        bar.txtName()->setText(QStringLiteral("没有这个"));  // from a text that finds nothing
        state.ResumeTiming();
        bar.txtName()->setText(t);
    }
    state.counters["rows"] = bar.listModel()->rowCount();
}
void MainKeystroke(benchmark::State& state, const char* text)
{
    Db();
    BrowseListModel list({"", "编号", "标题", "描述", "标记", "网址"}, {}, true);
    for (auto _ : state)
        list.setRows(BuildQueryRows(SearchStatements(QueryMode::All, QString::fromUtf8(text), EveryKindShown())));
    state.counters["rows"] = list.rowCount() - 1;
}
BENCHMARK_CAPTURE(BarKeystroke, broad_B, "B")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(MainKeystroke, broad_B, "B")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BarKeystroke, narrow_BX12, "BX12")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(MainKeystroke, narrow_BX12, "BX12")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BarKeystroke, chinese_保修, "保修")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(MainKeystroke, chinese_保修, "保修")->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
