// The copy of a live database file into a backup's temporary file beside the chosen name: the
// checks of the name (never a database the program works with, never a folder), the copy of its
// bytes in short reads of the live file that together hold one committed state (or, in WAL mode,
// its pages under one read, which keeps no writer out), the check of the copy after the reads,
// and its sync and rename into place.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <QElapsedTimer>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <limits>
#include <optional>
#include <sqlite3.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "data/backup_internal.h"
#include "data/readers_yield.h"

namespace dbcopy {

// Pages copied per step: small enough that progress is reported often, large enough that the
// steps cost nothing next to the copying.
constexpr int kPagesPerStep = 1024;

// The chunks a whole file is copied in where the kernel does not copy it, each read into one
// buffer and written from it: small enough to stay in the processor's cache (a buffer the size of
// the file would be fresh memory, whose first writes cost more than the copy).
constexpr qint64 kBytesPerChunk = 1024ll * 1024;

// A file's bytes are copied in parts, each under a read of its own that ends once it has held the
// file g_backupPartMs (a chunk at least): a teammate's commit waits no longer than a part, and gets
// in between two parts. Every part checks that no commit came since the first; a commit that did
// makes the copy start again.
// Between two parts the file is left free this long, also for a program that only looks whether
// it is held.
constexpr int kPauseMs = 2;
// Copies begun again this many times because commits kept coming: the next holds the file over
// the whole copy, which ends whatever the teammates do.
constexpr int kPartedPasses = 4;
// The bytes of the file's header read to tell a commit: every commit in a rollback journal
// changes its change counter (bytes 24-27), and the page count beside it.
constexpr qint64 kHeaderBytes = 100;

std::optional<FileId> IdOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

bool SameFile(const QString& a, const QString& b)
{
    const auto ia = IdOf(a);
    return ia && ia == IdOf(b);
}

// True when a regular file with this identity is open in this process: every open SQLite
// connection of the program (those of the catalogue, a stored file being read) holds its file so.
bool OpenInThisProcess(const FileId& id)
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat st {};
        if (::stat(QFile::encodeName(fds.filePath(fd)).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            FileId{st.st_dev, st.st_ino} == id)
            return true;
    }
    return false;
}

// True when the file begins as every SQLite database does.
bool HasDatabaseHeader(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    char head[16] = {};
    const ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    return n == sizeof head && std::memcmp(head, "SQLite format 3", sizeof head) == 0;
}

// Throws when writing `target` would replace a database the program works with: either live file
// or a journal beside it, or any other database file this process holds open. Replacing one under
// its connections would leave them writing into a file nobody opens again, and others reading a
// file of the wrong kind.
void RefuseFileInUse(const QString& target)
{
    const QFileInfo info(target);
    const auto targetId = IdOf(target);
    const auto folderId = IdOf(info.absolutePath());
    const auto refuse = [&] {
        throw DbError(kDbErrorSameFile, Described(QStringLiteral("不能备份到正在使用的数据库文件！"), target));
    };
    for (DbKind kind : {DbKind::Shared, DbKind::Personal}) {
        const QFileInfo live(DbPath(kind));
        if (targetId && targetId == IdOf(live.filePath()))
            refuse();
        for (const char* ending : kJournalEndings)
            if (info.fileName() == live.fileName() + QLatin1String(ending) && folderId &&
                folderId == IdOf(live.absolutePath()))
                refuse();
    }
    if (targetId && OpenInThisProcess(*targetId) && HasDatabaseHeader(target))
        refuse();
}

// Writes a file's bytes (or, opened with O_DIRECTORY, a folder's entries) to disk; the system's
// error number when they may not have reached it (a full disk, a failing device), 0 when they did.
int SyncPath(const QString& path, int flags = O_RDONLY)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = g_backupSync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

void CopyPages(SqliteFile& from, SqliteFile& to, const DbProgress& progress)
{
    sqlite3_backup* backup = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (!backup)
        throw to.error(sqlite3_extended_errcode(to.handle()));
    int rc = SQLITE_OK;
    do {
        rc = sqlite3_backup_step(backup, kPagesPerStep);
        if (progress && (rc == SQLITE_OK || rc == SQLITE_DONE)) {
            const int total = sqlite3_backup_pagecount(backup);
            progress(total - sqlite3_backup_remaining(backup), total);
        }
    } while (rc == SQLITE_OK);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        // A failure on either side: the error is the destination's when it has one.
        const int code = sqlite3_extended_errcode(to.handle());
        throw code != SQLITE_OK ? to.error(code) : from.error(rc);
    }
}

