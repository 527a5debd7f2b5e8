#pragma once
// What the files of the backup, the restore and the compaction share (backup.cpp, the commands;
// backup_copy.cpp, the copy of a live file into a checked temporary file; backup_part_file.cpp,
// the temporary file's name, lock and leftovers; backup_checks.cpp, the checks of a copy and of a
// restore's source): SQLite connections of their own, the errors they give, and the steps one file
// takes from another. In a namespace of their own (the layer's files are compiled together).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <optional>
#include <sqlite3.h>
#include <sys/types.h>

#include "app/file_error_text.h"
#include "data/backup.h"
#include "data/busy_wait.h"
#include "data/sqlite_error_text.h"

namespace dbcopy {

// The most memory the copy's page cache may take: a file up to this size is copied and then checked
// without reading a page of the copy back from the disk.
constexpr qint64 kCopyCacheBytes = 256ll * 1024 * 1024;

inline QString Described(const QString& text, const QString& path)
{
    return text + QStringLiteral("（") + QDir::toNativeSeparators(path) + QStringLiteral("）");
}

// A failure of the system on the file the user chose (a backup's target, a restore's source), as
// every file operation of the program reports its cause.
inline DbError FileFailure(int error, const QString& path)
{
    return DbError(FileErrorNumber(error), FileErrorDescription(error, path));
}

// One SQLite connection of these files, closed with the object.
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
inline constexpr const char* kJournalEndings[] = {"-journal", "-wal", "-shm"};

// A file's identity: its device and inode, links followed. Two names with the same identity are
// one file, however they are spelt.
struct FileId {
    dev_t device;
    ino_t inode;
    bool operator==(const FileId&) const = default;
};

std::optional<FileId> IdOf(const QString& path);
bool SameFile(const QString& a, const QString& b);

// A backup's temporary file, created and locked before anything is written into it and until it
// is renamed into place or removed: however long the copy takes, a backup elsewhere sees it in
// use. Removed on every path out of a scope unless kept.
class PartFile {
public:
    // The temporary name a backup into `target` writes first, hidden beside it.
    explicit PartFile(const QFileInfo& target);
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;
    ~PartFile();
    const QString& path() const { return m_path; }
    // The chosen name the file becomes, which every error about it names.
    const QString& target() const { return m_target; }
    void keep() { m_kept = true; }

private:
    void removeJournals();
    QString m_path;
    QString m_target;
    int m_fd = -1;
    bool m_kept = false;
};

// Removes from `folder` what backups that were killed on this machine left there: files of
// PartName's form (and their journals) with this machine's host part, whose process is gone and
// that nobody holds locked. Anything else is kept: another machine's file (its process is not
// ours to ask about), and a name without a host part (written before names carried one: whose it
// is cannot be told, so it is never taken for dead).
void RemoveDeadLeftovers(const QString& folder);

// Copies every page of `from` into `to` through the backup interface, reporting progress. The
// caller holds whatever read transaction on `from` must keep the copy consistent.
void CopyPages(SqliteFile& from, SqliteFile& to, const DbProgress& progress);

// The live file copied into `target` through a temporary file in the target's folder, which is
// checked, written to disk and renamed over the target.
void CopyLiveInto(DbKind kind, const QString& live, const QString& target, const DbProgress& progress, int busyMs);

// A copy a backup may put in place: intact, and with every table, view and column of the kind.
void RequireWholeCopy(SqliteFile& db, DbKind kind);

// CheckBackupCopy of the file at `path`, a copy of `source` (the file itself when it is the one
// checked): a damage found in it names the source, any other error `shown` (the name the file
// is written for).
void CheckCopyOf(DbKind kind, const QString& path, const QString& source, const QString& shown);

// A source a restore may open: a plain file that is not the live database itself.
void RequireSourceFile(DbKind kind, const QString& path);

// A source whose content is a whole backup of this kind, in the program's own schema.
void RequireBackupContent(SqliteFile& db, DbKind kind);

}  // namespace dbcopy
