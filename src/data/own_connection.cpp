#include "data/own_connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QVariant>
#include <QThread>
#include <QElapsedTimer>
#include <algorithm>
#include <limits>
#include <functional>
#include <vector>
#include <sqlite3.h>

#include "app/wait_aside.h"
#include "data/busy_wait.h"
#include "data/db_internal.h"
#include "data/db_schema.h"
#include "data/sqlite_error_text.h"

namespace {

constexpr int kCantOpen = SQLITE_CANTOPEN;

QString Described(const QString& text, const QString& path)
{
    return text + QStringLiteral("（") + QDir::toNativeSeparators(path) + QStringLiteral("）");
}

DbError ErrorOf(sqlite3* db, const QString& path, const QString& sql = {})
{
    const int code = db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
    const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    if (IsReadOnlyDbError(code))
        return DbError::ReadOnlyFile(code, QDir::toNativeSeparators(path), sql);
    return DbError(code, Described(SqliteErrorText(code, text), path), sql);
}

QString Quoted(const char* name)
{
    return QLatin1Char('"') + QString::fromLatin1(name) + QLatin1Char('"');
}

// Opens the file with these flags (never creating it) and sets the busy wait; nullptr with *error
// set on failure.
sqlite3* OpenFile(const QByteArray& path, int flags, int busyMs, std::optional<DbError>* error)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        *error = ErrorOf(db, QFile::decodeName(path));
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    SetBusyWait(db, busyMs);
    return db;
}

}  // namespace

// ---- StoredBlob -------------------------------------------------------------------------------

StoredBlob::StoredBlob(sqlite3* db, sqlite3_blob* blob, qint64 size, QString path, bool ownsConnection)
    : m_db(db), m_blob(blob), m_size(size), m_path(std::move(path)), m_ownsConnection(ownsConnection)
{}

StoredBlob::StoredBlob(StoredBlob&& other) noexcept
    : m_db(other.m_db), m_blob(other.m_blob), m_size(other.m_size), m_path(std::move(other.m_path)),
      m_ownsConnection(other.m_ownsConnection)
{
    other.m_db = nullptr;
    other.m_blob = nullptr;
    other.m_size = 0;
}

StoredBlob::~StoredBlob()
{
    release();
}

void StoredBlob::release()
{
    if (m_blob)
        sqlite3_blob_close(m_blob);
    m_blob = nullptr;
    if (m_db && m_ownsConnection)
        sqlite3_close_v2(m_db);  // ends the read transaction
    else if (m_db)
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    m_db = nullptr;
}

std::optional<StoredBlob> StoredBlob::Open(DbKind kind, const QString& table, const QString& column, qint64 id,
                                           int busyMs)
{
    const DbTableDef& def = RequireSchemaTable(kind, table, false);
    // The column's name as the schema spells it: the names below come from code only.
    const QString columnName = RequireSchemaColumn(def, column);
    const QString path = QFileInfo(DbPath(kind)).absoluteFilePath();
    if (!QFileInfo(path).isFile())
        throw DbError(kCantOpen, Described(QStringLiteral("找不到数据库文件"), path));
    std::optional<DbError> error;
    sqlite3* db = OpenFile(QFile::encodeName(path), SQLITE_OPEN_READONLY, busyMs, &error);
    if (!db)
        throw *error;
    auto fail = [&](const QString& sql) {
        DbError e = ErrorOf(db, path, sql);
        sqlite3_close_v2(db);
        throw e;
    };
    // One read transaction from the look-up of the row to the last chunk read.
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QStringLiteral("BEGIN"));
    const QString sql = QStringLiteral("SELECT rowid, typeof(%1) FROM %2 WHERE id = ?")
                            .arg(Quoted(columnName.toLatin1().constData()), Quoted(def.name));
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sqlBytes = sql.toUtf8();
    if (sqlite3_prepare_v2(db, sqlBytes.constData(), int(sqlBytes.size()), &stmt, nullptr) != SQLITE_OK)
        fail(sql);
    sqlite3_bind_int64(stmt, 1, id);
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        sqlite3_finalize(stmt);
        fail(sql);
    }
    const bool found = rc == SQLITE_ROW;
    const sqlite3_int64 rowid = found ? sqlite3_column_int64(stmt, 0) : 0;
    const bool null = found && qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)), "null") == 0;
    sqlite3_finalize(stmt);
    if (!found || null) {
        sqlite3_close_v2(db);
        return std::nullopt;
    }
    sqlite3_blob* blob = nullptr;
    const QByteArray tableName(def.name);
    const QByteArray columnBytes = columnName.toLatin1();
    if (sqlite3_blob_open(db, "main", tableName.constData(), columnBytes.constData(), rowid, 0, &blob) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        fail(QStringLiteral("blob ") + sql);
    }
    return StoredBlob(db, blob, sqlite3_blob_bytes(blob), path);
}

