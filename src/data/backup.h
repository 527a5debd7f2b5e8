#pragma once
// Backup, restore and compaction of the two database files, through SQLite's own interface on
// connections of their own (never a Qt SQL connection, never a plain file copy), so that SQLite's
// locks and journal keep every other connection of this and other workstations consistent and a
// crash at any moment leaves every file whole:
//
// - BackupDatabase copies the live file as one committed state (a consistent state even while
//   others write) into a temporary file in the target's folder: its bytes are copied into the
//   system's cache under one short read transaction (others' commits wait only for that copy) and
//   written to disk after it, a file in WAL mode through the online backup interface. It checks
//   the copy and only then renames it over the chosen name. A crash leaves the chosen name as it was. The
//   temporary file's name carries this machine's name and this process's id, and the backup holds
//   a lock on it from its creation to its rename: what a killed backup of this machine left beside
//   the chosen name is removed by the next backup into that folder, and nothing another machine
//   or a living process writes is ever taken for a leftover. A backup never
//   replaces a database the program works with (either live file, by identity, however the name
//   is spelt; a journal beside one; any database file this process holds open).
// - RestoreDatabase checks the source first (ValidateBackupSource, on the connection and inside the
//   read transaction it copies from), keeps a safety copy of the current file (written as a backup
//   is), then copies the source into the live file through the backup interface, in one write
//   transaction with a rollback journal: a crash leaves the old data, a finished restore the new,
//   and readers see one or the other.
// - CompactDatabase runs VACUUM on the live file, which rewrites it inside a transaction of its
//   own; no temporary database file beside it is made or renamed.
//
// Every failure throws DbError (database.h); its message() is the program's error format. A lock
// that another connection keeps longer than the busy wait is SQLite's 5 ("database is locked").
#include <QDateTime>
#include <QString>
#include <functional>

#include "data/database.h"

// Error numbers of the checks made here (besides SQLite's own: 11 a damaged file, 26 not a
// database, 5 busy, ...).
// A failure of the system on the file the user chose (a folder missing, a name too long, a full
// or read-only disk, a source that is missing or not a plain file) has the number and the text
// every file operation gives its cause (app/file_error_text.h), naming that file.
constexpr int kDbErrorSameFile = -6;   // the file named is a database the program works with
constexpr int kDbErrorWrongKind = -8;  // a backup of the other database

// Progress of a long operation: the pages done of the total (backup and restore), or a count of
// SQLite's progress ticks with total 0 (compaction). Called on the calling thread between steps.
using DbProgress = std::function<void(qint64 done, qint64 total)>;

// "Corvix" for the shared database, "personal" for the private one.
QString BackupBaseName(DbKind kind);
// The local time as "yyyyMMddhhmmss" (hour 00-23).
QString BackupTimeStamp(const QDateTime& at);
// The program folder's "backup" (shared) or "pbackup" (private) folder, without a trailing "/".
QString DefaultBackupFolder(DbKind kind);

// A host name as the names of a backup's temporary files carry it: ASCII letters, digits and "-"
// kept, every other byte as "_" and two hexadecimal digits, a name longer than 64 characters so
// written as "__" and a digest; never empty ("__" for no name). Different names give different
// tags, and a tag is a safe part of a file name.
QString HostTag(const QByteArray& hostName);
// This machine's tag (its host name's).
QString BackupHostTag();
// True when some process (here or, on a folder shared over the network, on another machine) holds
// a lock on any part of the file.
bool LockedByOthers(const QString& path);

// Copies the live database of this kind into `target` (replacing a file of that name only once
// the copy is complete and checked). Waits busyMs for a lock others hold.
void BackupDatabase(DbKind kind, const QString& target, const DbProgress& progress = {},
                    int busyMs = CurrentDbBusyTimeouts().atWorkMs);

// Throws DbError when the file is not a whole database of this kind: PRAGMA integrity_check finds
// a fault (11, damaged) or a table, view or column of the format is missing. What a backup runs on
// its finished copy before the copy may replace anything. Reads only.
void CheckBackupCopy(DbKind kind, const QString& path);

// Throws DbError when `path` may not be restored into the database of this kind: the live file
// itself, not a plain file, not a SQLite database, a failing integrity check, a backup of the
// other kind, a missing table, view or column, or any table, view, trigger or index that is not
// exactly as the program itself makes it (in any layout it has made files in: SchemaLayout).
// Reads only; changes nothing.
void ValidateBackupSource(DbKind kind, const QString& path);

// Validates `source`, copies the live database to a safety copy "<base>-before-restore-<stamp>.bak"
// in DefaultBackupFolder(kind) (made when missing), then copies the source into the live database.
// Returns the safety copy's full path. Nothing is changed when a check fails.
QString RestoreDatabase(DbKind kind, const QString& source, const DbProgress& progress = {},
                        int busyMs = CurrentDbBusyTimeouts().atWorkMs);

// The most bytes of a live file the kernel copies into a backup's temporary file, the rest going
// through a buffer as where the kernel refuses (tests; by default no limit).
extern qint64 g_backupKernelCopyLimit;
// How long a part of a backup's copy of a live file's bytes holds the file (the copy reads it in
// such parts, a teammate's commit getting in between two): kBackupPartMs (tests: 0, one chunk a
// part).
constexpr int kBackupPartMs = 20;
extern int g_backupPartMs;
// How a backup writes its copy to disk before the copy replaces anything, and then its folder's
// entries with the copy's name: fsync (tests give one that fails as a failing disk does).
extern int (*g_backupSync)(int fd);

// VACUUM on the live database of this kind.
void CompactDatabase(DbKind kind, const DbProgress& progress = {}, int busyMs = CurrentDbBusyTimeouts().atWorkMs);
