// When the query list's rows are on the screen after the program's start, as a user sees them: the
// built program is started with --folder on a generated folder (tools/big_folder.py: 200,000 or
// 1,000,000 knowledge items and a fifth as many phrases), the query tab shown and its list loaded
// at start, under an X server with a window manager. From the launch on, the list's area of the
// main window is read from the screen (XGetImage) every few milliseconds until the program is idle;
// each picture is kept as, per pixel row, how many pixels differ from the list's background. The
// rows count as drawn at the first picture that shows what the list shows at the end (per pixel
// row the same amount of text): wrong rows, an empty list, or what the screen held before the
// window painted never count. The same is measured for a QListWidget of the same titles
// (bench_start_floor --listwidget), in the same rounds, and the ratio is the figure.
// --check first measures a QListWidget that shows its window empty and fills it two seconds later
// (bench_start_floor --listwidget-later 2000): the reading must come about two seconds after its
// window appeared, or the way rows are seen is wrong.
// Run: tests/run-x11.sh build/bench/program_bench_start_rows [--check] [--sort N] [--rounds N] [rows...]
// (default 200000 1000000, Sort 1). QV_START_PROGRAM=<path> measures another build of the program
// (an earlier one, for a before-and-after). The folders are made once and kept in
// $TMPDIR/qv-bench-start-rows-<rows>; QV_BENCH_SHOTS=<folder> keeps the pictures of the moment the
// rows were seen and of the one before it (PNG).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "app/paths.h"
#include "bench_support.h"
#include "data/database.h"
#include "test_services.h"
#include "test_support.h"
#include "ui/browse/big_database.h"
#include "ui/browse/knowledge_tree.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/main/frm_main.h"
// Last: Xlib's macros (None, Bool) would clash with the names above.
#include "x11_map_watch.h"

#include <X11/Xutil.h>

#ifndef QV_QUORVEL_EXE
#error "QV_QUORVEL_EXE names the program measured"
#endif
#ifndef QV_START_FLOOR_EXE
#error "QV_START_FLOOR_EXE names the floor program"
#endif

namespace {

constexpr int kLimitMs = 240000;
constexpr int kIdleWindowMs = 1000;  // idle: under 5% of a processor for this long

// The settings of every start: the query tab shown first, its list loaded at start, the lists in
// order `sort`, no quick-search bar, the window's size as the program's first start writes it.
void WriteSettings(Settings& config, const QString& folder, const QString& sort)
{
    SetProgramFolder(folder);
    qvtest::LoadBenchSettings(config, "2", "1");
    IniSettingsStore store;
    for (const auto& [key, value] : std::vector<std::pair<SettingKey, QString>>{{SettingKey::StartInterface, "2"},
                                                                                {SettingKey::StartLoadQuery, "1"},
                                                                                {SettingKey::Sort, sort},
                                                                                {SettingKey::StartTop, "0"},
                                                                                {SettingKey::QueryBarShowFlag, "0"}}) {
        config.SetText(key, value);
        config.Save(store, key, value);
    }
    config.SetSize(SettingKey::StartMainWidth, 4500);
    config.SetSize(SettingKey::StartMainHeight, 9450);
    for (SettingKey key : {SettingKey::StartMainWidth, SettingKey::StartMainHeight})
        config.Save(store, key, config.Text(key));
}

// The main window's size and the query list's rows area in it (its viewport, within the window's
// client corner): the program lays its window out from the settings alone, so a main window of the
// same settings made here has them at the same places.
struct Place {
    QSize window;
    QRect list;
};

std::optional<Place> MeasurePlace(const QString& sort)
{
    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    WriteSettings(ts.config, folder.path(), sort);
    FillLargeFolder(300, 60);
    frmMain w(ts.services);
    w.Form_Load();
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return std::nullopt;
    BrowseListView* list = w.List("lvQuery");
    QElapsedTimer t;
    t.start();
    while (!(list && list->viewport()->isVisible() && list->listModel()->rowCount() > 0) && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!list || !list->viewport()->isVisible())
        return std::nullopt;
    const QWidget* rows = list->viewport();
    return Place{w.size(), QRect(rows->mapTo(&w, QPoint(0, 0)), rows->size())};
}

// The folder of `rows` knowledge items, made on the first run and never changed after.
QString BigFolder(int rows)
{
    const QString dir = QDir::tempPath() + QString("/qv-bench-start-rows-%1").arg(rows);
    if (QFile::exists(dir + "/filled"))
        return dir;
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    SetProgramFolder(dir);
    EnsureDatabases();
    const QString tool = qEnvironmentVariable("QV_SOURCE_DIR", QStringLiteral(QV_SOURCE_DIR)) + "/tools/big_folder.py";
    if (QProcess::execute("python3", {tool, dir, QString::number(rows), QString::number(rows / 5)}) != 0) {
        std::fprintf(stderr, "%s could not fill %s\n", qPrintable(tool), qPrintable(dir));
        return {};
    }
    QFile mark(dir + "/filled");
    mark.open(QIODevice::WriteOnly);
    return dir;
}

// One picture of an area: per pixel row, how many of its pixels differ from `background`.
using Profile = std::vector<int>;

struct Picture {
    double ms;  // since the launch, when the picture was taken
    Profile profile;
};

// Reads an area of a window from the screen; a null image when it cannot (a window gone).
QImage Grab(Display* dpy, Window w, QRect area)
{
    XSync(dpy, False);
    const auto before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XImage* x = XGetImage(dpy, w, area.x(), area.y(), unsigned(area.width()), unsigned(area.height()), AllPlanes,
                          ZPixmap);
    XSync(dpy, False);
    XSetErrorHandler(before);
    if (!x)
        return {};
    QImage image(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (x->bits_per_pixel == 32 && x->byte_order == LSBFirst) {
            std::memcpy(line, x->data + ptrdiff_t(y) * x->bytes_per_line, size_t(area.width()) * 4);
            for (int px = 0; px < area.width(); ++px)
                line[px] |= 0xff000000u;
        } else {
            for (int px = 0; px < area.width(); ++px)
                line[px] = QRgb(XGetPixel(x, px, y)) | 0xff000000u;
        }
    }
    XDestroyImage(x);
    return image;
}

Profile ProfileOf(const QImage& image, QRgb background)
{
    Profile p(size_t(image.height()), 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            p[size_t(y)] += line[x] != background;
    }
    return p;
}

// The colour most pixels of the image have.
QRgb Background(const QImage& image)
{
    QHash<QRgb, int> count;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            ++count[image.pixel(x, y)];
    QRgb most = 0;
    int n = -1;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() > n) {
            most = it.key();
            n = it.value();
        }
    return most;
}

