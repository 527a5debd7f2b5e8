// The first keys typed into the quick-search bar over a large folder: how long the window's thread
// is held at a time while the bar searches and shows its list. The bar is shown (offscreen) over
// the catalogue holding every table it searches, as after an idle start; a timer on the window's
// thread ticks every 5 ms, and the longest gap between two ticks from the keystroke until the list
// shows the rows of the text typed is the keystroke's worst stall (what a _NET_WM_PING sent then
// would wait at most, less the 5 ms). Keys: "1" (nearly every title holds a 1), then "9", "9", "9",
// then the box back to "1" and emptied (every entry is searched; the list closes).
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/bar_bench_bar_first_keys FOLDER...
// Each FOLDER is a program folder (corvix.dll, personal.dll), copied first; without one, the
// responsiveness benchmark's folders of 200,000 and 1,000,000 knowledge items are made (or taken)
// in $TMPDIR.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <cstdio>

#include "app/paths.h"
#include "bar/frm_query.h"
#include "bench_support.h"
#include "catalogue/catalogue.h"
#include "test_services.h"
#include "test_wait.h"
#include "ui/browse/big_database.h"
#include "ui/browse/catalogue_fill.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"

namespace {

QString CopyOf(const QString& folder)
{
    const QString copy = QDir::tempPath() + "/qv-bench-bar-keys-" + QFileInfo(folder).fileName();
    QDir(copy).removeRecursively();
    QDir().mkpath(copy);
    for (const char* f : {"corvix.dll", "personal.dll"})
        if (!QFile::copy(folder + "/" + f, copy + "/" + f))
            return {};
    return copy;
}

QString MadeFolder(int rows)
{
    const QString dir = QDir::tempPath() + QString("/qv-bench-responsive-%1").arg(rows);
    if (!QFile::exists(dir + "/filled")) {
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        SetProgramFolder(dir);
        FillLargeFolder(rows, rows / 5);
        QFile mark(dir + "/filled");
        mark.open(QIODevice::WriteOnly);
    }
    return dir;
}

// The longest gap between the ticks of a 5 ms timer while `busy` holds, and a moment after.
struct StallMeter {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0, worst = 0;
    StallMeter()
    {
        timer.setInterval(5);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            worst = std::max(worst, now - last);
            last = now;
        });
    }
    void begin()
    {
        clock.start();
        last = 0;
        worst = 0;
        timer.start();
    }
    qint64 end()
    {
        timer.stop();
        worst = std::max(worst, clock.elapsed() - last);
        return worst;
    }
};

void Measure(const QString& made)
{
    const QString folder = CopyOf(made);
    if (folder.isEmpty()) {
        std::fprintf(stderr, "could not copy %s\n", qPrintable(made));
        return;
    }
    SetProgramFolder(folder);
    qvtest::TestServices ts;
    qvtest::LoadBenchSettings(ts.config, "0", "0");
    SetSharedDbFolder(ts.config.Text(SettingKey::DatabasePath));
    for (SettingKey k : {SettingKey::QueryShowSimpleFlag, SettingKey::QueryShowFileFlag, SettingKey::QueryShowToolsFlag,
                         SettingKey::QueryShowPersonalFlag})
        ts.config.SetText(k, "1");
    TheCatalogue().Reset();
    frmQuery bar(ts.services, nullptr);
    bar.show();
    // The tables read first, aside, as the idle start leaves them.
    bar.txtName()->setText(QStringLiteral("没有这个"));
    qvtest::WaitUntil([&] { return !CatalogueFill::Waiting(*bar.lvQuery()); }, 600000);
    QApplication::processEvents();
    std::printf("%s (load %s)\n", qPrintable(made), qPrintable(qvtest::LoadAverage()));
    StallMeter meter;
    for (const char* typed : {"1", "19", "199", "1999", "1", ""}) {
        const QString text = QLatin1String(typed);
        bar.txtName()->setFocus();
        meter.begin();
        QElapsedTimer whole;
        whole.start();
        bar.txtName()->setText(text);
        // Until the list holds the rows of the text and has been painted with them (or closed, for
        // the empty box), and 100 ms on.
        qvtest::WaitUntil(
            [&] { return !CatalogueFill::Waiting(*bar.lvQuery()) && bar.lvQuery()->isHidden() == text.isEmpty(); },
            60000);
        const qint64 shown = whole.elapsed();
        QElapsedTimer after;
        after.start();
        while (after.elapsed() < 100)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::printf("  \"%s\": %7d rows, list there after %5lld ms, worst stall %5lld ms\n", qPrintable(text),
                    bar.listModel()->rowCount(), shown, meter.end());
        std::fflush(stdout);
    }
    bar.hide();
    QDir(folder).removeRecursively();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList folders;
    for (int i = 1; i < argc; ++i)
        folders << QString::fromLocal8Bit(argv[i]);
    if (folders.isEmpty())
        folders = {MadeFolder(200000), MadeFolder(1000000)};
    for (const QString& f : folders)
        Measure(f);
    return 0;
}
