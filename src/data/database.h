#pragma once
// The database layer: the one way into the shared database (corvix.dll, in the folder of the
// DatabasePath setting or the program folder) and the private database (personal.dll, always in the
// program folder). Both files are SQLite databases reached through Qt SQL (QSQLITE).
//
// Rules every caller follows:
// - Statements are written in code. Every value (a name, a search text, an id from a key) is a
//   bound parameter: write "?" in the statement and pass the value in `params`, in order. No
//   text a user types or a file supplies is ever pasted into a statement.
// - Table and column names come from code only; procedures that take a table or column name check
//   it against the fixed schema (db_schema.h) and throw DbError(kDbErrorBadName) otherwise.
// - A LIKE search binds its escaped text, so that "%" and "_" typed by a user match themselves:
//     sql += " and " + LikeContains("name"); params << EscapeLikeText(text);
// - Every operation opens its database and closes it again (DbSession is the scope); nothing stays
//   open between two user actions, and a connection is never left open after an error.
//
// Errors:
// - A database that cannot be opened (missing file, wrong folder, a file that is not a database,
//   no permission) is never seen by a caller: the system message box shows "错误号：" number CR LF
//   "错误描述为：" description with the program's caption "Quorvel", and the program ends
//   (ShowSystemMessage/EndProgram of app/system_hooks.h). A missing file is never replaced by a
//   new empty one, except by EnsureDatabases on first start.
// - A file another workstation keeps locked (an import, a compaction) never ends the program: the
//   start-up waits until it is free (EnsureDatabases). During work the operation waits
//   DbBusyTimeouts::atWorkMs and then throws DbError with SQLite's number 5 ("database is
//   locked"); the caller reports it like any other error and the program goes on.
// - Every other failure of a statement throws DbError to the caller, who reports it, normally with
//   ShowProgramMessage(error.message()). SelectComboByIdShared/Personal report their own errors.
// - A text value bound as a null QString is stored as "" (pass QVariant() to store Null).
//
// Typical use:
//   if (CountShared("select count(0) from simple where name=?", {name}) > 0) ...   // exists?
//   const qint64 id = InsertRowShared("simple", {{"name", name}, {"pycode", code}, {"typeid", typeId}});
//   UpdateRowShared("simple", id, {{"name", name}});
//   ExecuteSharedSql("delete from simple where id=?", {id});
//   for (const QSqlRecord& r : QueryRowsShared(AppendOrderBy("select * from v_simple where typeid=?",
//                                                            "typeserialnum", config.Order()), {typeId})) ...
//   { DbSession s = OpenSharedDb(); s.beginWriteTransaction(); ...; s.commit(); }  // several statements
#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "app/list_order.h"
#include "app/numbered_error.h"

enum class DbKind {
    Shared,
    Personal
};

// Error numbers of DbError: SQLite's own result code (1 SQL error, 5 busy, 14 cannot open,
// 19 constraint, 26 not a database, ...) or one of these for faults the layer finds itself.
constexpr int kDbErrorBusy = 5;       // SQLite's SQLITE_BUSY: another connection holds the file
constexpr int kDbErrorNoRow = -1;      // a statement that must return a row returned none
constexpr int kDbErrorBadName = -2;    // a table or column name that the schema does not know
constexpr int kDbErrorNotNumber = -3;  // a count or id that is not a whole number
constexpr int kDbErrorNotOpen = -4;    // a session used after it was closed
constexpr int kDbErrorBadSchema = -5;  // a file that lacks a table, view or column of the format
constexpr int kDbErrorCategoryGone = -9;  // a row written into a category that no longer exists
constexpr int kDbErrorNoCategory = -10;   // a row written with an empty category id
constexpr int kDbErrorReadLockOnly = -11; // a write on a connection that holds only a read lock

// The description of kDbErrorCategoryGone: another workstation deleted the category a window
// still offered.
inline const QString kCategoryGoneMessage = QStringLiteral("所选分类已不存在（可能已被删除）");
// The description of kDbErrorNoCategory.
inline const QString kNoCategoryMessage = QStringLiteral("没有选择分类");

// SQLite's "attempt to write a readonly database" in the forms that say the file cannot be written
// here (the file, or the folder its journal goes into, may only be read; not a file moved away).
bool IsReadOnlyDbError(int number);
class DbError;
// A use counter that could not be written because its file may only be read here (one supervisor
// keeps the material, the agents only read it): no failure worth a message at every send or click.
// True for such an error, which is noted once per run on the standard error; false for any other,
// which the caller reports. Safe on any thread.
bool UseCounterSkipped(const DbError& error);

