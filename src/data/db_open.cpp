// The connections of the database layer: where the files are, opening a file (the start-up check
// of its format, the creation of a missing one at first start, a lock waited for aside), closing
// it, the busy waits, and the layer's error. The sessions and their statements are in
// database.cpp.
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
#include <QSqlQuery>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sqlite3.h>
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

DbBusyTimeouts g_busyTimeouts;

QString ConnectionName(DbKind kind)
{
    return kind == DbKind::Shared ? QStringLiteral("qv_db_shared") : QStringLiteral("qv_db_personal");
}

// A connection whose commit runs aside is that thread's until the commit ends: SQLite's
// connections may change threads, but never be used by two at once.
void WaitForCommitAside(DbKind kind)
{
    if (dbdetail::State(kind).aside)
        dbdetail::State(kind).aside->wait();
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

bool OnWindowThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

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
    if (dbdetail::IsBusy(rc))
        throw DbError(rc, dbdetail::DescribeFile(SqliteErrorText(rc, text), path));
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
            if (dbdetail::IsBusy(ErrorNumber(q.lastError())))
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
        FailOpen(ErrorNumber(*failure), dbdetail::DescribeFile(ErrorDescription(*failure), path));
    }
    if (!FlushToDisk(temp) || !QFile::rename(temp, path)) {
        QFile::remove(temp);
        // Another instance may have created it in the meantime; that file is as good as ours.
        if (!QFileInfo(path).isFile())
            FailOpen(dbdetail::kSqliteCantOpen, dbdetail::DescribeFile(QStringLiteral("无法创建数据库文件"), path));
    }
}

}  // namespace

namespace dbdetail {

KindState& State(DbKind kind)
{
    static KindState shared;
    static KindState personal;
    return kind == DbKind::Shared ? shared : personal;
}

QSqlDatabase Connection(DbKind kind)
{
    WaitForCommitAside(kind);
    const QString name = ConnectionName(kind);
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name, false);
    return QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
}

bool IsBusy(int number)
{
    // Extended result codes keep the primary code in their low byte.
    const int primary = number & 0xFF;
    return number > 0 && (primary == kSqliteBusy || primary == kSqliteLocked);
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

// Adds the log of changed rows (ChangeLogStatements) to a shared file that lacks any part of it,
// in one short write transaction with the connection's busy wait. A file that cannot take it now
// (read-only, or locked past the wait) goes on without it: its readers then read a changed table
// whole, as before the log.
void AddChangeLog(QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool whole = q.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type=? AND name=? AND sql=?"));
    for (const ChangeLogObject& o : ChangeLogObjects()) {
        if (!whole)
            break;
        q.addBindValue(o.type);
        q.addBindValue(o.name);
        q.addBindValue(o.sql);
        whole = q.exec() && q.next() && q.value(0).toInt() == 1;
    }
    q = QSqlQuery(db);
    if (whole || !q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return;
    bool added = true;
    for (const QString& statement : ChangeLogStatements())
        added = added && q.exec(statement);
    if (!added || !q.exec(QStringLiteral("COMMIT")))
        q.exec(QStringLiteral("ROLLBACK"));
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
    // At start a lock is waited for as long as during work (a teammate's commit): a longer one is
    // the start's caller's to wait for, with the user (EnsureDatabases).
    const int busyMs = g_busyTimeouts.atWorkMs;
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyMs));
    auto fail = [&](const QSqlError& e) {
        db.close();
        const int number = ErrorNumber(e);
        if (IsBusy(number))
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
    if (phase == OpenPhase::Start && kind == DbKind::Shared)
        AddChangeLog(db);
}

void CloseConnection(DbKind kind)
{
    WaitForCommitAside(kind);
    if (QSqlDatabase::contains(ConnectionName(kind)))
        QSqlDatabase::database(ConnectionName(kind), false).close();
}

}  // namespace dbdetail

void SetBusyWait(const QSqlDatabase& db, int timeoutMs)
{
    if (sqlite3* handle = dbdetail::SqliteHandle(db))
        SetBusyWait(handle, timeoutMs);
}

// ---- DbError --------------------------------------------------------------------------------------

DbError::DbError(int number, QString description, QString sql)
    : NumberedError(number, std::move(description)), m_sql(std::move(sql))
{
    SetWhat(QString::number(this->number()) + ": " + this->description());
}

DbError DbError::ReadOnlyFile(int number, const QString& files, QString sql)
{
    constexpr int kReadOnlyFolder = kSqliteReadOnly | (6 << 8);  // SQLITE_READONLY_DIRECTORY
    const QString text = number == kReadOnlyFolder ? QStringLiteral("数据库文件所在的文件夹是只读的，无法写入")
                                                   : QStringLiteral("数据库文件是只读的，无法写入");
    DbError error(number, text + QStringLiteral("（") + files + QStringLiteral("）"), std::move(sql));
    error.SetStandsAlone();
    return error;
}

QString DbError::message() const
{
    if (standsAlone())
        return description();
    return FormatErrorMessage(number(), description());
}

bool IsReadOnlyDbError(int number)
{
    constexpr int kMoved = kSqliteReadOnly | (4 << 8);  // SQLITE_READONLY_DBMOVED
    return number > 0 && (number & 0xFF) == kSqliteReadOnly && number != kMoved;
}

bool UseCounterSkipped(const DbError& error)
{
    if (!IsReadOnlyDbError(error.number()))
        return false;
    static std::atomic_flag noted;
    if (!noted.test_and_set())
        std::fprintf(stderr, "%s\n",
                     (QStringLiteral("使用次数未记录：") + error.description()).toUtf8().constData());
    return true;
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

std::optional<DbKind> EnsureDatabases(FolderStart start)
{
    // A folder that holds a database has started before, whatever the caller knows of it.
    const bool firstStart = start == FolderStart::First && !QFileInfo::exists(PersonalDbPath());
    if (!QFileInfo::exists(PersonalDbPath()))
        CreateDatabaseFile(DbKind::Personal, PersonalDbPath());
    if (firstStart && SharedDbFolder().isEmpty() && !QFileInfo::exists(SharedDbPath()))
        CreateDatabaseFile(DbKind::Shared, SharedDbPath());
    for (DbKind kind : {DbKind::Personal, DbKind::Shared}) {
        if (dbdetail::State(kind).depth > 0)
            continue;  // start-up runs before any operation; an open session is left alone
        try {
            dbdetail::OpenConnection(kind, dbdetail::OpenPhase::Start);
        } catch (const DbError& e) {
            if (!dbdetail::IsBusy(e.number()))
                throw;
            return kind;
        }
        dbdetail::CloseConnection(kind);
    }
    return std::nullopt;
}

bool DbFileFreeNow(DbKind kind, int busyMs)
{
    const QByteArray file = QFile::encodeName(DbPath(kind));
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        SetBusyWait(db, busyMs);
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            rc = sqlite3_extended_errcode(db);
    }
    sqlite3_close_v2(db);
    return !dbdetail::IsBusy(rc);
}

void SetDbBusyTimeouts(DbBusyTimeouts timeouts)
{
    g_busyTimeouts = timeouts;
}

DbBusyTimeouts CurrentDbBusyTimeouts()
{
    return g_busyTimeouts;
}

bool IsDatabaseOpen(DbKind kind)
{
    return dbdetail::State(kind).depth > 0 && QSqlDatabase::contains(ConnectionName(kind)) &&
           QSqlDatabase::database(ConnectionName(kind), false).isOpen();
}

int DbOpenCount(DbKind kind)
{
    return dbdetail::State(kind).opens;
}

