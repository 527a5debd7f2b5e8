// Time from a double-click of the real pointer (XTest) on a query-list row of the main window,
// over a large database with every kind listed (about 25,000 rows shown), to the row's text
// arriving in a stand-in chat window (another process): with another window of ours in front (the
// paste activates the chat window again; the main window itself never takes the focus) and with
// the chat window in front. Beside it, in the same run, the bare XTest sequence of the same paste
// (bare_paste.h), the three roads in turns; the last lines give the medians with their quartiles,
// the double-clicks' cost over the bare paste, and the medians of the steps on each road.
// Two double-clicks are timed: the instant one (both clicks sent at once, timed from the first
// press) and the paced one a hand makes (the first click handled and painted before the second
// comes, timed from the second press). The paced one is also set beside a floor that adds to the
// bare paste the time a press takes from XTest to the list (its first click's press): no
// program sees a double-click before its press arrives. The instant one also holds the handling
// of its first click (the row selected and painted) before the second press is read. Its floor adds
// to the bare paste the time both presses of a double-click take from XTest to a bare window of
// the same kind as the main window (frameless, never taking the focus), until Qt reports the
// double-click there: the window manager handles each press before the window gets it.
// Steps, from the timed press: press and double-click, the press and the double-click reaching
// the list; keys, the first paste key sent; fetched, the chat window has fetched the text from our
// clipboard; round trips, the requests the program's desktop connection waited on. The bare
// paste's keys and fetched count from its start.
// Run under an X server with a window manager, e.g. tests/run-x11.sh build/bench/chat_bench_main_send
//
// Everything that could wait for the user is a recording fake here (message boxes, view windows,
// the tray), and no tracker is plugged in: a real message box would open modally inside the timed
// loop and wait for a click that never comes.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <map>
#include <vector>

#include "app/globals.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "browse/main_views.h"
#include "chat/paste_sequence.h"
#include "data/database.h"
#include "platform/x11_desktop.h"
#include "test_services.h"
#include "test_support.h"
#include "test_x11_standin.h"
#include "ui/browse/big_database.h"
#include "ui/browse/list_access.h"
#include "ui/browse/list_view.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_fixture.h"
#include "ui/main/main_sending.h"
// Last: Xlib's macros (None, Bool) would clash with the names above.
#include "chat/bare_paste.h"
#include "chat/entry_sender.h"
#include "db_settings.h"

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
QWidget* g_bareWindow = nullptr;  // the instant double-click's floor: a window that does nothing
double g_bareDblClickMs = 0;
int g_bareReleases = 0;  // clicks the bare window has seen end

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
        if (watched == g_bareWindow && e->type() == QEvent::MouseButtonRelease)
            ++g_bareReleases;
        if (g_clock.isValid() && watched == g_bareWindow && e->type() == QEvent::MouseButtonDblClick &&
            !g_bareDblClickMs)
            g_bareDblClickMs = g_clock.nsecsElapsed() / 1e6;
        return false;
    }
};

