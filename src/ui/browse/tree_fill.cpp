// The fill in parts: the first nodes at once, the rest from a list made on a thread of its own,
// made a part at a time while the window answers.
#include <QDeadlineTimer>
#include <QScrollBar>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <utility>

#include "app/heap_release.h"
#include "app/qt_edge.h"
#include "browse/tree_model.h"
#include "ui/browse/tree_widget.h"
#include "ui/browse/browse_views_internal.h"

namespace treedetail {

const TreeParents::Made* TreeParents::find(const QString& key)
{
    if (!m_gone.isEmpty() && m_gone.contains(key))
        return nullptr;
    while (!m_path.empty() && m_path.back().key != key)
        m_path.pop_back();
    if (!m_path.empty())
        return &m_path.back();
    for (; m_hashed < m_all.size(); ++m_hashed)
        m_byKey.insert(m_all[m_hashed].key, m_hashed);
    const auto it = m_byKey.constFind(key);
    if (it == m_byKey.cend())
        return nullptr;
    m_path.push_back(m_all[it.value()]);
    return &m_path.back();
}

void TreeParents::add(const Made& made, bool root, bool parent)
{
    if (root)
        m_path.clear();
    if (!parent)
        return;
    if (!m_gone.isEmpty())
        m_gone.remove(made.key);
    m_path.push_back(made);
    m_all.push_back(made);
}

void TreeParents::known(const Made& made)
{
    forget(made.key);
    m_gone.remove(made.key);
    m_all.push_back(made);
}

void TreeParents::forget(const QString& key)
{
    m_gone.insert(key);
    m_path.clear();
}

PendingTreeFill::PendingTreeFill(QTreeWidget* tree, TreeFillSource whole, std::function<bool()> ready,
                                 QList<TreeNodeData> first, TreeParents parents, BrowseIconProvider icons,
                                 const QList<QTreeWidgetItem*>& expanded)
    : QObject(tree),
      whole(std::move(whole)),
      ready(std::move(ready)),
      first(std::move(first)),
      parents(std::move(parents)),
      icons(std::move(icons)),
      expanded(expanded.cbegin(), expanded.cend())
{
    // A clear frees the items the fill made and records (its parents among them): the fill ends
    // with it, found by no later part.
    connect(tree->model(), &QAbstractItemModel::modelAboutToBeReset, this, Guarded([this] {
        setParent(nullptr);
        deleteLater();
    }));
}

PendingTreeFill::~PendingTreeFill()
{
    LetGo(std::move(making));
    LetGo(std::move(freeing));
}

PendingTreeFill* PendingFill(QTreeWidget* tree)
{
    return tree->findChild<PendingTreeFill*>(QString(), Qt::FindDirectChildrenOnly);
}

namespace {

// Makes nodes[from, end) and puts them into the tree. New children of
// items already in the tree join them in one step per item, in order; new items under new items
// are attached before they go in. An item already in the tree that shows its children is closed
// while its new ones join and opened again after: the view then lays out that item's rows, not
// the whole tree (a join under an open item has the view lay out every row again).
// With a `deadline`, it stops early once that has passed (the part's time is up) and returns how far
// it came in `end`.
// `nodeAt(i)` gives node i.
template <class NodeAt>
void MakeNodes(QTreeWidget* tree, const NodeAt& nodeAt, qsizetype from, qsizetype& end,
               TreeParents& parents, const BrowseIconProvider& icons, QSet<QTreeWidgetItem*>& expanded,
               const QSet<QString>* parentKeys, const QDeadlineTimer* deadline = nullptr)
{
    QList<std::pair<QTreeWidgetItem*, QList<QTreeWidgetItem*>>> joining;  // nullptr: the top level
    QHash<QTreeWidgetItem*, qsizetype> joiningAt;
    QList<QTreeWidgetItem*> expansion;
    for (qsizetype i = from; i < end; ++i) {
        if (deadline && (i - from) % 256 == 255 && deadline->hasExpired()) {
            end = i;
            break;
        }
        const TreeNodeData& n = nodeAt(i);
        const TreeParents::Made* parent = nullptr;
        if (!n.parentKey.isEmpty()) {
            parent = parents.find(n.parentKey);
            if (!parent)
                continue;
        }
        QTreeWidgetItem* item = MakeTreeItem(n, icons);
        QTreeWidgetItem* under = parent ? parent->item : nullptr;
        if (under && !under->treeWidget()) {
            under->addChild(item);
        } else {
            auto at = joiningAt.constFind(under);
            if (at == joiningAt.cend()) {
                at = joiningAt.insert(under, joining.size());
                joining.append(std::pair<QTreeWidgetItem*, QList<QTreeWidgetItem*>>(under, {}));
            }
            joining[at.value()].second.append(item);
        }
        parents.add({n.key, item}, !parent, !parentKeys || parentKeys->contains(n.key));
        if (n.expanded)
            expansion.append(item);
    }
    // Items expanded while they had no children do not show so: they are expanded again once
    // their first children come, as the new ones are. One that had children already is as the
    // user left it (perhaps collapsed since).
    QList<QTreeWidgetItem*> reopen;
    for (auto& [under, items] : joining) {
        if (under && under->isExpanded()) {
            under->setExpanded(false);
            reopen.append(under);
        } else if (under && under->childCount() == 0 && expanded.contains(under)) {
            reopen.append(under);
        }
        if (under)
            under->addChildren(items);
        else
            tree->insertTopLevelItems(TopLevelEnd(tree), items);
    }
    for (QTreeWidgetItem* item : expansion) {
        item->setExpanded(true);
        expanded.insert(item);
    }
    for (QTreeWidgetItem* item : reopen)
        item->setExpanded(true);
}

}  // namespace

}  // namespace treedetail

