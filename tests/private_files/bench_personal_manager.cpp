// The private-knowledge manager on a large private database (5,000 items in 20 categories, every
// tenth with a 1 MB picture), offscreen: opening frmPersonal to its filled, painted list, the
// "查询" fill alone, and "生成所有图片" into an empty cache folder with the process's peak memory
// growth over it (one picture is held at a time, streamed in chunks).
//
// Goals: the fill under 100 ms (the fill never reads picture bytes); the export's peak growth a
// few MB, not the pictures' 500 MB.
#include <QApplication>
#include <QDir>
#include <benchmark/benchmark.h>
#include <memory>

#include "app/globals.h"
#include "bench_support.h"
#include "chat/cache_files.h"
#include "data/database.h"
#include "private_files/frm_personal.h"
#include "private_files/personal_logic.h"
#include "test_services.h"
#include "test_support.h"

namespace {

using qvtest::ResetPeak;
using qvtest::StatusKb;

constexpr int kItems = 5000;
constexpr int kPictureEvery = 10;
constexpr int kPictureBytes = 1024 * 1024;

// The database, made once for the whole program.
struct BigPrivateDb {
    qvtest::TempProgramFolder folder;
    BigPrivateDb()
    {
        EnsureDatabases();
        QByteArray picture(kPictureBytes, '\0');
        for (int i = 0; i < picture.size(); ++i)
            picture[i] = char((i * 131) ^ (i >> 9));
        DbSession session = OpenPersonalDb();
        session.beginTransaction();
        for (int c = 1; c <= 20; ++c)
            session.exec("insert into personaltype(name,serialnum) values(?,?)", {QString("分类%1").arg(c), c});
        for (int i = 1; i <= kItems; ++i) {
            const bool withPicture = i % kPictureEvery == 0;
            session.exec("insert into personal(name,description,typeid,pic,extname,serialnum) values(?,?,?,?,?,?)",
                         {QString("私人知识标题 %1").arg(i), QString("描述 %1 的内容").arg(i), i % 20 + 1,
                          withPicture ? QVariant(picture) : QVariant(QMetaType(QMetaType::QByteArray)),
                          withPicture ? QString("jpg") : QString(), i});
        }
        session.commit();
    }
};

BigPrivateDb& Db()
{
    static BigPrivateDb db;
    return db;
}

qvtest::TestServices& Services()
{
    static qvtest::TestServices ts;
    return ts;
}

std::unique_ptr<frmPersonal> OpenManager()
{
    return qvtest::OpenPainted<frmPersonal>(Services().services);
}

void Open(benchmark::State& state)
{
    Db();
    Services().config.SetText(SettingKey::Sort, "1");
    OpenManager().reset();
    int rows = 0;
    for (auto _ : state) {
        std::unique_ptr<frmPersonal> w = OpenManager();
        rows = w->RowCount();
        state.PauseTiming();
        w.reset();
        Services().run.subWindowOpen = false;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(Open)->Unit(benchmark::kMillisecond)->Iterations(10);

// "查询" with an empty title and no category: the list refilled with every item.
void QueryFill(benchmark::State& state)
{
    Db();
    Services().config.SetText(SettingKey::Sort, "1");
    std::unique_ptr<frmPersonal> w = OpenManager();
    for (auto _ : state)
        w->QueryClick();
    state.counters["rows"] = w->RowCount();
    w.reset();
    Services().run.subWindowOpen = false;
}
BENCHMARK(QueryFill)->Unit(benchmark::kMillisecond)->Iterations(20);

void ExportAll(benchmark::State& state)
{
    Db();
    StoredPicturesExport result;
    double peakMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(CacheFolderPath(CacheFolder::PersonalPictures)).removeRecursively();
        const long beforeKb = StatusKb("VmRSS:");
        ResetPeak();
        state.ResumeTiming();
        result = ExportPersonalPictures();
        state.PauseTiming();
        peakMb = std::max(peakMb, (StatusKb("VmHWM:") - beforeKb) / 1024.0);
        state.ResumeTiming();
    }
    state.counters["pictures"] = result.pictures;
    state.counters["written"] = result.written;
    state.counters["peak_MB"] = peakMb;
}
BENCHMARK(ExportAll)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    return qvtest::RunOffscreenBenchmarks(argc, argv);
}
