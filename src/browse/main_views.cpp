/*
 * Patches single rows and nodes of views that are already filled, so an added, changed or deleted
 * entry shows without a reload. Work starts from a key: a lookup turns it into a 1-based index, 0
 * meaning not found, and the index is used before inserts or removals shift it. Lists with a count
 * row hold one extra last row, which lookups by mode leave out and adding or removing rows brings
 * up to date. The later functions spread one entry's change over the tree and lists of a
 * MainViewSet. A view pointer may be null; its patch then does nothing.
 */
#include "browse/main_views.h"

#include <QList>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <QSet>

#include "app/typed_settings.h"
#include "data/database.h"
#include "browse/entry_keys.h"

int TreeViewPatch::indexOfKey(const QString& key) const
{
    const int n = nodeCount();
    for (int i = 1; i <= n; ++i)
        if (node(i).key == key)
            return i;
    return 0;
}

void TreeViewPatch::removeNodes(const QList<int>& indexes)
{
    // Children come after their parents: from the last up, a node still to go keeps its place.
    QList<int> sorted = indexes;
    std::sort(sorted.begin(), sorted.end(), std::greater<int>());
    // unique only drops neighbours, hence the sort first. A repeated index would otherwise remove
    // whichever node had moved into that place: {2, 5, 5, 3} becomes 5, 3, 2.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (int i : sorted)
        removeNode(i);
}

int ListViewPatch::indexOfKey(const QString& key) const
{
    const int n = rowCount();
    for (int i = 1; i <= n; ++i)
        if (row(i).key == key)
            return i;
    return 0;
}

int FindTreeNodeIndex(const QString& key, const TreeViewPatch* tree)
{
    return tree ? tree->indexOfKey(key) : 0;
}

int FindListItemIndex(const QString& key, const ListViewPatch* list, int16_t mode)
{
    if (!list)
        return 0;
    // Any mode but 1 treats the last row as the count row: with 5 rows, a match at 5 is reported
    // as 0. An empty list gives n = -1, and the result is still 0.
    const int n = mode == 1 ? list->rowCount() : list->rowCount() - 1;
    const int i = list->indexOfKey(key);
    return i <= n ? i : 0;
}

int FindTypeNodeIndex(const TreeViewPatch* tree, int itemKind, qint64 id)
{
    if (!tree || id <= 0)
        return 0;
    // The flag is part of the key but the caller knows only the id, so each possible flag digit is
    // tried; the lowest one found wins.
    for (int flag = 0; flag <= 9; ++flag)
        if (const int i = tree->indexOfKey(NodeKey::Type(itemKind, flag, id).text()); i > 0)
            return i;
    return 0;
}

// Only useful for the prefixes 'C' and 'E', whose row keys contain the flag; for others every
// round would look up the same key.
int FindFlaggedRowIndex(const ListViewPatch* list, QChar prefix, qint64 id, int16_t mode)
{
    if (!list || id <= 0)
        return 0;
    for (int flag = 0; flag <= 9; ++flag)
        if (const int i = FindListItemIndex(RowKey{prefix, flag, id}.text(), list, mode); i > 0)
            return i;
    return 0;
}

namespace {
int16_t LookupMode(const ListViewPatch* list)
{
    // Dereferences the list, so callers check it for null first.
    return list->hasCountRow() ? 0 : 1;
}
}  // namespace

// Takes the last row to be the count row and overwrites it, so it must not run while an entry
// stands last. After a removal that leaves 4 rows, the count written is 3.
void RebuildCountRow(ListViewPatch* list)
{
    if (!list || !list->hasCountRow())
        return;
    // Rewritten in place: a row taken out and another put in would each have a shown list lay out
    // all its rows again.
    if (list->rowCount() > 0)
        list->setRow(list->rowCount(), MakeCountRow(list->rowCount() - 1));
    else
        list->insertRow(1, MakeCountRow(0));
}

