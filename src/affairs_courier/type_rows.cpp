/*
 * Looks up names in and writes rows to the shared table `type`, where several kinds of item live
 * side by side. The queries and the update filter on the item kind and the insert stores it, which
 * keeps the kinds apart.
 */
#include "affairs_courier/type_rows.h"

#include <QStringList>

#include "app/globals.h"
#include "data/db_schema.h"

bool TypeNameTaken(int itemKind, const QString& name, std::optional<qint64> exceptId)
{
    // Without the id<>? test, saving row 7 under its unchanged name would count row 7 itself as a
    // clash.
    if (exceptId)
        return CountShared(QStringLiteral("select count(0) from type where name=? and itemid=? and id<>?"),
                           {name, itemKind, *exceptId}) > 0;
    return CountShared(QStringLiteral("select count(0) from type where name=? and itemid=?"), {name, itemKind}) > 0;
}

qint64 WriteTypeRow(const TypeRowWrite& write, bool existing, qint64 id)
{
    if (existing) {
        // Column names come from the writers' code, and are checked against the schema as the
        // insert checks them.
        const DbTableDef& table = RequireSchemaTable(DbKind::Shared, QStringLiteral("type"), false);
        QStringList sets;
        QVariantList params;
        for (const auto& [column, value] : write.values) {
            sets << RequireSchemaColumn(table, column) + QStringLiteral("=?");
            params << value;
        }
        // Bound in the order of the placeholders: the set columns first, then id and itemid.
        params << id << write.itemKind;
        const int changed = ExecuteSharedSql(QStringLiteral("update type set ") + sets.join(QLatin1Char(',')) +
                                                 QStringLiteral(" where id=? and itemid=?"),
                                             params);
        // An id that exists under another item kind also changes no row and ends here.
        if (changed != 1)
            throw DbError(kDbErrorNoRow, write.goneMessage);
        return id;
    }
    DbValues values = write.values;
    values.append(write.insertOnly);
    values.append({QStringLiteral("itemid"), write.itemKind});
    values.append({QStringLiteral("username"), g_UserName});
    return InsertRowShared(QStringLiteral("type"), values);
}
