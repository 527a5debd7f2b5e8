// The connections and sessions of the database layer: opening a file (the start-up check of its
// format, the creation of a missing one at first start), the scoped sessions and their statements,
// where the files are, and the busy waits. The one-statement procedures are in db_procedures.cpp,
// the write counters in db_write_counters.cpp and the SQL text helpers in db_sql_text.cpp.
#include "data/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <future>
#include <limits>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <tuple>
#include <utility>
#include <unistd.h>

#include "app/file_utils.h"
#include "app/globals.h"
#include "app/messages.h"
#include "app/paths.h"
#include "app/system_hooks.h"
#include "app/wait_aside.h"
#include "data/busy_wait.h"
#include "data/db_internal.h"
#include "data/db_schema.h"
#include "data/sqlite_error_text.h"

namespace {

constexpr int kSqliteBusy = 5;       // SQLite's "database is locked": another connection holds the lock
constexpr int kSqliteLocked = 6;     // a table locked by another connection of this process
constexpr int kSqliteReadOnly = 8;   // a write a read-only connection cannot make
constexpr int kSqliteCantOpen = 14;  // SQLite's "unable to open database file"

DbBusyTimeouts g_busyTimeouts;

// The start-up check opens each database once before the main window exists; every later open
// belongs to an operation of the running program.
enum class OpenPhase {
    Start,
    Work
};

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

KindState& State(DbKind kind)
{
    static KindState shared;
    static KindState personal;
    return kind == DbKind::Shared ? shared : personal;
}

QString ConnectionName(DbKind kind)
{
    return kind == DbKind::Shared ? QStringLiteral("qv_db_shared") : QStringLiteral("qv_db_personal");
}

// A connection whose commit runs aside is that thread's until the commit ends: SQLite's
// connections may change threads, but never be used by two at once.
void WaitForCommitAside(DbKind kind)
{
    if (State(kind).aside)
        State(kind).aside->wait();
}

// Raises the write counters of the tables the transaction wrote, before its COMMIT: a commit that
// fails may still have written part of its work.
void CountCommittedWrites(DbKind kind)
{
    const uint32_t written = State(kind).writtenInTransaction;
    State(kind).writtenInTransaction = 0;
    if (written)
        dbdetail::RaiseWriteCounts(kind, written);
}

QSqlDatabase Connection(DbKind kind)
{
    WaitForCommitAside(kind);
    const QString name = ConnectionName(kind);
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name, false);
    return QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
}

int ErrorNumber(const QSqlError& error)
{
    return DbErrorOf(error).number();
}

// What the user reads of a failure (SqliteErrorText).
QString ErrorDescription(const QSqlError& error)
{
    return DbErrorOf(error).description();
}

bool IsBusy(int number)
{
    // Extended result codes keep the primary code in their low byte.
    const int primary = number & 0xFF;
    return number > 0 && (primary == kSqliteBusy || primary == kSqliteLocked);
}

// A database that cannot be opened is not the caller's to handle: report it in the system message
// box and end the program. Should the end hook return (it does not in the program), throw so that
// nothing goes on with a database that is not there.
[[noreturn]] void FailOpen(int number, const QString& description)
{
    ShowSystemMessage(QStringLiteral("错误号：") + QString::number(number) + "\r\n" + QStringLiteral("错误描述为：") +
                          description,
                      ProgramCaption());
    EndProgram(1);
    throw DbError(number, description);
}

QString DescribeFile(const QString& text, const QString& path)
{
    return text + QStringLiteral("（") + QDir::toNativeSeparators(path) + QStringLiteral("）");
}

// SQLite creates a missing file on open; a URI with mode=rw makes a missing file an error instead,
// so a wrong folder never yields a new empty database. mode=ro opens it for reading only.
QString FileUri(const QString& path, const QString& mode)
{
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    return url.toString(QUrl::FullyEncoded) + QStringLiteral("?mode=") + mode;
}