void AddListRow(ListViewPatch* list, const ListRowData& row, bool atEnd)
{
    if (!list)
        return;
    // A main-window list takes the entry before its count row (when it has rows at all: a list that
    // was never filled has none) and has the count row rewritten; an empty one gets a count row.
    const bool countRow = list->hasCountRow();
    const bool counted = countRow && list->rowCount() > 0;
    // With 3 entries and a count row, rowCount is 4: an entry added at the end goes in at 4, the
    // count row moves to 5 and is rewritten as 4. In an empty list the entry goes to 1 and a count
    // row of 1 to 2.
    const int entries = counted ? list->rowCount() - 1 : list->rowCount();
    list->insertRow(atEnd ? entries + 1 : 1, row);
    if (counted)
        list->setRow(list->rowCount(), MakeCountRow(entries + 1));
    else if (countRow)
        list->insertRow(list->rowCount() + 1, MakeCountRow(entries + 1));
}

bool UpdateListRow(ListViewPatch* list, const QString& key, const ListRowData& row)
{
    if (!list || key.isEmpty())
        return false;
    const int i = FindListItemIndex(key, list, LookupMode(list));
    if (i == 0)
        return false;
    // Replaces the whole row, its key included; RewriteEntryRow is the variant that keeps the
    // other fields.
    list->setRow(i, row);
    return true;
}

bool RemoveListRow(ListViewPatch* list, const QString& key)
{
    if (!list || key.isEmpty())
        return false;
    const int i = FindListItemIndex(key, list, LookupMode(list));
    if (i == 0)
        return false;
    list->removeRow(i);
    RebuildCountRow(list);
    return true;
}

int RemoveListRows(ListViewPatch* list, const QStringList& keys)
{
    if (!list || list->rowCount() == 0 || keys.isEmpty())
        return 0;
    // All indexes are looked up before the first removal, so they refer to the same state of the
    // list, and the count row is rewritten once for the whole batch.
    const int16_t mode = LookupMode(list);
    QList<int> found;
    for (const QString& key : keys)
        if (const int i = key.isEmpty() ? 0 : FindListItemIndex(key, list, mode); i > 0)
            found << i;
    if (found.isEmpty())
        return 0;
    // From the bottom up, so the rows still to go keep their places.
    std::sort(found.begin(), found.end(), std::greater<int>());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (int i : found)
        list->removeRow(i);
    RebuildCountRow(list);
    return int(found.size());
}

int RemoveTreeNodes(TreeViewPatch* tree, const QStringList& keys)
{
    if (!tree)
        return 0;
    QList<int> found;
    for (const QString& key : keys)
        if (const int i = FindTreeNodeIndex(key, tree); i > 0)
            found << i;
    std::sort(found.begin(), found.end());
    // Two equal keys find the same node; dropping the repeat keeps the returned number right.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    if (!found.isEmpty())
        tree->removeNodes(found);
    return int(found.size());
}

bool AddTreeNode(TreeViewPatch* tree, const TreeNodeData& node)
{
    // Lookups stop at the first match, so a second node with the same key could not be reached. An
    // existing node is left unchanged.
    if (!tree || FindTreeNodeIndex(node.key, tree) != 0)
        return false;
    return tree->addNode(node);
}

bool UpdateTreeNode(TreeViewPatch* tree, const TreeNodeData& node)
{
    const int i = FindTreeNodeIndex(node.key, tree);
    if (i == 0)
        return false;
    tree->setNode(i, node);
    return true;
}

bool RemoveTreeNode(TreeViewPatch* tree, const QString& key)
{
    const int i = FindTreeNodeIndex(key, tree);
    if (i == 0)
        return false;
    tree->removeNode(i);
    return true;
}

// For a change that alters the key itself, such as a big category 5 whose flag goes from 0 to 1:
// "T205" becomes "T215". A new key already held by another node is refused before anything is
// changed.
bool RekeyTreeNode(TreeViewPatch* tree, const QString& oldKey, const TreeNodeData& node)
{
    const int i = FindTreeNodeIndex(oldKey, tree);
    if (i == 0 || node.key.isEmpty())
        return false;
    if (node.key != oldKey) {
        if (FindTreeNodeIndex(node.key, tree) != 0)
            return false;
        tree->setNodeKey(i, node.key);
    }
    tree->setNode(i, node);
    return true;
}

