#pragma once
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <QTreeView>
#include <QtGlobal>
#include <functional>

#include "ui/browse/list_model.h"
#include "ui/browse/warm_row_table.h"

class ListItemDelegate;
class QMouseEvent;
class QTimer;

// A list in report style over its own model: rows selected whole, one at a time, no root
// decoration, fixed row height; it takes the focus only by a click.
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
