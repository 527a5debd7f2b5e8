#pragma once
// Two jobs the Qt SQL connections of database.h do badly, each on a SQLite connection of its own
// (SQLite's C interface, opened and closed by the object or call that needs it; never a Qt SQL
// connection, so these may run on any thread):
//
// - StoredBlob reads one stored picture or document chunk by chunk through SQLite's incremental
//   blob I/O. Qt's driver hands a column over only as a whole QByteArray (a 200 MB picture written
//   by another program is then 200 MB in memory, copied more than once); this reader keeps one
//   chunk at a time. The connection is read-only and holds one read transaction from Open to the
//   end of the object, so every chunk comes from the same version of the row. StoredBlobReader
//   reads the values of many rows one after another on one such connection, each in a read
//   transaction of its own.
//
// - CountAside counts rows on a connection of its own on a thread of its own, while the
//   user-interface thread goes on answering (a title check of a save over a table of a million
//   rows reads the whole table), in short parts by rowid, each its own read, so that other
//   workstations' commits get through between them.
//
// - ReadRowAside reads one row by id for a send: at once when no other connection holds the file,
//   otherwise on a thread of its own that waits for the lock while the user-interface thread goes
//   on answering.
//
// - RunOnOwnConnection runs one update statement (a use counter) on a read-write connection of its
//   own. Such an update rewrites the whole record, stored blob included, so on a row with a large
//   picture it takes seconds: the caller runs it off the user-interface thread (chat/
//   background_writer.h), where no Qt SQL connection is ever touched.
//
// These connections use the same SQLite library as Qt's driver (Debian's libsqlite3), so SQLite
// coordinates the file locks of all connections in the process; each connection is opened, used
// and closed on one thread.
//
// Names of tables and columns are checked against the schema (db_schema.h) on the calling thread;
// values are bound. A missing file is an error here (DbError 14), never a new empty database.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

#include "data/database.h"

struct sqlite3;
struct sqlite3_blob;
struct sqlite3_stmt;

class StoredBlob {
public:
    // The value of `column` in the row of `table` (a table, not a view) whose id is `id`, opened for
    // reading; std::nullopt when the row is gone or the value is Null. Waits up to busyMs for a
    // lock another connection holds. Throws DbError (a bad name, a file that cannot be opened or
    // read, SQLite's 5 when it stays locked).
    static std::optional<StoredBlob> Open(DbKind kind, const QString& table, const QString& column, qint64 id,
                                          int busyMs);
    StoredBlob(StoredBlob&& other) noexcept;
    StoredBlob& operator=(StoredBlob&&) = delete;
    StoredBlob(const StoredBlob&) = delete;
    StoredBlob& operator=(const StoredBlob&) = delete;
    ~StoredBlob();

    qint64 size() const { return m_size; }
    // Reads n bytes from offset into `into`; false with *error set when SQLite fails.
    bool read(qint64 offset, char* into, qint64 n, QString* error) const;

private:
    friend class StoredBlobReader;
    StoredBlob(sqlite3* db, sqlite3_blob* blob, qint64 size, QString path, bool ownsConnection = true);
    void release();
    sqlite3* m_db = nullptr;
    sqlite3_blob* m_blob = nullptr;
    qint64 m_size = 0;
    QString m_path;  // for error texts
    // Whether the connection is the value's own (closed with it) or a reader's (whose read
    // transaction it ends).
    bool m_ownsConnection = true;
};

// The values of one column read row after row on one read-only connection, opened once: for a run
// over many rows (every stored picture written out), where a connection opened for each row costs
// more than the reading. Each value is read in a read transaction of its own, begun by open and
// ended with the value, so other connections commit between two of them. One value at a time:
// the one open ends before the next is opened. Names are checked as StoredBlob::Open checks them;
// throws DbError as it does.
class StoredBlobReader {
public:
    StoredBlobReader(DbKind kind, const QString& table, const QString& column, int busyMs);
    ~StoredBlobReader();
    StoredBlobReader(const StoredBlobReader&) = delete;
    StoredBlobReader& operator=(const StoredBlobReader&) = delete;
    // The value of the row whose id is `id`, as StoredBlob::Open gives it.
    std::optional<StoredBlob> open(qint64 id);

private:
    [[noreturn]] void fail(const QString& sql);
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_lookup = nullptr;
    QByteArray m_table, m_column;
    QString m_sql, m_path;
};

