/*
 * Serves list rows to Qt views and to code that patches the list, through 32-bit references that
 * lead either into m_own or into the tables of a shared catalogue snapshot. The fill methods
 * replace references, own rows and snapshot together inside a model reset, so that no view sees
 * references that belong to another snapshot. data, row and cellText first ask which kind a
 * reference is and then read the own row or let the format make the cell. Patches turn the rows
 * they touch into own rows and mark the key index stale; indexOfKey rebuilds it when needed. Const
 * methods also write the mutable caches, so calls must not overlap on several threads.
 */
#include "ui/browse/list_model.h"

#include <algorithm>

#include "app/heap_release.h"
#include "app/qt_edge.h"
#include "controls/ole_color.h"
#include "data/database.h"
#include "browse/entry_keys.h"
#include "browse/query_list.h"

BrowseListModel::BrowseListModel(QStringList headers, BrowseIconProvider icons, bool countRow, QObject* parent)
    : QAbstractTableModel(parent),
      m_headers(std::move(headers)),
      m_icons(std::move(icons)),
      m_countRow(countRow)
{}

void BrowseListModel::setHeaders(const QStringList& headers)
{
    // With the same number of columns only the titles are announced, and the view keeps its rows,
    // selection and scroll position; another number changes the shape of the table and needs a
    // full reset.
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
    // An empty list has no valid corner indexes to announce, hence the test.
    if (!m_refs.empty() && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int BrowseListModel::columnSubItem(int column) const
{
    // Columns past the end of the list show the sub-item of their own number: with {0, 2}, column
    // 1 shows sub-item 2 and column 4 shows sub-item 4.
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
    // The mask has 64 bits, and shifting by 64 or more is undefined. Columns from 64 on therefore
    // count as shown.
    if (column < 0 || column >= 64)
        return;
    const uint64_t bit = uint64_t(1) << column;
    const bool wasShown = !(m_hiddenColumns & bit);
    m_hiddenColumns = shown ? m_hiddenColumns & ~bit : m_hiddenColumns | bit;
    // While hidden, a description column got empty strings from data, so its cells must be asked
    // for again once it appears. Hiding a column needs no repaint.
    if (shown && !wasShown && !m_refs.empty() && column < columnCount())
        emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::DisplayRole});
}

