#include "data/backup.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "app/chosen_file_rules.h"
#include "app/file_error_text.h"
#include "app/paths.h"
#include "data/busy_wait.h"
#include "data/db_schema.h"
#include "data/sqlite_error_text.h"

// Helpers of this file, in a namespace of their own (the layer's files are compiled together).
namespace dbcopy {

// Pages copied per step: small enough that progress is reported often, large enough that the
// steps cost nothing next to the copying.
constexpr int kPagesPerStep = 1024;
// The most memory the copy's page cache may take: a file up to this size is copied and then checked
// without reading a page of the copy back from the disk.
constexpr qint64 kCopyCacheBytes = 256ll * 1024 * 1024;
// The page cache of the check of a file copied as bytes. The check reads nearly every page once,
// so a cache that keeps them saves nothing: re-reading an index page from the system's cache costs
// less than filling and walking a large cache, and one this small stays in the processor's cache.
constexpr qint64 kCheckCacheBytes = 256ll * 1024;
// The chunks a whole file is copied in, each read into one buffer and written from it: small
// enough to stay in the processor's cache, so the copy costs what the system's own copy costs
// (a buffer the size of the file would be fresh memory, whose first writes cost more than the copy).
constexpr qint64 kBytesPerChunk = 1024ll * 1024;
// SQLite's progress ticks (virtual-machine instructions) between two reports of a compaction.
constexpr int kInstructionsPerTick = 1000;

QString Described(const QString& text, const QString& path)
{
    return text + QStringLiteral("（") + QDir::toNativeSeparators(path) + QStringLiteral("）");
}

// A failure of the system on the file the user chose (a backup's target, a restore's source), as
// every file operation of the program reports its cause.
DbError FileFailure(int error, const QString& path)
{
    return DbError(FileErrorNumber(error), FileErrorDescription(error, path));
}

// One SQLite connection of this file, closed with the object.
class SqliteFile {
public:
    // chosen: the file is one the user chose (a restore's source): a failure of the system on it,
    // its open's included, is reported as a file operation's, not as the database's.
    SqliteFile(const QString& path, int flags, int busyMs, bool chosen = false) : m_path(path), m_chosen(chosen)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const DbError e = error(rc);
            sqlite3_close(m_db);
            m_db = nullptr;
            throw e;
        }
        sqlite3_extended_result_codes(m_db, 1);
        SetBusyWait(m_db, busyMs);
    }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;
    ~SqliteFile()
    {
        if (m_db)
            sqlite3_close_v2(m_db);
    }
    sqlite3* handle() const { return m_db; }
    const QString& path() const { return m_path; }
    // The file is a faithful copy of `source`, made by this program only to be checked: a damage
    // found in it is the source's, and the errors saying so name the source.
    void SetCopyOf(const QString& source) { m_copyOf = source; }
    bool IsCopy() const { return !m_copyOf.isEmpty(); }
    // The file a damage found here is named by.
    const QString& DamagedFile() const { return m_copyOf.isEmpty() ? m_path : m_copyOf; }
    // The file is a backup's temporary file that becomes `target`: every other error names the
    // target, the file the user chose, never the temporary name.
    void SetWrittenFor(const QString& target)
    {
        m_shownPath = target;
        m_chosen = true;
    }
    const QString& ShownPath() const { return m_shownPath.isEmpty() ? m_path : m_shownPath; }

    DbError error(int rc, const QString& sql = {}) const
    {
        if (const int system = SystemError(rc); m_chosen && system != 0)
            return FileFailure(system, ShownPath());
        const QString text = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        const bool damaged = (rc & 0xFF) == SQLITE_CORRUPT;
        return DbError(rc, Described(SqliteErrorText(rc, text), damaged ? DamagedFile() : ShownPath()), sql);
    }
    // Runs statements that return no rows the caller needs.
    void exec(const char* sql)
    {
        const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw error(sqlite3_extended_errcode(m_db), QString::fromLatin1(sql));
    }
    // The first column of every row of a statement, as text.
    QStringList column(const QString& sql, const QByteArray& bind = {})
    {
        QStringList out;
        for (const QStringList& row : rows(sql, bind))
            out << row.value(0);
        return out;
    }
    // Every column of every row of a statement, as text; a Null is a null QString.
    QList<QStringList> rows(const QString& sql, const QByteArray& bind = {})
    {
        sqlite3_stmt* st = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &st, nullptr);
        if (rc != SQLITE_OK)
            throw error(sqlite3_extended_errcode(m_db), sql);
        if (!bind.isNull())
            sqlite3_bind_text(st, 1, bind.constData(), int(bind.size()), SQLITE_TRANSIENT);
        QList<QStringList> out;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                row << (text ? QString::fromUtf8(text, sqlite3_column_bytes(st, c)) : QString());
            }
            out << row;
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            throw error(sqlite3_extended_errcode(m_db), sql);
        return out;
    }

