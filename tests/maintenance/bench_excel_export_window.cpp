// The full Excel export of a large knowledge base (QV_BENCH_ROWS items, 200,000 by default; the
// window targets are for 200,000 and 1,000,000) as the user meets it: how long the window's thread
// is kept from its events (the longest gap between the ticks of a 5 ms timer on it), and how many
// of the writes of another workstation beside it (one small commit every 100 ms, waiting 1 s for
// the file) are refused meanwhile.
//
// ExportOnWindowThread is the export run in one step on the window's thread: its stall is the
// whole export. ExportAside is the menu command's way. QV_BENCH_STALL_STACKS=1 prints where the
// window's thread was in its longest stalls (stall_stacks.h).
//
// Goals: the window's thread answers within 100 ms at 200,000 rows and within 250 ms at 1,000,000;
// no write beside the export is refused.
// Seen at load 35-39, ExportAside at 200,000: 98-267 ms, the longest while the export's thread
// ended (the allocator tidying the memory it used, waited for on the window's thread); with
// that thread left to end by itself, 20-37 ms.
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "app/globals.h"
#include "bench_support.h"
#include "data/database.h"
#include "db_settings.h"
#include "excel_bench_rows.h"
#include "maintenance/excel_export.h"
#include "maintenance/excel_progress.h"
#include "stall_stacks.h"
#include "test_support.h"

namespace {

struct NoProgress : ExcelProgress {
    void SetStatus(const QString&) override {}
    void ShowProgress(int) override {}
    void HideProgress() override {}
};

int BenchRows()
{
    const int rows = qEnvironmentVariableIntValue("QV_BENCH_ROWS");
    return rows > 0 ? rows : 200000;
}

struct Fixture {
    qvtest::TempProgramFolder folder;
    QTemporaryDir out;
    Fixture()
    {
        qvtest::DbConfig().SetText(SettingKey::Sort, QStringLiteral("3"));  // last used first
        EnsureDatabases();
        qvtest::AddExcelBenchKnowledge(BenchRows());
    }
    QString Path() const { return out.filePath("bench.xlsx"); }
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

// Another workstation: a connection of its own on a thread of its own that commits one small
// write every 100 ms, waiting up to 1 s for the file, until stopped.
class Writer {
public:
    explicit Writer(const QString& path)
        : m_thread([this, path] {
              const QString name = QStringLiteral("bench_writer");
              {
                  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                  db.setDatabaseName(path);
                  db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000"));
                  db.open();
                  while (!m_stop) {
                      QSqlQuery q(db);
                      if (!q.exec(QStringLiteral("update type set serialnum=serialnum+1 where id=1")))
                          ++refused;
                      ++writes;
                      std::this_thread::sleep_for(std::chrono::milliseconds(100));
                  }
                  db.close();
              }
              QSqlDatabase::removeDatabase(name);
          })
    {
    }
    ~Writer()
    {
        m_stop = true;
        m_thread.join();
    }
    std::atomic<int> writes{0};
    std::atomic<int> refused{0};

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Runs `exportWith` beside the writer, the window's stall being what `stall` reports.
void ExportBesideWriter(benchmark::State& state,
                        const std::function<ExcelExportResult(const QString& path, qint64* stall)>& exportWith)
{
    Fixture& fixture = TheFixture();
    for (auto _ : state) {
        Writer writer(SharedDbPath());
        qint64 stall = 0;
        const ExcelExportResult r = exportWith(fixture.Path(), &stall);
        state.counters["window_stall_ms"] = double(stall);
        state.counters["writes"] = double(writer.writes.load());
        state.counters["writes_refused"] = double(writer.refused.load());
        if (!r.ok())
            state.SkipWithError(r.error.toStdString().c_str());
    }
    state.counters["rows"] = BenchRows();
}

void ExportOnWindowThread(benchmark::State& state)
{
    ExportBesideWriter(state, [](const QString& path, qint64* stall) {
        NoProgress progress;
        QElapsedTimer took;
        took.start();
        const ExcelExportResult r = ExportExcelWorkbook(ExcelWorkbookKind::Full, path, qvtest::DbOrder(), progress);
        *stall = took.elapsed();
        return r;
    });
}
BENCHMARK(ExportOnWindowThread)->Unit(benchmark::kMillisecond)->Iterations(1);

void ExportAside(benchmark::State& state)
{
    ExportBesideWriter(state, [](const QString& path, qint64* stall) {
        NoProgress progress;
        qvtest::WindowThreadWatch watch;
        std::optional<qvtest::StallStacks> stacks;
        if (qEnvironmentVariableIsSet("QV_BENCH_STALL_STACKS"))
            stacks.emplace();
        ExcelExportControl control;
        const ExcelExportResult r =
            ExportExcelWorkbookAside(ExcelWorkbookKind::Full, path, qvtest::DbOrder(), progress, control);
        *stall = watch.Longest();
        if (stacks)
            stacks->Report();
        return r;
    });
}
BENCHMARK(ExportAside)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    return qvtest::RunOffscreenBenchmarks(argc, argv);
}
