#pragma once
// Every list of the program (lvQuery, lvSimple, lvFile, lvTools, lvPersonal, the quick-search
// bar's list and the lists of the manager windows) is one BrowseListModel shown by a
// BrowseListView (list_view.h). The model is a view: its rows are small references, each either a row of a
// catalogue result (the model keeps the result's snapshot alive and formats the cells when they
// are asked for) or a row of its own (a manager's rows, rows added or changed by patches, the
// count row). A new result replaces the references in one swap: nothing is allocated or freed
// per row on a keystroke. The model is also the list's patch interface (ListViewPatch: add,
// update and remove by key, rewrite the count row), so other windows patch the model and the view
// follows; a key is found through an index built on the first lookup after a change.
//
// Descriptions are not held by the catalogue: row(i) of such a row reads its description by id
// (a database read, for selecting, sending and editing one row), and the description column
// shows it only while that column is shown (the program's lists keep it at width 0).
//
// Columns as the lists show them: column 0 only the row's icon, column n sub-item n (1 the
// RowKey, 2 the title in its colour, 3 the description, 4 and 5 flag and web address). A list
// with columns of its own (the managers') maps each column to the sub-item it shows and may align
// a column; every sub-item shows in its colour when the row gives it one.
#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "browse/catalogue_format.h"
#include "browse/main_views.h"
#include "browse/view_rows.h"

// The picture of imgList index 1..12 (an empty icon for 0).
using BrowseIconProvider = std::function<QIcon(int index)>;

class BrowseListModel : public QAbstractTableModel, public ListViewPatch {
    Q_OBJECT
public:
    // headers: one per column, the icon column first ("" for it). countRow: the list ends with
    // a count row (the main window's lists), so lookups leave the last row out.
    BrowseListModel(QStringList headers, BrowseIconProvider icons, bool countRow, QObject* parent = nullptr);

    void setHeaders(const QStringList& headers);
    const QStringList& headers() const { return m_headers; }
    // The sub-item column c shows, one per column (0: only the icon); without it column c shows
    // sub-item c. Alignment of a column's cells and header (left by default).
    void setColumnSubItems(const QList<int>& subItems);
    int columnSubItem(int column) const;
    void setColumnAlignment(int column, Qt::Alignment alignment);
    // Replaces every row with rows of its own (the managers, and fillers without a catalogue).
    void setRows(QList<ListRowData> rows);
    // Rows of its own made ready on any thread (their memory written there), for setPreparedRows on the
    // window's thread that only takes them over: for a list of a million rows made aside.
    struct PreparedRows {
        std::vector<CatalogueRef> refs;
        std::vector<ListRowData> own;
    };
    static PreparedRows PrepareRows(QList<ListRowData> rows);
    // The same for rows made straight into a vector of their own (a million rows moved once less).
    static PreparedRows PrepareRows(std::vector<ListRowData> rows);
    void setPreparedRows(PreparedRows rows);
    // Replaces every row with the result's rows (and a count row after them when the list has
    // one). The result's snapshot stays alive as long as the list shows its rows. The rows show
    // in `format` (the panel lists' PanelRowFormat unless given), which the list keeps as long.
    void setResult(CatalogueResult result);
    void setResult(CatalogueResult result, std::shared_ptr<const CatalogueRowFormat> format);
    // Catalogue rows show icons above `fold` as icon - fold (the quick-search bar shows the main
    // window's pictures 7..12 as its 1..6); 0 leaves them.
    void setIconFold(int fold);
    // Row r, 0-based, as row(r + 1): a read of its description for a catalogue row.
    ListRowData at(int r) const { return row(r + 1); }
    // Every row as row(i) gives it (reads descriptions: for tests and small lists only).
    QList<ListRowData> rows() const;
    // Whether column c is shown (the view keeps this in step with the column widths): the
    // description of a catalogue row is read for a shown column only.
    void setColumnShown(int column, bool shown);

    // How a catalogue row becomes a full row (its description read by id); the format's fullRow
    // unless set. Tests count reads through it.
    using FullRowReader = std::function<ListRowData(const CatalogueSnapshot&, CatalogueRef)>;
    void setFullRowReader(FullRowReader reader) { m_fullRow = std::move(reader); }

    // ---- the item model ----
    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // ---- the patch interface (rows 1..rowCount()) ----
    int rowCount() const noexcept override { return int(m_refs.size()); }
    ListRowData row(int index) const override;
    // Every cell but a catalogue row's unheld description without a read.
    QString cellText(int index, int subItem) const override;
    // Sub-items 1 to 5 and the icon; a catalogue row's unheld description left empty.
    ListRowData heldRow(int index) const override;
    void insertRow(int index, const ListRowData& row) override;
    void setRow(int index, const ListRowData& row) override;
    void removeRow(int index) override;
    bool hasCountRow() const override { return m_countRow; }
    int indexOfKey(const QString& key) const override;
    // The index of the rows' keys, made now instead of at the first look-up (a send's).
    void PrepareKeyIndex() const;

private:
    // A row: a CatalogueRef, or (kind bits all set, which no kind uses) a row of m_own.
    static constexpr uint32_t kOwnBits = 7u << 29;
    static bool IsOwn(CatalogueRef r) { return (r.bits & kOwnBits) == kOwnBits; }
    static uint32_t OwnIndex(CatalogueRef r) { return r.bits & ~kOwnBits; }
    CatalogueRef addOwn(ListRowData row);
    void dropOwn(CatalogueRef r);
    void rowsChanged();
    void buildKeyIndex() const;
    bool inIdOrder(const CatalogueRows& table) const;
    // The first row, 0-based, showing the catalogue row of this kind and id with this key; -1.
    int catalogueRowOf(QueryRowKind kind, int64_t id, const QString& key) const;
    int catalogueIcon(CatalogueRef r) const;
    ListRowData fullRow(CatalogueRef r) const;
    QString shownDescription(CatalogueRef r) const;

    QStringList m_headers;
    BrowseIconProvider m_icons;
    bool m_countRow;
    QList<int> m_subItems;
    QHash<int, Qt::Alignment> m_alignments;
    uint64_t m_hiddenColumns = 0;  // bit c: column c is not shown
    int m_iconFold = 0;
    FullRowReader m_fullRow;
    std::shared_ptr<const CatalogueRowFormat> m_format = PanelRowFormat();

    std::shared_ptr<const CatalogueSnapshot> m_snapshot;
    std::vector<CatalogueRef> m_refs;  // the rows, in order
    std::vector<ListRowData> m_own;    // rows of the model's own, reached from m_refs
    std::vector<uint32_t> m_freeOwn;   // places of m_own no row uses

    // The key index of the own rows, built on the first lookup after a change: each key to its
    // first row, 0-based. Catalogue rows are found from their kind and id (a catalogue row's key
    // follows from them; it is never "").
    mutable bool m_keysBuilt = false;
    mutable QHash<QString, int> m_ownKeys;
    // Per catalogue table the list has looked a row up in: whether its ids ascend.
    mutable std::vector<std::pair<const CatalogueRows*, bool>> m_tableOrders;
    // Descriptions of catalogue rows read for a shown description column, until the next fill.
    mutable QHash<uint32_t, QString> m_descriptions;
};