// SQLite's own handle of an open Qt SQL connection (null when the driver is not SQLite's).
sqlite3* SqliteHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// Whether the prepared statement `q` would write `schema` on a connection that holds only a read
// lock on it (a transaction begun with BEGIN that has read, or a read still under way): SQLite
// refuses the step up to the write lock at once, without its busy wait, while another connection
// writes.
bool HoldsOnlyReadLock(sqlite3* db, const QSqlQuery& q, const QString& schema)
{
    const QVariant handle = q.result() ? q.result()->handle() : QVariant();
    if (qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return false;
    sqlite3_stmt* const stmt = *static_cast<sqlite3_stmt* const*>(handle.constData());
    return stmt && !sqlite3_stmt_readonly(stmt) && sqlite3_txn_state(db, schema.toUtf8().constData()) == SQLITE_TXN_READ;
}

bool OnWindowThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

// How long an opening on the window's thread waits there for another connection's lock before it
// waits aside (a teammate's commit takes a few milliseconds: no loop of events for that).
constexpr int kOpenWaitHereMs = 15;

// Waits until the file at `path` can be read (no other connection keeps it locked), or the busy
// wait has passed, on a connection and a thread of its own while the window's thread answers (its
// input stays queued). Throws the lock's DbError, naming the file, when it stayed locked.
void WaitUntilReadableAside(const QString& path, int busyMs)
{
    const QByteArray file = QFile::encodeName(path);
    int rc = SQLITE_OK;
    QString text;
    WaitAside(
        [&] {
            sqlite3* db = nullptr;
            rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            if (rc == SQLITE_OK) {
                SetBusyWait(db, busyMs);
                rc = sqlite3_exec(db, "PRAGMA query_only=1; SELECT count(*) FROM sqlite_master", nullptr, nullptr,
                                  nullptr);
            }
            if (rc != SQLITE_OK && db) {
                rc = sqlite3_extended_errcode(db);
                text = QString::fromUtf8(sqlite3_errmsg(db));
            }
            sqlite3_close_v2(db);
        },
        AsideWait());
    if (IsBusy(rc))
        throw DbError(rc, DescribeFile(SqliteErrorText(rc, text), path));
}

// The record of the transaction now beginning starts empty.
void StartCommitRecord(DbKind kind, const QSqlDatabase& db)
{
    KindState& state = State(kind);
    sqlite3* const handle = SqliteHandle(db);
    state.written = {};
    state.changesWritten = 0;
    state.changesAtBegin = handle ? sqlite3_total_changes64(handle) : -1;
}

// The record of the transaction that has just committed: none when it changed no row, or when
// the connection changed rows that no session's statement reported (nothing tells which).
std::optional<DbOwnCommit> CommitRecord(DbKind kind, const QSqlDatabase& db)
{
    KindState& state = State(kind);
    sqlite3* const handle = SqliteHandle(db);
    const bool whole = handle && state.changesAtBegin >= 0 && state.changesWritten > 0 &&
                       sqlite3_total_changes64(handle) - state.changesAtBegin == state.changesWritten;
    std::optional<DbOwnCommit> record;
    if (whole)
        record = std::move(state.written);
    state.written = {};
    state.changesWritten = 0;
    state.changesAtBegin = -1;
    return record;
}

// Settings every connection needs: a rollback journal (which works on network folders, unlike a
// write-ahead log) and the first read of the file, which finds a file that is not a database.
std::optional<QSqlError> PrepareConnection(QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")))
        return q.lastError();
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        return q.lastError();
    return std::nullopt;
}

// What an opened file lacks of the format the program relies on: every table and view of the
// schema with every one of its columns (names compare without regard to letter case). Reads only;
// the file is not changed.
struct SchemaCheck {
    QString fault;                   // empty when nothing is missing
    std::optional<QSqlError> error;  // the file could not be read (locked, for example)
};

SchemaCheck CheckSchema(QSqlDatabase& db, DbKind kind)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('table', 'view')")))
        return {{}, q.lastError()};
    QHash<QString, QString> present;  // lower-case name -> "table" or "view"
    while (q.next())
        present.insert(q.value(1).toString().toLower(), q.value(0).toString());
    if (present.isEmpty())
        return {QStringLiteral("数据库文件中没有任何表"), {}};
    // Every column of every table and view in one statement. It fails as a whole when one view no
    // longer fits its tables (or the file is locked): then each table is asked on its own, which
    // names the one that cannot be read.
    std::optional<QHash<QString, QSet<QString>>> allColumns;
    if (q.exec(QStringLiteral("SELECT m.name, p.name FROM sqlite_master AS m, pragma_table_info(m.name) AS p "
                              "WHERE m.type IN ('table', 'view')"))) {
        allColumns.emplace();
        while (q.next())
            (*allColumns)[q.value(0).toString().toLower()].insert(q.value(1).toString().toLower());
        if (q.lastError().isValid())
            allColumns.reset();
    }
    for (const DbTableDef& t : SchemaTables(kind)) {
        const QString name = QString::fromLatin1(t.name);
        const QString expectedType = t.isView ? QStringLiteral("view") : QStringLiteral("table");
        if (present.value(name.toLower()) != expectedType)
            return {(t.isView ? QStringLiteral("缺少视图 ") : QStringLiteral("缺少表 ")) + name, {}};
        if (allColumns) {
            const QSet<QString> columns = allColumns->value(name.toLower());
            for (const QString& column : t.columns)
                if (!columns.contains(column.toLower()))
                    return {name + QStringLiteral(" 缺少列 ") + column, {}};
            continue;
        }
        // The name comes from the schema in code, never from the file.
        if (!q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(name))) {
            if (IsBusy(ErrorNumber(q.lastError())))
                return {{}, q.lastError()};
            // A view whose definition no longer fits its tables.
            return {name + QStringLiteral(" 无法读取：") + ErrorDescription(q.lastError()), {}};
        }
        QSet<QString> columns;
        while (q.next())
            columns.insert(q.value(1).toString().toLower());
        for (const QString& column : t.columns)
            if (!columns.contains(column.toLower()))
                return {name + QStringLiteral(" 缺少列 ") + column, {}};
    }
    return {};
}

