// The sessions of the database layer: the scoped sessions and their statements, the transactions
// (their write lock taken first, waited for aside; their commits, aside too), the check of the
// categories a written row names, and the file attached for a write over both. The connections
// they work on are opened in db_open.cpp; the one-statement procedures are in db_procedures.cpp,
// the write counters in db_write_counters.cpp and the SQL text helpers in db_sql_text.cpp.
#include "data/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QThread>
#include <algorithm>
#include <future>
#include <optional>
#include <sqlite3.h>
#include <tuple>
#include <utility>

#include "app/wait_aside.h"
#include "data/busy_wait.h"
#include "data/db_internal.h"
#include "data/db_schema.h"
#include "data/sqlite_error_text.h"

namespace {

// Raises the write counters of the tables the transaction wrote, before its COMMIT: a commit that
// fails may still have written part of its work.
void CountCommittedWrites(DbKind kind)
{
    const uint32_t written = dbdetail::State(kind).writtenInTransaction;
    dbdetail::State(kind).writtenInTransaction = 0;
    if (written)
        dbdetail::RaiseWriteCounts(kind, written);
}

// Whether the prepared statement `q` would write `schema` on a connection that holds only a read
// lock on it (a transaction begun with BEGIN that has read, or a read still under way): SQLite
// refuses the step up to the write lock at once, without its busy wait, while another connection
// writes. A file this connection may only read is left to SQLite, which names that cause (its
// write transactions are read transactions, BEGIN IMMEDIATE's too).
bool HoldsOnlyReadLock(sqlite3* db, const QSqlQuery& q, const QString& schema)
{
    const QVariant handle = q.result() ? q.result()->handle() : QVariant();
    if (qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return false;
    sqlite3_stmt* const stmt = *static_cast<sqlite3_stmt* const*>(handle.constData());
    const QByteArray name = schema.toUtf8();
    return stmt && !sqlite3_stmt_readonly(stmt) && sqlite3_db_readonly(db, name.constData()) == 0 &&
           sqlite3_txn_state(db, name.constData()) == SQLITE_TXN_READ;
}

// The record of the transaction now beginning starts empty.
void StartCommitRecord(DbKind kind, const QSqlDatabase& db)
{
    dbdetail::KindState& state = dbdetail::State(kind);
    sqlite3* const handle = dbdetail::SqliteHandle(db);
    state.written = {};
    state.changesWritten = 0;
    state.changesAtBegin = handle ? sqlite3_total_changes64(handle) : -1;
}

// The record of the transaction that has just committed: none when it changed no row, or when
// the connection changed rows that no session's statement reported (nothing tells which).
std::optional<DbOwnCommit> CommitRecord(DbKind kind, const QSqlDatabase& db)
{
    dbdetail::KindState& state = dbdetail::State(kind);
    sqlite3* const handle = dbdetail::SqliteHandle(db);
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

// A failure of a statement on the file of `kind`: a lock names the file, so that the user knows
// which one another workstation keeps locked.
DbError Named(DbKind kind, DbError error)
{
    if (IsReadOnlyDbError(error.number()))
        return DbError::ReadOnlyFile(error.number(), QDir::toNativeSeparators(DbPath(kind)), error.sql());
    if (!dbdetail::IsBusy(error.number()))
        return error;
    return DbError(error.number(), dbdetail::DescribeFile(error.description(), DbPath(kind)), error.sql());
}

// The schema name of the file a session attaches (it comes from code, never from outside).
const QString kAttachedSchema = QStringLiteral("attached_file");

// Runs `sql` on a thread of its own while this thread handles its events (see commitAside), and
// answers SQLite's extended result code with its text.
std::pair<int, QString> RunStatementAside(dbdetail::KindState& state, sqlite3* connection, const char* sql, bool userInput)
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

// ---- DbSession ------------------------------------------------------------------------------------

DbSession::DbSession(DbKind kind) : m_kind(kind)
{
    dbdetail::KindState& state = dbdetail::State(kind);
    if (state.depth == 0)
        dbdetail::OpenConnection(kind, dbdetail::OpenPhase::Work);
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
        QSqlQuery(dbdetail::Connection(m_kind)).exec(QStringLiteral("DETACH DATABASE ") + kAttachedSchema);
        m_attached.reset();
    }
    m_open = false;
    dbdetail::KindState& state = dbdetail::State(m_kind);
    if (--state.depth == 0)
        dbdetail::CloseConnection(m_kind);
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
    QSqlQuery q(dbdetail::Connection(m_kind));
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw named(DbErrorOf(q.lastError(), sql));
    for (const QVariant& p : params)
        q.addBindValue(BindableValue(p));
    const bool write = !dbdetail::IsReadStatement(sql);
    sqlite3* const handle = write ? dbdetail::SqliteHandle(dbdetail::Connection(m_kind)) : nullptr;
    if (handle && HoldsOnlyReadLock(handle, q, schemaName(file)))
        throw DbError(kDbErrorReadLockOnly, QStringLiteral("写入之前没有取得数据库的写锁"), sql);
    // A write outside a transaction is a commit of its own.
    const bool commitsItself = handle && sqlite3_get_autocommit(handle);
    if (commitsItself)
        dbdetail::BeginOwnCommit(m_kind);
    // The rows the statement changed, those its triggers changed included (the shared file's log
    // of changed rows): what the connection's count of changes moves by for it.
    const qint64 changesBefore = handle ? sqlite3_total_changes64(handle) : 0;
    if (!q.exec()) {
        if (commitsItself)
            dbdetail::EndOwnCommit(m_kind, std::nullopt);
        throw named(DbErrorOf(q.lastError(), sql));
    }
    if (write) {
        if (sql.startsWith(QLatin1String("delete"), Qt::CaseInsensitive)) {
            dbdetail::State(m_kind).categoriesPresent.clear();
            dbdetail::State(file).categoriesPresent.clear();
        }
        const uint32_t tables = dbdetail::WrittenTables(file, sql);
        dbdetail::RaiseWriteCounts(file, tables);
        if (m_inTransaction)
            dbdetail::State(file).writtenInTransaction |= tables;
        if (file != m_kind) {
            // Rows of the attached file are in no record of this file's commits: the commit's
            // count of changed rows then differs from the record's, which leaves the record out.
            if (commitsItself)
                dbdetail::EndOwnCommit(m_kind, std::nullopt);
            return q;
        }
        const int changed = std::max(q.numRowsAffected(), 0);
        DbOwnCommit own;
        DbOwnCommit& into = commitsItself ? own : dbdetail::State(m_kind).written;
        std::optional<qint64> inserted;
        bool numbered = false;
        if (insertsOneRow)
            inserted = q.lastInsertId().toLongLong(&numbered);
        if (changed > 0)
            dbdetail::NoteWrittenRows(into, m_kind, sql, params, numbered ? inserted : std::nullopt);
        if (commitsItself)
            dbdetail::EndOwnCommit(m_kind, changed > 0 ? std::optional<DbOwnCommit>(own) : std::nullopt);
        else if (handle)
            dbdetail::State(m_kind).changesWritten += sqlite3_total_changes64(handle) - changesBefore;
    }
    return q;
}

DbError DbSession::named(const DbError& error) const
{
    const bool readOnly = IsReadOnlyDbError(error.number());
    if (!m_attached || (!readOnly && !dbdetail::IsBusy(error.number())))
        return Named(m_kind, error);
    // Either file may be the one locked, or the one that may only be read.
    const QString files =
        QDir::toNativeSeparators(DbPath(m_kind)) + QStringLiteral("、") + QDir::toNativeSeparators(DbPath(*m_attached));
    if (readOnly)
        return DbError::ReadOnlyFile(error.number(), files, error.sql());
    return DbError(error.number(), error.description() + QStringLiteral("（") + files + QStringLiteral("）"),
                   error.sql());
}

void DbSession::attach(DbKind other)
{
    const QString sql = QStringLiteral("ATTACH DATABASE ? AS ") + kAttachedSchema;
    requireOpen(sql);
    if (other == m_kind || m_attached || m_inTransaction)
        throw DbError(kDbErrorBadName, QStringLiteral("无法同时打开两个数据库"), sql);
    if (!QFileInfo(DbPath(other)).isFile())
        throw DbError(dbdetail::kSqliteCantOpen, dbdetail::DescribeFile(QStringLiteral("找不到数据库文件"), DbPath(other)), sql);
    QSqlQuery q(dbdetail::Connection(m_kind));
    if (!q.prepare(sql))
        throw Named(other, DbErrorOf(q.lastError(), sql));
    q.addBindValue(dbdetail::FileUri(DbPath(other), QStringLiteral("rw")));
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
    sqlite3* const handle = dbdetail::SqliteHandle(dbdetail::Connection(m_kind));
    const bool own = !m_inTransaction && (!handle || sqlite3_get_autocommit(handle) != 0);
    if (own)
        beginWriteTransaction();
    try {
        dbdetail::KindState& state = dbdetail::State(m_kind);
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
    QSqlDatabase db = dbdetail::Connection(m_kind);
    if (!db.transaction())
        throw named(DbErrorOf(db.lastError(), QStringLiteral("BEGIN")));
    transactionBegun();
}

// What every transaction starts with: no table written yet, an empty record of its commit, and
// no category known to be there (another workstation may have deleted one since).
void DbSession::transactionBegun()
{
    m_inTransaction = true;
    dbdetail::State(m_kind).writtenInTransaction = 0;
    StartCommitRecord(m_kind, dbdetail::Connection(m_kind));
    dbdetail::State(m_kind).categoriesPresent.clear();
    if (m_attached)
        dbdetail::State(*m_attached).writtenInTransaction = 0;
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
    sqlite3* const connection = dbdetail::SqliteHandle(dbdetail::Connection(m_kind));
    if (!CanRunAside(connection)) {
        QSqlQuery q(dbdetail::Connection(m_kind));
        if (!q.exec(sql))
            throw named(DbErrorOf(q.lastError(), sql));
        transactionBegun();
        return;
    }
    // A teammate's commit holds the file a few milliseconds: waited for here. A longer lock is
    // waited for aside, the rest of the connection's wait.
    dbdetail::KindState& state = dbdetail::State(m_kind);
    SetBusyWait(connection, std::min(state.busyMs, dbdetail::kOpenWaitHereMs));
    int rc = sqlite3_exec(connection, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    SetBusyWait(connection, state.busyMs);
    QString text;
    if (rc != SQLITE_OK) {
        rc = sqlite3_extended_errcode(connection);
        text = QString::fromUtf8(sqlite3_errmsg(connection));
    }
    if (dbdetail::IsBusy(rc))
        std::tie(rc, text) = RunStatementAside(state, connection, "BEGIN IMMEDIATE", userInput);
    if (rc != SQLITE_OK)
        throw named(DbError(rc, SqliteErrorText(rc, text), sql));
    transactionBegun();
}

void DbSession::commit()
{
    requireOpen(QStringLiteral("COMMIT"));
    QSqlDatabase db = dbdetail::Connection(m_kind);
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
    QSqlDatabase db = dbdetail::Connection(m_kind);
    sqlite3* const connection = dbdetail::SqliteHandle(db);
    if (!CanRunAside(connection)) {
        commit();
        return;
    }
    CountCommittedWrites(m_kind);
    if (m_attached)
        CountCommittedWrites(*m_attached);
    dbdetail::BeginOwnCommit(m_kind);
    // While the commit runs, state.aside is what dbdetail::Connection() waits on: an event handled meanwhile
    // that commits this kind aside again first waits there until this commit has ended, so two
    // never run at once.
    const auto [rc, text] = RunStatementAside(dbdetail::State(m_kind), connection, "COMMIT", userInput);
    dbdetail::EndOwnCommit(m_kind, rc == SQLITE_OK ? CommitRecord(m_kind, db) : std::nullopt);
    if (rc != SQLITE_OK)
        throw named(DbError(rc, SqliteErrorText(rc, text), QStringLiteral("COMMIT")));
    m_inTransaction = false;
}

void DbSession::rollback()
{
    if (m_open && m_inTransaction)
        dbdetail::Connection(m_kind).rollback();
    m_inTransaction = false;
}
