#include "ui/browse/browse_views.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSet>
#include <QStyleOption>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>

#include "app/heap_release.h"
#include "app/messages.h"
#include "catalogue/catalogue.h"
#include "browse/tree_model.h"
#include "data/database.h"

namespace {

enum Role : int {
    kKeyRole = Qt::UserRole + 1,
    kTagRole,
    kImageRole,
};

QIcon Icon(const BrowseIconProvider& icons, int index)
{
    return icons && index > 0 ? icons(index) : QIcon();
}

// A node's key in the form most keys have, one ASCII capital and a decimal number below 2^38
// without sign or leading zeros ("I2", "T205", "G17", "K12345"): the letter and the number,
// rebuilt as text only when the key is read. Any other key is held as its text.
struct CompactKey {
    char16_t letter = 0;  // 0: the key has no compact form
    quint64 number = 0;
};
constexpr quint64 kCompactNumbers = quint64(1) << 38;

CompactKey CompactForm(const QString& key)
{
    const qsizetype n = key.size();
    if (n < 2 || n > 14)  // 13 digits fit a quint64 with room; the bound below is checked too
        return {};
    const char16_t letter = key[0].unicode();
    if (letter < u'A' || letter > u'Z' || (key[1] == u'0' && n > 2))
        return {};
    quint64 number = 0;
    for (qsizetype i = 1; i < n; ++i) {
        const char16_t c = key[i].unicode();
        if (c < u'0' || c > u'9')
            return {};
        number = number * 10 + (c - u'0');
    }
    if (number >= kCompactNumbers)
        return {};
    return {letter, number};
}

QString KeyText(CompactKey key)
{
    char16_t text[20];
    char16_t* end = text + 20;
    char16_t* p = end;
    quint64 v = key.number;
    do {
        *--p = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v > 0);
    *--p = key.letter;
    return QString(reinterpret_cast<const QChar*>(p), end - p);
}

// A node of the tree: its text, icon, key, tag and image index held as members rather than in
// the item's list of role values, so that making the items of a large tree is a plain allocation.
// A tree holds tens of thousands of nodes, so a node is kept small: the key's letter and number
// and the image index share one word; what few nodes have (a tag, a key of another form, an
// image index beyond 16 bits) goes to the item's own list of role values.
class TreeNodeItem : public QTreeWidgetItem {
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 1;

    TreeNodeItem(const TreeNodeData& n, const BrowseIconProvider& icons)
        : QTreeWidgetItem(kType), m_text(n.text), m_icon(Icon(icons, n.image))
    {
        setImage(n.image);
        setKey(n.key);
        setTag(n.tag);
    }
    // A node freed while it is in a tree leaves it first, whole: those who follow the tree's
    // changes (its index of keys) read its key as it goes. (The base's destructor takes it out
    // only once this part of it is gone.)
    ~TreeNodeItem() override
    {
        if (QTreeWidgetItem* p = parent())
            p->removeChild(this);
        else if (QTreeWidget* tree = treeWidget())
            tree->takeTopLevelItem(tree->indexOfTopLevelItem(this));
    }

