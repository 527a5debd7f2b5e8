// The index of a tree's keys and of the size of each branch, kept by the signals of its model.
#include <QAbstractItemModel>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "app/qt_edge.h"
#include "ui/browse/browse_views_internal.h"

namespace treedetail {

// The index is a child of the tree, so it is found again by later calls and deleted with the tree.
// The first call indexes the nodes already there.
TreeKeyIndex* TreeKeyIndex::Of(QTreeWidget* tree)
{
    if (auto* index = tree->findChild<TreeKeyIndex*>(QString(), Qt::FindDirectChildrenOnly))
        return index;
    return new TreeKeyIndex(tree);
}

QTreeWidgetItem* TreeKeyIndex::find(const QString& key) const
{
    // With a key held by two items the hashes cannot tell which comes first in the tree, so every
    // search walks until Clear() resets the flag.
    if (m_twice)
        return FirstByWalk(key);
    const CompactKey compact = CompactForm(key);
    return compact.letter ? m_compact.value(Packed(compact)) : m_text.value(key);
}

// The place counts from 1 in tree order, with every ancestor and all branches before it included.
// For A with children A1 and A2, then B: A2 is 2 within A, plus 1 for A itself, so 3; B is 1 plus
// the 3 nodes of A's branch, so 4.
int TreeKeyIndex::place(const QTreeWidgetItem* item) const
{
    int at = 0;
    for (const QTreeWidgetItem* it = item; it != m_root; it = Up(it)) {
        const QTreeWidgetItem* parent = Up(it);
        at += 1;
        // Among leaves each earlier sibling counts as one node, so the row number replaces the sum
        // of their sizes.
        if (AllLeaves(parent)) {
            at += parent->indexOfChild(const_cast<QTreeWidgetItem*>(it));
            continue;
        }
        for (int i = 0, n = parent->childCount(); i < n; ++i) {
            const QTreeWidgetItem* sibling = parent->child(i);
            if (sibling == it)
                break;
            at += Size(sibling);
        }
    }
    return at;
}

// The reverse of place(): whole branches are skipped by size until the one holding the place is
// reached. In the same tree, place 3 falls within A's 3 nodes; less 1 for A, 2 remain, and A's
// second child is A2. A place outside 1 to count() gives null.
QTreeWidgetItem* TreeKeyIndex::at(int place) const
{
    if (place < 1 || place > count())
        return nullptr;
    QTreeWidgetItem* parent = m_root;
    int rest = place;  // counted from parent's first child
    for (;;) {
        const int n = parent->childCount();
        if (AllLeaves(parent))
            return parent->child(rest - 1);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < n && !next; ++i) {
            QTreeWidgetItem* child = parent->child(i);
            const int size = Size(child);
            if (rest == 1)
                return child;
            if (rest <= size)
                next = child;
            else
                rest -= size;
        }
        if (!next)
            return nullptr;
        parent = next;
        rest -= 1;
    }
}

// Must be called when an indexed item's key changes, as the index listens to rows coming and going
// and not to data changes. The old key is forgotten first: the other way round, an unchanged key
// would be lost.
void TreeKeyIndex::rekey(QTreeWidgetItem* item, const QString& old, const QString& key)
{
    Forget(item, old);
    Learn(item, key);
}

void TreeKeyIndex::reserve(qsizetype nodes)
{
    if (nodes > m_compact.capacity())
        m_compact.reserve(nodes);
}

TreeKeyIndex::TreeKeyIndex(QTreeWidget* tree) : QObject(tree), m_tree(tree), m_root(tree->invisibleRootItem())
{
    const QAbstractItemModel* model = tree->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, Guarded(this, &TreeKeyIndex::Inserted));
    // Heard before the removal, while the items are still in place and their keys and children can
    // be read.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, Guarded(this, &TreeKeyIndex::Removing));
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, Guarded(this, &TreeKeyIndex::Clear));
    Inserted({}, 0, TopLevelEnd(tree) - 1);
}

// The nodes under an item equal its direct children in number just when no child has children of
// its own. Three children with five nodes under the item means some branch goes deeper.
bool TreeKeyIndex::AllLeaves(const QTreeWidgetItem* item) const
{
    // The old top-level items being taken out are not in the tree's order.
    return m_under.value(item) == (item == m_root ? TopLevelEnd(m_tree) : item->childCount());
}

namespace {

// The item of a model index; QTreeWidget gives it only to its own kind.
struct ItemAccess : QTreeWidget {
    using QTreeWidget::itemFromIndex;
};

}  // namespace

QTreeWidgetItem* TreeKeyIndex::ItemOf(const QModelIndex& index) const
{
    // An invalid index stands for the top level, which is the invisible root here.
    return index.isValid() ? (m_tree->*(&ItemAccess::itemFromIndex))(index) : m_root;
}