qv::X11Desktop* g_desktop = nullptr;
PasteQueue* g_paste = nullptr;
standin::ChatWindow* g_chat = nullptr;
QWidget* g_own = nullptr;               // a window of ours that takes the focus (the main window never does)
const ListViewPatch* g_rows = nullptr;  // the list's rows, by key
qint64 g_item = 0;
int g_sends = 0;  // double-clicks so far: the item's use counter follows each one
// The iterations' milliseconds, by road and window in front.
enum class Road {
    Instant,     // both clicks at once, from the first press
    Paced,       // the second click after the first was handled, from its press
    Bare,        // the bare XTest paste
    Press,       // a press from XTest to the list (the paced double-click's first click)
    TwoPresses,  // both presses of a double-click from XTest to a bare window, until its double-click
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

void Prepare(bool ownInFront, bool firstSend = false)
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
    // Content nobody fetches: the fetch seen next is the send's. Before the first send nothing
    // is put there, so that it meets the clipboard as the program's first send after a start does.
    if (!firstSend)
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

// One road's figures of one iteration: the time to the text, and from the timed press (or, for
// the bare paste, from its start) the steps on the way.
struct Steps {
    double total = 0, press = 0, dblClick = 0, keys = 0, fetched = 0, roundTrips = 0;
};
Steps g_firstSend;  // the first double-click after the start
// Each road's steps, by road and window in front.
std::map<std::pair<Road, bool>, std::vector<Steps>> g_steps;

// Sets the chat window as the paste's target and rests the pointer on the row to be sent.
QPoint AimAtRow(qvbench::BareXPaste& pointer, bool ownInFront, bool firstSend = false)
{
    Prepare(ownInFront, firstSend);
    SetPasteTarget(g_chat->id, *g_desktop);
    g_TargetNeedsFocus = true;
    const QPoint p = RowText();
    pointer.MoveTo(p.x(), p.y());
    QCoreApplication::processEvents();  // the motion
    return p;
}

// Times one send from the input `act` makes until the text arrives in the chat window, with the
// program's own steps as its hooks recorded them.
template <typename Act>
Steps TimedSend(Act act)
{
    Steps s;
    g_clock.start();
    const quint64 trips = g_desktop->RoundTrips();
    act();
    ++g_sends;
    s.fetched = Arrived(kSent, g_clock);
    s.total = g_clock.nsecsElapsed() / 1e6;
    s.roundTrips = double(g_desktop->RoundTrips() - trips);
    s.press = g_pressMs;
    s.dblClick = g_dblClickMs;
    s.keys = g_keysMs;
    g_clock.invalidate();
    return s;
}

Steps Instant(qvbench::BareXPaste& pointer, bool ownInFront, bool firstSend = false)
{
    const QPoint p = AimAtRow(pointer, ownInFront, firstSend);
    g_pressMs = g_dblClickMs = g_keysMs = g_paintMs = 0;
    return TimedSend([&] { pointer.DoubleClickAt(p.x(), p.y()); });
}

// The double-click a hand makes: the first click reaches the list and is handled and painted
// before the second one comes (well inside the double-click time); timed from the second press.
Steps Paced(qvbench::BareXPaste& pointer, bool ownInFront)
{
    const QPoint p = AimAtRow(pointer, ownInFront);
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
    return TimedSend([&] { pointer.ClickAt(p.x(), p.y()); });
}

// Both presses of a double-click sent at once to the bare window, timed until Qt reports the
// double-click there, with the same window in front to start from.
double TwoPresses(qvbench::BareXPaste& pointer, bool ownInFront)
{
    Prepare(ownInFront);
    const QPoint p = g_bareWindow->mapToGlobal(g_bareWindow->rect().center());
    pointer.MoveTo(p.x(), p.y());
    QCoreApplication::processEvents();  // the motion
    g_bareDblClickMs = 0;
    g_clock.start();
    pointer.DoubleClickAt(p.x(), p.y());
    if (!qvtest::WaitUntil([] { return g_bareDblClickMs > 0; }))
        std::fprintf(stderr, "the bare window saw no double-click\n");
    g_clock.invalidate();
    return g_bareDblClickMs;
}

// The bare XTest paste of the same text, with the same window in front to start from.
Steps Bare(qvbench::BareXPaste& bare, bool ownInFront)
{
    Prepare(ownInFront);
    Steps s;
    QElapsedTimer clock;
    clock.start();
    g_desktop->SetClipboardText(kSent);
    bare.Run(true);
    s.keys = clock.nsecsElapsed() / 1e6;
    s.fetched = Arrived(kSent, clock);
    s.total = clock.nsecsElapsed() / 1e6;
    return s;
}

// The roads in turns, each iteration all of them in a rotating order: the load of a shared
// machine, which comes and goes in waves, falls on all of them alike (run one after the other,
// a road could meet a calm stretch and another a busy one, and their ratio said more about the
// machine than about the program). The iteration's time is the instant double-click's.
void Roads(benchmark::State& state, bool ownInFront)
{
    qvbench::BareXPaste x(g_chat->id);
    int turn = 0;
    for (auto _ : state) {
        double instantMs = 0;
        for (int k = 0; k < 4; ++k) {
            switch ((turn + k) % 4) {
            case 0: g_steps[{Road::Bare, ownInFront}].push_back(Bare(x, ownInFront)); break;
            case 1:
                g_steps[{Road::Instant, ownInFront}].push_back(Instant(x, ownInFront));
                instantMs = g_steps[{Road::Instant, ownInFront}].back().total;
                break;
            case 2: g_steps[{Road::Paced, ownInFront}].push_back(Paced(x, ownInFront)); break;
            default: g_times[{Road::TwoPresses, ownInFront}].push_back(TwoPresses(x, ownInFront)); continue;
            }
            if (g_chat->text != kSent) {
                state.SkipWithError("text did not arrive");
                return;
            }
        }
        ++turn;
        state.SetIterationTime(instantMs / 1e3);
    }
    state.counters["rows"] = g_list->model()->rowCount() - 1;
}

BENCHMARK_CAPTURE(Roads, reactivate, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(45);
BENCHMARK_CAPTURE(Roads, already_active, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(45);

// The median and the quartiles of one step of a road's iterations.
struct Spread {
    double q1, median, q3;
};
Spread SpreadOf(const std::vector<Steps>& steps, double Steps::*field)
{
    std::vector<double> v;
    for (const Steps& s : steps)
        v.push_back(s.*field);
    if (v.empty())
        return {0, 0, 0};
    std::sort(v.begin(), v.end());
    return {v[v.size() / 4], v[v.size() / 2], v[(v.size() * 3) / 4]};
}

// The medians with their quartiles, each double-click's over the bare sequence of the same start,
// and where each road's time goes (medians of each step, from the timed press).
void PrintRatios()
{
    const Spread later = SpreadOf(g_steps[{Road::Instant, false}], &Steps::total);
    std::printf("first send after the start (instant double-click, chat window in front) %.2f ms beside the later "
                "ones' median %.2f ms (%.2f-%.2f); its steps: press %.2f, double-click %.2f, keys %.2f, fetched "
                "%.2f, %.0f round trips\n",
                g_firstSend.total, later.median, later.q1, later.q3, g_firstSend.press, g_firstSend.dblClick,
                g_firstSend.keys, g_firstSend.fetched, g_firstSend.roundTrips);
    for (const bool ownInFront : {true, false}) {
        const char* start = ownInFront ? "reactivate" : "already_active";
        const auto& bareSteps = g_steps[{Road::Bare, ownInFront}];
        const auto& instantSteps = g_steps[{Road::Instant, ownInFront}];
        const auto& pacedSteps = g_steps[{Road::Paced, ownInFront}];
        const Spread bare = SpreadOf(bareSteps, &Steps::total);
        const Spread click = SpreadOf(instantSteps, &Steps::total);
        const Spread paced = SpreadOf(pacedSteps, &Steps::total);
        const double press = Median(g_times[{Road::Press, ownInFront}]);
        const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf("%s (%zu runs of each, in turns): bare XTest paste %.2f ms (%.2f-%.2f)\n", start, bareSteps.size(),
                    bare.median, bare.q1, bare.q3);
        std::printf("  instant double-click %.2f ms (%.2f-%.2f) from its first press, ratio %.2fx the bare paste\n",
                    click.median, click.q1, click.q3, ratio(click.median, bare.median));
        const double twoPresses = Median(g_times[{Road::TwoPresses, ownInFront}]);
        std::printf("  instant floor %.2f ms (the bare paste and a double-click's two presses reaching a bare window "
                    "of the same kind, %.2f ms): %.2fx the bare paste; instant double-click %.2fx that floor\n",
                    bare.median + twoPresses, twoPresses, ratio(bare.median + twoPresses, bare.median),
                    ratio(click.median, bare.median + twoPresses));
        std::printf("  paced double-click %.2f ms (%.2f-%.2f) from its second press, ratio %.2fx the bare paste; "
                    "floor %.2f ms (the bare paste and a press reaching the list, %.2f ms), ratio %.2fx\n",
                    paced.median, paced.q1, paced.q3, ratio(paced.median, bare.median), bare.median + press, press,
                    ratio(paced.median, bare.median + press));
        // The instant double-click's first click must be handled (the new row selected and painted)
        // before its second press is read: the bare paste has neither that nor the press's way to
        // the list, which is where the instant figure's spread comes from.
        std::printf("  steps, medians in ms: instant press %.2f, double-click %.2f, keys %.2f, fetched %.2f, "
                    "%.0f round trips; paced double-click %.2f, keys %.2f, fetched %.2f, %.0f round trips; "
                    "bare keys %.2f, fetched %.2f\n",
                    SpreadOf(instantSteps, &Steps::press).median, SpreadOf(instantSteps, &Steps::dblClick).median,
                    SpreadOf(instantSteps, &Steps::keys).median, SpreadOf(instantSteps, &Steps::fetched).median,
                    SpreadOf(instantSteps, &Steps::roundTrips).median, SpreadOf(pacedSteps, &Steps::dblClick).median,
                    SpreadOf(pacedSteps, &Steps::keys).median, SpreadOf(pacedSteps, &Steps::fetched).median,
                    SpreadOf(pacedSteps, &Steps::roundTrips).median, SpreadOf(bareSteps, &Steps::keys).median,
                    SpreadOf(bareSteps, &Steps::fetched).median);
        // The program's own part of the road: from the double-click reaching the list to the
        // first paste key, against the bare sequence's from its start to its keys. What follows
        // the keys (the chat window reading them and fetching the text) is the same on both.
        std::vector<double> own;
        for (const Steps& p : pacedSteps)
            own.push_back(p.keys - p.dblClick);
        const double ownMs = Median(own);
        const double bareKeys = SpreadOf(bareSteps, &Steps::keys).median;
        std::printf("  paced, double-click to keys %.2f ms, bare start to keys %.2f ms, ratio %.2fx\n", ownMs, bareKeys,
                    ratio(ownMs, bareKeys));
        // Each turn's double-clicks over the bare paste of the same turn: the machine's slow and
        // fast stretches (the chat window's answer alone moves by milliseconds between them) fall
        // on both sides of each ratio.
        std::vector<double> instantRatios, pacedRatios;
        for (size_t i = 0; i < bareSteps.size() && i < instantSteps.size() && i < pacedSteps.size(); ++i) {
            instantRatios.push_back(ratio(instantSteps[i].total, bareSteps[i].total));
            pacedRatios.push_back(ratio(pacedSteps[i].total, bareSteps[i].total));
        }
        std::printf("  by turn, medians: instant %.2fx, paced %.2fx the bare paste of the same turn\n",
                    Median(instantRatios), Median(pacedRatios));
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
    qvtest::DbConfig().SetText(SettingKey::Sort, "1");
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
    // Frameless and never taking the focus, as the main window; beside it, not over it.
    QWidget bareWindow(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    bareWindow.setAttribute(Qt::WA_ShowWithoutActivating);
    bareWindow.setGeometry(60, 500, 200, 200);
    bareWindow.show();
    if (!QTest::qWaitForWindowExposed(&bareWindow))
        return 1;
    g_bareWindow = &bareWindow;
    QWidget own;
    own.setWindowTitle(kMainWindowCaption);
    own.setGeometry(60, 60, 200, 300);
    own.show();
    g_desktop = &desktop;
    g_paste = &paste;
    g_chat = &chat;
    g_own = &own;
    // A real chat window has taken keys and pasted long before the program starts. The stand-in
    // is a fresh process: its first key press costs it about 15-25 ms (keyboard state, input
    // method) and its first clipboard conversion 20-40 ms, between the program's keys going out
    // and its fetch of our text, while our own answers to its requests take well under a
    // millisecond the first time as later. The stand-in's first lines of Chinese text cost it
    // another 5-15 ms (its text box finds and loads a font with the Chinese characters), after our
    // text has been fetched, where a messenger has long shown the conversation. Paid here with a
    // paste of Chinese lines from a third program, they stay out of the first send, which then
    // meets a chat window as the user's is.
    qvbench::WarmChatWindow(chat);
    // A desktop's window manager has handled many clicks before the program starts. This one is
    // fresh: the first click of its session costs it 1-7 ms more than later ones (it holds each
    // press under its grab on the window until it lets it through), before the press reaches us.
    // Paid here with a click on the bare window (of the main window's kind, never taking the
    // focus: the chat window stays in front), it stays out of the first send.
    {
        qvbench::BareXPaste pointer(chat.id);
        const QPoint p = bareWindow.mapToGlobal(bareWindow.rect().center());
        pointer.ClickAt(p.x(), p.y());
        if (!qvtest::WaitUntil([] { return g_bareReleases > 0; }))
            std::fprintf(stderr, "the window manager's first click did not arrive\n");
    }
    // The first send after the start, the chat window in front, before the program has used the
    // clipboard or sent a key.
    {
        qvbench::BareXPaste pointer(chat.id);
        g_firstSend = Instant(pointer, false, true);
        if (g_chat->text != kSent)
            std::fprintf(stderr, "the first send did not arrive\n");
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatios();
    if (!ts.messages.messages.isEmpty())
        std::fprintf(stderr, "messages: %s\n", qPrintable(ts.messages.messages.join('|')));
    return 0;
}