StoredBlobReader::StoredBlobReader(DbKind kind, const QString& table, const QString& column, int busyMs)
{
    const DbTableDef& def = RequireSchemaTable(kind, table, false);
    const QString columnName = RequireSchemaColumn(def, column);
    m_table = QByteArray(def.name);
    m_column = columnName.toLatin1();
    m_path = QFileInfo(DbPath(kind)).absoluteFilePath();
    if (!QFileInfo(m_path).isFile())
        throw DbError(kCantOpen, Described(QStringLiteral("找不到数据库文件"), m_path));
    std::optional<DbError> error;
    m_db = OpenFile(QFile::encodeName(m_path), SQLITE_OPEN_READONLY, busyMs, &error);
    if (!m_db)
        throw *error;
    m_sql = QStringLiteral("SELECT rowid, typeof(%1) FROM %2 WHERE id = ?")
                .arg(Quoted(m_column.constData()), Quoted(def.name));
    const QByteArray sql = m_sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &m_lookup, nullptr) != SQLITE_OK)
        fail(m_sql);
}

StoredBlobReader::~StoredBlobReader()
{
    sqlite3_finalize(m_lookup);
    sqlite3_close_v2(m_db);
}

void StoredBlobReader::fail(const QString& sql)
{
    DbError e = ErrorOf(m_db, m_path, sql);
    sqlite3_finalize(m_lookup);
    m_lookup = nullptr;
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    throw e;
}

std::optional<StoredBlob> StoredBlobReader::open(qint64 id)
{
    if (!m_db)
        throw DbError(kCantOpen, Described(QStringLiteral("无法打开数据库"), m_path));
    // One read transaction from the look-up of the row to the last chunk read (ended by the value).
    if (sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QStringLiteral("BEGIN"));
    sqlite3_bind_int64(m_lookup, 1, id);
    const int rc = sqlite3_step(m_lookup);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(m_sql);
    const bool found = rc == SQLITE_ROW;
    const sqlite3_int64 rowid = found ? sqlite3_column_int64(m_lookup, 0) : 0;
    const bool null = found && qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(m_lookup, 1)), "null") == 0;
    sqlite3_reset(m_lookup);
    sqlite3_blob* blob = nullptr;
    if (found && !null && sqlite3_blob_open(m_db, "main", m_table.constData(), m_column.constData(), rowid, 0, &blob) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        fail(QStringLiteral("blob ") + m_sql);
    }
    if (!blob) {
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        return std::nullopt;
    }
    return StoredBlob(m_db, blob, sqlite3_blob_bytes(blob), m_path, false);
}

bool StoredBlob::read(qint64 offset, char* into, qint64 n, QString* error) const
{
    if (!m_blob || offset < 0 || n < 0 || offset + n > m_size) {
        if (error)
            *error = QStringLiteral("读取范围无效");
        return false;
    }
    if (n == 0)
        return true;
    const int rc = sqlite3_blob_read(m_blob, into, int(n), int(offset));
    if (rc != SQLITE_OK) {
        if (error)
            *error = ErrorOf(m_db, m_path).message();
        return false;
    }
    return true;
}

// ---- statements on a connection of their own --------------------------------------------------

