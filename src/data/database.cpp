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
#include <QUrl>
#include <atomic>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

#include "app/file_utils.h"
#include "app/globals.h"
#include "app/messages.h"
#include "app/paths.h"
#include "app/system_hooks.h"
#include "app/typed_settings.h"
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
    uint32_t writtenInTransaction = 0;  // tables (bits of WrittenTables) written since BEGIN
};

KindState& State(DbKind kind)
{
    static KindState shared;
    static KindState personal;
    return kind == DbKind::Shared ? shared : personal;
}

// ---- counters of our own writes ----
// One counter per file and one per table of the schema (by its place in SchemaTables). Atomic:
// the use counters are written off the user-interface thread.
constexpr int kMaxCountedTables = 32;

struct WriteCounters {
    std::atomic<uint64_t> file{0};
    std::atomic<uint64_t> table[kMaxCountedTables];
};

WriteCounters& Counters(DbKind kind)
{
    static WriteCounters shared;
    static WriteCounters personal;
    return kind == DbKind::Shared ? shared : personal;
}

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The tables of the file that a statement names as a word (letter case ignored), as bits of their
// places in SchemaTables; every table when it names none (a statement we cannot place).
uint32_t WrittenTables(DbKind kind, const QString& sql)
{
    const QList<DbTableDef>& tables = SchemaTables(kind);
    uint32_t mask = 0;
    uint32_t all = 0;
    for (int i = 0; i < tables.size() && i < kMaxCountedTables; ++i) {
        if (tables[i].isView)
            continue;
        all |= 1u << i;
        const QLatin1String name(tables[i].name);
        for (qsizetype at = sql.indexOf(name, 0, Qt::CaseInsensitive); at >= 0;
             at = sql.indexOf(name, at + 1, Qt::CaseInsensitive)) {
            const qsizetype end = at + name.size();
            if ((at == 0 || !IsWordChar(sql[at - 1])) && (end >= sql.size() || !IsWordChar(sql[end]))) {
                mask |= 1u << i;
                break;
            }
        }
    }
    return mask ? mask : all;
}

void RaiseWriteCounts(DbKind kind, uint32_t tables)
{
    WriteCounters& c = Counters(kind);
    for (int i = 0; i < kMaxCountedTables; ++i)
        if (tables & (1u << i))
            c.table[i].fetch_add(1, std::memory_order_release);
    c.file.fetch_add(1, std::memory_order_release);
}

// A statement that only reads: one that starts with SELECT (anything else counts as a write).
bool IsReadStatement(const QString& sql)
{
    return QStringView(sql).trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive);
}

QString ConnectionName(DbKind kind)
{
    return kind == DbKind::Shared ? QStringLiteral("qv_db_shared") : QStringLiteral("qv_db_personal");
}

QSqlDatabase Connection(DbKind kind)
{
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
    if (auto e = PrepareConnection(db))
        fail(*e);
    if (!checked) {
        if (const auto e = check())
            fail(*e);
    }
}

