// Time from a double-click of the real pointer (XTest) on a query-list row of the main window,
// over a large database with every kind listed (about 25,000 rows shown), to the row's text
// arriving in a stand-in chat window (another process): with another window of ours in front (the
// paste activates the chat window again; the main window itself never takes the focus) and with
// the chat window in front. Beside it, in the same run, the bare XTest sequence of the same paste
// (bare_paste.h); the last lines give the medians and the double-click's cost over the bare one.
// Two double-clicks are timed: the instant one (both clicks sent at once, timed from the first
// press) and the paced one a hand makes (the first click handled and painted before the second
// comes, timed from the second press). The paced one is also set beside a floor that adds to the
// bare paste the time a press takes from XTest to the list (its first click's press_ms): no
// program sees a double-click before its press arrives.
// Counters, from the first press: press_ms and dblclick_ms, the press and the double-click reaching
// the list; keys_ms, the first paste key sent; paint_ms, the list's first paint; fetched_ms, the chat window has fetched the text
// from our clipboard; round_trips, the requests the program's desktop connection waited on.
// Run under an X server with a window manager, e.g. tests/run-x11.sh build/bench/chat_bench_main_send
//
// Everything that could wait for the user is a recording fake here (message boxes, view windows,
// the tray), and no tracker is plugged in: a real message box would open modally inside the timed
// loop and wait for a click that never comes.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <map>
#include <vector>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>

#include "app/globals.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "chat/paste_sequence.h"
#include "data/database.h"
#include "platform/x11_desktop.h"
#include "test_services.h"
#include "test_support.h"
#include "test_x11_standin.h"
#include "ui/browse/big_database.h"
#include "ui/browse/list_access.h"
#include "ui/browse/list_model.h"
#include "browse/main_views.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_fixture.h"
#include "ui/main/main_sending.h"
// Last: Xlib's macros (None, Bool) would clash with the names above.
#include "chat/bare_paste.h"

namespace {

const QString kSent = QStringLiteral("发货\n您好，亲！订单已发货\n\n");

class RecordingViews : public EntryViewWindows {
public:
    void OpenView(const QString& window) override { opened << window; }
    QStringList opened;
};

// Where the road's time goes, from the first press: the press and the double-click reaching the
// list, the first paste key sent.
QElapsedTimer g_clock;
BrowseListView* g_list = nullptr;
double g_pressMs = 0, g_dblClickMs = 0, g_keysMs = 0, g_paintMs = 0, g_releaseMs = 0;

class TimedDesktop : public qv::X11Desktop {
public:
    void KeyDown(int vk) override
    {
        Sent();
        X11Desktop::KeyDown(vk);
    }
    void Keys(const QList<QPair<int, bool>>& strokes) override
    {
        Sent();
        X11Desktop::Keys(strokes);
    }
    static void Sent()
    {
        if (!g_keysMs && g_clock.isValid())
            g_keysMs = g_clock.nsecsElapsed() / 1e6;
    }
};

class InputTimes : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (g_clock.isValid() && watched == g_list->viewport()) {
            if (e->type() == QEvent::MouseButtonPress && !g_pressMs)
                g_pressMs = g_clock.nsecsElapsed() / 1e6;
            if (e->type() == QEvent::MouseButtonRelease && !g_releaseMs)
                g_releaseMs = g_clock.nsecsElapsed() / 1e6;
            if (e->type() == QEvent::MouseButtonDblClick && !g_dblClickMs)
                g_dblClickMs = g_clock.nsecsElapsed() / 1e6;
            if (e->type() == QEvent::Paint && !g_paintMs)
                g_paintMs = g_clock.nsecsElapsed() / 1e6;
        }
        return false;
    }
};

qv::X11Desktop* g_desktop = nullptr;
PasteQueue* g_paste = nullptr;
standin::ChatWindow* g_chat = nullptr;
QWidget* g_own = nullptr;  // a window of ours that takes the focus (the main window never does)
const ListViewPatch* g_rows = nullptr;  // the list's rows, by key
qint64 g_item = 0;
int g_sends = 0;  // double-clicks so far: the item's use counter follows each one
// The iterations' milliseconds, by road and window in front.
enum class Road {
    Instant,  // both clicks at once, from the first press
    Paced,    // the second click after the first was handled, from its press
    Bare,     // the bare XTest paste
    Press,    // a press from XTest to the list (the paced double-click's first click)
};
std::map<std::pair<Road, bool>, std::vector<double>> g_times;

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int UseTime()
{
    return QueryRowsShared("select usetime from knowledge where id=?", {g_item}).first().value(0).toInt();
}

// The screen point of the item's row text, scrolled into view.
QPoint RowText()
{
    const int i = FindListItemIndex(QString("W%1").arg(g_item), g_rows, 0);
    if (i < 1)
        return {};
    const QModelIndex index = g_list->model()->index(i - 1, 0);
    g_list->scrollTo(index);
    const QRect cell = g_list->visualRect(index);
    return g_list->viewport()->mapToGlobal(QPoint(cell.left() + g_list->iconSize().width() + 30, cell.center().y()));
}