OwnConnectionStatement IncrementStatement(DbKind kind, const QString& table, const QString& column, qint64 id)
{
    const DbTableDef& def = RequireSchemaTable(kind, table, false);
    const QString columnName = RequireSchemaColumn(def, column);
    const QString c = Quoted(columnName.toLatin1().constData());
    OwnConnectionStatement s;
    s.path = QFile::encodeName(QFileInfo(DbPath(kind)).absoluteFilePath());
    s.sql = QStringLiteral("UPDATE %1 SET %2 = %2 + 1 WHERE id = ?").arg(Quoted(def.name), c).toUtf8();
    s.id = id;
    s.kind = kind;
    s.table = QString::fromLatin1(def.name).toLower();
    return s;
}

std::optional<DbError> RunOnOwnConnection(const OwnConnectionStatement& statement, int busyMs)
{
    const QString path = QFile::decodeName(statement.path);
    std::optional<DbError> error;
    // SQLITE_OPEN_READWRITE without SQLITE_OPEN_CREATE: a missing file fails instead of being made.
    sqlite3* db = OpenFile(statement.path, SQLITE_OPEN_READWRITE, busyMs, &error);
    if (!db)
        return error;
    const QString sql = QString::fromUtf8(statement.sql);
    sqlite3_stmt* stmt = nullptr;
    // The statement commits by itself: recorded as one of this program's own commits, naming its
    // row, so that the catalogue puts the row in place instead of reading its table again.
    const bool recorded = !statement.table.isEmpty();
    if (recorded)
        dbdetail::BeginOwnCommit(statement.kind);
    std::optional<DbOwnCommit> record;
    if (sqlite3_prepare_v2(db, statement.sql.constData(), int(statement.sql.size()), &stmt, nullptr) != SQLITE_OK) {
        error = ErrorOf(db, path, sql);
    } else {
        sqlite3_bind_int64(stmt, 1, statement.id);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            error = ErrorOf(db, path, sql);
        else if (sqlite3_changes(db) > 0)
            record = DbOwnCommit{{}, {{statement.table, statement.id}}};
    }
    sqlite3_finalize(stmt);
    // Counted whatever the outcome: a failed step may still have changed the row. Before the
    // record, as a session's write is, so that what the record brings up is the table as counted.
    CountDbWrite(statement.kind, sql);
    if (recorded)
        dbdetail::EndOwnCommit(statement.kind, record);
    sqlite3_close_v2(db);
    return error;
}

// ---- CountAside -------------------------------------------------------------------------------

