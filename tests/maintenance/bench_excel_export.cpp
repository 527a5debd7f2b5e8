// The full Excel export of a knowledge base of 20,000 items (in 4 big categories of 50 small ones
// each, descriptions of 200 characters), followed by reading the written workbook back into cell
// texts. Peak memory (VmHWM) is reported for each.
//
// Goal: the export under 2 s.
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "excel_bench_rows.h"
#include "app/globals.h"
#include "bench_support.h"
#include "data/database.h"
#include "maintenance/excel_export.h"
#include "maintenance/excel_progress.h"
#include "maintenance/excel_read.h"
#include "test_support.h"
#include "db_settings.h"

namespace {

constexpr int kItems = 20000;

// Empty overrides keep the cost of showing progress out of the measured times.
struct NoProgress : ExcelProgress {
    void SetStatus(const QString&) override {}
    void ShowProgress(int) override {}
    void HideProgress() override {}
};

struct Fixture {
    // Declared as a member so that it is constructed before the constructor body creates and fills
    // the databases.
    qvtest::TempProgramFolder folder;
    QTemporaryDir out;
    Fixture()
    {
        qvtest::DbConfig().SetText(SettingKey::Sort, QStringLiteral("1"));
        EnsureDatabases();
        qvtest::AddExcelBenchKnowledge(kItems);
    }
    QString Path() const { return out.filePath("bench.xlsx"); }
};

Fixture& TheFixture()
{
    // Built on the first call and shared by both benchmarks, so the 20,000 items are inserted
    // once, before either timed loop.
    static Fixture fixture;
    return fixture;
}

void ExportFullWorkbook(benchmark::State& state)
{
    Fixture& fixture = TheFixture();
    NoProgress progress;
    // Reset after the fixture is built, so that filling the database does not count towards the
    // export's peak.
    qvtest::ResetPeak();
    for (auto _ : state) {
        const ExcelExportResult r =
            ExportExcelWorkbook(ExcelWorkbookKind::Full, fixture.Path(), qvtest::DbOrder(), progress);
        if (!r.ok())
            state.SkipWithError(r.error.toStdString().c_str());
    }
    // Read once after the loop: the peak covers all three iterations together.
    state.counters["peak_kB"] = double(qvtest::StatusKb("VmHWM:"));
}
BENCHMARK(ExportFullWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);

void ReadExportedWorkbook(benchmark::State& state)
{
    Fixture& fixture = TheFixture();
    NoProgress progress;
    // Exports its own workbook, untimed, so this benchmark also works when a filter leaves
    // ExportFullWorkbook out. After a failure here the loop below runs zero times and rows stays
    // 0.
    if (!ExportExcelWorkbook(ExcelWorkbookKind::Full, fixture.Path(), qvtest::DbOrder(), progress).ok())
        state.SkipWithError("export failed");
    // Leaves the export just above out of the reading peak.
    qvtest::ResetPeak();
    int rows = 0;
    for (auto _ : state) {
        const WorkbookReadResult r = ReadWorkbookTexts(fixture.Path());
        if (!r.ok())
            state.SkipWithError(r.error.toStdString().c_str());
        else
            rows = r.book.sheets[0].RowCount();
    }
    state.counters["rows"] = rows;
    state.counters["peak_kB"] = double(qvtest::StatusKb("VmHWM:"));
}
BENCHMARK(ReadExportedWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    return qvtest::RunOffscreenBenchmarks(argc, argv);
}
