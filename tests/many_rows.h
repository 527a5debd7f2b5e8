#pragma once
// Many rows in one statement, for tests that need a table larger than the catalogue reads on the
// thread that asks for it.
#include <QString>

#include "data/database.h"

namespace qvtest {

// Adds `count` rows to `table` named prefix1, prefix2, ... (every other column its default).
inline void InsertNamedRows(DbKind db, const char* table, const QString& prefix, int count)
{
    ExecuteSql(db,
               QStringLiteral("insert into %1 (name) select ? || x from (with recursive n(x) as (select 1 union all "
                              "select x + 1 from n where x < ?) select x from n)")
                   .arg(QLatin1String(table)),
               {prefix, count});
}

}  // namespace qvtest