// Opens the database of this kind. A file that is missing, no database or (at start) not of the
// program's format is reported and ends the program. A file another connection keeps locked
// longer than the busy timeout ends the program only at start; during work the operation gets a
// DbError (5) to report, and the program goes on.
//
// At start the format is checked through a read-only connection before anything may write: a
// refused file is left exactly as it was, a write-ahead log beside it included (a writing
// connection would merge the log into the file on its change of journal mode, and delete it).
// A file with a rollback journal a crash left behind can only be read by a connection that may
// write, as SQLite restores the file from the journal first; such a file is checked after that.
void OpenConnection(DbKind kind, OpenPhase phase)
{
    ++State(kind).opens;
    const QString path = DbPath(kind);
    if (!QFileInfo(path).isFile())
        FailOpen(kSqliteCantOpen, DescribeFile(QStringLiteral("找不到数据库文件"), path));
    QSqlDatabase db = Connection(kind);
    if (!db.isValid())
        FailOpen(kDbErrorDriver, QStringLiteral("数据库驱动 QSQLITE 不可用"));
    const int busyMs = phase == OpenPhase::Start ? g_busyTimeouts.atStartMs : g_busyTimeouts.atWorkMs;
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyMs));
    auto fail = [&](const QSqlError& e) {
        db.close();
        const int number = ErrorNumber(e);
        if (phase == OpenPhase::Work && IsBusy(number))
            throw DbError(number, DescribeFile(ErrorDescription(e), path));
        FailOpen(number, DescribeFile(ErrorDescription(e), path));
    };
    auto check = [&] {
        const SchemaCheck result = CheckSchema(db, kind);
        if (result.error)
            return result.error;
        if (!result.fault.isEmpty()) {
            db.close();
            FailOpen(kDbErrorBadSchema, DescribeFile(QStringLiteral("数据库文件已损坏：") + result.fault, path));
        }
        return std::optional<QSqlError>();
    };
    bool checked = phase != OpenPhase::Start;
    if (!checked) {
        db.setDatabaseName(FileUri(path, QStringLiteral("ro")));
        if (!db.open())
            fail(db.lastError());
        SetBusyWait(SqliteHandle(db), busyMs);
        if (const auto e = check()) {
            if ((ErrorNumber(*e) & 0xFF) != kSqliteReadOnly)
                fail(*e);
        } else {
            checked = true;
        }
        db.close();
    }
    db.setDatabaseName(FileUri(path, QStringLiteral("rw")));
    if (!db.open())
        fail(db.lastError());
    // During work on the window's thread, a file another connection keeps locked is waited for
    // aside, so that the window answers meanwhile, as it does while a save commits.
    const bool aside = phase == OpenPhase::Work && OnWindowThread();
    SetBusyWait(SqliteHandle(db), aside ? std::min(busyMs, kOpenWaitHereMs) : busyMs);
    std::optional<QSqlError> prepared = PrepareConnection(db);
    if (aside && prepared && IsBusy(ErrorNumber(*prepared))) {
        db.close();
        WaitUntilReadableAside(path, busyMs);
        if (!db.open())
            fail(db.lastError());
        SetBusyWait(SqliteHandle(db), busyMs);
        prepared = PrepareConnection(db);
    }
    SetBusyWait(SqliteHandle(db), busyMs);
    State(kind).busyMs = busyMs;
    if (prepared)
        fail(*prepared);
    if (!checked) {
        if (const auto e = check())
            fail(*e);
    }
}

