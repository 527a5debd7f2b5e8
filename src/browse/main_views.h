#pragma once
// The main views as a small patch interface: the knowledge tree, the main window's five lists and
// the quick-search bar's list. Windows that change the databases patch single nodes and rows
// through it instead of reloading: add, update by key, remove by key, rewrite the count row. A
// node or row that is not there is skipped, never an error.
//
// The tree widget implements TreeViewPatch (tree_widget.h), every list's model ListViewPatch
// (list_model.h); tests implement them over plain lists.
#include <QString>
#include <QStringList>

#include "browse/selection.h"
#include "browse/view_rows.h"

class Settings;

class TreeViewPatch {
public:
    virtual ~TreeViewPatch() = default;
    virtual int nodeCount() const = 0;
    // Node `index`, 1..nodeCount(), in the order the nodes were added (parents before children).
    virtual TreeNodeData node(int index) const = 0;
    // Adds a node as the last child of parentKey (a root when parentKey is ""); false when the
    // parent is not there or the key is taken.
    virtual bool addNode(const TreeNodeData& node) = 0;
    // Changes text, image and tag of node `index` (key and place stay).
    virtual void setNode(int index, const TreeNodeData& node) = 0;
    // Gives node `index` a new key; its place, children and everything else stay.
    virtual void setNodeKey(int index, const QString& key) = 0;
    // Removes node `index` with all its children.
    virtual void removeNode(int index) = 0;
    // Removes the nodes at these indexes with all their children (a node inside another's branch
    // goes with it); views that can take many out at once override it.
    virtual void removeNodes(const QList<int>& indexes);
    // Brings node `index` into view: its ancestors expanded, the tree scrolled to it. Views that
    // show nothing leave it a no-op.
    virtual void makeVisible(int index) {}
    // The index of the first node whose key equals key, 0 when none; views with a faster way
    // than node(1..n) override it.
    virtual int indexOfKey(const QString& key) const;
};

class ListViewPatch {
public:
    virtual ~ListViewPatch() = default;
    virtual int rowCount() const = 0;
    // Row `index`, 1..rowCount().
    virtual ListRowData row(int index) const = 0;
    // Sub-item n of row `index` as text; views that can give one cell without building the whole
    // row (a description read by id) override it.
    virtual QString cellText(int index, int subItem) const { return row(index).subItem(subItem); }
    // Row `index` as the list holds it, without a read: a description the list does not hold is
    // left empty (a selection; a send reads its entry from the file itself).
    virtual ListRowData heldRow(int index) const { return row(index); }
    // Inserts a row so that it becomes row `index` (1..rowCount()+1).
    virtual void insertRow(int index, const ListRowData& row) = 0;
    virtual void setRow(int index, const ListRowData& row) = 0;
    virtual void removeRow(int index) = 0;
    // True for the main window's lists, which end with a count row; false for the quick-search
    // bar's list.
    virtual bool hasCountRow() const = 0;
    // The index of the first row whose key (sub-item 1) equals key, 0 when none; views with a
    // faster way than row(1..n) override it.
    virtual int indexOfKey(const QString& key) const;
};

// ---- lookups ----
// The index of the first node whose key equals key exactly; 0 when none does (or tree is null).
int FindTreeNodeIndex(const QString& key, const TreeViewPatch* tree);
// The index of the first row whose sub-item 1 equals key; 0 when none does. Mode 1 scans every
// row; any other mode leaves out the last row (the count row). Callers pass 0 for a list of the
// main window and 1 for the quick-search bar's list.
int FindListItemIndex(const QString& key, const ListViewPatch* list, int16_t mode);
// A company affair's or courier link's keys carry its flag digit ("T3" flag id, "C" flag id), so a
// key built from a flag read elsewhere may miss: these find the node of `itemKind` (3 affair,
// 4 courier link) and the row of `prefix` ('C' affair, 'E' courier link) with this id whatever
// its flag digit. 0 when there is none (or no view); mode as FindListItemIndex.
int FindTypeNodeIndex(const TreeViewPatch* tree, int itemKind, qint64 id);
int FindFlaggedRowIndex(const ListViewPatch* list, QChar prefix, qint64 id, int16_t mode);