    QVariant data(int column, int role) const override
    {
        if (column == 0) {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole: return m_text;
            case Qt::DecorationRole: return m_icon.isNull() ? QVariant() : QVariant(m_icon);
            case kKeyRole: return key();
            case kTagRole: return QTreeWidgetItem::data(0, kTagRole).toString();
            case kImageRole: return image();
            default: break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override
    {
        if (column != 0) {
            QTreeWidgetItem::setData(column, role, value);
            return;
        }
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: m_text = value.toString(); break;
        case Qt::DecorationRole: m_icon = value.value<QIcon>(); break;
        case kKeyRole: setKey(value.toString()); break;
        case kTagRole: setTag(value.toString()); break;
        case kImageRole: setImage(value.toInt()); break;
        default: QTreeWidgetItem::setData(column, role, value); return;
        }
        emitDataChanged();
    }

    QString key() const
    {
        if (m_letter)
            return KeyText({char16_t(m_letter), m_number});
        return QTreeWidgetItem::data(0, kKeyRole).toString();
    }

    // The key's letter and number; no letter when the key is held as text (key()).
    CompactKey compactKey() const { return {char16_t(m_letter), m_number}; }

    // Whether the node's key is `key`, whose compact form is `compact`: compared without making
    // the node's key as text.
    bool hasKey(const QString& key, CompactKey compact) const
    {
        if (m_letter || compact.letter)
            return m_letter == compact.letter && m_number == compact.number;
        return QTreeWidgetItem::data(0, kKeyRole).toString() == key;
    }

private:
    int image() const
    {
        return m_imageAside ? QTreeWidgetItem::data(0, kImageRole).toInt() : int(qint16(quint16(m_image)));
    }

    // A value held in the item's own list: set when not empty or when one may be there already.
    // Most nodes hold nothing there, and making them is then no more than filling the members.
    template <typename T>
    void setAside(int role, const T& value, bool empty)
    {
        if (empty && !m_anyAside)
            return;
        m_anyAside = true;
        QTreeWidgetItem::setData(0, role, QVariant(value));
    }

    void setKey(const QString& key)
    {
        const CompactKey compact = CompactForm(key);
        m_letter = compact.letter;
        m_number = compact.number;
        setAside(kKeyRole, m_letter ? QString() : key, m_letter || key.isEmpty());
    }

    void setTag(const QString& tag) { setAside(kTagRole, tag, tag.isEmpty()); }

    void setImage(int image)
    {
        m_imageAside = image < -32768 || image > 32767;
        m_image = m_imageAside ? 0 : quint16(qint16(image));
        setAside(kImageRole, image, !m_imageAside);
    }

    QString m_text;
    QIcon m_icon;  // shares the image list's icon
    quint64 m_number : 38 = 0;
    quint64 m_letter : 7 = 0;  // 0: the key is held aside (or empty)
    quint64 m_image : 16 = 0;  // the image index as 16 bits
    quint64 m_imageAside : 1 = 0;
    quint64 m_anyAside : 1 = 0;  // a value was put in the item's own list
};
static_assert(sizeof(TreeNodeItem) <= sizeof(QTreeWidgetItem) + 40);

QTreeWidgetItem* MakeTreeItem(const TreeNodeData& n, const BrowseIconProvider& icons)
{
    return new TreeNodeItem(n, icons);
}

// Which node of a tree holds a key, and how many nodes lie under each node that has children:
// kept by the signals of the tree's model, so whatever changes the tree (a fill or a part of it,
// a patch, a refill, a clear) leaves them right, at the cost of the nodes it touches. A node's
// place in the tree's order (parents before children, from the top) follows from the counts of
// the siblings before it and before each of its parents, without a walk over the whole tree.
class TreeKeyIndex : public QObject {
    Q_OBJECT

public:
    // The index of `tree`, made on the first call from the nodes there.
    static TreeKeyIndex* Of(QTreeWidget* tree)
    {
        if (auto* index = tree->findChild<TreeKeyIndex*>(QString(), Qt::FindDirectChildrenOnly))
            return index;
        return new TreeKeyIndex(tree);
    }

    // The node holding `key`; nullptr when none does.
    QTreeWidgetItem* find(const QString& key) const
    {
        if (m_twice)
            return FirstByWalk(key);
        const CompactKey compact = CompactForm(key);
        return compact.letter ? m_compact.value(Packed(compact)) : m_text.value(key);
    }
    // The place of `item` in the tree's order, 1 for the first node.
    int place(const QTreeWidgetItem* item) const
    {
        int at = 0;
        for (const QTreeWidgetItem* it = item; it != m_root; it = Up(it)) {
            const QTreeWidgetItem* parent = Up(it);
            at += 1;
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
    // The node at `place` in the tree's order; nullptr when there is none.
    QTreeWidgetItem* at(int place) const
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
    int count() const { return m_under.value(m_root); }
    // `item` now holds `key` in place of `old`.
    void rekey(QTreeWidgetItem* item, const QString& old, const QString& key)
    {
        Forget(item, old);
        Learn(item, key);
    }
    // Room for `nodes` keys, so that a large fill's parts do not stop to grow the index.
    void reserve(qsizetype nodes)
    {
        if (nodes > m_compact.capacity())
            m_compact.reserve(nodes);
    }

private:
    explicit TreeKeyIndex(QTreeWidget* tree) : QObject(tree), m_tree(tree), m_root(tree->invisibleRootItem())
    {
        const QAbstractItemModel* model = tree->model();
        connect(model, &QAbstractItemModel::rowsInserted, this, &TreeKeyIndex::Inserted);
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &TreeKeyIndex::Removing);
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &TreeKeyIndex::Clear);
        Inserted({}, 0, m_root->childCount() - 1);
    }

    // The item of a model index; QTreeWidget gives it only to its own kind.
    struct ItemAccess : QTreeWidget {
        using QTreeWidget::itemFromIndex;
    };
    QTreeWidgetItem* ItemOf(const QModelIndex& index) const
    {
        return index.isValid() ? (m_tree->*(&ItemAccess::itemFromIndex))(index) : m_root;
    }
    // The parent of a node in the tree: a top-level node's is the root.
    const QTreeWidgetItem* Up(const QTreeWidgetItem* item) const { return item->parent() ? item->parent() : m_root; }
    QTreeWidgetItem* Up(QTreeWidgetItem* item) const { return item->parent() ? item->parent() : m_root; }
    // The nodes of `item`'s branch, itself included.
    int Size(const QTreeWidgetItem* item) const { return item->childCount() == 0 ? 1 : 1 + m_under.value(item); }
    // Whether every child of `item` has none of its own (a category of knowledge rows).
    bool AllLeaves(const QTreeWidgetItem* item) const { return m_under.value(item) == item->childCount(); }