void CloseConnection(DbKind kind)
{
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

QVariant BindableValue(const QVariant& value)
{
    // A null QString would be stored as Null; texts are stored as "" instead. Pass QVariant() for Null.
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QVariant(QString(""));
    return value;
}

QString QuoteName(const QString& name)
{
    return '"' + name + '"';
}

std::optional<QByteArray> ReadBlob(DbKind kind, const QString& table, const QString& column, qint64 id)
{
    const DbTableDef& def = RequireSchemaTable(kind, table);
    RequireSchemaColumn(def, column);
    DbSession session(kind);
    QSqlQuery q =
        session.exec(QString("SELECT %1 FROM %2 WHERE id = ?").arg(QuoteName(column), QuoteName(def.name)), {id});
    if (!q.next() || q.value(0).isNull())
        return std::nullopt;
    return q.value(0).toByteArray();
}

bool HasBlob(DbKind kind, const QString& table, const QString& column, qint64 id)
{
    const DbTableDef& def = RequireSchemaTable(kind, table);
    RequireSchemaColumn(def, column);
    DbSession session(kind);
    QSqlQuery q = session.exec(
        QString("SELECT %1 IS NOT NULL FROM %2 WHERE id = ?").arg(QuoteName(column), QuoteName(def.name)), {id});
    return q.next() && q.value(0).toInt() == 1;
}

int32_t ReadCount(DbKind kind, const QString& sql, const QVariantList& params)
{
    DbSession session(kind);
    QSqlQuery q = session.exec(sql, params);
    if (!q.next())
        throw DbError(kDbErrorNoRow, QStringLiteral("查询没有返回记录"), sql);
    const QVariant v = q.value(0);
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (v.isNull() || !ok || n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
        throw DbError(kDbErrorNotNumber, QStringLiteral("计数不是整数：") + v.toString(), sql);
    return static_cast<int32_t>(n);
}

}  // namespace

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
const Settings* g_dbSettings = nullptr;  // the program's settings; null until handed in
}  // namespace

void UseDbSettings(const Settings* settings)
{
    g_dbSettings = settings;
}

const Settings* DbSettingsInUse()
{
    return g_dbSettings;
}

const Settings& DbSettings()
{
    static const Settings none;
    return g_dbSettings ? *g_dbSettings : none;
}

QString SharedDbPath()
{
    return SharedDbPathFor(DbSettings().Text(SettingKey::DatabasePath));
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
    if (DbSettings().Text(SettingKey::DatabasePath).isEmpty() && !QFileInfo::exists(SharedDbPath()))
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
    : m_kind(other.m_kind), m_open(other.m_open), m_inTransaction(other.m_inTransaction)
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
    requireOpen(sql);
    QSqlQuery q(Connection(m_kind));
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbErrorOf(q.lastError(), sql);
    for (const QVariant& p : params)
        q.addBindValue(BindableValue(p));
    if (!q.exec())
        throw DbErrorOf(q.lastError(), sql);
    if (!IsReadStatement(sql)) {
        const uint32_t tables = WrittenTables(m_kind, sql);
        RaiseWriteCounts(m_kind, tables);
        if (m_inTransaction)
            State(m_kind).writtenInTransaction |= tables;
    }
    return q;
}

QList<QSqlRecord> DbSession::rows(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = exec(sql, params);
    QList<QSqlRecord> result;
    while (q.next())
        result.append(q.record());
    if (q.lastError().isValid())
        throw DbErrorOf(q.lastError(), sql);
    return result;
}

QString DbSession::scalarText(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = exec(sql, params);
    if (!q.next() || q.value(0).isNull())
        return QString("");
    return q.value(0).toString();
}

qint64 DbSession::insertRow(const QString& table, const DbValues& values)
{
    const DbTableDef& def = RequireSchemaTable(m_kind, table, false);
    QStringList columns;
    QStringList marks;
    QVariantList params;
    for (const auto& [column, value] : values) {
        RequireSchemaColumn(def, column);
        columns << QuoteName(column);
        marks << QStringLiteral("?");
        params << value;
    }
    const QString sql =
        columns.isEmpty()
            ? QString("INSERT INTO %1 DEFAULT VALUES").arg(QuoteName(def.name))
            : QString("INSERT INTO %1 (%2) VALUES (%3)").arg(QuoteName(def.name), columns.join(", "), marks.join(", "));
    QSqlQuery q = exec(sql, params);
    const QVariant id = q.lastInsertId();
    bool ok = false;
    const qlonglong n = id.toLongLong(&ok);
    if (!ok)
        throw DbError(kDbErrorNotNumber, QStringLiteral("无法读取新记录的编号"), sql);
    return n;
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
        sets << QuoteName(column) + QStringLiteral(" = ?");
        params << value;
    }
    params << id;
    const QString sql = QString("UPDATE %1 SET %2 WHERE id = ?").arg(QuoteName(def.name), sets.join(", "));
    return exec(sql, params).numRowsAffected();
}