private:
    // The system's error behind a failure of SQLite to open, read or write the file (0 for any
    // other failure). SQLite keeps no system error for a full disk.
    int SystemError(int rc) const
    {
        switch (rc & 0xFF) {
        case SQLITE_FULL: return ENOSPC;
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_READONLY:
        case SQLITE_PERM: return m_db ? sqlite3_system_errno(m_db) : 0;
        default: return 0;
        }
    }

    sqlite3* m_db = nullptr;
    QString m_path;
    QString m_copyOf;
    QString m_shownPath;
    bool m_chosen = false;
};

// The files SQLite keeps beside a database while it writes it.
constexpr const char* kJournalEndings[] = {"-journal", "-wal", "-shm"};

// A file's identity: its device and inode, links followed. Two names with the same identity are
// one file, however they are spelt.
struct FileId {
    dev_t device;
    ino_t inode;
    bool operator==(const FileId&) const = default;
};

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

// The byte of a backup's temporary file its writer keeps locked: in the page SQLite reserves for
// its own locks (at 1 GiB, never holding data) just past the bytes SQLite locks there, so the
// writer's own SQLite connection on the file never meets it.
constexpr off_t kPartLockByte = 0x40000000 + 2 + 510;
// The longest host part of a temporary file's name; a longer host name is given by its digest.
constexpr int kMaxHostTag = 64;

// The temporary name a backup into `target` writes first: hidden, beside it, with this machine's
// and this process's ids (".<name>.part-<host>-<pid>"; a name too long for that is given by its
// digest). In a folder several workstations share, a
// process id alone names no process: only the host part says whose it is.
QString PartName(const QFileInfo& target)
{
    // SQLite keeps "-journal" beside the file while it writes.
    return HiddenNameBeside(target.filePath(),
                            QStringLiteral(".part-") + BackupHostTag() + QLatin1Char('-') +
                                QString::number(QCoreApplication::applicationPid()),
                            int(sizeof "-journal") - 1);
}

bool ProcessLives(qint64 pid)
{
    return pid > 0 && pid <= INT_MAX && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Removes from `folder` what backups that were killed on this machine left there: files of
// PartName's form (and their journals) with this machine's host part, whose process is gone and
// that nobody holds locked. Anything else is kept: another machine's file (its process is not
// ours to ask about), and a name without a host part (written before names carried one: whose it
// is cannot be told, so it is never taken for dead).
void RemoveDeadLeftovers(const QString& folder)
{
    static const QRegularExpression leftover(
        QStringLiteral("^(\\..+\\.part-([A-Za-z0-9_-]+)-([0-9]{1,10}))(-journal|-wal|-shm)?$"));
    const QString host = BackupHostTag();
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        const QRegularExpressionMatch m = leftover.match(name);
        if (!m.hasMatch() || m.captured(2) != host)
            continue;
        const qint64 pid = m.captured(3).toLongLong();
        if (pid <= 0 || pid > INT_MAX || ProcessLives(pid))
            continue;
        const QString path = dir.filePath(name);
        const QString main = dir.filePath(m.captured(1));
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (LockedByOthers(path) || (main != path && LockedByOthers(main)))
            continue;
        ::unlink(QFile::encodeName(path).constData());
    }
}

