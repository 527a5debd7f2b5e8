#include "ui/browse/list_model.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QStyle>
#include <QStyleHints>
#include <QTimer>
#include <algorithm>
#include <bit>
#include <thread>
#include <tuple>

#include "app/heap_release.h"
#include "app/qt_edge.h"
#include "app/wait_aside.h"
#include "controls/ole_color.h"
#include "data/database.h"
#include "browse/entry_keys.h"
#include "ui/browse/list_delegate.h"
#include "browse/query_list.h"

BrowseListModel::BrowseListModel(QStringList headers, BrowseIconProvider icons, bool countRow, QObject* parent)
    : QAbstractTableModel(parent),
      m_headers(std::move(headers)),
      m_icons(std::move(icons)),
      m_countRow(countRow)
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
    if (!m_refs.empty() && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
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

void BrowseListModel::setColumnShown(int column, bool shown)
{
    if (column < 0 || column >= 64)
        return;
    const uint64_t bit = uint64_t(1) << column;
    const bool wasShown = !(m_hiddenColumns & bit);
    m_hiddenColumns = shown ? m_hiddenColumns & ~bit : m_hiddenColumns | bit;
    if (shown && !wasShown && !m_refs.empty() && column < columnCount())
        emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::DisplayRole});
}

void BrowseListModel::setIconFold(int fold)
{
    m_iconFold = fold;
    if (!m_refs.empty() && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

void BrowseListModel::rowsChanged()
{
    m_keysBuilt = false;
}

CatalogueRef BrowseListModel::addOwn(ListRowData row)
{
    uint32_t at;
    if (!m_freeOwn.empty()) {
        at = m_freeOwn.back();
        m_freeOwn.pop_back();
        m_own[at] = std::move(row);
    } else {
        at = uint32_t(m_own.size());
        m_own.push_back(std::move(row));
    }
    return CatalogueRef{kOwnBits | at};
}

void BrowseListModel::dropOwn(CatalogueRef r)
{
    if (!IsOwn(r))
        return;
    m_own[OwnIndex(r)] = ListRowData();
    m_freeOwn.push_back(OwnIndex(r));
}

void BrowseListModel::setRows(QList<ListRowData> rows)
{
    beginResetModel();
    m_snapshot.reset();
    m_tableOrders.clear();
    m_refs.clear();
    m_own.clear();
    m_freeOwn.clear();
    m_descriptions.clear();
    m_refs.reserve(size_t(rows.size()));
    m_own.reserve(size_t(rows.size()));
    for (ListRowData& r : rows)
        m_refs.push_back(addOwn(std::move(r)));
    rowsChanged();
    endResetModel();
}

BrowseListModel::PreparedRows BrowseListModel::PrepareRows(QList<ListRowData> rows)
{
    PreparedRows prepared;
    prepared.refs.reserve(size_t(rows.size()));
    prepared.own.reserve(size_t(rows.size()));
    for (ListRowData& r : rows) {
        prepared.refs.push_back(CatalogueRef{kOwnBits | uint32_t(prepared.own.size())});
        prepared.own.push_back(std::move(r));
    }
    return prepared;
}

BrowseListModel::PreparedRows BrowseListModel::PrepareRows(std::vector<ListRowData> rows)
{
    PreparedRows prepared;
    prepared.refs.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        prepared.refs.push_back(CatalogueRef{kOwnBits | uint32_t(i)});
    prepared.own = std::move(rows);
    return prepared;
}

void BrowseListModel::setPreparedRows(PreparedRows rows)
{
    beginResetModel();
    m_snapshot.reset();
    m_tableOrders.clear();
    m_descriptions.clear();
    m_freeOwn.clear();
    // The previous rows go with the swap, freed as `rows` ends.
    m_refs.swap(rows.refs);
    m_own.swap(rows.own);
    rowsChanged();
    endResetModel();
}

void BrowseListModel::setResult(CatalogueResult result)
{
    setResult(std::move(result), PanelRowFormat());
}

void BrowseListModel::setResult(CatalogueResult result, std::shared_ptr<const CatalogueRowFormat> format)
{
    beginResetModel();
    m_format = std::move(format);
    const int entries = int(result.refs.size());
    // The previous rows' vector goes with the swap (one free); the result's becomes the rows.
    m_refs.swap(result.refs);
    if (result.snapshot != m_snapshot)
        m_tableOrders.clear();
    m_snapshot = std::move(result.snapshot);
    m_own.clear();
    m_freeOwn.clear();
    if (!m_descriptions.isEmpty())
        m_descriptions.clear();
    if (m_countRow)
        m_refs.push_back(addOwn(MakeCountRow(entries)));
    rowsChanged();
    endResetModel();
    // What the previous rows and their layout held is freed now: handed back once typing stops.
    ReleaseHeapWhenIdle();
}

QList<ListRowData> BrowseListModel::rows() const
{
    QList<ListRowData> out;
    out.reserve(rowCount());
    for (int i = 1; i <= rowCount(); ++i)
        out.append(row(i));
    return out;
}

int BrowseListModel::rowCount(const QModelIndex& parent) const
try {
    return parent.isValid() ? 0 : rowCount();
} catch (...) {
    ReportAtEdge();
    return {};
}

int BrowseListModel::columnCount(const QModelIndex& parent) const
try {
    return parent.isValid() ? 0 : int(m_headers.size());
} catch (...) {
    ReportAtEdge();
    return {};
}

ListRowData BrowseListModel::fullRow(CatalogueRef r) const
{
    return m_fullRow ? m_fullRow(*m_snapshot, r) : m_format->fullRow(*m_snapshot, r);
}

int BrowseListModel::catalogueIcon(CatalogueRef r) const
{
    const int icon = m_format->icon(*m_snapshot, r);
    return m_iconFold > 0 && icon > m_iconFold ? icon - m_iconFold : icon;
}

QString BrowseListModel::shownDescription(CatalogueRef r) const
{
    auto it = m_descriptions.constFind(r.bits);
    if (it != m_descriptions.cend())
        return it.value();
    QString text;
    try {
        text = fullRow(r).description;
    } catch (const DbError&) {
        // Shown empty; the row's own reads (select, send) report the failure.
    }
    m_descriptions.insert(r.bits, text);
    return text;
}

QVariant BrowseListModel::data(const QModelIndex& index, int role) const
try {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const CatalogueRef ref = m_refs[size_t(index.row())];
    const int column = index.column();
    if (role == Qt::TextAlignmentRole) {
        auto it = m_alignments.constFind(column);
        return it == m_alignments.cend() ? QVariant() : QVariant(int(it.value() | Qt::AlignVCenter));
    }
    if (IsOwn(ref)) {
        const ListRowData& r = m_own[OwnIndex(ref)];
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
        default: return {};
        }
    }
    switch (role) {
    case Qt::DisplayRole: {
        const int sub = columnSubItem(column);
        if (sub <= 0)
            return {};
        if (sub == 3 && m_format->descriptionNotHeld(ref)) {
            // Read by id only for a shown column, once per row until the next fill.
            if (column < 64 && (m_hiddenColumns >> column) & 1u)
                return QString();
            return shownDescription(ref);
        }
        return m_format->cell(*m_snapshot, ref, sub);
    }
    case Qt::DecorationRole: {
        if (column != 0 || !m_icons)
            return {};
        const int icon = catalogueIcon(ref);
        return icon > 0 ? QVariant(m_icons(icon)) : QVariant();
    }
    case Qt::ForegroundRole: {
        const int sub = columnSubItem(column);
        if (sub <= 0)
            return {};
        const std::optional<uint32_t> color = m_format->color(*m_snapshot, ref, sub);
        return color ? QVariant(qvdraw::BgrToQColor(*color)) : QVariant();
    }
    default: return {};
    }
} catch (...) {
    ReportAtEdge();
    return {};
}

QVariant BrowseListModel::headerData(int section, Qt::Orientation orientation, int role) const
try {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole) {
        auto it = m_alignments.constFind(section);
        if (it != m_alignments.cend())
            return int(it.value() | Qt::AlignVCenter);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
} catch (...) {
    ReportAtEdge();
    return {};
}

Qt::ItemFlags BrowseListModel::flags(const QModelIndex& index) const
try {
    // A row never has children: the view then lays out a new result without asking, row by row,
    // whether the row is expanded (a lookup among the persistent indexes for every row).
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
} catch (...) {
    ReportAtEdge();
    return {};
}

ListRowData BrowseListModel::row(int index) const
{
    if (index < 1 || index > rowCount())
        return {};
    const CatalogueRef ref = m_refs[size_t(index - 1)];
    if (IsOwn(ref))
        return m_own[OwnIndex(ref)];
    ListRowData r = fullRow(ref);
    if (m_iconFold > 0 && r.icon > m_iconFold)
        r.icon -= m_iconFold;
    return r;
}

QString BrowseListModel::cellText(int index, int subItem) const
{
    if (index < 1 || index > rowCount())
        return {};
    const CatalogueRef ref = m_refs[size_t(index - 1)];
    if (IsOwn(ref))
        return m_own[OwnIndex(ref)].subItem(subItem);
    if (subItem == 3 && m_format->descriptionNotHeld(ref))
        return row(index).subItem(subItem);
    return m_format->cell(*m_snapshot, ref, subItem);
}

ListRowData BrowseListModel::heldRow(int index) const
{
    if (index < 1 || index > rowCount())
        return {};
    const CatalogueRef ref = m_refs[size_t(index - 1)];
    if (IsOwn(ref) || !m_format->descriptionNotHeld(ref))
        return row(index);
    ListRowData r;
    for (int sub = 1; sub <= 5; ++sub)
        if (sub != 3)
            r.setSubItem(sub, m_format->cell(*m_snapshot, ref, sub));
    r.icon = catalogueIcon(ref);
    return r;
}

void BrowseListModel::insertRow(int index, const ListRowData& r)
{
    const int at = std::clamp(index - 1, 0, rowCount());
    beginInsertRows({}, at, at);
    m_refs.insert(m_refs.begin() + at, addOwn(r));
    rowsChanged();
    endInsertRows();
}

void BrowseListModel::setRow(int index, const ListRowData& r)
{
    if (index < 1 || index > rowCount())
        return;
    const int at = index - 1;
    CatalogueRef& ref = m_refs[size_t(at)];
    if (IsOwn(ref)) {
        m_own[OwnIndex(ref)] = r;
    } else {
        m_descriptions.remove(ref.bits);
        ref = addOwn(r);
    }
    rowsChanged();
    emit dataChanged(this->index(at, 0), this->index(at, std::max(0, columnCount() - 1)));
}

void BrowseListModel::removeRow(int index)
{
    if (index < 1 || index > rowCount())
        return;
    const int at = index - 1;
    beginRemoveRows({}, at, at);
    dropOwn(m_refs[size_t(at)]);
    m_refs.erase(m_refs.begin() + at);
    rowsChanged();
    endRemoveRows();
}

void BrowseListModel::buildKeyIndex() const
{
    m_ownKeys.clear();
    // From the last row to the first: a key held by several rows ends on its first. Catalogue rows
    // need no index of their own (catalogueRowOf).
    for (int i = rowCount() - 1; i >= 0; --i) {
        const CatalogueRef ref = m_refs[size_t(i)];
        if (IsOwn(ref))
            m_ownKeys.insert(m_own[OwnIndex(ref)].key, i);  // also "": the count row's
    }
    m_keysBuilt = true;
}

bool BrowseListModel::inIdOrder(const CatalogueRows& table) const
{
    for (const auto& [rows, ascending] : m_tableOrders)
        if (rows == &table)
            return ascending;
    const bool ascending = std::adjacent_find(table.begin(), table.end(), [](const CatalogueEntry& a, const CatalogueEntry& b) {
                               return a.id >= b.id;
                           }) == table.end();
    m_tableOrders.emplace_back(&table, ascending);
    return ascending;
}

int BrowseListModel::catalogueRowOf(QueryRowKind kind, int64_t id, const QString& key) const
{
    // The rows are looked through as they stand, without an index: a million references are
    // compared in about a millisecond, where an index of them took the window's thread more than
    // half a second to build after every fill of that size.
    const CatalogueRows& table = m_snapshot->table(TableOf(kind));
    const auto keyed = [&](CatalogueRef ref) { return m_format->cell(*m_snapshot, ref, 1) == key; };
    if (inIdOrder(table)) {
        // The catalogue reads a table in ascending id: the row of the id is found by halving,
        // and the list's rows that show it by their reference alone.
        const auto at = std::lower_bound(table.begin(), table.end(), id,
                                         [](const CatalogueEntry& e, int64_t v) { return e.id < v; });
        if (at == table.end() || at->id != id)
            return -1;
        constexpr uint32_t kTrimBit = 1u << 28;
        const uint32_t wanted = CatalogueRef::Make(kind, uint32_t(at - table.begin()), false).bits;
        for (size_t i = 0; i < m_refs.size(); ++i)
            if ((m_refs[i].bits & ~kTrimBit) == wanted && keyed(m_refs[i]))
                return int(i);
        return -1;
    }
    // A table in another order (a file made elsewhere): the rows of the kind by their ids.
    for (size_t i = 0; i < m_refs.size(); ++i) {
        const CatalogueRef ref = m_refs[i];
        if (ref.kind() == kind && !IsOwn(ref) && table[ref.index()].id == id && keyed(ref))
            return int(i);
    }
    return -1;
}

void BrowseListModel::PrepareKeyIndex() const
{
    if (!m_keysBuilt)
        buildKeyIndex();
}

int BrowseListModel::indexOfKey(const QString& key) const
{
    // Never a scan of row(i): that would read every catalogue row's description.
    if (!m_keysBuilt)
        buildKeyIndex();
    int found = 0;  // 1-based
    auto own = m_ownKeys.constFind(key);
    if (own != m_ownKeys.cend())
        found = own.value() + 1;
    if (m_snapshot) {
        if (const std::optional<std::pair<QueryRowKind, int64_t>> named = m_format->keyRow(key)) {
            const int i = catalogueRowOf(named->first, named->second, key);
            if (i >= 0 && (found == 0 || i + 1 < found))
                found = i + 1;
        }
    }
    return found;
}

// ---- the view ----------------------------------------------------------------------------------

BrowseListView::BrowseListView(BrowseListModel* model, QWidget* parent)
    : QTreeView(parent), m_model(model), m_delegate(new ListItemDelegate(this))
{
    model->setParent(this);
    setModel(model);
    setItemDelegate(m_delegate);
    m_delegate->watch(model);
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
    // A column at width 0 is not shown: the model reads no description for it.
    connect(header(), &QHeaderView::sectionResized, model,
            Guarded([model](int logical, int, int size) { model->setColumnShown(logical, size > 0); }));
    connect(model, &QAbstractItemModel::modelReset, this, Guarded([this] { ++m_answers; }));
}

BrowseListView::~BrowseListView() = default;

namespace {

// How rows of an earlier answer are drawn, greyed.
constexpr qreal kGreyedOpacity = 0.4;

// What the tree view keeps a row in (a model index and four words on a 64-bit system).
constexpr size_t kRowTableBytes = 40;
// A table that grows by this much or more has its memory made ready on a thread first.
constexpr size_t kWarmAsideBytes = size_t(4) << 20;

}  // namespace

WarmRowTable::~WarmRowTable()
{
    if (m_warmStop)
        m_warmStop->store(true, std::memory_order_relaxed);
}

bool WarmRowTable::ready(int rows)
{
    if (rows <= m_tableRows || size_t(rows) * kRowTableBytes < kWarmAsideBytes)
        return true;
    if (m_warm && rows <= m_warmRows)
        return m_warm->Warmed();
    if (m_warmStop)
        m_warmStop->store(true, std::memory_order_relaxed);
    // The table asks for its size rounded up to a power of two, and may ask that much again
    // while it moves: the block covers both (its unwritten pages cost nothing).
    const size_t written = size_t(rows) * kRowTableBytes + 4096;
    m_warm = std::make_shared<WarmHeapBlock>(2 * std::bit_ceil(written), written);
    m_warmStop = std::make_shared<std::atomic<bool>>(false);
    m_warmRows = rows;
    std::thread([warm = m_warm, stop = m_warmStop] { warm->Warm(stop.get()); }).detach();
    return false;
}

void WarmRowTable::waitFor(int rows)
{
    if (ready(rows))
        return;
    const std::shared_ptr<WarmHeapBlock> warm = m_warm;
    WaitAsideUntil([warm] { return warm->Warmed(); }, 10);
}

void WarmRowTable::layOut(int rows, const std::function<void()>& layout)
{
    if (rows <= m_tableRows) {
        if (m_inHeap)
            WarmHeapBlock::InHeap(layout);
        else
            layout();
        return;
    }
    std::shared_ptr<WarmHeapBlock> warm;
    if (m_warm && rows >= m_warmRows - m_warmRows / 8) {
        // Made ready for this table (or one a little larger), or overtaken by it.
        if (m_warm->Warmed() && rows <= m_warmRows)
            warm = m_warm;
        m_warmStop->store(true, std::memory_order_relaxed);
        m_warm.reset();
        m_warmStop.reset();
        m_warmRows = 0;
    }
    if (warm)
        warm->Use(layout);
    else
        WarmHeapBlock::InHeap(layout);
    // A table that grows takes its size in bytes (with a 16-byte header) up to the next power of
    // two, or more: at least this many rows fit in it.
    m_tableRows = std::max(m_tableRows, int((std::bit_ceil(size_t(rows) * kRowTableBytes + 16) - 16) / kRowTableBytes));
}

void BrowseListView::doItemsLayout()
try {
    const int rows = model() == m_model ? m_model->rowCount() : 0;
    m_rowTable.layOut(rows, [this] { QTreeView::doItemsLayout(); });
} catch (...) {
    ReportAtEdge();
}

void BrowseListView::setSelectionModel(QItemSelectionModel* selectionModel)
try {
    QTreeView::setSelectionModel(selectionModel);
    QHeaderView* h = header();
    if (!selectionModel || h->highlightSections())
        return;
    // The item views connect these by name; the header's own model and section signals stay.
    disconnect(selectionModel, SIGNAL(selectionChanged(QItemSelection, QItemSelection)), h,
               SLOT(selectionChanged(QItemSelection, QItemSelection)));
    disconnect(selectionModel, SIGNAL(currentChanged(QModelIndex, QModelIndex)), h,
               SLOT(currentChanged(QModelIndex, QModelIndex)));
} catch (...) {
    ReportAtEdge();
}

void BrowseListView::SetRowsBehind(bool behind)
{
    m_behind = behind;
    if (behind) {
        // An answer that comes within a moment (a search over the rows held) shows no grey between
        // keystrokes; one that takes longer greys the rows it replaces.
        if (!m_greyTimer) {
            m_greyTimer = new QTimer(this);
            m_greyTimer->setSingleShot(true);
            m_greyTimer->setInterval(kGreyAfterMs);
            connect(m_greyTimer, &QTimer::timeout, this, Guarded([this] {
                if (!m_behind || m_greyed)
                    return;
                m_greyed = true;
                viewport()->update();
            }));
        }
        if (!m_greyed && !m_greyTimer->isActive())
            m_greyTimer->start();
        return;
    }
    if (m_greyTimer)
        m_greyTimer->stop();
    if (m_greyed) {
        m_greyed = false;
        viewport()->update();
    }
}

bool BrowseListView::RowsBehind() const
{
    return m_behind || (m_requestPending && m_requestPending());
}

bool BrowseListView::DoubleClickOnCurrentRows(const QMouseEvent& secondPress) const
{
    if (RowsBehind())
        return false;
    // The double-click's first press, when it came here (a double-click a program makes may come
    // without it): the rows then were these, and answered the latest request.
    const auto interval = quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    const quint64 at = secondPress.timestamp();
    const bool firstSeen = m_pressSeen && at >= m_pressTime && at - m_pressTime <= interval;
    return !firstSeen || (!m_pressBehind && m_pressAnswer == m_answers);
}

bool BrowseListView::PressedOnCurrentRows() const
{
    return m_pressSeen && !RowsBehind() && !m_pressBehind && m_pressAnswer == m_answers;
}

void BrowseListView::updateCurrentRow()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const QRect cell = visualRect(current);
    viewport()->update(QRect(0, cell.top(), viewport()->width(), cell.height()));
}

