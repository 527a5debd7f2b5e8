// Imports one row of each worksheet of the full workbook into the databases of the program folder
// it is given, and ends itself with SIGKILL just before the Nth step that changes a file (a write,
// a sync, a truncation or a deletion) once the commit has begun; with 0 it kills nothing. It
// prints how many such steps the commit made. For the tests of an import killed in its commit.
#include <QCoreApplication>
#include <QStringList>
#include <atomic>
#include <csignal>
#include <cstdio>

#include "app/paths.h"
#include "data/pylib.h"
#include "file_steps.h"
#include "maintenance/excel_import.h"
#include "maintenance/excel_progress.h"

namespace {

std::atomic<bool> g_armed{false};
std::atomic<int> g_steps{0};
int g_killAt = 0;

void Step()
{
    if (g_armed && ++g_steps == g_killAt)
        std::raise(SIGKILL);
}

struct ArmingProgress : ExcelProgress {
    void SetStatus(const QString&) override {}
    void ShowProgress(int) override {}
    void HideProgress() override {}
    void BeginSaving() override { g_armed = true; }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    g_killAt = QByteArray(argv[2]).toInt();
    qvtest::InstallFileSteps(Step);
    const QList<QStringList> rows{{"title", "text", "small", "big"}, {"affair", "text", "http://a"},
                                  {"courier", "http://c"},           {"phrase", "kind"},
                                  {"tool", "/bin/tool", "about", "kind"}, {"mine", "text", "kind"}};
    WorkbookTexts book;
    for (const QStringList& row : rows) {
        SheetTexts sheet;
        sheet.rows << QStringList{"header"} << row;
        book.sheets << sheet;
    }
    clsPYLib pinyin;
    ArmingProgress progress;
    const ExcelImportResult result = ImportWorkbookTexts(ExcelWorkbookKind::Full, book, {pinyin, "alice"}, progress);
    std::printf("%d\n", g_steps.load());
    if (!result.ok())
        std::fprintf(stderr, "%s\n", result.error.toLocal8Bit().constData());
    return result.ok() ? 0 : 1;
}