class DbError : public NumberedError {
public:
    DbError(int number, QString description, QString sql = {});
    // A write refused because the file (`files`: its path, or the paths of the files of the
    // statement) may only be read here: one sentence that says so, standing alone (standsAlone).
    static DbError ReadOnlyFile(int number, const QString& files, QString sql = {});
    const QString& sql() const { return m_sql; }  // the statement that failed, for logs
    // "错误号为：" number CR LF "错误描述为：" description (FormatErrorMessage of app/messages.h); the
    // description alone when it stands alone.
    QString message() const;

private:
    QString m_sql;
};

// Column values for insertRow/updateRow, in order: {{"name", name}, {"typeid", id}}.
using DbValues = QList<std::pair<QString, QVariant>>;

// ---- settings ----------------------------------------------------------------------------------
// The layer knows two of the program's settings, and only as it is handed them. The folder of the
// shared file (the DatabasePath setting, as written: empty for the program folder) is kept here:
// whoever holds the settings hands it over at start, before the first open, and again whenever a
// new value is taken (the settings window's save), so the next open goes to the new folder. Until
// it is handed over the shared file is in the program folder. The order of lists (the Sort
// setting) is not kept: each statement that orders rows is handed it (AppendOrderBy,
// NameSearchStatement).
void SetSharedDbFolder(const QString& databasePath);
// The folder handed over last, as it was given.
QString SharedDbFolder();

// ---- files -------------------------------------------------------------------------------------
// Full path of corvix.dll: in the folder handed to SetSharedDbFolder (one trailing "/" ignored; a
// relative folder is taken from the program folder, not from the working directory), or in the
// program folder when it is empty.
QString SharedDbPath();
// The same for another DatabasePath text than the one handed over (the settings window's check).
QString SharedDbPathFor(const QString& databasePath);
// Full path of personal.dll: always in the program folder.
QString PersonalDbPath();
QString DbPath(DbKind kind);

// Whether the program folder starts for the first time, as the start-up knows it (it wrote the
// settings file now), or has started before.
enum class FolderStart {
    First,
    Again
};
// The start's opening of both files. Creates personal.dll with its tables when it is missing. Only
// at a first start (FolderStart::First, and the program folder holding no personal.dll either)
// creates corvix.dll with its tables and the four item rows, when the shared folder handed over is
// empty and it is missing from the program folder: after that a missing shared file is the error it
// is for a named folder, never a new empty file that would take the team's entries. Then opens
// both once, so that a database that cannot be opened is reported (and the program ends) at
// start-up rather than at the first click. This check also reads the format: a file that lacks a
// table, view or column of db_schema.h (an empty file among them) is damaged and ends the program
// the same way (kDbErrorBadSchema); the file is only read, never changed. A file is created under a
// temporary name and renamed when complete, so a failed creation leaves nothing behind, and a file
// this start did not create is never taken for a new one.
// A file another connection keeps locked past the wait during work is no failure: its kind is
// returned, and the files after it are not opened yet; the caller waits until it is free
// (DbFileFreeNow) and calls again. std::nullopt once both are open and checked.
std::optional<DbKind> EnsureDatabases(FolderStart start = FolderStart::First);
// Whether the file of this kind can be read now: false while another connection keeps it locked
// past busyMs; true otherwise (a file that cannot be opened for another reason too: the start's
// opening reports that). On a read-only connection of its own; safe on any thread.
bool DbFileFreeNow(DbKind kind, int busyMs);

// How long an open or a statement waits for a lock another connection holds before it fails with
// SQLite's "database is locked". Where no one waits for it (a use counter written in the
// background) the program waits long (atStartMs). During work, the start's opening included, the
// user interface waits for one keystroke or click, so it waits only as long as a colleague's
// ordinary insert or edit holds the lock; a longer lock (an import, a compaction) costs that one
// operation, not a frozen window, and at start it is waited for with the user (EnsureDatabases).
struct DbBusyTimeouts {
    int atStartMs = 5000;
    int atWorkMs = 1000;
};
void SetDbBusyTimeouts(DbBusyTimeouts timeouts);
DbBusyTimeouts CurrentDbBusyTimeouts();

// ---- sessions ----------------------------------------------------------------------------------
// A scoped session: the constructor opens the database, the destructor (or close()) closes it, so a
// connection is never left open when a statement throws. Sessions of one kind may nest (an inner
// session reuses the open connection and the outermost one closes it). QSqlQuery objects obtained
// from exec() must not outlive the session. A transaction begun and not committed is rolled back
// when the session ends.
class DbSession {
public:
    explicit DbSession(DbKind kind);
    DbSession(DbSession&& other) noexcept;
    DbSession(const DbSession&) = delete;
    DbSession& operator=(const DbSession&) = delete;
    DbSession& operator=(DbSession&&) = delete;
    ~DbSession();

    DbKind kind() const { return m_kind; }
    bool isOpen() const { return m_open; }
    void close();

