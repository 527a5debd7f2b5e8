#include "browse/tree_model.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <mutex>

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
Groups GroupBy(const CatalogueRows& rows, Field field)
{
    Groups groups;
    for (uint32_t i = 0; i < rows.size(); ++i)
        if (const auto key = BoundIntegerKey(field(rows[i])))
            groups[*key].push_back(i);
    return groups;
}

// The knowledge rows of one table by small category (the value "goodsid=?" compares), each group
// in the table's order, and the common rows (commonflag=1) in the table's order. Made in one pass
// over the table and kept while the table is (KnowledgeGroupsOf): a refresh's first rows look
// into a few groups, not at every row.
struct KnowledgeGroups {
    QHash<int64_t, std::pair<uint32_t, uint32_t>> ofGoods;  // [begin, end) in `rows`
    std::vector<uint32_t> rows;
    std::vector<uint32_t> common;

    std::vector<uint32_t> group(int64_t goodsId) const
    {
        const auto it = ofGoods.constFind(goodsId);
        if (it == ofGoods.cend())
            return {};
        return std::vector<uint32_t>(rows.begin() + it->first, rows.begin() + it->second);
    }
};

std::shared_ptr<const KnowledgeGroups> MakeKnowledgeGroups(const CatalogueRows& knowledge)
{
    auto groups = std::make_shared<KnowledgeGroups>();
    std::vector<int64_t> keys(knowledge.size());
    std::vector<bool> keyed(knowledge.size(), false);
    QHash<int64_t, uint32_t> counts;
    for (uint32_t i = 0; i < knowledge.size(); ++i) {
        if (knowledge[i].flag.equalsInteger(1))
            groups->common.push_back(i);
        if (const auto key = BoundIntegerKey(knowledge[i].goodsId)) {
            keys[i] = *key;
            keyed[i] = true;
            ++counts[*key];
        }
    }
    uint32_t at = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        groups->ofGoods.insert(it.key(), {at, at});
        at += it.value();
    }
    groups->rows.resize(at);
    for (uint32_t i = 0; i < knowledge.size(); ++i) {
        if (!keyed[i])
            continue;
        auto& range = groups->ofGoods[keys[i]];
        groups->rows[range.second++] = i;
    }
    return groups;
}

// The groups of a knowledge table, made once for each table the catalogue holds (a table is
// replaced whole when it is read again) and kept with the last table asked for. Any thread.
std::shared_ptr<const KnowledgeGroups> KnowledgeGroupsOf(const std::shared_ptr<const CatalogueRows>& table)
{
    static std::mutex mutex;
    static std::weak_ptr<const CatalogueRows> heldFor;
    static std::shared_ptr<const KnowledgeGroups> held;
    if (!table)
        return MakeKnowledgeGroups({});
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (held && heldFor.lock() == table)
            return held;
    }
    std::shared_ptr<const KnowledgeGroups> made = MakeKnowledgeGroups(*table);
    const std::lock_guard<std::mutex> lock(mutex);
    heldFor = table;
    held = made;
    return made;
}

}  // namespace

// The nodes as the rows of the snapshot they come from: per node its kind, its row in the kind's
// table, its parent (an index into the list) and whether it is expanded.
struct TreeNodeList::Compact {
    enum Kind : uint8_t {
        Root,
        Common,
        Type,
        Goods,
        Knowledge
    };
    static constexpr uint32_t kNoParent = ~0u;
    // Eight bytes: a row index of 28 bits (as CatalogueRef holds it), the kind and the expansion.
    struct Node {
        uint32_t row : 28 = 0;
        uint32_t kind : 3 = Root;
        uint32_t expanded : 1 = 0;
        uint32_t parent = kNoParent;
    };
    static_assert(sizeof(Node) == 8);
    CatalogueSnapshot snapshot;
    std::vector<Node> nodes;

    const CatalogueEntry& entry(const Node& n) const
    {
        switch (Kind(n.kind)) {
        case Root: return snapshot.table(CatalogueTable::Item)[n.row];
        case Type: return snapshot.table(CatalogueTable::Type)[n.row];
        case Goods: return snapshot.table(CatalogueTable::Goods)[n.row];
        case Common:
        case Knowledge: break;
        }
        return snapshot.table(CatalogueTable::Knowledge)[n.row];
    }
    // The item id of a type node's root.
    int itemOf(const Node& n) const { return static_cast<int>(entry(nodes[n.parent]).id); }

    QString key(const Node& n) const
    {
        const CatalogueEntry& e = entry(n);
        switch (Kind(n.kind)) {
        case Root: return QStringLiteral("I") + QString::number(e.id);
        case Common: return QStringLiteral("C") + QString::number(e.id);
        case Type: return NodeKey::Type(itemOf(n), FlagDigit(e.flagText()), e.id).text();
        case Goods: return QStringLiteral("G") + QString::number(e.id);
        case Knowledge: break;
        }
        return QStringLiteral("K") + QString::number(e.id);
    }

