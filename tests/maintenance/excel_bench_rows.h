#pragma once
// The shared database of the Excel benchmarks: four big categories of fifty small ones each and
// `items` knowledge items of 200 characters spread over them, named from number `first` on.
#include <QList>
#include <QString>

#include "data/database.h"

namespace qvtest {

inline void AddExcelBenchKnowledge(int items, int first = 0)
{
    DbSession db(DbKind::Shared);
    db.beginTransaction();
    QList<qint64> smalls, bigs;
    for (int b = 0; b < 4; ++b) {
        const qint64 big = db.insertRow("type", {{"name", QStringLiteral("大类%1").arg(b)}, {"itemid", 2}});
        for (int s = 0; s < 50; ++s) {
            smalls << db.insertRow("goods", {{"name", QStringLiteral("小类%1-%2").arg(b).arg(s)}, {"typeid", big}});
            bigs << big;
        }
    }
    const QString description(200, QChar(0x77e5));
    for (int i = 0; i < items; ++i)
        db.insertRow("knowledge", {{"name", QStringLiteral("知识条目%1").arg(first + i)},
                                   {"description", description},
                                   {"typeid", bigs[i % bigs.size()]},
                                   {"goodsid", smalls[i % smalls.size()]}});
    db.commit();
}

}  // namespace qvtest
