// The full Excel import of a workbook holding 20,000 knowledge items (in 4 big categories of 50
// small ones each, descriptions of 200 characters): read, checked and imported into an empty
// database pair, then imported again into the filled pair, where every row is stored already.
// Peak memory (VmHWM) is reported for each, and the reading programs' peak.
//
// Goal: read, check and import into an empty database under 5 s.
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sys/resource.h>

#include "excel_bench_rows.h"
#include "app/globals.h"
#include "bench_support.h"
#include "data/database.h"
#include "data/pylib.h"
#include "maintenance/excel_export.h"
#include "maintenance/excel_import.h"
#include "maintenance/excel_progress.h"
#include "maintenance/excel_read.h"
#include "test_support.h"
#include "db_settings.h"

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
        if (!ExportExcelWorkbook(ExcelWorkbookKind::Full, Path(), progress).ok())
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

}  // namespace

int main(int argc, char** argv)
{
    return qvtest::RunOffscreenBenchmarks(argc, argv);
}
