#pragma once
// The statements behind the category combo boxes (ui/common/combo_database.h): the names a combo
// box lists, the id of a named row and the name of a row by its id. Table and column names come
// from code and are checked against the schema; values are bound ("?" + params).
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "data/database.h"

// "select column from table" + where (for example " where itemid=?", or empty), ordered by
// AppendOrderBy(..., "serialnum", order). DbError when table or column is not in the schema.
QString CategoryNamesSql(DbKind kind, const QString& column, const QString& table, const QString& where,
                         ListOrder order);
// The column of every row CategoryNamesSql gives, in order; Null gives "".
QStringList ReadCategoryNames(DbKind kind, const QString& sql, const QVariantList& params);
// The id, as text, of the first row of table whose column equals name + extra (for example
// " and itemid=?" with params {2}). No such row: DbError kDbErrorNoRow.
QString LookupCategoryId(DbKind kind, const QString& column, const QString& table, const QString& name,
                         const QString& extra, const QVariantList& params);
// "select column as TypeName from source where id=?" (source a table or view), trimmed; "" for Null
// or for a row that is gone.
QString ReadCategoryName(DbKind kind, qint64 id, const QString& column, const QString& source);