void FillTreeWidget(QTreeWidget* tree, const QList<TreeNodeData>& nodes, const BrowseIconProvider& icons,
                    TreeFillSource whole, std::function<bool()> ready)
{
    delete treedetail::PendingFill(tree);  // a fill still waiting is replaced by this one
    tree->setUpdatesEnabled(false);
    // The old items leave the widget in one step: freed inside it, each would first be taken out
    // of the model on its own. Out of it they belong to no view, and are freed on a thread of their
    // own (a million take a while); a fill in parts makes its whole list once they are freed.
    // Taking a branch out has Qt walk each of its items: a large tree's old items are hidden
    // instead, and the fill's parts take them out a branch at a time before they make nodes.
    tree->setCurrentItem(nullptr);
    std::future<void> freeing;
    if (whole && (treedetail::TreeGoing::Find(tree) ||
                  treedetail::TreeKeyIndex::Of(tree)->count() >= treedetail::kTakenInParts))
        treedetail::TreeGoing::Hide(tree);
    else
        freeing = treedetail::FreeAside(treedetail::TakeEveryItem(tree));
    if (!whole)
        treedetail::LetGo(std::move(freeing));
    ShowTreeLines(tree);                 // root lines, lines also between the roots
    treedetail::TreeKeyIndex::Of(tree);  // follows the nodes from the first one made
    // Every row is one line of text beside an icon of one size: the view takes the first row's
    // height for all, and its scroll range and paint need no pass over a million rows' heights.
    tree->setUniformRowHeights(true);
    treedetail::TreeParents parents;
    QSet<QTreeWidgetItem*> expanded;
    // Children are attached before the roots go into the widget, so the widget lays out once.
    qsizetype all = nodes.size();
    treedetail::MakeNodes(
        tree, [&](qsizetype i) -> const TreeNodeData& { return nodes[i]; }, 0, all, parents, icons, expanded, nullptr);
    tree->setCurrentItem(nullptr);
    tree->clearSelection();
    tree->setUpdatesEnabled(true);
    // The replaced items and the fill's own lists are freed: handed back once the program is idle.
    // A fill in parts hands them back when it ends: its new items take the same room, and pages
    // handed back in between would only be asked for again, each a page fault.
    if (!whole) {
        ReleaseHeapWhenIdle();
        return;
    }
    CancelHeapRelease();
    auto* pending = new treedetail::PendingTreeFill(tree, std::move(whole), std::move(ready), nodes, std::move(parents),
                                                    icons, QList<QTreeWidgetItem*>(expanded.cbegin(), expanded.cend()));
    pending->freeing = std::move(freeing);
}

