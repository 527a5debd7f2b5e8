// The full Excel import of a workbook holding 20,000 knowledge items (in 4 big categories of 50
// small ones each, descriptions of 200 characters): read, checked and imported into an empty
// database pair, then imported again into the filled pair, where every row is stored already.
// Peak memory (VmHWM) is reported for each, and the reading programs' peak. Besides, the longest
// time the main window goes without a paint while the menu command imports 8 million cells.
//
// Goals: read, check and import into an empty database under 5 s; the main window paints at
// least every 100 ms while an import reads. Last, a million items exported and imported back.
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <time.h>
#include <vector>

#include "app/globals.h"
#include "app/paths.h"
#include "bench_support.h"
#include "busy_writer.h"
#include "data/database.h"
#include "data/pylib.h"
#include "db_settings.h"
#include "excel_bench_rows.h"
#include "maintenance/excel_export.h"
#include "maintenance/excel_import.h"
#include "maintenance/excel_import_command.h"
#include "maintenance/excel_progress.h"
#include "maintenance/excel_read.h"
#include "maintenance/file_chooser.h"
#include "stall_stacks.h"
#include "test_services.h"
#include "test_support.h"
#include "test_wait.h"
#include "ui/main/frm_main.h"
#include "xlsx_deflate_writer.h"

