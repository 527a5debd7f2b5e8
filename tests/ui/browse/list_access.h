#pragma once
// Reaching the rows of a list view in tests: a handle of one row that reads like a list item
// (text, foreground and icon of a column; compares equal to nullptr when there is no such row),
// and the row count after the search the panels may still owe (typing is merged into one search
// that runs once the keystrokes are handled).
#include <QBrush>
#include <QIcon>
#include <QApplication>
#include <cstddef>
#include <memory>

#include "browse/query_list.h"
#include "controls/kind_pictures.h"
#include "test_wait.h"
#include "ui/browse/browse_panels.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"

namespace qvtest {

// The main window's query list on its own (lvQuery, its columns, rows as the window shows them),
// shown at the size of the window's list: what the benchmarks fill and time.
inline std::unique_ptr<BrowseListView> ShownQueryList()
{
    std::unique_ptr<BrowseListView> list(
        CreateBrowseList(nullptr, "lvQuery", {"", "编号", "标题", "描述", "标记", "网址"}, {}));
    list->listModel()->setFullRowReader(
        [](const CatalogueSnapshot& s, CatalogueRef ref) { return CatalogueRow(s, ref); });
    list->resize(330, 600);
    list->show();
    QApplication::processEvents();
    return list;
}

class ListItemRef {
public:
    ListItemRef() = default;
    ListItemRef(const BrowseListView* view, int row0) : m_view(view), m_row(row0)
    {
        if (!view || row0 < 0 || row0 >= view->listModel()->rowCount())
            m_view = nullptr;
    }
    const ListItemRef* operator->() const { return this; }
    bool operator==(std::nullptr_t) const { return m_view == nullptr; }
    bool operator!=(std::nullptr_t) const { return m_view != nullptr; }

    QModelIndex index(int column = 0) const { return m_view->listModel()->index(m_row, column); }
    QString text(int column) const { return index(column).data(Qt::DisplayRole).toString(); }
    QBrush foreground(int column) const
    {
        const QVariant v = index(column).data(Qt::ForegroundRole);
        return v.isValid() ? QBrush(v.value<QColor>()) : QBrush();
    }
    QIcon icon(int column) const { return index(column).data(Qt::DecorationRole).value<QIcon>(); }
    int row() const { return m_row; }  // 0-based
    const BrowseListView* view() const { return m_view; }

private:
    const BrowseListView* m_view = nullptr;
    int m_row = -1;
};

// Row `row0` (0-based) of the list.
inline ListItemRef ListRow(const BrowseListView* view, int row0)
{
    return ListItemRef(view, row0);
}

// Whether row `row0` (0-based) of a list shows the menu form's picture `name` in its icon column.
inline bool RowShowsPicture(const QAbstractItemView* view, int row0, const QString& name)
{
    const QIcon icon = view->model()->index(row0, 0).data(Qt::DecorationRole).value<QIcon>();
    return !icon.isNull() && icon.pixmap(16, 16).toImage() == qvskin::KindPicture(name, 16).toImage();
}

// Waits until the panels owe no search (the deferred search of the search box has run).
inline bool SearchSettled(const BrowsePanels* panels)
{
    return !panels || WaitUntil([panels] { return !panels->searchPending(); });
}

inline int ListRowCount(const BrowseListView* view, const BrowsePanels* panels = nullptr)
{
    EXPECT_TRUE(SearchSettled(panels)) << "timed out waiting for the search to run";
    return view->listModel()->rowCount();
}

}  // namespace qvtest