bool MakeTreeNodeVisible(TreeViewPatch* tree, const QString& key)
{
    const int i = FindTreeNodeIndex(key, tree);
    if (i == 0)
        return false;
    tree->makeVisible(i);
    return true;
}

bool MoveTreeNode(TreeViewPatch* tree, const QString& key, const QString& newParentKey)
{
    const int i = FindTreeNodeIndex(key, tree);
    if (i == 0 || FindTreeNodeIndex(newParentKey, tree) == 0)
        return false;
    // The node and its descendants, parents before children as the tree lists them.
    QList<TreeNodeData> moved{tree->node(i)};
    // Grows during the single forward pass: a child is matched through the moved node, a
    // grandchild through that child. This works because parents are listed before their children.
    QSet<QString> keys{key};
    for (int n = i + 1; n <= tree->nodeCount(); ++n) {
        const TreeNodeData node = tree->node(n);
        if (keys.contains(node.parentKey)) {
            moved << node;
            keys.insert(node.key);
        }
    }
    // The set also holds the node's own key, so a move under itself or under a descendant is
    // refused. This must come before the removal, which would take the target away.
    if (keys.contains(newParentKey))
        return false;
    // The descendants have to go with the node, because the loop below adds them all again under
    // the same keys.
    tree->removeNode(i);
    // Only the top node gets a new parent; the others keep their parent keys, which exist again by
    // the time they are added.
    moved.first().parentKey = newParentKey;
    for (const TreeNodeData& node : moved)
        tree->addNode(node);
    return true;
}

bool MainViewSet::NewRowsAtEnd() const
{
    // Without settings the answer is false, and AddPanelRow then puts new rows at the top.
    return settings && settings->NewRowsAtEnd();
}

ListViewPatch* MainViewSet::list(BrowseList which) const
{
    switch (which) {
    case BrowseList::Query: return lvQuery;
    case BrowseList::Simple: return lvSimple;
    case BrowseList::File: return lvFile;
    case BrowseList::Tools: return lvTools;
    case BrowseList::Personal: return lvPersonal;
    }
    return nullptr;
}

// Returns a reference to the pointer itself, so a caller can replace the view. A reference must
// bind to something, so a value outside the enum falls through to lvQuery, where list() gives
// nullptr.
ListViewPatch*& MainViewSet::listSlot(BrowseList which)
{
    switch (which) {
    case BrowseList::Simple: return lvSimple;
    case BrowseList::File: return lvFile;
    case BrowseList::Tools: return lvTools;
    case BrowseList::Personal: return lvPersonal;
    case BrowseList::Query: break;
    }
    return lvQuery;
}

void RemoveKnowledgeFromMainViews(MainViewSet& v, const QString& commonFlag, const QString& id)
{
    RemoveKnowledgeFromMainViews(v, QList<KnowledgeItemRef>{{commonFlag, id}});
}

QStringList CommonNodeKeys(const QList<KnowledgeItemRef>& items)
{
    // The common list holds a "C" node for every common item; one that is gone already is skipped.
    QStringList keys;
    for (const KnowledgeItemRef& item : items)
        if (item.commonFlag == QLatin1String("1"))
            keys << QStringLiteral("C") + item.id;
    return keys;
}

void RemoveKnowledgeRowsFromMainViews(MainViewSet& v, const QList<KnowledgeItemRef>& items)
{
    QStringList rows;
    rows.reserve(items.size());
    for (const KnowledgeItemRef& item : items)
        rows << QStringLiteral("W") + item.id;
    RemoveListRows(v.lvQuery, rows);
    RemoveListRows(v.barList, rows);
}

void RemoveKnowledgeFromMainViews(MainViewSet& v, const QList<KnowledgeItemRef>& items)
{
    RemoveTreeNodes(v.tree, CommonNodeKeys(items));
    RemoveKnowledgeRowsFromMainViews(v, items);
}

