#pragma once
// What a test reads back from the shared file to see what a write left there.
#include <QString>
#include <QVariantList>

#include "data/database.h"

namespace qvtest {

// The first column of the first row `sql` selects from the shared file, as text ("" for Null or
// no row).
inline QString SharedText(const QString& sql, const QVariantList& params = {})
{
    DbSession session(DbKind::Shared);
    return session.scalarText(sql, params);
}

}  // namespace qvtest
