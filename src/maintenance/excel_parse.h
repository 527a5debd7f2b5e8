#pragma once
// Reading an .xlsx workbook row by row, in this process: the zip archive's parts unpacked as they
// are read, the package's relationships followed as the package rules give them (a target
// relative to its part's folder, or absolute from the package root), the shared strings, and
// each worksheet streamed into a sink one row at a time. Memory holds the shared strings and one
// row, never a whole worksheet. Nothing here can end the process on a malformed file: every size,
// offset and index is checked, and a fault refuses the workbook with a message.
//
// Cell text: the value converted to text, as stored in the file (not trimmed):
// - strings (shared or inline, rich-text runs joined, phonetic runs left out) as they are, with
//   the format's escapes of characters XML cannot carry decoded (DecodeCellEscapes);
// - numbers (dates and times are numbers with a date format) as a spreadsheet shows them in its
//   General format, to 15 significant digits (NumberCellText: "7", "3.5", "-3",
//   "1.23456789012346E+17");
// - truth values "TRUE" / "FALSE";
// - formulas by their stored result (a formula without a stored result reads as "");
// - a cell holding an error value ("#DIV/0!", ...) refuses the whole workbook, naming the
//   worksheet and the row.
// Text that is not well-formed XML, not valid in its encoding, or holds a character XML does not
// allow (NUL, other C0 controls than tab, LF and CR) refuses the workbook; in a worksheet or in a
// shared string a cell uses, the message names the worksheet and the row, and the XML parser's
// fault in Chinese (XmlFaultText).
// An element with more attributes than kMaxXmlAttributes refuses the workbook before the XML
// parser sees it (the parser's handling of one element grows with the square of its attributes).
#include <QString>
#include <QStringList>
#include <climits>

class QFile;

// Limits held before and while reading: the rows and columns are the workbook format's own (the
// program's export writes up to its 1,048,576 rows a sheet); together they bound the memory and
// time a hostile file can take.
struct WorkbookReadLimits {
    qint64 maxFileBytes = 64LL * 1024 * 1024;      // the .xlsx file itself
    qint64 maxEntryBytes = 256LL * 1024 * 1024;    // one unpacked part, as the archive declares it
    qint64 maxTotalBytes = 512LL * 1024 * 1024;    // all unpacked parts together
    int maxEntries = 10000;                        // parts in the archive
    int maxRows = 1048576;                         // row number on a worksheet (the format's own)
    int maxColumns = 256;                          // column number on a worksheet
    int maxCellChars = 32767;                      // one cell's text (a spreadsheet's own cap)
    qint64 maxSharedChars = 48LL * 1024 * 1024;    // all shared strings together, in UTF-16 units
    int maxSharedStrings = 8 * 1024 * 1024;        // shared strings: twice the cells of four full columns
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
    // Whether the sink takes more rows now. A sink that stores its rows aside says no while it is
    // behind: a reader that can wait (ReadWorkbookRows) then holds its records back a moment.
    virtual bool Ready() const { return true; }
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

// The text of a number: rounded to 15 significant digits (a spreadsheet keeps no more), trailing
// zeros of the fraction dropped, whole numbers without a point. Plain decimal form when the
// rounded number's decimal exponent lies in kPlainNumberMinExponent .. kPlainNumberMaxExponent
// (1E-9 <= |value| < 1E+15); outside it the
// exponent form of a spreadsheet's General format: the digits as "d.ddd", "E", the sign and at
// least two exponent digits. Examples: 42, -3, 0.3 (from 0.30000000000000004), 0.0000001 (1E-7),
// 123456789012345, 1E+15, 1.23456789012346E+17, 1.23456789012346E+21, 1.5E-10,
// 4.94065645841247E-324.
constexpr int kPlainNumberMinExponent = -9;
constexpr int kPlainNumberMaxExponent = 14;
QString NumberCellText(double value);

// Decodes the workbook format's escapes in text[from ..]: "_xHHHH_" (four hexadecimal digits)
// stands for the UTF-16 code unit HHHH, which is how writers store characters XML cannot carry
// (control characters, CR, U+FFFE, U+FFFF); "_x005F_" is a literal "_", so "_x005F_x0041_" reads
// as "_x0041_". A high and a low surrogate escape in a row make one character. An escape of NUL
// or of half a surrogate pair stands for nothing a text may hold and is kept as its letters.
void DecodeCellEscapes(QString& text, qsizetype from = 0);

// The XML parser's fault text (Qt's, in English) in Chinese; a text this does not know keeps the
// parser's words after a Chinese lead-in.
QString XmlFaultText(const QString& parserText);

// The most attributes one element of a part may carry: far more than any workbook writer puts on
// one element (a worksheet's root with its namespace declarations has about a dozen).
constexpr int kMaxXmlAttributes = 256;
