#pragma once
// Every list of the program (lvQuery, lvSimple, lvFile, lvTools, lvPersonal, the quick-search
// bar's list and the lists of the manager windows) is one BrowseListModel shown by a
// BrowseListView. The model holds its rows as plain values with a key -> row hash kept in step,
// so a row is found by its key at once; it is also the list's patch interface (ListViewPatch:
// add, update and remove by key, rewrite the count row), so other windows patch the model and
// the view follows.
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
#include <functional>

#include "ui/browse/main_views.h"
#include "ui/browse/view_rows.h"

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
    // Replaces every row (a list's filler).
    void setRows(QList<ListRowData> rows);
    // Row r, 0-based; r must be valid.
    const ListRowData& at(int r) const { return m_rows.at(r); }
    const QList<ListRowData>& rows() const { return m_rows; }

    // ---- the item model ----
    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // ---- the patch interface (rows 1..rowCount()) ----
    int rowCount() const override { return int(m_rows.size()); }
    ListRowData row(int index) const override;
    void insertRow(int index, const ListRowData& row) override;
    void setRow(int index, const ListRowData& row) override;
    void removeRow(int index) override;
    bool hasCountRow() const override { return m_countRow; }
    int indexOfKey(const QString& key) const override;

private:
    // Keeps the hash in step around a change of the rows from `first` (0-based) on: before the
    // change, forget the keys whose first row lies there; after it, index those rows again.
    void unindexFrom(int first);
    void indexFrom(int first);

    QStringList m_headers;
    BrowseIconProvider m_icons;
    bool m_countRow;
    QList<int> m_subItems;
    QHash<int, Qt::Alignment> m_alignments;
    QList<ListRowData> m_rows;
    QHash<QString, int> m_byKey;  // key -> its first row, 0-based; empty keys are not held
};

// A list in report style over its own model: rows selected whole, one at a time, no root
// decoration, fixed row height; it takes the focus only by a click.
class BrowseListView : public QTreeView {
    Q_OBJECT
public:
    BrowseListView(BrowseListModel* model, QWidget* parent = nullptr);
    BrowseListModel* listModel() const { return m_model; }
    // The row under a point of the viewport, 1-based; 0 when there is none.
    int rowAt(const QPoint& viewportPos) const;
    // The current row, 1-based; 0 when there is none.
    int currentRow() const;
    void setCurrentRow(int index);

private:
    BrowseListModel* m_model;
};

// Creates a list view named objectName in parent, with these column headers (the icon column's
// first) over a model of its own, which the view owns.
BrowseListView* CreateBrowseList(QWidget* parent, const QString& objectName, const QStringList& headers,
                                 BrowseIconProvider icons, bool countRow = true);