QString TreeKeyIndex::KeyOf(const QTreeWidgetItem* item, CompactKey* compact)
{
    if (item->type() == TreeNodeItem::kType) {
        *compact = static_cast<const TreeNodeItem*>(item)->compactKey();
        // The compact form alone serves as the key then, so no text is built for it.
        if (compact->letter)
            return {};
        return item->data(0, kKeyRole).toString();
    }
    QString key = item->data(0, kKeyRole).toString();
    *compact = CompactForm(key);
    return key;
}

void TreeKeyIndex::Learn(QTreeWidgetItem* item, const QString& key)
{
    const CompactKey compact = CompactForm(key);
    Learn(item, compact, key);
}

void TreeKeyIndex::Learn(QTreeWidgetItem* item, CompactKey compact, const QString& text)
{
    // A new key gets a null entry here, filled below. Learning the same item again changes
    // nothing.
    QTreeWidgetItem*& held = compact.letter ? m_compact[Packed(compact)] : m_text[text];
    if (held && held != item)
        m_twice = true;  // the first in the tree's order is the one found: found by a walk
    else
        held = item;
}

void TreeKeyIndex::Forget(const QTreeWidgetItem* item, const QString& key)
{
    const CompactKey compact = CompactForm(key);
    Forget(item, compact, key);
}

// The entry goes only if it points to this item, so taking out a second holder of a key leaves the
// first one findable.
void TreeKeyIndex::Forget(const QTreeWidgetItem* item, CompactKey compact, const QString& text)
{
    if (compact.letter) {
        if (auto it = m_compact.find(Packed(compact)); it != m_compact.end() && it.value() == item)
            m_compact.erase(it);
    } else if (auto it = m_text.find(text); it != m_text.end() && it.value() == item) {
        m_text.erase(it);
    }
}

// Learns or forgets an item and its whole branch, and returns the branch's size with the item
// itself. Leaves get no entry in m_under, where a missing entry reads as 0.
int TreeKeyIndex::Index(QTreeWidgetItem* item, bool add)
{
    CompactKey compact;
    const QString text = KeyOf(item, &compact);
    if (add)
        Learn(item, compact, text);
    else
        Forget(item, compact, text);
    const int n = item->childCount();
    if (n == 0)
        return 1;
    int under = 0;
    for (int i = 0; i < n; ++i)
        under += Index(item->child(i), add);
    if (add)
        m_under.insert(item, under);
    else
        m_under.remove(item);
    return 1 + under;
}

// Adds the count, negative for a removal, to the parent and each ancestor up to the root. An entry
// that falls to 0 is dropped, so an item that has become a leaf leaves none behind.
void TreeKeyIndex::Grown(QTreeWidgetItem* parent, int nodes)
{
    for (QTreeWidgetItem* it = parent;; it = Up(it)) {
        int& under = m_under[it];
        under += nodes;
        if (under <= 0)
            m_under.remove(it);
        if (it == m_root)
            break;
    }
}

void TreeKeyIndex::Inserted(const QModelIndex& parentIndex, int first, int last)
{
    QTreeWidgetItem* parent = ItemOf(parentIndex);
    int nodes = 0;
    for (int row = first; row <= last; ++row)
        if (QTreeWidgetItem* item = parent->child(row))
            nodes += Index(item, true);
    // Index() has set the sizes inside the new rows; those above them are still due. One row with
    // two children adds 3 to every ancestor.
    if (nodes > 0)
        Grown(parent, nodes);
}

// For top-level rows only the first is checked against the old items of a refill, so one removal
// must not mix old and current rows.
void TreeKeyIndex::Removing(const QModelIndex& parentIndex, int first, int last)
{
    QTreeWidgetItem* parent = ItemOf(parentIndex);
    if (parent == m_root && first == 0 && last >= parent->childCount() - 1) {
        Clear();  // the whole tree goes (a refill): nothing to look at node by node
        return;
    }
    // The old items of a refill being taken out in parts are not in the index.
    if (const TreeGoing* going = TreeGoing::Find(m_tree);
        going && (parent == m_root ? going->holds(parent->child(first)) : going->holdsBranchOf(parent)))
        return;
    int nodes = 0;
    for (int row = first; row <= last; ++row)
        if (QTreeWidgetItem* item = parent->child(row))
            nodes += Index(item, false);
    if (nodes > 0)
        Grown(parent, -nodes);
}

void TreeKeyIndex::Clear()
{
    m_compact.clear();
    m_text.clear();
    m_under.clear();
    m_twice = false;
}

// Walks in tree order, so the first holder of a key wins. The compact form is worked out once, and
// most of the cost of building key texts is saved for items of the tree's own type.
QTreeWidgetItem* TreeKeyIndex::FirstByWalk(const QString& key) const
{
    const CompactKey compact = CompactForm(key);
    const TreeGoing* going = TreeGoing::Find(m_tree);
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        QTreeWidgetItem* item = *it;
        if (going && going->holds(item))
            break;  // the old items being taken out come last
        if (item->type() == TreeNodeItem::kType ? static_cast<const TreeNodeItem*>(item)->hasKey(key, compact)
                                                : item->data(0, kKeyRole).toString() == key)
            return item;
    }
    return nullptr;
}

}  // namespace treedetail