void DbSession::beginTransaction()
{
    requireOpen(QStringLiteral("BEGIN"));
    QSqlDatabase db = Connection(m_kind);
    if (!db.transaction())
        throw DbErrorOf(db.lastError(), QStringLiteral("BEGIN"));
    m_inTransaction = true;
    State(m_kind).writtenInTransaction = 0;
}

void DbSession::beginWriteTransaction()
{
    // Not through exec(): taking a lock writes nothing, so no table's write counter moves.
    const QString sql = QStringLiteral("BEGIN IMMEDIATE");
    requireOpen(sql);
    QSqlQuery q(Connection(m_kind));
    if (!q.exec(sql))
        throw DbErrorOf(q.lastError(), sql);
    m_inTransaction = true;
    State(m_kind).writtenInTransaction = 0;
}

void DbSession::commit()
{
    requireOpen(QStringLiteral("COMMIT"));
    QSqlDatabase db = Connection(m_kind);
    const uint32_t written = State(m_kind).writtenInTransaction;
    State(m_kind).writtenInTransaction = 0;
    // Counted before the check: a commit that fails may still have written part of its work.
    if (written)
        RaiseWriteCounts(m_kind, written);
    if (!db.commit())
        throw DbErrorOf(db.lastError(), QStringLiteral("COMMIT"));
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

// ---- counters of our own writes ---------------------------------------------------------------------

uint64_t DbWriteCount(DbKind kind)
{
    return Counters(kind).file.load(std::memory_order_acquire);
}

uint64_t DbTableWriteCount(DbKind kind, const QString& table)
{
    const QList<DbTableDef>& tables = SchemaTables(kind);
    for (int i = 0; i < tables.size() && i < kMaxCountedTables; ++i)
        if (!tables[i].isView && table.compare(QLatin1String(tables[i].name), Qt::CaseInsensitive) == 0)
            return Counters(kind).table[i].load(std::memory_order_acquire);
    return DbWriteCount(kind);
}

void CountDbWrite(DbKind kind, const QString& sql)
{
    RaiseWriteCounts(kind, WrittenTables(kind, sql));
}

// ---- procedures -----------------------------------------------------------------------------------

DbSession OpenSharedDb()
{
    return DbSession(DbKind::Shared);
}

DbSession OpenPersonalDb()
{
    return DbSession(DbKind::Personal);
}

void CloseDb(DbSession& session)
{
    session.close();
}

int ExecuteSql(DbKind kind, const QString& sql, const QVariantList& params)
{
    DbSession session(kind);
    return session.exec(sql, params).numRowsAffected();
}

int ExecuteSharedSql(const QString& sql, const QVariantList& params)
{
    return ExecuteSql(DbKind::Shared, sql, params);
}

int ExecutePersonalSql(const QString& sql, const QVariantList& params)
{
    return ExecuteSql(DbKind::Personal, sql, params);
}

QString ExecuteScalarText(DbSession& session, const QString& sql, const QVariantList& params)
{
    return session.scalarText(sql, params);
}

int32_t CountShared(const QString& sql, const QVariantList& params)
{
    return ReadCount(DbKind::Shared, sql, params);
}

int32_t CountPersonal(const QString& sql, const QVariantList& params)
{
    return ReadCount(DbKind::Personal, sql, params);
}

QString QueryStringShared(const QString& sql, const QVariantList& params)
{
    DbSession session(DbKind::Shared);
    QSqlQuery q = session.exec(sql, params);
    if (!q.next())
        throw DbError(kDbErrorNoRow, QStringLiteral("查询没有返回记录"), sql);
    return q.value(0).isNull() ? QString("") : q.value(0).toString();
}

QList<QSqlRecord> QueryRows(DbKind kind, const QString& sql, const QVariantList& params)
{
    DbSession session(kind);
    return session.rows(sql, params);
}

QList<QSqlRecord> QueryRowsShared(const QString& sql, const QVariantList& params)
{
    return QueryRows(DbKind::Shared, sql, params);
}

QList<QSqlRecord> QueryRowsPersonal(const QString& sql, const QVariantList& params)
{
    return QueryRows(DbKind::Personal, sql, params);
}

qint64 InsertRowShared(const QString& table, const DbValues& values)
{
    DbSession session(DbKind::Shared);
    return session.insertRow(table, values);
}

qint64 InsertRowPersonal(const QString& table, const DbValues& values)
{
    DbSession session(DbKind::Personal);
    return session.insertRow(table, values);
}

int UpdateRowShared(const QString& table, qint64 id, const DbValues& values)
{
    DbSession session(DbKind::Shared);
    return session.updateRow(table, id, values);
}

int UpdateRowPersonal(const QString& table, qint64 id, const DbValues& values)
{
    DbSession session(DbKind::Personal);
    return session.updateRow(table, id, values);
}

std::optional<QByteArray> GetPictureShared(const QString& table, qint64 id)
{
    return ReadBlob(DbKind::Shared, table, QStringLiteral("pic"), id);
}

std::optional<QByteArray> GetPicturePersonal(const QString& table, qint64 id)
{
    return ReadBlob(DbKind::Personal, table, QStringLiteral("pic"), id);
}

std::optional<QByteArray> GetStoredFileShared(const QString& table, qint64 id)
{
    return ReadBlob(DbKind::Shared, table, QStringLiteral("file"), id);
}

bool HasPictureShared(const QString& table, qint64 id)
{
    return HasBlob(DbKind::Shared, table, QStringLiteral("pic"), id);
}

bool HasPicturePersonal(const QString& table, qint64 id)
{
    return HasBlob(DbKind::Personal, table, QStringLiteral("pic"), id);
}

QString AppendOrderBy(const QString& sql, const QString& serialColumn)
{
    static const QStringList serialColumns{"serialnum", "typeserialnum", "bigserialnum", "littleserialnum",
                                           "commonserialnum"};
    if (!serialColumns.contains(serialColumn, Qt::CaseInsensitive))
        throw DbError(kDbErrorBadName, QStringLiteral("未知的排序列：") + serialColumn, sql);
    switch (DbSettings().Order()) {
    case Settings::SortOrder::IdDescending: return sql + " order by id desc";
    case Settings::SortOrder::LastUsedFirst: return sql + " order by usetime desc";
    case Settings::SortOrder::Custom: return sql + " order by " + serialColumn + " asc";
    case Settings::SortOrder::IdAscending: break;
    }
    return sql + " order by id asc";
}

namespace {

// A column name, bare or qualified by its table: ASCII letters, digits and "_", not starting with
// a digit, at most one "." between two such names. Checked by hand: a regular expression here
// would compile and load its engine on the first search of every process.
bool IsColumnName(const QString& column)
{
    int dots = 0;
    bool atStart = true;
    for (const QChar ch : column) {
        const char16_t c = ch.unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        if (c == u'.') {
            if (atStart || ++dots > 1)
                return false;
            atStart = true;
        } else if (letter || (!atStart && c >= u'0' && c <= u'9')) {
            atStart = false;
        } else {
            return false;
        }
    }
    return !atStart;
}

}  // namespace

QString LikeContains(const QString& column)
{
    if (!IsColumnName(column))
        throw DbError(kDbErrorBadName, QStringLiteral("未知的列名：") + column);
    return column + QStringLiteral(" like '%' || ? || '%' escape '\\'");
}

BoundStatement NameSearchStatement(const QString& select, const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {AppendOrderBy(select, QStringLiteral("serialnum")), {}};
    return {AppendOrderBy(select + QStringLiteral(" where ") + LikeContains(QStringLiteral("name")),
                          QStringLiteral("serialnum")),
            {EscapeLikeText(trimmed)}};
}

QString EscapeLikeText(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == '\\' || c == '%' || c == '_')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}