void CloseConnection(DbKind kind)
{
    WaitForCommitAside(kind);
    if (QSqlDatabase::contains(ConnectionName(kind)))
        QSqlDatabase::database(ConnectionName(kind), false).close();
}

// Writes the file's content through to the disk.
bool FlushToDisk(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    return flushed;
}

// Creates a database file with its tables under a temporary name and renames it when complete.
void CreateDatabaseFile(DbKind kind, const QString& path)
{
    const QString temp = path + ".new-" + QString::number(QCoreApplication::applicationPid());
    QFile::remove(temp);
    const QString connection = QStringLiteral("qv_db_create");
    std::optional<QSqlError> failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(temp);
        if (!db.open()) {
            failure = db.lastError();
        } else {
            QSqlQuery q(db);
            // The new file gets its name only once complete: its content is flushed to the disk
            // once, before the rename, instead of at every step of the commit.
            if (!q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) ||
                !q.exec(QStringLiteral("PRAGMA synchronous=OFF")) || !db.transaction()) {
                failure = q.lastError().isValid() ? q.lastError() : db.lastError();
            } else {
                for (const QString& statement : SchemaCreateStatements(kind)) {
                    if (!q.exec(statement)) {
                        failure = q.lastError();
                        break;
                    }
                }
                if (!failure && !db.commit())
                    failure = db.lastError();
            }
            q = QSqlQuery();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (failure) {
        QFile::remove(temp);
        QFile::remove(temp + "-journal");
        FailOpen(ErrorNumber(*failure), DescribeFile(ErrorDescription(*failure), path));
    }
    if (!FlushToDisk(temp) || !QFile::rename(temp, path)) {
        QFile::remove(temp);
        // Another instance may have created it in the meantime; that file is as good as ours.
        if (!QFileInfo(path).isFile())
            FailOpen(kSqliteCantOpen, DescribeFile(QStringLiteral("无法创建数据库文件"), path));
    }
}

// A failure of a statement on the file of `kind`: a lock names the file, so that the user knows
// which one another workstation keeps locked.
DbError Named(DbKind kind, DbError error)
{
    if (!IsBusy(error.number()))
        return error;
    return DbError(error.number(), DescribeFile(error.description(), DbPath(kind)), error.sql());
}

// The schema name of the file a session attaches (it comes from code, never from outside).
const QString kAttachedSchema = QStringLiteral("attached_file");

// Runs `sql` on a thread of its own while this thread handles its events (see commitAside), and
// answers SQLite's extended result code with its text.
std::pair<int, QString> RunStatementAside(KindState& state, sqlite3* connection, const char* sql, bool userInput)
{
    int rc = SQLITE_OK;
    QString text;
    WaitAside(
        [&] {
            rc = sqlite3_exec(connection, sql, nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) {
                rc = sqlite3_extended_errcode(connection);
                text = QString::fromUtf8(sqlite3_errmsg(connection));
            }
        },
        AsideWait().LettingInput(userInput).Recording(&state.aside));
    return {rc, text};
}

// Whether a statement may run aside on this connection: on the application's own thread.
bool CanRunAside(sqlite3* connection)
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread() && connection;
}

QVariant BindableValue(const QVariant& value)
{
    // A null QString would be stored as Null; texts are stored as "" instead. Pass QVariant() for Null.
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QVariant(QString(""));
    return value;
}

}  // namespace

void SetBusyWait(const QSqlDatabase& db, int timeoutMs)
{
    if (sqlite3* handle = SqliteHandle(db))
        SetBusyWait(handle, timeoutMs);
}

// ---- DbError --------------------------------------------------------------------------------------

DbError::DbError(int number, QString description, QString sql)
    : NumberedError(number, std::move(description)), m_sql(std::move(sql))
{
    SetWhat(QString::number(this->number()) + ": " + this->description());
}

QString DbError::message() const
{
    return FormatErrorMessage(number(), description());
}

// ---- files ----------------------------------------------------------------------------------------

namespace {
// The DatabasePath setting as last handed over; empty: the program folder. Background work (the use
// counters, the catalogue's reads) asks for the path too, so the text is read and set under a lock.
std::mutex g_sharedDbFolderLock;
QString g_sharedDbFolder;
}  // namespace

