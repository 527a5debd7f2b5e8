#pragma once
// The knowledge tree and the lists of the main window as Qt widgets: TreeView1 is a QTreeWidget
// whose items carry key, tag and image; every list (lvQuery, lvSimple, lvFile, lvTools,
// lvPersonal and the quick-search bar's list) is a QTreeWidget in report style whose column 0
// shows only the row's icon and whose column n holds sub-item n (1 the RowKey, 2 the title, ...).
// The count row is marked so that it is never taken for an entry.
#include <QIcon>
#include <QList>
#include <functional>

#include "ui/browse/main_views.h"
#include "ui/browse/view_rows.h"

class QTreeWidget;
class QTreeWidgetItem;

// The picture of imgList index 1..12 (an empty icon for 0).
using BrowseIconProvider = std::function<QIcon(int index)>;

// ---- tree ----
// The tree's line style: dotted lines between each node and its parent and siblings, also between
// the roots, with the expand arrows.
void ShowTreeLines(QTreeWidget* tree);
// Clears the tree and fills it with the nodes (parents before children); no node is selected
// afterwards. A node whose parent is missing is left out.
void FillTreeWidget(QTreeWidget* tree, const QList<TreeNodeData>& nodes, const BrowseIconProvider& icons);
// The data of a tree item (key, parent key, text, image, tag, expanded).
TreeNodeData TreeItemData(const QTreeWidgetItem* item);

// ---- lists ----
// Replaces all rows of the list.
void FillListWidget(QTreeWidget* list, const QList<ListRowData>& rows, const BrowseIconProvider& icons);
ListRowData ListItemData(const QTreeWidgetItem* item);
// Writes a row into an item (icon, sub-items, title colour, count-row mark).
void SetListItem(QTreeWidgetItem* item, const ListRowData& row, const BrowseIconProvider& icons);

// The patch interface over the widgets. Indexes follow the tree's order from the top (parents
// before children) and the list's row order.
class TreeWidgetPatch : public TreeViewPatch {
public:
    TreeWidgetPatch(QTreeWidget* tree, BrowseIconProvider icons) : m_tree(tree), m_icons(std::move(icons)) {}
    int nodeCount() const override;
    TreeNodeData node(int index) const override;
    bool addNode(const TreeNodeData& node) override;
    void setNode(int index, const TreeNodeData& node) override;
    void removeNode(int index) override;
    int indexOfKey(const QString& key) const override;
    QTreeWidgetItem* item(int index) const;

private:
    QTreeWidget* m_tree;
    BrowseIconProvider m_icons;
};

class ListWidgetPatch : public ListViewPatch {
public:
    ListWidgetPatch(QTreeWidget* list, BrowseIconProvider icons, bool countRow)
        : m_list(list), m_icons(std::move(icons)), m_countRow(countRow)
    {}
    int rowCount() const override;
    ListRowData row(int index) const override;
    void insertRow(int index, const ListRowData& row) override;
    void setRow(int index, const ListRowData& row) override;
    void removeRow(int index) override;
    bool hasCountRow() const override { return m_countRow; }

private:
    QTreeWidget* m_list;
    BrowseIconProvider m_icons;
    bool m_countRow;
};