// A backup's temporary file, created and locked (kPartLockByte) before anything is written into it
// and until it is renamed into place or removed: however long the copy takes, a backup elsewhere
// sees it in use. Removed on every path out of a scope unless kept.
class PartFile {
public:
    explicit PartFile(const QFileInfo& target) : m_path(PartName(target)), m_target(target.filePath())
    {
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (m_fd < 0)
            throw FileFailure(errno, m_target);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = kPartLockByte;
        lock.l_len = 1;
        if (::fcntl(m_fd, F_OFD_SETLK, &lock) != 0 && (errno == EAGAIN || errno == EACCES)) {
            // A backup of this process into the same name is still writing it.
            ::close(m_fd);
            m_fd = -1;
            throw DbError(SQLITE_BUSY, QStringLiteral("另一个备份正在写入此文件：") + QDir::toNativeSeparators(m_target));
        }
        // Any other failure (a file system that takes no locks) leaves the name to protect the file:
        // this process lives, and only this machine takes its files for dead. What the name holds
        // now is a leftover of an earlier process of this machine with this id.
        if (::ftruncate(m_fd, 0) != 0) {
            const int e = errno;
            ::close(m_fd);
            throw FileFailure(e, m_target);
        }
        removeJournals();
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;
    ~PartFile()
    {
        if (!m_kept) {
            QFile::remove(m_path);
            removeJournals();
        }
        ::close(m_fd);  // the lock goes last, when the name no longer stands for an unfinished copy
    }
    const QString& path() const { return m_path; }
    // The chosen name the file becomes, which every error about it names.
    const QString& target() const { return m_target; }
    void keep() { m_kept = true; }

private:
    void removeJournals()
    {
        for (const char* ending : kJournalEndings)
            QFile::remove(m_path + QLatin1String(ending));
    }
    QString m_path;
    QString m_target;
    int m_fd = -1;
    bool m_kept = false;
};

void SyncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Copies every page of `from` into `to` through the backup interface, reporting progress. The
// caller holds whatever read transaction on `from` must keep the copy consistent.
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

// The live file as SQLite reads it, for a copy of its bytes: its handle, and the bytes its committed
// pages take. The file is read through SQLite's own handle: a descriptor of our own on the live
// file, once closed, would drop the locks SQLite holds on it (and those of every other connection
// of this process).
struct LiveBytes {
    sqlite3_file* file = nullptr;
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

// std::nullopt when the file cannot be copied as bytes and its pages must go through the backup
// interface: a file in WAL mode, whose latest pages may be in its log. The caller holds a read
// transaction on `from`: in rollback mode no writer changes the file before it ends.
std::optional<LiveBytes> LiveBytesOf(SqliteFile& from)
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
void WriteChunk(int out, const char* bytes, qint64 n, const PartFile& to)
{
    for (qint64 done = 0; done < n;) {
        const ssize_t w = ::write(out, bytes + done, size_t(n - done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            throw FileFailure(w < 0 ? errno : EIO, to.target());
        done += w;
    }
}

// Copies the live file's committed pages into the backup's temporary file while the caller's read
// transaction holds the file, chunk by chunk through one buffer, reporting progress in pages (the
// last chunk's report is the caller's, once it has let the file go). The copy goes into the
// system's cache: the disk writes it after the read, while the copy is checked. A write straight
// from a mapping of the file would fault its pages in one by one inside the write, which costs
// more than the copy into the buffer.
void CopyFileBytes(const LiveBytes& live, const QString& livePath, const PartFile& to, const DbProgress& progress)
{
    const int out = ::open(QFile::encodeName(to.path()).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0)
        throw FileFailure(errno, to.target());
    try {
        std::vector<char> buffer(static_cast<size_t>(live.chunk()));
        const qint64 total = live.total();
        for (qint64 at = 0; at < total; at += live.chunk()) {
            const qint64 n = std::min(live.chunk(), total - at);
            if (const int rc = ReadLive(live.file, buffer.data(), n, at); rc != SQLITE_OK)
                throw DbError(rc, Described(QStringLiteral("读取数据库文件失败"), livePath));
            WriteChunk(out, buffer.data(), n, to);
            if (progress && at + n < total)
                progress((at + n) / live.pageSize, live.pages);
        }
    } catch (...) {
        ::close(out);
        throw;
    }
    if (::close(out) != 0)
        throw FileFailure(errno, to.target());
}

// Has the disk start writing the whole file now, while its copy is checked, so that the one fsync
// after the check has little left to wait for. Only a hint: a failed write shows in that fsync.
void StartWriting(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
}

// "ok" from PRAGMA integrity_check, or the file's fault as a DbError (11: damaged).
void RequireIntact(SqliteFile& db)
{
    const QStringList result = db.column(QStringLiteral("PRAGMA integrity_check"));
    if (result != QStringList{QStringLiteral("ok")})
        throw DbError(
            SQLITE_CORRUPT,
            Described(QStringLiteral("数据库文件已损坏：") + result.mid(0, 3).join(QStringLiteral("；")), db.DamagedFile()));
}

// What of the format of `kind` the file lacks ("" when nothing): every table and view with every
// column. Names come from the schema in code; the table name is bound to table_info's function form.
QString MissingFromSchema(SqliteFile& db, DbKind kind)
{
    QSet<QString> present;
    for (const QString& name : db.column(
             QStringLiteral("SELECT lower(type || ' ' || name) FROM sqlite_master WHERE type IN ('table', 'view')")))
        present.insert(name);
    if (present.isEmpty())
        return QStringLiteral("数据库文件中没有任何表");
    for (const DbTableDef& t : SchemaTables(kind)) {
        const QString name = QString::fromLatin1(t.name);
        const QString key = (t.isView ? QStringLiteral("view ") : QStringLiteral("table ")) + name.toLower();
        if (!present.contains(key))
            return (t.isView ? QStringLiteral("缺少视图 ") : QStringLiteral("缺少表 ")) + name;
        QSet<QString> columns;
        for (const QString& c :
             db.column(QStringLiteral("SELECT lower(name) FROM pragma_table_info(?)"), name.toUtf8()))
            columns.insert(c);
        for (const QString& c : t.columns)
            if (!columns.contains(c.toLower()))
                return name + QStringLiteral(" 缺少列 ") + c;
    }
    return {};
}

// A copy a backup may put in place: intact, and with every table, view and column of the kind.
void RequireWholeCopy(SqliteFile& db, DbKind kind)
{
    RequireIntact(db);
    const QString missing = MissingFromSchema(db, kind);
    if (!missing.isEmpty())
        throw DbError(kDbErrorBadSchema,
                      db.IsCopy() ? Described(QStringLiteral("数据库文件不完整：") + missing, db.DamagedFile())
                                  : Described(QStringLiteral("备份文件不完整：") + missing, db.path()));
}

// One object of a file's schema as SQLite stores it in sqlite_master.
struct SchemaObject {
    QString type, name, table, sql;  // sql is null for the indexes SQLite makes itself
    bool operator==(const SchemaObject& o) const
    {
        return type == o.type && name == o.name && table == o.table && sql == o.sql && sql.isNull() == o.sql.isNull();
    }
};

QList<SchemaObject> SchemaObjects(SqliteFile& db)
{
    QList<SchemaObject> objects;
    for (const QStringList& r : db.rows(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master")))
        objects.append({r.value(0), r.value(1), r.value(2), r.value(3)});
    std::sort(objects.begin(), objects.end(), [](const SchemaObject& a, const SchemaObject& b) {
        return std::tie(a.type, a.name) < std::tie(b.type, b.name);
    });
    return objects;
}

// The schema of a new file of this kind and layout, as SQLite stores the program's own statements;
// with or without the shared file's log of changed rows (files made before it have none until the
// program first starts on them).
QList<SchemaObject> OwnSchema(DbKind kind, SchemaLayout layout, bool changeLog)
{
    SqliteFile fresh(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, 0);
    for (const QString& statement : SchemaCreateStatements(kind, layout, changeLog))
        fresh.exec(statement.toUtf8().constData());
    return SchemaObjects(fresh);
}

QString TypeText(const QString& type)
{
    if (type == QLatin1String("table"))
        return QStringLiteral("表");
    if (type == QLatin1String("view"))
        return QStringLiteral("视图");
    if (type == QLatin1String("index"))
        return QStringLiteral("索引");
    if (type == QLatin1String("trigger"))
        return QStringLiteral("触发器");
    return type.left(20);
}

// A name from the file, short enough for a message.
QString NameText(const QString& name)
{
    return name.size() > 60 ? name.left(60) + QStringLiteral("…") : name;
}

// How `found` differs from `own`, one text per object; empty when they are the same.
QStringList SchemaDifferences(const QList<SchemaObject>& found, const QList<SchemaObject>& own)
{
    QStringList out;
    const auto find = [](const QList<SchemaObject>& in, const SchemaObject& o) {
        return std::find_if(in.begin(), in.end(),
                            [&](const SchemaObject& x) { return x.type == o.type && x.name == o.name; });
    };
    for (const SchemaObject& o : found) {
        const auto mine = find(own, o);
        if (mine == own.end())
            out << QStringLiteral("多出%1 %2").arg(TypeText(o.type), NameText(o.name));
        else if (!(*mine == o))
            out << QStringLiteral("%1 %2 的定义与程序的不同").arg(TypeText(o.type), NameText(o.name));
    }
    for (const SchemaObject& o : own)
        if (find(found, o) == found.end())
            out << QStringLiteral("缺少%1 %2").arg(TypeText(o.type), o.name);
    return out;
}

// "" when the file's tables, views, triggers and indexes are exactly those the program makes (in
// one of the layouts it has made files in), else the first difference from the nearest layout.
// Anything more (a trigger that deletes rows, a view that hides them) would run in the program.
QString ForeignSchema(SqliteFile& db, DbKind kind)
{
    const QList<SchemaObject> found = SchemaObjects(db);
    QStringList nearest;
    for (SchemaLayout layout : kSchemaLayouts) {
        for (const bool changeLog : {true, false}) {
            const QStringList differences = SchemaDifferences(found, OwnSchema(kind, layout, changeLog));
            if (differences.isEmpty())
                return {};
            if (nearest.isEmpty() || differences.size() < nearest.size())
                nearest = differences;
        }
    }
    return nearest.first();
}

QString KindName(DbKind kind)
{
    return kind == DbKind::Shared ? QStringLiteral("共享数据") : QStringLiteral("私人数据");
}

// A live database file that is there (a missing one is never made here).
QString LivePath(DbKind kind)
{
    const QString path = DbPath(kind);
    if (!QFileInfo(path).isFile())
        throw DbError(SQLITE_CANTOPEN, Described(QStringLiteral("找不到数据库文件"), path));
    return path;
}

// CheckBackupCopy of the file at `path`, a copy of `source` (the file itself when it is the one
// checked): a damage found in it names the source, any other error `shown` (the name the file
// is written for).
void CheckCopyOf(DbKind kind, const QString& path, const QString& source, const QString& shown)
{
    SqliteFile db(path, SQLITE_OPEN_READONLY, CurrentDbBusyTimeouts().atWorkMs);
    db.SetCopyOf(source);
    db.SetWrittenFor(shown);
    db.exec(QByteArray("PRAGMA cache_size=-" + QByteArray::number(kCheckCacheBytes / 1024)).constData());
    RequireWholeCopy(db, kind);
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

// The live file copied into `target` through a temporary file in the target's folder, which is
// checked, written to disk and renamed over the target.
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
        // One read transaction over the copy of the file: every page comes from the same committed
        // state, and a writer elsewhere waits for the read instead of making it start again. The
        // read lasts as long as a copy from the system's cache into it: the copy is checked and
        // written to disk after it.
        from.exec("BEGIN");
        from.exec("SELECT count(*) FROM sqlite_master");
        if (const std::optional<LiveBytes> bytes = LiveBytesOf(from)) {
            CopyFileBytes(*bytes, live, temp, progress);
            from.exec("COMMIT");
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
    // the disk writes it.
    if (copied) {
        StartWriting(temp.path());
        CheckCopyOf(kind, temp.path(), live, target);
    }
    SyncPath(temp.path(), O_RDONLY);
    if (::rename(QFile::encodeName(temp.path()).constData(), QFile::encodeName(target).constData()) != 0)
        throw FileFailure(errno, target);
    temp.keep();
    SyncPath(folder, O_RDONLY | O_DIRECTORY);
}

// A source a restore may open: a plain file that is not the live database itself.
void RequireSourceFile(DbKind kind, const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        throw FileFailure(errno, path);
    if (S_ISDIR(st.st_mode))
        throw FileFailure(EISDIR, path);
    if (!S_ISREG(st.st_mode))
        throw DbError(kFileAccessNumber, NotAPlainFileDescription(path));
    if (SameFile(path, DbPath(kind)))
        throw DbError(kDbErrorSameFile, Described(QStringLiteral("所选文件就是当前使用的数据库文件"), path));
}

// A source whose content is a whole backup of this kind, in the program's own schema.
void RequireBackupContent(SqliteFile& db, DbKind kind)
{
    RequireIntact(db);  // also the first read: a file that is no database fails here (26)
    const QString missing = MissingFromSchema(db, kind);
    if (missing.isEmpty()) {
        const QString foreign = ForeignSchema(db, kind);
        if (foreign.isEmpty())
            return;
        throw DbError(kDbErrorBadSchema,
                      Described(QStringLiteral("所选文件不是有效的备份文件：") + foreign, db.path()));
    }
    const DbKind other = kind == DbKind::Shared ? DbKind::Personal : DbKind::Shared;
    if (MissingFromSchema(db, other).isEmpty())
        throw DbError(kDbErrorWrongKind,
                      Described(QStringLiteral("所选文件是%1的备份，不能恢复%2").arg(KindName(other), KindName(kind)),
                                db.path()));
    throw DbError(kDbErrorBadSchema, Described(QStringLiteral("所选文件不是有效的备份文件：") + missing, db.path()));
}

}  // namespace dbcopy

// True when some process (here or, on a folder shared over the network, on another machine) holds
// a lock on any part of the file: SQLite while it writes a backup, and a backup's writer on its
// temporary file for as long as it lives.
bool LockedByOthers(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

QString HostTag(const QByteArray& hostName)
{
    QString tag;
    for (const char c : hostName) {
        const uchar u = uchar(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-')
            tag += QLatin1Char(c);
        else
            tag += QStringLiteral("_%1").arg(uint(u), 2, 16, QLatin1Char('0')).toUpper();
    }
    // "_" is always followed by two hexadecimal digits above, so "__" starts only these two forms.
    if (tag.size() > dbcopy::kMaxHostTag)
        return QStringLiteral("__") +
               QString::fromLatin1(QCryptographicHash::hash(hostName, QCryptographicHash::Sha256).toHex().left(32));
    return tag.isEmpty() ? QStringLiteral("__") : tag;
}

QString BackupHostTag()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        name[0] = '\0';
    return HostTag(QByteArray(name));
}

QString BackupBaseName(DbKind kind)
{
    return kind == DbKind::Shared ? QStringLiteral("Corvix") : QStringLiteral("personal");
}

QString BackupTimeStamp(const QDateTime& at)
{
    return at.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString DefaultBackupFolder(DbKind kind)
{
    return JoinProgramPath(ProgramFolder(),
                           kind == DbKind::Shared ? QStringLiteral("backup") : QStringLiteral("pbackup"));
}

void BackupDatabase(DbKind kind, const QString& target, const DbProgress& progress, int busyMs)
{
    using namespace dbcopy;
    CopyLiveInto(kind, LivePath(kind), target, progress, busyMs);
}

void CheckBackupCopy(DbKind kind, const QString& path)
{
    dbcopy::CheckCopyOf(kind, path, path, path);
}

void ValidateBackupSource(DbKind kind, const QString& path)
{
    using namespace dbcopy;
    RequireSourceFile(kind, path);
    SqliteFile db(path, SQLITE_OPEN_READONLY, CurrentDbBusyTimeouts().atWorkMs, true);
    RequireBackupContent(db, kind);
}

namespace {

// The newest seq the shared file's log of changed rows has given (sqlite_sequence); 0 when none
// or the file keeps no log.
sqlite3_int64 NewestLogSeq(sqlite3* db)
{
    sqlite3_stmt* s = nullptr;
    sqlite3_int64 seq = 0;
    if (sqlite3_prepare_v2(db, "SELECT seq FROM sqlite_sequence WHERE name='rowchanges'", -1, &s, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        seq = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return seq;
}

}  // namespace

QString RestoreDatabase(DbKind kind, const QString& source, const DbProgress& progress, int busyMs)
{
    using namespace dbcopy;
    const QString live = LivePath(kind);
    RequireSourceFile(kind, source);
    QString safety;
    {
        SqliteFile from(source, SQLITE_OPEN_READONLY, busyMs, true);
        // One read transaction from the checks to the end of the copy: the pages copied are those
        // checked, whatever another process does to the file meanwhile.
        from.exec(QByteArray("PRAGMA mmap_size=" + QByteArray::number(kCopyCacheBytes)).constData());
        from.exec("BEGIN");
        RequireBackupContent(from, kind);
        const QString folder = DefaultBackupFolder(kind);
        if (!QDir().mkpath(folder))
            throw DbError(SQLITE_CANTOPEN, Described(QStringLiteral("无法创建文件夹"), folder));
        safety = folder + QLatin1Char('/') + BackupBaseName(kind) + QStringLiteral("-before-restore-") +
                 BackupTimeStamp(QDateTime::currentDateTime()) + QStringLiteral(".bak");
        SqliteFile to(live, SQLITE_OPEN_READWRITE, busyMs);
        to.exec("PRAGMA journal_mode=DELETE");
        // The write lock is taken before the safety copy is read: a teammate's commit made after
        // that read would otherwise be in neither file. Others still read meanwhile; they wait to
        // write until the restore is done. From the end of this transaction the locks taken are
        // kept until the connection closes: nobody reads the file between the copy and the change
        // of its header below.
        to.exec("BEGIN IMMEDIATE");
        const sqlite3_int64 loggedBefore = kind == DbKind::Shared ? NewestLogSeq(to.handle()) : 0;
        CopyLiveInto(kind, live, safety, {}, busyMs);
        to.exec("PRAGMA locking_mode=EXCLUSIVE");
        to.exec("COMMIT");
        // One write transaction on the live file: the journal keeps the old pages until the commit.
        CopyPages(from, to, progress);
        from.exec("COMMIT");
        // The copy took the source's first page as it is, with the header bytes that say whether
        // the file keeps a write-ahead log. A source saved in that mode would leave the live file
        // in it, and whoever opened it next would make a log and its index beside it (which does
        // not work in a folder shared over the network). Leaving that mode here puts the program's
        // own rollback journal back into the header. With the lock held, nobody else opens the
        // file meanwhile, the log's index stays in this connection's memory, and the empty log
        // SQLite opens to leave the mode is deleted by the same statement.
        to.exec("PRAGMA journal_mode=DELETE");
        // A backup made before the shared file kept its log of changed rows gets the log now (the
        // start adds it to such a file too). Every row changed, so the log's entries go, and one
        // that names every table ('*') follows, with a seq past any a reader of the file before
        // may have seen: each reader finds it, or finds entries missing, and reads its tables
        // again. The restore is done already: a log that cannot be written is left out, and
        // readers then find the file's schema or log changed.
        if (kind == DbKind::Shared) {
            const QByteArray past = QByteArray::number(std::max<sqlite3_int64>(loggedBefore, NewestLogSeq(to.handle())));
            QStringList statements = ChangeLogStatements();
            statements << QStringLiteral("DELETE FROM rowchanges")
                       << QStringLiteral("DELETE FROM sqlite_sequence WHERE name='rowchanges'")
                       << QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('rowchanges', %1)")
                              .arg(QString::fromLatin1(past))
                       << QStringLiteral("INSERT INTO rowchanges (tbl, rid) VALUES ('*', NULL)");
            bool added = sqlite3_exec(to.handle(), "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
            for (const QString& statement : statements)
                added = added && sqlite3_exec(to.handle(), statement.toUtf8().constData(), nullptr, nullptr,
                                              nullptr) == SQLITE_OK;
            if (!added || sqlite3_exec(to.handle(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
                sqlite3_exec(to.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    CountDbWrite(kind, QStringLiteral("VACUUM"));
    return safety;
}

void CompactDatabase(DbKind kind, const DbProgress& progress, int busyMs)
{
    using namespace dbcopy;
    SqliteFile db(LivePath(kind), SQLITE_OPEN_READWRITE, busyMs);
    db.exec("PRAGMA journal_mode=DELETE");
    qint64 ticks = 0;
    struct Tick {
        const DbProgress* progress;
        qint64* ticks;
    } tick{&progress, &ticks};
    if (progress)
        sqlite3_progress_handler(
            db.handle(), kInstructionsPerTick,
            [](void* p) {
                auto* t = static_cast<Tick*>(p);
                (*t->progress)(++*t->ticks, 0);
                return 0;
            },
            &tick);
    db.exec("VACUUM");
    sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
    CountDbWrite(kind, QStringLiteral("VACUUM"));
}
