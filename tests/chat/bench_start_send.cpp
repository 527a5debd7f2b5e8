// The first send after the program's start: the built program is started as a user starts it
// (--folder on a program folder with both databases and about 25,500 rows, the query tab loaded
// at start, the tracker and its quick-search bar over a stand-in chat window in front), and a row
// of the main window is double-clicked with the real pointer (XTest) as soon as the X server maps
// the window. Timed from the double-click until the row's text has arrived in the chat window;
// then, in the same start, the later sends of the same row, each from the chat window in front.
// The program is started again for every round; the last lines give the medians of the first
// sends and of the later ones, and their ratio.
// Run under an X server with a window manager: tests/run-x11.sh build/bench/chat_bench_start_send
// [starts] [later sends per start]. QV_START_PROGRAM=<path> measures that build of the program.
//
// The row's place in the main window is taken from a main window of the same settings made here
// before the starts: the program lays its window out from the settings alone.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStyleHints>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/settings_file.h"
#include "bench_support.h"
#include "app/typed_settings.h"
#include "browse/main_views.h"
#include "data/database.h"
#include "platform/x11_desktop.h"
#include "test_services.h"
#include "test_support.h"
#include "test_wait.h"
#include "test_x11_standin.h"
#include "ui/browse/big_database.h"
#include "ui/browse/list_view.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_fixture.h"
// Last: Xlib's macros (None, Bool) would clash with the names above.
#include "chat/bare_paste.h"
#include "x11_map_watch.h"

#ifndef QV_QUORVEL_EXE
#error "QV_QUORVEL_EXE names the program measured"
#endif

namespace {

const QString kSent = QStringLiteral("发货\n您好，亲！订单已发货\n\n");

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The settings a user has who sends from the query tab: the default file with the query tab
// shown and loaded at start, a knowledge item sent with its description and both final line
// breaks, no send key, the newest rows first. Written into the program folder's config.ini.
void WriteSettings(Settings& config)
{
    qvtest::LoadQueryTabSendSettings(config);
    config.SetText(SettingKey::Sort, "2");
    IniSettingsStore store;
    for (SettingKey key : {SettingKey::StartInterface, SettingKey::StartLoadQuery, SettingKey::DbClickChat,
                           SettingKey::SendCaptionDesc, SettingKey::EndNewLineOne, SettingKey::EndNewLineTwo,
                           SettingKey::Sort})
        config.Save(store, key, config.Text(key));
    // The bar, the window's place and size and its staying on top are the program's defaults.
    config.Save(store, SettingKey::QueryBarShowFlag, "1");
    config.Save(store, SettingKey::StartTop, "1");
    LoadSettings(config);  // what the program reads
}

// The row's text inside a main window of these settings, from the window's top left corner, and
// the window's size; a null point when the row is not shown.
QPoint RowInWindow(qvtest::TestServices& ts, qint64 item, QSize* size)
{
    frmMain w(ts.services);
    w.Form_Load();
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return {};
    BrowseListView* list = w.List("lvQuery");
    const int i = list ? FindListItemIndex(QString("W%1").arg(item), ts.views.lvQuery, 0) : 0;
    if (i < 1)
        return {};
    const QRect cell = list->visualRect(list->model()->index(i - 1, 0));
    if (!list->viewport()->rect().contains(cell.center()))
        return {};
    *size = w.size();
    return list->viewport()->mapTo(&w, QPoint(cell.left() + list->iconSize().width() + 30, cell.center().y()));
}

class Run {
public:
    Run(qv::X11Desktop& desktop, standin::ChatWindow& chat, QPoint row, QSize size, qint64 item)
        : m_desktop(desktop), m_chat(chat), m_row(row), m_size(size), m_item(item), m_pointer(chat.id)
    {}

    // One start: its first send, then `later` sends. False when something did not happen.
    bool Start(const QString& program, const QString& folder, int later)
    {
        if (!FrontChat())
            return false;
        m_watch.drain();
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(program, {"--folder", folder});
        bool ok = process.waitForStarted(10000);
        // The main window is the one of its size (the quick-search bar may come first).
        double mappedMs = 0;
        QRect frame, client;
        while (ok) {
            Window window = 0;
            if (!m_watch.waitForMap(process.processId(), process, timer, 30000, &mappedMs, &window)) {
                std::fprintf(stderr, "no main window of %dx%d mapped\n", m_size.width(), m_size.height());
                ok = false;
            } else if (m_desktop.WindowRect(qv::WindowId(window), &frame, &client) && client.size() == m_size) {
                break;
            }
        }
        const QPoint at = client.topLeft() + m_row;
        double first = ok ? Send(at) : -1;
        if (first < 0)
            ok = false;
        std::vector<double> times;
        for (int k = 0; ok && k < later; ++k) {
            if (!Settle() || !FrontChat()) {
                ok = false;
                break;
            }
            const double ms = Send(at);
            if (ms < 0)
                ok = false;
            else
                times.push_back(ms);
        }
        // The last send's counter is written before the program ends, as its quit would.
        if (ok && !Settle())
            ok = false;
        process.kill();
        process.waitForFinished(10000);
        if (!ok)
            return false;
        m_first.push_back(first);
        m_later.insert(m_later.end(), times.begin(), times.end());
        std::printf("start %zu: mapped after %.0f ms, first send %.1f ms, later", m_first.size(), mappedMs, first);
        for (double t : times)
            std::printf(" %.1f", t);
        std::printf(" ms\n");
        std::fflush(stdout);
        return true;
    }