namespace treedetail {

namespace {

// Starts making the list when nothing is to be read on this thread first (or when `wait` says to
// make it even so); true once it is made or being made.
bool StartMaking(PendingTreeFill& fill, bool wait)
{
    if (fill.making.valid())
        return true;
    if (!wait && fill.freeing.valid() && fill.freeing.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    if (!wait && fill.ready && !fill.ready())
        return false;
    fill.patchesAtMaking = fill.patches;
    std::function<TreeNodeList()> make = fill.whole();
    if (fill.patches == 0 && !fill.rest) {
        fill.making = std::async(std::launch::async, [make = std::move(make), first = fill.first] {
            return PrepareRest(make(), first, nullptr);
        });
        return true;
    }
    // After a patch: the nodes in the tree are those made from the earlier lists and those the
    // patches put in; the new list gives the rest.
    if (fill.madeBefore.empty())
        fill.madeBefore.push_back({fill.first, {}, fill.first.size()});
    if (fill.rest) {
        // Only the nodes made count.
        fill.rest->order.resize(size_t(fill.next));
        fill.rest->order.shrink_to_fit();
        fill.madeBefore.push_back({std::move(fill.rest->list), std::move(fill.rest->order), fill.next});
        fill.rest.reset();
        fill.next = 0;
    }
    fill.making =
        std::async(std::launch::async, [make = std::move(make), made = fill.madeBefore, patchedIn = fill.patchedIn] {
            return PrepareRest(make(), {}, &made, patchedIn);
        });
    return true;
}

// Takes the list made aside, when it is there (waiting for it with `wait`); true when the fill has
// a current list to make nodes from. A list begun before the last patch may not have the patch's
// change: another is made.
bool TakeList(QTreeWidget* tree, PendingTreeFill& fill, bool wait)
{
    if (fill.rest && fill.patches == fill.patchesAtMaking)
        return true;
    if (!StartMaking(fill, wait))
        return false;
    if (!wait && fill.making.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    TreeFillRest rest = fill.making.get();
    if (fill.patches != fill.patchesAtMaking)
        return TakeList(tree, fill, wait);
    if (!rest.continues) {
        // Filled anew: the nodes of the first rows go (freed aside, out of the tree), and the whole
        // list comes in parts.
        tree->setCurrentItem(nullptr);
        LetGo(FreeAside(TakeShownItems(tree)));
        fill.parents = TreeParents();
        fill.expanded.clear();
        fill.madeBefore.clear();
        fill.first.clear();
    }
    fill.rest = std::move(rest);
    fill.next = 0;
    TreeKeyIndex* index = TreeKeyIndex::Of(tree);
    index->reserve(index->count() + fill.rest->size());
    return true;
}

// Makes up to `count` more nodes of the fill's list (all with a negative count), stopping early
// once `deadline` has passed; true when the list is then whole.
bool MakeMore(QTreeWidget* tree, PendingTreeFill& fill, qsizetype count, const QDeadlineTimer* deadline = nullptr)
{
    const TreeFillRest& rest = *fill.rest;
    qsizetype end = count < 0 ? rest.size() : std::min(rest.size(), fill.next + std::max<qsizetype>(1, count));
    tree->setUpdatesEnabled(false);
    // An item closed and opened again for its new children would pull the view up meanwhile.
    QScrollBar* bar = tree->verticalScrollBar();
    const int at = bar->value();
    MakeNodes(tree, [&rest](qsizetype i) { return rest.node(i); }, fill.next, end, fill.parents, fill.icons,
              fill.expanded, &rest.parentKeys, deadline);
    fill.next = end;
    bar->setValue(at);
    tree->setUpdatesEnabled(true);
    return end >= rest.size();
}

// Makes the nodes of the fill's list once it is there; says what is left.
TreeFillLeft MakePart(QTreeWidget* tree, qsizetype count, const QDeadlineTimer* deadline)
{
    PendingTreeFill* pending = tree ? PendingFill(tree) : nullptr;
    if (!pending)
        return TreeFillLeft::Nothing;
    // The old items of a large tree first, a branch at a time; freed aside once all are out.
    if (TreeGoing* going = TreeGoing::Find(tree)) {
        std::optional<QList<QTreeWidgetItem*>> gone = going->takeSome(deadline);
        if (!gone)
            return TreeFillLeft::Nodes;
        LetGo(std::move(pending->freeing));
        pending->freeing = FreeAside(std::move(*gone));
        if (deadline && deadline->hasExpired())
            return TreeFillLeft::Nodes;
    }
    if (!TakeList(tree, *pending, false))
        return TreeFillLeft::ListBeingMade;
    if (!MakeMore(tree, *pending, count, deadline))
        return TreeFillLeft::Nodes;
    // A million nodes' data, and the fill's record of the parents it made (a key and an item each,
    // and their index), are freed on a thread of their own (their texts stay with the items).
    LetGo(std::async(std::launch::async,
                     [rest = std::move(pending->rest), made = std::move(pending->madeBefore),
                      parents = std::exchange(pending->parents, TreeParents()),
                      expanded = std::exchange(pending->expanded, {})]() mutable noexcept {
                         rest.reset();
                         made.clear();
                         parents = TreeParents();
                         expanded.clear();
                     }));
    delete pending;
    ReleaseHeapWhenIdle();
    return TreeFillLeft::Nothing;
}

}  // namespace

}  // namespace treedetail

void ReadTreeFill(QTreeWidget* tree)
{
    if (treedetail::PendingTreeFill* pending = tree ? treedetail::PendingFill(tree) : nullptr;
        pending && !pending->rest)
        treedetail::StartMaking(*pending, true);
}

bool TreeFillListStarted(QTreeWidget* tree)
{
    const treedetail::PendingTreeFill* pending = tree ? treedetail::PendingFill(tree) : nullptr;
    return pending && (pending->rest || pending->making.valid());
}

bool TreeFillWaiting(QTreeWidget* tree)
{
    return tree && treedetail::PendingFill(tree);
}

TreeFillLeft CompleteTreeFillPart(QTreeWidget* tree, int count)
{
    return treedetail::MakePart(tree, count, nullptr);
}

TreeFillLeft ContinueTreeFill(QTreeWidget* tree)
{
    // Nodes for about eight milliseconds (their joining takes about as long again); the view then
    // lays out only the items that took new children, and paints.
    constexpr int kPartMs = 8;
    const QDeadlineTimer deadline(kPartMs);
    return treedetail::MakePart(tree, -1, &deadline);
}
