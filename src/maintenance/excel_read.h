#pragma once
// Reading an .xlsx workbook for the program. The workbook is read by a separate reading program
// (quorvel-xlsx-reader, beside the executable) with limits on its memory, processor time and
// wall-clock time; its rows come back over a pipe into a sink, one at a time. Whatever a file
// does to the reader (a fault, a crash, a stall, exhausted memory), the program only sees the
// read fail with the message "无法读取Excel文件". The file is opened here, without blocking:
// only a regular file is read. The cell texts are those of excel_parse.h.
//
// The program never blocks on the reader: while a read waits for its records, the program's
// events run (its windows paint, its timers fire, a click on a progress window's 取消 is taken),
// and the records are taken a slice of time per turn of the event loop. The program reads the
// pipe only while few records wait, so memory stays bounded and a fast reader waits on the pipe.
// A caller that runs a read from an event handler must keep the rest of the program from starting
// another piece of work meanwhile (the import shows a modal window).
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "maintenance/excel_parse.h"

// How the reading program runs.
struct WorkbookReaderProcess {
    QString program;                           // "" : quorvel-xlsx-reader beside the executable
    int timeoutMs = 180000;                    // the whole read, from start to the last record
    qint64 memoryBytes = 256LL * 1024 * 1024;  // address space (not set in sanitizer builds)
    int cpuSeconds = 120;
};

// The reading program's path when none is given.
QString DefaultWorkbookReaderProgram();

// The message of a workbook the reader could not read to its end.
QString WorkbookUnreadableText();

// The message of a read ended by WorkbookReadControl::Cancel (not shown: the user ended it).
QString WorkbookReadCancelledText();

// Watches reads from outside while they run: how many rows have come, and a way to end them.
class WorkbookReadControl : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Ends the read under way (and any later read given this control) as soon as the event loop
    // takes the call: the reading program is ended and the read returns cancelled.
    void Cancel();
    bool Cancelled() const { return m_cancelled; }
    // The rows the read under way has passed through (the last row numbers of its finished
    // worksheets and the number of the row it is at); 0 when a read starts.
    qint64 RowsRead() const { return m_rows; }
    void SetRowsRead(qint64 rows);

signals:
    // RowsRead changed: at most once for each batch of records taken.
    void rowsRead(qint64 rows);
    void cancelRequested();

private:
    bool m_cancelled = false;
    qint64 m_rows = 0;
};

// Reads the workbook at path into the sink through the reading program. The sink's exceptions
// pass through (the reading program is ended then). With a control, the read reports its rows to
// it and ends when it is cancelled (WorkbookReadCancelledText; the sink may have received rows).
WorkbookReadError ReadWorkbookRows(const QString& path, const WorkbookReadOptions& options, WorkbookRowSink& sink,
                                   const WorkbookReaderProcess& process = {}, WorkbookReadControl* control = nullptr);

// ---- a whole workbook in memory (small workbooks, tests) ---------------------------------------

// One worksheet: its name and its rows. rows[i] holds the cells of workbook row i + 1, cells[j]
// the cell of column j + 1 ("" for an empty cell). Rows run up to the last row holding a cell
// with text; a row's list runs up to its last cell holding text.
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

// Reads every worksheet of the workbook at path into cell texts, through the reading program.
WorkbookReadResult ReadWorkbookTexts(const QString& path, const WorkbookReadLimits& limits = {},
                                     const WorkbookReaderProcess& process = {});
// The same read in this process (no reading program; for tests of the reader itself).
WorkbookReadResult ParseWorkbookTexts(const QString& path, const WorkbookReadLimits& limits = {});