// One statement for RunOnOwnConnection: made on the calling thread (names checked there), plain
// values only, so it may be moved to another thread.
struct OwnConnectionStatement {
    QByteArray path;  // the database file, in the file system's encoding
    QByteArray sql;   // the statement, with one "?" for id
    qint64 id = 0;
    DbKind kind = DbKind::Shared;  // whose write counters it raises (DbWriteCount)
    // The table of the one row it changes (lower case), which its commit's record names among this
    // program's own commits (DbOwnCommitsSince); empty: the commit is not recorded.
    QString table;
};

// "UPDATE <table> SET <column> = <column> + 1 WHERE id = ?" on the file of `kind` as it is named now.
// Throws DbError(kDbErrorBadName) for a name the schema does not know.
OwnConnectionStatement IncrementStatement(DbKind kind, const QString& table, const QString& column, qint64 id);

// Opens the file read-write (a missing file is an error, never created), waits up to busyMs for a
// lock, runs the statement, closes, and raises the file's write counters (database.h). std::nullopt
// on success, the error otherwise. Safe on any thread; touches no Qt SQL object, and of the
// program's globals only the atomic write counters.
std::optional<DbError> RunOnOwnConnection(const OwnConnectionStatement& statement, int busyMs);

// The rows of `table` (a table of the schema) that `where` selects (a condition from code, every
// value a "?"), with `values` bound in order (texts and whole numbers), counted on a read-write
// connection of its own to the file of `kind` as it is named now (never created), waiting up to
// the busy timeout of work for a lock. The file is read as it is committed now, whatever this
// program's catalogue holds, in parts by rowid, each its own short read (some 20 ms), so that a
// large table never keeps other workstations' commits waiting: the count adds up the parts, each
// as it was when it was read (a row another workstation adds or changes meanwhile counts as it
// was when its part was read).
// It runs on a thread of its own. Called on the user-interface thread, that thread meanwhile
// handles what comes but the user's input (paints, the window manager's questions, timers), which
// waits until the count is there; elsewhere it just waits. Throws DbError.
qint64 CountAside(DbKind kind, const QString& table, const QString& where, const QVariantList& values);
// Called on the counting thread after each part of CountAside, with the file let go (tests).
extern std::function<void()> g_countAsidePartEnded;

// The rows of `table` (a table of the schema) that `where` selects (a condition from code, every
// value a "?", or "" for every row), with `values` bound in order (texts and whole numbers), read
// on a read-only connection of its own to the file of `kind` as it is named now (never created) in
// parts by rowid, in rowid order, each part its own short read (some 20 ms), waiting up to the
// busy timeout of work for a lock: however many rows there are, no other workstation's commit
// waits for more than one part. `row` is handed each row's `columns` (names of the table, from
// code): whole numbers as qint64, reals as double, texts as QString, blobs as QByteArray, Null as
// an empty QVariant. A row another workstation changes meanwhile comes as it was when its part
// was read. Runs where it is called (any thread; callers on the window's thread run it aside,
// WaitAside). Throws DbError.
void ReadRowsInParts(DbKind kind, const QString& table, const QStringList& columns, const QString& where,
                     const QVariantList& values, const std::function<void(const QVariantList&)>& row);
// Called on the reading thread after each part of ReadRowsInParts, with the file let go (tests).
extern std::function<void()> g_rowsInPartsPartEnded;

// The columns of the row that `sql` selects ("select <columns> from <table> where id=?", names from
// code) with `id` bound, each as text (Null as ""), from the file of `kind` as it is named now
// (never created); std::nullopt when there is no such row. Read at once on the calling thread when
// no other connection holds the file locked; while one does, read on a connection and a thread of
// its own that waits up to busyMs for the lock. Called on the user-interface thread, that thread
// meanwhile handles what comes but the user's input (paints, the window manager's questions,
// timers), which waits until the row is there; `waiting` (optional) is told true when that wait
// begins and false when it ends (the caller's busy cursor). Throws DbError (SQLite's 5, naming the
// file, when the lock outlasts the wait).
std::optional<QStringList> ReadRowAside(DbKind kind, const QString& sql, qint64 id, int busyMs,
                                        const std::function<void(bool)>& waiting = {});
// The same for every row of a statement whose values are ids ("... where id in(?,?)", bound in
// order), all read under one read of the file.
QList<QStringList> ReadRowsAside(DbKind kind, const QString& sql, const QList<qint64>& ids, int busyMs,
                                 const std::function<void(bool)>& waiting = {});