namespace {

// How long one part of a count should hold the file, and the bounds of a part in rowids.
constexpr qint64 kCountPartNs = 20'000'000;
constexpr sqlite3_int64 kCountPartFirst = 4096;
constexpr sqlite3_int64 kCountPartMin = 256;
constexpr sqlite3_int64 kCountPartMax = 1 << 20;

// Binds texts, whole numbers and Nulls (an empty QVariant) from parameter `first` on; a null
// QString is bound as "". False on a failure.
bool BindValues(sqlite3_stmt* stmt, int first, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        int rc = SQLITE_OK;
        if (!v.isValid()) {
            rc = sqlite3_bind_null(stmt, first + i);
        } else if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString();
            rc = sqlite3_bind_text16(stmt, first + i, s.utf16(), int(s.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_int64(stmt, first + i, v.toLongLong());
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

// One row of `stmt` stepped (its values bound): its columns as whole numbers, a Null as
// std::nullopt; the statement is reset, which ends its read. False on a failure.
bool StepNumbers(sqlite3_stmt* stmt, std::optional<sqlite3_int64>* a, std::optional<sqlite3_int64>* b)
{
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        *a = sqlite3_column_type(stmt, 0) == SQLITE_NULL ? std::nullopt
                                                           : std::optional(sqlite3_column_int64(stmt, 0));
        *b = sqlite3_column_type(stmt, 1) == SQLITE_NULL ? std::nullopt
                                                           : std::optional(sqlite3_column_int64(stmt, 1));
    }
    sqlite3_reset(stmt);
    return rc == SQLITE_ROW;
}

using RowId = sqlite3_int64;

// A column of a row as a whole number, a Null as std::nullopt.
std::optional<RowId> NumberAt(sqlite3_stmt* stmt, int column)
{
    return sqlite3_column_type(stmt, column) == SQLITE_NULL ? std::nullopt
                                                            : std::optional(sqlite3_column_int64(stmt, column));
}

// A read of a table in parts by rowid on the connection `db` (closed on every way out); any
// thread. `bounds` gives the table's smallest and largest rowid (each its own subquery: a min and a
// max in one select scan the table); `part` selects from the rows of rowids ?1 to ?2, the
// condition's values bound from ?3 on. Each statement runs in autocommit, so its read ends when it
// is reset; a part's length in rowids follows the time the last part took, aiming at
// kCountPartNs, up to maxSpan. `row` takes what it needs of each row of a part while the part is
// read (it may move `last`, the largest rowid still to read: null, nothing more); `partEnded` is
// called once the part's read has ended, told whether it was read whole. Past `last`, the bounds
// are read again: rows added meanwhile are read too. Throws DbError.
void ReadInParts(sqlite3* db, const QString& file, const QByteArray& bounds, const QByteArray& part,
                 const QVariantList& values, RowId maxSpan,
                 const std::function<void(sqlite3_stmt*, std::optional<RowId>* last)>& row,
                 const std::function<void(bool whole)>& partEnded)
{
    struct Held {
        sqlite3* db;
        sqlite3_stmt* first = nullptr;
        sqlite3_stmt* stmt = nullptr;
        ~Held()
        {
            sqlite3_finalize(first);
            sqlite3_finalize(stmt);
            sqlite3_close_v2(db);
        }
    } held{db};
    const auto fail = [&](const QByteArray& sql) { throw ErrorOf(db, file, QString::fromUtf8(sql)); };
    std::optional<RowId> from, last;
    if (sqlite3_prepare_v2(db, bounds.constData(), int(bounds.size()), &held.first, nullptr) != SQLITE_OK ||
        !StepNumbers(held.first, &from, &last))
        fail(bounds);
    if (!from || !last)
        return;
    if (sqlite3_prepare_v2(db, part.constData(), int(part.size()), &held.stmt, nullptr) != SQLITE_OK ||
        !BindValues(held.stmt, 3, values))
        fail(part);
    RowId span = kCountPartFirst;
    while (*from <= *last) {
        const RowId to = *from > std::numeric_limits<RowId>::max() - (span - 1) ? std::numeric_limits<RowId>::max()
                                                                               : *from + (span - 1);
        sqlite3_bind_int64(held.stmt, 1, *from);
        sqlite3_bind_int64(held.stmt, 2, to);
        QElapsedTimer took;
        took.start();
        int rc;
        while ((rc = sqlite3_step(held.stmt)) == SQLITE_ROW)
            row(held.stmt, &last);
        // The error is taken before the reset, which ends the part's read.
        const std::optional<DbError> error =
            rc == SQLITE_DONE ? std::nullopt : std::optional(ErrorOf(db, file, QString::fromUtf8(part)));
        sqlite3_reset(held.stmt);
        const qint64 ns = took.nsecsElapsed();
        partEnded(!error);
        if (error)
            throw *error;
        if (!last || to == std::numeric_limits<RowId>::max())
            break;
        from = to + 1;
        if (*from > *last) {
            std::optional<RowId> low;
            if (!StepNumbers(held.first, &low, &last))
                fail(bounds);
            if (!last)
                break;
        }
        const RowId aimed = ns > 0 ? RowId(double(span) * double(kCountPartNs) / double(ns)) : span * 4;
        span = std::clamp<RowId>(aimed, std::max(kCountPartMin, span / 4), std::min(maxSpan, span * 4));
    }
}

// The count on a connection of its own, in parts by rowid (ReadInParts); any thread. `part`
// counts the rows of rowids ?1 to ?2 that its condition selects and gives the table's largest
// rowid beside it (rows added meanwhile are counted too).
qint64 CountOnOwnConnection(const QByteArray& path, const QByteArray& bounds, const QByteArray& part,
                            const QVariantList& values, int busyMs)
{
    std::optional<DbError> error;
    sqlite3* db = OpenFile(path, SQLITE_OPEN_READWRITE, busyMs, &error);
    if (!db)
        throw *error;
    qint64 count = 0;
    ReadInParts(
        db, QFile::decodeName(path), bounds, part, values, kCountPartMax,
        [&count](sqlite3_stmt* stmt, std::optional<RowId>* last) {
            count += NumberAt(stmt, 0).value_or(0);
            *last = NumberAt(stmt, 1);
        },
        [](bool) {
            if (g_countAsidePartEnded)
                g_countAsidePartEnded();
        });
    return count;
}

}  // namespace

namespace {

// The column as text, as the lists show it (Null as "", a real in its shortest form).
QString ColumnText(sqlite3_stmt* s, int column)
{
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_NULL: return QString();
    case SQLITE_INTEGER: return QString::number(sqlite3_column_int64(s, column));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(s, column)).toString();
    default: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s, column));
        return QString::fromUtf8(p, sqlite3_column_bytes(s, column));
    }
    }
}

