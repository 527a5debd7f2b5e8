#pragma once
// The Excel export: the full workbook (mnuManageExport, "导出到Excel") or the private workbook
// (mnuAboutExportPer, "导出Excel(私人)") written with libxlsxwriter into a file the user names.
//
// - Every data cell is written as a string, so a text such as "=1+1" or "007" arrives as that
//   text in every column (never as a formula or a number).
// - The databases are read in short parts by id, each a read of its own, so that the export
//   never holds a file long enough to refuse another workstation's write; a worksheet holds the
//   rows whose keys its first reads found and that were still there when their part was read.
// - The file is written under a temporary name in the chosen folder and renamed when complete;
//   a failure leaves neither a partial file nor the temporary one.
// - A text longer than a cell holds (its escapes included) is cut to the limit and named in a
//   message after the export.
// - The export only reads the databases, on connections of its own: it may run on any thread.
// - The menu command runs it on a thread of its own while the window's thread answers, showing
//   its progress in frmImportProgress; 取消 ends it and leaves no file.
#include <QDateTime>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>

#include "maintenance/excel_layout.h"
#include "ui/common/file_pickers.h"

class ExcelProgress;
class QWidget;
struct Services;

// The most characters (UTF-16 code units) a workbook cell holds.
constexpr int kExcelCellMaxChars = 32767;

// A cell whose text was cut to kExcelCellMaxChars.
struct ExcelCutCell {
    QString sheet;
    int row = 0;     // workbook row (2 for the first record)
    int column = 0;  // 1-based
};

struct ExcelExportResult {
    QString error;  // "" on success, else the message in the program's error format
    QList<ExcelCutCell> cut;
    bool cancelled = false;  // ended by ExcelExportControl::cancelled: no file, no message
    bool ok() const { return error.isEmpty() && !cancelled; }
};

// Watches an export from another thread: the records written so far of the sheet being written
// (0 again as each sheet begins, before its name is shown), and a way to end it.
struct ExcelExportControl {
    std::atomic<bool> cancelled{false};
    std::atomic<qint64> rows{0};
};

// The database files an export reads and how long it waits for another workstation's lock, as
// they are named when it is made (on the window's thread: the export itself may run on another).
struct ExcelExportFiles {
    ExcelExportFiles();
    QString shared;
    QString personal;
    int busyMs = 0;
};

// Writes the workbook of `kind` to `path` on the calling thread, showing the sheet names and the
// progress on `progress` (the bar is hidden again on every way out; the status is the caller's to
// restore). With a control it counts its records there and ends, leaving no file, once it is
// cancelled.
ExcelExportResult ExportExcelWorkbook(ExcelWorkbookKind kind, const QString& path, ListOrder order,
                                      ExcelProgress& progress, ExcelExportControl* control = nullptr,
                                      const ExcelExportFiles& files = {});

// That export on a thread of its own while this thread handles its events: `progress` and
// `rowsShown` (the records of the current sheet written so far) are told on this thread, a few times a second.
// Returns when the export has ended.
ExcelExportResult ExportExcelWorkbookAside(ExcelWorkbookKind kind, const QString& path, ListOrder order,
                                           ExcelProgress& progress, ExcelExportControl& control,
                                           const std::function<void(qint64)>& rowsShown = {});

// The message naming the cells that were cut ("" when none was): why, then one line per cell.
QString CutCellsMessage(const QList<ExcelCutCell>& cut);

// The file name the save dialog proposes: a name with the date and time and ".xlsx".
QString ProposedExportFileName(ExcelWorkbookKind kind, const QDateTime& now);

// The kind the Excel export's and import's choosers share: each opens in the folder the last of
// them chose a workbook in.
inline const QString kWorkbookChooserKind = QStringLiteral("workbook");

// How the save dialog opens: titled `title`, proposing `fileName` (ProposedExportFileName)
// in the folder of the last workbook imported or exported while the program runs, at first in
// `startFolder`; a name typed without a suffix gets ".xlsx".
qvui::FileDialogSetup ExportFileSetup(const QString& title, const QString& startFolder, const QString& fileName);

// The export items of the menu form: runs the export of `item` ("mnuManageExport" or
// "mnuAboutExportPer") and returns true; false for any other item. The file is asked for first,
// through the program's file picker (ExportFileSetup); after a successful export the file is
// opened with the desktop's default program, or a message says where it is. Errors are shown in
// the program's error format; progress and the status label are at rest again afterwards.
bool RunExcelExportItem(const QString& item, const Services& services);
