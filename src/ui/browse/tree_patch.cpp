// The patch interface over the tree: nodes found by key or place through the model's store,
// changed one at a time.
// While a fill's whole tree is being made, a patch changes the nodes shown and skips the nodes not
// there yet, as it skips any missing node; a whole tree made from a list begun before the patch
// is then made again from a list read after it (which has its change).
#include <QHash>
#include <QSet>
#include <QTreeView>
#include <vector>

#include "browse/tree_model.h"
#include "ui/browse/browse_views_internal.h"
#include "ui/browse/knowledge_tree.h"

namespace treedetail {

namespace {

// A patch (or a look-up that found nothing: its caller may have meant a node not there yet) while
// a fill waits.
void NotePatch(const QTreeView* tree)
{
    if (PendingTreeFill* pending = PendingFill(tree))
        ++pending->patches;
}

int IdAt(const QTreeView* tree, int index)
{
    const KnowledgeTreeModel* model = KnowledgeTreeModel::Of(tree);
    return model ? model->store().at(index) : -1;
}

// More parents than this among the nodes of one removal: the tree is laid out again whole instead
// (each parent closed and opened again moves the view's table of the rows after it).
constexpr size_t kMostParentsKept = 16;

// Takes the nodes out (none inside another's branch), parent by parent, without the view laying out
// every row again where it can (KnowledgeTree::RemoveKeepingRows): the nodes under a node that
// keeps a child. Otherwise (a node at the top, a parent left without children, many parents) the
// view lays its rows out again, once.
void RemoveNodes(QTreeView* tree, KnowledgeTreeModel& model, std::vector<int> ids)
{
    const TreeStore& store = model.store();
    QHash<int, std::vector<int>> byParent;
    for (int id : ids)
        byParent[store.rec(id).parent].push_back(id);
    auto* view = dynamic_cast<KnowledgeTree*>(tree);
    bool kept = view && size_t(byParent.size()) <= kMostParentsKept;
    for (auto it = byParent.cbegin(); it != byParent.cend() && kept; ++it)
        kept = it.key() != TreeStore::kRoot && store.childCount(it.key()) > int(it->size());
    if (!kept) {
        model.remove(std::move(ids));
        return;
    }
    for (auto it = byParent.begin(); it != byParent.end(); ++it)
        view->RemoveKeepingRows(model.indexOf(it.key()), [&model, &going = it.value()] { model.remove(going); });
}

}  // namespace

}  // namespace treedetail

QModelIndex KnowledgeTreePatch::item(int index) const
{
    const treedetail::KnowledgeTreeModel* model = treedetail::KnowledgeTreeModel::Of(m_tree);
    return model ? model->indexOf(model->store().at(index)) : QModelIndex();
}

int KnowledgeTreePatch::nodeCount() const
{
    const treedetail::KnowledgeTreeModel* model = treedetail::KnowledgeTreeModel::Of(m_tree);
    return model ? model->store().count() : 0;
}

TreeNodeData KnowledgeTreePatch::node(int index) const
{
    return TreeItemData(item(index));
}

int KnowledgeTreePatch::indexOfKey(const QString& key) const
{
    const treedetail::KnowledgeTreeModel* model = treedetail::KnowledgeTreeModel::Of(m_tree);
    if (!model)
        return 0;
    if (const int id = model->store().find(key); id >= 0)
        return model->store().place(id);
    treedetail::NotePatch(m_tree);
    return 0;
}

bool KnowledgeTreePatch::addNode(const TreeNodeData& n)
{
    treedetail::KnowledgeTreeModel* model = treedetail::KnowledgeTreeModel::Of(m_tree);
    if (!model)
        return false;
    int parent = treedetail::TreeStore::kRoot;
    if (!n.parentKey.isEmpty()) {
        const int p = FindTreeNodeIndex(n.parentKey, this);
        if (p == 0)
            return false;
        parent = model->store().at(p);
    }
    treedetail::NotePatch(m_tree);
    // A child joining a node that shows its children has the view lay out every row of the tree
    // again; the node closed while it joins and opened after has it lay out that node's rows only.
    const QModelIndex under = model->indexOf(parent);
    const bool reopen = under.isValid() && m_tree->isExpanded(under);
    if (reopen)
        m_tree->setExpanded(under, false);
    const int id = model->add(parent, n);
    if (reopen)
        m_tree->setExpanded(under, true);
    if (n.expanded)
        m_tree->setExpanded(model->indexOf(id), true);
    return true;
}

void KnowledgeTreePatch::setNode(int index, const TreeNodeData& n)
{
    treedetail::KnowledgeTreeModel* model = treedetail::KnowledgeTreeModel::Of(m_tree);
    if (const int id = treedetail::IdAt(m_tree, index); id >= 0) {
        treedetail::NotePatch(m_tree);
        model->set(id, n);
    }
}

void KnowledgeTreePatch::setNodeKey(int index, const QString& key)
{
    if (const int id = treedetail::IdAt(m_tree, index); id >= 0) {
        treedetail::NotePatch(m_tree);
        treedetail::KnowledgeTreeModel::Of(m_tree)->rekey(id, key);
    }
}

void KnowledgeTreePatch::removeNode(int index)
{
    if (const int id = treedetail::IdAt(m_tree, index); id >= 0) {
        treedetail::NotePatch(m_tree);
        treedetail::RemoveNodes(m_tree, *treedetail::KnowledgeTreeModel::Of(m_tree), {id});
    }
}

void KnowledgeTreePatch::removeNodes(const QList<int>& indexes)
{
    treedetail::KnowledgeTreeModel* model = treedetail::KnowledgeTreeModel::Of(m_tree);
    if (!model)
        return;
    QSet<int> going;
    for (int index : indexes)
        if (const int id = treedetail::IdAt(m_tree, index); id >= 0)
            going.insert(id);
    // A node inside the branch of another that goes goes with it.
    const treedetail::TreeStore& store = model->store();
    std::vector<int> ids;
    for (int id : std::as_const(going)) {
        bool inside = false;
        for (int p = store.rec(id).parent; p != treedetail::TreeStore::kRoot && !inside; p = store.rec(p).parent)
            inside = going.contains(p);
        if (!inside)
            ids.push_back(id);
    }
    if (ids.empty())
        return;
    treedetail::NotePatch(m_tree);
    treedetail::RemoveNodes(m_tree, *model, std::move(ids));
}

void KnowledgeTreePatch::makeVisible(int index)
{
    const QModelIndex it = item(index);
    if (!it.isValid())
        return;
    // Expanded here rather than left to scrollTo, which expands only while the view is idle.
    for (QModelIndex p = it.parent(); p.isValid(); p = p.parent())
        m_tree->setExpanded(p, true);
    m_tree->scrollTo(it);
}
