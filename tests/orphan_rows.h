#pragma once
// Rows whose category is gone, as a file written by an older program or another workstation's
// delete may hold them: the database layer refuses to write one (a write into a deleted category),
// so fixtures insert them by a statement of their own.
#include <QStringList>

#include "data/database.h"

namespace qvtest {

// Inserts `values` into `table` as they are, without the layer's category check; the new row's id.
inline qint64 InsertOrphanRow(DbKind kind, const QString& table, const DbValues& values)
{
    QStringList columns, marks;
    QVariantList params;
    for (const auto& [column, value] : values) {
        columns << column;
        marks << QStringLiteral("?");
        params << value;
    }
    DbSession s(kind);
    s.exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(','), marks.join(',')), params);
    return s.scalarText(QStringLiteral("select last_insert_rowid()")).toLongLong();
}

}  // namespace qvtest