    void Print() const
    {
        const auto [lo, hi] = std::minmax_element(m_first.begin(), m_first.end());
        const double first = Median(m_first);
        const double later = Median(m_later);
        std::printf("first send after the map: median %.1f ms (%.1f-%.1f) over %zu starts\n", first, *lo, *hi,
                    m_first.size());
        std::printf("later sends: median %.1f ms over %zu sends\n", later, m_later.size());
        std::printf("first send %.2fx the later ones; load average %s\n", later > 0 ? first / later : 0.0,
                    qPrintable(qvtest::LoadAverage()));
    }

private:
    // The chat window in front with an empty box, as the user works in it.
    bool FrontChat()
    {
        if (!m_chat.Clear()) {
            std::fprintf(stderr, "the stand-in's box did not empty\n");
            return false;
        }
        if (!qvtest::WaitUntil([&] {
                return m_desktop.IsWindowActive(m_chat.id) ||
                       (m_desktop.ActivateWindow(m_chat.id) && m_desktop.IsWindowActive(m_chat.id));
            })) {
            std::fprintf(stderr, "the chat window did not come to the front\n");
            return false;
        }
        return true;
    }

    // The previous send is over: its use counter written (the program's last step of a send), and
    // the next double-click's first press is no longer the third click of the previous one.
    bool Settle()
    {
        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        const bool counted = qvtest::WaitUntil([&] {
            try {
                const QList<QSqlRecord> rows = QueryRowsShared("select usetime from knowledge where id=?", {m_item});
                return !rows.isEmpty() && rows.first().value(0).toInt() >= m_sends;
            } catch (const DbError&) {
                return false;  // the program holds the file: asked again
            }
        });
        if (!counted)
            std::fprintf(stderr, "the use counter did not follow the sends\n");
        const bool apart = qvtest::WaitUntil([&] { return m_sinceClick.elapsed() > 2 * interval; });
        return counted && apart;
    }

    // A double-click at `at`; the milliseconds until the text has arrived in the chat window, or -1.
    double Send(QPoint at)
    {
        QElapsedTimer clock;
        clock.start();
        m_pointer.DoubleClickAt(at.x(), at.y());
        m_sinceClick.start();
        ++m_sends;
        QTimer wake;
        wake.start(50);
        while (m_chat.text != kSent && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (m_chat.text != kSent) {
            std::fprintf(stderr, "the text did not arrive (the chat window holds \"%s\")\n", qPrintable(m_chat.text));
            return -1;
        }
        return ms;
    }

    qv::X11Desktop& m_desktop;
    standin::ChatWindow& m_chat;
    QPoint m_row;
    QSize m_size;
    qint64 m_item;
    qvbench::BareXPaste m_pointer;
    qvbench::MapWatch m_watch;
    QElapsedTimer m_sinceClick;
    int m_sends = 0;
    std::vector<double> m_first, m_later;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const int later = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    qv::X11Desktop desktop;
    if (!desktop.IsConnected()) {
        std::fprintf(stderr, "needs an X display with a window manager\n");
        return 1;
    }
    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    WriteSettings(ts.config);
    FillBigDatabase(false, true);
    const qint64 item = InsertRowShared("knowledge", {{"name", "发货"}, {"description", "您好，亲！订单已发货"}});
    QSize size;
    const QPoint row = RowInWindow(ts, item, &size);
    if (row.isNull()) {
        std::fprintf(stderr, "the row is not shown in the main window\n");
        return 1;
    }
    standin::ChatWindow chat;
    if (!chat.Start()) {
        std::fprintf(stderr, "the stand-in chat window did not start\n");
        return 1;
    }
    // The stand-in's own first paste of Chinese lines and the window manager's first click are paid
    // before the starts (see bench_main_send.cpp): a user's chat window and desktop have long paid them.
    qvbench::WarmChatWindow(chat);
    {
        qvbench::BareXPaste pointer(chat.id);
        QRect frame, client;
        if (desktop.WindowRect(chat.id, &frame, &client))
            pointer.ClickAt(client.center().x(), client.center().y());
    }
    const QString program = qEnvironmentVariable("QV_START_PROGRAM", QStringLiteral(QV_QUORVEL_EXE));
    Run run(desktop, chat, row, size, item);
    for (int s = 0; s < starts; ++s)
        if (!run.Start(program, folder.path(), later))
            return 1;
    run.Print();
    return 0;
}