void BrowseListView::focusInEvent(QFocusEvent* event)
try {
    // The item view asks for a repaint of the whole viewport; that one request is held back.
    QWidget* vp = viewport();
    const bool held = vp->testAttribute(Qt::WA_UpdatesDisabled);
    vp->setAttribute(Qt::WA_UpdatesDisabled, true);
    QTreeView::focusInEvent(event);
    vp->setAttribute(Qt::WA_UpdatesDisabled, held);
    updateCurrentRow();
} catch (...) {
    ReportAtEdge();
}

void BrowseListView::focusOutEvent(QFocusEvent* event)
try {
    QWidget* vp = viewport();
    const bool held = vp->testAttribute(Qt::WA_UpdatesDisabled);
    vp->setAttribute(Qt::WA_UpdatesDisabled, true);
    QTreeView::focusOutEvent(event);
    vp->setAttribute(Qt::WA_UpdatesDisabled, held);
    updateCurrentRow();
} catch (...) {
    ReportAtEdge();
}

bool BrowseListView::viewportEvent(QEvent* event)
try {
    // The cell under the pointer, followed as the item view follows it for its own painting.
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove: m_hover = indexAt(static_cast<QHoverEvent*>(event)->position().toPoint()); break;
    case QEvent::HoverLeave: m_hover = QPersistentModelIndex(); break;
    case QEvent::MouseButtonPress:
        // A double-click's first press (its second comes as a double-click event, which the
        // owners' filters act on before it reaches the view).
        m_pressSeen = true;
        m_pressTime = static_cast<QMouseEvent*>(event)->timestamp();
        m_pressBehind = RowsBehind();
        m_pressAnswer = m_answers;
        break;
    default: break;
    }
    return QTreeView::viewportEvent(event);
} catch (...) {
    ReportAtEdge();
    return {};
}