    static quint64 Packed(CompactKey key) { return (quint64(key.letter) << 38) | key.number; }
    static QString KeyOf(const QTreeWidgetItem* item, CompactKey* compact)
    {
        if (item->type() == TreeNodeItem::kType) {
            *compact = static_cast<const TreeNodeItem*>(item)->compactKey();
            if (compact->letter)
                return {};
            return item->data(0, kKeyRole).toString();
        }
        QString key = item->data(0, kKeyRole).toString();
        *compact = CompactForm(key);
        return key;
    }
    void Learn(QTreeWidgetItem* item, const QString& key)
    {
        const CompactKey compact = CompactForm(key);
        Learn(item, compact, key);
    }
    void Learn(QTreeWidgetItem* item, CompactKey compact, const QString& text)
    {
        QTreeWidgetItem*& held = compact.letter ? m_compact[Packed(compact)] : m_text[text];
        if (held && held != item)
            m_twice = true;  // the first in the tree's order is the one found: found by a walk
        else
            held = item;
    }
    void Forget(const QTreeWidgetItem* item, const QString& key)
    {
        const CompactKey compact = CompactForm(key);
        Forget(item, compact, key);
    }
    void Forget(const QTreeWidgetItem* item, CompactKey compact, const QString& text)
    {
        if (compact.letter) {
            if (auto it = m_compact.find(Packed(compact)); it != m_compact.end() && it.value() == item)
                m_compact.erase(it);
        } else if (auto it = m_text.find(text); it != m_text.end() && it.value() == item) {
            m_text.erase(it);
        }
    }
    // Adds (with `add`) or drops the keys of `item`'s branch and the sizes of the branches in it;
    // returns its nodes.
    int Index(QTreeWidgetItem* item, bool add)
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
    void Grown(QTreeWidgetItem* parent, int nodes)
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
    void Inserted(const QModelIndex& parentIndex, int first, int last)
    {
        QTreeWidgetItem* parent = ItemOf(parentIndex);
        int nodes = 0;
        for (int row = first; row <= last; ++row)
            if (QTreeWidgetItem* item = parent->child(row))
                nodes += Index(item, true);
        if (nodes > 0)
            Grown(parent, nodes);
    }
    void Removing(const QModelIndex& parentIndex, int first, int last)
    {
        QTreeWidgetItem* parent = ItemOf(parentIndex);
        if (parent == m_root && first == 0 && last >= parent->childCount() - 1) {
            Clear();  // the whole tree goes (a refill): nothing to look at node by node
            return;
        }
        int nodes = 0;
        for (int row = first; row <= last; ++row)
            if (QTreeWidgetItem* item = parent->child(row))
                nodes += Index(item, false);
        if (nodes > 0)
            Grown(parent, -nodes);
    }
    void Clear()
    {
        m_compact.clear();
        m_text.clear();
        m_under.clear();
        m_twice = false;
    }
    QTreeWidgetItem* FirstByWalk(const QString& key) const
    {
        const CompactKey compact = CompactForm(key);
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
            QTreeWidgetItem* item = *it;
            if (item->type() == TreeNodeItem::kType ? static_cast<const TreeNodeItem*>(item)->hasKey(key, compact)
                                                    : item->data(0, kKeyRole).toString() == key)
                return item;
        }
        return nullptr;
    }

    QTreeWidget* m_tree;
    QTreeWidgetItem* m_root;
    QHash<quint64, QTreeWidgetItem*> m_compact;  // by a compact key's letter and number
    QHash<QString, QTreeWidgetItem*> m_text;      // by a key of another form
    QHash<const QTreeWidgetItem*, int> m_under;   // the nodes under each node that has children, the root's all
    bool m_twice = false;  // a key held by two nodes (until the tree is emptied)
};

// The items made so far, for finding a node's parent by its key (a key names one row, so one
// item). Nodes come with every parent before its children, mostly depth first: the parent is then
// on the path of the last node made (its own parent or an ancestor of it), found without hashing
// 20,000 keys. A parent off that path is looked up among every item made that may be a parent.
// An item a patch took out of the tree is forgotten by its key; an item a patch put in (or gave a
// new key) is known by its key from then on.
class TreeParents {
public:
    struct Made {
        QString key;
        QTreeWidgetItem* item = nullptr;
    };
    const Made* find(const QString& key)
    {
        if (!m_gone.isEmpty() && m_gone.contains(key))
            return nullptr;
        while (!m_path.empty() && m_path.back().key != key)
            m_path.pop_back();
        if (!m_path.empty())
            return &m_path.back();
        for (; m_hashed < m_all.size(); ++m_hashed)
            m_byKey.insert(m_all[m_hashed].key, m_hashed);
        const auto it = m_byKey.constFind(key);
        if (it == m_byKey.cend())
            return nullptr;
        m_path.push_back(m_all[it.value()]);
        return &m_path.back();
    }
    // A node just made; `parent` false for a node no other node names as its parent (it is then
    // not kept for the lookups: a million knowledge rows need no room here).
    void add(const Made& made, bool root, bool parent = true)
    {
        if (root)
            m_path.clear();
        if (!parent)
            return;
        if (!m_gone.isEmpty())
            m_gone.remove(made.key);
        m_path.push_back(made);
        m_all.push_back(made);
    }
    // An item a patch put into the tree, or gave another key, known from now on by `made.key`.
    void known(const Made& made)
    {
        forget(made.key);
        m_gone.remove(made.key);
        m_all.push_back(made);
    }
    // An item taken out of the tree: no later node finds it by this key.
    void forget(const QString& key)
    {
        m_gone.insert(key);
        m_path.clear();
    }

private:
    std::vector<Made> m_path;
    std::vector<Made> m_all;
    QHash<QString, size_t> m_byKey;  // index in m_all; a later item of a key replaces an earlier
    size_t m_hashed = 0;             // the items of m_all in m_byKey
    QSet<QString> m_gone;
};

// What a fill has left to make once its whole list is there, worked out on the thread that made
// the list.
struct TreeFillRest {
    // False when the whole list does not begin with the nodes the fill began with (the rows
    // changed in between): the tree is then filled anew with the whole list.
    bool continues = true;
    TreeNodeList list;
    std::vector<uint32_t> order;  // the nodes of `list` to be made, in this order
    QSet<QString> parentKeys;     // the keys some node of the whole list names as its parent

