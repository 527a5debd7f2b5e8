#pragma once
// The two workbook layouts the program exchanges its reply material in: the full workbook (six
// worksheets from the shared and the private database) and the private workbook (the tools and
// private knowledge worksheets alone). Worksheets and columns are read back by position; names
// and captions are written for the user.
//
// Every worksheet: row 1 holds the captions (bold); rows 2 .. N+1 the records of its statement in
// the order the statement gives them, every cell a left-aligned string; the columns marked
// `textFormat` carry the number format "@". Column widths are set only on a worksheet with rows.
#include <QList>
#include <QString>

#include "data/database.h"

struct ExcelColumn {
    QString caption;   // header text in row 1
    QString field;     // the column of the statement's rows
    double width;      // in characters of the standard font
    bool textFormat;   // number format "@" on the data cells
};

struct ExcelSheetLayout {
    QString name;        // worksheet name
    DbKind database;     // the database its rows come from
    QString select;      // the statement, without its ordering clause
    QString count;       // the count statement for the progress display
    QList<ExcelColumn> columns;

    // The statement of the worksheet's cells: one column for each of `columns` that `present`
    // marks (in their order; the others are left out), over `select` with the ordering clause of
    // `order` (the Sort setting's; custom column serialnum). A text comes as its stored UTF-8
    // bytes: SQLite's conversion to UTF-16 makes U+FFFE and U+FFFF into U+FFFD.
    QString OrderedSelect(ListOrder order, const QList<bool>& present) const;
    // The select list of OrderedSelect alone (its cells, over the columns of `select`).
    QString Cells(const QList<bool>& present) const;
};

enum class ExcelWorkbookKind {
    Full,     // six worksheets: knowledge, company affairs, courier links, phrases, tools, private
    Private,  // two worksheets: tools, private knowledge
};

// The worksheets of a layout, in workbook order.
const QList<ExcelSheetLayout>& ExcelWorkbookLayout(ExcelWorkbookKind kind);