void SetSharedDbFolder(const QString& databasePath)
{
    const std::lock_guard lock(g_sharedDbFolderLock);
    g_sharedDbFolder = databasePath;
}

QString SharedDbFolder()
{
    const std::lock_guard lock(g_sharedDbFolderLock);
    return g_sharedDbFolder;
}

QString SharedDbPath()
{
    return SharedDbPathFor(SharedDbFolder());
}

QString SharedDbPathFor(const QString& databasePath)
{
    QString folder = databasePath.isEmpty() ? ProgramFolder() : databasePath;
    // A relative folder is taken from the program folder, wherever the program was started from.
    if (QDir::isRelativePath(folder))
        folder = JoinProgramPath(ProgramFolder(), folder);
    return StripTrailingBackslash(folder) + QStringLiteral("/corvix.dll");
}

QString PersonalDbPath()
{
    return StripTrailingBackslash(ProgramFolder()) + QStringLiteral("/personal.dll");
}

QString DbPath(DbKind kind)
{
    return kind == DbKind::Shared ? SharedDbPath() : PersonalDbPath();
}

void EnsureDatabases()
{
    if (!QFileInfo::exists(PersonalDbPath()))
        CreateDatabaseFile(DbKind::Personal, PersonalDbPath());
    if (SharedDbFolder().isEmpty() && !QFileInfo::exists(SharedDbPath()))
        CreateDatabaseFile(DbKind::Shared, SharedDbPath());
    for (DbKind kind : {DbKind::Personal, DbKind::Shared}) {
        if (State(kind).depth > 0)
            continue;  // start-up runs before any operation; an open session is left alone
        OpenConnection(kind, OpenPhase::Start);
        CloseConnection(kind);
    }
}

void SetDbBusyTimeouts(DbBusyTimeouts timeouts)
{
    g_busyTimeouts = timeouts;
}

DbBusyTimeouts CurrentDbBusyTimeouts()
{
    return g_busyTimeouts;
}

// ---- DbSession ------------------------------------------------------------------------------------

DbSession::DbSession(DbKind kind) : m_kind(kind)
{
    KindState& state = State(kind);
    if (state.depth == 0)
        OpenConnection(kind, OpenPhase::Work);
    ++state.depth;
    m_open = true;
}

DbSession::DbSession(DbSession&& other) noexcept
    : m_kind(other.m_kind),
      m_attached(std::exchange(other.m_attached, std::nullopt)),
      m_open(other.m_open),
      m_inTransaction(other.m_inTransaction)
{
    other.m_open = false;
    other.m_inTransaction = false;
}

DbSession::~DbSession()
{
    close();
}

void DbSession::close()
{
    if (!m_open)
        return;
    if (m_inTransaction)
        rollback();
    if (m_attached) {
        // An outer session of this kind goes on with the connection's own file only.
        QSqlQuery(Connection(m_kind)).exec(QStringLiteral("DETACH DATABASE ") + kAttachedSchema);
        m_attached.reset();
    }
    m_open = false;
    KindState& state = State(m_kind);
    if (--state.depth == 0)
        CloseConnection(m_kind);
}

void DbSession::requireOpen(const QString& sql) const
{
    if (!m_open)
        throw DbError(kDbErrorNotOpen, QStringLiteral("数据库连接已关闭"), sql);
}

QSqlQuery DbSession::exec(const QString& sql, const QVariantList& params)
{
    return run(m_kind, sql, params, false);
}