    qsizetype size() const { return qsizetype(order.size()); }
    TreeNodeData node(qsizetype i) const { return list.at(order[size_t(i)]); }
};

// The keys of the nodes in the tree when a list is made again after a patch: the first
// `made` nodes of each list (in `order` when it is given, else in the list's own order).
struct MadeNodes {
    TreeNodeList list;
    std::vector<uint32_t> order;
    qsizetype made = 0;

    QString key(qsizetype i) const { return list.key(order.empty() ? i : qsizetype(order[size_t(i)])); }
    qsizetype count() const { return std::min(made, order.empty() ? list.size() : qsizetype(order.size())); }
};

// The nodes of `whole` not in the tree yet, in the order they are made: the roots first, then
// the nodes under each root, the roots with fewer nodes before those with more (a root of a dozen
// rows is whole at once, not behind a million knowledge rows), each root's nodes a level at a
// time, in the list's order. `made`: the nodes in the tree already; without it, the tree holds `first`, which the
// whole list is expected to begin with.
TreeFillRest PrepareRest(TreeNodeList whole, const QList<TreeNodeData>& first,
                         const std::vector<MadeNodes>* made, const QSet<QString>& patchedIn = {})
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

// Work aside that nobody waits for: a list being made for a fill that was dropped (a new fill,
// the tree gone), the freeing of a finished fill's lists. The window's thread does not wait for
// it; it ends on its own thread and is let go here. Nor does the program's end wait for it (the
// list of it is never destroyed).
template <class T>
void LetGo(std::future<T> work)
{
    static auto* going = new std::vector<std::future<T>>;
    std::erase_if(*going, [](const std::future<T>& f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    if (work.valid())
        going->push_back(std::move(work));
}

// Frees items that belong to no view (taken out of their tree) on a thread of their own: a
// large tree's items take the window's thread a while to free.
std::future<void> FreeAside(QList<QTreeWidgetItem*> items)
{
    if (items.isEmpty())
        return {};
    return std::async(std::launch::async, [items = std::move(items)] { qDeleteAll(items); });
}

// The part of a fill that waits: the nodes its whole list has beyond those in the tree, made a
// part at a time.
class PendingTreeFill : public QObject {
    Q_OBJECT

public:
    PendingTreeFill(QTreeWidget* tree, TreeFillSource whole, std::function<bool()> ready, QList<TreeNodeData> first,
                    TreeParents parents, BrowseIconProvider icons, const QList<QTreeWidgetItem*>& expanded)
        : QObject(tree),
          whole(std::move(whole)),
          ready(std::move(ready)),
          first(std::move(first)),
          parents(std::move(parents)),
          icons(std::move(icons)),
          expanded(expanded.cbegin(), expanded.cend())
    {}
    ~PendingTreeFill() override
    {
        LetGo(std::move(making));
        LetGo(std::move(freeing));
    }
    TreeFillSource whole;
    std::function<bool()> ready;  // whether `whole` reads nothing on the window's thread now
    QList<TreeNodeData> first;    // the nodes in the tree when the fill began
    TreeParents parents;
    BrowseIconProvider icons;
    QSet<QTreeWidgetItem*> expanded;   // the expanded items in the tree
    std::optional<TreeFillRest> rest;  // what is left to make, once the list is made
    qsizetype next = 0;                // the next node of `rest` to make
    // The list being made on a thread of its own.
    std::future<TreeFillRest> making;
    // The items of the tree before the fill, being freed on a thread of their own: the list is
    // made once they are gone.
    std::future<void> freeing;
    // Patches since the fill began, and when the list being made (or made) was begun. A list
    // begun before the last patch may miss its change: it is made again.
    int patches = 0;
    int patchesAtMaking = 0;
    std::vector<MadeNodes> madeBefore;             // the nodes made from earlier lists
    QSet<QString> patchedIn;                       // keys a patch put into the tree (or gave an item)
    QHash<QTreeWidgetItem*, QString> rekeyedFrom;  // the key an item was made with
};

PendingTreeFill* PendingFill(QTreeWidget* tree)
{
    return tree->findChild<PendingTreeFill*>(QString(), Qt::FindDirectChildrenOnly);
}

// The tree's lines: a dotted line from every node to the line of its parent and on to its next
// sibling, also between the roots (root lines), under the expand arrows of the application's
// style. Qt's styles draw only the arrows.
class TreeLinesStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_IndicatorBranch)
            DrawBranchLines(option, painter);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    static void DrawBranchLines(const QStyleOption* option, QPainter* painter)
    {
        const QRect r = option->rect;
        const QStyle::State state = option->state;
        if (!(state & (State_Item | State_Sibling)) || r.isEmpty())
            return;
        const int cx = r.left() + r.width() / 2;
        const int cy = r.top() + r.height() / 2;
        // Keep clear of the arrow of a node with children.
        const int gap = (state & State_Children) ? 5 : 0;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        QPen pen(option->palette.color(QPalette::Dark));
        pen.setStyle(Qt::DotLine);
        pen.setWidth(0);
        painter->setPen(pen);
        if (state & State_Item) {
            // Up to the parent's line (or the previous root) and right to the node.
            painter->drawLine(cx, r.top(), cx, cy - gap);
            if (option->direction == Qt::RightToLeft)
                painter->drawLine(r.left(), cy, cx - gap, cy);
            else
                painter->drawLine(cx + gap, cy, r.right(), cy);
        } else {
            painter->drawLine(cx, r.top(), cx, cy - gap);  // a later sibling of an ancestor
        }
        if (state & State_Sibling)
            painter->drawLine(cx, cy + gap, cx, r.bottom());
        painter->restore();
    }
};

// One lines style for every tree; it lives with the application, so it outlives the trees.
QStyle* TreeLines()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new TreeLinesStyle;
        style->setParent(qApp);
    }
    return style;
}

}  // namespace