    TreeNodeData at(const Node& n) const
    {
        const CatalogueEntry& e = entry(n);
        TreeNodeData d;
        d.key = key(n);
        if (n.parent != kNoParent)
            d.parentKey = key(nodes[n.parent]);
        d.text = e.name().trimmed();
        d.expanded = n.expanded;
        switch (Kind(n.kind)) {
        case Root: d.image = static_cast<int16_t>(e.id); break;
        case Type: {
            const int itemId = itemOf(n);
            d.image = TypeNodeIcon(itemId, FlagDigit(e.flagText()));
            if (itemId == 3 || itemId == 4)
                d.tag = e.url();
            break;
        }
        case Goods: d.image = kIconSmallCategory; break;
        case Common:
        case Knowledge: d.image = PictureIcon(e.hasPicture); break;
        }
        return d;
    }
};

TreeNodeList::TreeNodeList(QList<TreeNodeData> nodes) : m_nodes(std::move(nodes)) {}

qsizetype TreeNodeList::size() const
{
    return m_compact ? qsizetype(m_compact->nodes.size()) : m_nodes.size();
}

TreeNodeData TreeNodeList::at(qsizetype i) const
{
    return m_compact ? m_compact->at(m_compact->nodes[size_t(i)]) : m_nodes.at(i);
}

QString TreeNodeList::key(qsizetype i) const
{
    return m_compact ? m_compact->key(m_compact->nodes[size_t(i)]) : m_nodes.at(i).key;
}

QString TreeNodeList::parentKey(qsizetype i) const
{
    if (!m_compact)
        return m_nodes.at(i).parentKey;
    const Compact::Node& n = m_compact->nodes[size_t(i)];
    return n.parent == Compact::kNoParent ? QString() : m_compact->key(m_compact->nodes[n.parent]);
}

qsizetype TreeNodeList::parentIndex(qsizetype i) const
{
    if (!m_compact)
        return m_nodes.at(i).parentKey.isEmpty() ? -1 : -2;
    const Compact::Node& n = m_compact->nodes[size_t(i)];
    return n.parent == Compact::kNoParent ? -1 : qsizetype(n.parent);
}

QList<TreeNodeData> TreeNodeList::toList() const
{
    if (!m_compact)
        return m_nodes;
    QList<TreeNodeData> out;
    out.reserve(size());
    for (const Compact::Node& n : m_compact->nodes)
        out.append(m_compact->at(n));
    return out;
}

