// Time from the start of a paste to the text's arrival in a stand-in chat window (another
// process), for the program's paste sequence and for a bare sequence of the same X calls.
// Run under an X server with a window manager, e.g. tests/run-x11.sh build/bench/chat_bench_paste
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "chat/paste_sequence.h"
#include "platform/x11_desktop.h"
#include "test_x11_standin.h"
// Last: Xlib's macros (None, Bool) would clash with the names above.
#include "chat/bare_paste.h"

namespace {

qv::X11Desktop* g_desktop = nullptr;
PasteQueue* g_queue = nullptr;
standin::ChatWindow* g_chat = nullptr;
QWidget* g_own = nullptr;
int g_serial = 0;

// Puts one of our windows in front of the chat window (not timed), or the chat window itself.
void Prepare(bool ownInFront)
{
    if (!g_chat->Clear())
        std::fprintf(stderr, "the stand-in's box did not empty\n");
    qv::WindowId front = ownInFront ? qv::WindowId(g_own->winId()) : g_chat->id;
    g_desktop->ActivateWindow(front);
    if (!qvtest::WaitUntil([&] { return g_desktop->IsWindowActive(front); }))
        std::fprintf(stderr, "the window to start from did not become active\n");
}

// Runs the event loop until the text has arrived (the loop sleeps only while nothing happens;
// QTest::qWaitFor would add its own 10 ms naps to the figures).
void Arrived(const QString& text)
{
    QElapsedTimer limit;
    limit.start();
    QTimer wake;  // the loop looks at the deadline at least this often
    wake.start(50);
    while (g_chat->text != text && limit.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The program's sequence: clipboard, PasteToTarget (activation, Ctrl+V).
void Sequence(benchmark::State& state, bool activate)
{
    for (auto _ : state) {
        Prepare(activate);
        const QString text = QStringLiteral("您好，亲！第%1次").arg(++g_serial);
        SetPasteTarget(g_chat->id, *g_desktop);
        g_TargetNeedsFocus = true;
        QElapsedTimer clock;
        clock.start();
        g_desktop->SetClipboardText(text);
        qint64 keysAt = 0;
        g_queue->PasteToTarget(0, [&](PasteOutcome) { keysAt = clock.nsecsElapsed(); });
        Arrived(text);
        state.counters["keys_ms"] += keysAt / 1e6 / state.max_iterations;
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (g_chat->text != text)
            state.SkipWithError("text did not arrive");
    }
}

// The same X calls in a plain loop (bare_paste.h).
void Bare(benchmark::State& state, bool activate)
{
    qvbench::BareXPaste bare(g_chat->id);
    for (auto _ : state) {
        Prepare(activate);
        const QString text = QStringLiteral("您好，亲！第%1次").arg(++g_serial);
        QElapsedTimer clock;
        clock.start();
        g_desktop->SetClipboardText(text);
        bare.Run(activate);
        Arrived(text);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (g_chat->text != text)
            state.SkipWithError("text did not arrive");
    }
}

// The desktop layer's calls in a plain loop, without the sequence's timers.
void Api(benchmark::State& state, bool activate)
{
    const qv::WindowId target = g_chat->id;
    for (auto _ : state) {
        Prepare(activate);
        const QString text = QStringLiteral("您好，亲！第%1次").arg(++g_serial);
        QElapsedTimer clock;
        clock.start();
        g_desktop->SetClipboardText(text);
        if (activate) {
            g_desktop->ActivateWindow(target);
            while (!g_desktop->IsWindowActive(target))
                QCoreApplication::processEvents();
        }
        state.counters["keys_ms"] += clock.nsecsElapsed() / 1e6 / state.max_iterations;
        for (const auto& [vk, down] : PasteKeyStrokes(g_queue->settings()))
            down ? g_desktop->KeyDown(vk) : g_desktop->KeyUp(vk);
        Arrived(text);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (g_chat->text != text)
            state.SkipWithError("text did not arrive");
    }
}

BENCHMARK_CAPTURE(Sequence, reactivate, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(Bare, reactivate, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(Api, reactivate, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(Sequence, already_active, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(Bare, already_active, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qv::X11Desktop desktop;
    if (!desktop.IsConnected()) {
        std::fprintf(stderr, "needs an X display with a window manager\n");
        return 1;
    }
    standin::ChatWindow chat;
    if (!chat.Start()) {
        std::fprintf(stderr, "the stand-in chat window did not start\n");
        return 1;
    }
    QWidget own;
    own.setWindowTitle(kMainWindowCaption);
    own.resize(200, 300);
    own.show();
    g_desktop = &desktop;
    Settings config;
    PasteQueue queue(desktop, config);
    g_queue = &queue;
    g_chat = &chat;
    g_own = &own;
    config.SetSendKey("0", config.SendKeyName());
    // QV_PASTE_POLL_MS: try another polling interval of the sequence.
    if (qEnvironmentVariableIsSet("QV_PASTE_POLL_MS"))
        queue.timings().pollMs = qEnvironmentVariableIntValue("QV_PASTE_POLL_MS");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
