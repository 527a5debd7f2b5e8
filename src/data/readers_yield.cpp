#include "data/readers_yield.h"

#include <fcntl.h>
#include <list>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

// Why: a rollback-journal file has one lock per process, not per connection. SQLite's unix file
// system counts the connections of a process that read a file and asks the kernel for the read
// lock only when the first of them begins and gives it back when the last one ends; a connection
// that begins while another of this process reads gets the lock without asking. Another program
// that waits to commit holds the PENDING byte, which keeps new readers of every OTHER process out
// until the readers of the file have ended; ours are not kept out, so short reads of this process
// that overlap (the catalogue's parts on its thread, the window's queries, counts) chain into one
// hold of the file that lasts as long as they keep overlapping, and the other program's commit is
// refused when its wait runs out. This file system wraps SQLite's own and refuses a read lock
// (SQLITE_BUSY, which the connection's busy wait then retries) while another process holds the
// PENDING byte, as the kernel would if this process were not reading already: the reads under way
// end, the other program commits, and ours go on.

namespace {

// SQLite's lock bytes (os.h): the byte a writer holds while it waits for the readers to end.
constexpr off_t kPendingByte = 0x40000000;

sqlite3_vfs* g_base = nullptr;  // SQLite's own file system, which does the work
sqlite3_vfs g_vfs;

// The beginning of SQLite's unix file (os_unix.c, unchanged for many years): its methods, its file
// system, its lock record and its descriptor. Only read, and only trusted when the descriptor is
// found to be the opened file (see DescriptorOf).
struct UnixFileHead {
    const sqlite3_io_methods* methods;
    sqlite3_vfs* vfs;
    void* inode;
    int fd;
};

// A file of this file system: SQLite's own file follows it in the same block.
struct YieldingFile {
    sqlite3_file base;
    int fd;  // the database file's descriptor to look at the other processes' locks; -1: none
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

sqlite3_file* Real(sqlite3_file* f)
{
    return reinterpret_cast<YieldingFile*>(f)->real();
}

// Whether another process holds the PENDING byte of the file (the kernel reports no lock of this
// process). A descriptor of the file held by SQLite is only asked, never closed here: closing any
// descriptor of a file drops every lock this process holds on it.
bool OtherProcessWaitsToCommit(int fd)
{
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kPendingByte;
    lock.l_len = 1;
    return ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

int Lock(sqlite3_file* f, int level)
{
    const int fd = reinterpret_cast<YieldingFile*>(f)->fd;
    if (level == SQLITE_LOCK_SHARED && fd >= 0 && OtherProcessWaitsToCommit(fd))
        return SQLITE_BUSY;
    return Real(f)->pMethods->xLock(Real(f), level);
}

int Close(sqlite3_file* f)
{
    return Real(f)->pMethods->xClose(Real(f));
}
int Read(sqlite3_file* f, void* into, int n, sqlite3_int64 at)
{
    return Real(f)->pMethods->xRead(Real(f), into, n, at);
}
int Write(sqlite3_file* f, const void* from, int n, sqlite3_int64 at)
{
    return Real(f)->pMethods->xWrite(Real(f), from, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size)
{
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags)
{
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return Real(f)->pMethods->xFileSize(Real(f), size);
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
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f)
{
    Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}
int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out)
{
    return Real(f)->pMethods->xFetch(Real(f), at, n, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p)
{
    return Real(f)->pMethods->xUnfetch(Real(f), at, p);
}

// The methods of this file system over one set of SQLite's own: the same version and the same
// methods missing (SQLite decides by them what a file can do, a write-ahead log among them).
const sqlite3_io_methods* MethodsOver(const sqlite3_io_methods* real)
{
    static std::mutex mutex;
    static std::list<std::pair<const sqlite3_io_methods*, sqlite3_io_methods>> made;  // never moved
    const std::lock_guard<std::mutex> guard(mutex);
    for (const auto& [from, ours] : made)
        if (from == real)
            return &ours;
    sqlite3_io_methods m = *real;
    auto over = [](auto& slot, auto forward) {
        if (slot)
            slot = forward;
    };
    over(m.xClose, Close);
    over(m.xRead, Read);
    over(m.xWrite, Write);
    over(m.xTruncate, Truncate);
    over(m.xSync, Sync);
    over(m.xFileSize, FileSize);
    over(m.xLock, Lock);
    over(m.xUnlock, Unlock);
    over(m.xCheckReservedLock, CheckReservedLock);
    over(m.xFileControl, FileControl);
    over(m.xSectorSize, SectorSize);
    over(m.xDeviceCharacteristics, DeviceCharacteristics);
    if (m.iVersion >= 2) {
        over(m.xShmMap, ShmMap);
        over(m.xShmLock, ShmLock);
        over(m.xShmBarrier, ShmBarrier);
        over(m.xShmUnmap, ShmUnmap);
    }
    if (m.iVersion >= 3) {
        over(m.xFetch, Fetch);
        over(m.xUnfetch, Unfetch);
    }
    made.emplace_back(real, m);
    return &made.back().second;
}

// The descriptor of a database file SQLite's unix file system opened at `name`, or -1 when it
// cannot be told for sure (another file system, a file without a name).
int DescriptorOf(sqlite3_file* real, const char* name)
{
    if (!name || !g_base || g_base->szOsFile < int(sizeof(UnixFileHead)))
        return -1;
    const auto* head = reinterpret_cast<const UnixFileHead*>(real);
    struct stat opened {};
    struct stat named {};
    if (head->vfs != g_base || head->fd < 0 || ::fstat(head->fd, &opened) != 0 || ::stat(name, &named) != 0 ||
        opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        return -1;
    return head->fd;
}

int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* file = reinterpret_cast<YieldingFile*>(f);
    file->fd = -1;
    file->real()->pMethods = nullptr;
    const int rc = g_base->xOpen(g_base, name, file->real(), flags, outFlags);
    // SQLite closes a file whose methods are set, also after a failed opening.
    file->base.pMethods = file->real()->pMethods ? MethodsOver(file->real()->pMethods) : nullptr;
    if (rc == SQLITE_OK && (flags & SQLITE_OPEN_MAIN_DB))
        file->fd = DescriptorOf(file->real(), name);
    return rc;
}

}  // namespace

bool InstallReadersYield()
{
    static const bool installed = [] {
        g_base = sqlite3_vfs_find(nullptr);
        if (!g_base || g_base->iVersion < 1)
            return false;
        g_vfs = *g_base;
        g_vfs.zName = "qv-readers-yield";
        g_vfs.szOsFile = int(sizeof(YieldingFile)) + g_base->szOsFile;
        g_vfs.xOpen = Open;
        g_vfs.pNext = nullptr;
        return sqlite3_vfs_register(&g_vfs, 1) == SQLITE_OK;
    }();
    return installed;
}

int DatabaseDescriptor(sqlite3_file* file, const char* name)
{
    if (!file || !file->pMethods)
        return -1;
    // A file of this file system keeps the descriptor it found when it was opened.
    if (file->pMethods->xRead == Read)
        return reinterpret_cast<YieldingFile*>(file)->fd;
    return DescriptorOf(file, name);
}
