// The model over a tree's store, and the view that shows it.
#include <QTreeView>
#include <algorithm>
#include <vector>

#include "app/heap_release.h"
#include "app/qt_edge.h"
#include "ui/browse/browse_views_internal.h"
#include "ui/browse/knowledge_tree.h"

KnowledgeTree::KnowledgeTree(QWidget* parent) : QTreeView(parent)
{
    setModel(new treedetail::KnowledgeTreeModel(this));
    setHeaderHidden(true);
    // Every row is one line of text beside an icon of one size: the view takes the first row's
    // height for all, and its scroll range and paint need no pass over a million rows' heights.
    setUniformRowHeights(true);
    ShowTreeLines(this);
    // The view empties its table of the rows shown at any removal of rows and lays every row out
    // again. Its own handler of the model's removals is replaced by one that keeps the table when
    // the rows removed are not in it (RemoveKeepingRows) and hands every other removal to the
    // view's. (Qt connects it by name or by member, as its version has it.)
    QAbstractItemModel* rows = model();
    m_removalsHeard = disconnect(rows, SIGNAL(rowsRemoved(QModelIndex, int, int)), this,
                                 SLOT(rowsRemoved(QModelIndex, int, int))) ||
                      disconnect(rows, &QAbstractItemModel::rowsRemoved, this, &KnowledgeTree::rowsRemoved);
    if (m_removalsHeard)
        connect(rows, &QAbstractItemModel::rowsRemoved, this, Guarded(this, &KnowledgeTree::RowsRemoved));
}

void KnowledgeTree::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
try {
    if (m_keepRows)
        QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);  // the current row moved; no table emptied
    else
        QTreeView::rowsAboutToBeRemoved(parent, start, end);
} catch (...) {
    ReportAtEdge();
}

void KnowledgeTree::RowsRemoved(const QModelIndex& parent, int first, int last)
{
    if (!m_keepRows) {
        rowsRemoved(parent, first, last);
        return;
    }
    // What the view's handler does besides emptying its table.
    setState(NoState);
    updateGeometry();
}

void KnowledgeTree::RemoveKeepingRows(const QModelIndex& parent, const std::function<void()>& remove)
{
    if (!m_removalsHeard || !parent.isValid() || parent.model() != model()) {
        remove();
        return;
    }
    const bool reopen = isExpanded(parent);
    if (reopen)
        setExpanded(parent, false);
    m_keepRows = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_keepRows};
    remove();
    m_keepRows = false;
    if (reopen)
        setExpanded(parent, true);
}

void KnowledgeTree::doItemsLayout()
try {
    const auto* model = treedetail::KnowledgeTreeModel::Of(this);
    m_rowTable.layOut(model ? model->store().count() : 0, [this] { QTreeView::doItemsLayout(); });
} catch (...) {
    ReportAtEdge();
}