bool BrowseListView::paintsAsFlatList() const
{
    // What the tree view would paint differently from a plain list falls back to its own painting.
    // (These lists hide no rows and span no columns: each model row is a row of the view.)
    return !rootIsDecorated() && !allColumnsShowFocus() && !alternatingRowColors() && !isAnimated() &&
           isLeftToRight() && treePosition() == 0 && header()->logicalIndex(0) == 0 && state() != DraggingState &&
           uniformRowHeights() && model() == m_model;
}

void BrowseListView::paintEvent(QPaintEvent* event)
try {
    if (!paintsAsFlatList()) {
        QTreeView::paintEvent(event);
        return;
    }
    executeDelayedItemsLayout();
    QPainter painter(viewport());
    if (m_greyed)
        painter.setOpacity(kGreyedOpacity);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    if (m_model->rowCount() == 0 || header()->count() == 0 || !itemDelegate())
        return;
    const QRegion& region = event->region();
    const bool multipleRects = region.rectCount() > 1;
    const int viewportWidth = viewport()->width();
    QList<int> drawn;  // with several areas, a row they share is painted once
    for (const QRect& a : region)
        paintRows(painter, multipleRects ? QRect(0, a.y(), viewportWidth, a.height()) : a, option, drawn);
} catch (...) {
    ReportAtEdge();
}