// ---- patches (every one skips a missing node, row or view) ----
// Rewrites the last row (when there is one) as a count row for the rows before it, in place;
// gives an empty list a count row.
void RebuildCountRow(ListViewPatch* list);
// Adds an entry row: at the end (before the count row) when atEnd (the Sort setting's
// NewRowsAtEnd, MainViewSet::NewRowsAtEnd), at the top otherwise; then rewrites the count row of a
// main-window list.
void AddListRow(ListViewPatch* list, const ListRowData& row, bool atEnd);
// Replaces the row with this key (its key may change with the new row). False when not there.
bool UpdateListRow(ListViewPatch* list, const QString& key, const ListRowData& row);
// Removes the row with this key and rewrites the count row. False when not there.
bool RemoveListRow(ListViewPatch* list, const QString& key);
// Adds a node as the last child of its parentKey. False when the parent is missing or the key is
// already in the tree.
bool AddTreeNode(TreeViewPatch* tree, const TreeNodeData& node);
// Changes text, image and tag of the node with node.key. False when not there.
bool UpdateTreeNode(TreeViewPatch* tree, const TreeNodeData& node);
// Removes the node with this key and its children. False when not there.
bool RemoveTreeNode(TreeViewPatch* tree, const QString& key);
// Gives the node with oldKey the key, text, image and tag of `node` in place (its place and
// children stay; an affair's key changes with its flag). False when oldKey is not there or
// node.key is another node's key.
bool RekeyTreeNode(TreeViewPatch* tree, const QString& oldKey, const TreeNodeData& node);
// Brings the node with this key into view (its parents expanded, the tree scrolled to it). False
// when not there.
bool MakeTreeNodeVisible(TreeViewPatch* tree, const QString& key);

// Moves the node with this key, with all its children, to the end of newParentKey's children.
// False (nothing changed) when either is missing or the new parent lies inside the node.
bool MoveTreeNode(TreeViewPatch* tree, const QString& key, const QString& newParentKey);

// ---- the main views of the running program ----
// picContainerLittle of the main window: whether it is shown, and hiding it.
class LittleTypeBar {
public:
    virtual ~LittleTypeBar() = default;
    virtual bool littleBarVisible() const = 0;
    virtual void hideLittleBar() = 0;
};

// The views registered by the main window and the quick-search bar (each sets its own members
// and clears them when it goes). One set lives for the whole run, reached through
// Services::views.
struct MainViewSet {
    TreeViewPatch* tree = nullptr;     // TreeView1
    ListViewPatch* lvQuery = nullptr;  // the main window's query list
    ListViewPatch* lvSimple = nullptr;
    ListViewPatch* lvFile = nullptr;
    ListViewPatch* lvTools = nullptr;
    ListViewPatch* lvPersonal = nullptr;
    ListViewPatch* barList = nullptr;  // lvQuery of the quick-search bar (frmQuery)
    LittleTypeBar* littleBar = nullptr;
    // The program's settings, read when a row is added: where a new row goes follows the Sort
    // setting as it is then. Null: to the top.
    const Settings* settings = nullptr;

    // Whether a new row goes to the end of a list (AddListRow's atEnd).
    bool NewRowsAtEnd() const;
    ListViewPatch* list(BrowseList which) const;
    // The member that holds the panel list `which` (Simple, File, Tools, Personal or Query).
    ListViewPatch*& listSlot(BrowseList which);
};

// Removes the rows with these keys (those that are there) and rewrites the count row once. Every
// row is found before the first one goes, so a list that indexes its keys indexes them once.
// Returns the number of rows removed.
int RemoveListRows(ListViewPatch* list, const QStringList& keys);
// Removes the nodes with these keys (those that are there) with their children.
int RemoveTreeNodes(TreeViewPatch* tree, const QStringList& keys);