void ShowTreeLines(QTreeWidget* tree)
{
    tree->setRootIsDecorated(true);
    if (tree->style() != TreeLines())
        tree->setStyle(TreeLines());
}

namespace {

// Makes nodes[from, end) and puts them into the tree. New children of
// items already in the tree join them in one step per item, in order; new items under new items
// are attached before they go in. An item already in the tree that shows its children is closed
// while its new ones join and opened again after: the view then lays out that item's rows, not
// the whole tree (a join under an open item has the view lay out every row again).
// With a `deadline`, it stops early once that has passed (the part's time is up) and returns how far
// it came in `end`.
// `nodeAt(i)` gives node i.
template <class NodeAt>
void MakeNodes(QTreeWidget* tree, const NodeAt& nodeAt, qsizetype from, qsizetype& end,
               TreeParents& parents, const BrowseIconProvider& icons, QSet<QTreeWidgetItem*>& expanded,
               const QSet<QString>* parentKeys, const QDeadlineTimer* deadline = nullptr)
{
    QList<std::pair<QTreeWidgetItem*, QList<QTreeWidgetItem*>>> joining;  // nullptr: the top level
    QHash<QTreeWidgetItem*, qsizetype> joiningAt;
    QList<QTreeWidgetItem*> expansion;
    for (qsizetype i = from; i < end; ++i) {
        if (deadline && (i - from) % 256 == 255 && deadline->hasExpired()) {
            end = i;
            break;
        }
        const TreeNodeData& n = nodeAt(i);
        const TreeParents::Made* parent = nullptr;
        if (!n.parentKey.isEmpty()) {
            parent = parents.find(n.parentKey);
            if (!parent)
                continue;
        }
        QTreeWidgetItem* item = MakeTreeItem(n, icons);
        QTreeWidgetItem* under = parent ? parent->item : nullptr;
        if (under && !under->treeWidget()) {
            under->addChild(item);
        } else {
            auto at = joiningAt.constFind(under);
            if (at == joiningAt.cend()) {
                at = joiningAt.insert(under, joining.size());
                joining.append(std::pair<QTreeWidgetItem*, QList<QTreeWidgetItem*>>(under, {}));
            }
            joining[at.value()].second.append(item);
        }
        parents.add({n.key, item}, !parent, !parentKeys || parentKeys->contains(n.key));
        if (n.expanded)
            expansion.append(item);
    }
    // Items expanded while they had no children do not show so: they are expanded again once
    // their first children come, as the new ones are. One that had children already is as the
    // user left it (perhaps collapsed since).
    QList<QTreeWidgetItem*> reopen;
    for (auto& [under, items] : joining) {
        if (under && under->isExpanded()) {
            under->setExpanded(false);
            reopen.append(under);
        } else if (under && under->childCount() == 0 && expanded.contains(under)) {
            reopen.append(under);
        }
        if (under)
            under->addChildren(items);
        else
            tree->addTopLevelItems(items);
    }
    for (QTreeWidgetItem* item : expansion) {
        item->setExpanded(true);
        expanded.insert(item);
    }
    for (QTreeWidgetItem* item : reopen)
        item->setExpanded(true);
}

}  // namespace

