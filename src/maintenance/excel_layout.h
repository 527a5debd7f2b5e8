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

    // The worksheet is read in short parts, by id (each part a read of its own, so that no read
    // holds the file long), and written in the order of the Sort setting:
    // The statement of the next part of the worksheet's keys: the id and the value the rows are
    // ordered by (OrderKeyColumn), of at most `limit` rows whose id is above the one it binds,
    // by id.
    QString KeysAfter(ListOrder order, int limit) const;
    // The statement of the cells of the `count` rows whose ids it binds: the id, then one column
    // for each of `columns` that `present` marks (in their order; the others are left out). A
    // text comes as its stored UTF-8 bytes: SQLite's conversion to UTF-16 makes U+FFFE and U+FFFF
    // into U+FFFD.
    QString CellsOfIds(const QList<bool>& present, int count) const;
};

enum class ExcelWorkbookKind {
    Full,     // six worksheets: knowledge, company affairs, courier links, phrases, tools, private
    Private,  // two worksheets: tools, private knowledge
};

// The column a worksheet's rows are ordered by for the Sort setting's `order` (custom column
// serialnum), and whether that order descends; rows of equal values follow by id.
QString OrderKeyColumn(ListOrder order);
bool OrderDescends(ListOrder order);

// The worksheets of a layout, in workbook order.
const QList<ExcelSheetLayout>& ExcelWorkbookLayout(ExcelWorkbookKind kind);