namespace {

// The tree's nodes; the ids of the small categories whose knowledge rows were looked at go to
// `goodsListed` when it is given. `groups`: the knowledge rows of the snapshot by small category
// (made here when not given).
std::shared_ptr<const TreeNodeList::Compact> Build(const CatalogueSnapshot& snapshot, const Settings& config,
                                                    int shownRows, std::vector<int64_t>* goodsListed,
                                                    std::shared_ptr<const KnowledgeGroups> groups = {})
{
    using Compact = TreeNodeList::Compact;
    auto list = std::make_shared<Compact>();
    list->snapshot = snapshot;
    const CatalogueRows& items = snapshot.table(CatalogueTable::Item);
    const CatalogueRows& types = snapshot.table(CatalogueTable::Type);
    const CatalogueRows& goods = snapshot.table(CatalogueTable::Goods);
    const CatalogueRows& knowledge = snapshot.table(CatalogueTable::Knowledge);
    const ListOrder sort = config.Order();
    const QString serial = QStringLiteral("serialnum");
    if (!groups)
        groups = MakeKnowledgeGroups(knowledge);

    // One pass over each table: type rows by item, goods by type; the knowledge rows by goods are
    // the groups'.
    Groups typesOfItem = GroupBy(types, [](const CatalogueEntry& e) -> const SqlValue& { return e.typeId; });
    Groups goodsOfType = GroupBy(goods, [](const CatalogueEntry& e) -> const SqlValue& { return e.typeId; });
    // A group sorted into the order of its statement; each group is taken once.
    auto sorted = [&](Groups& groups, int64_t key, const CatalogueRows& rows,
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

    std::vector<Compact::Node>& nodes = list->nodes;
    if (shownRows < 0)
        nodes.reserve(items.size() + types.size() + goods.size() + knowledge.size());
    // Rows shown so far; the list ends once it has the rows asked for.
    int shown = 0;
    auto enough = [&] { return shownRows >= 0 && shown >= shownRows; };
    // Adds a node; its index in the list.
    auto add = [&](Compact::Kind kind, uint32_t row, uint32_t parent, bool expanded, bool showing) {
        Compact::Node n;
        n.row = row;
        n.kind = kind;
        n.expanded = expanded;
        n.parent = parent;
        nodes.push_back(n);
        if (showing)
            ++shown;
        return uint32_t(nodes.size() - 1);
    };
    for (uint32_t r : roots) {
        if (enough())
            return list;
        const CatalogueEntry& item = items[r];
        const bool rootOpen = RootExpanded(config, item.id);
        const uint32_t rootNode = add(Compact::Root, r, Compact::kNoParent, rootOpen, true);

        if (item.id == 1) {
            std::vector<uint32_t> common = groups->common;
            SortCatalogueIndices(knowledge, common, QStringLiteral("commonserialnum"), sort);
            for (uint32_t k : common) {
                if (enough())
                    return list;
                add(Compact::Common, k, rootNode, false, rootOpen);
            }
            continue;
        }

        const int itemId = static_cast<int>(item.id);
        for (uint32_t t : sorted(typesOfItem, item.id, types, serial)) {
            if (enough())
                return list;
            const CatalogueEntry& type = types[t];
            if (itemId != 2) {
                add(Compact::Type, t, rootNode, false, rootOpen);
                continue;
            }
            const bool typeExpanded = config.IsOn(SettingKey::StartGoodsType);
            const bool typeOpen = rootOpen && typeExpanded;
            const uint32_t typeNode = add(Compact::Type, t, rootNode, typeExpanded, rootOpen);

            for (uint32_t g : sorted(goodsOfType, type.id, goods, serial)) {
                if (enough())
                    return list;
                const CatalogueEntry& small = goods[g];
                const bool goodsExpanded = config.IsOn(SettingKey::StartProduct);
                const bool goodsOpen = typeOpen && goodsExpanded;
                const uint32_t goodsNode = add(Compact::Goods, g, typeNode, goodsExpanded, typeOpen);
                if (goodsListed)
                    goodsListed->push_back(small.id);

                std::vector<uint32_t> rows = groups->group(small.id);
                SortCatalogueIndices(knowledge, rows, QStringLiteral("littleserialnum"), sort);
                for (uint32_t k : rows) {
                    if (enough())
                        return list;
                    add(Compact::Knowledge, k, goodsNode, false, goodsOpen);
                }
            }
        }
    }
    return list;
}

}  // namespace

QList<TreeNodeData> BuildKnowledgeTree(const CatalogueSnapshot& snapshot, const Settings& config, int shownRows)
{
    return TreeNodeList(Build(snapshot, config, shownRows, nullptr,
                              KnowledgeGroupsOf(snapshot.m_tables[int(CatalogueTable::Knowledge)])))
        .toList();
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
    std::shared_ptr<const CatalogueRows> knowledge =
        CatalogueRows::Make(catalogue.RowsWhere(CatalogueTable::Knowledge, Catalogue::Column::CommonFlag, {1}));
    QSet<int64_t> goodsRead;
    const qsizetype goodsLimit = qsizetype(shownRows) + 1;
    for (;;) {
        partial.m_tables[int(CatalogueTable::Knowledge)] = knowledge;
        std::vector<int64_t> listed;
        QList<TreeNodeData> nodes = TreeNodeList(Build(partial, config, shownRows, &listed)).toList();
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
        std::vector<CatalogueEntry> merged;
        merged.reserve(knowledge->size() + more.size());
        std::merge(knowledge->begin(), knowledge->end(), std::make_move_iterator(more.begin()),
                   std::make_move_iterator(more.end()), std::back_inserter(merged),
                   [](const CatalogueEntry& a, const CatalogueEntry& b) { return a.id < b.id; });
        merged.erase(std::unique(merged.begin(), merged.end(),
                                 [](const CatalogueEntry& a, const CatalogueEntry& b) { return a.id == b.id; }),
                     merged.end());
        knowledge = CatalogueRows::Make(std::move(merged));
    }
}

QList<TreeNodeData> BuildKnowledgeTree(const Settings& config)
{
    return KnowledgeTreeListing(config)().toList();
}

bool KnowledgeTreeHeld()
{
    return TheCatalogue().Holds(
        {CatalogueTable::Item, CatalogueTable::Type, CatalogueTable::Goods, CatalogueTable::Knowledge});
}

bool KnowledgeTreeReadyOrReadAhead()
{
    // The knowledge table is read aside whatever its size; the small ones are read where they are
    // asked for.
    const bool categories =
        TheCatalogue().ReadyOrReadAhead({CatalogueTable::Item, CatalogueTable::Type, CatalogueTable::Goods});
    const bool knowledge = TheCatalogue().ReadyOrReadAhead({CatalogueTable::Knowledge}, -1);
    return categories && knowledge;
}

std::function<TreeNodeList()> KnowledgeTreeListing(const Settings& config)
{
    std::shared_ptr<const CatalogueSnapshot> snapshot = TheCatalogue().Snapshot(
        {CatalogueTable::Item, CatalogueTable::Type, CatalogueTable::Goods, CatalogueTable::Knowledge});
    return [snapshot = std::move(snapshot), config] {
        return TreeNodeList(Build(*snapshot, config, -1, nullptr,
                                  KnowledgeGroupsOf(snapshot->m_tables[int(CatalogueTable::Knowledge)])));
    };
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