namespace {

constexpr int kItems = 20000;

struct NoProgress : ExcelProgress {
    void SetStatus(const QString&) override {}
    void ShowProgress(int) override {}
    void HideProgress() override {}
};

// The workbook, exported from a database pair of its own.
struct Fixture {
    QTemporaryDir out;
    Fixture()
    {
        qvtest::TempProgramFolder source;
        qvtest::DbConfig().SetText(SettingKey::Sort, QStringLiteral("1"));
        EnsureDatabases();
        qvtest::AddExcelBenchKnowledge(kItems);
        NoProgress progress;
        if (!ExportExcelWorkbook(ExcelWorkbookKind::Full, Path(), qvtest::DbOrder(), progress).ok())
            qFatal("export failed");
    }
    QString Path() const { return out.filePath("bench.xlsx"); }
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

// Read, check and import, as the menu command does (the workbook read row by row through the
// reading program, once for the check and once for the import); false with a message on any
// failure.
bool ReadCheckImport(const QString& path, ExcelImportCounts* counts, std::string* failure)
{
    static const clsPYLib pinyin;
    NoProgress progress;
    ImportCheck check(ExcelWorkbookKind::Full, &progress, kImportReportLines + 1);
    const WorkbookReadError read = ReadWorkbookRows(path, ImportReadOptions(ExcelWorkbookKind::Full), check);
    if (!read.ok()) {
        *failure = read.message.toStdString();
        return false;
    }
    if (check.FaultCount() > 0) {
        *failure = check.Report().left(200).toStdString();
        return false;
    }
    const ExcelImportResult r =
        ImportWorkbookFile(ExcelWorkbookKind::Full, path, check.LastRows(), {pinyin, "bench"}, progress);
    if (!r.ok()) {
        *failure = r.error.toStdString();
        return false;
    }
    *counts = r.counts;
    return true;
}

// The reading programs' peak resident size so far, in kB.
double ReaderPeakKb()
{
    struct rusage children {};
    getrusage(RUSAGE_CHILDREN, &children);
    return double(children.ru_maxrss);
}

void ImportIntoEmptyDatabase(benchmark::State& state)
{
    Fixture& fixture = TheFixture();
    ExcelImportCounts counts;
    std::string failure;
    qvtest::ResetPeak();
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<qvtest::TempProgramFolder>();
        EnsureDatabases();
        state.ResumeTiming();
        if (!ReadCheckImport(fixture.Path(), &counts, &failure))
            state.SkipWithError(failure.c_str());
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    state.counters["added"] = counts.knowledge;
    state.counters["peak_kB"] = double(qvtest::StatusKb("VmHWM:"));
    state.counters["reader_peak_kB"] = ReaderPeakKb();
}
BENCHMARK(ImportIntoEmptyDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);

void ImportAgain(benchmark::State& state)
{
    Fixture& fixture = TheFixture();
    qvtest::TempProgramFolder target;
    EnsureDatabases();
    ExcelImportCounts counts;
    std::string failure;
    if (!ReadCheckImport(fixture.Path(), &counts, &failure))
        state.SkipWithError(failure.c_str());
    qvtest::ResetPeak();
    for (auto _ : state) {
        if (!ReadCheckImport(fixture.Path(), &counts, &failure))
            state.SkipWithError(failure.c_str());
    }
    state.counters["added"] = counts.knowledge;
    state.counters["peak_kB"] = double(qvtest::StatusKb("VmHWM:"));
    state.counters["reader_peak_kB"] = ReaderPeakKb();
}
BENCHMARK(ImportAgain)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- the main window while an import reads ------------------------------------------------------

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A workbook of 8 million cells: 200,000 knowledge rows of 40 cells each (a header row first) (the 4 the import reads
// as inline strings, 36 numbers besides) and one row on each other worksheet.
QString EightMillionCellWorkbook(const QString& path)
{
    constexpr int kRows = 199999;  // and the header row: the most rows a worksheet may have
    constexpr int kColumns = 40;
    auto column = [](int c) {
        QByteArray name;
        for (; c > 0; c = (c - 1) / 26)
            name.prepend(char('A' + (c - 1) % 26));
        return name;
    };
    auto text = [&](int c, int r, const QString& t) { return qvtest::InlineTextCell(t, column(c) + QByteArray::number(r)); };
    qvtest::WriteLargeKnowledgeWorkbook(path, kRows + 1, [&](int r) {
        QByteArray xml = "<row r=\"" + QByteArray::number(r) + "\">";
        if (r == 1)
            return xml + text(1, r, "标题") + text(2, r, "描述") + text(3, r, "小类") + text(4, r, "大类") + "</row>";
        xml += text(1, r, QStringLiteral("知识条目%1").arg(r));
        xml += text(2, r, QStringLiteral("第%1条知识的描述，说明这一条的内容。").arg(r));
        xml += text(3, r, QStringLiteral("小类%1").arg(r % 50));
        xml += text(4, r, QStringLiteral("大类%1").arg(r % 4));
        // Cells without a reference follow the one before, as some writers store them; short
        // numbers keep the part within the reader's size limit.
        for (int c = 5; c <= kColumns; ++c)
            xml += "<c><v>" + QByteArray::number(c) + "</v></c>";
        return xml + "</row>";
    });
    return path;
}

// The longest time the main window goes without a paint while the menu command checks and imports
// the 8-million-cell workbook into an empty database pair. The window asks for a paint every
// 10 ms, as a moving bar or a blinking caret does; a gap is the time between two paints it got.
// Besides the longest gap, the 99th percentile and the gaps over 100 ms: on a loaded machine the
// longest is often a time the process waited for a processor, not work of the import. The
// longest time between two ticks of the timer tells how long the event loop did not turn at all
// (no input, no timer, no paint but those the import forces), and the processor time the
// window's thread had in it (far less than the stall: the thread waited for a processor or a disk).
// Goal: the longest gap under 100 ms.
void MainWindowPaintsDuringAnImport(benchmark::State& state)
{
    QTemporaryDir out;
    const QString path = EightMillionCellWorkbook(out.filePath("cells.xlsx"));
    std::vector<double> gaps;
    double stalled = 0;     // the longest time between two ticks of the timer, ms
    double stalledCpu = 0;  // the processor time the window's thread had in it, ms
    double stalledFromEnd = 0;
    QString message;
    for (auto _ : state) {
        state.PauseTiming();
        qvtest::TempProgramFolder folder;
        qvtest::TestServices ts;
        qvtest::LoadBenchSettings(ts.config, "1", "0");
        EnsureDatabases();
        frmMain w(ts.services);
        w.Form_Load();
        w.show();
        w.tmrPos()->stop();
        w.tmrQuery()->stop();
        ts.dataHost.main = &w;
        g_ExcelVersion = "1";
        g_UserName = "bench";
        ts.filePicker.chosen = path;
        FileChooser full, personal;

        struct PaintClock : QObject {
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint) {
                    const qint64 now = clock.nsecsElapsed();
                    if (last >= 0)
                        gaps.push_back(double(now - last) / 1e6);
                    last = now;
                }
                return false;
            }
            QElapsedTimer clock;
            qint64 last = -1;
            std::vector<double> gaps;  // ms
        } paintClock;
        paintClock.clock.start();
        w.installEventFilter(&paintClock);
        QTimer asks;
        // The timer's own ticks tell how long the event loop did not turn at all.
        std::vector<double> ticks, cpu;
        auto tick = [&] {
            ticks.push_back(double(paintClock.clock.nsecsElapsed()) / 1e6);
            cpu.push_back(ThreadCpuMs());
        };
        QObject::connect(&asks, &QTimer::timeout, &w, [&] {
            tick();
            w.update();
        });
        asks.start(10);
        qvtest::WaitUntil([&] { return paintClock.last >= 0; });
        paintClock.gaps.clear();
        ticks.clear();
        cpu.clear();
        state.ResumeTiming();

        tick();
        RunExcelImportItem("mnuAboutImport", ts.services, full, personal);
        tick();

        state.PauseTiming();
        asks.stop();
        w.removeEventFilter(&paintClock);
        gaps = paintClock.gaps;
        for (size_t i = 1; i < ticks.size(); ++i)
            if (ticks[i] - ticks[i - 1] > stalled) {
                stalled = ticks[i] - ticks[i - 1];
                stalledCpu = cpu[i] - cpu[i - 1];
                stalledFromEnd = ticks.back() - ticks[i];
            }
        message = ts.messages.messages.isEmpty() ? QString() : ts.messages.messages.last().left(200);
        w.close();
        state.ResumeTiming();
    }
    if (!message.startsWith(QStringLiteral("成功导入知识库：199999条")))
        state.SkipWithError(("the import did not store the rows: " + message.toStdString()).c_str());
    std::sort(gaps.begin(), gaps.end());
    auto at = [&](double share) { return gaps.empty() ? 0.0 : gaps[size_t(share * double(gaps.size() - 1))]; };
    state.counters["longest_gap_ms"] = at(1.0);
    state.counters["p99_gap_ms"] = at(0.99);
    state.counters["median_gap_ms"] = at(0.5);
    state.counters["gaps_over_100ms"] =
        double(std::count_if(gaps.begin(), gaps.end(), [](double g) { return g > 100; }));
    state.counters["paints"] = double(gaps.size() + 1);
    state.counters["longest_loop_stall_ms"] = stalled;
    state.counters["its_cpu_ms"] = stalledCpu;
    state.counters["its_end_before_the_import_end_ms"] = stalledFromEnd;
}
BENCHMARK(MainWindowPaintsDuringAnImport)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- a million rows there and back ---------------------------------------------------------------

// The knowledge items as the workbook carries them, ordered by title, as one digest.
QByteArray KnowledgeDigest(qint64* rows)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    DbSession db(DbKind::Shared);
    QSqlQuery q = db.exec(QStringLiteral("select name, description, goodsname, TypeName from v_knowledge order by name"));
    *rows = 0;
    while (q.next()) {
        for (int c = 0; c < 4; ++c) {
            hash.addData(q.value(c).toString().toUtf8());
            hash.addData(QByteArrayView("\x1f", 1));
        }
        ++*rows;
    }
    return hash.result();
}

