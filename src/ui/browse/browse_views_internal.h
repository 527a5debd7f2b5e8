#pragma once
// What the files of the knowledge tree (knowledge_tree.h) share among themselves, and no code
// outside them uses: the store of the tree's nodes, its model, the fill that waits and the letting
// go of work aside.
#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QMultiHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "browse/tree_model.h"
#include "browse/view_rows.h"
#include "ui/browse/knowledge_tree.h"

namespace treedetail {

enum Role : int {
    kKeyRole = Qt::UserRole + 1,
    kTagRole,
    kImageRole,
};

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

// ---- the store of the nodes (tree_store.cpp) ---------------------------------------------------

// The nodes of a tree, each a small record named by its number: its parent, its row under it, its
// key's letter and number and its image index in one word, its text (shared with the list it came
// from). What few nodes have (a tag, a key of another form, an image index beyond 16 bits) is held
// aside; a node's children only when it has some, with the number of nodes under it. Keys are
// found through a sorted list of the numbers of the nodes with compact keys (by key) and a hash of
// the others. A node's place in the tree's order (parents before children, from the top) follows
// from the counts of the siblings before it and before each of its parents, without a walk over
// the whole tree.
// A store is made on any thread; once in a model, only on the window's thread.
// Records kept in pages of a fixed size: one added to a full table takes a new page and moves none
// of those held, where a single array of a million records would be copied whole on the window's
// thread (and its new room faulted in) when an added node outgrew it.
template <typename T>
class PagedRecords {
public:
    static constexpr size_t kPageBits = 12;
    static constexpr size_t kPage = size_t(1) << kPageBits;

    size_t size() const { return m_size; }
    void reserve(size_t n) { m_pages.reserve((n + kPage - 1) / kPage); }
    T& operator[](size_t i) { return m_pages[i >> kPageBits][i & (kPage - 1)]; }
    const T& operator[](size_t i) const { return m_pages[i >> kPageBits][i & (kPage - 1)]; }
    T& back() { return (*this)[m_size - 1]; }
    T& emplace_back()
    {
        if ((m_size & (kPage - 1)) == 0 && (m_size >> kPageBits) == m_pages.size())
            m_pages.push_back(std::make_unique<T[]>(kPage));
        return (*this)[m_size++];
    }

private:
    std::vector<std::unique_ptr<T[]>> m_pages;
    size_t m_size = 0;
};

class TreeStore {
public:
    static constexpr int kRoot = -1;
    static constexpr int kGone = -2;  // the parent of a node taken out

    struct Record {
        int parent = kRoot;
        int row = 0;  // under the parent
        quint64 number : 38 = 0;
        quint64 letter : 7 = 0;  // 0: the key is held aside (or empty)
        quint64 image : 16 = 0;  // the image index as 16 bits
        quint64 imageAside : 1 = 0;
        quint64 tagAside : 1 = 0;
        quint64 keyAside : 1 = 0;
        QString text;
    };
    static_assert(sizeof(Record) <= 48);

    // The nodes of `list` (parents before children); a node whose parent is missing is left out.
    // `expanded` takes the nodes whose data asks them expanded.
    static std::unique_ptr<TreeStore> Build(const TreeNodeList& list, std::vector<int>* expanded = nullptr);

    int count() const { return Under(kRoot); }
    // The records held, those of nodes taken out among them.
    size_t records() const { return m_recs.size(); }
    bool valid(int id) const { return id >= 0 && size_t(id) < m_recs.size() && m_recs[size_t(id)].parent != kGone; }
    const Record& rec(int id) const { return m_recs[size_t(id)]; }
    int childCount(int id) const;
    int child(int id, int row) const;  // -1 when none
    // The nodes that have children (the root not among them).
    QList<int> parents() const;

    QString key(int id) const;
    QString tag(int id) const;
    int image(int id) const;
    // The node's data (its expansion is the view's).
    TreeNodeData data(int id) const;

    // The node holding `key`, the first in the tree's order; -1 when none does.
    int find(const QString& key) const;
    // The place of node `id` in the tree's order, 1 for the first node.
    int place(int id) const;
    // The node at `place` in the tree's order; -1 when there is none.
    int at(int place) const;

    // Adds a node as the last child of `parent`; returns it.
    int add(int parent, const TreeNodeData& n);
    void set(int id, const QString& text, int image, const QString& tag);
    void rekey(int id, const QString& key);
    // Takes node `id` out with its branch.
    void remove(int id);
    // Takes the children of `parent` in rows first..last out, each with its branch.
    void removeRows(int parent, int first, int last);