// A statement that writes the tables of `file` (a read names any); with `insertsOneRow`, the
// statement inserts one row, whose id the commit's record names.
QSqlQuery DbSession::run(DbKind file, const QString& sql, const QVariantList& params, bool insertsOneRow)
{
    requireOpen(sql);
    QSqlQuery q(Connection(m_kind));
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw named(DbErrorOf(q.lastError(), sql));
    for (const QVariant& p : params)
        q.addBindValue(BindableValue(p));
    const bool write = !dbdetail::IsReadStatement(sql);
    sqlite3* const handle = write ? SqliteHandle(Connection(m_kind)) : nullptr;
    if (handle && HoldsOnlyReadLock(handle, q, schemaName(file)))
        throw DbError(kDbErrorReadLockOnly, QStringLiteral("写入之前没有取得数据库的写锁"), sql);
    // A write outside a transaction is a commit of its own.
    const bool commitsItself = handle && sqlite3_get_autocommit(handle);
    if (commitsItself)
        dbdetail::BeginOwnCommit(m_kind);
    if (!q.exec()) {
        if (commitsItself)
            dbdetail::EndOwnCommit(m_kind, std::nullopt);
        throw named(DbErrorOf(q.lastError(), sql));
    }
    if (write) {
        if (sql.startsWith(QLatin1String("delete"), Qt::CaseInsensitive)) {
            State(m_kind).categoriesPresent.clear();
            State(file).categoriesPresent.clear();
        }
        const uint32_t tables = dbdetail::WrittenTables(file, sql);
        dbdetail::RaiseWriteCounts(file, tables);
        if (m_inTransaction)
            State(file).writtenInTransaction |= tables;
        if (file != m_kind) {
            // Rows of the attached file are in no record of this file's commits: the commit's
            // count of changed rows then differs from the record's, which leaves the record out.
            if (commitsItself)
                dbdetail::EndOwnCommit(m_kind, std::nullopt);
            return q;
        }
        const int changed = std::max(q.numRowsAffected(), 0);
        DbOwnCommit own;
        DbOwnCommit& into = commitsItself ? own : State(m_kind).written;
        std::optional<qint64> inserted;
        bool numbered = false;
        if (insertsOneRow)
            inserted = q.lastInsertId().toLongLong(&numbered);
        if (changed > 0)
            dbdetail::NoteWrittenRows(into, m_kind, sql, params, numbered ? inserted : std::nullopt);
        if (commitsItself)
            dbdetail::EndOwnCommit(m_kind, changed > 0 ? std::optional<DbOwnCommit>(own) : std::nullopt);
        else if (handle)
            State(m_kind).changesWritten += changed;
    }
    return q;
}

DbError DbSession::named(const DbError& error) const
{
    if (!m_attached || !IsBusy(error.number()))
        return Named(m_kind, error);
    // Either file may be the one locked.
    return DbError(error.number(),
                   error.description() + QStringLiteral("（") + QDir::toNativeSeparators(DbPath(m_kind)) +
                       QStringLiteral("、") + QDir::toNativeSeparators(DbPath(*m_attached)) + QStringLiteral("）"),
                   error.sql());
}

