/*
 * Reads the knowledge tree from the database into one flat list, in which nodes refer to their
 * parent by key and each parent stands before its children. A single session serves nested
 * queries: the roots, the types of a root, the goods of a type and the knowledge rows of a goods
 * row. Root 1 holds knowledge rows directly, root 2 goes down through all levels, and other roots
 * end at their types. The start settings decide which nodes begin expanded.
 */
#include "ui/browse/tree_model.h"

#include <QSqlRecord>

#include "app/globals.h"
#include "app/switches.h"
#include "data/database.h"
#include "ui/browse/entry_keys.h"

namespace {

QString Trimmed(const QSqlRecord& r, const char* column)
{
    return r.value(column).toString().trimmed();
}

bool Expand(const QString& setting)
{
    return cfg::IsOn(setting);
}

// The ids are compared as text, and a root with any other id starts collapsed.
bool RootExpanded(const QString& id)
{
    if (id == QLatin1String("1"))
        return Expand(g_StartCommon);
    if (id == QLatin1String("2"))
        return Expand(g_StartProductKnowledge);
    if (id == QLatin1String("3"))
        return Expand(g_StartCompanyAffairs);
    if (id == QLatin1String("4"))
        return Expand(g_StartExpress);
    return false;
}

// A knowledge node ("K" or "C"): icon by picture, tag the trimmed description.
TreeNodeData KnowledgeNode(const QSqlRecord& r, QChar prefix, const QString& parent)
{
    TreeNodeData n;
    // The prefix and the row's id make the key: K and 12 give "K12", a form that CompactForm() can
    // hold as letter and number.
    n.key = QString(prefix) + Trimmed(r, "id");
    n.parentKey = parent;
    n.text = Trimmed(r, "name");
    // The query's nopic is 1 when the picture is null, so 0 means that there is one.
    n.image = PictureIcon(r.value("nopic").toInt() == 0);
    n.tag = Trimmed(r, "description");
    return n;
}

// The picture itself is not read: the tree only needs to know whether there is one.
const char* const kKnowledgeColumns = "select id,name,description,(pic is null) as nopic from knowledge";

}  // namespace

QList<TreeNodeData> BuildKnowledgeTree()
{
    QList<TreeNodeData> nodes;
    DbSession db = OpenSharedDb();
    const auto roots = db.rows(QStringLiteral("select id,name from item order by id asc"));
    for (const QSqlRecord& root : roots) {
        const QString id = Trimmed(root, "id");
        const QString rootKey = QStringLiteral("I") + id;
        TreeNodeData r;
        r.key = rootKey;
        r.text = Trimmed(root, "name");
        // The root's id doubles as its image index. An id that is not a number gives 0, for which
        // Icon() returns no icon.
        r.image = static_cast<int16_t>(id.toInt());
        r.expanded = RootExpanded(id);
        nodes.append(r);

        // These rows hang directly under the root. The prefix C keeps their keys apart from K: a
        // common row that also belongs to a goods row appears twice, say as C12 here and K12
        // there.
        if (id == QLatin1String("1")) {
            const auto items = db.rows(AppendOrderBy(QLatin1String(kKnowledgeColumns) + " where commonflag=1",
                                                     QStringLiteral("commonserialnum")));
            for (const QSqlRecord& k : items)
                nodes.append(KnowledgeNode(k, QChar('C'), rootKey));
            continue;
        }

        const auto types = db.rows(AppendOrderBy(QStringLiteral("select id,name,flag,url from type where itemid=?"),
                                                 QStringLiteral("serialnum")),
                                   {id.toLongLong()});
        const int itemId = id.toInt();
        for (const QSqlRecord& t : types) {
            const QString tid = Trimmed(t, "id");
            const QString flag = Trimmed(t, "flag");
            TreeNodeData tn;
            tn.key = NodeKey::Type(itemId, FlagDigit(flag), tid.toLongLong()).text();
            tn.parentKey = rootKey;
            tn.text = Trimmed(t, "name");
            tn.image = TypeNodeIcon(itemId, FlagDigit(flag));
            // Types under these two roots carry their url as tag, untrimmed unlike the other
            // texts.
            if (itemId == 3 || itemId == 4)
                tn.tag = t.value("url").toString();
            // Only root 2 has goods below its types; elsewhere the type is a leaf.
            if (itemId != 2) {
                nodes.append(tn);
                continue;
            }
            tn.expanded = Expand(g_StartGoodsType);
            // Appended once complete, as the list takes a copy, and before its goods:
            // PrepareRest() finds depths in one pass and would treat a child listed before its
            // parent as an orphan.
            nodes.append(tn);

            const auto goods = db.rows(
                AppendOrderBy(QStringLiteral("select id,name from goods where typeid=?"), QStringLiteral("serialnum")),
                {tid.toLongLong()});
            for (const QSqlRecord& g : goods) {
                const QString gid = Trimmed(g, "id");
                TreeNodeData gn;
                gn.key = QStringLiteral("G") + gid;
                gn.parentKey = tn.key;
                gn.text = Trimmed(g, "name");
                gn.image = kIconSmallCategory;
                gn.expanded = Expand(g_StartProduct);
                nodes.append(gn);

                // Runs once per goods row: 3 types with 10 goods each take 3 goods queries and 30
                // of these.
                const auto items = db.rows(AppendOrderBy(QLatin1String(kKnowledgeColumns) + " where goodsid=?",
                                                         QStringLiteral("littleserialnum")),
                                           {gid.toLongLong()});
                for (const QSqlRecord& k : items)
                    nodes.append(KnowledgeNode(k, QChar('K'), gn.key));
            }
        }
    }
    return nodes;
}
