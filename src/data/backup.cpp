#include "data/backup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/paths.h"
#include "data/db_schema.h"

// Helpers of this file, in a namespace of their own (the layer's files are compiled together).
namespace dbcopy {

// Pages copied per step: small enough that progress is reported often, large enough that the
// steps cost nothing next to the copying.
constexpr int kPagesPerStep = 1024;
// SQLite's progress ticks (virtual-machine instructions) between two reports of a compaction.
constexpr int kInstructionsPerTick = 1000;

QString Described(const QString& text, const QString& path)
{
    return text + QStringLiteral("（") + QDir::toNativeSeparators(path) + QStringLiteral("）");
}

// One SQLite connection of this file, closed with the object.
class SqliteFile {
public:
    SqliteFile(const QString& path, int flags, int busyMs) : m_path(path)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const DbError e = error(rc);
            sqlite3_close(m_db);
            m_db = nullptr;
            throw e;
        }
        sqlite3_extended_result_codes(m_db, 1);
        sqlite3_busy_timeout(m_db, busyMs);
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

    DbError error(int rc, const QString& sql = {}) const
    {
        const QString text = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        return DbError(rc, Described(text, m_path), sql);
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
        sqlite3_stmt* st = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &st, nullptr);
        if (rc != SQLITE_OK)
            throw error(sqlite3_extended_errcode(m_db), sql);
        if (!bind.isNull())
            sqlite3_bind_text(st, 1, bind.constData(), int(bind.size()), SQLITE_TRANSIENT);
        QStringList out;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            throw error(sqlite3_extended_errcode(m_db), sql);
        return out;
    }

private:
    sqlite3* m_db = nullptr;
    QString m_path;
};

// Removes a file on every path out of a scope unless released.
class TempFile {
public:
    explicit TempFile(QString path) : m_path(std::move(path)) { removeAll(); }
    ~TempFile()
    {
        if (!m_kept)
            removeAll();
    }
    const QString& path() const { return m_path; }
    void keep() { m_kept = true; }

private:
    void removeAll()
    {
        QFile::remove(m_path);
        QFile::remove(m_path + QStringLiteral("-journal"));
    }
    QString m_path;
    bool m_kept = false;
};

bool SameFile(const QString& a, const QString& b)
{
    struct stat sa{}, sb{};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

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

// "ok" from PRAGMA integrity_check, or the file's fault as a DbError (11: damaged).
void RequireIntact(SqliteFile& db)
{
    const QStringList result = db.column(QStringLiteral("PRAGMA integrity_check"));
    if (result != QStringList{QStringLiteral("ok")})
        throw DbError(SQLITE_CORRUPT,
                      Described(QStringLiteral("数据库文件已损坏：") + result.mid(0, 3).join(QStringLiteral("；")),
                                db.path()));
}

// What of the format of `kind` the file lacks ("" when nothing): every table and view with every
// column. Names come from the schema in code; the table name is bound to table_info's function form.
QString MissingFromSchema(SqliteFile& db, DbKind kind)
{
    QSet<QString> present;
    for (const QString& name :
         db.column(QStringLiteral("SELECT lower(type || ' ' || name) FROM sqlite_master WHERE type IN ('table', 'view')")))
        present.insert(name);
    if (present.isEmpty())
        return QStringLiteral("数据库文件中没有任何表");
    for (const DbTableDef& t : SchemaTables(kind)) {
        const QString name = QString::fromLatin1(t.name);
        const QString key = (t.isView ? QStringLiteral("view ") : QStringLiteral("table ")) + name.toLower();
        if (!present.contains(key))
            return (t.isView ? QStringLiteral("缺少视图 ") : QStringLiteral("缺少表 ")) + name;
        QSet<QString> columns;
        for (const QString& c : db.column(QStringLiteral("SELECT lower(name) FROM pragma_table_info(?)"), name.toUtf8()))
            columns.insert(c);
        for (const QString& c : t.columns)
            if (!columns.contains(c.toLower()))
                return name + QStringLiteral(" 缺少列 ") + c;
    }
    return {};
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

// The live file copied into `target` through a temporary file in the target's folder, which is
// checked, written to disk and renamed over the target.
void CopyLiveInto(DbKind kind, const QString& live, const QString& target, const DbProgress& progress, int busyMs)
{
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() && SameFile(live, target))
        throw DbError(kDbErrorSameFile, Described(QStringLiteral("备份文件不能是数据库文件本身"), target));
    const QString folder = targetInfo.absolutePath();
    if (!QFileInfo(folder).isDir())
        throw DbError(SQLITE_CANTOPEN, Described(QStringLiteral("找不到文件夹"), folder));
    TempFile temp(folder + QStringLiteral("/.") + targetInfo.fileName() + QStringLiteral(".part-") +
                  QString::number(QCoreApplication::applicationPid()));
    {
        SqliteFile from(live, SQLITE_OPEN_READONLY, busyMs);
        SqliteFile to(temp.path(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, busyMs);
        // One read transaction over the whole copy: every page comes from the same committed state,
        // and a writer elsewhere waits for the copy instead of making it start again.
        from.exec("BEGIN");
        from.exec("SELECT count(*) FROM sqlite_master");
        CopyPages(from, to, progress);
        from.exec("COMMIT");
        RequireIntact(to);
        const QString missing = MissingFromSchema(to, kind);
        if (!missing.isEmpty())
            throw DbError(kDbErrorBadSchema, Described(QStringLiteral("备份文件不完整：") + missing, temp.path()));
    }
    SyncPath(temp.path(), O_RDONLY);
    if (::rename(QFile::encodeName(temp.path()).constData(), QFile::encodeName(target).constData()) != 0) {
        const int e = errno;
        throw DbError(e, Described(QString::fromLocal8Bit(std::strerror(e)), target));
    }
    temp.keep();
    SyncPath(folder, O_RDONLY | O_DIRECTORY);
}

}  // namespace dbcopy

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
    return JoinProgramPath(ProgramFolder(), kind == DbKind::Shared ? QStringLiteral("backup") : QStringLiteral("pbackup"));
}

