// The stored documents with real files: adding a document of 20 MB (the default limit) through the
// New window's writer, and "导出所有文件" of 100 documents of 2 MB into an empty folder "file", each
// with the process's peak memory growth over it.
//
// Goals: the add holds the document about once (peak growth about 20 MB: the file is read whole
// and bound to the insert without a copy); the export holds a few chunks at most (each document is
// streamed from the database in 1 MB chunks), not the documents' 200 MB.
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

#include "app/globals.h"
#include "bench_support.h"
#include "chat/cache_files.h"
#include "data/database.h"
#include "data/pylib.h"
#include "private_files/file_logic.h"
#include "test_support.h"

namespace {

using qvtest::ResetPeak;
using qvtest::StatusKb;

constexpr qint64 kMb = 1024 * 1024;
constexpr int kDocuments = 100;

QByteArray Pattern(qint64 bytes, int seed)
{
    QByteArray b(bytes, Qt::Uninitialized);
    for (qint64 i = 0; i < bytes; ++i)
        b[i] = char((i * 131 + seed) ^ (i >> 9));
    return b;
}

struct DocumentsDb {
    qvtest::TempProgramFolder folder;
    qint64 category = 0;
    DocumentsDb()
    {
        EnsureDatabases();
        category = InsertRowShared("filetype", {{"name", "资料"}, {"serialnum", 1}});
        QFile f(folder.file("big.docx"));
        f.open(QIODevice::WriteOnly);
        f.write(Pattern(20 * kMb, 7));
    }
};

DocumentsDb& Db()
{
    static DocumentsDb db;
    return db;
}

void AddTwentyMegabytes(benchmark::State& state)
{
    DocumentsDb& db = Db();
    g_MaxFileMB = 20;
    g_UserName = "bench";
    const clsPYLib pinyin;
    double peakMb = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FileForm form;
        form.name = QString("大文件%1").arg(++n);
        form.path = db.folder.file("big.docx");
        form.extensionLabel = "docx";
        form.categoryIndex = 1;
        form.categoryId = QString::number(db.category);
        const long beforeKb = StatusKb("VmRSS:");
        ResetPeak();
        state.ResumeTiming();
        const FileSave saved = SaveFile(FileWriter::NewConfirm, form, 0, {}, pinyin, nullptr, nullptr);
        state.PauseTiming();
        peakMb = std::max(peakMb, (StatusKb("VmHWM:") - beforeKb) / 1024.0);
        if (!saved.written())
            state.SkipWithError("not written");
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakMb;
}
BENCHMARK(AddTwentyMegabytes)->Unit(benchmark::kMillisecond)->Iterations(3);

void ExportHundredDocuments(benchmark::State& state)
{
    DocumentsDb& db = Db();
    ExecuteSharedSql("delete from file");
    {
        DbSession session = OpenSharedDb();
        session.beginTransaction();
        for (int i = 1; i <= kDocuments; ++i)
            session.exec("insert into file(name,file,extname,typeid) values(?,?,?,?)",
                         {QString("文档%1").arg(i), Pattern(2 * kMb, i), QString("pdf"), db.category});
        session.commit();
    }
    FileExport result;
    double peakMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(CacheFolderPath(CacheFolder::Files)).removeRecursively();
        const long beforeKb = StatusKb("VmRSS:");
        ResetPeak();
        state.ResumeTiming();
        result = ExportStoredFiles();
        state.PauseTiming();
        peakMb = std::max(peakMb, (StatusKb("VmHWM:") - beforeKb) / 1024.0);
        state.ResumeTiming();
    }
    state.counters["exported"] = result.exported;
    state.counters["peak_MB"] = peakMb;
}
BENCHMARK(ExportHundredDocuments)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    return qvtest::RunOffscreenBenchmarks(argc, argv);
}
