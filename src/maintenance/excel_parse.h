#pragma once
// Reading an .xlsx workbook row by row, in this process: the zip archive's parts unpacked as they
// are read, the package's relationships followed as the package rules give them (a target
// relative to its part's folder, or absolute from the package root), the shared strings, and
// each worksheet streamed into a sink one row at a time. Memory holds the shared strings and one
// row, never a whole worksheet. Nothing here can end the process on a malformed file: every size,
// offset and index is checked, and a fault refuses the workbook with a message.
//
// Cell text: the value converted to text, as stored in the file (not trimmed):
// - strings (shared or inline, rich-text runs joined, phonetic runs left out) as they are;
// - numbers (dates and times are numbers with a date format) as plain decimal text, whole
//   numbers without a fraction ("7", "3.5", "-3");
// - truth values "TRUE" / "FALSE";
// - formulas by their stored result (a formula without a stored result reads as "");
// - a cell holding an error value ("#DIV/0!", ...) refuses the whole workbook, naming the
//   worksheet and the row.
// Text that is not well-formed XML, not valid in its encoding, or holds a character XML does not
// allow (NUL, other C0 controls than tab, LF and CR) refuses the workbook; in a worksheet or in a
// shared string a cell uses, the message names the worksheet and the row.
#include <QString>
#include <QStringList>
#include <climits>

class QFile;

// Limits held before and while reading: none of them can be reached by a real workbook of this
// program's kinds, and together they bound the memory and time a hostile file can take.
struct WorkbookReadLimits {
    qint64 maxFileBytes = 64LL * 1024 * 1024;      // the .xlsx file itself
    qint64 maxEntryBytes = 256LL * 1024 * 1024;    // one unpacked part, as the archive declares it
    qint64 maxTotalBytes = 512LL * 1024 * 1024;    // all unpacked parts together
    int maxEntries = 10000;                        // parts in the archive
    int maxRows = 200000;                          // row number on a worksheet
    int maxColumns = 256;                          // column number on a worksheet
    int maxCellChars = 32767;                      // one cell's text (a spreadsheet's own cap)
    qint64 maxSharedChars = 48LL * 1024 * 1024;    // all shared strings together, in UTF-16 units
    int maxSharedStrings = 2000000;                // shared strings
    qint64 maxMarkupRun = 1024 * 1024;             // bytes of a part between two '<'
};

// What to read: the first `sheets` worksheets, and of each row the first `columns` cells (cells
// further right are checked as any other but not passed on).
struct WorkbookReadOptions {
    WorkbookReadLimits limits;
    int sheets = INT_MAX;
    int columns = INT_MAX;
};

// Receives the rows as they are read.
class WorkbookRowSink {
public:
    virtual ~WorkbookRowSink() = default;
    // The workbook holds `count` worksheets (before the first one is read).
    virtual void Book(int count) {}
    // Worksheet `index` (0-based, workbook order) begins.
    virtual void SheetStart(int index, const QString& name) = 0;
    // A row holding at least one cell with text: its 1-based number (rising within a worksheet)
    // and the texts of columns 1 .. n as stored ("" for a missing cell; the list ends at the last
    // cell with text among the columns passed on, so it may be empty).
    virtual void Row(int row, const QStringList& cells) = 0;
    // The worksheet ends; `lastRow` is the number of its last row holding a cell with text
    // (0 for an empty worksheet).
    virtual void SheetEnd(int lastRow) = 0;
    // How much of the parts to read has been read, 0..100.
    virtual void Progress(int percent) {}
};

// Why a workbook was refused: the reader's error number and a message (empty when it was read).
struct WorkbookReadError {
    int number = 0;
    QString message;
    bool ok() const { return message.isEmpty(); }
};

// The error number of a refused workbook (the check pass shows it in the program's error format).
constexpr int kWorkbookReadErrorNumber = 1004;

// Reads the workbook open in `file` (a regular file) into the sink. When refused, the sink may
// have received rows before the fault: they are not to be used.
WorkbookReadError ParseWorkbookRows(QFile& file, const WorkbookReadOptions& options, WorkbookRowSink& sink);
// The same for the file at path, opened without blocking (only a regular file is read).
WorkbookReadError ParseWorkbookFile(const QString& path, const WorkbookReadOptions& options, WorkbookRowSink& sink);

// Plain decimal text of a number: whole numbers without a fraction, no exponent, at most 15
// significant digits (as a spreadsheet shows a general number).
QString NumberCellText(double value);