// Pixel rows that hold text at the end (more than a frame's edge or a stray pixel).
int InkedRows(const Profile& p)
{
    return int(std::count_if(p.begin(), p.end(), [](int n) { return n > 2; }));
}

// Whether a picture shows what the end shows: of the pixel rows that hold text in either, all but a
// few (a row chosen, a caret) hold about as much in both.
bool ShowsTheEnd(const Profile& p, const Profile& end)
{
    int rows = 0, same = 0;
    for (size_t y = 0; y < end.size() && y < p.size(); ++y) {
        if (p[y] <= 2 && end[y] <= 2)
            continue;
        ++rows;
        same += std::abs(p[y] - end[y]) <= std::max(2, end[y] / 10);
    }
    return rows > 0 && same >= rows * 95 / 100;
}

struct Reading {
    double mapMs = -1;   // the window mapped, after the launch
    double rowsMs = -1;  // its rows first seen as they are at the end, after the launch
};

// Starts `program` and reads its window (the first mapped one of `size`, or any when empty) in
// `area` (within the window; the whole window inset by `area`'s corner when `area` is empty) until
// the process is idle (and `leastMs` have passed since the map); then finds the first picture that
// shows what the last one shows.
Reading Measure(const QString& program, const QStringList& args, QSize size, QRect area, const QString& shotName,
                int leastMs = 0)
{
    Reading r;
    qvbench::MapWatch watch;
    watch.drain();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer launched;
    launched.start();
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return r;
    Display* dpy = watch.display();
    Window window = 0;
    for (;;) {
        double ms = -1;
        if (!watch.waitForMap(process.processId(), process, launched, kLimitMs, &ms, &window))
            return r;
        XWindowAttributes a{};
        if (!XGetWindowAttributes(dpy, window, &a))
            continue;
        if (size.isEmpty() || QSize(a.width, a.height) == size) {
            r.mapMs = ms;
            if (area.size().isEmpty())
                area = QRect(area.topLeft(), QSize(a.width, a.height) - QSize(2 * area.x(), 2 * area.y()));
            break;
        }
    }
    // The pointer out of the way, and nothing above the window.
    XWarpPointer(dpy, 0, DefaultRootWindow(dpy), 0, 0, 0, 0, 0, 0);
    XRaiseWindow(dpy, window);
    std::vector<Picture> pictures;
    std::vector<QImage> images;  // beside each picture
    const bool shots = !qEnvironmentVariableIsEmpty("QV_BENCH_SHOTS");
    qvtest::IdleWatch idle(process.processId(), kIdleWindowMs);
    QImage last;
    for (;;) {
        QImage image = Grab(dpy, window, area);
        const double at = double(launched.nsecsElapsed()) / 1e6;
        if (image.isNull())
            break;
        // The background is taken from the last picture; each is kept whole until then, one that
        // shows what the one before showed as that one (the screen changes a few times only).
        pictures.push_back({at, {}});
        images.push_back(image == last ? last : image);
        last = images.back();
        if ((idle.Idle() && at - r.mapMs >= leastMs) || at > kLimitMs)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    if (shots) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(dpy, window, &a))
            Grab(dpy, window, QRect(0, 0, a.width, a.height))
                .save(QString("%1/%2-window.png").arg(qEnvironmentVariable("QV_BENCH_SHOTS"), shotName));
    }
    process.kill();
    process.waitForFinished(10000);
    if (last.isNull())
        return r;
    const QRgb background = Background(last);
    for (size_t i = 0; i < pictures.size(); ++i)
        pictures[i].profile = ProfileOf(images[i], background);
    const Profile& end = pictures.back().profile;
    if (InkedRows(end) < 40) {
        std::fprintf(stderr, "%s: the list shows no rows at the end (%d pixel rows of text)\n", qPrintable(shotName),
                     InkedRows(end));
        return r;
    }
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (!ShowsTheEnd(pictures[i].profile, end))
            continue;
        r.rowsMs = pictures[i].ms;
        if (shots) {
            const QString dir = qEnvironmentVariable("QV_BENCH_SHOTS");
            images[i].save(QString("%1/%2-seen.png").arg(dir, shotName));
            if (i > 0)
                images[i - 1].save(QString("%1/%2-before.png").arg(dir, shotName));
        }
        break;
    }
    return r;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

