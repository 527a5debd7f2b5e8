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
// shown is expanded as its data asks. The nodes shown are freed aside. `first`, when given, names
// the nodes of a refresh's first rows among the nodes shown (a whole tree kept while the new one
// was made): only their expansion stays.
void SwapIn(QTreeView* tree, KnowledgeTreeModel& model, BuiltTree built, const std::vector<int>* first = nullptr)
{
    const TreeStore& shown = model.store();
    QHash<QString, bool> open;
    auto keep = [&](int id) {
        if (shown.valid(id))
            open.insert(shown.key(id), tree->isExpanded(model.indexOf(id)));
    };
    if (first)
        std::for_each(first->begin(), first->end(), keep);
    else
        for (int id = 0; id < int(shown.records()); ++id)
            keep(id);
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

// The nodes a part of a comparison of the tree shown with the tree made takes (a few milliseconds).
constexpr int kComparedInAPart = 1 << 16;
// More changes of expansion than this after a refresh that changed no node: the tree is laid out
// again whole instead (each change moves the view's table of the rows after the node).
constexpr int kMostExpansionChanges = 16;

// After a refresh whose whole tree holds the nodes shown: the nodes shown stay, none laid out
// again. Those of the first rows keep the expansion they have, the others take the one their data
// asks (`pairs`: each node with children, or asking to be expanded, in the tree made and shown).
// False, with nothing changed, when more nodes would change than the tree takes one by one.
bool KeepShown(QTreeView* tree, const KnowledgeTreeModel& model, const PendingTreeFill& fill,
               const std::vector<int>& asked, const std::vector<std::pair<int, int>>& pairs)
{
    std::vector<std::pair<QModelIndex, bool>> changes;
    for (const auto& [made, shown] : pairs) {
        if (std::binary_search(fill.keptFirst.begin(), fill.keptFirst.end(), shown))
            continue;
        const QModelIndex at = model.indexOf(shown);
        const bool open = std::binary_search(asked.begin(), asked.end(), made);
        if (tree->isExpanded(at) != open)
            changes.emplace_back(at, open);
    }
    if (changes.size() > size_t(kMostExpansionChanges))
        return false;
    for (const auto& [at, open] : changes)
        tree->setExpanded(at, open);
    return true;
}

// Compares the nodes shown with the whole tree made, a part at a time (all of it with `wait`);
// true once the comparison is done.
bool Compare(const TreeStore& shown, PendingTreeFill& fill, bool wait)
{
    if (!fill.comparison) {
        fill.comparison.emplace();
        fill.comparison->alsoPaired = fill.made->expanded;
        std::sort(fill.comparison->alsoPaired.begin(), fill.comparison->alsoPaired.end());
    }
    while (!shown.compareStep(*fill.made->store, *fill.comparison, kComparedInAPart))
        if (!wait)
            return false;
    return true;
}

// A refresh over a whole tree that begins with its first nodes (`ids`: by the number of each first
// node, its number in the tree shown): the nodes shown stay while the whole tree is made, as they would after a
// fill of the first nodes: nothing current or selected, the top row shown, the first nodes
// expanded as their data asks (`expanded`, sorted). None of the other rows is laid out again.
void KeepForRefresh(QTreeView* tree, const KnowledgeTreeModel& model, const std::vector<int>& expanded,
                    const std::vector<int>& ids)
{
    tree->setUpdatesEnabled(false);
    // As a reset of the model leaves it, without signals.
    tree->selectionModel()->reset();
    const TreeStore& shown = model.store();
    for (int id = 0; id < int(ids.size()); ++id) {
        if (ids[size_t(id)] < 0)
            continue;
        const bool open = std::binary_search(expanded.begin(), expanded.end(), id);
        const QModelIndex at = model.indexOf(ids[size_t(id)]);
        if ((open || shown.childCount(ids[size_t(id)]) > 0) && tree->isExpanded(at) != open)
            tree->setExpanded(at, open);
    }
    tree->scrollToTop();
    ShowTreeLines(tree);
    tree->setUpdatesEnabled(true);
    tree->viewport()->update();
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
            fill.comparison.reset();
        }
        if (!fill.made) {
            if (!StartMaking(fill, wait))
                return false;
            if (!wait && fill.making.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                return false;
            fill.made = fill.making.get();
            continue;
        }
        KnowledgeTreeModel& model = *KnowledgeTreeModel::Of(tree);
        if (fill.kept) {
            if (!Compare(model.store(), fill, wait))
                return false;
            if (fill.comparison->same) {
                std::vector<int> asked = fill.made->expanded;
                std::sort(asked.begin(), asked.end());
                if (KeepShown(tree, model, fill, asked, fill.comparison->parents)) {
                    FreeAside(std::move(fill.made->store));
                    fill.made.reset();
                    return true;
                }
            }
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
        SwapIn(tree, model, std::move(built), fill.kept ? &fill.keptFirst : nullptr);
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
    // A tree whose nodes are all in (no fill of it waits) and that holds a whole tree's.
    const bool wholeShown = !PendingFill(tree) && model->store().count() > 0;
    delete PendingFill(tree);  // a fill still waiting is replaced by this one
    model->setIcons(icons);
    std::vector<int> expanded;
    std::unique_ptr<TreeStore> store = TreeStore::Build(TreeNodeList(nodes), &expanded);
    std::sort(expanded.begin(), expanded.end());
    std::vector<int> shownIds;
    if (whole && wholeShown && model->store().beginsWith(*store, &shownIds)) {
        // The rows shown stay until the whole tree is made; laid out again only if it differs.
        KeepForRefresh(tree, *model, expanded, shownIds);
        auto* pending = new PendingTreeFill(model, std::move(whole), std::move(ready));
        pending->kept = true;
        for (int id : shownIds)
            if (id >= 0)
                pending->keptFirst.push_back(id);
        std::sort(pending->keptFirst.begin(), pending->keptFirst.end());
        CancelHeapRelease();
        return;
    }
    tree->setUpdatesEnabled(false);
    // The old nodes leave the view in one step (a reset), and are freed on a thread of their own.
    FreeAside(model->swap(std::move(store)));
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