void FillTreeWidget(QTreeWidget* tree, const QList<TreeNodeData>& nodes, const BrowseIconProvider& icons,
                    TreeFillSource whole, std::function<bool()> ready)
{
    delete PendingFill(tree);  // a fill still waiting is replaced by this one
    tree->setUpdatesEnabled(false);
    // The old items leave the widget in one step: freed inside it, each would first be taken out
    // of the model on its own. Out of it they belong to no view: for a fill in parts they are
    // freed on a thread of their own (a million take a while), before its whole list is made.
    tree->setCurrentItem(nullptr);
    QList<QTreeWidgetItem*> old = tree->invisibleRootItem()->takeChildren();
    std::future<void> freeing;
    if (whole)
        freeing = FreeAside(std::move(old));
    else
        qDeleteAll(old);
    ShowTreeLines(tree);  // root lines, lines also between the roots
    TreeKeyIndex::Of(tree);  // follows the nodes from the first one made
    // Every row is one line of text beside an icon of one size: the view takes the first row's
    // height for all, and its scroll range and paint need no pass over a million rows' heights.
    tree->setUniformRowHeights(true);
    TreeParents parents;
    QSet<QTreeWidgetItem*> expanded;
    // Children are attached before the roots go into the widget, so the widget lays out once.
    qsizetype all = nodes.size();
    MakeNodes(tree, [&](qsizetype i) -> const TreeNodeData& { return nodes[i]; }, 0, all, parents, icons, expanded,
              nullptr);
    tree->setCurrentItem(nullptr);
    tree->clearSelection();
    tree->setUpdatesEnabled(true);
    // The replaced items and the fill's own lists are freed: handed back once the program is idle.
    // A fill in parts hands them back when it ends: its new items take the same room, and pages
    // handed back in between would only be asked for again, each a page fault.
    if (!whole) {
        ReleaseHeapWhenIdle();
        return;
    }
    CancelHeapRelease();
    auto* pending = new PendingTreeFill(tree, std::move(whole), std::move(ready), nodes, std::move(parents), icons,
                                        QList<QTreeWidgetItem*>(expanded.cbegin(), expanded.cend()));
    pending->freeing = std::move(freeing);
}