namespace treedetail {

KnowledgeTreeModel::KnowledgeTreeModel(QTreeView* view)
    : QAbstractItemModel(view), m_view(view), m_store(std::make_unique<TreeStore>())
{
}

KnowledgeTreeModel::~KnowledgeTreeModel()
{
    // A large store is freed aside; the view goes meanwhile.
    FreeAside(std::move(m_store));
}

KnowledgeTreeModel* KnowledgeTreeModel::Of(const QTreeView* tree)
{
    return tree ? qobject_cast<KnowledgeTreeModel*>(tree->model()) : nullptr;
}

QModelIndex KnowledgeTreeModel::index(int row, int column, const QModelIndex& parent) const
try {
    if (column != 0)
        return {};
    const int id = m_store->child(IdOf(parent), row);
    return id < 0 ? QModelIndex() : createIndex(row, 0, quintptr(id));
} catch (...) {
    ReportAtEdge();
    return {};
}

QModelIndex KnowledgeTreeModel::parent(const QModelIndex& child) const
try {
    if (!child.isValid())
        return {};
    const int parent = m_store->rec(IdOf(child)).parent;
    return parent < 0 ? QModelIndex() : createIndex(m_store->rec(parent).row, 0, quintptr(parent));
} catch (...) {
    ReportAtEdge();
    return {};
}

int KnowledgeTreeModel::rowCount(const QModelIndex& parent) const
try {
    return parent.column() > 0 ? 0 : m_store->childCount(IdOf(parent));
} catch (...) {
    ReportAtEdge();
    return {};
}

int KnowledgeTreeModel::columnCount(const QModelIndex&) const
try {
    return 1;
} catch (...) {
    ReportAtEdge();
    return {};
}

bool KnowledgeTreeModel::hasChildren(const QModelIndex& parent) const
try {
    return parent.column() <= 0 && m_store->childCount(IdOf(parent)) > 0;
} catch (...) {
    ReportAtEdge();
    return {};
}

QVariant KnowledgeTreeModel::data(const QModelIndex& index, int role) const
try {
    if (!index.isValid())
        return {};
    const int id = IdOf(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return m_store->rec(id).text;
    case Qt::DecorationRole: {
        const QIcon icon = Icon(m_store->image(id));
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    case kKeyRole: return m_store->key(id);
    case kTagRole: return m_store->tag(id);
    case kImageRole: return m_store->image(id);
    default: return {};
    }
} catch (...) {
    ReportAtEdge();
    return {};
}

Qt::ItemFlags KnowledgeTreeModel::flags(const QModelIndex& index) const
try {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
} catch (...) {
    ReportAtEdge();
    return {};
}

QModelIndex KnowledgeTreeModel::indexOf(int id) const
{
    if (!m_store->valid(id))
        return {};
    return createIndex(m_store->rec(id).row, 0, quintptr(id));
}

QIcon KnowledgeTreeModel::Icon(int image) const
{
    if (!m_icons || image <= 0)
        return {};
    auto it = m_iconCache.constFind(image);
    if (it == m_iconCache.cend())
        it = m_iconCache.insert(image, m_icons(image));
    return it.value();
}

void KnowledgeTreeModel::setIcons(BrowseIconProvider icons)
{
    m_icons = std::move(icons);
    m_iconCache.clear();
}

std::unique_ptr<TreeStore> KnowledgeTreeModel::swap(std::unique_ptr<TreeStore> store)
{
    beginResetModel();
    std::swap(m_store, store);
    endResetModel();
    return store;
}

int KnowledgeTreeModel::add(int parent, const TreeNodeData& n)
{
    const int row = m_store->childCount(parent);
    beginInsertRows(indexOf(parent), row, row);
    const int id = m_store->add(parent, n);
    endInsertRows();
    return id;
}

void KnowledgeTreeModel::set(int id, const TreeNodeData& n)
{
    m_store->set(id, n.text, n.image, n.tag);
    const QModelIndex at = indexOf(id);
    emit dataChanged(at, at);
}

void KnowledgeTreeModel::rekey(int id, const QString& key)
{
    m_store->rekey(id, key);
    const QModelIndex at = indexOf(id);
    emit dataChanged(at, at, {kKeyRole});
}

void KnowledgeTreeModel::remove(int id)
{
    const int parent = m_store->rec(id).parent;
    const int row = m_store->rec(id).row;
    beginRemoveRows(indexOf(parent), row, row);
    m_store->remove(id);
    endRemoveRows();
}

void KnowledgeTreeModel::remove(std::vector<int> ids)
{
    // By parent, and within a parent from the last row up, so that the runs still to go keep
    // their rows.
    std::sort(ids.begin(), ids.end(), [this](int a, int b) {
        const TreeStore::Record &x = m_store->rec(a), &y = m_store->rec(b);
        return x.parent != y.parent ? x.parent < y.parent : x.row > y.row;
    });
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (size_t i = 0; i < ids.size();) {
        const int parent = m_store->rec(ids[i]).parent;
        const int last = m_store->rec(ids[i]).row;
        int first = last;
        size_t j = i + 1;
        for (; j < ids.size() && m_store->rec(ids[j]).parent == parent && m_store->rec(ids[j]).row == first - 1; ++j)
            --first;
        beginRemoveRows(indexOf(parent), first, last);
        m_store->removeRows(parent, first, last);
        endRemoveRows();
        i = j;
    }
}

}  // namespace treedetail
