#include "maintenance/excel_import_command.h"

#include <QFileInfo>

#include "app/globals.h"
#include "app/messages.h"
#include "app/qt_edge.h"
#include "app/run_state.h"
#include "data/pylib.h"
#include "maintenance/excel_import.h"
#include "maintenance/excel_progress.h"
#include "maintenance/excel_export.h"
#include "maintenance/excel_read.h"
#include "maintenance/file_chooser.h"
#include "maintenance/frm_import_progress.h"
#include "maintenance/frm_skin_menu.h"
#include "ui/common/services.h"

namespace {

bool g_importRunning = false;

QString ImportWindowTitle(ExcelWorkbookKind kind)
{
    return kind == ExcelWorkbookKind::Full ? QStringLiteral("导入Excel") : QStringLiteral("导入Excel(私人)");
}

QString NoWorkbookReaderText()
{
    return QStringLiteral("创建Excel对像错误，") + QStringLiteral("\r\n") + QStringLiteral("请检查Excel是否安装！");
}

}  // namespace

QString ImportDialogTitle()
{
    return QStringLiteral("选择Excel文件");
}

QString ImportDialogFilter()
{
    return QStringLiteral("Excel文件(*.xlsx);;Excel文件(*.xls)");
}

qvui::FileDialogSetup ImportFileSetup()
{
    qvui::FileDialogSetup setup;
    setup.title = ImportDialogTitle();
    setup.filter = ImportDialogFilter();
    setup.kind = kWorkbookChooserKind;
    return setup;
}

QString OldWorkbookFormatText()
{
    return QStringLiteral("不能读取Excel 97-2003格式(xls)的文件，") + QStringLiteral("\r\n") +
           QStringLiteral("请在Excel中把它另存为xlsx格式后再导入!");
}

bool RunExcelImportItem(const QString& item, const Services& services, FileChooser& fullChooser,
                        FileChooser& privateChooser, const WorkbookReaderProcess& reader)
{
    ExcelWorkbookKind kind;
    if (item == QLatin1String("mnuManageImport") || item == QLatin1String("mnuAboutImport"))
        kind = ExcelWorkbookKind::Full;
    else if (item == QLatin1String("mnuAboutImportPer"))
        kind = ExcelWorkbookKind::Private;
    else
        return false;
    if (g_importRunning)
        return true;  // one import at a time
    // The full import writes the shared material, which a user of grade 0 may not change.
    if (kind == ExcelWorkbookKind::Full && g_UserGrade == 0)
        return true;
    if (g_ExcelVersion == QLatin1String("error")) {
        ShowProgramMessage(NoWorkbookReaderText());
        return true;
    }
    QWidget* main = services.dataHost ? services.dataHost->MainWindow() : nullptr;
    FileChooser& chooser = kind == ExcelWorkbookKind::Full ? fullChooser : privateChooser;
    const QString path = chooser.Choose(services.filePicker, main, ImportFileSetup());
    if (path.isEmpty())
        return true;
    if (QFileInfo(path).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0) {
        ShowProgramMessage(OldWorkbookFormatText());
        return true;
    }

    struct Running {
        Running() { g_importRunning = true; }
        ~Running() { g_importRunning = false; }
    } running;
    // A dialog is open: the main window neither hides at the screen edge nor rebuilds its bars.
    const SubWindowOpen subWindow(services.run);

    // Both passes read with the event loop running: the main window paints, and the modal
    // progress window shows the rows read and takes 取消, which ends the reader and leaves both
    // databases as they were.
    MainWindowProgress mainProgress(main);
    frmImportProgress window(services, ImportWindowTitle(kind), main);
    WorkbookReadControl control;
    QObject::connect(&window, &QDialog::rejected, &control, Guarded(&control, &WorkbookReadControl::Cancel));
    QObject::connect(&control, &WorkbookReadControl::rowsRead, &window, Guarded(&window, &frmImportProgress::SetRows));
    ShownProgress progress(mainProgress, window);
    progress.SetStatus(QStringLiteral("文件检查中..."));
    window.show();
    // The check pass reads the workbook row by row, keeping only the faults it reports; the bar
    // shows how much of the file has been read.
    ImportCheck check(kind, &progress, kImportReportLines + 1);
    const WorkbookReadError read = ReadWorkbookRows(path, ImportReadOptions(kind), check, reader, &control);
    progress.HideProgress();
    if (control.Cancelled() || !read.ok() || check.FaultCount() > 0) {
        window.hide();
        if (!control.Cancelled())
            ShowProgramMessage(read.ok() ? check.Report() : FormatErrorMessage(read.number, read.message));
        mainProgress.Rest();
        return true;
    }

    const ExcelImportContext context{PinyinOrEmpty(services.pinyin), g_UserName};
    const ExcelImportResult result =
        ImportWorkbookFile(kind, path, check.LastRows(), context, progress, reader, &control);
    window.hide();
    mainProgress.Rest();
    if (result.cancelled)
        return true;
    if (!result.ok())
        ShowProgramMessage(result.error);
    else if (result.complete)
        ShowProgramMessage(ImportCountMessage(kind, result.counts));
    return true;
}
