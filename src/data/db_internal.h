#pragma once
// What the files of the database layer share among themselves, and no code outside it uses: the
// connections the sessions work on and their state (db_open.cpp), the write counters the sessions
// raise, the test that tells a read from a write, and the quoting of a table or column name the
// schema has checked.
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <future>
#include <optional>
#include <utility>

#include "data/database.h"

struct sqlite3;

namespace dbdetail {

// ---- the connections (db_open.cpp) -----------------------------------------------------------------

constexpr int kSqliteCantOpen = 14;  // SQLite's "unable to open database file"

// How long an operation on the window's thread waits there for another connection's lock before it
// waits aside (a teammate's commit takes a few milliseconds: no loop of events for that).
constexpr int kOpenWaitHereMs = 15;

// The start-up check opens each database once before the main window exists; every later open
// belongs to an operation of the running program.
enum class OpenPhase {
    Start,
    Work
};

// What the layer keeps of each file's connection and of the transaction under way on it.
struct KindState {
    int depth = 0;                      // open sessions of this kind; the connection is open while it is above 0
    int opens = 0;                      // connections opened or tried
    int busyMs = 1000;                  // the open connection's wait for another connection's lock
    uint32_t writtenInTransaction = 0;  // tables (bits of WrittenTables) written since BEGIN
    // The record of the transaction's commit: the rows its statements changed, how many they
    // changed, and the connection's count of changed rows at BEGIN (each change through a
    // session's statement is in the record when the two counts agree at the commit).
    DbOwnCommit written;
    qint64 changesWritten = 0;
    qint64 changesAtBegin = 0;
    // The commit running on a thread of its own (commitAside), held by the commitAside call that
    // waits for it; null when none runs.
    std::future<void>* aside = nullptr;
    // Categories (table and id) found present in the transaction under way, so that a transaction
    // writing many rows of one category looks it up once. Emptied at BEGIN and by a delete.
    QSet<std::pair<QString, qint64>> categoriesPresent;
};
KindState& State(DbKind kind);

// The connection of this kind (Qt's, added on first use), once a commit of it running aside has
// ended.
QSqlDatabase Connection(DbKind kind);
// Opens the connection of this kind; a file that cannot be opened is reported and ends the
// program, except a lock met during work, which throws DbError 5 naming the file.
void OpenConnection(DbKind kind, OpenPhase phase);
void CloseConnection(DbKind kind);
// SQLite's own handle of an open Qt SQL connection (null when the driver is not SQLite's).
sqlite3* SqliteHandle(const QSqlDatabase& db);
// A lock: SQLite's busy or locked result, extended codes included.
bool IsBusy(int number);
// The text followed by the file's path in full-width brackets.
QString DescribeFile(const QString& text, const QString& path);
// The URI that opens the file at `path` in `mode` ("rw": a missing file is an error; "ro").
QString FileUri(const QString& path, const QString& mode);

// The tables of the file that a statement names as a word (letter case ignored), as bits of their
// places in SchemaTables; every table when it names none (a statement we cannot place).
uint32_t WrittenTables(DbKind kind, const QString& sql);
// Raises the file's counter and those of the tables in `tables` (bits as WrittenTables gives them).
void RaiseWriteCounts(DbKind kind, uint32_t tables);
// A statement that only reads: one that starts with SELECT (anything else counts as a write).
bool IsReadStatement(const QString& sql);
// The record of commits of the sessions' connection (DbOwnCommitCount): BeginOwnCommit before a
// COMMIT (or a statement that commits by itself) starts, EndOwnCommit once it has ended, with the
// commit's record when it changed rows and every change is in the record.
void BeginOwnCommit(DbKind kind);
void EndOwnCommit(DbKind kind, const std::optional<DbOwnCommit>& record);
// What a written statement changed, added to `into`: the one row it names by id (`insertedId` for
// an insert of one row), or its tables whole.
void NoteWrittenRows(DbOwnCommit& into, DbKind kind, const QString& sql, const QVariantList& params,
                     std::optional<qint64> insertedId);
// A table or column name in double quotes; the name comes from the schema in code.
QString QuoteName(const QString& name);

}  // namespace dbdetail
