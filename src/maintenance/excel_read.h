#pragma once
// Reading an .xlsx workbook once into plain cell texts. The check pass and the import pass both
// work on these texts; nothing here touches a database, and the workbook file is only read.
//
// Cell text: the value converted to text, as stored in the file (not trimmed here; Cell() trims):
// - strings (shared or inline) as they are;
// - numbers as plain decimal text, whole numbers without a fraction ("7", "2.5", "-3");
// - truth values "TRUE" / "FALSE";
// - formulas by their stored result (a formula without a stored result reads as "");
// - a cell holding an error value ("#DIV/0!", ...) refuses the whole workbook with a message
//   naming the worksheet and the row.
//
// A file that is not a readable workbook (not a zip archive, truncated, no workbook part, broken
// XML, a string index out of range, declared sizes or row numbers beyond the limits below) is
// refused with an error: nothing of it is returned.
#include <QList>
#include <QString>
#include <QStringList>

// One worksheet: its name and its rows. rows[i] holds the cells of workbook row i + 1, cells[j]
// the cell of column j + 1 ("" for an empty cell). Rows run up to the last row holding a cell;
// a row's list runs up to its last cell holding text.
struct SheetTexts {
    QString name;
    QList<QStringList> rows;

    // The number of the last row holding a cell (0 for an empty worksheet).
    int RowCount() const { return int(rows.size()); }
    // The cell text of (row, column), both 1-based as in the workbook, trimmed of leading and
    // trailing spaces; "" outside the rows and columns read.
    QString Cell(int row, int column) const;
};

// The worksheets in workbook order.
struct WorkbookTexts {
    QList<SheetTexts> sheets;
};

// The result of reading: the texts, or an error (number and description, reported by the caller
// in the program's error format). Exactly one of them is set.
struct WorkbookReadResult {
    WorkbookTexts book;
    int errorNumber = 0;
    QString error;  // empty when the workbook was read

    bool ok() const { return error.isEmpty(); }
};

// Limits the reader keeps before and while reading, so a malformed or hostile workbook cannot
// exhaust memory.
struct WorkbookReadLimits {
    qint64 maxFileBytes = 64LL * 1024 * 1024;            // the .xlsx file itself
    qint64 maxEntryBytes = 256LL * 1024 * 1024;          // one unpacked part, as the archive declares it
    qint64 maxTotalBytes = 512LL * 1024 * 1024;          // all unpacked parts together
    int maxEntries = 10000;                              // parts in the archive
    int maxRows = 200000;                                // row number on a worksheet
    int maxColumns = 256;                                // column number on a worksheet
};

// Reads every worksheet of the .xlsx workbook at path into cell texts.
WorkbookReadResult ReadWorkbookTexts(const QString& path, const WorkbookReadLimits& limits = {});
