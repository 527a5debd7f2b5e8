#pragma once
// The knowledge tree of the main window: TreeView1 is a QTreeView over a model of our own that
// holds each node in a small record (browse_views_internal.h). The lists are models with their
// views (list_model.h, list_view.h).
#include <QIcon>
#include <QList>
#include <QModelIndex>
#include <QTreeView>
#include <functional>

#include "browse/main_views.h"
#include "browse/tree_model.h"
#include "browse/view_rows.h"
#include "ui/browse/list_model.h"
#include "ui/browse/warm_row_table.h"

// ---- tree ----
// A tree view over a knowledge tree model of its own: header hidden, rows of one height, the
// tree's lines (ShowTreeLines).
class KnowledgeTree : public QTreeView {
public:
    explicit KnowledgeTree(QWidget* parent = nullptr);

    // The view's table of its rows (40 bytes a row shown: 40 MB at a million) is laid out in the
    // heap, where a layout after a refresh finds the pages of the last one resident, not in pages
    // of its own that are new (and slow to write) each time; a table that grows takes memory made
    // ready for it on a thread (WarmRowTable), asked for before a whole tree is put in.
    void doItemsLayout() override;
    // Whether the table of rows can take a tree of `nodes` nodes now (WarmRowTable::ready).
    bool RowTableReady(int nodes) { return m_rowTable.ready(nodes); }
    void WaitForRowTable(int nodes) { m_rowTable.waitFor(nodes); }
    // Takes rows under `parent` (a node, not the top) out of the model through `remove` without
    // laying out every row of the tree again, which the view does at any removal: the parent is
    // closed first (its rows leave the view's table), the rows go while the view keeps its table,
    // and the parent is opened again (its rows come back). The parent keeps a child.
    void RemoveKeepingRows(const QModelIndex& parent, const std::function<void()>& remove);

protected:
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    // In place of the view's own handler of the model's removals (when it could be taken apart).
    void RowsRemoved(const QModelIndex& parent, int first, int last);
    WarmRowTable m_rowTable{true};
    bool m_removalsHeard = false;  // RowsRemoved hears the removals in place of the view
    bool m_keepRows = false;       // a removal under a closed parent: the view's table stays
};

// The tree's line style: dotted lines between each node and its parent and siblings, also between
// the roots, with the expand arrows.
void ShowTreeLines(QTreeView* tree);
// The whole list of a fill, in two halves: called in the window's thread, it takes what the list
// is made from and returns the making of the list, which may run on another thread. The list's
// nodes are made as the fill comes to them (TreeNodeList).
using TreeFillSource = std::function<std::function<TreeNodeList()>()>;
// Empties the tree (its old nodes are freed first) and fills it with the nodes (parents before
// children); no node is selected afterwards, and the top row shows. A node whose parent is missing
// is left out. With `whole`, the nodes are the first of the list `whole` gives (a window's first
// rows): the whole tree is then made from that list on a thread of its own and replaces them in
// one step (ContinueTreeFill, CompleteTreeFill), keeping the current node, the row at the top and
// the expansion of the nodes shown (a node not shown is expanded as its data asks); a new fill or
// a clear drops it. `ready`, when given, says whether `whole` can be called now without reading
// the database on the window's thread (it may start such a read on a thread of its own); the
// list waits for it.
// While the whole tree is being made, the patch interface changes the nodes shown; a whole tree
// made from a list begun before the last patch is made again, so the tree ends as the rows are.
// A refresh (a fill with `whole` over a tree whose nodes are all in) whose first nodes the tree
// shown begins with keeps its nodes instead of showing the first nodes alone: nothing is current
// or selected, the top row shows and the first nodes are expanded as their data asks, as after
// their fill; the whole tree made is compared with the nodes shown (in parts, as the window takes
// the steps) and, when it holds the same nodes, only the other nodes' expansion follows their data:
// no row is laid out again. A whole tree that differs comes in as above, the first nodes' expansion
// kept.
void FillKnowledgeTree(QTreeView* tree, const QList<TreeNodeData>& nodes, const BrowseIconProvider& icons,
                       TreeFillSource whole = {}, std::function<bool()> ready = {});
// Empties the tree and drops a fill that waits (its work aside is let go).
void ClearKnowledgeTree(QTreeView* tree);
// Starts making the whole tree of a fill that waits on a thread of its own; nothing when no fill
// waits or its tree is made or being made already.
void ReadTreeFill(QTreeView* tree);
// Whether the whole tree of a fill that waits is made or being made; false when no fill waits.
bool TreeFillListStarted(QTreeView* tree);
// Whether a fill waits (its whole tree not yet in).
bool TreeFillWaiting(QTreeView* tree);
enum class TreeFillLeft {
    Nothing,
    ListBeingMade
};
// A step of a fill that waits, as the window makes them: starts making the whole tree aside when
// `ready` allows, and puts it in once it is made. Says what is left.
TreeFillLeft ContinueTreeFill(QTreeView* tree);
// Waits for the whole tree of a fill that waits (its making started now if need be) and puts it
// in.
void CompleteTreeFill(QTreeView* tree);
// The first nodes of the tree as it shows them now, as FillKnowledgeTree was given them, up to the
// one that makes `shownRows` rows shown (a node shows when every node above it is expanded); of
// a closed node only its first child comes (it shows the node's arrow). A refresh shows them while
// its whole tree is made aside. Reads nothing from the database.
QList<TreeNodeData> ShownTreeNodes(QTreeView* tree, int shownRows);
// The data of a node of the tree (key, parent key, text, image, tag, expanded). The tag of a
// knowledge node that holds none is its description read by id now (TreeNodeTag); a read that
// fails shows the database error and leaves the tag empty. Without waitForLock the read does not
// wait for another workstation's lock: a file locked this moment leaves the tag as the node holds
// it, with no box (a selection; a send reads its entry from the file itself, waiting aside).
TreeNodeData TreeItemData(const QModelIndex& node, bool waitForLock = true);
// The key of a node of the tree, as it holds it (nothing read).
QString TreeNodeKey(const QModelIndex& node);
// The node holding `key` (the first in the tree's order); invalid when none does.
QModelIndex TreeIndexOfKey(const QTreeView* tree, const QString& key);

// The patch interface over the tree. Indexes follow the tree's order from the top (parents
// before children). A node is found by its key, and a node by its index, without a walk over the
// whole tree: the model keeps an index of its keys and the size of each branch, so a patch costs
// what the nodes it touches cost.
class KnowledgeTreePatch : public TreeViewPatch {
public:
    KnowledgeTreePatch(QTreeView* tree, BrowseIconProvider icons) : m_tree(tree), m_icons(std::move(icons)) {}
    int nodeCount() const override;
    TreeNodeData node(int index) const override;
    bool addNode(const TreeNodeData& node) override;
    void setNode(int index, const TreeNodeData& node) override;
    void setNodeKey(int index, const QString& key) override;
    void removeNode(int index) override;
    void removeNodes(const QList<int>& indexes) override;
    void makeVisible(int index) override;
    int indexOfKey(const QString& key) const override;
    QModelIndex item(int index) const;

private:
    QTreeView* m_tree;
    BrowseIconProvider m_icons;
};
