#pragma once
// The small categories' rows (table goods of the shared database): reading one, adding one and
// saving one, with its knowledge items following a move to another big category. Plain logic over
// the database layer.
#include <QString>
#include <QtGlobal>

struct GoodsRow {
    qint64 id = 0;
    QString name;      // trimmed
    QString bigId;     // "" for none
    QString bigName;   // trimmed, "" for none
};
// The small category; DbError kDbErrorNoRow when it is gone.
GoodsRow LoadGoodsRow(qint64 id);
// Adds a small category of big category `bigId`; its id.
qint64 InsertGoods(const QString& name, qint64 bigId, const QString& userName);
// Names the small category and files it under big category `bigId`; when that is another big
// category its items follow (their typeid), in one transaction. Returns the former big category's
// id. DbError kDbErrorNoRow when it is gone (nothing written).
qint64 SaveGoods(qint64 id, const QString& name, qint64 bigId);
