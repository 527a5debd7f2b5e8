// A failed file operation as the user reads it on each road that works on a file the user chose:
// the backup and the restore of the About menu, the Excel export and the Excel import, each run
// from its menu item with the chooser answered. One cause gives one message whatever the road:
// the same number and the same text, naming the file chosen, never a file the program writes in
// its place, and nothing is left behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>
#include <cerrno>

#include "app/file_error_text.h"
#include "app/globals.h"
#include "app/messages.h"
#include "app/system_hooks.h"
#include "catalogue/catalogue.h"
#include "data/database.h"
#include "maintenance/excel_export.h"
#include "maintenance/excel_import_command.h"
#include "maintenance/file_chooser.h"
#include "maintenance/frm_skin_menu.h"
#include "menu_command_fakes.h"
#include "qstring_print.h"
#include "scratch_disk.h"
#include "test_services.h"
#include "test_support.h"
#include "stand_in_main_window.h"

namespace {

enum class Road {
    Backup,
    Restore,
    Export,
    Import
};

struct RoadItem {
    Road road;
    const char* item;    // the menu item that runs it
    const char* suffix;  // of the file chosen
    bool writes;         // the road writes the file chosen (else it reads it)
};

constexpr RoadItem kRoads[] = {
    {Road::Backup, "mnuAboutBackupPer", ".bak", true},
    {Road::Restore, "mnuAboutRestorePer", ".bak", false},
    {Road::Export, "mnuAboutExportPer", ".xlsx", true},
    {Road::Import, "mnuAboutImportPer", ".xlsx", false},
};

class FileErrors : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureDatabases();
        ts.dataHost.main = &main.window;
        ts.config.SetText(SettingKey::BackupInitPathPer, QString());
        g_ExcelVersion = QStringLiteral("1.1.5");
        g_UserGrade = 1;
        SetEndProgramHandler([this](int code) { ends << code; });
        ASSERT_TRUE(QDir().mkpath(folder.file("files")));
        folder.write("files/plain", "x");
    }
    void TearDown() override
    {
        SetEndProgramHandler({});
        TheCatalogue().Reset();
    }

    // Runs the road from its menu item on the file the user chooses; the messages it shows.
    QStringList Run(Road road, const QString& chosen)
    {
        const RoadItem& r = kRoads[int(road)];
        ts.filePicker.chosen = chosen;
        ts.messages.messages.clear();
        if (road == Road::Restore)
            ts.messages.answer(QStringLiteral("yes"));  // 您确认要用备份文件恢复数据吗?
        switch (road) {
        case Road::Backup:
        case Road::Restore: EXPECT_TRUE(form.RunItem(r.item)); break;
        case Road::Export: EXPECT_TRUE(RunExcelExportItem(r.item, ts.services)); break;
        case Road::Import: EXPECT_TRUE(RunExcelImportItem(r.item, ts.services, fullChooser, privateChooser)); break;
        }
        return ts.messages.messages;
    }
    // The one message of the cause `error` on the file chosen.
    static QString Said(int error, const QString& chosen)
    {
        return FormatErrorMessage(FileErrorNumber(error), FileErrorDescription(error, chosen));
    }
    // The files in a folder, hidden ones included (what a failed write may have left).
    static QStringList FilesIn(const QString& path)
    {
        return QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    StandInMainWindow main;
    RecordingMenuHost host;
    frmSkinMenu form{ts.services, &host};
    FileChooser fullChooser, privateChooser;
    QList<int> ends;
};

// The causes a folder of files can make, on each of the four roads.
TEST_F(FileErrors, EachCauseReadsAsOneMessageOnEveryRoad)
{
    const QString files = folder.file("files");
    ASSERT_TRUE(QDir(files).mkdir(QStringLiteral("taken.bak")));
    ASSERT_TRUE(QDir(files).mkdir(QStringLiteral("taken.xlsx")));
    struct Cause {
        const char* what;
        QString (*chosen)(const QString& files, const RoadItem& road);
        int error;
    };
    const Cause causes[] = {
        {"missing: a folder to write into, a file to read",
         [](const QString& f, const RoadItem& r) {
             return r.writes ? f + "/missing/x" + r.suffix : f + "/none" + r.suffix;
         },
         ENOENT},
        {"a file where a folder should be",
         [](const QString& f, const RoadItem& r) { return f + "/plain/x" + r.suffix; }, ENOTDIR},
        {"a folder where the file should be",
         [](const QString& f, const RoadItem& r) { return f + "/taken" + r.suffix; }, EISDIR},
        {"a name longer than the system allows",
         [](const QString& f, const RoadItem& r) { return f + "/" + QString(300, 'n') + r.suffix; }, ENAMETOOLONG},
    };
    for (const Cause& cause : causes) {
        for (const RoadItem& road : kRoads) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(cause.what, road.item).toStdString());
            const QString chosen = cause.chosen(files, road);
            const QStringList before = FilesIn(files);
            EXPECT_EQ(Run(road.road, chosen), QStringList{Said(cause.error, chosen)});
            EXPECT_EQ(FilesIn(files), before) << "nothing left behind";
        }
    }
    EXPECT_TRUE(ends.isEmpty()) << "no restore went through";
}

// A full disk and a read-only disk under the file chosen, on the two roads that write it.
TEST_F(FileErrors, AFullOrReadOnlyDiskReadsAsOneMessageOnEveryRoadThatWrites)
{
    const struct {
        const char* what;
        qvtest::ScratchDisk::State state;
        int error;
    } disks[] = {
        {"a full disk", qvtest::ScratchDisk::State::Full, ENOSPC},
        {"a read-only disk", qvtest::ScratchDisk::State::ReadOnly, EROFS},
    };
    for (const auto& d : disks) {
        const QString at = folder.file(QStringLiteral("disk%1").arg(int(d.state)));
        const qvtest::ScratchDisk disk(at, d.state);
        if (!disk.mounted())
            GTEST_SKIP() << "needs a file system of its own (a mount namespace)";
        for (const RoadItem& road : kRoads) {
            if (!road.writes)
                continue;
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(d.what, road.item).toStdString());
            const QString chosen = at + "/x" + road.suffix;
            const QStringList before = FilesIn(at);
            EXPECT_EQ(Run(road.road, chosen), QStringList{Said(d.error, chosen)});
            EXPECT_EQ(FilesIn(at), before) << "nothing left behind";
        }
    }
}

}  // namespace