void BackupDatabase(DbKind kind, const QString& target, const DbProgress& progress, int busyMs)
{
    using namespace dbcopy;
    CopyLiveInto(kind, LivePath(kind), target, progress, busyMs);
}

void ValidateBackupSource(DbKind kind, const QString& path)
{
    using namespace dbcopy;
    const QFileInfo info(path);
    if (!info.isFile())
        throw DbError(kDbErrorNotAFile, Described(QStringLiteral("找不到备份文件"), path));
    if (SameFile(path, DbPath(kind)))
        throw DbError(kDbErrorSameFile, Described(QStringLiteral("所选文件就是当前使用的数据库文件"), path));
    SqliteFile db(path, SQLITE_OPEN_READONLY, CurrentDbBusyTimeouts().atWorkMs);
    RequireIntact(db);  // also the first read: a file that is no database fails here (26)
    const QString missing = MissingFromSchema(db, kind);
    if (missing.isEmpty())
        return;
    const DbKind other = kind == DbKind::Shared ? DbKind::Personal : DbKind::Shared;
    if (MissingFromSchema(db, other).isEmpty())
        throw DbError(kDbErrorWrongKind,
                      Described(QStringLiteral("所选文件是%1的备份，不能恢复%2").arg(KindName(other), KindName(kind)), path));
    throw DbError(kDbErrorBadSchema, Described(QStringLiteral("所选文件不是有效的备份文件：") + missing, path));
}

QString RestoreDatabase(DbKind kind, const QString& source, const DbProgress& progress, int busyMs)
{
    using namespace dbcopy;
    const QString live = LivePath(kind);
    ValidateBackupSource(kind, source);
    const QString folder = DefaultBackupFolder(kind);
    if (!QDir().mkpath(folder))
        throw DbError(SQLITE_CANTOPEN, Described(QStringLiteral("无法创建文件夹"), folder));
    const QString safety = folder + QLatin1Char('/') + BackupBaseName(kind) + QStringLiteral("-before-restore-") +
                           BackupTimeStamp(QDateTime::currentDateTime()) + QStringLiteral(".bak");
    CopyLiveInto(kind, live, safety, {}, busyMs);
    {
        SqliteFile from(source, SQLITE_OPEN_READONLY, busyMs);
        SqliteFile to(live, SQLITE_OPEN_READWRITE, busyMs);
        to.exec("PRAGMA journal_mode=DELETE");
        from.exec("BEGIN");
        from.exec("SELECT count(*) FROM sqlite_master");
        // One write transaction on the live file: the journal keeps the old pages until the commit.
        CopyPages(from, to, progress);
        from.exec("COMMIT");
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
