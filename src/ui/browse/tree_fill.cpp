// The fill of the tree: the first nodes at once, the whole tree made aside from a list made on a
// thread of its own and put in in one step; the data of a node read back.
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <utility>

#include "app/heap_release.h"
#include "app/messages.h"
#include "app/qt_edge.h"
#include "browse/tree_model.h"
#include "catalogue/catalogue.h"
#include "data/database.h"
#include "ui/browse/browse_views_internal.h"
#include "ui/browse/knowledge_tree.h"

namespace treedetail {

PendingTreeFill::PendingTreeFill(KnowledgeTreeModel* model, TreeFillSource whole, std::function<bool()> ready)
    : QObject(model), whole(std::move(whole)), ready(std::move(ready))
{
}

PendingTreeFill::~PendingTreeFill()
{
    LetGo(std::move(making));
    if (made)
        FreeAside(std::move(made->store));
}

PendingTreeFill* PendingFill(const QTreeView* tree)
{
    const KnowledgeTreeModel* model = KnowledgeTreeModel::Of(tree);
    return model ? model->findChild<PendingTreeFill*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

namespace {

// Expands the nodes of the store in the model that `expand` names (by their number), among those
// with children and those `flagged` (sorted; their data asks them expanded: one that has no
// children yet shows its children when they come).
template <class Expand>
void ExpandNodes(QTreeView* tree, const KnowledgeTreeModel& model, const std::vector<int>& flagged, const Expand& expand)
{
    const TreeStore& store = model.store();
    for (int id : store.parents())
        if (expand(id))
            tree->setExpanded(model.indexOf(id), true);
    for (int id : flagged)
        if (store.childCount(id) == 0 && expand(id))
            tree->setExpanded(model.indexOf(id), true);
}

// Puts the whole tree in place of the nodes shown: the current node (and whether it is selected),
// the row at the top and the expansion of the nodes shown that have children stay; a node not
// shown is expanded as its data asks. The nodes shown are freed aside.
void SwapIn(QTreeView* tree, KnowledgeTreeModel& model, BuiltTree built)
{
    const TreeStore& shown = model.store();
    QHash<QString, bool> open;
    for (int id = 0; id < int(shown.records()); ++id)
        if (shown.valid(id))
            open.insert(shown.key(id), tree->isExpanded(model.indexOf(id)));
    const QModelIndex current = tree->currentIndex();
    const QString currentKey = current.isValid() ? shown.key(KnowledgeTreeModel::IdOf(current)) : QString();
    const bool selected = current.isValid() && tree->selectionModel()->isSelected(current);
    QString topKey;
    if (tree->verticalScrollBar()->value() > 0)
        if (const QModelIndex top = tree->indexAt(QPoint(0, 0)); top.isValid())
            topKey = shown.key(KnowledgeTreeModel::IdOf(top));

    tree->setUpdatesEnabled(false);
    std::unique_ptr<TreeStore> old = model.swap(std::move(built.store));
    const TreeStore& store = model.store();
    std::sort(built.expanded.begin(), built.expanded.end());
    ExpandNodes(tree, model, built.expanded, [&](int id) {
        const auto it = open.constFind(store.key(id));
        return it != open.cend() ? it.value() : std::binary_search(built.expanded.begin(), built.expanded.end(), id);
    });
    if (!currentKey.isEmpty())
        if (const int id = store.find(currentKey); id >= 0)
            tree->selectionModel()->setCurrentIndex(model.indexOf(id), selected ? QItemSelectionModel::ClearAndSelect
                                                                               : QItemSelectionModel::NoUpdate);
    if (!topKey.isEmpty())
        if (const int id = store.find(topKey); id >= 0)
            tree->scrollTo(model.indexOf(id), QAbstractItemView::PositionAtTop);
    tree->setUpdatesEnabled(true);
    FreeAside(std::move(old));
}

// Starts making the whole tree when nothing is to be read on this thread first (or when `wait`
// says to make it even so); true once it is made or being made.
bool StartMaking(PendingTreeFill& fill, bool wait)
{
    if (fill.made || fill.making.valid())
        return true;
    if (!wait && fill.ready && !fill.ready())
        return false;
    fill.patchesAtMaking = fill.patches;
    std::function<TreeNodeList()> make = fill.whole();
    fill.making = std::async(std::launch::async, [make = std::move(make)] {
        BuiltTree built;
        built.store = TreeStore::Build(make(), &built.expanded);
        return built;
    });
    return true;
}

// Puts the whole tree in once it is made (waiting for it with `wait`); true when it is in. A tree
// made from a list begun before the last patch may not have the patch's change: another is made.
bool TakeTree(QTreeView* tree, PendingTreeFill& fill, bool wait)
{
    for (;;) {
        if (fill.made && fill.patches != fill.patchesAtMaking) {
            FreeAside(std::move(fill.made->store));
            fill.made.reset();
        }
        if (!fill.made) {
            if (!StartMaking(fill, wait))
                return false;
            if (!wait && fill.making.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                return false;
            fill.made = fill.making.get();
            continue;
        }
        // The view's table of the rows grows to the whole tree's in the lay-out after the swap:
        // its memory is made ready on a thread first.
        if (auto* view = dynamic_cast<KnowledgeTree*>(tree)) {
            const int nodes = fill.made->store->count();
            if (!view->RowTableReady(nodes)) {
                if (!wait)
                    return false;
                view->WaitForRowTable(nodes);
            }
        }
        BuiltTree built = std::move(*fill.made);
        fill.made.reset();
        SwapIn(tree, *KnowledgeTreeModel::Of(tree), std::move(built));
        return true;
    }
}

// A step of the fill that waits; the fill ends once its tree is in, or when the making failed.
TreeFillLeft Step(QTreeView* tree, bool wait)
{
    PendingTreeFill* pending = PendingFill(tree);
    if (!pending)
        return TreeFillLeft::Nothing;
    try {
        if (!TakeTree(tree, *pending, wait))
            return TreeFillLeft::ListBeingMade;
    } catch (...) {
        delete pending;
        throw;
    }
    delete pending;
    ReleaseHeapWhenIdle();
    return TreeFillLeft::Nothing;
}

}  // namespace

}  // namespace treedetail

void FillKnowledgeTree(QTreeView* tree, const QList<TreeNodeData>& nodes, const BrowseIconProvider& icons,
                       TreeFillSource whole, std::function<bool()> ready)
{
    using namespace treedetail;
    KnowledgeTreeModel* model = KnowledgeTreeModel::Of(tree);
    if (!model)
        return;
    delete PendingFill(tree);  // a fill still waiting is replaced by this one
    model->setIcons(icons);
    std::vector<int> expanded;
    std::unique_ptr<TreeStore> store = TreeStore::Build(TreeNodeList(nodes), &expanded);
    tree->setUpdatesEnabled(false);
    // The old nodes leave the view in one step (a reset), and are freed on a thread of their own.
    FreeAside(model->swap(std::move(store)));
    std::sort(expanded.begin(), expanded.end());
    ExpandNodes(tree, *model, expanded,
                [&](int id) { return std::binary_search(expanded.begin(), expanded.end(), id); });
    ShowTreeLines(tree);
    tree->setUpdatesEnabled(true);
    // The replaced nodes are freed: their room handed back once the program is idle. A fill that
    // waits hands it back when its whole tree is in: that takes the same room, and pages handed
    // back in between would only be asked for again, each a page fault.
    if (!whole) {
        ReleaseHeapWhenIdle();
        return;
    }
    CancelHeapRelease();
    new PendingTreeFill(model, std::move(whole), std::move(ready));
}

void ClearKnowledgeTree(QTreeView* tree)
{
    using namespace treedetail;
    KnowledgeTreeModel* model = KnowledgeTreeModel::Of(tree);
    if (!model)
        return;
    delete PendingFill(tree);
    FreeAside(model->swap(std::make_unique<TreeStore>()));
}

void ReadTreeFill(QTreeView* tree)
{
    if (treedetail::PendingTreeFill* pending = treedetail::PendingFill(tree))
        treedetail::StartMaking(*pending, true);
}

bool TreeFillListStarted(QTreeView* tree)
{
    const treedetail::PendingTreeFill* pending = treedetail::PendingFill(tree);
    return pending && (pending->made || pending->making.valid());
}

bool TreeFillWaiting(QTreeView* tree)
{
    return treedetail::PendingFill(tree) != nullptr;
}

TreeFillLeft ContinueTreeFill(QTreeView* tree)
{
    return treedetail::Step(tree, false);
}

void CompleteTreeFill(QTreeView* tree)
{
    treedetail::Step(tree, true);
}

QList<TreeNodeData> ShownTreeNodes(QTreeView* tree, int shownRows)
{
    using namespace treedetail;
    QList<TreeNodeData> nodes;
    const KnowledgeTreeModel* model = KnowledgeTreeModel::Of(tree);
    if (!model)
        return nodes;
    const TreeStore& store = model->store();
    int shown = 0;
    // Under an open node that shows, every child until the rows are there; of a closed node only
    // its first child.
    auto walk = [&](auto& self, int parent) -> void {
        const int n = store.childCount(parent);
        for (int row = 0; row < n && shown < shownRows; ++row) {
            const int id = store.child(parent, row);
            TreeNodeData node = store.data(id);
            node.expanded = tree->isExpanded(model->indexOf(id));
            const bool open = node.expanded;
            nodes.append(std::move(node));
            ++shown;
            if (store.childCount(id) == 0)
                continue;
            if (open) {
                self(self, id);
            } else {
                nodes.append(store.data(store.child(id, 0)));
            }
        }
    };
    walk(walk, TreeStore::kRoot);
    return nodes;
}

TreeNodeData TreeItemData(const QModelIndex& node, bool waitForLock)
{
    using namespace treedetail;
    const auto* model = qobject_cast<const KnowledgeTreeModel*>(node.model());
    if (!model || !node.isValid())
        return {};
    TreeNodeData n = model->store().data(KnowledgeTreeModel::IdOf(node));
    n.expanded = model->view() && model->view()->isExpanded(node);
    // A knowledge node filled from the catalogue holds no description: it is read now.
    try {
        std::optional<Catalogue::NoLockWait> noWait;
        if (!waitForLock)
            noWait.emplace();
        n.tag = TreeNodeTag(n);
    } catch (const DbError& e) {
        if (waitForLock || (e.number() & 0xff) != kDbErrorBusy)
            ShowProgramMessage(e.message());
    }
    return n;
}

QString TreeNodeKey(const QModelIndex& node)
{
    const auto* model = qobject_cast<const treedetail::KnowledgeTreeModel*>(node.model());
    return model && node.isValid() ? model->store().key(treedetail::KnowledgeTreeModel::IdOf(node)) : QString();
}

QModelIndex TreeIndexOfKey(const QTreeView* tree, const QString& key)
{
    const treedetail::KnowledgeTreeModel* model = treedetail::KnowledgeTreeModel::Of(tree);
    return model ? model->indexOf(model->store().find(key)) : QModelIndex();
}