// A million knowledge items exported by the menu item (导出到Excel) and imported by the menu item
// (从Excel导入) into an empty folder: every item comes back exactly (a digest of the rows, ordered
// by title), and the longest time the window's event loop did not turn through each, which is
// how late a ping to the window is answered (the loop answers it). Goal: under 250 ms through
// both; the rows exact. Seen at load 40: every row back; the export 24.1 s in one step on the
// window's thread, the import 96 s with the loop held at most 0.52 s, most of it freeing the
// million names looked up by the import; with those freed aside, 79-87 s held at most 0.18-0.39 s (at
// 200,000 items, 0.05 s). Their stacks showed the allocator: the names freed aside went back to
// the window thread's heap in a million small pieces, which its next large request sorted out
// (0.37 s); with the names kept in large blocks, the longest stall left (0.2-0.7 s at load 25-40)
// is SQLite writing pages out of its full cache inside an insert, after a sync of its journal.
// With the rows, the look-ups and the commit written on a connection and a thread of their own
// (the window's thread only checks the rows and shows the progress), same machine and day: import
// 47-66 s held at most 0.11, 0.13, 0.16, 0.20, 0.20 s at load 22-48, against 75-89 s and 0.13, 0.20,
// 0.26 s before at load 24-33.
// QV_BENCH_STALL_STACKS=1 prints where the window's thread was in its longest stalls
// (stall_stacks.h).
void AMillionRowsExportedAndImportedBack(benchmark::State& state)
{
    const int items = int(state.range(0));  // a million, and a fifth of it to compare
    QTemporaryDir out;
    const QString path = out.filePath("million.xlsx");
    qint64 rowsBefore = 0, rowsAfter = 0;
    QByteArray before, after;
    double exportStall = 0, importStall = 0, exportMs = 0, importMs = 0;
    QString message;
    for (auto _ : state) {
        qvtest::TestServices ts;
        qvtest::LoadBenchSettings(ts.config, "1", "0");
        g_ExcelVersion = "1";
        g_UserName = "bench";
        g_UserGrade = 1;
        // Times the event loop around one menu item: the longest gap between two ticks of a 10 ms
        // timer, and the whole.
        auto timed = [&](const std::function<void()>& item, double* stall, double* whole) {
            QElapsedTimer clock;
            clock.start();
            double last = 0;
            QTimer ticks;
            QObject::connect(&ticks, &QTimer::timeout, [&] {
                const double now = double(clock.nsecsElapsed()) / 1e6;
                *stall = std::max(*stall, now - last);
                last = now;
            });
            ticks.start(10);
            std::optional<qvtest::StallStacks> stacks;
            if (qEnvironmentVariableIsSet("QV_BENCH_STALL_STACKS"))
                stacks.emplace();
            item();
            const double end = double(clock.nsecsElapsed()) / 1e6;
            *stall = std::max(*stall, end - last);
            *whole = end;
            ticks.stop();
            if (stacks)
                stacks->Report();
        };
        {
            qvtest::TempProgramFolder source;
            EnsureDatabases();
            qvtest::AddExcelBenchKnowledge(items);
            before = KnowledgeDigest(&rowsBefore);
            frmMain w(ts.services);
            ts.dataHost.main = &w;
            ts.filePicker.chosen = path;
            timed([&] { RunExcelExportItem("mnuManageExport", ts.services); }, &exportStall, &exportMs);
            ts.dataHost.main = nullptr;
        }
        qvtest::TempProgramFolder target;
        EnsureDatabases();
        frmMain w(ts.services);
        w.Form_Load();
        w.show();
        w.tmrPos()->stop();
        w.tmrQuery()->stop();
        ts.dataHost.main = &w;
        ts.filePicker.chosen = path;
        ts.messages.messages.clear();
        FileChooser full, personal;
        timed([&] { RunExcelImportItem("mnuManageImport", ts.services, full, personal); }, &importStall, &importMs);
        message = ts.messages.messages.isEmpty() ? QString() : ts.messages.messages.last().left(200);
        after = KnowledgeDigest(&rowsAfter);
        w.close();
        ts.dataHost.main = nullptr;
    }
    if (rowsAfter != items || after != before)
        state.SkipWithError(("the rows did not come back exactly: " + message.toStdString()).c_str());
    state.counters["rows_back"] = double(rowsAfter);
    state.counters["export_ms"] = exportMs;
    state.counters["export_longest_loop_stall_ms"] = exportStall;
    state.counters["import_ms"] = importMs;
    state.counters["import_longest_loop_stall_ms"] = importStall;
}
BENCHMARK(AMillionRowsExportedAndImportedBack)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- a teammate's writes beside an import into a million items -----------------------------------