    // Prepares, binds and executes one statement; throws DbError on failure. Forward-only.
    QSqlQuery exec(const QString& sql, const QVariantList& params = {});
    // All rows of a select statement.
    QList<QSqlRecord> rows(const QString& sql, const QVariantList& params = {});
    // First column of the first row as text; "" when there is no row or the value is Null.
    QString scalarText(const QString& sql, const QVariantList& params = {});
    // Inserts one row and returns the id the database gave it (read back from the insert itself).
    // insertRow and updateRow check every category column of the schema the values name: an empty
    // id (Null, "", 0 or no whole number above 0) throws DbError kDbErrorNoCategory, and the
    // category must still exist, checked in the same transaction as the write (the caller's, or
    // outside one a write transaction of its own): one that is gone throws kDbErrorCategoryGone.
    // Nothing is written then.
    qint64 insertRow(const QString& table, const DbValues& values);
    // Updates the row with this id; returns the number of rows changed (0 when it is gone).
    int updateRow(const QString& table, qint64 id, const DbValues& values);

    // A transaction that takes its locks as its statements need them (BEGIN). Only for one whose
    // first statement writes (a fill of many rows), or that only reads: SQLite refuses a read
    // lock's step up to the write lock at once, without any wait, while another workstation
    // writes, so every statement of this layer that would write on a connection holding only a
    // read lock throws DbError kDbErrorReadLockOnly instead (the same refusal, every time).
    void beginTransaction();
    // A transaction that takes the file's write lock at once (BEGIN IMMEDIATE): what it reads
    // cannot be changed by another workstation before it commits, and its writes are never
    // refused for a lock. Every transaction that reads and writes begins so. On the window's
    // thread a lock another workstation holds is waited for aside, as commitAside's COMMIT (the
    // windows keep answering, the user's input stays queued); elsewhere as any statement waits.
    void beginWriteTransaction();
    void commit();
    // Commits like commit(), but the COMMIT itself (which writes a large transaction through to the
    // disk, and on a busy disk takes long) runs on a thread of its own while this thread handles its
    // events, so the windows keep painting. Until it ends, any other use of this kind's connection
    // on this thread (a session opened by an event handled meanwhile) waits for it; a commit aside
    // such an event makes then runs inside this one, and both end as each would alone. Without an
    // application object it commits as commit() does. Without `userInput` the user's input stays
    // queued until the commit has ended (a save's second click is not handled in the middle of it).
    void commitAside(bool userInput = true);
    // beginWriteTransaction; with `userInput` the user's input is handled during a wait aside.
    void beginWriteTransactionAside(bool userInput = true);
    void rollback();

    // Opens the other file on this session's connection, so that one transaction writes both:
    // SQLite commits them together, both or neither, also across a crash (a journal beside the
    // session's own file names the files of the commit; both files stay in the rollback journal
    // and written through to the disk). Before any transaction; the other file is let go when the
    // session ends. A lock met names both files.
    void attach(DbKind other);
    // How this session's statements name a file: "main" for its own, a name of its own for the
    // one attached (DbError kDbErrorBadName for a file not open here).
    QString schemaName(DbKind file) const;
    // insertRow into a table of `file`, this session's own or the one attached.
    qint64 insertRow(DbKind file, const QString& table, const DbValues& values);

private:
    void requireOpen(const QString& sql) const;
    void transactionBegun();
    QSqlQuery run(DbKind file, const QString& sql, const QVariantList& params, bool insertsOneRow);
    DbError named(const DbError& error) const;
    bool requireCategories(const QString& table, const DbValues& values);
    template <typename Write>
    auto writeChecked(const QString& table, const DbValues& values, Write&& write);
    DbKind m_kind;
    std::optional<DbKind> m_attached;
    bool m_open = false;
    bool m_inTransaction = false;
};

// True while a session of this kind holds its database open.
bool IsDatabaseOpen(DbKind kind);
// How many times a connection of this kind was opened, or tried to open, since the program
// started (the start-up check included). Each try on a locked file waits its busy timeout, so an
// operation that tries once waits once.
int DbOpenCount(DbKind kind);

// ---- this program's own writes -----------------------------------------------------------------
// Counters raised by every write this program makes (a statement that is not a read, an inserted or
// updated row, a commit, and the use counters written on a connection of their own), so that what
// holds entries in memory can tell which tables changed. Only ever raised; safe on any thread.
uint64_t DbWriteCount(DbKind kind);
// Raised for every table of the schema named in a written statement; a statement that names none
// raises every table of its file. A name that is no table of the file answers DbWriteCount(kind).
uint64_t DbTableWriteCount(DbKind kind, const QString& table);
// Raises the counters for a write statement (already run or about to be committed). The layer
// calls it for its own statements; own_connection.cpp calls it for the use counters.
void CountDbWrite(DbKind kind, const QString& sql);

