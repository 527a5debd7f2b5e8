// The patch interface over the tree widget: nodes found by key or place through the tree's index,
// changed one at a time.
// While a fill still makes its nodes, a patch changes the items in the tree and skips the nodes
// not made yet, as it skips any missing node; the fill then makes the rest from a list read again
// after the patch (which has its change), leaving out the nodes in the tree.
#include <QTreeWidget>
#include <vector>

#include "browse/tree_model.h"
#include "ui/browse/tree_widget.h"
#include "ui/browse/browse_views_internal.h"

namespace treedetail {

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

}  // namespace treedetail

QTreeWidgetItem* TreeWidgetPatch::item(int index) const
{
    return treedetail::TreeKeyIndex::Of(m_tree)->at(index);
}

int TreeWidgetPatch::nodeCount() const
{
    return treedetail::TreeKeyIndex::Of(m_tree)->count();
}

TreeNodeData TreeWidgetPatch::node(int index) const
{
    return TreeItemData(item(index));
}

int TreeWidgetPatch::indexOfKey(const QString& key) const
{
    const treedetail::TreeKeyIndex* index = treedetail::TreeKeyIndex::Of(m_tree);
    if (const QTreeWidgetItem* found = index->find(key))
        return index->place(found);
    treedetail::NotePatch(m_tree);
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
    QTreeWidgetItem* it = treedetail::MakeTreeItem(n, m_icons);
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
        m_tree->insertTopLevelItem(treedetail::TopLevelEnd(m_tree), it);
    }
    if (n.expanded)
        it->setExpanded(true);
    if (treedetail::PendingTreeFill* pending = treedetail::NotePatch(m_tree)) {
        pending->parents.known({n.key, it});
        pending->patchedIn.insert(n.key);
    }
    return true;
}

void TreeWidgetPatch::setNode(int index, const TreeNodeData& n)
{
    if (QTreeWidgetItem* it = item(index)) {
        treedetail::NotePatch(m_tree);
        it->setText(0, n.text);
        it->setIcon(0, treedetail::Icon(m_icons, n.image));
        it->setData(0, treedetail::kImageRole, n.image);
        it->setData(0, treedetail::kTagRole, n.tag);
    }
}

void TreeWidgetPatch::setNodeKey(int index, const QString& key)
{
    QTreeWidgetItem* it = item(index);
    if (!it)
        return;
    if (treedetail::PendingTreeFill* pending = treedetail::NotePatch(m_tree)) {
        // Nodes still to come name their parent by the key it was made with: it stays known by
        // that key too.
        const QString old = it->data(0, treedetail::kKeyRole).toString();
        if (!pending->rekeyedFrom.contains(it))
            pending->rekeyedFrom.insert(it, old);
        pending->parents.known({key, it});
        pending->patchedIn.insert(key);
    }
    treedetail::TreeKeyIndex::Of(m_tree)->rekey(it, it->data(0, treedetail::kKeyRole).toString(), key);
    it->setData(0, treedetail::kKeyRole, key);
}

void TreeWidgetPatch::removeNode(int index)
{
    QTreeWidgetItem* it = item(index);
    if (!it)
        return;
    if (treedetail::PendingTreeFill* pending = treedetail::NotePatch(m_tree)) {
        // The fill no longer finds the items that go (nor their keys) among its parents.
        std::vector<QTreeWidgetItem*> going{it};
        for (size_t i = 0; i < going.size(); ++i) {
            QTreeWidgetItem* g = going[i];
            pending->parents.forget(g->data(0, treedetail::kKeyRole).toString());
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