// The shared database of a million knowledge items (made once), and two workbooks: all of those
// items exported (every row of it stored already), and 30,000 items of new names in the same
// categories.
struct MillionFixture {
    QTemporaryDir dir;
    QString base;
    MillionFixture() : base(dir.filePath("base"))
    {
        QDir().mkpath(base);
        {
            qvtest::TempProgramFolder source;
            qvtest::DbConfig().SetText(SettingKey::Sort, QStringLiteral("1"));
            EnsureDatabases();
            qvtest::AddExcelBenchKnowledge(30000, 1000000);
            NoProgress progress;
            if (!ExportExcelWorkbook(ExcelWorkbookKind::Full, NewRows(), qvtest::DbOrder(), progress).ok())
                qFatal("export failed");
        }
        const QString previous = ProgramFolder();
        SetProgramFolder(base);
        qvtest::DbConfig().SetText(SettingKey::Sort, QStringLiteral("1"));
        EnsureDatabases();
        qvtest::AddExcelBenchKnowledge(1000000);
        {
            DbSession db(DbKind::Shared);
            // What the teammate writes.
            const qint64 kind = db.insertRow("simpletype", {{"name", QStringLiteral("问候")}});
            db.insertRow("simple", {{"name", QStringLiteral("你好")}, {"typeid", kind}});
        }
        NoProgress progress;
        if (!ExportExcelWorkbook(ExcelWorkbookKind::Full, Stored(), qvtest::DbOrder(), progress).ok())
            qFatal("export failed");
        SetProgramFolder(previous);
    }
    QString Stored() const { return dir.filePath("stored.xlsx"); }
    QString NewRows() const { return dir.filePath("new.xlsx"); }
};