// ---- this program's own commits, for what holds rows in memory -----------------------------------
// Each commit of the sessions' connection that changed rows is recorded once it has ended, in the
// order they ended: the rows it changed where each of its statements named its one row by id
// (insertRow, updateRow, "delete from <table> where id=? ...", "update <table> ... where id=?"),
// and the tables it changed otherwise. Whoever holds rows read from a file, and knows how many
// commits the file had then (SQLite's change counter in the file's header) and how many records
// there were, can tell whether every commit since is one of these: then it reads the rows named
// again by id instead of whole tables. Commits of other connections (other workstations, the use
// counters) are never recorded, so they always show as commits the records do not explain.
struct DbOwnCommit {
    QStringList wholeTables;                 // tables changed beyond the rows named (lower case)
    QList<std::pair<QString, qint64>> rows;  // (table, id) of each row changed, inserted or deleted
};
// How many commits have been recorded since the program started.
uint64_t DbOwnCommitCount(DbKind kind);
// Whether a commit of the sessions' connection is under way (begun, not yet recorded): the count
// and the file's change counter do not compare meanwhile.
bool DbOwnCommitUnderWay(DbKind kind);
// The records after the first `since`, in order; std::nullopt when some of them are no longer kept.
std::optional<QList<DbOwnCommit>> DbOwnCommitsSince(DbKind kind, uint64_t since);
// Has `recorded` called after each commit is recorded, on the thread that committed (the last one
// given is kept for the rest of the program's run).
void DbWatchOwnCommits(std::function<void()> recorded);

// ---- the procedures ----------------------------------------------------------------------------
// Open the database into a new session (an open failure reports and ends the program).
[[nodiscard]] DbSession OpenSharedDb();
[[nodiscard]] DbSession OpenPersonalDb();

// Open, execute one insert/update/delete statement, close. Returns the number of rows changed.
int ExecuteSharedSql(const QString& sql, const QVariantList& params = {});
int ExecuteSql(DbKind kind, const QString& sql, const QVariantList& params = {});

// On an open session: the first column of the first row as text, "" for no row or Null.
QString ExecuteScalarText(DbSession& session, const QString& sql, const QVariantList& params = {});

// Open, run a "select count(0) ..." statement, close: the first column of the first row as a
// 32-bit integer (DbError kDbErrorNoRow / kDbErrorNotNumber when there is none or it is not one).
int32_t CountShared(const QString& sql, const QVariantList& params = {});
int32_t CountPersonal(const QString& sql, const QVariantList& params = {});

// Open, read all rows of a select statement, close. For filling lists and trees.
QList<QSqlRecord> QueryRowsShared(const QString& sql, const QVariantList& params = {});
QList<QSqlRecord> QueryRowsPersonal(const QString& sql, const QVariantList& params = {});
QList<QSqlRecord> QueryRows(DbKind kind, const QString& sql, const QVariantList& params = {});

// Open, insert one row, close: the new row's id. Table and column names are checked.
qint64 InsertRowShared(const QString& table, const DbValues& values);
qint64 InsertRowPersonal(const QString& table, const DbValues& values);
// Open, update the row with this id, close: the number of rows changed.
int UpdateRowShared(const QString& table, qint64 id, const DbValues& values);
int UpdateRowPersonal(const QString& table, qint64 id, const DbValues& values);

// The bytes of the row's pic column (knowledge, personal) or file column (file); std::nullopt
// when the column is Null or the row no longer exists.
std::optional<QByteArray> GetPictureShared(const QString& table, qint64 id);
std::optional<QByteArray> GetPicturePersonal(const QString& table, qint64 id);
std::optional<QByteArray> GetStoredFileShared(const QString& table, qint64 id);
// Whether the row's pic column holds a value, without reading it (a stored picture can be large).
bool HasPictureShared(const QString& table, qint64 id);
bool HasPicturePersonal(const QString& table, qint64 id);

// The statement followed by the ordering clause of `order` (the Sort setting's, from whoever holds
// the settings): IdAscending " order by id asc", IdDescending " order by id desc", LastUsedFirst
// " order by usetime desc", Custom " order by " column " asc". The column must be one of
// serialnum, typeserialnum, bigserialnum, littleserialnum, commonserialnum (DbError
// kDbErrorBadName otherwise).
QString AppendOrderBy(const QString& sql, const QString& serialColumn, ListOrder order);

// A condition "column like '%' || ? || '%' escape '\'" for a search; bind EscapeLikeText(text).
QString LikeContains(const QString& column);
// The text with "\", "%" and "_" escaped by "\" so that LIKE matches them literally.
QString EscapeLikeText(const QString& text);

// A statement with its bound values.
struct BoundStatement {
    QString sql;
    QVariantList params;
};
// `select` (no where clause) in `order` for serialnum; with a text that is not empty once trimmed,
// only the rows whose name contains it literally.
BoundStatement NameSearchStatement(const QString& select, const QString& text, ListOrder order);
