// The program's start as a user meets it: the built program is started with --folder on a folder
// of 25,500 rows (tests/ui/browse/big_database.h) and on an empty one, and timed from the start
// of the process until the X server maps its main window, watched from a connection of our own
// (CreateNotify on the root, then MapNotify of each new top-level window of that process). Beside
// it, in the same rounds, the floors: a bare Qt Widgets program that maps one window, one whose
// window shows a line of Chinese text (the font loading any captioned window pays), and one that
// reads and lists the same 25,500 titles (bench_start_floor.cpp). Each subject starts once unmeasured
// (the first start writes the program's files), then the rounds take turns between the subjects;
// the last lines give the medians, the floors and the ratios.
// Run under an X server with a window manager: tests/run-x11.sh build/bench/ui_main_bench_start
// [rounds]. QV_START_PROGRAM=<path> measures that build of the program instead; QV_START_OTHER=<path>
// measures a second build in the same rounds (an earlier one, to compare). For a profile of one
// start: `ui_main_bench_start --fill DIR [SCALE]` fills DIR with the 25,500 rows (SCALE times as many) and ends.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "../browse/big_database.h"
#include "app/paths.h"

#include "x11_map_watch.h"  // after Qt: Xlib's macros clash with Qt names

#ifndef QV_QUORVEL_EXE
#error "QV_QUORVEL_EXE names the program measured"
#endif
#ifndef QV_START_FLOOR_EXE
#error "QV_START_FLOOR_EXE names the floor program"
#endif

namespace {

struct Subject {
    QString label;
    QString program;
    QStringList args;
    std::vector<double> ms;
};

// One start of `s`: milliseconds from the process start to its first mapped window, or -1.
double StartOnce(qvbench::MapWatch& watch, const Subject& s)
{
    watch.drain();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(s.program, s.args);
    if (!process.waitForStarted(10000))
        return -1;
    double ms = -1;
    if (!watch.waitForMap(process.processId(), process, timer, 30000, &ms))
        ms = -1;
    process.kill();
    process.waitForFinished(10000);
    return ms;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // --fill DIR [SCALE]: a program folder of 25,500 rows, every table SCALE times as large
    // (10: 200,000 knowledge rows; 50: a million).
    if (argc > 2 && std::strcmp(argv[1], "--fill") == 0) {
        QDir().mkpath(QString::fromLocal8Bit(argv[2]));
        SetProgramFolder(QDir(QString::fromLocal8Bit(argv[2])).absolutePath());
        FillBigDatabase(false, false, argc > 3 ? std::max(1, std::atoi(argv[3])) : 1);
        return 0;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    qvbench::MapWatch watch;
    if (!watch.ok()) {
        std::fprintf(stderr, "needs an X display with a window manager\n");
        return 1;
    }
    // The folder of 25,500 rows, and an empty one (the program makes its files at the unmeasured start).
    QTemporaryDir big, empty;
    SetProgramFolder(big.path());
    FillBigDatabase(false);
    const QString program = qEnvironmentVariable("QV_START_PROGRAM", QStringLiteral(QV_QUORVEL_EXE));
    const QString floor = QStringLiteral(QV_START_FLOOR_EXE);
    std::vector<Subject> subjects = {
        {"bare Qt window", floor, {"--bare"}, {}},
        {"Qt window with Chinese text", floor, {"--text"}, {}},
        {"Qt window listing the titles", floor, {"--list", big.filePath("corvix.dll"), big.filePath("personal.dll")}, {}},
        {"program, 25.5k rows", program, {"--folder", big.path()}, {}},
        {"program, empty folder", program, {"--folder", empty.path()}, {}},
    };
    const QString other = qEnvironmentVariable("QV_START_OTHER");
    if (!other.isEmpty()) {
        subjects.push_back({"other build, 25.5k rows", other, {"--folder", big.path()}, {}});
        subjects.push_back({"other build, empty folder", other, {"--folder", empty.path()}, {}});
    }
    for (const Subject& s : subjects)
        if (StartOnce(watch, s) < 0) {
            std::fprintf(stderr, "%s: no window mapped\n", qPrintable(s.label));
            return 1;
        }
    for (int r = 0; r < rounds; ++r) {
        std::printf("round %d:", r + 1);
        for (Subject& s : subjects) {
            const double ms = StartOnce(watch, s);
            if (ms < 0) {
                std::fprintf(stderr, "\n%s: no window mapped\n", qPrintable(s.label));
                return 1;
            }
            s.ms.push_back(ms);
            std::printf(" %.0f", ms);
        }
        std::printf(" ms\n");
        std::fflush(stdout);
    }
    const double bare = Median(subjects[0].ms);
    const double text = Median(subjects[1].ms);
    const double list = Median(subjects[2].ms);
    for (const Subject& s : subjects) {
        const auto [lo, hi] = std::minmax_element(s.ms.begin(), s.ms.end());
        std::printf(
            "%-30s median %6.1f ms (%.0f-%.0f), %.2fx the bare window, %.2fx the text window, %.2fx the listing\n",
            qPrintable(s.label), Median(s.ms), *lo, *hi, Median(s.ms) / bare, Median(s.ms) / text, Median(s.ms) / list);
    }
    return 0;
}