// Removes knowledge item id from the main views: its "C" node under the common list when
// commonFlag is "1", its "W" row from the main query list (rewriting the count row) and from the
// quick-search bar's list. The "K" node stays: callers remove the category nodes that hold it.
void RemoveKnowledgeFromMainViews(MainViewSet& views, const QString& commonFlag, const QString& id);
// The same for many items at once (a category deleted with its items), each list's count row
// rewritten once.
struct KnowledgeItemRef {
    QString commonFlag;
    QString id;
};
void RemoveKnowledgeFromMainViews(MainViewSet& views, const QList<KnowledgeItemRef>& items);
// The parts of it: the items' rows leave the main query list and the quick-search bar's list
// (each count row rewritten once); the keys of their "C" nodes (those of the common items).
void RemoveKnowledgeRowsFromMainViews(MainViewSet& views, const QList<KnowledgeItemRef>& items);
QStringList CommonNodeKeys(const QList<KnowledgeItemRef>& items);

// After an entry was edited: its row in the main window's query list (the count row is never
// taken for it) and in the quick-search bar's list, found by the key the entry had before
// (oldKey), takes the key and cells (sub-items 1 to 5) of `row`, with mainIcon in the query list
// and barIcon in the bar's list. A company affair's key holds its flag, so an edit can change the
// key. The row keeps its colours; no count row changes; a list without the row is left alone.
void UpdateEntryRows(MainViewSet& views, const QString& oldKey, const ListRowData& row, int mainIcon, int barIcon);
// The same for one list: the row with oldKey (the count row never taken for it) takes the key and
// sub-items 1 to 5 of `row` and the icon. False when the list does not hold it.
bool RewriteEntryRow(ListViewPatch* list, const QString& oldKey, const ListRowData& row, int icon);

// After a big category was deleted: when it had small categories and the small-category bar is
// shown, hides the bar. Throws DbError when the count fails.
void HideLittleTypeBarForType(MainViewSet& views, const QString& bigCategoryId);

// Taking a deleted entry's rows out of the main views at once, without refilling them.
// Removes the row prefix+id ("S" phrase, "L" tool, "P" private item, "F" stored file) from the
// main window's panel list `panelList`, from its query list (each then gets its count row
// rewritten) and from the quick-search bar's list. A list without the row is left unchanged.
void RemoveItemFromMainViews(MainViewSet& views, const QString& prefix, const QString& id, BrowseList panelList);
// The same for many entries of one kind at once (a category deleted with its records): each list's
// rows found before any goes, its count row rewritten once.
void RemoveItemsFromMainViews(MainViewSet& views, const QString& prefix, const QStringList& ids, BrowseList panelList);

// The patches an item kind's writes share (item_writes.h).
// A new company affair's or courier link's node: added to the tree and brought into view.
void AddEntryNode(MainViewSet& views, const TreeNodeData& node);
// Takes a deleted company affair or courier link out: its node (of `itemKind`) and its rows (of
// `prefix`) in the main query list, count row rewritten, and in the bar's list, found by id
// whatever their flag digit (FindTypeNodeIndex, FindFlaggedRowIndex).
void RemoveTypeEntry(MainViewSet& views, int itemKind, QChar prefix, qint64 id);
// A new entry's row of the panel list `panelList`, placed by the Sort setting, whatever category
// or search the list shows; the query list and the bar are left alone.
void AddPanelRow(MainViewSet& views, BrowseList panelList, const ListRowData& row);
// After an entry was edited: its row of the panel list `panelList` becomes `row`, and its rows in
// the main query list (with row.icon) and the bar's list (with barIcon) take its key and cells
// (UpdateEntryRows).
void UpdatePanelEntry(MainViewSet& views, BrowseList panelList, const ListRowData& row, int barIcon);