// The row on a connection of its own; any thread. Busy: the file was locked (only asked for with
// a wait of 0, where the caller then reads aside).
struct RowsRead {
    QList<QStringList> rows;
    bool busy = false;
};
// The rows `sql` selects with `ids` bound in order (?1, ?2, ...). With busyMs 0 a lock met is
// told (busy), not waited for.
RowsRead ReadRowsOnOwnConnection(const QByteArray& path, const QByteArray& sql, const QList<qint64>& ids, int busyMs)
{
    const QString file = QFile::decodeName(path);
    std::optional<DbError> error;
    sqlite3* db = OpenFile(path, SQLITE_OPEN_READONLY, busyMs, &error);
    if (!db)
        throw *error;
    RowsRead out;
    sqlite3_stmt* stmt = nullptr;
    // The statement's preparation reads the schema, so a lock may stop it already.
    if (const int prepared = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr);
        prepared != SQLITE_OK) {
        if (busyMs <= 0 && (prepared & 0xff) == SQLITE_BUSY)
            out.busy = true;
        else
            error = ErrorOf(db, file, QString::fromUtf8(sql));
    } else {
        for (int i = 0; i < ids.size(); ++i)
            sqlite3_bind_int64(stmt, i + 1, ids[i]);
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW) {
                QStringList columns;
                for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                    columns << ColumnText(stmt, c);
                out.rows << columns;
                continue;
            }
            if (busyMs <= 0 && (rc & 0xff) == SQLITE_BUSY) {
                out.busy = true;
                out.rows.clear();
            } else if (rc != SQLITE_DONE) {
                error = ErrorOf(db, file, QString::fromUtf8(sql));
            }
            break;
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    if (error)
        throw *error;
    return out;
}

}  // namespace

std::function<void()> g_countAsidePartEnded;
std::function<void()> g_rowsInPartsPartEnded;

// The most row ids a part of ReadRowsInParts spans: a thread that stalls for a moment (a loaded
// machine) while a part is read keeps the file for no more than these.
constexpr sqlite3_int64 kRowsPartMax = 1 << 14;

namespace {

QVariant ColumnValue(sqlite3_stmt* s, int column)
{
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_NULL: return QVariant();
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(s, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(s, column));
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(s, column)));
    }
    default: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s, column));
        return QVariant(QByteArray(p, sqlite3_column_bytes(s, column)));
    }
    }
}

}  // namespace

