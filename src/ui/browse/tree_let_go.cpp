// Letting go of work aside that nobody waits for: the lists of dropped or finished fills and the
// items of replaced trees, freed on threads of their own; a large tree's old items taken out of it
// in parts.
#include <QAbstractItemModel>
#include <QTreeWidget>
#include <chrono>
#include <future>
#include <vector>

#include "app/qt_edge.h"
#include "ui/browse/browse_views_internal.h"

namespace treedetail {

template <class T>
void LetGo(std::future<T> work)
{
    static auto* going = new std::vector<std::future<T>>;
    std::erase_if(*going, [](std::future<T>& f) {
        if (f.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return false;
        // What the work threw (a dropped fill's read) is reported once, not lost with it.
        try {
            f.get();
        } catch (...) {
            ReportAtEdge();
        }
        return true;
    });
    if (work.valid())
        going->push_back(std::move(work));
}

template void LetGo<void>(std::future<void> work);
template void LetGo<TreeFillRest>(std::future<TreeFillRest> work);

std::future<void> FreeAside(QList<QTreeWidgetItem*> items)
{
    if (items.isEmpty())
        return {};
    // Destructors throw nothing: the future never holds an exception.
    return std::async(std::launch::async, [items = std::move(items)]() noexcept { qDeleteAll(items); });
}

TreeGoing::TreeGoing(QTreeWidget* tree) : QObject(tree), m_tree(tree)
{
    // A clear frees the old items with the rest: none is left to take out (those out already
    // are still freed aside).
    connect(tree->model(), &QAbstractItemModel::modelAboutToBeReset, this, Guarded([this] {
        m_roots.clear();
        m_hidden.clear();
        m_path.clear();
    }));
}

TreeGoing* TreeGoing::Find(const QTreeWidget* tree)
{
    return tree->findChild<TreeGoing*>(QString(), Qt::FindDirectChildrenOnly);
}

void TreeGoing::Hide(QTreeWidget* tree)
{
    TreeGoing* going = Find(tree);
    if (!going)
        going = new TreeGoing(tree);
    // Closed first: every removal has the model look at each index the view keeps, and the view
    // keeps one for each open item (the new items are made after).
    tree->collapseAll();
    const int end = TopLevelEnd(tree);
    std::vector<QTreeWidgetItem*> roots;
    roots.reserve(size_t(end));
    for (int i = 0; i < end; ++i)
        roots.push_back(tree->topLevelItem(i));
    for (QTreeWidgetItem* root : roots) {
        root->setHidden(true);
        going->m_hidden.insert(root);
    }
    going->m_roots.insert(going->m_roots.begin(), roots.begin(), roots.end());
    TreeKeyIndex::Of(tree)->forgetAll();
}

bool TreeGoing::holdsBranchOf(const QTreeWidgetItem* item) const
{
    while (item->parent())
        item = item->parent();
    return m_hidden.contains(item);
}

std::optional<QList<QTreeWidgetItem*>> TreeGoing::takeSome(const QDeadlineTimer* deadline)
{
    while (!m_roots.empty()) {
        QTreeWidgetItem* root = m_roots.back();
        if (m_path.empty())
            m_path.emplace_back(root, 0);
        auto [item, next] = m_path.back();
        if (next < item->childCount()) {
            // Down to the first child that has children of its own.
            QTreeWidgetItem* child = item->child(next);
            m_path.back().second = next + 1;
            if (child->childCount() > 0)
                m_path.emplace_back(child, 0);
            continue;
        }
        // Every child of `item` is a leaf now: the take walks them alone.
        m_taken.append(item->takeChildren());
        m_path.pop_back();
        if (m_path.empty()) {
            root->setHidden(false);  // the view forgets it was hidden
            m_tree->takeTopLevelItem(m_tree->indexOfTopLevelItem(root));
            m_hidden.remove(root);
            m_roots.pop_back();
            m_taken.append(root);
        }
        if (deadline && deadline->hasExpired())
            return std::nullopt;
    }
    QList<QTreeWidgetItem*> taken = std::move(m_taken);
    delete this;
    return taken;
}

QList<QTreeWidgetItem*> TreeGoing::takeAll()
{
    for (QTreeWidgetItem* root : m_roots)
        root->setHidden(false);
    QList<QTreeWidgetItem*> taken = std::move(m_taken);
    taken.append(m_tree->invisibleRootItem()->takeChildren());
    delete this;
    return taken;
}

int TopLevelEnd(const QTreeWidget* tree)
{
    const TreeGoing* going = TreeGoing::Find(tree);
    return tree->topLevelItemCount() - (going ? going->count() : 0);
}

QList<QTreeWidgetItem*> TakeEveryItem(QTreeWidget* tree)
{
    if (TreeGoing* going = TreeGoing::Find(tree))
        return going->takeAll();
    return tree->invisibleRootItem()->takeChildren();
}

QList<QTreeWidgetItem*> TakeShownItems(QTreeWidget* tree)
{
    const int end = TopLevelEnd(tree);
    if (end == tree->topLevelItemCount())
        return tree->invisibleRootItem()->takeChildren();
    QList<QTreeWidgetItem*> taken;
    for (int i = end; i-- > 0;)
        taken.prepend(tree->takeTopLevelItem(i));
    return taken;
}

}  // namespace treedetail
