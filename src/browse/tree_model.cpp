#include "browse/tree_model.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <iterator>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "browse/entry_keys.h"
#include "data/database.h"

namespace {

bool RootExpanded(const Settings& config, int64_t id)
{
    switch (id) {
    case 1: return config.IsOn(SettingKey::StartCommon);
    case 2: return config.IsOn(SettingKey::StartProductKnowledge);
    case 3: return config.IsOn(SettingKey::StartCompanyAffairs);
    case 4: return config.IsOn(SettingKey::StartExpress);
    default: return false;
    }
}

// The whole number a stored value equals when a statement compares it with a bound integer
// ("itemid=?", "typeid=?", "goodsid=?"), none when no bound integer would match it.
std::optional<int64_t> BoundIntegerKey(const SqlValue& v)
{
    if (v.cls() != SqlValue::Number)
        return std::nullopt;
    if (v.isInteger())
        return v.integer();
    // A real equals an integer only when it is one (and within the range of one).
    const double r = v.real();
    if (!(r >= -9.2e18 && r <= 9.2e18))
        return std::nullopt;
    const auto i = static_cast<int64_t>(r);
    if (!v.equalsInteger(i))
        return std::nullopt;
    return i;
}

using Groups = QHash<int64_t, std::vector<uint32_t>>;

// The rows of a table grouped by the value a statement's "column=?" compares, each group in the
// table's order (ascending id).
template <class Field>
Groups GroupBy(const std::vector<CatalogueEntry>& rows, Field field)
{
    Groups groups;
    for (uint32_t i = 0; i < rows.size(); ++i)
        if (const auto key = BoundIntegerKey(field(rows[i])))
            groups[*key].push_back(i);
    return groups;
}

// A knowledge node ("K" or "C"): icon by picture, no tag (read by id when needed).
TreeNodeData KnowledgeNode(const CatalogueEntry& k, QChar prefix, const QString& parent)
{
    TreeNodeData n;
    n.key = QString(prefix) + QString::number(k.id);
    n.parentKey = parent;
    n.text = k.name().trimmed();
    n.image = PictureIcon(k.hasPicture);
    return n;
}

// The tree's nodes; the ids of the small categories whose knowledge rows were looked at go to
// `goodsListed` when it is given.
QList<TreeNodeData> Build(const CatalogueSnapshot& snapshot, const Settings& config, int shownRows,
                          std::vector<int64_t>* goodsListed)
{
    const std::vector<CatalogueEntry>& items = snapshot.table(CatalogueTable::Item);
    const std::vector<CatalogueEntry>& types = snapshot.table(CatalogueTable::Type);
    const std::vector<CatalogueEntry>& goods = snapshot.table(CatalogueTable::Goods);
    const std::vector<CatalogueEntry>& knowledge = snapshot.table(CatalogueTable::Knowledge);
    const ListOrder sort = config.Order();
    const QString serial = QStringLiteral("serialnum");

    // One pass over each table: type rows by item, goods by type, knowledge by goods.
    Groups typesOfItem = GroupBy(types, [](const CatalogueEntry& e) -> const SqlValue& { return e.typeId; });
    Groups goodsOfType = GroupBy(goods, [](const CatalogueEntry& e) -> const SqlValue& { return e.typeId; });
    Groups knowledgeOfGoods =
        GroupBy(knowledge, [](const CatalogueEntry& e) -> const SqlValue& { return e.goodsId; });
    // A group sorted into the order of its statement; each group is taken once.
    auto sorted = [&](Groups& groups, int64_t key, const std::vector<CatalogueEntry>& rows,
                      const QString& column) -> std::vector<uint32_t> {
        auto it = groups.find(key);
        if (it == groups.end())
            return {};
        std::vector<uint32_t> indices = std::move(it.value());
        SortCatalogueIndices(rows, indices, column, sort);
        return indices;
    };

    std::vector<uint32_t> roots(items.size());
    for (uint32_t i = 0; i < roots.size(); ++i)
        roots[i] = i;
    SortCatalogueIndices(items, roots, serial, ListOrder::IdAscending);

    QList<TreeNodeData> nodes;
    if (shownRows < 0)
        nodes.reserve(qsizetype(items.size() + types.size() + goods.size() + knowledge.size()));
    // Rows shown so far; the list ends once it has the rows asked for.
    int shown = 0;
    auto enough = [&] { return shownRows >= 0 && shown >= shownRows; };
    auto add = [&](TreeNodeData&& n, bool showing) {
        nodes.append(std::move(n));
        if (showing)
            ++shown;
    };
    for (uint32_t r : roots) {
        if (enough())
            return nodes;
        const CatalogueEntry& item = items[r];
        const QString rootKey = QStringLiteral("I") + QString::number(item.id);
        TreeNodeData root;
        root.key = rootKey;
        root.text = item.name().trimmed();
        root.image = static_cast<int16_t>(item.id);
        root.expanded = RootExpanded(config, item.id);
        const bool rootOpen = root.expanded;
        add(std::move(root), true);

        if (item.id == 1) {
            std::vector<uint32_t> common = snapshot.Sorted(
                CatalogueTable::Knowledge, QStringLiteral("commonserialnum"), sort,
                [](const CatalogueEntry& e) { return e.flag.equalsInteger(1); });
            for (uint32_t k : common) {
                if (enough())
                    return nodes;
                add(KnowledgeNode(knowledge[k], QChar('C'), rootKey), rootOpen);
            }
            continue;
        }

        const int itemId = static_cast<int>(item.id);
        for (uint32_t t : sorted(typesOfItem, item.id, types, serial)) {
            if (enough())
                return nodes;
            const CatalogueEntry& type = types[t];
            const int flag = FlagDigit(type.flagText());
            TreeNodeData tn;
            tn.key = NodeKey::Type(itemId, flag, type.id).text();
            tn.parentKey = rootKey;
            tn.text = type.name().trimmed();
            tn.image = TypeNodeIcon(itemId, flag);
            if (itemId == 3 || itemId == 4)
                tn.tag = type.url();
            if (itemId != 2) {
                add(std::move(tn), rootOpen);
                continue;
            }
            tn.expanded = config.IsOn(SettingKey::StartGoodsType);
            const bool typeOpen = rootOpen && tn.expanded;
            const QString typeKey = tn.key;
            add(std::move(tn), rootOpen);

            for (uint32_t g : sorted(goodsOfType, type.id, goods, serial)) {
                if (enough())
                    return nodes;
                const CatalogueEntry& small = goods[g];
                TreeNodeData gn;
                gn.key = QStringLiteral("G") + QString::number(small.id);
                gn.parentKey = typeKey;
                gn.text = small.name().trimmed();
                gn.image = kIconSmallCategory;
                gn.expanded = config.IsOn(SettingKey::StartProduct);
                const bool goodsOpen = typeOpen && gn.expanded;
                const QString goodsKey = gn.key;
                add(std::move(gn), typeOpen);
                if (goodsListed)
                    goodsListed->push_back(small.id);

                for (uint32_t k : sorted(knowledgeOfGoods, small.id, knowledge, QStringLiteral("littleserialnum"))) {
                    if (enough())
                        return nodes;
                    add(KnowledgeNode(knowledge[k], QChar('K'), goodsKey), goodsOpen);
                }
            }
        }
    }
    return nodes;
}

}  // namespace