void BrowseListModel::setIconFold(int fold)
{
    m_iconFold = fold;
    // Only column 0 carries icons, so the other columns are left alone.
    if (!m_refs.empty() && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

void BrowseListModel::rowsChanged()
{
    // The key index stores row positions, so one inserted or removed row can make many of them
    // wrong. Each method that changes m_refs or an own row calls this before it signals the end of
    // the change.
    m_keysBuilt = false;
}

CatalogueRef BrowseListModel::addOwn(ListRowData row)
{
    uint32_t at;
    // Places given back by dropOwn are used first, so m_own doesn't grow when rows are removed and
    // added in turn.
    if (!m_freeOwn.empty()) {
        at = m_freeOwn.back();
        m_freeOwn.pop_back();
        m_own[at] = std::move(row);
    } else {
        at = uint32_t(m_own.size());
        m_own.push_back(std::move(row));
    }
    // The three top bits mark an own row and the lower 29 hold its place: place 5 becomes
    // 0xE0000005. The caller still has to put the reference into m_refs.
    return CatalogueRef{kOwnBits | at};
}

void BrowseListModel::dropOwn(CatalogueRef r)
{
    if (!IsOwn(r))
        return;
    // The place is emptied but not erased, because erasing would shift the later rows of m_own and
    // the references to them would point at the wrong row.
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
    // This must be emptied before addOwn runs below, or it would hand out places beyond the end of
    // the cleared m_own.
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
    // Uses nothing of a model object, which is what lets it run on another thread. Reference i
    // leads to own row i, the state setPreparedRows expects along with an empty free list.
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
    // Moved last, since the loop above still needs the size.
    prepared.own = std::move(rows);
    return prepared;
}

void BrowseListModel::setPreparedRows(PreparedRows rows)
{
    beginResetModel();
    m_snapshot.reset();
    // These orders are remembered by table address, and a later snapshot could have a table at the
    // same address.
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
    // Counted before the swap and before the count row is added: 3 results give a count row made
    // for 3 and a rowCount() of 4.
    const int entries = int(result.refs.size());
    // The previous rows' vector goes with the swap (one free); the result's becomes the rows.
    m_refs.swap(result.refs);
    // A new result from the same snapshot keeps what is known of its tables. The comparison has to
    // come before the snapshot is moved from.
    if (result.snapshot != m_snapshot)
        m_tableOrders.clear();
    m_snapshot = std::move(result.snapshot);
    m_own.clear();
    m_freeOwn.clear();
    // Descriptions are kept by reference bits, which may name a different row in another snapshot.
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
    // The table is flat, so no row has children. An exception ends in the handler because Qt's
    // calling code isn't made to let one pass through.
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
    // Only for catalogue references, which need m_snapshot to be set; a reader that was set takes
    // precedence over the format.
    return m_fullRow ? m_fullRow(*m_snapshot, r) : m_format->fullRow(*m_snapshot, r);
}

int BrowseListModel::catalogueIcon(CatalogueRef r) const
{
    const int icon = m_format->icon(*m_snapshot, r);
    // With a fold of 6, icon 9 becomes 3 while icon 4 stays 4.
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
    // A failed read is kept as an empty text too, so repaints don't repeat the failing query for
    // that row.
    m_descriptions.insert(r.bits, text);
    return text;
}

QVariant BrowseListModel::data(const QModelIndex& index, int role) const
try {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const CatalogueRef ref = m_refs[size_t(index.row())];
    const int column = index.column();
    // Alignment belongs to the column, so it's answered before the row is looked at. A column
    // without one returns an empty value and the view uses its default.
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
            // An own row's icon is used as it stands; the icon fold applies to catalogue rows
            // alone.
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
        // A column with no alignment of its own falls through to Qt's default for headers.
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
    // The same fold as in catalogueIcon, applied here because the icon comes with the full row.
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
    // Goes through row and so reads the description at each call, without the kept descriptions; a
    // failed read reaches the caller as an exception.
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
    // Sub-item 3 is skipped because asking for it would mean a database read.
    for (int sub = 1; sub <= 5; ++sub)
        if (sub != 3)
            r.setSubItem(sub, m_format->cell(*m_snapshot, ref, sub));
    r.icon = catalogueIcon(ref);
    return r;
}

void BrowseListModel::insertRow(int index, const ListRowData& r)
{
    // Positions out of range are moved to the nearest end: with 3 rows, index 0 or 1 inserts at
    // the front and index 4 or 9 at the back.
    const int at = std::clamp(index - 1, 0, rowCount());
    beginInsertRows({}, at, at);
    // addOwn takes its row by value, so r is copied before m_own can grow, even if r refers to a
    // row inside it.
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
        // The kept description is removed while ref still holds the catalogue bits. addOwn then
        // changes m_own but not m_refs, so ref stays valid for the assignment.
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
    // Has to come before the erase, which takes away the reference it needs. For a catalogue row
    // it does nothing.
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
        // For the keys A, B, A the insert at row 0 replaces the one from row 2, so A leads to 0.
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
    // Looks for a neighbour that doesn't rise, so equal ids also count as out of order: 1, 2, 2
    // gives false, while an empty table gives true. The whole table is walked once, then the
    // answer is remembered.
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
    // Formatting a key costs more than comparing bits, so both searches below test it last, on
    // rows that already match.
    const auto keyed = [&](CatalogueRef ref) { return m_format->cell(*m_snapshot, ref, 1) == key; };
    if (inIdOrder(table)) {
        // The catalogue reads a table in ascending id: the row of the id is found by halving,
        // and the list's rows that show it by their reference alone.
        const auto at = std::lower_bound(table.begin(), table.end(), id,
                                         [](const CatalogueEntry& e, int64_t v) { return e.id < v; });
        // lower_bound stops at the first id not below the wanted one: looking for 6 in 2, 5, 9
        // stops at 9, which means the id is absent.
        if (at == table.end() || at->id != id)
            return -1;
        constexpr uint32_t kTrimBit = 1u << 28;
        // Bit 28 is left out of the comparison, so a reference matches whether or not it is set.
        // Own rows can't match, as no kind uses their top bits.
        const uint32_t wanted = CatalogueRef::Make(kind, uint32_t(at - table.begin()), false).bits;
        for (size_t i = 0; i < m_refs.size(); ++i)
            if ((m_refs[i].bits & ~kTrimBit) == wanted && keyed(m_refs[i]))
                return int(i);
        return -1;
    }
    // A table in another order (a file made elsewhere): the rows of the kind by their ids.
    for (size_t i = 0; i < m_refs.size(); ++i) {
        const CatalogueRef ref = m_refs[i];
        // Kind and IsOwn are tested before the table is indexed, because the index of any other
        // reference doesn't belong to this table.
        if (ref.kind() == kind && !IsOwn(ref) && table[ref.index()].id == id && keyed(ref))
            return int(i);
    }
    return -1;
}

void BrowseListModel::PrepareKeyIndex() const
{
    // Calling this again costs nothing until the rows change.
    if (!m_keysBuilt)
        buildKeyIndex();
}

int BrowseListModel::indexOfKey(const QString& key) const
{
    // Never a scan of row(i): that would read every catalogue row's description.
    if (!m_keysBuilt)
        buildKeyIndex();
    // Stays 0 when no row has the key.
    int found = 0;  // 1-based
    auto own = m_ownKeys.constFind(key);
    if (own != m_ownKeys.cend())
        found = own.value() + 1;
    if (m_snapshot) {
        // A key the format can't turn into a kind and id belongs to no catalogue row, and the
        // search is skipped.
        if (const std::optional<std::pair<QueryRowKind, int64_t>> named = m_format->keyRow(key)) {
            const int i = catalogueRowOf(named->first, named->second, key);
            // After a patch an own row and a catalogue row may share a key, and the upper one
            // wins: an own row at 5 gives way to a catalogue row with i = 2, which is row 3.
            if (i >= 0 && (found == 0 || i + 1 < found))
                found = i + 1;
        }
    }
    return found;
}
