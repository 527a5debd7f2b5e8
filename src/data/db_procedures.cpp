// The procedures of database.h that open a session, run one statement and close it again, in their
// twin forms for the shared and the private file.
#include <QByteArray>
#include <QSqlQuery>
#include <limits>

#include "data/database.h"
#include "data/db_internal.h"
#include "data/db_schema.h"

namespace {

// Reads one column of the row with this id. A missing row and a Null column both come back as
// nullopt, so a caller cannot tell them apart.
std::optional<QByteArray> ReadBlob(DbKind kind, const QString& table, const QString& column, qint64 id)
{
    // Both names are checked before a session opens, so a wrong one throws without touching the
    // file. The column check matters: SQLite may take an unknown name in double quotes as a text
    // literal and return the name itself as the value.
    const DbTableDef& def = RequireSchemaTable(kind, table);
    RequireSchemaColumn(def, column);
    DbSession session(kind);
    QSqlQuery q = session.exec(
        QString("SELECT %1 FROM %2 WHERE id = ?").arg(dbdetail::QuoteName(column), dbdetail::QuoteName(def.name)),
        {id});
    if (!q.next() || q.value(0).isNull())
        return std::nullopt;
    return q.value(0).toByteArray();
}

// Lets SQLite evaluate the Null test, so the content itself is not handed over: a filled column
// yields 1, a Null one 0. A missing row counts as having no content.
bool HasBlob(DbKind kind, const QString& table, const QString& column, qint64 id)
{
    const DbTableDef& def = RequireSchemaTable(kind, table);
    RequireSchemaColumn(def, column);
    DbSession session(kind);
    QSqlQuery q = session.exec(QString("SELECT %1 IS NOT NULL FROM %2 WHERE id = ?")
                                   .arg(dbdetail::QuoteName(column), dbdetail::QuoteName(def.name)),
                               {id});
    return q.next() && q.value(0).toInt() == 1;
}

// Takes the first column of the first row as a count. No row, Null, text that is no number and a
// value outside 32 bits throw a DbError carrying the statement.
int32_t ReadCount(DbKind kind, const QString& sql, const QVariantList& params)
{
    DbSession session(kind);
    QSqlQuery q = session.exec(sql, params);
    if (!q.next())
        throw DbError(kDbErrorNoRow, QStringLiteral("查询没有返回记录"), sql);
    const QVariant v = q.value(0);
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    // Null is tested on its own, because an aggregate such as sum() over no rows yields Null,
    // which must not pass for 0. The range test comes before the cast: 3000000000 exceeds
    // 2147483647 and throws instead of wrapping.
    if (v.isNull() || !ok || n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
        throw DbError(kDbErrorNotNumber, QStringLiteral("计数不是整数：") + v.toString(), sql);
    return static_cast<int32_t>(n);
}

}  // namespace

// ---- procedures -----------------------------------------------------------------------------------

DbSession OpenSharedDb()
{
    // The session is built directly in the caller's variable and lasts as long as that variable; a
    // discarded result ends it at once.
    return DbSession(DbKind::Shared);
}

DbSession OpenPersonalDb()
{
    return DbSession(DbKind::Personal);
}

int ExecuteSql(DbKind kind, const QString& sql, const QVariantList& params)
{
    DbSession session(kind);
    // The count is read while the session is still open, as the session is destroyed after the
    // return value has been computed.
    return session.exec(sql, params).numRowsAffected();
}

int ExecuteSharedSql(const QString& sql, const QVariantList& params)
{
    return ExecuteSql(DbKind::Shared, sql, params);
}

// Unlike its neighbours it works on the caller's session, so it opens and closes nothing and sees
// what that session has written but not yet committed.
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

// Of the shared tables, knowledge alone has a pic column; naming another one throws
// kDbErrorBadName.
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
