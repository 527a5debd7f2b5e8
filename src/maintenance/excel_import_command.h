#pragma once
// The Excel import items of the menu form: the full import (mnuManageImport "从Excel导入" and
// mnuAboutImport "导入Excel", the same command) into both databases, and the private import
// (mnuAboutImportPer "导入Excel(私人)") into the private database.
//
// The command asks for the workbook through the menu form's chooser of its variant (CDialogImport,
// CDialogImportPer), reads it once, checks every row and reports the faults (nothing is stored
// then), or imports it and reports the rows added. The workbook is only read. While it runs the
// main window's status label and progress bar show its work; they are at rest again on every
// way out. The full import writes shared material, so it is refused to a user of grade 0.
//
// While the workbook is read (both passes) the program's windows keep painting: the modal
// progress window frmImportProgress shows the work and the rows read so far, and its 取消 ends
// the reading program and leaves both databases as they were (no message follows). Once the rows
// are committed the import can no longer be undone: the window says that it saves, takes no
// 取消 or close and stays modal until both commits have ended, and the message then tells what
// was stored.
#include <QString>

#include "maintenance/excel_read.h"
#include "ui/common/file_pickers.h"

class FileChooser;
struct Services;

// Runs the import of `item` and returns true; false for any other item. `reader` is how the
// workbook's reading program runs (the program's own beside the executable by default).
bool RunExcelImportItem(const QString& item, const Services& services, FileChooser& fullChooser,
                        FileChooser& privateChooser, const WorkbookReaderProcess& reader = {});

// The texts of the command.
QString ImportDialogTitle();      // the file dialog's title
QString ImportDialogFilter();     // the file dialog's filter
// How the file dialog opens: to open a workbook, in the folder of the last workbook imported or
// exported while the program runs.
qvui::FileDialogSetup ImportFileSetup();
QString OldWorkbookFormatText();  // the message for a workbook in the old binary format (.xls)