void Prepare(bool ownInFront)
{
    // The previous send's counter is due a moment after its paste; it is written now, as the
    // program's quit would, so that it does not fall into the next timed send. (Waiting for it
    // instead left the machine idle for that moment before every send, and the figures then
    // held the processors' wake-up: about 0.6 ms, which the bare paste's back-to-back runs do
    // not have.)
    if (!qvtest::WaitUntil([] { return !g_paste->Busy(); }))
        std::fprintf(stderr, "the previous paste did not end\n");
    g_paste->RunPendingWork();
    if (const int counted = UseTime(); counted != g_sends)
        std::fprintf(stderr, "the use counter did not follow the sends: %d counted, %d sent\n", counted, g_sends);
    if (!g_chat->Clear())
        std::fprintf(stderr, "the stand-in's box did not empty\n");
    // Content nobody fetches: the fetch seen next is the send's.
    g_desktop->SetClipboardText(QStringLiteral("-"));
    // Another row selected, as when the user picks a new one: the double-click changes the
    // selection and its rows are repainted.
    const bool itemFirst = FindListItemIndex(QString("W%1").arg(g_item), g_rows, 0) == 1;
    g_list->setCurrentIndex(g_list->model()->index(itemFirst ? 1 : 0, 0));
    qv::WindowId front = ownInFront ? qv::WindowId(g_own->winId()) : g_chat->id;
    g_desktop->ActivateWindow(front);
    if (!qvtest::WaitUntil([&] { return g_desktop->IsWindowActive(front); }))
        std::fprintf(stderr, "the window to start from did not become active\n");
    // The paints of the new selection and the activation are made before the timed part.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    g_list->viewport()->repaint();
}

// Runs the event loop until the text has arrived, without naps (see bench_paste); returns the
// milliseconds from `clock`'s start until the chat window had fetched the clipboard from us.
double Arrived(const QString& text, const QElapsedTimer& clock)
{
    QElapsedTimer limit;
    limit.start();
    QTimer wake;
    wake.start(50);
    double fetchedMs = 0;
    while (g_chat->text != text && limit.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!fetchedMs && g_desktop->ClipboardFetched())
            fetchedMs = clock.nsecsElapsed() / 1e6;
    }
    return fetchedMs;
}

void Record(benchmark::State& state, Road road, bool ownInFront, double ms)
{
    g_times[{road, ownInFront}].push_back(ms);
    state.SetIterationTime(ms / 1e3);
}

void DoubleClick(benchmark::State& state, bool ownInFront)
{
    qvbench::BareXPaste pointer(g_chat->id);
    double fetched = 0, press = 0, dblClick = 0, keys = 0, paint = 0, roundTrips = 0;
    for (auto _ : state) {
        Prepare(ownInFront);
        SetPasteTarget(g_chat->id, *g_desktop);
        g_TargetNeedsFocus = true;
        const QPoint p = RowText();
        pointer.MoveTo(p.x(), p.y());
        QCoreApplication::processEvents();  // the motion
        g_pressMs = g_dblClickMs = g_keysMs = g_paintMs = 0;
        g_clock.start();
        const QElapsedTimer& clock = g_clock;
        const quint64 trips = g_desktop->RoundTrips();
        pointer.DoubleClickAt(p.x(), p.y());
        ++g_sends;
        fetched += Arrived(kSent, clock);
        roundTrips += double(g_desktop->RoundTrips() - trips);
        press += g_pressMs;
        dblClick += g_dblClickMs;
        keys += g_keysMs;
        paint += g_paintMs;
        Record(state, Road::Instant, ownInFront, clock.nsecsElapsed() / 1e6);
        g_clock.invalidate();
        if (g_chat->text != kSent) {
            state.SkipWithError("text did not arrive");
            break;
        }
    }
    const double n = double(state.iterations());
    state.counters["rows"] = g_list->model()->rowCount() - 1;
    state.counters["press_ms"] = press / n;
    state.counters["dblclick_ms"] = dblClick / n;
    state.counters["keys_ms"] = keys / n;
    state.counters["paint_ms"] = paint / n;
    state.counters["round_trips"] = roundTrips / n;
    state.counters["fetched_ms"] = fetched / n;
}

