#pragma once
// What the files of the tree widget (tree_widget.h) share among themselves, and no code outside
// them uses: the tree's items, the index of their keys, the fill that waits and the letting go of
// work aside.
#include <QDeadlineTimer>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTreeWidgetItem>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <vector>

#include "browse/tree_model.h"
#include "browse/view_rows.h"
#include "ui/browse/tree_widget.h"

class QModelIndex;
class QTreeWidget;

namespace treedetail {

// A fill in parts over a tree of this many nodes takes its old items out in parts (TreeGoing).
constexpr int kTakenInParts = 50000;

// ---- the tree's items (tree_items.cpp) ---------------------------------------------------------

enum Role : int {
    kKeyRole = Qt::UserRole + 1,
    kTagRole,
    kImageRole,
};

QIcon Icon(const BrowseIconProvider& icons, int index);

// A node's key in the form most keys have, one ASCII capital and a decimal number below 2^38
// without sign or leading zeros ("I2", "T205", "G17", "K12345"): the letter and the number,
// rebuilt as text only when the key is read. Any other key is held as its text.
struct CompactKey {
    char16_t letter = 0;  // 0: the key has no compact form
    quint64 number = 0;
};
constexpr quint64 kCompactNumbers = quint64(1) << 38;

CompactKey CompactForm(const QString& key);
QString KeyText(CompactKey key);

// A node of the tree: its text, icon, key, tag and image index held as members rather than in
// the item's list of role values, so that making the items of a large tree is a plain allocation.
// A tree holds tens of thousands of nodes, so a node is kept small: the key's letter and number
// and the image index share one word; what few nodes have (a tag, a key of another form, an
// image index beyond 16 bits) goes to the item's own list of role values.
class TreeNodeItem : public QTreeWidgetItem {
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 1;

    TreeNodeItem(const TreeNodeData& n, const BrowseIconProvider& icons);
    // A node freed while it is in a tree leaves it first, whole: those who follow the tree's
    // changes (its index of keys) read its key as it goes. (The base's destructor takes it out
    // only once this part of it is gone.)
    ~TreeNodeItem() override;

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;

    QString key() const;

    // The key's letter and number; no letter when the key is held as text (key()).
    CompactKey compactKey() const { return {char16_t(m_letter), m_number}; }

    // Whether the node's key is `key`, whose compact form is `compact`: compared without making
    // the node's key as text.
    bool hasKey(const QString& key, CompactKey compact) const;

private:
    int image() const;

    // A value held in the item's own list: set when not empty or when one may be there already.
    // Most nodes hold nothing there, and making them is then no more than filling the members.
    template <typename T>
    void setAside(int role, const T& value, bool empty);

    void setKey(const QString& key);
    void setTag(const QString& tag);
    void setImage(int image);

    QString m_text;
    QIcon m_icon;  // shares the image list's icon
    quint64 m_number : 38 = 0;
    quint64 m_letter : 7 = 0;  // 0: the key is held aside (or empty)
    quint64 m_image : 16 = 0;  // the image index as 16 bits
    quint64 m_imageAside : 1 = 0;
    quint64 m_anyAside : 1 = 0;  // a value was put in the item's own list
};
static_assert(sizeof(TreeNodeItem) <= sizeof(QTreeWidgetItem) + 40);

QTreeWidgetItem* MakeTreeItem(const TreeNodeData& n, const BrowseIconProvider& icons);

// ---- the index of the keys (tree_key_index.cpp) ------------------------------------------------

// Which node of a tree holds a key, and how many nodes lie under each node that has children:
// kept by the signals of the tree's model, so whatever changes the tree (a fill or a part of it,
// a patch, a refill, a clear) leaves them right, at the cost of the nodes it touches. A node's
// place in the tree's order (parents before children, from the top) follows from the counts of
// the siblings before it and before each of its parents, without a walk over the whole tree.
class TreeKeyIndex : public QObject {
    Q_OBJECT

public:
    // The index of `tree`, made on the first call from the nodes there.
    static TreeKeyIndex* Of(QTreeWidget* tree);

    // The node holding `key`; nullptr when none does.
    QTreeWidgetItem* find(const QString& key) const;
    // The place of `item` in the tree's order, 1 for the first node.
    int place(const QTreeWidgetItem* item) const;
    // The node at `place` in the tree's order; nullptr when there is none.
    QTreeWidgetItem* at(int place) const;
    int count() const { return m_under.value(m_root); }
    // `item` now holds `key` in place of `old`.
    void rekey(QTreeWidgetItem* item, const QString& old, const QString& key);
    // Room for `nodes` keys, so that a large fill's parts do not stop to grow the index.
    void reserve(qsizetype nodes);
    // Forgets every node: the tree's items are going (TreeGoing).
    void forgetAll() { Clear(); }

private:
    explicit TreeKeyIndex(QTreeWidget* tree);

    QTreeWidgetItem* ItemOf(const QModelIndex& index) const;
    // The parent of a node in the tree: a top-level node's is the root.
    const QTreeWidgetItem* Up(const QTreeWidgetItem* item) const { return item->parent() ? item->parent() : m_root; }
    QTreeWidgetItem* Up(QTreeWidgetItem* item) const { return item->parent() ? item->parent() : m_root; }
    // The nodes of `item`'s branch, itself included.
    int Size(const QTreeWidgetItem* item) const { return item->childCount() == 0 ? 1 : 1 + m_under.value(item); }
    // Whether every child of `item` has none of its own (a category of knowledge rows).
    bool AllLeaves(const QTreeWidgetItem* item) const;

