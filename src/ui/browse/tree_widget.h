#pragma once
// The knowledge tree of the main window as a Qt widget: TreeView1 is a QTreeWidget whose items
// carry key, tag and image. The lists are models with their views (list_model.h).
#include <QIcon>
#include <QList>
#include <functional>

#include "browse/main_views.h"
#include "browse/tree_model.h"
#include "browse/view_rows.h"
#include "ui/browse/list_model.h"

class QTreeWidget;
class QTreeWidgetItem;

// ---- tree ----
// The tree's line style: dotted lines between each node and its parent and siblings, also between
// the roots, with the expand arrows.
void ShowTreeLines(QTreeWidget* tree);
// The whole list of a fill, in two halves: called in the window's thread, it takes what the list
// is made from and returns the making of the list, which may run on another thread. The list's
// nodes are made as the fill comes to them (TreeNodeList).
using TreeFillSource = std::function<std::function<TreeNodeList()>()>;
// Clears the tree (its old items are freed first) and fills it with the nodes (parents before
// children); no node is selected afterwards. A node whose parent is missing is left out. With
// `whole`, the nodes are the first of the list `whole` gives (a window's first rows): the rest of
// it is made later, in parts (ContinueTreeFill, CompleteTreeFillPart), from a list made on a
// thread of its own; a new fill drops it. `ready`, when given, says whether `whole` can be
// called now without reading the database on the window's thread (it may start such a read on a
// thread of its own); the list waits for it.
// While the rest waits, the patch interface changes the items in the tree and skips the nodes not
// made yet; the rest is then made from a list read again, and the tree ends as the rows are.
void FillTreeWidget(QTreeWidget* tree, const QList<TreeNodeData>& nodes, const BrowseIconProvider& icons,
                    TreeFillSource whole = {}, std::function<bool()> ready = {});
// Starts making the whole list of a fill that waits on a thread of its own; nothing when no fill
// waits or its list is made or being made already.
void ReadTreeFill(QTreeWidget* tree);
// Whether the whole list of a fill that waits is made or being made; false when no fill waits.
bool TreeFillListStarted(QTreeWidget* tree);
// Whether a fill waits (nodes left to make).
bool TreeFillWaiting(QTreeWidget* tree);
// Makes at most `count` more of the nodes a FillTreeWidget left for later, once its whole list is
// there (its making started here when `ready` allows): a part of the work that holds the window's
// thread briefly. The roots come first, then the nodes of the roots with fewer nodes before those
// of the roots with more. Says what is left.
enum class TreeFillLeft {
    Nothing,
    Nodes,
    ListBeingMade
};
TreeFillLeft CompleteTreeFillPart(QTreeWidget* tree, int count);
// A part as the window makes them: the nodes made in about eight milliseconds. Each part lays
// out only the items that took new children (an open one is closed while they join), not the
// whole tree.
TreeFillLeft ContinueTreeFill(QTreeWidget* tree);
// The first nodes of the tree as it shows them now, as FillTreeWidget was given them, up to the
// one that makes `shownRows` rows shown (a node shows when every node above it is expanded): a
// refresh shows them while its list is read aside. Reads nothing from the database.
QList<TreeNodeData> ShownTreeNodes(QTreeWidget* tree, int shownRows);
// The data of a tree item (key, parent key, text, image, tag, expanded). The tag of a knowledge
// node that holds none is its description read by id now (TreeNodeTag); a read that fails shows
// the database error and leaves the tag empty. Without waitForLock the read does not wait for
// another workstation's lock: a file locked this moment leaves the tag as the item holds it, with
// no box (a selection; a send reads its entry from the file itself, waiting aside).
TreeNodeData TreeItemData(const QTreeWidgetItem* item, bool waitForLock = true);

// The patch interface over the tree widget. Indexes follow the tree's order from the top (parents
// before children). A node is found by its key, and a node by its index, without a walk over the
// whole tree: the tree keeps an index of its keys and of the size of each branch, whatever changes
// its items (a fill and its parts, a patch, a refill, a clear), so a patch costs what the nodes it
// touches cost.
class TreeWidgetPatch : public TreeViewPatch {
public:
    TreeWidgetPatch(QTreeWidget* tree, BrowseIconProvider icons) : m_tree(tree), m_icons(std::move(icons)) {}
    int nodeCount() const override;
    TreeNodeData node(int index) const override;
    bool addNode(const TreeNodeData& node) override;
    void setNode(int index, const TreeNodeData& node) override;
    void setNodeKey(int index, const QString& key) override;
    void removeNode(int index) override;
    void makeVisible(int index) override;
    int indexOfKey(const QString& key) const override;
    QTreeWidgetItem* item(int index) const;

private:
    QTreeWidget* m_tree;
    BrowseIconProvider m_icons;
};
