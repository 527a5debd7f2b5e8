// Time from a synthesised double-click on a query-list row of the main window to the row's text
// arriving in a stand-in chat window (another process), with the chat window re-activated from
// one of our windows and with it already in front. Compare with the bare paste of bench_paste.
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
#include "ui/browse/list_access.h"
#include "ui/browse/main_views.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_fixture.h"
#include "ui/main/main_sending.h"

namespace {

const QString kSent = QStringLiteral("发货\n您好，亲！订单已发货\n\n");

class RecordingViews : public EntryViewWindows {
public:
    void OpenView(const QString& window) override { opened << window; }
    QStringList opened;
};

qv::X11Desktop* g_desktop = nullptr;
PasteQueue* g_paste = nullptr;
standin::ChatWindow* g_chat = nullptr;
QWidget* g_own = nullptr;
BrowseListView* g_list = nullptr;
QPoint g_rowText;
qint64 g_item = 0;
int g_sends = 0;  // double-clicks so far: the item's use counter follows each one

int UseTime()
{
    return QueryRowsShared("select usetime from knowledge where id=?", {g_item}).first().value(0).toInt();
}

void Prepare(bool ownInFront)
{
    // The previous send's counter is due a moment after its paste; it is written now, as the
    // program's quit would, so that it does not fall into the next timed send. (Waiting for it
    // instead left the machine idle for that moment before every send, and the figures then
    // held the processors' wake-up: about 0.6 ms, which the bare paste's back-to-back runs do
    // not have.)
    g_paste->RunPendingWork();
    if (UseTime() != g_sends)
        std::fprintf(stderr, "the use counter did not follow the sends\n");
    if (!g_chat->Clear())
        std::fprintf(stderr, "the stand-in's box did not empty\n");
    qv::WindowId front = ownInFront ? qv::WindowId(g_own->winId()) : g_chat->id;
    g_desktop->ActivateWindow(front);
    if (!qvtest::WaitUntil([&] { return g_desktop->IsWindowActive(front); }))
        std::fprintf(stderr, "the window to start from did not become active\n");
}

// Runs the event loop until the text has arrived, without naps (see bench_paste).
void Arrived(const QString& text)
{
    QElapsedTimer limit;
    limit.start();
    QTimer wake;
    wake.start(50);
    while (g_chat->text != text && limit.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void DoubleClick(benchmark::State& state, bool activate)
{
    for (auto _ : state) {
        Prepare(activate);
        SetPasteTarget(g_chat->id, *g_desktop);
        g_TargetNeedsFocus = true;
        QElapsedTimer clock;
        clock.start();
        QTest::mouseDClick(g_list->viewport(), Qt::LeftButton, {}, g_rowText);
        ++g_sends;
        Arrived(kSent);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (g_chat->text != kSent) {
            state.SkipWithError("text did not arrive");
            break;
        }
    }
}

BENCHMARK_CAPTURE(DoubleClick, reactivate, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(DoubleClick, already_active, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qv::X11Desktop desktop;
    if (!desktop.IsConnected()) {
        std::fprintf(stderr, "needs an X display with a window manager\n");
        return 1;
    }
    qvtest::TempProgramFolder folder;
    qvtest::LoadQueryTabSendSettings();
    g_DatabasePath.clear();
    EnsureDatabases();
    const qint64 item = InsertRowShared("knowledge", {{"name", "发货"}, {"description", "您好，亲！订单已发货"}});

    standin::ChatWindow chat;
    if (!chat.Start()) {
        std::fprintf(stderr, "the stand-in chat window did not start\n");
        return 1;
    }
    qvtest::TestServices ts;
    PasteQueue paste(desktop);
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
    BrowseListView* list = w.List("lvQuery");
    const int i = FindListItemIndex(QString("W%1").arg(item), ts.views.lvQuery, 0);
    if (!list || i < 1) {
        std::fprintf(stderr, "no row to double-click\n");
        return 1;
    }
    w.Panels()->lvQuery_ItemClick(i);
    const QRect cell = list->visualRect(list->model()->index(i - 1, 0));
    g_rowText = QPoint(cell.left() + list->iconSize().width() + 30, cell.center().y());
    g_list = list;
    g_item = item;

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
    if (!ts.messages.messages.isEmpty())
        std::fprintf(stderr, "messages: %s\n", qPrintable(ts.messages.messages.join('|')));
    return 0;
}
