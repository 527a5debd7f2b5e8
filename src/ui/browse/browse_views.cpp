#include "ui/browse/browse_views.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "controls/ole_color.h"

namespace {

enum Role : int {
    kKeyRole = Qt::UserRole + 1,
    kTagRole,
    kImageRole,
    kCountRowRole,
    kColorRole,  // title colour &HBBGGRR, or invalid
};

QIcon Icon(const BrowseIconProvider& icons, int index)
{
    return icons && index > 0 ? icons(index) : QIcon();
}

QTreeWidgetItem* MakeTreeItem(const TreeNodeData& n, const BrowseIconProvider& icons)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, n.text);
    item->setIcon(0, Icon(icons, n.image));
    item->setData(0, kKeyRole, n.key);
    item->setData(0, kTagRole, n.tag);
    item->setData(0, kImageRole, n.image);
    return item;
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

void FillTreeWidget(QTreeWidget* tree, const QList<TreeNodeData>& nodes, const BrowseIconProvider& icons)
{
    tree->setUpdatesEnabled(false);
    tree->clear();
    ShowTreeLines(tree);  // root lines, lines also between the roots
    QHash<QString, QTreeWidgetItem*> byKey;
    byKey.reserve(nodes.size());
    QList<QTreeWidgetItem*> roots;
    QList<std::pair<QTreeWidgetItem*, bool>> expansion;
    for (const TreeNodeData& n : nodes) {
        QTreeWidgetItem* parent = nullptr;
        if (!n.parentKey.isEmpty()) {
            parent = byKey.value(n.parentKey);
            if (!parent)
                continue;
        }
        QTreeWidgetItem* item = MakeTreeItem(n, icons);
        if (parent)
            parent->addChild(item);
        else
            roots << item;
        byKey.insert(n.key, item);
        if (n.expanded)
            expansion.append({item, true});
    }
    // Children are attached before the roots go into the widget, so the widget lays out once.
    tree->addTopLevelItems(roots);
    for (auto& [item, on] : expansion)
        item->setExpanded(on);
    tree->setCurrentItem(nullptr);
    tree->clearSelection();
    tree->setUpdatesEnabled(true);
}

TreeNodeData TreeItemData(const QTreeWidgetItem* item)
{
    TreeNodeData n;
    if (!item)
        return n;
    n.key = item->data(0, kKeyRole).toString();
    n.parentKey = item->parent() ? item->parent()->data(0, kKeyRole).toString() : QString();
    n.text = item->text(0);
    n.image = item->data(0, kImageRole).toInt();
    n.tag = item->data(0, kTagRole).toString();
    n.expanded = item->isExpanded();
    return n;
}

void SetListItem(QTreeWidgetItem* item, const ListRowData& row, const BrowseIconProvider& icons)
{
    item->setText(0, QString());
    item->setIcon(0, Icon(icons, row.icon));
    item->setData(0, kImageRole, row.icon);
    item->setData(0, kCountRowRole, row.isCountRow);
    for (int n = 1; n <= 5; ++n)
        item->setText(n, row.subItem(n));
    if (row.hasTitleColor) {
        item->setForeground(2, qvdraw::BgrToQColor(row.titleColorBgr));
        item->setData(0, kColorRole, qulonglong(row.titleColorBgr));
    } else {
        item->setData(2, Qt::ForegroundRole, QVariant());
        item->setData(0, kColorRole, QVariant());
    }
}

ListRowData ListItemData(const QTreeWidgetItem* item)
{
    ListRowData r;
    if (!item)
        return r;
    r.key = item->text(1);
    r.icon = item->data(0, kImageRole).toInt();
    r.title = item->text(2);
    r.description = item->text(3);
    r.flag = item->text(4);
    r.url = item->text(5);
    r.isCountRow = item->data(0, kCountRowRole).toBool();
    const QVariant color = item->data(0, kColorRole);
    r.hasTitleColor = color.isValid();
    r.titleColorBgr = uint32_t(color.toULongLong());
    return r;
}

void FillListWidget(QTreeWidget* list, const QList<ListRowData>& rows, const BrowseIconProvider& icons)
{
    list->setUpdatesEnabled(false);
    list->clear();
    if (list->columnCount() < 6)
        list->setColumnCount(6);
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (const ListRowData& r : rows) {
        auto* item = new QTreeWidgetItem;
        SetListItem(item, r, icons);
        items << item;
    }
    list->addTopLevelItems(items);
    list->setUpdatesEnabled(true);
}

// ---- patches -----------------------------------------------------------------------------------

QTreeWidgetItem* TreeWidgetPatch::item(int index) const
{
    if (index < 1)
        return nullptr;
    QTreeWidgetItemIterator it(m_tree);
    for (int i = 1; *it; ++it, ++i)
        if (i == index)
            return *it;
    return nullptr;
}

int TreeWidgetPatch::nodeCount() const
{
    int n = 0;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        ++n;
    return n;
}

TreeNodeData TreeWidgetPatch::node(int index) const
{
    return TreeItemData(item(index));
}

int TreeWidgetPatch::indexOfKey(const QString& key) const
{
    int i = 1;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it, ++i)
        if ((*it)->data(0, kKeyRole).toString() == key)
            return i;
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
    if (parent)
        parent->addChild(it);
    else
        m_tree->addTopLevelItem(it);
    if (n.expanded)
        it->setExpanded(true);
    return true;
}

void TreeWidgetPatch::setNode(int index, const TreeNodeData& n)
{
    if (QTreeWidgetItem* it = item(index)) {
        it->setText(0, n.text);
        it->setIcon(0, Icon(m_icons, n.image));
        it->setData(0, kImageRole, n.image);
        it->setData(0, kTagRole, n.tag);
    }
}

void TreeWidgetPatch::removeNode(int index)
{
    delete item(index);  // takes its children with it
}

int ListWidgetPatch::rowCount() const
{
    return m_list->topLevelItemCount();
}

ListRowData ListWidgetPatch::row(int index) const
{
    return ListItemData(m_list->topLevelItem(index - 1));
}

void ListWidgetPatch::insertRow(int index, const ListRowData& r)
{
    auto* item = new QTreeWidgetItem;
    SetListItem(item, r, m_icons);
    m_list->insertTopLevelItem(std::clamp(index - 1, 0, rowCount()), item);
}

void ListWidgetPatch::setRow(int index, const ListRowData& r)
{
    if (QTreeWidgetItem* item = m_list->topLevelItem(index - 1))
        SetListItem(item, r, m_icons);
}

void ListWidgetPatch::removeRow(int index)
{
    delete m_list->takeTopLevelItem(index - 1);
}
