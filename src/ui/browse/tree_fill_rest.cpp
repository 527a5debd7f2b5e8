// What a fill has left to make once its whole list is there, and in which order: worked out on the
// thread that made the list.
#include <QHash>
#include <algorithm>
#include <optional>
#include <vector>

#include "ui/browse/browse_views_internal.h"

namespace treedetail {

TreeFillRest PrepareRest(TreeNodeList whole, const QList<TreeNodeData>& first,
                         const std::vector<MadeNodes>* made, const QSet<QString>& patchedIn)
{
    TreeFillRest rest;
    std::vector<bool> keep(size_t(whole.size()), true);
    if (made) {
        QSet<QString> there = patchedIn;
        for (const MadeNodes& m : *made)
            for (qsizetype i = 0; i < m.count(); ++i)
                there.insert(m.key(i));
        for (qsizetype i = 0; i < whole.size(); ++i)
            keep[size_t(i)] = !there.contains(whole.key(i));
    } else if (whole.size() >= first.size() && [&] {
                   for (qsizetype i = 0; i < first.size(); ++i)
                       if (!(first[i] == whole.at(i)))
                           return false;
                   return true;
               }()) {
        std::fill(keep.begin(), keep.begin() + first.size(), false);
    } else {
        rest.continues = false;
    }
    for (qsizetype i = 0; i < whole.size(); ++i)
        if (QString parentKey = whole.parentKey(i); !parentKey.isEmpty())
            rest.parentKeys.insert(parentKey);
    // Each node's root and depth: a node's root is its parent's (parents come first). A node whose
    // parent is missing (the maker leaves it out) has none.
    // Under a root, a level at a time (siblings keep their order): the nodes that take children
    // join the view while it shows few rows, and the many rows of the last level join items
    // that hold only their own rows (the view lays out such an item's rows, not the root's).
    struct Place {
        int root;
        int depth;
    };
    QHash<QString, Place> placeOfParent;
    std::vector<uint32_t> roots, orphans;                // the nodes kept, in the list's order
    std::vector<std::vector<std::vector<uint32_t>>> under;  // per root and level, the nodes kept
    std::vector<size_t> underCount;                      // per root, the nodes kept under it
    for (qsizetype i = 0; i < whole.size(); ++i) {
        const QString parentKey = whole.parentKey(i);
        const bool kept = keep[size_t(i)];
        std::optional<Place> place;
        if (parentKey.isEmpty()) {
            place = Place{int(under.size()), 0};
            under.emplace_back();
            underCount.push_back(0);
            if (kept)
                roots.push_back(uint32_t(i));
        } else if (const auto it = placeOfParent.constFind(parentKey); it != placeOfParent.cend()) {
            place = Place{it->root, it->depth + 1};
            if (kept) {
                auto& levels = under[size_t(place->root)];
                if (levels.size() < size_t(place->depth))
                    levels.resize(size_t(place->depth));
                levels[size_t(place->depth) - 1].push_back(uint32_t(i));
                ++underCount[size_t(place->root)];
            }
        } else if (kept) {
            orphans.push_back(uint32_t(i));
        }
        if (place) {
            const QString key = whole.key(i);
            if (rest.parentKeys.contains(key))
                placeOfParent.insert(key, *place);
        }
    }
    std::vector<bool>().swap(keep);
    std::vector<size_t> byCount(under.size());
    for (size_t r = 0; r < byCount.size(); ++r)
        byCount[r] = r;
    std::stable_sort(byCount.begin(), byCount.end(),
                     [&](size_t a, size_t b) { return underCount[a] < underCount[b]; });
    size_t count = roots.size() + orphans.size();
    for (size_t n : underCount)
        count += n;
    rest.order.reserve(count);
    rest.order.insert(rest.order.end(), roots.begin(), roots.end());
    for (size_t r : byCount) {
        for (std::vector<uint32_t>& level : under[r]) {
            rest.order.insert(rest.order.end(), level.begin(), level.end());
            std::vector<uint32_t>().swap(level);
        }
    }
    rest.order.insert(rest.order.end(), orphans.begin(), orphans.end());
    rest.list = std::move(whole);
    return rest;
}

}  // namespace treedetail
