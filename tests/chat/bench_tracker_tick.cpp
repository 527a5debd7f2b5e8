// The tracker's tick while nothing changes: a stand-in chat window in front, already tracked, the
// bar shown beside it. Prints per tick the CPU time of the thread that ticks, the X requests that
// waited for the server's answer (round trips) and all X requests sent.
// Runs under an X server with a window manager: tests/run-x11.sh build/bench/chat_bench_tracker_tick
#include <QApplication>
#include <benchmark/benchmark.h>
#include <ctime>

#include "app/typed_settings.h"
#include "app/globals.h"
#include "chat/chat_tracker.h"
#include "chat/chat_window_table.h"
#include "platform/x11_desktop.h"
#include "test_x11_standin.h"

#include <X11/Xlib.h>  // after Qt: its macros clash with Qt names

namespace {

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The tick's windows without widgets: what is measured is the tick and the desktop it asks.
struct QuietWindows : TrackerWindows {
    bool bar = false;
    int places = 0;
    bool BarVisible() override { return bar; }
    void ShowBar() override { bar = true; }
    void HideBar() override { bar = false; }
    void HideBottomEditForm() override {}
    void ShowBottomEditForm() override {}
    bool MainVisible() override { return false; }
    void ShowMain() override {}
    void HideMain() override {}
    bool MainClosing() override { return false; }
    int MainWidthTwips() override { return 4500; }
    void Place(const DockPlacement&, const QRect&) override { ++places; }
};

qv::X11Desktop* g_desktop = nullptr;
standin::ChatWindow* g_chat = nullptr;

void IdleTick(benchmark::State& state)
{
    QuietWindows windows;
    TrackerState tracker;
    const TrackerSettings settings{true, false, false, false};
    QueryTick(tracker, *g_desktop, windows, settings);
    if (tracker.tracked.id != g_chat->id || !windows.bar) {
        state.SkipWithError("the stand-in chat window was not taken up");
        return;
    }
    QueryTick(tracker, *g_desktop, windows, settings);  // what the first tick left to read
    const quint64 trips0 = g_desktop->RoundTrips();
    const unsigned long requests0 = XNextRequest(g_desktop->XDisplay());
    const double cpu0 = ThreadCpuSeconds();
    int ticks = 0;
    for (auto _ : state) {
        QueryTick(tracker, *g_desktop, windows, settings);
        ++ticks;
    }
    const double cpu = ThreadCpuSeconds() - cpu0;
    state.counters["cpu_us_per_tick"] = cpu * 1e6 / ticks;
    state.counters["round_trips_per_tick"] = double(g_desktop->RoundTrips() - trips0) / ticks;
    state.counters["x_requests_per_tick"] = double(XNextRequest(g_desktop->XDisplay()) - requests0) / ticks;
    if (tracker.tracked.id != g_chat->id || !windows.bar)
        state.SkipWithError("the chat window stopped being tracked");
}
BENCHMARK(IdleTick)->Unit(benchmark::kMicrosecond)->Iterations(2000)->Repetitions(5);

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qv::X11Desktop desktop;
    if (!desktop.IsConnected() || !desktop.HasWindowManager()) {
        std::fprintf(stderr, "needs an X display with a window manager\n");
        return 1;
    }
    Settings config;
    config.SetText(SettingKey::XiFuWeiXin, "1");
    BuildChatWindowTable(config);
    standin::ChatWindow chat;
    if (!chat.Start() || !standin::WaitSettledActive(desktop, chat.id)) {
        std::fprintf(stderr, "the stand-in chat window did not come up in front\n");
        return 1;
    }
    g_desktop = &desktop;
    g_chat = &chat;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