void BrowseListView::paintRows(QPainter& painter, const QRect& area, const QStyleOptionViewItem& base,
                               QList<int>& drawn) const
{
    const int rows = m_model->rowCount();
    const QHeaderView* h = header();
    // The row at the area's top, found from its height (the view's lookup of a row far from the
    // last one it looked up walks the rows between them). Rows are all of one height.
    int shownSection = -1;
    for (int v = 0; v < h->count() && shownSection < 0; ++v)
        if (const int logical = h->logicalIndex(v); !h->isSectionHidden(logical) && h->sectionSize(logical) > 0)
            shownSection = logical;
    if (shownSection < 0)
        return;  // no column shows anything
    const QModelIndex topIndex = indexAt(QPoint(h->sectionViewportPosition(shownSection), std::max(area.top(), 0)));
    if (!topIndex.isValid())
        return;  // the area lies below the last row
    const QRect topRect = visualRect(topIndex);
    const int height = topRect.height();
    if (height <= 0)
        return;
    int row = topIndex.row();
    int y = topRect.top();
    // The columns the area reaches, and where each stands among the shown ones.
    const int columnCount = h->count();
    int left = h->visualIndexAt(area.left());
    int right = h->visualIndexAt(area.right());
    left = left == -1 ? 0 : left;  // before the first column, beyond the last
    right = right == -1 ? columnCount - 1 : right;
    std::tie(left, right) = std::pair(std::min(left, right), std::max(left, right));
    int before = -1, after = -1;
    for (int v = left - 1; v >= 0; --v)
        if (!h->isSectionHidden(h->logicalIndex(v))) {
            before = h->logicalIndex(v);
            break;
        }
    QList<int> sections;
    for (int v = left; v < columnCount; ++v) {
        const int logical = h->logicalIndex(v);
        if (h->isSectionHidden(logical))
            continue;
        if (v > right) {
            after = logical;
            break;
        }
        sections.append(logical);
    }
    QList<QStyleOptionViewItem::ViewItemPosition> positions;
    for (int i = 0; i < sections.size(); ++i) {
        const int section = sections[i];
        const int next = i + 1 >= sections.size() ? after : sections[i + 1];
        const int prev = i - 1 < 0 ? before : sections[i - 1];
        if (columnCount == 1 || (next == 0 && prev == -1) || (section == 0 && next == -1))
            positions.append(QStyleOptionViewItem::OnlyOne);
        else if (section == 0 || (next != 0 && prev == -1))
            positions.append(QStyleOptionViewItem::Beginning);
        else if (next == 0 || next == -1)
            positions.append(QStyleOptionViewItem::End);
        else
            positions.append(QStyleOptionViewItem::Middle);
    }
    const QModelIndex current = currentIndex();
    const bool focus = hasFocus();
    QStyle* style = this->style();
    for (; row < rows && y <= area.bottom(); ++row, y += height) {
        if (!drawn.isEmpty() && drawn.contains(row))
            continue;
        drawn.append(row);
        QStyleOptionViewItem opt = base;
        const QStyle::State state =
            base.state | (row + 1 < rows ? QStyle::State_Sibling : QStyle::State_None);
        const bool enabled = state & QStyle::State_Enabled;
        const bool hoverRow = m_hover.isValid() && !m_hover.parent().isValid() && m_hover.row() == row;
        for (int i = 0; i < sections.size(); ++i) {
            const int section = sections[i];
            const int width = h->sectionSize(section);
            const int position = h->sectionViewportPosition(section);
            const QModelIndex index = m_model->index(row, section);
            if (!index.isValid())
                continue;
            opt.state = state;
            opt.viewItemPosition = positions[i];
            if (selectionModel()->isSelected(index))
                opt.state |= QStyle::State_Selected;
            if (focus && current == index)
                opt.state |= QStyle::State_HasFocus;
            opt.state.setFlag(QStyle::State_MouseOver, hoverRow || index == m_hover);
            if (enabled) {
                QPalette::ColorGroup group = QPalette::Inactive;
                if (!(m_model->flags(index) & Qt::ItemIsEnabled)) {
                    opt.state &= ~QStyle::State_Enabled;
                    group = QPalette::Disabled;
                } else if (opt.state & QStyle::State_Active) {
                    group = QPalette::Active;
                }
                opt.palette.setCurrentColorGroup(group);
            }
            if (section == 0) {
                // The first column's branch area has no width in a list; the style still paints
                // its row background, and the column keeps the style's own selection hint.
                opt.rect = QRect(position, y, 0, height);
                opt.showDecorationSelected = style->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, &opt, this);
                style->drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, &painter, this);
            }
            const QStyle::State kept = opt.state;
            opt.state &= ~QStyle::State_Selected;
            opt.rect = QRect(position, y, width, height);
            style->drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, &painter, this);
            opt.state = kept;
            itemDelegateForIndex(index)->paint(&painter, opt, index);
        }
    }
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