void DbSession::attach(DbKind other)
{
    const QString sql = QStringLiteral("ATTACH DATABASE ? AS ") + kAttachedSchema;
    requireOpen(sql);
    if (other == m_kind || m_attached || m_inTransaction)
        throw DbError(kDbErrorBadName, QStringLiteral("无法同时打开两个数据库"), sql);
    if (!QFileInfo(DbPath(other)).isFile())
        throw DbError(kSqliteCantOpen, DescribeFile(QStringLiteral("找不到数据库文件"), DbPath(other)), sql);
    QSqlQuery q(Connection(m_kind));
    if (!q.prepare(sql))
        throw Named(other, DbErrorOf(q.lastError(), sql));
    q.addBindValue(FileUri(DbPath(other), QStringLiteral("rw")));
    if (!q.exec())
        throw Named(other, DbErrorOf(q.lastError(), sql));
    m_attached = other;
    // A commit over both files is whole only with both in the rollback journal and synchronised.
    // Not through exec(): settings write no table.
    auto setting = [&](const QString& pragma) {
        if (!q.exec(pragma))
            throw named(DbErrorOf(q.lastError(), pragma));
        return q.next() ? q.value(0).toString() : QString();
    };
    for (const QString& schema : {QStringLiteral("main"), kAttachedSchema}) {
        const QString mode = setting(QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(schema));
        if (mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
            throw DbError(kDbErrorBadSchema, QStringLiteral("数据库文件的日志模式无法设为DELETE（%1）").arg(mode), sql);
        if (setting(QStringLiteral("PRAGMA %1.synchronous").arg(schema)) == QLatin1String("0"))
            setting(QStringLiteral("PRAGMA %1.synchronous=FULL").arg(schema));
    }
    q.finish();
}

QString DbSession::schemaName(DbKind file) const
{
    if (file == m_kind)
        return QStringLiteral("main");
    if (m_attached == file)
        return kAttachedSchema;
    throw DbError(kDbErrorBadName, QStringLiteral("数据库未打开：") + DbPath(file));
}

QList<QSqlRecord> DbSession::rows(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = exec(sql, params);
    QList<QSqlRecord> result;
    while (q.next())
        result.append(q.record());
    if (q.lastError().isValid())
        throw Named(m_kind, DbErrorOf(q.lastError(), sql));
    return result;
}

QString DbSession::scalarText(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = exec(sql, params);
    if (!q.next() || q.value(0).isNull())
        return QString("");
    return q.value(0).toString();
}

// True when the write began a transaction of its own for the check (the caller's write then ends
// it); false when the values name no category or the caller's transaction holds the check.
bool DbSession::requireCategories(const QString& table, const DbValues& values)
{
    QList<std::pair<QString, qint64>> named;
    for (const auto& [column, value] : values) {
        const char* category = SchemaCategoryTable(table, column);
        if (!category)
            continue;
        bool ok = false;
        const qint64 id = value.isNull() ? 0 : value.toLongLong(&ok);
        if (!ok || id <= 0)
            throw DbError(kDbErrorNoCategory, kNoCategoryMessage);
        named.append({QString::fromLatin1(category), id});
    }
    if (named.isEmpty())
        return false;
    requireOpen(QStringLiteral("BEGIN IMMEDIATE"));
    sqlite3* const handle = SqliteHandle(Connection(m_kind));
    const bool own = !m_inTransaction && (!handle || sqlite3_get_autocommit(handle) != 0);
    if (own)
        beginWriteTransaction();
    try {
        KindState& state = State(m_kind);
        for (const auto& key : named) {
            if (state.categoriesPresent.contains(key))
                continue;
            if (scalarText(QStringLiteral("select count(0) from ") + dbdetail::QuoteName(key.first) +
                               QStringLiteral(" where id=?"),
                           {key.second})
                    .toLongLong() == 0)
                throw DbError(kDbErrorCategoryGone, kCategoryGoneMessage);
            state.categoriesPresent.insert(key);
        }
    } catch (...) {
        if (own)
            rollback();
        throw;
    }
    return own;
}

template <typename Write>
auto DbSession::writeChecked(const QString& table, const DbValues& values, Write&& write)
{
    const bool own = requireCategories(table, values);
    try {
        auto result = write();
        if (own)
            commit();
        return result;
    } catch (...) {
        if (own && m_inTransaction)
            rollback();
        throw;
    }
}

qint64 DbSession::insertRow(const QString& table, const DbValues& values)
{
    return insertRow(m_kind, table, values);
}

qint64 DbSession::insertRow(DbKind file, const QString& table, const DbValues& values)
{
    const DbTableDef& def = RequireSchemaTable(file, table, false);
    // The session's own file by the table's bare name (as the record of its commits reads it).
    const QString name = file == m_kind ? dbdetail::QuoteName(def.name)
                                        : schemaName(file) + QLatin1Char('.') + dbdetail::QuoteName(def.name);
    QStringList columns;
    QStringList marks;
    QVariantList params;
    for (const auto& [column, value] : values) {
        RequireSchemaColumn(def, column);
        columns << dbdetail::QuoteName(column);
        marks << QStringLiteral("?");
        params << value;
    }
    const QString sql = columns.isEmpty() ? QString("INSERT INTO %1 DEFAULT VALUES").arg(name)
                                          : QString("INSERT INTO %1 (%2) VALUES (%3)")
                                                .arg(name, columns.join(", "), marks.join(", "));
    const auto insert = [&]() -> qint64 {
        QSqlQuery q = run(file, sql, params, true);
        const QVariant id = q.lastInsertId();
        bool ok = false;
        const qlonglong n = id.toLongLong(&ok);
        if (!ok)
            throw DbError(kDbErrorNotNumber, QStringLiteral("无法读取新记录的编号"), sql);
        return n;
    };
    // The categories a row names are checked in this session's own file (an import into the
    // attached one checks its rows itself).
    if (file != m_kind)
        return insert();
    return writeChecked(QString::fromLatin1(def.name), values, insert);
}

int DbSession::updateRow(const QString& table, qint64 id, const DbValues& values)
{
    const DbTableDef& def = RequireSchemaTable(m_kind, table, false);
    RequireSchemaColumn(def, QStringLiteral("id"));
    if (values.isEmpty())
        return 0;
    QStringList sets;
    QVariantList params;
    for (const auto& [column, value] : values) {
        RequireSchemaColumn(def, column);
        sets << dbdetail::QuoteName(column) + QStringLiteral(" = ?");
        params << value;
    }
    params << id;
    const QString sql = QString("UPDATE %1 SET %2 WHERE id = ?").arg(dbdetail::QuoteName(def.name), sets.join(", "));
    return writeChecked(QString::fromLatin1(def.name), values, [&] { return exec(sql, params).numRowsAffected(); });
}

void DbSession::beginTransaction()
{
    requireOpen(QStringLiteral("BEGIN"));
    QSqlDatabase db = Connection(m_kind);
    if (!db.transaction())
        throw named(DbErrorOf(db.lastError(), QStringLiteral("BEGIN")));
    transactionBegun();
}

// What every transaction starts with: no table written yet, an empty record of its commit, and
// no category known to be there (another workstation may have deleted one since).
void DbSession::transactionBegun()
{
    m_inTransaction = true;
    State(m_kind).writtenInTransaction = 0;
    StartCommitRecord(m_kind, Connection(m_kind));
    State(m_kind).categoriesPresent.clear();
    if (m_attached)
        State(*m_attached).writtenInTransaction = 0;
}

void DbSession::beginWriteTransaction()
{
    beginWriteTransactionAside(false);
}

void DbSession::beginWriteTransactionAside(bool userInput)
{
    // Not through exec(): taking a lock writes nothing, so no table's write counter moves.
    const QString sql = QStringLiteral("BEGIN IMMEDIATE");
    requireOpen(sql);
    sqlite3* const connection = SqliteHandle(Connection(m_kind));
    if (!CanRunAside(connection)) {
        QSqlQuery q(Connection(m_kind));
        if (!q.exec(sql))
            throw named(DbErrorOf(q.lastError(), sql));
        transactionBegun();
        return;
    }
    // A teammate's commit holds the file a few milliseconds: waited for here. A longer lock is
    // waited for aside, the rest of the connection's wait.
    KindState& state = State(m_kind);
    SetBusyWait(connection, std::min(state.busyMs, kOpenWaitHereMs));
    int rc = sqlite3_exec(connection, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    SetBusyWait(connection, state.busyMs);
    QString text;
    if (rc != SQLITE_OK) {
        rc = sqlite3_extended_errcode(connection);
        text = QString::fromUtf8(sqlite3_errmsg(connection));
    }
    if (IsBusy(rc))
        std::tie(rc, text) = RunStatementAside(state, connection, "BEGIN IMMEDIATE", userInput);
    if (rc != SQLITE_OK)
        throw named(DbError(rc, SqliteErrorText(rc, text), sql));
    transactionBegun();
}

void DbSession::commit()
{
    requireOpen(QStringLiteral("COMMIT"));
    QSqlDatabase db = Connection(m_kind);
    CountCommittedWrites(m_kind);
    if (m_attached)
        CountCommittedWrites(*m_attached);
    dbdetail::BeginOwnCommit(m_kind);
    const bool committed = db.commit();
    dbdetail::EndOwnCommit(m_kind, committed ? CommitRecord(m_kind, db) : std::nullopt);
    if (!committed)
        throw named(DbErrorOf(db.lastError(), QStringLiteral("COMMIT")));
    m_inTransaction = false;
}

void DbSession::commitAside(bool userInput)
{
    requireOpen(QStringLiteral("COMMIT"));
    QSqlDatabase db = Connection(m_kind);
    sqlite3* const connection = SqliteHandle(db);
    if (!CanRunAside(connection)) {
        commit();
        return;
    }
    CountCommittedWrites(m_kind);
    if (m_attached)
        CountCommittedWrites(*m_attached);
    dbdetail::BeginOwnCommit(m_kind);
    // While the commit runs, state.aside is what Connection() waits on: an event handled meanwhile
    // that commits this kind aside again first waits there until this commit has ended, so two
    // never run at once.
    const auto [rc, text] = RunStatementAside(State(m_kind), connection, "COMMIT", userInput);
    dbdetail::EndOwnCommit(m_kind, rc == SQLITE_OK ? CommitRecord(m_kind, db) : std::nullopt);
    if (rc != SQLITE_OK)
        throw named(DbError(rc, SqliteErrorText(rc, text), QStringLiteral("COMMIT")));
    m_inTransaction = false;
}

void DbSession::rollback()
{
    if (m_open && m_inTransaction)
        Connection(m_kind).rollback();
    m_inTransaction = false;
}

bool IsDatabaseOpen(DbKind kind)
{
    return State(kind).depth > 0 && QSqlDatabase::contains(ConnectionName(kind)) &&
           QSqlDatabase::database(ConnectionName(kind), false).isOpen();
}

int DbOpenCount(DbKind kind)
{
    return State(kind).opens;
}
