#pragma once
// frmImportProgress: the window the Excel import shows while it reads a workbook (both passes).
// It carries the dialog frame of the other dialogs (skin, logo, title "导入Excel" or
// "导入Excel(私人)", close image), the work under way (lblWork: "文件检查中..." or the worksheet
// being imported), the rows read so far (lblRows: "已读取N行") and the button btnCancel "取消".
//
// It is application-modal, so nothing else changes the material while the import runs; the
// import keeps the event loop running, so the program's windows paint meanwhile. 取消, Esc, the
// close image and the window manager's close all reject the window: the import ends its reader
// and leaves both databases as they were. Once the import stores for good (BeginSaving) it can
// no longer be undone: the window says so (lblWork "数据保存中..."), 取消 and the close are off
// and the window stays until the import hides it.
//
// The Excel export shows the same window (titled "导出到Excel" or "导出Excel(私人)"): the worksheet
// being written and the records read so far; 取消 ends the export and leaves no file.
#include <QDialog>

#include "ui/common/services.h"
#include "controls/dialog_frame.h"
#include "maintenance/excel_progress.h"

class QLabel;
class XPCmdButton;

class frmImportProgress : public PlacedDialog<QDialog> {
    Q_OBJECT
public:
    // parent: the main window (the owner), or null.
    frmImportProgress(const Services& services, const QString& title, QWidget* parent = nullptr);

    void SetWork(const QString& text);
    void SetRows(qint64 rows);
    // The import commits what it stored: from now on nothing rejects the window.
    void BeginSaving();
    static QString RowsText(qint64 rows);
    static QString SavingText();

private:
    QLabel* m_work = nullptr;
    QLabel* m_rows = nullptr;
    XPCmdButton* m_cancel = nullptr;
};

// The progress of an import or an export on the main window's bar and label, its work also in the
// progress window.
class ShownProgress : public ExcelProgress {
public:
    ShownProgress(MainWindowProgress& main, frmImportProgress& window) : m_main(main), m_window(window) {}
    void SetStatus(const QString& text) override
    {
        m_main.SetStatus(text);
        m_window.SetWork(text);
    }
    void ShowProgress(int percent) override { m_main.ShowProgress(percent); }
    void HideProgress() override { m_main.HideProgress(); }
    void BeginSaving() override { m_window.BeginSaving(); }

private:
    MainWindowProgress& m_main;
    frmImportProgress& m_window;
};
