#pragma once
// Steps a user takes in a manager window under X11: finding a row of its list on the screen and
// typing a name into a box after a real click.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPoint>
#include <optional>

#include "platform/x11_desktop.h"
#include "test_wait.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/managers/manager_list.h"
#include "x11_tools.h"

namespace qvtest {

// The screen point of the row whose name cell (cell 2 of its manager row, the list's first
// `keyColumns` columns being its key) is `name`; nothing while that row is not shown.
inline std::optional<QPoint> ManagerRowPoint(BrowseListView* list, int keyColumns, const QString& name)
{
    const QList<ListRowData> rows = list->listModel()->rows();
    for (int i = 0; i < rows.size(); ++i)
        if (ManagerRow::FromListRow(rows[i], keyColumns).cell(2) == name) {
            const QRect r = list->visualRect(list->listModel()->index(i, 1));
            if (!r.isEmpty())
                return list->viewport()->mapToGlobal(r.center());
        }
    return std::nullopt;
}

// Puts the caret in `box` of `window` with a click and replaces its text by typing.
inline void TypeIntoBox(qv::X11Desktop& desktop, QWidget* window, QLineEdit* box, const QString& text)
{
    ASSERT_TRUE(ClickAt(box));
    QV_WAIT_FOR(desktop.IsWindowActive(window->winId()) && box->hasFocus(), "the name box focused by the click");
    ASSERT_TRUE(Xdo({"key", "--clearmodifiers", "ctrl+a", "BackSpace"}));
    QV_WAIT_FOR(box->text().isEmpty(), "the name box emptied");
    ASSERT_TRUE(Xdo({"type", "--delay", "30", text}));
    QV_WAIT_FOR(box->text() == text, "the typed name in the name box");
}

}  // namespace qvtest
