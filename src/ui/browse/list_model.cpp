#include "ui/browse/list_model.h"

#include <QHeaderView>
#include <algorithm>

#include "controls/ole_color.h"

BrowseListModel::BrowseListModel(QStringList headers, BrowseIconProvider icons, bool countRow, QObject* parent)
    : QAbstractTableModel(parent), m_headers(std::move(headers)), m_icons(std::move(icons)), m_countRow(countRow)
{}

void BrowseListModel::setHeaders(const QStringList& headers)
{
    if (headers.size() == m_headers.size()) {
        m_headers = headers;
        if (!headers.isEmpty())
            emit headerDataChanged(Qt::Horizontal, 0, int(headers.size()) - 1);
        return;
    }
    beginResetModel();
    m_headers = headers;
    endResetModel();
}

void BrowseListModel::setColumnSubItems(const QList<int>& subItems)
{
    m_subItems = subItems;
    if (!m_rows.isEmpty() && columnCount() > 0)
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, columnCount() - 1));
}

int BrowseListModel::columnSubItem(int column) const
{
    return column < m_subItems.size() ? m_subItems.at(column) : column;
}

void BrowseListModel::setColumnAlignment(int column, Qt::Alignment alignment)
{
    m_alignments.insert(column, alignment);
    if (column >= 0 && column < columnCount())
        emit headerDataChanged(Qt::Horizontal, column, column);
}

void BrowseListModel::setRows(QList<ListRowData> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_byKey.clear();
    m_byKey.reserve(m_rows.size());
    indexFrom(0);
    endResetModel();
}

int BrowseListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BrowseListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant BrowseListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ListRowData& r = m_rows.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: {
        const int sub = columnSubItem(column);
        return sub > 0 ? QVariant(r.subItem(sub)) : QVariant();
    }
    case Qt::DecorationRole:
        if (column == 0 && r.icon > 0 && m_icons)
            return m_icons(r.icon);
        return {};
    case Qt::ForegroundRole: {
        const int sub = columnSubItem(column);
        if (sub <= 0)
            return {};
        const std::optional<uint32_t> color = r.subItemColor(sub);
        return color ? QVariant(qvdraw::BgrToQColor(*color)) : QVariant();
    }
    case Qt::TextAlignmentRole: {
        auto it = m_alignments.constFind(column);
        return it == m_alignments.cend() ? QVariant() : QVariant(int(it.value() | Qt::AlignVCenter));
    }
    default: return {};
    }
}

QVariant BrowseListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole) {
        auto it = m_alignments.constFind(section);
        if (it != m_alignments.cend())
            return int(it.value() | Qt::AlignVCenter);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags BrowseListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

ListRowData BrowseListModel::row(int index) const
{
    if (index < 1 || index > m_rows.size())
        return {};
    return m_rows.at(index - 1);
}

void BrowseListModel::unindexFrom(int first)
{
    for (int i = first; i < m_rows.size(); ++i) {
        const QString& key = m_rows.at(i).key;
        if (key.isEmpty())
            continue;
        auto it = m_byKey.find(key);
        if (it != m_byKey.end() && it.value() >= first)
            m_byKey.erase(it);
    }
}

void BrowseListModel::indexFrom(int first)
{
    // In ascending order, so a key held by several rows keeps its first one (a first one before
    // `first` was never forgotten).
    for (int i = first; i < m_rows.size(); ++i) {
        const QString& key = m_rows.at(i).key;
        if (!key.isEmpty() && !m_byKey.contains(key))
            m_byKey.insert(key, i);
    }
}

void BrowseListModel::insertRow(int index, const ListRowData& r)
{
    const int at = std::clamp(index - 1, 0, int(m_rows.size()));
    unindexFrom(at);
    beginInsertRows({}, at, at);
    m_rows.insert(at, r);
    endInsertRows();
    indexFrom(at);
}

void BrowseListModel::setRow(int index, const ListRowData& r)
{
    if (index < 1 || index > m_rows.size())
        return;
    const int at = index - 1;
    if (m_rows.at(at).key != r.key) {
        unindexFrom(at);
        m_rows[at] = r;
        indexFrom(at);
    } else {
        m_rows[at] = r;
    }
    emit dataChanged(this->index(at, 0), this->index(at, std::max(0, columnCount() - 1)));
}

void BrowseListModel::removeRow(int index)
{
    if (index < 1 || index > m_rows.size())
        return;
    const int at = index - 1;
    unindexFrom(at);
    beginRemoveRows({}, at, at);
    m_rows.removeAt(at);
    endRemoveRows();
    indexFrom(at);
}

int BrowseListModel::indexOfKey(const QString& key) const
{
    if (key.isEmpty())
        return ListViewPatch::indexOfKey(key);  // the count row's empty key: the plain scan
    auto it = m_byKey.constFind(key);
    return it == m_byKey.cend() ? 0 : it.value() + 1;
}

// ---- the view ----------------------------------------------------------------------------------

BrowseListView::BrowseListView(BrowseListModel* model, QWidget* parent) : QTreeView(parent), m_model(model)
{
    model->setParent(this);
    setModel(model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAlternatingRowColors(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::ClickFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(0);
    header()->setSectionsMovable(false);
}

int BrowseListView::rowAt(const QPoint& viewportPos) const
{
    const QModelIndex i = indexAt(viewportPos);
    return i.isValid() ? i.row() + 1 : 0;
}

int BrowseListView::currentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

void BrowseListView::setCurrentRow(int index)
{
    setCurrentIndex(index >= 1 ? m_model->index(index - 1, 0) : QModelIndex());
}

BrowseListView* CreateBrowseList(QWidget* parent, const QString& objectName, const QStringList& headers,
                                 BrowseIconProvider icons, bool countRow)
{
    auto* view = new BrowseListView(new BrowseListModel(headers, std::move(icons), countRow), parent);
    view->setObjectName(objectName);
    return view;
}