void ReadRowsInParts(DbKind kind, const QString& table, const QStringList& columns, const QString& where,
                     const QVariantList& values, const std::function<void(const QVariantList&)>& row)
{
    const DbTableDef& def = RequireSchemaTable(kind, table, false);
    const QString name = Quoted(def.name);
    QStringList named;
    for (const QString& c : columns)
        named << QLatin1Char('"') + RequireSchemaColumn(def, c) + QLatin1Char('"');
    const QString file = QFileInfo(DbPath(kind)).absoluteFilePath();
    const QByteArray path = QFile::encodeName(file);
    const QByteArray bounds =
        QStringLiteral("select (select min(rowid) from %1), (select max(rowid) from %1)").arg(name).toUtf8();
    const QByteArray part = QStringLiteral("select %1 from %2 where rowid between ?1 and ?2%3 order by rowid")
                                .arg(named.join(QLatin1Char(',')), name,
                                     where.isEmpty() ? QString() : QStringLiteral(" and (") + where + QLatin1Char(')'))
                                .toUtf8();
    std::optional<DbError> error;
    sqlite3* db = OpenFile(path, SQLITE_OPEN_READONLY, CurrentDbBusyTimeouts().atWorkMs, &error);
    if (!db)
        throw *error;
    const int n = int(columns.size());
    // The part's rows are taken as they come and handed over once its read has ended with the
    // statement's reset: what the caller makes of them never holds the file.
    std::vector<QVariantList> partRows;
    ReadInParts(
        db, file, bounds, part, values, kRowsPartMax,
        [&partRows, n](sqlite3_stmt* stmt, std::optional<RowId>*) {
            QVariantList& r = partRows.emplace_back();
            r.reserve(n);
            for (int c = 0; c < n; ++c)
                r.append(ColumnValue(stmt, c));
        },
        [&partRows, &row](bool whole) {
            const std::vector<QVariantList> rows = std::move(partRows);
            partRows.clear();
            for (const QVariantList& r : rows)
                row(r);
            if (whole && g_rowsInPartsPartEnded)
                g_rowsInPartsPartEnded();
        });
}

qint64 CountAside(DbKind kind, const QString& table, const QString& where, const QVariantList& values)
{
    const QString name = Quoted(RequireSchemaTable(kind, table, false).name);
    const QByteArray path = QFile::encodeName(QFileInfo(DbPath(kind)).absoluteFilePath());
    const QByteArray bounds = QStringLiteral("select (select min(rowid) from %1), (select max(rowid) from %1)").arg(name).toUtf8();
    const QByteArray part = QStringLiteral("select count(0), (select max(rowid) from %1) from %1 "
                                           "where rowid between ?1 and ?2 and (%2)")
                                .arg(name, where)
                                .toUtf8();
    const int busyMs = CurrentDbBusyTimeouts().atWorkMs;
    return WaitAside([&] { return CountOnOwnConnection(path, bounds, part, values, busyMs); });
}

QList<QStringList> ReadRowsAside(DbKind kind, const QString& sql, const QList<qint64>& ids, int busyMs,
                                 const std::function<void(bool)>& waiting)
{
    const QByteArray path = QFile::encodeName(QFileInfo(DbPath(kind)).absoluteFilePath());
    const QByteArray statement = sql.toUtf8();
    // Rows by id take a moment: read here unless another connection holds the file now.
    const RowsRead here = ReadRowsOnOwnConnection(path, statement, ids, 0);
    if (!here.busy)
        return here.rows;
    return WaitAside([&] { return ReadRowsOnOwnConnection(path, statement, ids, busyMs).rows; },
                     AsideWait().Telling(waiting));
}

