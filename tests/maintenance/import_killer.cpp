// Imports one row of each worksheet of the full workbook into the databases of the program folder
// it is given, and ends itself with SIGKILL just before the Nth step that changes a file (a write,
// a sync, a truncation or a deletion) once the commit has begun; with 0 it kills nothing. It
// prints how many such steps the commit made. For the tests of an import killed in its commit.
#include <QCoreApplication>
#include <QStringList>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <sqlite3.h>

#include "app/paths.h"
#include "data/pylib.h"
#include "maintenance/excel_import.h"
#include "maintenance/excel_progress.h"

namespace {

std::atomic<bool> g_armed{false};
std::atomic<int> g_steps{0};
int g_killAt = 0;
sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

void Step()
{
    if (g_armed && ++g_steps == g_killAt)
        std::raise(SIGKILL);
}

// A file of the wrapping file system: SQLite's own file follows it in the same block.
struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* f)
{
    return reinterpret_cast<ShimFile*>(f)->real;
}

int Close(sqlite3_file* f)
{
    return Real(f)->pMethods->xClose(Real(f));
}
int Read(sqlite3_file* f, void* buffer, int n, sqlite3_int64 at)
{
    return Real(f)->pMethods->xRead(Real(f), buffer, n, at);
}
int Write(sqlite3_file* f, const void* buffer, int n, sqlite3_int64 at)
{
    Step();
    return Real(f)->pMethods->xWrite(Real(f), buffer, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size)
{
    Step();
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags)
{
    Step();
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level)
{
    return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level)
{
    return Real(f)->pMethods->xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out)
{
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg)
{
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f)
{
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f)
{
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}

int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* shim = reinterpret_cast<ShimFile*>(f);
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->real->pMethods = nullptr;
    const int rc = g_base->xOpen(g_base, name, shim->real, flags, outFlags);
    shim->base.pMethods = shim->real->pMethods ? &g_methods : nullptr;
    return rc;
}
int Delete(sqlite3_vfs*, const char* name, int syncDir)
{
    Step();
    return g_base->xDelete(g_base, name, syncDir);
}

void InstallFileSystem()
{
    g_base = sqlite3_vfs_find(nullptr);
    g_vfs = *g_base;
    g_vfs.zName = "import-killer";
    g_vfs.szOsFile = int(sizeof(ShimFile)) + g_base->szOsFile;
    g_vfs.xOpen = Open;
    g_vfs.xDelete = Delete;
    g_vfs.pNext = nullptr;
    g_methods = sqlite3_io_methods{1,        Close,    Read, Write,       Truncate,          Sync,
                                   FileSize, Lock,     Unlock,      CheckReservedLock, FileControl,
                                   SectorSize, DeviceCharacteristics};
    sqlite3_vfs_register(&g_vfs, 1);
}

struct ArmingProgress : ExcelProgress {
    void SetStatus(const QString&) override {}
    void ShowProgress(int) override {}
    void HideProgress() override {}
    void BeginSaving() override { g_armed = true; }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    g_killAt = QByteArray(argv[2]).toInt();
    InstallFileSystem();
    const QList<QStringList> rows{{"title", "text", "small", "big"}, {"affair", "text", "http://a"},
                                  {"courier", "http://c"},           {"phrase", "kind"},
                                  {"tool", "/bin/tool", "about", "kind"}, {"mine", "text", "kind"}};
    WorkbookTexts book;
    for (const QStringList& row : rows) {
        SheetTexts sheet;
        sheet.rows << QStringList{"header"} << row;
        book.sheets << sheet;
    }
    clsPYLib pinyin;
    ArmingProgress progress;
    const ExcelImportResult result = ImportWorkbookTexts(ExcelWorkbookKind::Full, book, {pinyin, "alice"}, progress);
    std::printf("%d\n", g_steps.load());
    if (!result.ok())
        std::fprintf(stderr, "%s\n", result.error.toLocal8Bit().constData());
    return result.ok() ? 0 : 1;
}
