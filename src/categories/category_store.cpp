/*
 * Turns a kind's table names into SQL that lists, checks, reads, adds, renames and deletes its
 * categories. Each public function first passes the names through Checked and joins only the
 * schema's own spelling into its statement. The two list functions merely build a statement with
 * its values for the caller to run; the others run theirs at once. Both deletes keep their reading
 * and deleting inside one write transaction.
 */
#include "categories/category_store.h"

#include <QSqlRecord>

#include "data/db_schema.h"

namespace {

// The kind's table names as the format spells them; throws for a name the database lacks.
struct Names {
    QString category;
    QString record;
};

// serialnum is required because the lists sort by it, typeid because records are counted, read and
// deleted by it, and itemid only where a shared table is filtered by it.
Names Checked(const CategoryTables& t)
{
    const DbTableDef& category = RequireSchemaTable(t.db, t.categoryTable, false);
    RequireSchemaColumn(category, QStringLiteral("serialnum"));
    const DbTableDef& record = RequireSchemaTable(t.db, t.recordTable, false);
    RequireSchemaColumn(record, QStringLiteral("typeid"));
    if (t.itemId)
        RequireSchemaColumn(category, QStringLiteral("itemid"));
    return {QString::fromLatin1(category.name), QString::fromLatin1(record.name)};
}

int Count(const CategoryTables& t, const QString& sql, const QVariantList& params)
{
    return t.db == DbKind::Shared ? CountShared(sql, params) : CountPersonal(sql, params);
}

// Takes column 0 of each row, so a select passed in here must name id first.
QList<qint64> Ids(const QList<QSqlRecord>& rows)
{
    QList<qint64> ids;
    ids.reserve(rows.size());
    for (const QSqlRecord& r : rows)
        ids << r.value(0).toLongLong();
    return ids;
}

// " and itemid=?" with its value for a kind that shares its table, else nothing.
QString ItemFilter(const CategoryTables& t, QVariantList& params)
{
    if (!t.itemId)
        return {};
    // The value goes to the end of params, so every "?" that stands before the filter in the SQL
    // must have its value there already.
    params << *t.itemId;
    return QStringLiteral(" and itemid=?");
}

}  // namespace

CategoryStatement CategoryListStatement(const CategoryTables& t, ListOrder order)
{
    const Names n = Checked(t);
    QVariantList params;
    const QString filter = ItemFilter(t, params);
    // The filter begins with " and", so 1=1 gives it a condition to follow, and the statement
    // stays valid when there is no filter. With itemId 2 the clause reads "where 1=1 and itemid=?"
    // with params {2}.
    return {AppendOrderBy(QStringLiteral("select id, name from ") + n.category + QStringLiteral(" where 1=1") + filter,
                          QStringLiteral("serialnum"), order),
            params};
}

CategoryStatement CategoryQueryStatement(const CategoryTables& t, const QString& text, ListOrder order)
{
    const Names n = Checked(t);
    // The search text is bound first because its "?" comes before the one for itemid.
    QVariantList params{EscapeLikeText(text)};
    const QString filter = ItemFilter(t, params);
    return {AppendOrderBy(QStringLiteral("select id, name from ") + n.category + QStringLiteral(" where ") +
                              LikeContains(QStringLiteral("name")) + filter,
                          QStringLiteral("serialnum"), order),
            params};
}

bool CategoryNameTaken(const CategoryTables& t, const QString& name, std::optional<qint64> exceptId)
{
    const Names n = Checked(t);
    QString sql = QStringLiteral("select count(0) from ") + n.category + QStringLiteral(" where name=?");
    QVariantList params{name};
    sql += ItemFilter(t, params);
    // Lets a rename keep its own name without counting itself as a duplicate. With itemId 2 and
    // exceptId 7 the values end up as {name, 2, 7}, in the order of their marks.
    if (exceptId) {
        sql += QStringLiteral(" and id<>?");
        params << *exceptId;
    }
    return Count(t, sql, params) > 0;
}