// The live file as SQLite reads it, for a copy of its bytes: its handle, its descriptor when it
// could be told, and the bytes its committed pages take. The file is read through SQLite's own
// handle and descriptor: a descriptor of our own on the live file, once closed, would drop the
// locks SQLite holds on it (and those of every other connection of this process).
struct LiveBytes {
    sqlite3_file* file = nullptr;
    int descriptor = -1;  // SQLite's own, for a copy in the kernel; -1: none
    qint64 pageSize = 0;
    qint64 pages = 0;
    qint64 total() const { return pageSize * pages; }
    qint64 chunk() const { return std::max<qint64>(pageSize, (kBytesPerChunk / pageSize) * pageSize); }
};

// The live file's handle alone, for a read of its bytes before any lock (nullptr when there is none).
sqlite3_file* FileOf(SqliteFile& from)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(from.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return nullptr;
    return file;
}

// True when the descriptor is open on the file with this identity.
bool DescriptorOn(int fd, const FileId& id)
{
    struct stat st {};
    return fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && FileId{st.st_dev, st.st_ino} == id;
}

// The descriptor SQLite reads the live file through (readers_yield.h), or -1; taken only when it
// is open on the live file itself (its identity that of the name's now).
int DescriptorOf(sqlite3_file* file, const QString& livePath)
{
    const QByteArray name = QFile::encodeName(livePath);
    const int fd = DatabaseDescriptor(file, name.constData());
    const auto id = IdOf(livePath);
    return id && DescriptorOn(fd, *id) ? fd : -1;
}