// The double-click a hand makes: the first click reaches the list and is handled and painted
// before the second one comes (well inside the double-click time); timed from the second press.
void PacedDoubleClick(benchmark::State& state, bool ownInFront)
{
    qvbench::BareXPaste pointer(g_chat->id);
    double fetched = 0, dblClick = 0, keys = 0, roundTrips = 0;
    for (auto _ : state) {
        Prepare(ownInFront);
        SetPasteTarget(g_chat->id, *g_desktop);
        g_TargetNeedsFocus = true;
        const QPoint p = RowText();
        pointer.MoveTo(p.x(), p.y());
        QCoreApplication::processEvents();  // the motion
        g_pressMs = g_dblClickMs = g_keysMs = g_paintMs = g_releaseMs = 0;
        g_clock.start();
        pointer.ClickAt(p.x(), p.y());
        if (!qvtest::WaitUntil([] { return g_releaseMs && g_paintMs; }))
            std::fprintf(stderr, "the first click was not handled and painted\n");
        g_times[{Road::Press, ownInFront}].push_back(g_pressMs);
        for (int i = 0; i < 3; ++i) {  // its 0 ms timers and their paints
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        g_pressMs = g_dblClickMs = g_keysMs = g_paintMs = g_releaseMs = 0;
        g_clock.start();
        const QElapsedTimer& clock = g_clock;
        const quint64 trips = g_desktop->RoundTrips();
        pointer.ClickAt(p.x(), p.y());
        ++g_sends;
        fetched += Arrived(kSent, clock);
        roundTrips += double(g_desktop->RoundTrips() - trips);
        dblClick += g_dblClickMs;
        keys += g_keysMs;
        Record(state, Road::Paced, ownInFront, clock.nsecsElapsed() / 1e6);
        g_clock.invalidate();
        if (g_chat->text != kSent) {
            state.SkipWithError("text did not arrive");
            break;
        }
    }
    const double n = double(state.iterations());
    state.counters["press_ms"] = Median(g_times[{Road::Press, ownInFront}]);
    state.counters["dblclick_ms"] = dblClick / n;
    state.counters["keys_ms"] = keys / n;
    state.counters["fetched_ms"] = fetched / n;
    state.counters["round_trips"] = roundTrips / n;
}

// The bare XTest paste of the same text, with the same window in front to start from.
void Bare(benchmark::State& state, bool ownInFront)
{
    qvbench::BareXPaste bare(g_chat->id);
    double fetched = 0;
    for (auto _ : state) {
        Prepare(ownInFront);
        QElapsedTimer clock;
        clock.start();
        g_desktop->SetClipboardText(kSent);
        bare.Run(true);
        fetched += Arrived(kSent, clock);
        Record(state, Road::Bare, ownInFront, clock.nsecsElapsed() / 1e6);
        if (g_chat->text != kSent) {
            state.SkipWithError("text did not arrive");
            break;
        }
    }
    state.counters["fetched_ms"] = fetched / double(state.iterations());
}

BENCHMARK_CAPTURE(DoubleClick, reactivate, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(PacedDoubleClick, reactivate, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(Bare, reactivate, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(DoubleClick, already_active, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(PacedDoubleClick, already_active, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK_CAPTURE(Bare, already_active, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// The medians, and each double-click's over the bare sequence of the same start.
void PrintRatios()
{
    for (const bool ownInFront : {true, false}) {
        const char* start = ownInFront ? "reactivate" : "already_active";
        const double click = Median(g_times[{Road::Instant, ownInFront}]);
        const double bare = Median(g_times[{Road::Bare, ownInFront}]);
        std::printf("%s: double-click %.2f ms, bare XTest paste %.2f ms, ratio %.2fx\n", start, click, bare,
                    bare > 0 ? click / bare : 0.0);
        const double paced = Median(g_times[{Road::Paced, ownInFront}]);
        const double press = Median(g_times[{Road::Press, ownInFront}]);
        std::printf("%s, paced: double-click %.2f ms from its second press, ratio %.2fx the bare paste; floor %.2f ms "
                    "(the bare paste and a press reaching the list, %.2f ms), ratio %.2fx\n",
                    start, paced, bare > 0 ? paced / bare : 0.0, bare + press, press,
                    bare + press > 0 ? paced / (bare + press) : 0.0);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TimedDesktop desktop;
    if (!desktop.IsConnected()) {
        std::fprintf(stderr, "needs an X display with a window manager\n");
        return 1;
    }
    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    qvtest::LoadQueryTabSendSettings(ts.config);
    g_DatabasePath.clear();
    g_Sort = "1";
    FillBigDatabase(false, true);
    const qint64 item = InsertRowShared("knowledge", {{"name", "发货"}, {"description", "您好，亲！订单已发货"}});

    standin::ChatWindow chat;
    if (!chat.Start()) {
        std::fprintf(stderr, "the stand-in chat window did not start\n");
        return 1;
    }
    PasteQueue paste(desktop, ts.config);
    ts.services.desktop = &desktop;
    ts.services.paste = &paste;
    ts.desktop.trayAvailable = false;
    RecordingViews views;
    ts.services.viewWindows = &views;
    MainEntrySending sending(ts.services);
    ts.services.sending = &sending;
    frmMain w(ts.services);
    w.Form_Load();
    w.move(700, 50);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return 1;
    g_list = w.List("lvQuery");
    InputTimes inputTimes;
    app.installEventFilter(&inputTimes);
    g_rows = ts.views.lvQuery;
    g_item = item;
    if (!g_list || RowText().isNull()) {
        std::fprintf(stderr, "no row to double-click\n");
        return 1;
    }
    QWidget own;
    own.setWindowTitle(kMainWindowCaption);
    own.resize(200, 300);
    own.show();
    g_desktop = &desktop;
    g_paste = &paste;
    g_chat = &chat;
    g_own = &own;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatios();
    if (!ts.messages.messages.isEmpty())
        std::fprintf(stderr, "messages: %s\n", qPrintable(ts.messages.messages.join('|')));
    return 0;
}