    // Whether this store begins with the nodes of `first`: under each of its nodes (and the top),
    // the first children here are its children, in its order, of the same key, text, image and
    // tag. `ids` gets, by the number of each node of `first`, the number of its node here.
    bool beginsWith(const TreeStore& first, std::vector<int>* ids) const;
    // A comparison of two stores node by node in the tree's order, taken in parts.
    struct Comparison {
        bool done = false;
        bool same = true;
        // The nodes still to come: per level the two parents and the next row under them.
        struct Level {
            int mine;
            int theirs;
            int row;
        };
        std::vector<Level> levels;
        // Of the nodes with children there: (its number there, its number here), in the tree's order.
        std::vector<std::pair<int, int>> parents;
        // Nodes there (sorted) paired as well, with children or not.
        std::vector<int> alsoPaired;
        bool started = false;
    };
    // Compares up to `nodes` more nodes with `other`: whether both hold the same nodes, each with
    // the same key, text, image and tag under the same parent in the same row. True once done
    // (`c.same` then says whether they are the same).
    bool compareStep(const TreeStore& other, Comparison& c, int nodes) const;

private:
    struct Kids {
        std::vector<int> ids;
        int under = 0;  // the nodes of the branches under the node
    };
    static quint64 Packed(const Record& r) { return (quint64(r.letter) << 38) | r.number; }
    static quint64 Packed(CompactKey k) { return (quint64(k.letter) << 38) | k.number; }
    int Under(int id) const;
    int Size(int id) const { return 1 + Under(id); }
    bool AllLeaves(int id) const;
    int NewRecord(const TreeNodeData& n);
    void SetKey(int id, const QString& key);
    void SetImage(int id, int image);
    void SetTag(int id, const QString& tag);
    // Adds `id` to the index of the keys (or takes it out).
    void Learn(int id);
    void Forget(int id);
    // The nodes holding the compact key, in m_byKey.
    std::pair<std::vector<int>::const_iterator, std::vector<int>::const_iterator> Holding(quint64 packed) const;
    int FirstInOrder(const QList<int>& ids) const;
    // Whether node `id` here and node `theirs` of `other` have the same key, text, image and tag.
    bool SameNode(int id, const TreeStore& other, int theirs) const;

    PagedRecords<Record> m_recs;
    QHash<int, Kids> m_kids;  // by the node's number; kRoot for the top level
    std::vector<int> m_byKey;  // the nodes with compact keys, by key, then by number
    QMultiHash<QString, int> m_textKeys;
    QHash<int, QString> m_otherKeys;
    QHash<int, QString> m_tags;
    QHash<int, int> m_images;
    friend struct TreeStoreBuilder;
};

// ---- the model (tree_model_view.cpp) -----------------------------------------------------------

class KnowledgeTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    KnowledgeTreeModel(QTreeView* view);
    ~KnowledgeTreeModel() override;

    static KnowledgeTreeModel* Of(const QTreeView* tree);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const TreeStore& store() const { return *m_store; }
    QTreeView* view() const { return m_view; }
    QModelIndex indexOf(int id) const;
    static int IdOf(const QModelIndex& index) { return index.isValid() ? int(index.internalId()) : TreeStore::kRoot; }

    void setIcons(BrowseIconProvider icons);
    // Puts `store` in place of the one held (a reset of the model); returns the old one.
    std::unique_ptr<TreeStore> swap(std::unique_ptr<TreeStore> store);

    int add(int parent, const TreeNodeData& n);
    void set(int id, const TreeNodeData& n);
    void rekey(int id, const QString& key);
    void remove(int id);
    // Takes the nodes out, each with its branch (none inside another's): the siblings in
    // neighbouring rows as one removal, so that the view and the model's persistent indexes are
    // told once for a run of them rather than once a node.
    void remove(std::vector<int> ids);

private:
    QIcon Icon(int image) const;

    QPointer<QTreeView> m_view;
    std::unique_ptr<TreeStore> m_store;
    BrowseIconProvider m_icons;
    mutable QHash<int, QIcon> m_iconCache;
};

// ---- the fill that waits (tree_fill.cpp) -------------------------------------------------------

// A whole tree made aside: its store and the nodes whose data asks them expanded.
struct BuiltTree {
    std::unique_ptr<TreeStore> store;
    std::vector<int> expanded;
};

// The whole tree of a fill, being made aside until it replaces the nodes shown.
class PendingTreeFill : public QObject {
    Q_OBJECT

public:
    PendingTreeFill(KnowledgeTreeModel* model, TreeFillSource whole, std::function<bool()> ready);
    ~PendingTreeFill() override;
    TreeFillSource whole;
    std::function<bool()> ready;  // whether `whole` reads nothing on the window's thread now
    std::future<BuiltTree> making;
    // Patches since the fill began, and when the tree being made was begun. A tree made from a
    // list begun before the last patch may miss its change: it is made again.
    int patches = 0;
    int patchesAtMaking = 0;
    // The whole tree made, while the view's table of rows is made ready for it.
    std::optional<BuiltTree> made;
    // A refresh over a whole tree shown keeps its nodes while the whole tree is made (the first
    // nodes it was given are among them): the numbers there of those first nodes, sorted (their
    // expansion is the view's, as the first nodes' would be), and the comparison of the nodes shown
    // with the tree made, in parts. A tree made that holds the same nodes changes nothing shown.
    bool kept = false;
    std::vector<int> keptFirst;
    std::optional<TreeStore::Comparison> comparison;
};

PendingTreeFill* PendingFill(const QTreeView* tree);

// ---- letting go aside (tree_let_go.cpp) --------------------------------------------------------

// Keeps work aside that nobody waits for until it ends; what it threw is reported once. The
// program's end waits for what is still running (JoinLetGo): no thread outlives it unjoined.
void LetGo(std::future<void> work);
// Waits for every work let go to end, and forgets it. On the window's thread, as LetGo.
void JoinLetGo();
// A tree being made that nobody waits for any more: freed aside once made.
void LetGo(std::future<BuiltTree> work);
// Frees a store on a thread of its own (a million nodes take a while).
void FreeAside(std::unique_ptr<TreeStore> store);

}  // namespace treedetail