// The file of `kind` with another file attached beside it (ATTACH) on a SQLite connection of its
// own, whose one write transaction commits both files together: both or neither, also across a
// crash (a journal beside the file names both). Opened, used and closed on one thread: a thread
// of its own for work that grows with the rows (the Excel import), so that SQLite writing its pages
// out never holds the user-interface thread. Both files stay in the rollback journal and written
// through to the disk (synchronous is never left off).
//
// Until beginWrite, every statement is a read of its own (autocommit) that ends when the statement
// does, so reads in short parts let other workstations' commits through between them. beginWrite
// takes the write lock (BEGIN IMMEDIATE), waiting busyMs for other connections' commits with the
// program's busy wait; a lock met names both files. Names of tables and columns are checked
// against the schema; every value is bound. The write counters (database.h) of the tables written
// are raised before the COMMIT; its commits are in no record of the sessions' commits, as another
// workstation's are not. A missing file is an error, never created. Throws DbError.
class JointCommitConnection {
public:
    // SQLite's page cache of the connection. WholeTransaction: 64 MB a file, so that the rows of
    // one large write stay in memory up to its commit (a cache that spills writes pages out and
    // syncs the journal, each time, under the write lock). Default: SQLite's own (2 MB), for work
    // written in many short transactions beside other workstations' commits: a cache is thrown away
    // at each transaction that another workstation's commit came before, and a large one costs far
    // more to make again than the reads it saves.
    enum class ConnectionCache {
        WholeTransaction,
        Default
    };
    JointCommitConnection(DbKind kind, std::optional<DbKind> attached, int busyMs,
                          ConnectionCache cache = ConnectionCache::WholeTransaction);
    ~JointCommitConnection();  // rolls back what is not committed
    JointCommitConnection(const JointCommitConnection&) = delete;
    JointCommitConnection& operator=(const JointCommitConnection&) = delete;

    // BEGIN IMMEDIATE: the write transaction over both files, its write lock taken now. After a
    // commit it begins the next one (work written in parts, each its own transaction, on the
    // statements prepared once).
    void beginWrite();
    bool writing() const { return m_writing; }

    // How statements name a file: "main" for the connection's own, a name of its own for the one
    // attached (DbError kDbErrorBadName for a file not open here).
    QString schemaName(DbKind file) const;
    // Runs a select (names from code, values bound), handing each row's columns to `row`: whole
    // numbers as qint64, texts as QString, Null as an empty QVariant.
    void forEachRow(const QString& sql, const QVariantList& params,
                    const std::function<void(const QVariantList&)>& row);
    // Inserts one row into a table of `file` and returns the id the database gave it (in the write
    // transaction only).
    qint64 insertRow(DbKind file, const QString& table, const DbValues& values);
    // Runs one update or delete statement (names from code, every value bound) on a table of
    // `file` and returns the rows it changed (in the write transaction only).
    int write(DbKind file, const QString& sql, const QVariantList& params);
    // Runs one statement on the connection's own temporary tables (schema "temp", names from code,
    // every value bound): rows set aside before the write, in a file of SQLite's own that no other
    // connection sees, so that the write lock is held only to copy them into the files. Before
    // beginWrite the statements run in a transaction of the temporary tables alone, which takes no
    // lock of either file (a read of this connection, or beginWrite, ends it first); inside the
    // write they are part of it. Raises no write counter. Returns the rows it changed.
    int stage(const QString& sql, const QVariantList& params = {});
    // COMMIT of the write transaction. One that fails (a lock that outlasts the wait) leaves the transaction open, to be
    // tried again; nothing is stored until one succeeds. Once it has, writing() is false until the
    // next beginWrite.
    void commit();
    bool committed() const { return m_committed; }

private:
    void close();
    void exec(const QString& sql);
    QString setting(const QString& pragma);
    DbError error(const QString& sql) const;
    sqlite3_stmt* prepared(const QString& sql, const QVariantList& params);

    void endStaging();

    sqlite3* m_db = nullptr;
    int m_staged = 0;  // statements of the open transaction of the temporary tables; 0 none open
    DbKind m_kind;
    std::optional<DbKind> m_attached;
    bool m_writing = false;
    bool m_committed = false;
    QHash<QString, sqlite3_stmt*> m_statements;   // prepared statements by their text
    QList<std::pair<DbKind, QString>> m_written;  // each insert statement run, once
};
// Called on the committing thread after each commit of a JointCommitConnection, with the file
// let go (tests).
extern std::function<void()> g_ownWriteCommitted;