bool RewriteEntryRow(ListViewPatch* list, const QString& oldKey, const ListRowData& entry, int icon)
{
    if (!list || oldKey.isEmpty())
        return false;
    const int i = FindListItemIndex(oldKey, list, LookupMode(list));
    if (i == 0)
        return false;
    // Starts from the row as the list holds it, so fields not assigned below keep their values.
    // The lookup uses the old key because a changed flag changes the key: affair 5 goes from "C05"
    // to "C15".
    ListRowData row = list->row(i);
    row.key = entry.key;
    row.icon = icon;
    row.title = entry.title;
    row.description = entry.description;
    row.flag = entry.flag;
    row.url = entry.url;
    list->setRow(i, row);
    return true;
}

void UpdateEntryRows(MainViewSet& v, const QString& oldKey, const ListRowData& row, int mainIcon, int barIcon)
{
    RewriteEntryRow(v.lvQuery, oldKey, row, mainIcon);
    RewriteEntryRow(v.barList, oldKey, row, barIcon);
}

void HideLittleTypeBarForType(MainViewSet& v, const QString& bigCategoryId)
{
    // toLongLong gives 0 for text that is not a number, so such an id counts the rows with typeid
    // 0.
    const int32_t count =
        CountShared(QStringLiteral("select count(0) from goods where typeid=?"), {bigCategoryId.toLongLong()});
    if (count > 0 && v.littleBar && v.littleBar->littleBarVisible())
        v.littleBar->hideLittleBar();
}

void RemoveItemFromMainViews(MainViewSet& views, const QString& prefix, const QString& id, BrowseList panelList)
{
    RemoveItemsFromMainViews(views, prefix, QStringList{id}, panelList);
}

// Each key is just prefix plus id, so for affairs and courier links the flag digit would have to
// be in the prefix; RemoveTypeEntry finds those without knowing the flag.
void RemoveItemsFromMainViews(MainViewSet& views, const QString& prefix, const QStringList& ids, BrowseList panelList)
{
    QStringList keys;
    keys.reserve(ids.size());
    for (const QString& id : ids)
        keys << prefix + id;
    // lvQuery is handled below in any case, so naming it as the panel list needs no extra pass.
    if (panelList != BrowseList::Query)
        RemoveListRows(views.list(panelList), keys);
    RemoveListRows(views.lvQuery, keys);
    RemoveListRows(views.barList, keys);
}

void AddEntryNode(MainViewSet& views, const TreeNodeData& node)
{
    // The tree is scrolled only for a node that was really added; a duplicate key leaves the view
    // where it is.
    if (AddTreeNode(views.tree, node))
        MakeTreeNodeVisible(views.tree, node.key);
}

void RemoveTypeEntry(MainViewSet& views, int itemKind, QChar prefix, qint64 id)
{
    if (const int i = FindTypeNodeIndex(views.tree, itemKind, id); i > 0)
        views.tree->removeNode(i);
    // Mode 0 leaves out the query list's count row, while mode 1 searches the bar list to its last
    // row. The key is read back from the row found because it holds the flag the caller does not
    // have.
    if (const int i = FindFlaggedRowIndex(views.lvQuery, prefix, id, 0); i > 0)
        RemoveListRow(views.lvQuery, views.lvQuery->row(i).key);
    if (const int i = FindFlaggedRowIndex(views.barList, prefix, id, 1); i > 0)
        RemoveListRow(views.barList, views.barList->row(i).key);
}

void AddPanelRow(MainViewSet& views, BrowseList panelList, const ListRowData& row)
{
    AddListRow(views.list(panelList), row, views.NewRowsAtEnd());
}

// Looks the entry up by row.key in each list, so it fits only changes that leave the key as it
// was. The panel list takes the whole row, the other two only the fields RewriteEntryRow copies.
void UpdatePanelEntry(MainViewSet& views, BrowseList panelList, const ListRowData& row, int barIcon)
{
    UpdateListRow(views.list(panelList), row.key, row);
    UpdateEntryRows(views, row.key, row, row.icon, barIcon);
}
