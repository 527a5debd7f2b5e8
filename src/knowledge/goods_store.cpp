/*
 * Reads, inserts and updates small category rows. SaveGoods also keeps the typeid stored in each
 * knowledge row equal to that of its small category, which is why it reads the former value before
 * writing.
 */
#include "knowledge/goods_store.h"

#include <QList>
#include <QSqlRecord>

#include "data/database.h"

GoodsRow LoadGoodsRow(qint64 id)
{
    // The values are taken by position below, so the column order here matters.
    const QList<QSqlRecord> rows =
        QueryRowsShared(QStringLiteral("select id, name, typeid, TypeName from v_goods where id=?"), {id});
    if (rows.isEmpty())
        throw DbError(kDbErrorNoRow, QStringLiteral("该小类已不存在（可能已被删除）"));
    const QSqlRecord& r = rows.first();
    return {r.value(0).toLongLong(), r.value(1).toString().trimmed(),
            r.value(2).isNull() ? QString() : r.value(2).toString().trimmed(), r.value(3).toString().trimmed()};
}

qint64 InsertGoods(const QString& name, qint64 bigId, const QString& userName)
{
    DbSession s = OpenSharedDb();
    return s.insertRow(QStringLiteral("goods"), {{QStringLiteral("name"), name},
                                                 {QStringLiteral("typeid"), bigId},
                                                 {QStringLiteral("username"), userName}});
}

qint64 SaveGoods(qint64 id, const QString& name, qint64 bigId)
{
    DbSession s = OpenSharedDb();
    // The write transaction starts before the read, so the former typeid cannot change before the
    // update.
    s.beginWriteTransaction();
    const QList<QSqlRecord> rows = s.rows(QStringLiteral("select typeid from goods where id=?"), {id});
    if (rows.isEmpty())
        throw DbError(kDbErrorNoRow, QStringLiteral("该小类已不存在（可能已被删除）"));
    const qint64 former = rows.first().value(0).toLongLong();
    s.updateRow(QStringLiteral("goods"), id, {{QStringLiteral("name"), name}, {QStringLiteral("typeid"), bigId}});
    // Moving category 7 from 3 to 5 sets typeid 5 on items with goodsid 7 and returns 3; a mere
    // rename leaves the items alone.
    if (former != bigId)
        s.exec(QStringLiteral("update knowledge set typeid=? where goodsid=?"), {bigId, id});
    s.commit();
    return former;
}