QString Listed(const std::vector<double>& v)
{
    QString s;
    for (double x : v)
        s += QString(" %1").arg(x, 0, 'f', 0);
    return s.trimmed();
}

// The list widget's rows area: the whole window but its frame.
const QRect kFloorInset(3, 3, 0, 0);

void CheckDetector()
{
    const QString folder = BigFolder(200000);
    constexpr int kLaterMs = 2000;
    const Reading r = Measure(QStringLiteral(QV_START_FLOOR_EXE),
                              {"--listwidget-later", QString::number(kLaterMs), folder + "/corvix.dll",
                               folder + "/personal.dll"},
                              {}, kFloorInset, "check", kLaterMs + 500);
    const double after = r.rowsMs - r.mapMs;
    std::printf("check: a QListWidget filled %d ms after its window was shown: rows seen %.0f ms after the window "
                "appeared%s\n",
                kLaterMs, after, r.rowsMs < 0 || after < kLaterMs ? "  WRONG: the rows were seen before they were there"
                                                                  : "");
    std::fflush(stdout);
}

void MeasureRows(const Place& place, const QString& sort, int rows, int rounds)
{
    const QString folder = BigFolder(rows);
    if (folder.isEmpty())
        return;
    Settings config;
    WriteSettings(config, folder, sort);
    const QString program = qEnvironmentVariable("QV_START_PROGRAM", QStringLiteral(QV_QUORVEL_EXE));
    std::vector<double> drawn, mapped, shown, widget;
    for (int i = 0; i < rounds; ++i) {
        const Reading p =
            Measure(program, {"--folder", folder}, place.window, place.list, QString("program-%1-%2").arg(rows).arg(i));
        const Reading f = Measure(QStringLiteral(QV_START_FLOOR_EXE),
                                  {"--listwidget", folder + "/corvix.dll", folder + "/personal.dll"}, {}, kFloorInset,
                                  QString("listwidget-%1-%2").arg(rows).arg(i));
        if (p.rowsMs >= 0) {
            drawn.push_back(p.rowsMs);
            mapped.push_back(p.mapMs);
            shown.push_back(p.rowsMs - p.mapMs);
        }
        if (f.rowsMs >= 0)
            widget.push_back(f.rowsMs);
        std::fprintf(stderr, "round %d: the program's window %.0f ms, its rows %.0f ms; the QListWidget's rows %.0f ms\n",
                     i + 1, p.mapMs, p.rowsMs, f.rowsMs);
    }
    const double d = Median(drawn), w = Median(widget);
    std::printf("%d knowledge rows, %d phrases, Sort %s (load average %s):\n", rows, rows / 5, qPrintable(sort),
                qPrintable(qvtest::LoadAverage()));
    std::printf("  query list's rows drawn: median %.0f ms after the launch (%s); window mapped %.0f ms (%s); "
                "list empty on screen %.0f ms (%s)\n",
                d, qPrintable(Listed(drawn)), Median(mapped), qPrintable(Listed(mapped)), Median(shown),
                qPrintable(Listed(shown)));
    std::printf("  a QListWidget of the same titles: rows drawn %.0f ms after the launch (%s): %.2fx (target 1.0x)%s\n",
                w, qPrintable(Listed(widget)), w > 0 ? d / w : 0.0, w > 0 && d / w > 1.0 ? "  MISSED" : "");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bool check = false;
    QString sort = "1";
    int rounds = 3;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--check")
            check = true;
        else if (a == "--sort" && i + 1 < argc)
            sort = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--rounds" && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty())
        sizes = {200000, 1000000};
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "needs an X display with a window manager (tests/run-x11.sh)\n");
        return 1;
    }
    const std::optional<Place> place = MeasurePlace(sort);
    if (!place) {
        std::fprintf(stderr, "the query list's place could not be measured\n");
        return 1;
    }
    if (check)
        CheckDetector();
    for (int rows : sizes)
        MeasureRows(*place, sort, rows, rounds);
    return 0;
}
