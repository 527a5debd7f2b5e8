#pragma once
// A file system wrapped around SQLite's default one and made the default for the connections
// opened afterwards, which calls a function before each step that changes a file (a write, a
// sync, a truncation or a deletion), on the thread that makes the step. For the tests of the
// import's writes: where they run, and a kill at any step of the commit. A watch of the locks
// (SetLockWatch) hears each lock asked for and its answer (SQLITE_BUSY: another connection holds
// the file), on the thread that asked.
#include <sqlite3.h>

namespace qvtest {
namespace filesteps {

inline void (*g_step)() = nullptr;
inline void (*g_locked)(int level, int rc) = nullptr;
inline sqlite3_vfs* g_base = nullptr;
inline sqlite3_vfs g_vfs;
inline sqlite3_io_methods g_methods;

inline void Step()
{
    if (g_step)
        g_step();
}

// A file of the wrapping file system: SQLite's own file follows it in the same block.
struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;
};

inline sqlite3_file* Real(sqlite3_file* f)
{
    return reinterpret_cast<ShimFile*>(f)->real;
}

inline int Close(sqlite3_file* f)
{
    return Real(f)->pMethods->xClose(Real(f));
}
inline int Read(sqlite3_file* f, void* buffer, int n, sqlite3_int64 at)
{
    return Real(f)->pMethods->xRead(Real(f), buffer, n, at);
}
inline int Write(sqlite3_file* f, const void* buffer, int n, sqlite3_int64 at)
{
    Step();
    return Real(f)->pMethods->xWrite(Real(f), buffer, n, at);
}
inline int Truncate(sqlite3_file* f, sqlite3_int64 size)
{
    Step();
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
inline int Sync(sqlite3_file* f, int flags)
{
    Step();
    return Real(f)->pMethods->xSync(Real(f), flags);
}
inline int FileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
inline int Lock(sqlite3_file* f, int level)
{
    const int rc = Real(f)->pMethods->xLock(Real(f), level);
    if (g_locked)
        g_locked(level, rc);
    return rc;
}
inline int Unlock(sqlite3_file* f, int level)
{
    return Real(f)->pMethods->xUnlock(Real(f), level);
}
inline int CheckReservedLock(sqlite3_file* f, int* out)
{
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
inline int FileControl(sqlite3_file* f, int op, void* arg)
{
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
inline int SectorSize(sqlite3_file* f)
{
    return Real(f)->pMethods->xSectorSize(Real(f));
}
inline int DeviceCharacteristics(sqlite3_file* f)
{
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}

inline int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* shim = reinterpret_cast<ShimFile*>(f);
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->real->pMethods = nullptr;
    const int rc = g_base->xOpen(g_base, name, shim->real, flags, outFlags);
    shim->base.pMethods = shim->real->pMethods ? &g_methods : nullptr;
    return rc;
}
inline int Delete(sqlite3_vfs*, const char* name, int syncDir)
{
    Step();
    return g_base->xDelete(g_base, name, syncDir);
}

}  // namespace filesteps

// Installs the file system with `step`; connections opened before keep theirs.
inline void InstallFileSteps(void (*step)())
{
    using namespace filesteps;
    g_step = step;
    if (g_base) {
        sqlite3_vfs_register(&g_vfs, 1);  // again, after RemoveFileSteps
        return;
    }
    g_base = sqlite3_vfs_find(nullptr);
    g_vfs = *g_base;
    g_vfs.zName = "file-steps";
    g_vfs.szOsFile = int(sizeof(ShimFile)) + g_base->szOsFile;
    g_vfs.xOpen = Open;
    g_vfs.xDelete = Delete;
    g_vfs.pNext = nullptr;
    g_methods = sqlite3_io_methods{};
    g_methods.iVersion = 1;
    g_methods.xClose = Close;
    g_methods.xRead = Read;
    g_methods.xWrite = Write;
    g_methods.xTruncate = Truncate;
    g_methods.xSync = Sync;
    g_methods.xFileSize = FileSize;
    g_methods.xLock = Lock;
    g_methods.xUnlock = Unlock;
    g_methods.xCheckReservedLock = CheckReservedLock;
    g_methods.xFileControl = FileControl;
    g_methods.xSectorSize = SectorSize;
    g_methods.xDeviceCharacteristics = DeviceCharacteristics;
    sqlite3_vfs_register(&g_vfs, 1);
}

// The function that hears each lock asked for through the file system (nullptr: none).
inline void SetLockWatch(void (*locked)(int level, int rc))
{
    filesteps::g_locked = locked;
}

// Makes SQLite's own file system the default again (a connection opened through the wrapping one
// keeps it until it closes).
inline void RemoveFileSteps()
{
    using namespace filesteps;
    g_step = nullptr;
    g_locked = nullptr;
    if (g_base)
        sqlite3_vfs_register(g_base, 1);
}

}  // namespace qvtest