    static quint64 Packed(CompactKey key) { return (quint64(key.letter) << 38) | key.number; }
    static QString KeyOf(const QTreeWidgetItem* item, CompactKey* compact);
    void Learn(QTreeWidgetItem* item, const QString& key);
    void Learn(QTreeWidgetItem* item, CompactKey compact, const QString& text);
    void Forget(const QTreeWidgetItem* item, const QString& key);
    void Forget(const QTreeWidgetItem* item, CompactKey compact, const QString& text);
    // Adds (with `add`) or drops the keys of `item`'s branch and the sizes of the branches in it;
    // returns its nodes.
    int Index(QTreeWidgetItem* item, bool add);
    void Grown(QTreeWidgetItem* parent, int nodes);
    void Inserted(const QModelIndex& parentIndex, int first, int last);
    void Removing(const QModelIndex& parentIndex, int first, int last);
    void Clear();
    QTreeWidgetItem* FirstByWalk(const QString& key) const;

    QTreeWidget* m_tree;
    QTreeWidgetItem* m_root;
    QHash<quint64, QTreeWidgetItem*> m_compact;  // by a compact key's letter and number
    QHash<QString, QTreeWidgetItem*> m_text;      // by a key of another form
    QHash<const QTreeWidgetItem*, int> m_under;   // the nodes under each node that has children, the root's all
    bool m_twice = false;  // a key held by two nodes (until the tree is emptied)
};

// ---- the fill in parts (tree_fill.cpp, tree_fill_rest.cpp) -------------------------------------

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
    const Made* find(const QString& key);
    // A node just made; `parent` false for a node no other node names as its parent (it is then
    // not kept for the lookups: a million knowledge rows need no room here).
    void add(const Made& made, bool root, bool parent = true);
    // An item a patch put into the tree, or gave another key, known from now on by `made.key`.
    void known(const Made& made);
    // An item taken out of the tree: no later node finds it by this key.
    void forget(const QString& key);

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
                         const std::vector<MadeNodes>* made, const QSet<QString>& patchedIn = {});

// ---- letting go of work aside (tree_let_go.cpp) ------------------------------------------------

// Work aside that nobody waits for: a list being made for a fill that was dropped (a new fill,
// the tree gone), the freeing of a finished fill's lists. The window's thread does not wait for
// it; it ends on its own thread and is let go here. Nor does the program's end wait for it (the
// list of it is never destroyed). What a finished one threw is reported (ReportAtEdge) when the
// next work is let go; the freeing throws nothing.
template <class T>
void LetGo(std::future<T> work);
extern template void LetGo<void>(std::future<void> work);
extern template void LetGo<TreeFillRest>(std::future<TreeFillRest> work);

// Frees items that belong to no view (taken out of their tree) on a thread of their own: a
// large tree's items take the window's thread a while to free.
std::future<void> FreeAside(QList<QTreeWidgetItem*> items);

// ---- a large tree's old items, taken out in parts (tree_let_go.cpp) ----------------------------

// A fill in parts over a large tree: Qt walks every item of a branch it takes out of the tree
// (each leaves the view), a million items a good part of a second on a loaded machine. The old
// top-level items are hidden at once instead and stay at the end of the top level, out of the
// index of keys and of the tree's order; the fill's parts take them out a branch at a time, the
// deepest first, so that each take walks one branch's children; they are freed aside once all
// are out. New top-level items go before them (TopLevelEnd).
class TreeGoing : public QObject {
    Q_OBJECT

public:
    // The tree's old items being taken out; nullptr when none are.
    static TreeGoing* Find(const QTreeWidget* tree);
    // Hides the tree's top-level items (those not going already) and has them taken out in parts.
    static void Hide(QTreeWidget* tree);
    // The top-level items hidden and not taken out yet.
    int count() const { return int(m_roots.size()); }
    // Whether `item` (a top-level item) is one of them.
    bool holds(const QTreeWidgetItem* item) const { return m_hidden.contains(item); }
    // Whether `item` lies in the branch of one of them.
    bool holdsBranchOf(const QTreeWidgetItem* item) const;
    // Takes out branches until `deadline` has passed (all of them without one); once every old
    // item is out, returns them (to be freed) and this is deleted.
    std::optional<QList<QTreeWidgetItem*>> takeSome(const QDeadlineTimer* deadline);
    // Takes out what is left at once and returns every old item; this is deleted.
    QList<QTreeWidgetItem*> takeAll();

private:
    explicit TreeGoing(QTreeWidget* tree);

    QTreeWidget* m_tree;
    std::vector<QTreeWidgetItem*> m_roots;  // in the top level's order
    QSet<const QTreeWidgetItem*> m_hidden;
    // Where the taking is in the last root's branch: the items on the way down and the next
    // child of each to look at.
    std::vector<std::pair<QTreeWidgetItem*, int>> m_path;
    QList<QTreeWidgetItem*> m_taken;
};

// The place in the top level where new top-level items go: before the old ones being taken out.
int TopLevelEnd(const QTreeWidget* tree);
// Takes every item out of the tree (the old ones being taken out included): to be freed aside.
QList<QTreeWidgetItem*> TakeEveryItem(QTreeWidget* tree);
// Takes the top-level items out that are not old ones being taken out: to be freed aside.
QList<QTreeWidgetItem*> TakeShownItems(QTreeWidget* tree);

// ---- the fill that waits (tree_fill.cpp) -------------------------------------------------------

// The part of a fill that waits: the nodes its whole list has beyond those in the tree, made a
// part at a time.
class PendingTreeFill : public QObject {
    Q_OBJECT

public:
    PendingTreeFill(QTreeWidget* tree, TreeFillSource whole, std::function<bool()> ready, QList<TreeNodeData> first,
                    TreeParents parents, BrowseIconProvider icons, const QList<QTreeWidgetItem*>& expanded);
    ~PendingTreeFill() override;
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

PendingTreeFill* PendingFill(QTreeWidget* tree);

}  // namespace treedetail
