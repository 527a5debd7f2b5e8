#include "data/backup.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <sqlite3.h>

#include "app/paths.h"
#include "data/backup_internal.h"
#include "data/db_schema.h"

namespace dbcopy {

// SQLite's progress ticks (virtual-machine instructions) between two reports of a compaction.
constexpr int kInstructionsPerTick = 1000;

// A live database file that is there (a missing one is never made here).
QString LivePath(DbKind kind)
{
    const QString path = DbPath(kind);
    if (!QFileInfo(path).isFile())
        throw DbError(SQLITE_CANTOPEN, Described(QStringLiteral("找不到数据库文件"), path));
    return path;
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
    return JoinProgramPath(ProgramFolder(),
                           kind == DbKind::Shared ? QStringLiteral("backup") : QStringLiteral("pbackup"));
}

void BackupDatabase(DbKind kind, const QString& target, const DbProgress& progress, int busyMs)
{
    using namespace dbcopy;
    CopyLiveInto(kind, LivePath(kind), target, progress, busyMs);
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

// Gives a restored shared file the log of changed rows: every row changed, so the log's entries
// go, and one that names every table ('*') follows, with a seq past `past`, any a reader of the
// file before may have seen. False when any step failed (the transaction is rolled back).
bool RestartChangeLog(sqlite3* db, sqlite3_int64 past)
{
    QStringList statements = ChangeLogStatements();
    statements << QStringLiteral("DELETE FROM rowchanges")
               << QStringLiteral("DELETE FROM sqlite_sequence WHERE name='rowchanges'");
    bool added = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const QString& statement : statements)
        added = added && sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (added) {
        sqlite3_stmt* s = nullptr;
        added = sqlite3_prepare_v2(db, "INSERT INTO sqlite_sequence (name, seq) VALUES ('rowchanges', ?)", -1, &s,
                                   nullptr) == SQLITE_OK &&
                sqlite3_bind_int64(s, 1, past) == SQLITE_OK && sqlite3_step(s) == SQLITE_DONE;
        sqlite3_finalize(s);
    }
    added = added &&
            sqlite3_exec(db, "INSERT INTO rowchanges (tbl, rid) VALUES ('*', NULL)", nullptr, nullptr, nullptr) ==
                SQLITE_OK;
    if (!added || sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return true;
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
        // start adds it to such a file too), restarted past any seq a reader of the file may have
        // seen: each reader finds the '*' entry, or finds entries missing, and reads its tables
        // again. The restore is done already: a log that cannot be written is left out, and
        // readers then find the file's schema or log changed.
        if (kind == DbKind::Shared)
            RestartChangeLog(to.handle(), std::max<sqlite3_int64>(loggedBefore, NewestLogSeq(to.handle())));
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