std::optional<QStringList> ReadRowAside(DbKind kind, const QString& sql, qint64 id, int busyMs,
                                        const std::function<void(bool)>& waiting)
{
    const QList<QStringList> rows = ReadRowsAside(kind, sql, {id}, busyMs, waiting);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

// ---- JointCommitConnection --------------------------------------------------------------------

namespace {

// The schema name of the file attached (it comes from code, never from outside).
const char* const kAttachedName = "attached_file";

// The file as a URI that opens it for reading and writing and never creates it.
QByteArray ReadWriteUri(DbKind kind)
{
    const QUrl url = QUrl::fromLocalFile(QFileInfo(DbPath(kind)).absoluteFilePath());
    return (url.toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw")).toUtf8();
}

}  // namespace

JointCommitConnection::JointCommitConnection(DbKind kind, std::optional<DbKind> attached, int busyMs,
                                             ConnectionCache cache)
    : m_kind(kind)
{
    for (const std::optional<DbKind>& file : {std::optional<DbKind>(kind), attached}) {
        if (file && !QFileInfo(DbPath(*file)).isFile())
            throw DbError(kCantOpen, Described(QStringLiteral("找不到数据库文件"), DbPath(*file)));
    }
    std::optional<DbError> failure;
    m_db = OpenFile(ReadWriteUri(kind), SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, busyMs, &failure);
    if (!m_db)
        throw *failure;
    try {
        // Its first read finds a file that is not a database.
        exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        if (attached) {
            const QString sql = QStringLiteral("ATTACH DATABASE ? AS ") + QLatin1String(kAttachedName);
            sqlite3_stmt* stmt = prepared(sql, {QString::fromUtf8(ReadWriteUri(*attached))});
            const int rc = sqlite3_step(stmt);
            sqlite3_reset(stmt);
            if (rc != SQLITE_DONE)
                throw error(sql);
            m_attached = attached;
        }
        // A commit over both files is whole only with both in the rollback journal and synchronised.
        for (const QString& schema : {QStringLiteral("main"), QString::fromLatin1(kAttachedName)}) {
            if (schema != QLatin1String("main") && !m_attached)
                continue;
            const QString mode = setting(QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(schema));
            if (mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
                throw DbError(kDbErrorBadSchema, QStringLiteral("数据库文件的日志模式无法设为DELETE（%1）").arg(mode));
            if (setting(QStringLiteral("PRAGMA %1.synchronous").arg(schema)) == QLatin1String("0"))
                setting(QStringLiteral("PRAGMA %1.synchronous=FULL").arg(schema));
            // The rows of a write stay in memory up to the commit (64 MB a file): a cache that
            // spills writes pages out and syncs the journal, each time, under the write lock.
            if (cache == ConnectionCache::WholeTransaction)
                setting(QStringLiteral("PRAGMA %1.cache_size=-65536").arg(schema));
        }
        // The temporary tables (stage) live in a file of SQLite's own, not in memory, whatever
        // their size; they are never kept past the connection, so no journal is synced for them.
        setting(QStringLiteral("PRAGMA temp_store=FILE"));
        setting(QStringLiteral("PRAGMA temp.journal_mode=MEMORY"));
    } catch (...) {
        close();
        throw;
    }
}

JointCommitConnection::~JointCommitConnection()
{
    close();
}

void JointCommitConnection::close()
{
    for (sqlite3_stmt* stmt : std::as_const(m_statements))
        sqlite3_finalize(stmt);
    m_statements.clear();
    // Closing a connection in a transaction rolls it back.
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

DbError JointCommitConnection::error(const QString& sql) const
{
    const int code = sqlite3_extended_errcode(m_db);
    const QString text = SqliteErrorText(code, QString::fromUtf8(sqlite3_errmsg(m_db)));
    const int primary = code & 0xFF;
    const bool readOnly = IsReadOnlyDbError(code);
    if (primary != SQLITE_BUSY && primary != SQLITE_LOCKED && !readOnly)
        return DbError(code, text, sql);
    // A lock names the files: either may be the one another connection holds (or may only read).
    QString files = QDir::toNativeSeparators(DbPath(m_kind));
    if (m_attached)
        files += QStringLiteral("、") + QDir::toNativeSeparators(DbPath(*m_attached));
    if (readOnly)
        return DbError::ReadOnlyFile(code, files, sql);
    return DbError(code, text + QStringLiteral("（") + files + QStringLiteral("）"), sql);
}

sqlite3_stmt* JointCommitConnection::prepared(const QString& sql, const QVariantList& params)
{
    sqlite3_stmt* stmt = m_statements.value(sql);
    if (!stmt) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
            throw error(sql);
        m_statements.insert(sql, stmt);
    }
    sqlite3_clear_bindings(stmt);
    if (!BindValues(stmt, 1, params))
        throw error(sql);
    return stmt;
}

void JointCommitConnection::exec(const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3_exec(m_db, text.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw error(sql);
}

QString JointCommitConnection::setting(const QString& pragma)
{
    QString value;
    forEachRow(pragma, {}, [&](const QVariantList& row) {
        if (value.isNull() && !row.isEmpty())
            value = row.first().toString();
    });
    return value;
}

void JointCommitConnection::endStaging()
{
    if (m_staged == 0)
        return;
    m_staged = 0;
    exec(QStringLiteral("COMMIT"));
}

int JointCommitConnection::stage(const QString& sql, const QVariantList& params)
{
    // Before the write, the temporary tables' own transaction: committed every so many statements
    // (it holds no lock of the files, only what it changed in memory).
    constexpr int kStagedPerTransaction = 20000;
    if (!m_writing && m_staged == 0)
        exec(QStringLiteral("BEGIN"));
    if (!m_writing)
        ++m_staged;
    sqlite3_stmt* stmt = prepared(sql, params);
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE)
        throw error(sql);
    const int changed = sqlite3_changes(m_db);
    if (m_staged >= kStagedPerTransaction)
        endStaging();
    return changed;
}

void JointCommitConnection::beginWrite()
{
    if (m_writing)
        return;
    endStaging();
    exec(QStringLiteral("BEGIN IMMEDIATE"));
    m_writing = true;
    m_committed = false;
}

QString JointCommitConnection::schemaName(DbKind file) const
{
    if (file == m_kind)
        return QStringLiteral("main");
    if (m_attached == file)
        return QString::fromLatin1(kAttachedName);
    throw DbError(kDbErrorBadName, QStringLiteral("数据库未打开：") + DbPath(file));
}

void JointCommitConnection::forEachRow(const QString& sql, const QVariantList& params,
                                     const std::function<void(const QVariantList&)>& row)
{
    // A read inside the temporary tables' transaction would hold the file's read lock to its end.
    endStaging();
    sqlite3_stmt* stmt = prepared(sql, params);
    struct Reset {
        sqlite3_stmt* stmt;
        ~Reset() { sqlite3_reset(stmt); }
    } reset{stmt};
    QVariantList values;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        values.clear();
        for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_NULL: values << QVariant(); break;
            case SQLITE_INTEGER: values << qint64(sqlite3_column_int64(stmt, i)); break;
            default: {
                const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(stmt, i));
                values << QString::fromUtf16(text, sqlite3_column_bytes16(stmt, i) / qsizetype(sizeof(char16_t)));
            }
            }
        }
        row(values);
    }
    if (rc != SQLITE_DONE)
        throw error(sql);
}