namespace {

// Starts making the list when nothing is to be read on this thread first (or when `wait` says to
// make it even so); true once it is made or being made.
bool StartMaking(PendingTreeFill& fill, bool wait)
{
    if (fill.making.valid())
        return true;
    if (!wait && fill.freeing.valid() && fill.freeing.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    if (!wait && fill.ready && !fill.ready())
        return false;
    fill.patchesAtMaking = fill.patches;
    std::function<TreeNodeList()> make = fill.whole();
    if (fill.patches == 0 && !fill.rest) {
        fill.making = std::async(std::launch::async, [make = std::move(make), first = fill.first] {
            return PrepareRest(make(), first, nullptr);
        });
        return true;
    }
    // After a patch: the nodes in the tree are those made from the earlier lists and those the
    // patches put in; the new list gives the rest.
    if (fill.madeBefore.empty())
        fill.madeBefore.push_back({fill.first, {}, fill.first.size()});
    if (fill.rest) {
        // Only the nodes made count.
        fill.rest->order.resize(size_t(fill.next));
        fill.rest->order.shrink_to_fit();
        fill.madeBefore.push_back({std::move(fill.rest->list), std::move(fill.rest->order), fill.next});
        fill.rest.reset();
        fill.next = 0;
    }
    fill.making =
        std::async(std::launch::async, [make = std::move(make), made = fill.madeBefore, patchedIn = fill.patchedIn] {
            return PrepareRest(make(), {}, &made, patchedIn);
        });
    return true;
}

// Takes the list made aside, when it is there (waiting for it with `wait`); true when the fill has
// a current list to make nodes from. A list begun before the last patch may not have the patch's
// change: another is made.
bool TakeList(QTreeWidget* tree, PendingTreeFill& fill, bool wait)
{
    if (fill.rest && fill.patches == fill.patchesAtMaking)
        return true;
    if (!StartMaking(fill, wait))
        return false;
    if (!wait && fill.making.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    TreeFillRest rest = fill.making.get();
    if (fill.patches != fill.patchesAtMaking)
        return TakeList(tree, fill, wait);
    if (!rest.continues) {
        // Filled anew: the nodes of the first rows go, and the whole list comes in parts.
        tree->setCurrentItem(nullptr);
        qDeleteAll(tree->invisibleRootItem()->takeChildren());
        fill.parents = TreeParents();
        fill.expanded.clear();
        fill.madeBefore.clear();
        fill.first.clear();
    }
    fill.rest = std::move(rest);
    fill.next = 0;
    TreeKeyIndex* index = TreeKeyIndex::Of(tree);
    index->reserve(index->count() + fill.rest->size());
    return true;
}

// Makes up to `count` more nodes of the fill's list (all with a negative count), stopping early
// once `deadline` has passed; true when the list is then whole.
bool MakeMore(QTreeWidget* tree, PendingTreeFill& fill, qsizetype count, const QDeadlineTimer* deadline = nullptr)
{
    const TreeFillRest& rest = *fill.rest;
    qsizetype end = count < 0 ? rest.size() : std::min(rest.size(), fill.next + std::max<qsizetype>(1, count));
    tree->setUpdatesEnabled(false);
    // An item closed and opened again for its new children would pull the view up meanwhile.
    QScrollBar* bar = tree->verticalScrollBar();
    const int at = bar->value();
    MakeNodes(tree, [&rest](qsizetype i) { return rest.node(i); }, fill.next, end, fill.parents, fill.icons,
              fill.expanded, &rest.parentKeys, deadline);
    fill.next = end;
    bar->setValue(at);
    tree->setUpdatesEnabled(true);
    return end >= rest.size();
}

// Makes the nodes of the fill's list once it is there; says what is left.
TreeFillLeft MakePart(QTreeWidget* tree, qsizetype count, const QDeadlineTimer* deadline)
{
    PendingTreeFill* pending = tree ? PendingFill(tree) : nullptr;
    if (!pending)
        return TreeFillLeft::Nothing;
    if (!TakeList(tree, *pending, false))
        return TreeFillLeft::ListBeingMade;
    if (!MakeMore(tree, *pending, count, deadline))
        return TreeFillLeft::Nodes;
    // A million nodes' data is freed on a thread of its own (their texts stay with the items).
    LetGo(std::async(std::launch::async,
                     [rest = std::move(pending->rest), made = std::move(pending->madeBefore)]() mutable {
                         rest.reset();
                         made.clear();
                     }));
    delete pending;
    ReleaseHeapWhenIdle();
    return TreeFillLeft::Nothing;
}

}  // namespace

void CompleteTreeFill(QTreeWidget* tree)
{
    PendingTreeFill* pending = tree ? PendingFill(tree) : nullptr;
    if (!pending)
        return;
    std::unique_ptr<PendingTreeFill> fill(pending);
    TakeList(tree, *fill, true);
    MakeMore(tree, *fill, -1);
    fill.reset();
    ReleaseHeapWhenIdle();
}

void ReadTreeFill(QTreeWidget* tree)
{
    if (PendingTreeFill* pending = tree ? PendingFill(tree) : nullptr; pending && !pending->rest)
        StartMaking(*pending, true);
}

bool TreeFillListStarted(QTreeWidget* tree)
{
    const PendingTreeFill* pending = tree ? PendingFill(tree) : nullptr;
    return pending && (pending->rest || pending->making.valid());
}

bool TreeFillWaiting(QTreeWidget* tree)
{
    return tree && PendingFill(tree);
}

TreeFillLeft CompleteTreeFillPart(QTreeWidget* tree, int count)
{
    return MakePart(tree, count, nullptr);
}

TreeFillLeft ContinueTreeFill(QTreeWidget* tree)
{
    // Nodes for about eight milliseconds (their joining takes about as long again); the view then
    // lays out only the items that took new children, and paints.
    constexpr int kPartMs = 8;
    const QDeadlineTimer deadline(kPartMs);
    return MakePart(tree, -1, &deadline);
}

namespace {

// What the item holds of its node, as it holds it (a knowledge node's description may not be there).
TreeNodeData HeldNodeData(const QTreeWidgetItem* item)
{
    TreeNodeData n;
    n.key = item->data(0, kKeyRole).toString();
    n.parentKey = item->parent() ? item->parent()->data(0, kKeyRole).toString() : QString();
    n.text = item->text(0);
    n.image = item->data(0, kImageRole).toInt();
    n.tag = item->data(0, kTagRole).toString();
    n.expanded = item->isExpanded();
    return n;
}

}  // namespace

QList<TreeNodeData> ShownTreeNodes(QTreeWidget* tree, int shownRows)
{
    QList<TreeNodeData> nodes;
    int shown = 0;
    for (QTreeWidgetItemIterator it(tree); *it && shown < shownRows; ++it) {
        const QTreeWidgetItem* item = *it;
        bool showing = true;
        for (const QTreeWidgetItem* p = item->parent(); p && showing; p = p->parent())
            showing = p->isExpanded();
        nodes.append(HeldNodeData(item));
        if (showing)
            ++shown;
    }
    return nodes;
}

TreeNodeData TreeItemData(const QTreeWidgetItem* item, bool waitForLock)
{
    if (!item)
        return {};
    TreeNodeData n = HeldNodeData(item);
    // A knowledge node filled from the catalogue holds no description: it is read now.
    try {
        std::optional<Catalogue::NoLockWait> noWait;
        if (!waitForLock)
            noWait.emplace();
        n.tag = TreeNodeTag(n);
    } catch (const DbError& e) {
        if (waitForLock || (e.number() & 0xff) != kDbErrorBusy)
            ShowProgramMessage(e.message());
    }
    return n;
}

// ---- patches -----------------------------------------------------------------------------------
// While a fill still makes its nodes, a patch changes the items in the tree and skips the nodes
// not made yet, as it skips any missing node; the fill then makes the rest from a list read again
// after the patch (which has its change), leaving out the nodes in the tree.

namespace {

// A patch (or a look-up that found nothing: its caller may have meant a node not made yet) while
// a fill waits.
PendingTreeFill* NotePatch(QTreeWidget* tree)
{
    PendingTreeFill* pending = PendingFill(tree);
    if (pending)
        ++pending->patches;
    return pending;
}

}  // namespace

QTreeWidgetItem* TreeWidgetPatch::item(int index) const
{
    return TreeKeyIndex::Of(m_tree)->at(index);
}

int TreeWidgetPatch::nodeCount() const
{
    return TreeKeyIndex::Of(m_tree)->count();
}

TreeNodeData TreeWidgetPatch::node(int index) const
{
    return TreeItemData(item(index));
}

int TreeWidgetPatch::indexOfKey(const QString& key) const
{
    const TreeKeyIndex* index = TreeKeyIndex::Of(m_tree);
    if (const QTreeWidgetItem* found = index->find(key))
        return index->place(found);
    NotePatch(m_tree);
    return 0;
}

bool TreeWidgetPatch::addNode(const TreeNodeData& n)
{
    QTreeWidgetItem* parent = nullptr;
    if (!n.parentKey.isEmpty()) {
        const int p = FindTreeNodeIndex(n.parentKey, this);
        if (p == 0)
            return false;
        parent = item(p);
    }
    QTreeWidgetItem* it = MakeTreeItem(n, m_icons);
    if (parent) {
        // A child joining an item that shows its children has the view lay out every row of the
        // tree again; the item closed while it joins and opened after has it lay out that item's
        // rows only (as a fill's part does).
        const bool reopen = parent->isExpanded();
        if (reopen)
            parent->setExpanded(false);
        parent->addChild(it);
        if (reopen)
            parent->setExpanded(true);
    } else {
        m_tree->addTopLevelItem(it);
    }
    if (n.expanded)
        it->setExpanded(true);
    if (PendingTreeFill* pending = NotePatch(m_tree)) {
        pending->parents.known({n.key, it});
        pending->patchedIn.insert(n.key);
    }
    return true;
}

void TreeWidgetPatch::setNode(int index, const TreeNodeData& n)
{
    if (QTreeWidgetItem* it = item(index)) {
        NotePatch(m_tree);
        it->setText(0, n.text);
        it->setIcon(0, Icon(m_icons, n.image));
        it->setData(0, kImageRole, n.image);
        it->setData(0, kTagRole, n.tag);
    }
}

void TreeWidgetPatch::setNodeKey(int index, const QString& key)
{
    QTreeWidgetItem* it = item(index);
    if (!it)
        return;
    if (PendingTreeFill* pending = NotePatch(m_tree)) {
        // Nodes still to come name their parent by the key it was made with: it stays known by
        // that key too.
        const QString old = it->data(0, kKeyRole).toString();
        if (!pending->rekeyedFrom.contains(it))
            pending->rekeyedFrom.insert(it, old);
        pending->parents.known({key, it});
        pending->patchedIn.insert(key);
    }
    TreeKeyIndex::Of(m_tree)->rekey(it, it->data(0, kKeyRole).toString(), key);
    it->setData(0, kKeyRole, key);
}

void TreeWidgetPatch::removeNode(int index)
{
    QTreeWidgetItem* it = item(index);
    if (!it)
        return;
    if (PendingTreeFill* pending = NotePatch(m_tree)) {
        // The fill no longer finds the items that go (nor their keys) among its parents.
        std::vector<QTreeWidgetItem*> going{it};
        for (size_t i = 0; i < going.size(); ++i) {
            QTreeWidgetItem* g = going[i];
            pending->parents.forget(g->data(0, kKeyRole).toString());
            if (const auto old = pending->rekeyedFrom.constFind(g); old != pending->rekeyedFrom.cend()) {
                pending->parents.forget(old.value());
                pending->rekeyedFrom.erase(old);
            }
            pending->expanded.remove(g);
            for (int c = 0; c < g->childCount(); ++c)
                going.push_back(g->child(c));
        }
    }
    delete it;  // takes its children with it
}

void TreeWidgetPatch::makeVisible(int index)
{
    QTreeWidgetItem* it = item(index);
    if (!it)
        return;
    // Expanded here rather than left to scrollToItem, which expands only while the view is idle.
    for (QTreeWidgetItem* p = it->parent(); p; p = p->parent())
        p->setExpanded(true);
    m_tree->scrollToItem(it);
}

#include "browse_views.moc"
