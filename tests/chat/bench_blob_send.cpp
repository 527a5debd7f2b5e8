// What a send costs on a row with a large stored picture: the use counter's update (SQLite
// rewrites the whole record, picture included), and the picture's way into its cache file (the
// first send writes it, later ones compare it), at the program's own limit (5 MB) and at 200 MB,
// a picture another program may have written. For comparison, the row without a picture and the
// whole-value read the database layer offers (GetPictureShared). The counters give the database
// file's growth and the process's peak resident memory above its size before the call.
// Run: build/bench/chat_bench_blob_send
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <map>

#include "app/globals.h"
#include "app/paths.h"
#include "bench_support.h"
#include "chat/cache_files.h"
#include "data/database.h"
#include "data/own_connection.h"

namespace {

struct Rows {
    QTemporaryDir folder;
    qint64 plain = 0;
    std::map<int, qint64> withPicture;  // megabytes -> id
};

Rows& Fixture()
{
    static Rows* rows = [] {
        auto* r = new Rows;
        SetProgramFolder(r->folder.path());
        EnsureDatabases();
        r->plain = InsertRowShared("knowledge", {{"name", "无图"}, {"description", "d"}});
        for (int mb : {5, 200}) {
            QByteArray pic(mb * 1024 * 1024, Qt::Uninitialized);
            for (qsizetype i = 0; i < pic.size(); ++i)
                pic[i] = char((i * 131) ^ (i >> 13));
            r->withPicture[mb] = InsertRowShared(
                "knowledge", {{"name", QString("图%1").arg(mb)}, {"extname", "jpg"}, {"pic", pic}});
        }
        return r;
    }();
    return *rows;
}

qint64 IdFor(int mb)
{
    return mb == 0 ? Fixture().plain : Fixture().withPicture.at(mb);
}

double FileMb()
{
    return double(QFileInfo(DbPath(DbKind::Shared)).size()) / (1024.0 * 1024.0);
}

// One counter update, as the writer thread runs it (a connection of its own).
void BM_CounterUpdate(benchmark::State& state)
{
    const OwnConnectionStatement s =
        IncrementStatement(DbKind::Shared, "knowledge", "usetime", IdFor(int(state.range(0))));
    const double before = FileMb();
    for (auto _ : state) {
        if (const auto error = RunOnOwnConnection(s, 5000))
            state.SkipWithError(error->what());
    }
    state.counters["file_MB"] = FileMb();
    state.counters["growth_MB"] = FileMb() - before;
}

void CacheWrite(benchmark::State& state, bool fresh)
{
    const qint64 id = IdFor(int(state.range(0)));
    const QString path = PictureCachePath(false, id, "jpg");
    QString error;
    EnsureStoredCacheFile(path, DbKind::Shared, "knowledge", "pic", id, &error);  // present for reuse
    long peak = 0;
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            QFile::remove(path);
            state.ResumeTiming();
        }
        const long base = qvtest::StatusKb("VmRSS:");
        qvtest::ResetPeak();
        if (EnsureStoredCacheFile(path, DbKind::Shared, "knowledge", "pic", id, &error) != StoredCache::Ready)
            state.SkipWithError("the cache file was not written");
        peak = std::max(peak, qvtest::StatusKb("VmHWM:") - base);
    }
    state.counters["peak_extra_MB"] = double(peak) / 1024.0;
}

// The first send of a picture: read from the database chunk by chunk and written into its file.
void BM_CacheFirstWrite(benchmark::State& state)
{
    CacheWrite(state, true);
}

// A later send: the file is there and compared chunk by chunk with the stored value.
void BM_CacheReuse(benchmark::State& state)
{
    CacheWrite(state, false);
}

// The whole value through Qt SQL, as sends read it before they streamed.
void BM_WholeValueRead(benchmark::State& state)
{
    const qint64 id = IdFor(int(state.range(0)));
    long peak = 0;
    for (auto _ : state) {
        const long base = qvtest::StatusKb("VmRSS:");
        qvtest::ResetPeak();
        const std::optional<QByteArray> bytes = GetPictureShared("knowledge", id);
        benchmark::DoNotOptimize(bytes);
        peak = std::max(peak, qvtest::StatusKb("VmHWM:") - base);
    }
    state.counters["peak_extra_MB"] = double(peak) / 1024.0;
}

BENCHMARK(BM_CounterUpdate)->Arg(0)->Arg(5)->Arg(200)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CacheFirstWrite)->Arg(5)->Arg(200)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CacheReuse)->Arg(5)->Arg(200)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WholeValueRead)->Arg(5)->Arg(200)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return qvtest::RunOffscreenBenchmarks(argc, argv);
}