QList<TreeNodeData> BuildKnowledgeTree(const CatalogueSnapshot& snapshot, const Settings& config, int shownRows)
{
    return Build(snapshot, config, shownRows, nullptr);
}

void PrefetchKnowledgeTreeStart()
{
    TheCatalogue().PrefetchRowsWhere(CatalogueTable::Knowledge, Catalogue::Column::CommonFlag, {1});
}

QList<TreeNodeData> BuildKnowledgeTreeStart(const Settings& config, int shownRows)
{
    Catalogue& catalogue = TheCatalogue();
    const auto all = {CatalogueTable::Item, CatalogueTable::Type, CatalogueTable::Goods, CatalogueTable::Knowledge};
    if (shownRows < 0)
        return BuildKnowledgeTree(*catalogue.Snapshot(all), config);
    // Held as the file has them (a refresh after the whole table was read): the first rows come
    // from the rows in memory. Read by key, the common rows would take a scan of the whole
    // knowledge table (its common flag has no index).
    if (catalogue.Holds(all))
        return BuildKnowledgeTree(*catalogue.Snapshot(all), config, shownRows);
    // The categories whole (they are few); of the knowledge rows the common ones, and those of each
    // small category the rows look into, read by key. Each round reads the small categories the
    // last one looked into without their rows; the rows are those of the whole table once a round
    // looks into none. Small categories whose rows never show (under a closed big category) would
    // be many: the whole table is read then.
    CatalogueSnapshot partial = *catalogue.Snapshot({CatalogueTable::Item, CatalogueTable::Type, CatalogueTable::Goods});
    auto knowledge = std::make_shared<std::vector<CatalogueEntry>>(
        catalogue.RowsWhere(CatalogueTable::Knowledge, Catalogue::Column::CommonFlag, {1}));
    QSet<int64_t> goodsRead;
    const qsizetype goodsLimit = qsizetype(shownRows) + 1;
    for (;;) {
        partial.m_tables[int(CatalogueTable::Knowledge)] = knowledge;
        std::vector<int64_t> listed;
        QList<TreeNodeData> nodes = Build(partial, config, shownRows, &listed);
        std::vector<int64_t> missing;
        for (int64_t id : listed)
            if (!goodsRead.contains(id) && std::find(missing.begin(), missing.end(), id) == missing.end())
                missing.push_back(id);
        if (missing.empty())
            return nodes;
        if (goodsRead.size() + qsizetype(missing.size()) > goodsLimit)
            return BuildKnowledgeTree(*catalogue.Snapshot(all), config, shownRows);
        std::vector<CatalogueEntry> more = catalogue.RowsWhere(CatalogueTable::Knowledge, Catalogue::Column::GoodsId, missing);
        for (int64_t id : missing)
            goodsRead.insert(id);
        // Into the table's order (ascending id); a common row of these categories is there once.
        auto merged = std::make_shared<std::vector<CatalogueEntry>>();
        merged->reserve(knowledge->size() + more.size());
        std::merge(std::make_move_iterator(knowledge->begin()), std::make_move_iterator(knowledge->end()),
                   std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()),
                   std::back_inserter(*merged),
                   [](const CatalogueEntry& a, const CatalogueEntry& b) { return a.id < b.id; });
        merged->erase(std::unique(merged->begin(), merged->end(),
                                  [](const CatalogueEntry& a, const CatalogueEntry& b) { return a.id == b.id; }),
                      merged->end());
        knowledge = std::move(merged);
    }
}

