#pragma once
// The knowledge tree read the way it was read before the catalogue: one statement for the roots,
// one per root, one per big category and one per small category. Kept as the reference the
// tree built from the catalogue must equal, node for node.
#include <QSqlQuery>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "data/database.h"
#include "browse/entry_keys.h"
#include "browse/view_rows.h"

namespace tree_by_statements {

// Columns are read by their place in the statement, never looked up by name.
inline QString Trimmed(const QSqlQuery& q, int column)
{
    return q.value(column).toString().trimmed();
}

inline bool RootExpanded(const Settings& config, const QString& id)
{
    if (id == QLatin1String("1"))
        return config.IsOn(SettingKey::StartCommon);
    if (id == QLatin1String("2"))
        return config.IsOn(SettingKey::StartProductKnowledge);
    if (id == QLatin1String("3"))
        return config.IsOn(SettingKey::StartCompanyAffairs);
    if (id == QLatin1String("4"))
        return config.IsOn(SettingKey::StartExpress);
    return false;
}

// A knowledge node ("K" or "C") of a row of kKnowledgeColumns: icon by picture, tag the trimmed
// description.
inline TreeNodeData KnowledgeNode(const QSqlQuery& q, QChar prefix, const QString& parent)
{
    TreeNodeData n;
    n.key = QString(prefix) + Trimmed(q, 0);
    n.parentKey = parent;
    n.text = Trimmed(q, 1);
    n.image = PictureIcon(q.value(3).toInt() == 0);
    n.tag = Trimmed(q, 2);
    return n;
}

// The picture itself is not read: the tree only needs to know whether there is one, which
// typeof() takes from the row's header ("pic is null" would load the picture).
inline const char* const kKnowledgeColumns = "select id,name,description,typeof(pic)='null' as nopic from knowledge";

}  // namespace tree_by_statements

// The nodes as the statements give them; knowledge nodes carry their trimmed description as tag.
inline QList<TreeNodeData> BuildKnowledgeTreeByStatements(const Settings& config)
{
    using namespace tree_by_statements;
    QList<TreeNodeData> nodes;
    DbSession db = OpenSharedDb();
    QList<std::pair<QString, QString>> roots;  // id, name
    for (QSqlQuery q = db.exec(QStringLiteral("select id,name from item order by id asc")); q.next();)
        roots.append({Trimmed(q, 0), Trimmed(q, 1)});
    for (const auto& [id, rootName] : roots) {
        const QString rootKey = QStringLiteral("I") + id;
        TreeNodeData r;
        r.key = rootKey;
        r.text = rootName;
        r.image = static_cast<int16_t>(id.toInt());
        r.expanded = RootExpanded(config, id);
        nodes.append(r);

        if (id == QLatin1String("1")) {
            QSqlQuery k = db.exec(AppendOrderBy(QLatin1String(kKnowledgeColumns) + " where commonflag=1",
                                                QStringLiteral("commonserialnum"), config.Order()));
            while (k.next())
                nodes.append(KnowledgeNode(k, QChar('C'), rootKey));
            continue;
        }

        struct TypeRow {
            QString id, name, flag, url;
        };
        QList<TypeRow> types;
        {
            QSqlQuery t = db.exec(AppendOrderBy(QStringLiteral("select id,name,flag,url from type where itemid=?"),
                                                QStringLiteral("serialnum"), config.Order()),
                                  {id.toLongLong()});
            while (t.next())
                types.append({Trimmed(t, 0), Trimmed(t, 1), Trimmed(t, 2), t.value(3).toString()});
        }
        const int itemId = id.toInt();
        for (const TypeRow& t : types) {
            const QString& tid = t.id;
            TreeNodeData tn;
            tn.key = NodeKey::Type(itemId, FlagDigit(t.flag), tid.toLongLong()).text();
            tn.parentKey = rootKey;
            tn.text = t.name;
            tn.image = TypeNodeIcon(itemId, FlagDigit(t.flag));
            if (itemId == 3 || itemId == 4)
                tn.tag = t.url;
            if (itemId != 2) {
                nodes.append(tn);
                continue;
            }
            tn.expanded = config.IsOn(SettingKey::StartGoodsType);
            nodes.append(tn);

            QList<std::pair<QString, QString>> goods;  // id, name
            for (QSqlQuery g = db.exec(AppendOrderBy(QStringLiteral("select id,name from goods where typeid=?"),
                                                     QStringLiteral("serialnum"), config.Order()),
                                       {tid.toLongLong()});
                 g.next();)
                goods.append({Trimmed(g, 0), Trimmed(g, 1)});
            for (const auto& [gid, goodsName] : goods) {
                TreeNodeData gn;
                gn.key = QStringLiteral("G") + gid;
                gn.parentKey = tn.key;
                gn.text = goodsName;
                gn.image = kIconSmallCategory;
                gn.expanded = config.IsOn(SettingKey::StartProduct);
                nodes.append(gn);

                QSqlQuery k = db.exec(AppendOrderBy(QLatin1String(kKnowledgeColumns) + " where goodsid=?",
                                                    QStringLiteral("littleserialnum"), config.Order()),
                                      {gid.toLongLong()});
                while (k.next())
                    nodes.append(KnowledgeNode(k, QChar('K'), gn.key));
            }
        }
    }
    return nodes;
}