qint64 JointCommitConnection::insertRow(DbKind file, const QString& table, const DbValues& values)
{
    if (!m_writing)
        throw DbError(kDbErrorBadName, QStringLiteral("写入前未开始事务：") + table);
    const DbTableDef& def = RequireSchemaTable(file, table, false);
    QStringList columns;
    QStringList marks;
    QVariantList params;
    for (const auto& [column, value] : values) {
        columns << dbdetail::QuoteName(RequireSchemaColumn(def, column));
        marks << QStringLiteral("?");
        params << value;
    }
    const QString name = schemaName(file) + QLatin1Char('.') + dbdetail::QuoteName(QString::fromLatin1(def.name));
    const QString sql = columns.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(name)
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(name, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    sqlite3_stmt* stmt = prepared(sql, params);
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (!m_written.contains(std::pair(file, sql)))
        m_written.append({file, sql});
    if (rc != SQLITE_DONE)
        throw error(sql);
    return sqlite3_last_insert_rowid(m_db);
}

int JointCommitConnection::write(DbKind file, const QString& sql, const QVariantList& params)
{
    if (!m_writing)
        throw DbError(kDbErrorBadName, QStringLiteral("写入前未开始事务：") + sql);
    schemaName(file);  // a file open here
    sqlite3_stmt* stmt = prepared(sql, params);
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (!m_written.contains(std::pair(file, sql)))
        m_written.append({file, sql});
    if (rc != SQLITE_DONE)
        throw error(sql);
    return sqlite3_changes(m_db);
}

void JointCommitConnection::commit()
{
    if (m_committed || !m_writing)
        return;
    // Counted before the COMMIT: a commit that fails may still have written part of its work.
    for (const auto& [file, sql] : std::as_const(m_written))
        CountDbWrite(file, sql);
    // A statement left in the middle of its rows would keep the commit from ending the read.
    for (sqlite3_stmt* stmt : std::as_const(m_statements))
        sqlite3_reset(stmt);
    exec(QStringLiteral("COMMIT"));
    m_committed = true;
    m_writing = false;
    m_written.clear();
    if (g_ownWriteCommitted)
        g_ownWriteCommitted();
}

std::function<void()> g_ownWriteCommitted;
