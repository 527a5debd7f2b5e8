#pragma once
// Every list of the program (lvQuery, lvSimple, lvFile, lvTools, lvPersonal, the quick-search
// bar's list and the lists of the manager windows) is one BrowseListModel shown by a
// BrowseListView. The model is a view: its rows are small references, each either a row of a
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
#include <QTreeView>
#include <atomic>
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

// A list in report style over its own model: rows selected whole, one at a time, no root
// decoration, fixed row height; it takes the focus only by a click.
class ListItemDelegate;
class QMouseEvent;
class QTimer;
class WarmHeapBlock;

// The table a tree view keeps of the rows it shows (a model index and four words a row: 40 MB at
// a million rows), made ready before it grows: its fresh pages cost the window's thread a page
// fault each (200-400 ms at a million rows on a loaded machine), so the memory of a large table
// is first written on a thread of its own, and the lay-out that grows the table takes it (it
// comes from the heap, where a later growth finds it again). For the browsing lists and the
// knowledge tree.
class WarmRowTable {
public:
    // `inHeap`: a lay-out that does not grow the table comes from the heap as well (a table laid
    // out anew after a reset then takes the pages of the last one).
    explicit WarmRowTable(bool inHeap = false) : m_inHeap(inHeap) {}
    ~WarmRowTable();
    WarmRowTable(const WarmRowTable&) = delete;
    WarmRowTable& operator=(const WarmRowTable&) = delete;
    // Whether the table holds `rows` rows without growing, or the memory it grows into is ready;
    // otherwise that memory is made ready on a thread and this is asked again later.
    bool ready(int rows);
    // Returns once the table can take `rows` rows, the window's thread turning its loop meanwhile
    // (the user's input held back).
    void waitFor(int rows);
    // Lays out `rows` rows (layout: the view's own lay-out) in the memory made ready for them
    // when there is some, else in the heap.
    void layOut(int rows, const std::function<void()>& layout);

private:
    bool m_inHeap;
    int m_tableRows = 0;  // the rows the table has room for at least (it never shrinks)
    // The memory made ready for a table of m_warmRows rows, warmed on a thread until m_warmStop.
    std::shared_ptr<WarmHeapBlock> m_warm;
    std::shared_ptr<std::atomic<bool>> m_warmStop;
    int m_warmRows = 0;
};

class BrowseListView : public QTreeView {
    Q_OBJECT
public:
    BrowseListView(BrowseListModel* model, QWidget* parent = nullptr);
    ~BrowseListView() override;
    BrowseListModel* listModel() const { return m_model; }
    // Paints the cells with their texts shaped once (list_delegate.h).
    ListItemDelegate* textDelegate() const { return m_delegate; }
    // The row under a point of the viewport, 1-based; 0 when there is none.
    int rowAt(const QPoint& viewportPos) const;
    // The current row, 1-based; 0 when there is none.
    int currentRow() const;
    void setCurrentRow(int index);
    // Whether the view's table of rows (the tree view's own, about 40 bytes a row) holds `rows`
    // rows without growing, or the memory it grows into is ready: true when a result of that many
    // rows can be shown at once. Otherwise the memory of a large table is made ready on a thread
    // (its fresh pages cost the window's thread a page fault each, 200-400 ms at a million rows on
    // a loaded machine) and this is asked again later.
    bool RowTableReady(int rows) { return m_rowTable.ready(rows); }
    // The same for a caller that waits for its rows: returns once the table can take `rows` rows,
    // the window's thread turning its loop meanwhile (the user's input held back).
    void WaitForRowTable(int rows) { m_rowTable.waitFor(rows); }
    // The lay-out of the rows. A table that grows comes from the heap (in the memory made ready
    // for it when there is some), where a later growth finds it again.
    void doItemsLayout() override;
    // The header follows the view's selection only to highlight the selected columns' sections,
    // which these lists never do: it is left out of the selection's signals, so that a click on a
    // row repaints that row and not the whole header.
    void setSelectionModel(QItemSelectionModel* selectionModel) override;

    // Rows of an earlier answer. While the list awaits the answer to a later request (a search of
    // text typed since, a fill under way), the rows it shows answer an older one: RowsBehind() is
    // true, no double-click or Enter sends one of them, and from kGreyAfterMs on they are drawn
    // greyed, until the new rows (or the first of them) take their place. A fill that ends without
    // its rows (its box said why) takes them away (CatalogueFill::NoAnswer).
    void SetRowsBehind(bool behind);
    // A request asked for but not begun yet (a search that runs once the keys already in are
    // handled) makes the rows behind as well, without greying them.
    void SetRequestPending(std::function<bool()> pending) { m_requestPending = std::move(pending); }
    bool RowsBehind() const;
    // Whether the rows are drawn greyed now.
    bool RowsGreyed() const { return m_greyed; }
    // Whether a double-click whose second press is being handled (before the view handles it)
    // acts on the rows: they answer the latest request now and did so at its first press, and no
    // other rows came between the presses.
    bool DoubleClickOnCurrentRows(const QMouseEvent& secondPress) const;
    // Whether the last press on the viewport (the right press whose release pops a row's menu) hit
    // rows that answer the latest request, and the rows shown now are still those: they were not
    // behind then, are not now, and no other answer has replaced them since. A menu popped on rows
    // of an earlier search, or on rows an answer replaced after the press, would act on a row the
    // text typed no longer lists.
    bool PressedOnCurrentRows() const;
    static constexpr int kGreyAfterMs = 100;

protected:
    // Gaining or losing the focus changes how the current row is drawn, not the other rows: only
    // the current row is repainted (the item view would repaint every row shown).
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Paints the rows as the tree view paints a flat list, without the tree view's question to
    // the display server where the pointer is (for the expand arrows of a tree, which a list has
    // none of): that question waits for the server's answer on every repaint.
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void updateCurrentRow();
    bool paintsAsFlatList() const;
    // The rows that reach into `area` of the viewport, each painted once (`drawn`), column by column.
    void paintRows(QPainter& painter, const QRect& area, const QStyleOptionViewItem& base, QList<int>& drawn) const;
    QPersistentModelIndex m_hover;  // the cell under the pointer, as the item view tracks it
    BrowseListModel* m_model;
    WarmRowTable m_rowTable;
    ListItemDelegate* m_delegate;
    bool m_behind = false;
    bool m_greyed = false;
    QTimer* m_greyTimer = nullptr;  // made at the first rows behind
    std::function<bool()> m_requestPending;
    quint64 m_answers = 0;  // rows replaced whole (a fill's answer), counted
    // The last press on the viewport: its time (the display server's), whether the rows were behind
    // then, and which answer they showed.
    bool m_pressSeen = false;
    quint64 m_pressTime = 0;
    bool m_pressBehind = false;
    quint64 m_pressAnswer = 0;
};

// Creates a list view named objectName in parent, with these column headers (the icon column's
// first) over a model of its own, which the view owns.
BrowseListView* CreateBrowseList(QWidget* parent, const QString& objectName, const QStringList& headers,
                                 BrowseIconProvider icons, bool countRow = true);