// Read, check and import a workbook into a copy of the million items while a teammate's program
// writes one small change every 100 ms, each waiting up to 1 s for the file as the program does:
// the teammate's writes refused through the whole menu road (check and import), its longest wait,
// and the rows added. Arg 0: the million items' own workbook (every row stored: nothing is added);
// arg 1: 30,000 new items. Goal: no write refused. Seen on a loaded machine (other builds beside
// it): with the write lock taken before the first row and each row checked under it, 37 of 223
// writes refused through the million stored rows (longest wait 1.0 s) and 11 of 22 through the
// 30,000 new ones; with the names read in parts and the lock taken only to write the new rows,
// 0 of 485 (nothing is written) and 1 of 72 (longest 1.0 s), then, with the rows kept in a cache
// that does not spill before the commit, 0 of 132 (longest 0.67 s).
void TeammateWritesBesideAnImport(benchmark::State& state)
{
    static MillionFixture fixture;
    const bool newRows = state.range(0) == 1;
    ExcelImportCounts counts;
    std::string failure;
    int refused = 0, tries = 0;
    double longestWait = 0, importMs = 0;
    for (auto _ : state) {
        qvtest::TempProgramFolder target;
        for (const QString& name : {QStringLiteral("corvix.dll"), QStringLiteral("personal.dll"),
                                    QStringLiteral("config.ini")})
            QFile::copy(fixture.base + "/" + name, target.file(name));
        QElapsedTimer clock;
        clock.start();
        {
            qvtest::TeammateWriter teammate(target.file("corvix.dll"));
            teammate.WaitTries(3);
            if (!ReadCheckImport(newRows ? fixture.NewRows() : fixture.Stored(), &counts, &failure))
                state.SkipWithError(failure.c_str());
            teammate.WaitTries(3);
            refused = teammate.refused();
            tries = teammate.tries();
            longestWait = teammate.longestWaitMs();
        }
        importMs = double(clock.elapsed());
    }
    if (counts.knowledge != (newRows ? 30000 : 0))
        state.SkipWithError("the rows added are not the new ones");
    state.counters["added"] = counts.knowledge;
    state.counters["teammate_refused"] = refused;
    state.counters["teammate_tries"] = tries;
    state.counters["teammate_longest_wait_ms"] = longestWait;
    state.counters["import_ms"] = importMs;
}
BENCHMARK(TeammateWritesBesideAnImport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    return qvtest::RunOffscreenBenchmarks(argc, argv);
}
