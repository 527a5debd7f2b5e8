#pragma once
// What the tests of rows of an earlier search share: the two lists of the main window searched
// in them, each with a text that finds one row before and another after another workstation's
// commit, the rows those texts find, the commit, and where a row's title lies in its list.
#include <QChar>
#include <QPoint>
#include <QRect>
#include <QString>
#include <gtest/gtest.h>

#include "catalogue/catalogue.h"
#include "data/database.h"
#include "many_rows.h"
#include "other_connection.h"
#include "ui/browse/list_view.h"

namespace qvtest {

// A searched list of the main window: its tab, search box, list and table, the kind of its rows,
// and the two texts (each finds one row).
struct EarlierSearchList {
    int tab;
    const char* box;
    const char* list;
    const char* table;
    QChar kind;
    const char* earlier;
    const char* later;
};
inline const EarlierSearchList kEarlierSearchLists[] = {
    {2, "txtName", "lvQuery", "knowledge", QChar('W'), "qa12345", "qa6789"},
    {3, "txtSimple", "lvSimple", "simple", QChar('S'), "qb12345", "qb6789"},
};

// Rows enough that a table another workstation changed whole is read aside (more than the
// window's thread reads itself), named so that the texts above find one each.
inline constexpr int kEarlierSearchRows = 3 * int(Catalogue::kReadHereRows);
inline void InsertEarlierSearchRows()
{
    InsertNamedRows(DbKind::Shared, "knowledge", QStringLiteral("qa"), kEarlierSearchRows);
    InsertNamedRows(DbKind::Shared, "simple", QStringLiteral("qb"), kEarlierSearchRows);
}

// Another workstation's commit to every row of the table, more rows than the window's thread
// reads by id (10,000): the next search waits while they are read aside, in parts.
inline void CommitElsewhere(const char* table)
{
    OtherConnection other(DbPath(DbKind::Shared));
    ASSERT_EQ(other.run(QString("update %1 set pycode='QV'").arg(QLatin1String(table))), "");
}

// The point of row `row` (1-based) of the list, on its title.
inline QPoint RowTitlePoint(const BrowseListView* list, int row)
{
    const QRect cell = list->visualRect(list->model()->index(row - 1, 0));
    return QPoint(cell.left() + list->iconSize().width() + 30, cell.center().y());
}

}  // namespace qvtest
