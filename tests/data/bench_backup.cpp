// Backup, restore and compaction of a shared database of 20,000 knowledge items, one in ten with
// a 40 KB picture, in a temporary program folder.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/globals.h"
#include "app/paths.h"
#include "backup_fixture.h"
#include "data/backup.h"
#include "data/database.h"

namespace {

struct Fixture {
    Fixture()
    {
        SetProgramFolder(dir.path());
        g_DatabasePath.clear();
        EnsureDatabases();
        qvtest::AddKnowledgeRows(SharedDbPath(), "k", 20000, 10, 40000);
        qvtest::ExecOnFile(SharedDbPath(), "DELETE FROM knowledge WHERE id % 7 = 0");
        source = dir.filePath("source.bak");
        BackupDatabase(DbKind::Shared, source);
    }
    QTemporaryDir dir;
    QString source;
};

Fixture& TheFixture()
{
    static Fixture f;
    return f;
}

void BM_Backup(benchmark::State& state)
{
    Fixture& f = TheFixture();
    const QString target = f.dir.filePath("out.bak");
    for (auto _ : state)
        BackupDatabase(DbKind::Shared, target);
    state.counters["MB"] = double(QFileInfo(SharedDbPath()).size()) / 1e6;
}
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Restore(benchmark::State& state)
{
    Fixture& f = TheFixture();
    for (auto _ : state) {
        const QString safety = RestoreDatabase(DbKind::Shared, f.source);
        state.PauseTiming();
        QFile::remove(safety);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Compact(benchmark::State& state)
{
    Fixture& f = TheFixture();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(SharedDbPath());
        QFile::copy(f.source, SharedDbPath());
        qvtest::ExecOnFile(SharedDbPath(), "DELETE FROM knowledge WHERE id % 5 = 0");
        state.ResumeTiming();
        CompactDatabase(DbKind::Shared);
    }
}
BENCHMARK(BM_Compact)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
