/*
 * Serves category combo boxes with their names and translates between a row's name and its id.
 * Listing takes two steps, one function building the statement and another running it with the
 * values its where part needs; the single lookups do both at once. A failed search by name throws,
 * while a failed search by id gives an empty text.
 */
#include "categories/combo_store.h"

#include <QSqlQuery>

#include "data/db_schema.h"

namespace {

// Adds the outer quotes only and does not double a quote inside, so names must have passed the
// schema check first.
QString Quote(const QString& name)
{
    return '"' + name + '"';
}

}  // namespace

QString CategoryNamesSql(DbKind kind, const QString& column, const QString& table, const QString& where,
                         ListOrder order)
{
    const DbTableDef& def = RequireSchemaTable(kind, table);
    RequireSchemaColumn(def, column);
    return AppendOrderBy(QString("select %1 from %2").arg(Quote(column), Quote(def.name)) + where,
                         QStringLiteral("serialnum"), order);
}

QStringList ReadCategoryNames(DbKind kind, const QString& sql, const QVariantList& params)
{
    QStringList names;
    DbSession session(kind);
    QSqlQuery q = session.exec(sql, params);
    // A Null name keeps its place as an empty entry, so list positions still match the rows.
    while (q.next())
        names << (q.value(0).isNull() ? QString("") : q.value(0).toString());
    return names;
}

QString LookupCategoryId(DbKind kind, const QString& column, const QString& table, const QString& name,
                         const QString& extra, const QVariantList& params)
{
    const DbTableDef& def = RequireSchemaTable(kind, table);
    RequireSchemaColumn(def, column);
    const QString sql = QString("select id from %1 where %2 = ?").arg(Quote(def.name), Quote(column)) + extra;
    // The name fills the first "?", so the values for `extra` follow it, as in {name, 2}.
    QVariantList all{name};
    all.append(params);
    DbSession session(kind);
    QSqlQuery q = session.exec(sql, all);
    if (!q.next())
        throw DbError(kDbErrorNoRow, QStringLiteral("找不到“") + name + QStringLiteral("”"), sql);
    return QString::number(q.value(0).toLongLong());
}

QString ReadCategoryName(DbKind kind, qint64 id, const QString& column, const QString& source)
{
    const DbTableDef& def = RequireSchemaTable(kind, source);
    RequireSchemaColumn(def, column);
    const QString sql =
        QString("select %1 as TypeName from %2 where id = ?").arg(Quote(column), Quote(def.name));
    DbSession session(kind);
    QSqlQuery q = session.exec(sql, {id});
    if (q.next() && !q.value(0).isNull())
        return q.value(0).toString().trimmed();
    return QString();
}