// std::nullopt when the file cannot be copied as bytes and its pages must go through the backup
// interface: a file in WAL mode, whose latest pages may be in its log. The caller holds a read
// transaction on `from`: in rollback mode no writer changes the file before it ends.
std::optional<LiveBytes> LiveBytesOf(SqliteFile& from, const QString& livePath)
{
    const QStringList mode = from.column(QStringLiteral("PRAGMA journal_mode"));
    if (mode.value(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    LiveBytes live;
    live.pageSize = from.column(QStringLiteral("PRAGMA page_size")).value(0).toLongLong();
    live.pages = from.column(QStringLiteral("PRAGMA page_count")).value(0).toLongLong();
    live.file = FileOf(from);
    if (!live.file || live.pageSize <= 0)
        return std::nullopt;
    live.descriptor = DescriptorOf(live.file, livePath);
    return live;
}

// Reads `n` bytes of the live file from `at` into `into` through SQLite's handle; a short file
// reads as zeros (SQLITE_IOERR_SHORT_READ, which is no failure here).
int ReadLive(sqlite3_file* file, char* into, qint64 n, qint64 at)
{
    const int rc = file->pMethods->xRead(file, into, int(n), at);
    return rc == SQLITE_IOERR_SHORT_READ ? SQLITE_OK : rc;
}

// Writes `bytes` into the open descriptor at its place `at`; throws on a failure, naming the
// backup's target.
void WriteChunk(int out, const char* bytes, qint64 n, qint64 at, const PartFile& to)
{
    for (qint64 done = 0; done < n;) {
        const ssize_t w = ::pwrite(out, bytes + done, size_t(n - done), off_t(at + done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            throw FileFailure(w < 0 ? errno : EIO, to.target());
        done += w;
    }
}

// Copies up to `n` bytes of `in` from `at` to the same place of `out` in the kernel, without
// passing them through this process (copy_file_range, else sendfile). Returns the bytes copied: 0
// when the file ends there, -1 when the kernel does not copy (a system or file system without
// either call, a failure of any kind). `useSendfile` is set once copy_file_range is refused.
qint64 KernelCopy(int in, int out, qint64 at, qint64 n, bool* useSendfile)
{
    for (;;) {
        if (!*useSendfile) {
            loff_t inAt = at, outAt = at;
            const ssize_t c = ::copy_file_range(in, &inAt, out, &outAt, size_t(n), 0);
            if (c >= 0)
                return c;
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EBADF)
                return -1;
            *useSendfile = true;
        }
        if (::lseek(out, off_t(at), SEEK_SET) != off_t(at))
            return -1;
        off_t inAt = at;
        const ssize_t c = ::sendfile(out, in, &inAt, size_t(n));
        if (c < 0 && errno == EINTR)
            continue;
        return c;
    }
}

// The live file's header as the read under way sees it; a read that fails throws.
QByteArray LiveHeader(const LiveBytes& live, const QString& livePath)
{
    QByteArray header(int(kHeaderBytes), '\0');
    if (const int rc = ReadLive(live.file, header.data(), kHeaderBytes, 0); rc != SQLITE_OK)
        throw DbError(rc, Described(QStringLiteral("读取数据库文件失败"), livePath));
    return header;
}

// The backup's temporary file, open for writing; closed with the object (a failure to close it
// is the caller's to see, through close()).
class PartOut {
public:
    explicit PartOut(const PartFile& to) : m_to(to)
    {
        m_fd = ::open(QFile::encodeName(to.path()).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (m_fd < 0)
            throw FileFailure(errno, to.target());
    }
    PartOut(const PartOut&) = delete;
    PartOut& operator=(const PartOut&) = delete;
    ~PartOut()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }
    // The file cut to `size` bytes (a copy begun again of a file that shrank meanwhile).
    void truncate(qint64 size)
    {
        if (::ftruncate(m_fd, off_t(size)) != 0)
            throw FileFailure(errno, m_to.target());
    }
    // The disk begins to write the bytes from `at` on while the copy goes on: the sync at the end
    // has less left to wait for. (A hint only: the sync checks what reached the disk.)
    void startWriting(qint64 at, qint64 n) { ::sync_file_range(m_fd, off_t(at), off_t(n), SYNC_FILE_RANGE_WRITE); }
    void close()
    {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            throw FileFailure(errno, m_to.target());
    }

private:
    const PartFile& m_to;
    int m_fd = -1;
};

// Copies the live file's bytes from `at` into the backup's temporary file, one chunk: in the kernel
// from SQLite's descriptor, which costs what the system's own copy costs, or where it does not (no
// descriptor, a call the system or file system refuses, a failure, a short file) through one small
// buffer (memory as fresh as a buffer the size of the file costs more in its first writes than the
// copy), whose reads and writes tell which file failed. Returns the bytes copied.
qint64 CopyChunk(const LiveBytes& live, const QString& livePath, PartOut& out, const PartFile& to, qint64 at,
                 std::vector<char>& buffer, bool* useSendfile, bool* kernelRefused)
{
    const qint64 total = live.total();
    const qint64 kernelTotal = std::min(total, std::max<qint64>(g_backupKernelCopyLimit, 0));
    if (live.descriptor >= 0 && !*kernelRefused && at < kernelTotal) {
        const qint64 n =
            KernelCopy(live.descriptor, out.fd(), at, std::min(live.chunk(), kernelTotal - at), useSendfile);
        if (n > 0)
            return n;
        *kernelRefused = true;  // refused or failed, or a short file: the buffer reads zeros past its end
    }
    const qint64 n = std::min(live.chunk(), total - at);
    buffer.resize(size_t(live.chunk()));
    if (const int rc = ReadLive(live.file, buffer.data(), n, at); rc != SQLITE_OK)
        throw DbError(rc, Described(QStringLiteral("读取数据库文件失败"), livePath));
    WriteChunk(out.fd(), buffer.data(), n, at, to);
    return n;
}

// Copies the live file's committed pages into the backup's temporary file. The caller's read
// transaction on `from` holds the file; a part of the copy ends its read after g_backupPartMs and
// begins another after a short pause, in which a teammate's commit gets in. Each read finds the file's
// header as the first found it, or the copy begins again under the read that found the change,
// from the file as it is then: the copy is the file's bytes as one commit left them. Reports
// progress in pages between parts (the last report is the caller's, once the file is free).
// Returns false, the read open, when the file has gone into WAL mode in the meanwhile: its pages
// are the backup interface's to copy. Returns true with the read ended otherwise.
bool CopyFileBytes(SqliteFile& from, const QString& livePath, const PartFile& to, const DbProgress& progress,
                   std::optional<LiveBytes>* copied)
{
    PartOut out(to);
    std::vector<char> buffer;
    bool useSendfile = false;
    for (int pass = 0;; ++pass) {
        const std::optional<LiveBytes> live = LiveBytesOf(from, livePath);
        if (!live) {
            out.truncate(0);  // the backup interface writes a new file
            return false;
        }
        // After so many overtaken passes the file is held over the whole copy.
        const bool whole = pass >= kPartedPasses;
        const QByteArray header = LiveHeader(*live, livePath);
        const qint64 total = live->total();
        bool kernelRefused = false;
        bool overtaken = false;
        qint64 at = 0;
        qint64 unwritten = 0;  // where the bytes the disk has not been asked to write begin
        QElapsedTimer part;
        part.start();
        while (at < total) {
            at += CopyChunk(*live, livePath, out, to, at, buffer, &useSendfile, &kernelRefused);
            if (at >= total || whole || part.elapsed() < g_backupPartMs)
                continue;
            from.exec("COMMIT");
            out.startWriting(unwritten, at - unwritten);
            unwritten = at;
            if (progress)
                progress(at / live->pageSize, live->pages);
            std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
            // The next read waits for a commit under way, as any read does.
            from.exec("BEGIN");
            from.exec("SELECT count(*) FROM sqlite_master");
            if (LiveHeader(*live, livePath) != header) {
                overtaken = true;
                break;
            }
            part.restart();
        }
        if (overtaken)
            continue;
        from.exec("COMMIT");
        out.startWriting(unwritten, total - unwritten);
        out.truncate(total);
        out.close();
        *copied = live;
        return true;
    }
}

// Throws when the folder of `target` is not a folder a backup can be written into, naming the
// target with the text every file operation of the program gives for the cause: missing, a file
// on its way or in its place, a name longer than the system allows, no access.
void RequireFolder(const QString& folder, const QString& target)
{
    struct stat st {};
    int error = 0;
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        error = errno;
    else if (!S_ISDIR(st.st_mode))
        error = ENOTDIR;
    if (error != 0)
        throw FileFailure(error, target);
}

// Throws when a folder has the name chosen for the backup: nothing could replace it.
void RefuseFolderName(const QString& target)
{
    struct stat st {};
    if (::stat(QFile::encodeName(target).constData(), &st) == 0 && S_ISDIR(st.st_mode))
        throw FileFailure(EISDIR, target);
}

void CopyLiveInto(DbKind kind, const QString& live, const QString& target, const DbProgress& progress, int busyMs)
{
    const QFileInfo targetInfo(target);
    RefuseFolderName(target);
    RefuseFileInUse(target);
    const QString folder = targetInfo.absolutePath();
    RequireFolder(folder, target);
    RemoveDeadLeftovers(folder);
    PartFile temp(targetInfo);
    bool copied = false;
    {
        SqliteFile from(live, SQLITE_OPEN_READONLY, busyMs);
        // Every page comes from the same committed state: the bytes of a file in a rollback
        // journal in short reads that each find no commit since the first; the pages of a file in
        // WAL mode under one read, which keeps no writer out. The copy is checked and written to
        // disk after the reads.
        from.exec("BEGIN");
        from.exec("SELECT count(*) FROM sqlite_master");
        std::optional<LiveBytes> bytes;
        if (CopyFileBytes(from, live, temp, progress, &bytes)) {
            if (progress)
                progress(bytes->pages, bytes->pages);
            copied = true;
        } else {
            // The copy is a new file no one else opens: it needs no journal and no syncs of its own
            // (it is written to disk whole before it is renamed into place, and a copy cut short is
            // a leftover that is removed). The pages copied stay in the cache for the check.
            SqliteFile to(temp.path(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, busyMs);
            to.SetCopyOf(live);
            to.SetWrittenFor(target);
            to.exec("PRAGMA journal_mode=OFF");
            to.exec("PRAGMA synchronous=OFF");
            const qint64 cacheKb = std::min(QFileInfo(live).size(), kCopyCacheBytes) / 1024 + 1024;
            to.exec(QByteArray("PRAGMA cache_size=-" + QByteArray::number(cacheKb)).constData());
            CopyPages(from, to, progress);
            from.exec("COMMIT");
            RequireWholeCopy(to, kind);
        }
    }
    // The live file is free for others again: the copy of its bytes is checked on its own, while
    // the disk writes it on a thread of its own. The copy replaces nothing before both have ended
    // well.
    int syncError = 0;
    if (copied) {
        std::future<int> synced = std::async(std::launch::async, [path = temp.path()] { return SyncPath(path); });
        try {
            CheckCopyOf(kind, temp.path(), live, target);
        } catch (...) {
            synced.wait();
            throw;
        }
        syncError = synced.get();
    } else {
        syncError = SyncPath(temp.path());
    }
    if (syncError != 0)
        throw FileFailure(syncError, target);
    if (::rename(QFile::encodeName(temp.path()).constData(), QFile::encodeName(target).constData()) != 0)
        throw FileFailure(errno, target);
    temp.keep();
    // The copy's new name is on the disk once the folder's entries are: until then a failure of
    // the system may leave the folder with the file the copy replaced, or with none. A folder that
    // cannot be written is a failed backup, with its cause.
    if (const int folderError = SyncPath(folder, O_RDONLY | O_DIRECTORY))
        throw FileFailure(folderError, target);
}

}  // namespace dbcopy

qint64 g_backupKernelCopyLimit = std::numeric_limits<qint64>::max();
int (*g_backupSync)(int fd) = ::fsync;
int g_backupPartMs = kBackupPartMs;