QString LoadCategoryName(const CategoryTables& t, qint64 id)
{
    const Names n = Checked(t);
    QVariantList params{id};
    const QString filter = ItemFilter(t, params);
    const QList<QSqlRecord> rows =
        QueryRows(t.db, QStringLiteral("select name from ") + n.category + QStringLiteral(" where id=?") + filter, params);
    // For a shared table this also covers an id whose row carries another itemid: the filter hides
    // it, and it counts as gone.
    if (rows.isEmpty())
        throw DbError(kDbErrorNoRow, QStringLiteral("该分类已不存在（可能已被删除）"));
    return rows.first().value(0).toString().trimmed();
}

int CountCategoryRecords(const CategoryTables& t, qint64 id)
{
    const Names n = Checked(t);
    return Count(t, QStringLiteral("select count(0) from ") + n.record + QStringLiteral(" where typeid=?"), {id});
}

QList<qint64> CategoryRecordIds(const CategoryTables& t, qint64 id)
{
    const Names n = Checked(t);
    return Ids(QueryRows(t.db, QStringLiteral("select id from ") + n.record + QStringLiteral(" where typeid=? order by id"),
                         {id}));
}

qint64 InsertCategory(const CategoryTables& t, const QString& name, const QString& userName)
{
    const Names n = Checked(t);
    DbSession s(t.db);
    DbValues values{{QStringLiteral("name"), name}, {QStringLiteral("username"), userName}};
    // Without its itemid the new row would not show in this kind's own lists, which filter by it.
    if (t.itemId)
        values.push_back({QStringLiteral("itemid"), *t.itemId});
    return s.insertRow(n.category, values);
}

void RenameCategory(const CategoryTables& t, qint64 id, const QString& name, const std::optional<QString>& userName)
{
    const Names n = Checked(t);
    DbSession s(t.db);
    DbValues values{{QStringLiteral("name"), name}};
    if (userName)
        values.append({QStringLiteral("username"), *userName});
    // The number of rows updated doubles as the check that the category still exists, so no
    // earlier read can go stale.
    if (s.updateRow(n.category, id, values) == 0)
        throw DbError(kDbErrorNoRow, QStringLiteral("该分类已不存在（可能已被删除）"));
}

bool DeleteEmptyCategory(const CategoryTables& t, qint64 id)
{
    const Names n = Checked(t);
    DbSession s(t.db);
    // The transaction must open before the count; opened after it, a record could be filed between
    // count and delete and be left naming a missing category.
    s.beginWriteTransaction();
    if (s.scalarText(QStringLiteral("select count(0) from ") + n.record + QStringLiteral(" where typeid=?"), {id})
            .toInt() > 0) {
        s.rollback();
        return false;
    }
    // A category that is already gone, with no records naming it, also gets here: the delete
    // matches nothing and the result is still true.
    s.exec(QStringLiteral("delete from ") + n.category + QStringLiteral(" where id=?"), {id});
    s.commit();
    return true;
}

QList<qint64> DeleteCategoryWithRecords(const CategoryTables& t, qint64 id)
{
    const Names n = Checked(t);
    DbSession s(t.db);
    s.beginWriteTransaction();
    // Read before the delete, as no row is left to ask afterwards. In the same transaction, the
    // list matches what the next statement removes.
    const QList<qint64> ids =
        Ids(s.rows(QStringLiteral("select id from ") + n.record + QStringLiteral(" where typeid=? order by id"), {id}));
    // Records go before their category, so that no record names a missing category even between
    // the two statements.
    s.exec(QStringLiteral("delete from ") + n.record + QStringLiteral(" where typeid=?"), {id});
    s.exec(QStringLiteral("delete from ") + n.category + QStringLiteral(" where id=?"), {id});
    s.commit();
    return ids;
}
