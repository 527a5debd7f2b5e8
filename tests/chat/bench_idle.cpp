// The program's idle cost beside a tracked chat window: the real program (a fresh program folder,
// WeChat tracked, the quick-search bar on) runs next to a stand-in chat window that stays in front
// while nothing happens. Beside it, over the same seconds, the floor: a Qt program with the same
// two timers (100 ms with 2 X round trips a tick, 300 ms reading the pointer's position) and a
// window of its own. Beside them a second, lower floor: the same two timers doing only what the
// program's quiet ticks need (the 100 ms one looks whether an event reached a second X connection
// without asking the server, the 300 ms one reads nothing: the program reads the cursor only while
// its window is at a screen edge). All are measured from the outside, every thread's time on the
// processor (/proc/<pid>/task/*/schedstat), in windows of a few seconds; the last lines give the
// medians in ms of CPU a second and the program's over each floor.
// Run under an X server with a window manager: tests/run-x11.sh build/bench/chat_bench_idle
// (QV_IDLE_PROGRAM=<path> measures that build of the program instead).
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/x11_desktop.h"
#include "test_wait.h"
#include "test_x11_standin.h"

#include <X11/Xlib.h>  // after Qt: its macros clash with Qt names

#ifndef QV_QUORVEL_EXE
#error "QV_QUORVEL_EXE names the program measured"
#endif

namespace {

constexpr int kWindows = 5;        // measuring windows
constexpr int kWindowMs = 3000;    // each window's length
constexpr int kSettleMs = 2000;    // after the start, before the first window

// The floor program: the program's two timers with the work an idle tick cannot go below. quiet:
// the ticks send the server nothing.
int RunFloor(int argc, char** argv, bool quiet)
{
    QApplication app(argc, argv);
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return 1;
    QWidget window;
    window.setWindowFlag(Qt::WindowDoesNotAcceptFocus);  // the chat window stays in front
    window.setWindowTitle(QString::fromLatin1(quiet ? "quiet floor" : "floor"));
    window.resize(200, 300);
    window.move(quiet ? 240 : 20, 400);
    window.show();
    QTimer query;
    query.setInterval(100);
    QObject::connect(&query, &QTimer::timeout, [dpy, quiet] {
        if (quiet) {
            XPending(dpy);
            return;
        }
        XSync(dpy, False);
        XSync(dpy, False);
    });
    QTimer pos;
    pos.setInterval(300);
    QPoint last;
    QObject::connect(&pos, &QTimer::timeout, [&last, quiet] {
        if (!quiet)
            last = QCursor::pos();
    });
    query.start();
    pos.start();
    std::printf("READY\n");
    std::fflush(stdout);
    const int rc = app.exec();
    XCloseDisplay(dpy);
    return rc;
}

// Nanoseconds on the processor of every thread of the process.
qint64 CpuNs(qint64 pid)
{
    qint64 total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& t : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(t + QStringLiteral("/schedstat")));
        if (f.open(QIODevice::ReadOnly))
            total += f.readLine().split(' ').value(0).toLongLong();
    }
    return total;
}

// Times the process's threads went to sleep and woke again (voluntary context switches).
qint64 Wakeups(qint64 pid)
{
    qint64 total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& t : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(t + QStringLiteral("/status")));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                total += line.mid(24).trimmed().toLongLong();
    }
    return total;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--floor") == 0)
        return RunFloor(argc, argv, false);
    if (argc > 1 && std::strcmp(argv[1], "--quiet-floor") == 0)
        return RunFloor(argc, argv, true);
    QApplication app(argc, argv);
    qv::X11Desktop desktop;
    if (!desktop.IsConnected() || !desktop.HasWindowManager()) {
        std::fprintf(stderr, "needs an X display with a window manager\n");
        return 1;
    }
    standin::ChatWindow chat;
    if (!chat.Start()) {
        std::fprintf(stderr, "the stand-in chat window did not start\n");
        return 1;
    }
    QProcess floor, quiet;
    for (QProcess* p : {&floor, &quiet}) {
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(p == &floor ? "--floor" : "--quiet-floor")});
        if (!p->waitForStarted(10000) || !qvtest::WaitUntil([&] { return p->canReadLine(); })) {
            std::fprintf(stderr, "a floor program did not start\n");
            return 1;
        }
    }
    QTemporaryDir folder;
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // QV_IDLE_PROGRAM names another build of the program to measure (an earlier one, to compare).
    program.start(qEnvironmentVariable("QV_IDLE_PROGRAM", QStringLiteral(QV_QUORVEL_EXE)),
                  {QStringLiteral("--folder"), folder.path()});
    if (!program.waitForStarted(10000) ||
        !qvtest::WaitUntil([&] { return QFile::exists(folder.filePath(QStringLiteral("personal.dll"))); })) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    // The program's start shows its main window in front: the chat window is brought back.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < kSettleMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!qvtest::WaitUntil([&] {
            desktop.ActivateWindow(chat.id);
            return standin::WaitSettledActive(desktop, chat.id);
        })) {
        std::fprintf(stderr, "the stand-in chat window did not come to the front\n");
        return 1;
    }
    settle.restart();
    while (settle.elapsed() < kSettleMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    std::vector<double> programMs, floorMs, quietMs;
    for (int i = 0; i < kWindows; ++i) {
        const qint64 p0 = CpuNs(program.processId()), f0 = CpuNs(floor.processId()), q0 = CpuNs(quiet.processId());
        const qint64 pw0 = Wakeups(program.processId()), fw0 = Wakeups(floor.processId());
        const qint64 qw0 = Wakeups(quiet.processId());
        QElapsedTimer wall;
        wall.start();
        while (wall.elapsed() < kWindowMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        const double p = double(CpuNs(program.processId()) - p0) / 1e6 / seconds;
        const double f = double(CpuNs(floor.processId()) - f0) / 1e6 / seconds;
        const double q = double(CpuNs(quiet.processId()) - q0) / 1e6 / seconds;
        programMs.push_back(p);
        floorMs.push_back(f);
        quietMs.push_back(q);
        std::printf("window %d: program %.2f ms/s (%.0f wake-ups/s), floor %.2f ms/s (%.0f wake-ups/s), quiet floor "
                    "%.2f ms/s (%.0f wake-ups/s)\n",
                    i + 1, p, double(Wakeups(program.processId()) - pw0) / seconds, f,
                    double(Wakeups(floor.processId()) - fw0) / seconds, q,
                    double(Wakeups(quiet.processId()) - qw0) / seconds);
    }
    const bool stillInFront = desktop.IsWindowActive(chat.id);
    for (QProcess* p : {&program, &floor, &quiet}) {
        p->kill();
        p->waitForFinished(3000);
    }
    const double p = Median(programMs), f = Median(floorMs), q = Median(quietMs);
    std::printf("idle beside a tracked chat window: program %.2f ms CPU a second, floor %.2f ms/s, ratio %.2fx%s\n", p,
                f, f > 0 ? p / f : 0.0, stillInFront ? "" : " (the chat window left the front meanwhile)");
    std::printf("the same beside the quiet floor (the two timers, no request to the server): %.2f ms/s, ratio %.2fx\n",
                q, q > 0 ? p / q : 0.0);
    return 0;
}