QList<TreeNodeData> BuildKnowledgeTree(const Settings& config)
{
    return KnowledgeTreeBuilding(config)();
}

bool KnowledgeTreeHeld()
{
    return TheCatalogue().Holds(
        {CatalogueTable::Item, CatalogueTable::Type, CatalogueTable::Goods, CatalogueTable::Knowledge});
}

bool KnowledgeTreeReadyOrReadAhead()
{
    try {
        // The knowledge table is read aside whatever its size; the small ones are read where
        // they are asked for.
        const bool categories =
            TheCatalogue().ReadyOrReadAhead({CatalogueTable::Item, CatalogueTable::Type, CatalogueTable::Goods});
        const bool knowledge = TheCatalogue().ReadyOrReadAhead({CatalogueTable::Knowledge}, -1);
        return categories && knowledge;
    } catch (const DbError&) {
        return true;  // the building's own read reports it
    }
}

std::function<QList<TreeNodeData>()> KnowledgeTreeBuilding(const Settings& config)
{
    std::shared_ptr<const CatalogueSnapshot> snapshot = TheCatalogue().Snapshot(
        {CatalogueTable::Item, CatalogueTable::Type, CatalogueTable::Goods, CatalogueTable::Knowledge});
    return [snapshot = std::move(snapshot), config] { return BuildKnowledgeTree(*snapshot, config); };
}

QString TreeNodeTag(const TreeNodeData& node)
{
    if (!node.tag.isEmpty() || node.key.size() < 2)
        return node.tag;
    const QChar prefix = node.key[0];
    if (prefix != QChar('K') && prefix != QChar('C'))
        return node.tag;
    bool ok = false;
    const int64_t id = node.key.mid(1).toLongLong(&ok);
    if (!ok)
        return node.tag;
    return TheCatalogue().Description(QueryRowKind::Knowledge, id).trimmed();
}
