// The About menu's backup, restore and compaction items through the menu form, on real database
// files in a temporary program folder, with the file picker and the boxes answered by fakes; and
// the compaction windows themselves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <new>

#include "app/globals.h"
#include "app/system_hooks.h"
#include "catalogue/catalogue.h"
#include "controls/dialog_frame.h"
#include "controls/xbutton.h"
#include "data/backup.h"
#include "data/database.h"
#include "data/pylib.h"
#include "maintenance/backup_commands.h"
#include "maintenance/excel_export.h"
#include "maintenance/excel_import.h"
#include "maintenance/excel_progress.h"
#include "maintenance/frm_compact.h"
#include "maintenance/frm_skin_menu.h"
#include "menu_command_fakes.h"
#include "qstring_print.h"
#include "test_services.h"
#include "test_support.h"
#include "../data/backup_fixture.h"
#include "db_settings.h"
#include "lock_until_loop_turns.h"
#include "test_wait.h"

namespace {

class BackupCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ts.config.SetText(SettingKey::BackupInitPath, QString());
        ts.config.SetText(SettingKey::BackupInitPathPer, QString());
        g_UserGrade = 1;
        EnsureDatabases();
        qvtest::AddKnowledgeRows(SharedDbPath(), "k", 20, 4, 40000);
        SetEndProgramHandler([this](int code) { ends << code; });
    }
    void TearDown() override
    {
        SetEndProgramHandler({});
        TheCatalogue().Reset();
    }
    // Runs the item as a choice in the About menu does.
    void Run(const QString& item) { EXPECT_TRUE(form.RunItem(item)) << item.toStdString(); }
    qvtest::FakeFilePicker& picker() { return ts.filePicker; }
    qvui::RecordedMessageBoxes& boxes() { return ts.messages; }

    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    RecordingMenuHost host;
    frmSkinMenu form{ts.services, &host};
    QList<int> ends;
};

TEST_F(BackupCommandsTest, ChoosersOpenAsTheSettingsSayAndACancelDoesNothing)
{
    const QString backupFolder = folder.file("backup");
    const QString other = folder.file("elsewhere");
    QDir().mkpath(other);
    struct Case {
        const char* item;
        QString setting;       // BackupInitPath / BackupInitPathPer
        bool save;
        QString startFolder;   // what the chooser starts in
        bool makesBackupFolder;
    };
    const Case cases[] = {
        {"mnuAboutRestore", "", false, folder.file("backup/"), false},
        {"mnuAboutRestorePer", "", false, folder.file("pbackup/"), false},
        {"mnuAboutBackup", "", true, folder.file("backup/"), true},
        {"mnuAboutBackupPer", "", true, folder.file("pbackup/"), true},
        {"mnuAboutBackup", other, true, other, false},
        {"mnuAboutRestorePer", other, false, other, false},
        {"mnuAboutBackup", folder.file("missing"), true, "", false},
        {"mnuAboutRestore", folder.file("missing"), false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.setting.toStdString());
        QDir(folder.file("backup")).removeRecursively();
        QDir(folder.file("pbackup")).removeRecursively();
        ts.config.SetText(SettingKey::BackupInitPath, c.setting);
        ts.config.SetText(SettingKey::BackupInitPathPer, c.setting);
        picker().setups.clear();
        Run(c.item);
        ASSERT_EQ(picker().setups.size(), 1);
        const qvui::FileDialogSetup& s = picker().setups[0];
        EXPECT_EQ(s.save, c.save);
        EXPECT_EQ(s.startFolder, c.startFolder);
        const bool personal = QString(c.item).endsWith("Per");
        if (c.save) {
            EXPECT_EQ(s.title, "选择文件保存位置");
            EXPECT_EQ(s.filter, "备份文件(*.bak)");
            EXPECT_TRUE(QRegularExpression(personal ? "^personal\\d{14}$" : "^Corvix\\d{14}$").match(s.fileName).hasMatch())
                << s.fileName.toStdString();
        } else {
            EXPECT_EQ(s.title, "选择备份文件");
            EXPECT_EQ(s.filter, "备份文件(*.bak);;所有文件(*.*) (*)");
            EXPECT_EQ(s.fileName, "");
        }
        EXPECT_EQ(QFileInfo(folder.file(personal ? "pbackup" : "backup")).isDir(), c.makesBackupFolder);
    }
    EXPECT_TRUE(boxes().messages.isEmpty());
    EXPECT_TRUE(boxes().questions.isEmpty());
    EXPECT_TRUE(ends.isEmpty());
}

TEST_F(BackupCommandsTest, BackupCopiesTheFileOfTheDatabaseFolderAndAddsTheSuffix)
{
    // A second shared database in another folder, with rows of its own.
    const QString otherFolder = folder.file("data");
    QDir().mkpath(otherFolder);
    BackupDatabase(DbKind::Shared, otherFolder + "/corvix.dll");
    qvtest::AddKnowledgeRows(otherFolder + "/corvix.dll", "other", 3, 0, 0);
    const QByteArray inProgram = qvtest::RowsDigest(folder.file("corvix.dll"), DbKind::Shared);
    const QByteArray inOther = qvtest::RowsDigest(otherFolder + "/corvix.dll", DbKind::Shared);
    const QByteArray personal = qvtest::RowsDigest(folder.file("personal.dll"), DbKind::Personal);
    struct Case {
        const char* item;
        QString databasePath;
        QString chosen;
        QString written;
        QByteArray rows;
    };
    const Case cases[] = {
        {"mnuAboutBackup", "", "a/Corvix20190704153012", "a/Corvix20190704153012.bak", inProgram},
        {"mnuAboutBackup", otherFolder, "a/b2.bak", "a/b2.bak", inOther},
        {"mnuAboutBackup", otherFolder + "/", "a/b3.old", "a/b3.old", inOther},
        {"mnuAboutBackupPer", otherFolder, "a/p", "a/p.bak", personal},
    };
    QDir().mkpath(folder.file("a"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        SetSharedDbFolder(c.databasePath);
        picker().chosen = folder.file(c.chosen);
        boxes().messages.clear();
        Run(c.item);
        EXPECT_EQ(boxes().messages, QStringList{"备份成功!"});
        EXPECT_EQ(qvtest::RowsDigest(folder.file(c.written), DbKind(QString(c.item).endsWith("Per"))), c.rows);
    }
    EXPECT_EQ(form.CDialogBackup.FileName(), folder.file("a/b3.old"));
    EXPECT_EQ(form.CDialogBackupPer.FileName(), folder.file("a/p"));

    // A failure is reported in the error format, and the program goes on.
    picker().chosen = folder.file("no such folder/x.bak");
    boxes().messages.clear();
    Run("mnuAboutBackup");
    ASSERT_EQ(boxes().messages.size(), 1);
    EXPECT_TRUE(boxes().messages[0].startsWith("错误号为：")) << boxes().messages[0].toStdString();
    EXPECT_TRUE(ends.isEmpty());
}

TEST_F(BackupCommandsTest, SharedItemsAreRefusedForGradeZeroAndPrivateOnesRun)
{
    g_UserGrade = 0;
    for (const char* item : {"mnuAboutBackup", "mnuAboutRestore", "mnuAboutCompact"}) {
        SCOPED_TRACE(item);
        boxes().messages.clear();
        Run(item);
        EXPECT_EQ(boxes().messages, QStringList{NoRightText()});
    }
    EXPECT_TRUE(picker().setups.isEmpty());
    EXPECT_TRUE(boxes().questions.isEmpty());
    picker().chosen = folder.file("p.bak");
    boxes().messages.clear();
    Run("mnuAboutBackupPer");
    EXPECT_EQ(boxes().messages, QStringList{"备份成功!"});

    // The private backup may not be written over the shared file, however its name is spelt.
    const QByteArray shared = qvtest::RowsDigest(SharedDbPath(), DbKind::Shared);
    for (const QString& name : {folder.file("corvix.dll"), folder.path() + "/./corvix.dll"}) {
        SCOPED_TRACE(name.toStdString());
        picker().chosen = name;
        boxes().messages.clear();
        Run("mnuAboutBackupPer");
        ASSERT_EQ(boxes().messages.size(), 1);
        EXPECT_TRUE(boxes().messages[0].startsWith("错误号为：")) << boxes().messages[0].toStdString();
        EXPECT_TRUE(boxes().messages[0].contains("不能备份到正在使用的数据库文件！")) << boxes().messages[0].toStdString();
        EXPECT_EQ(qvtest::RowsDigest(SharedDbPath(), DbKind::Shared), shared);
    }
    EXPECT_TRUE(ends.isEmpty());
}

TEST_F(BackupCommandsTest, RestoreAsksThenReplacesTheRowsAndEndsTheProgram)
{
    const QString source = folder.file("source.bak");
    BackupDatabase(DbKind::Shared, source);
    ExecuteSharedSql("delete from knowledge where id > ?", {3});
    const QByteArray changed = qvtest::RowsDigest(SharedDbPath(), DbKind::Shared);
    auto knowledgeRows = [] {
        return TheCatalogue().Snapshot({CatalogueTable::Knowledge})->table(CatalogueTable::Knowledge).size();
    };
    EXPECT_EQ(knowledgeRows(), 3u);
    picker().chosen = source;

    // "no": nothing changes.
    Run("mnuAboutRestore");
    EXPECT_EQ(boxes().questions, QStringList{"您确认要用备份文件恢复数据吗?\r\n当前数据将被替换！"});
    EXPECT_EQ(qvtest::RowsDigest(SharedDbPath(), DbKind::Shared), changed);
    EXPECT_TRUE(boxes().messages.isEmpty());

    // A file that is no backup: refused in the error format, the program goes on.
    folder.write("text.bak", "not a database");
    picker().chosen = folder.file("text.bak");
    boxes().answer("yes");
    Run("mnuAboutRestore");
    ASSERT_EQ(boxes().messages.size(), 1);
    EXPECT_TRUE(boxes().messages[0].startsWith("错误号为：26\r\n错误描述为：")) << boxes().messages[0].toStdString();
    EXPECT_TRUE(ends.isEmpty());

    picker().chosen = source;
    boxes().answer("yes");
    boxes().messages.clear();
    Run("mnuAboutRestore");
    EXPECT_EQ(qvtest::RowsDigest(SharedDbPath(), DbKind::Shared), qvtest::RowsDigest(source, DbKind::Shared));
    EXPECT_EQ(knowledgeRows(), 20u);
    ASSERT_EQ(boxes().messages.size(), 1);
    const QStringList lines = boxes().messages[0].split("\r\n");
    EXPECT_EQ(lines.value(0), "恢复成功,请重新启动软件!");
    const QString safety = lines.value(1).section("：", 1);
    EXPECT_TRUE(safety.startsWith(folder.file("backup/Corvix-before-restore-"))) << safety.toStdString();
    EXPECT_EQ(qvtest::RowsDigest(safety, DbKind::Shared), changed);
    EXPECT_EQ(ends, QList<int>{0});
}

// The restore copies aside while the window's thread goes on: a timer of this thread fires while
// the restore waits for another workstation's lock on the live file, and lets it go; the restore
// then ends as before. Run on this thread, it would wait out the lock and fail.
TEST_F(BackupCommandsTest, TheRestoreCopiesAsideWhileTheWindowsThreadTurns)
{
    const QString source = folder.file("source.bak");
    BackupDatabase(DbKind::Shared, source);
    ExecuteSharedSql("delete from knowledge where id > ?", {3});
    picker().chosen = source;
    boxes().answer("yes");
    qvtest::LockUntilLoopTurns lock;
    ASSERT_TRUE(lock.locked());
    Run("mnuAboutRestore");
    EXPECT_TRUE(lock.released());
    EXPECT_EQ(qvtest::RowsDigest(SharedDbPath(), DbKind::Shared), qvtest::RowsDigest(source, DbKind::Shared));
    ASSERT_EQ(boxes().messages.size(), 1);
    EXPECT_TRUE(boxes().messages[0].startsWith("恢复成功")) << boxes().messages[0].toStdString();
    EXPECT_EQ(ends, QList<int>{0});
}

// The backup copies aside as well: a timer of the window's thread lets another workstation's lock
// go while the backup waits for it, and the backup is then made. Run on this thread, it would
// wait out the lock and fail.
TEST_F(BackupCommandsTest, TheBackupCopiesAsideWhileTheWindowsThreadTurns)
{
    picker().chosen = folder.file("aside.bak");
    qvtest::LockUntilLoopTurns lock;
    ASSERT_TRUE(lock.locked());
    Run("mnuAboutBackup");
    EXPECT_TRUE(lock.released());
    EXPECT_EQ(boxes().messages, QStringList{"备份成功!"});
    EXPECT_EQ(qvtest::RowsDigest(folder.file("aside.bak"), DbKind::Shared),
              qvtest::RowsDigest(SharedDbPath(), DbKind::Shared));
}

// Opens the compaction window the command shows and clicks its prompt, from inside its modal loop.
void ClickPromptOfModalWindow(QString* name)
{
    QTimer::singleShot(0, [name] {
        auto* w = qobject_cast<frmCompact*>(QApplication::activeModalWidget());
        if (!w)
            return;
        *name = w->objectName();
        QTest::mouseClick(w->findChild<QLabel*>("lblPrompt"), Qt::LeftButton);
    });
}

TEST_F(BackupCommandsTest, CompactionAsksThenOpensItsWindowWhichCompactsAndClosesItself)
{
    struct Case {
        const char* item;
        DbKind kind;
        const char* question;
        const char* window;
    };
    const Case cases[] = {
        {"mnuAboutCompact", DbKind::Shared, "您确认要压缩数据吗?\r\n执行前请先备份数据！", "frmCompact"},
        {"mnuAboutCompactPer", DbKind::Personal, "您确认要压缩私人数据吗?\r\n执行前请先备份数据！", "frmCompactPer"},
    };
    qvtest::ExecOnFile(PersonalDbPath(), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30) "
                                         "INSERT INTO personal (name, pic) SELECT 'p' || i, zeroblob(20000) FROM n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        ExecuteSql(c.kind, c.kind == DbKind::Shared ? "delete from knowledge where id > ?" : "delete from personal where id > ?",
                   {2});
        const QByteArray rows = qvtest::RowsDigest(DbPath(c.kind), c.kind);
        const qint64 size = QFileInfo(DbPath(c.kind)).size();
        boxes().questions.clear();
        QString opened;
        ClickPromptOfModalWindow(&opened);
        Run(c.item);  // "no": no window
        EXPECT_EQ(boxes().questions, QStringList{c.question});
        EXPECT_EQ(QFileInfo(DbPath(c.kind)).size(), size);

        boxes().answer("yes");
        ClickPromptOfModalWindow(&opened);
        Run(c.item);  // returns when the window has closed itself
        EXPECT_EQ(opened, c.window);
        EXPECT_LT(QFileInfo(DbPath(c.kind)).size(), size / 2);
        EXPECT_EQ(qvtest::RowsDigest(DbPath(c.kind), c.kind), rows);
    }
    EXPECT_TRUE(boxes().messages.isEmpty()) << boxes().messages.join("|").toStdString();
}

TEST_F(BackupCommandsTest, CompactionWindowShowsItsStepsAndAfterAFailureMayBeClosedOrTriedAgain)
{
    qvtest::FixedTopCheck top;
    top.ticked = true;
    ts.services.topCheck = &top;
    frmCompactPer w(ts.services);
    auto* prompt = w.findChild<QLabel*>("lblPrompt");
    auto* close = w.findChild<QLabel*>("imgClose");
    auto* timer = w.findChild<QTimer*>("Timer1");
    ASSERT_TRUE(prompt && close && timer);
    EXPECT_EQ(w.size(), QSize(150, 95));
    // The dialog frame of the other dialogs, titled for its database; its close image is the
    // window's one close control.
    EXPECT_EQ(w.findChildren<XButton*>().size(), 0);
    ASSERT_TRUE(DialogFrame::Of(&w));
    ASSERT_TRUE(DialogTitleLabel(&w));
    EXPECT_EQ(DialogTitleLabel(&w)->text(), "数据压缩(私人)");
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(prompt->text(), "开始压缩");
    EXPECT_EQ(timer->interval(), 200);
    EXPECT_FALSE(timer->isActive());

    // The private database is gone: the error is shown and both controls are on again.
    QFile::rename(PersonalDbPath(), folder.file("away.dll"));
    w.show();
    QTest::mouseClick(prompt, Qt::LeftButton);
    ASSERT_EQ(boxes().messages.size(), 1);
    EXPECT_TRUE(boxes().messages[0].startsWith("错误号为：14\r\n错误描述为：")) << boxes().messages[0].toStdString();
    EXPECT_EQ(prompt->text(), "开始压缩");
    EXPECT_TRUE(prompt->isEnabled());
    EXPECT_TRUE(close->isEnabled());
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(w.isVisible());

    QFile::rename(folder.file("away.dll"), PersonalDbPath());
    QTest::mouseClick(prompt, Qt::LeftButton);
    EXPECT_EQ(prompt->text(), "数据压缩完成！");
    EXPECT_EQ(prompt->x(), 30) << "Left 450 twips";
    EXPECT_TRUE(timer->isActive());
    QV_WAIT_FOR(!w.isVisible(), "the window to close itself");
    EXPECT_EQ(boxes().messages.size(), 1);
}

// A gate the compaction's thread waits at until the test opens it (or, should the window's thread
// never get to open it, until the wait of a test has passed).
class Gate {
public:
    void Arrive()
    {
        std::unique_lock hold(m_lock);
        m_arrived = true;
        m_changed.wait_for(hold, std::chrono::milliseconds(qvtest::kWaitMs), [this] { return m_open; });
    }
    bool Arrived()
    {
        const std::lock_guard hold(m_lock);
        return m_arrived;
    }
    void Open()
    {
        {
            const std::lock_guard hold(m_lock);
            m_open = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_arrived = false;
    bool m_open = false;
};

// Counts the paints a widget gets.
struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The compaction is held at its first progress while the window's thread goes on: the window
// paints again with its running state ("数据压缩中......", prompt and close off), a timer of that
// thread fires, and only then is the compaction let go; it then ends as before. Run on the
// window's thread, the compaction would hold every window until it ended, and the timer would
// never fire while it is held.
TEST_F(BackupCommandsTest, TheCompactionRunsAsideWhileTheWindowPaintsAndTheTimersRun)
{
    for (const DbKind kind : {DbKind::Shared, DbKind::Personal}) {
        SCOPED_TRACE(int(kind));
        std::unique_ptr<frmCompact> w(kind == DbKind::Shared ? new frmCompact(ts.services)
                                                             : new frmCompactPer(ts.services));
        auto* prompt = w->findChild<QLabel*>("lblPrompt");
        auto* close = w->findChild<QLabel*>("imgClose");
        ASSERT_TRUE(prompt && close);
        w->show();
        Gate gate;
        g_compactionProgressed = [&gate](qint64) { gate.Arrive(); };
        PaintCount count;
        prompt->installEventFilter(&count);
        int state = 0;
        int paintsBefore = 0;
        QString shown;
        bool promptOn = true, closeOn = true;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (state == 0 && gate.Arrived()) {
                paintsBefore = count.paints;
                prompt->update();
                state = 1;
            } else if (state == 1 && count.paints > paintsBefore) {
                shown = prompt->text();
                promptOn = prompt->isEnabled();
                closeOn = close->isEnabled();
                state = 2;
                gate.Open();
            }
        });
        watch.start(5);
        QTest::mouseClick(prompt, Qt::LeftButton);  // returns when the compaction has ended
        watch.stop();
        gate.Open();
        g_compactionProgressed = nullptr;
        EXPECT_EQ(state, 2) << "the window's thread did not turn while the compaction ran";
        EXPECT_EQ(shown, "数据压缩中......");
        EXPECT_FALSE(promptOn);
        EXPECT_FALSE(closeOn);
        EXPECT_EQ(prompt->text(), "数据压缩完成！");
        EXPECT_TRUE(boxes().messages.isEmpty()) << boxes().messages.join("|").toStdString();
        QV_WAIT_FOR(!w->isVisible(), "the window to close itself");
    }
}

// What an error boundary of the maintenance roads shows for an exception it catches: the
// program's one text for a caught error, running out of memory as "内存不足" with number 7.
TEST_F(BackupCommandsTest, TheMaintenanceRoadsShowACaughtErrorInTheProgramsOneText)
{
    struct Throwing : ExcelProgress {
        std::function<void()> raise;
        void SetStatus(const QString&) override { raise(); }
        void ShowProgress(int) override {}
        void HideProgress() override {}
    };
    const clsPYLib pinyin;
    struct Road {
        const char* name;
        std::function<QString(const std::function<void()>& raise)> run;  // the text shown
    };
    const QList<Road> roads{
        {"the import",
         [&](const std::function<void()>& raise) {
             Throwing progress;
             progress.raise = raise;
             WorkbookTexts book;
             book.sheets << SheetTexts{};
             book.sheets[0].rows << QStringList{"header"} << QStringList{"t", "d", "s", "b"};
             return ImportWorkbookTexts(ExcelWorkbookKind::Full, book, {pinyin, "alice"}, progress).error;
         }},
        {"the export",
         [&](const std::function<void()>& raise) {
             Throwing progress;
             progress.raise = raise;
             return ExportExcelWorkbook(ExcelWorkbookKind::Full, folder.file("out.xlsx"), qvtest::DbOrder(), progress)
                 .error;
         }},
        {"the compaction",
         [&](const std::function<void()>& raise) {
             frmCompact w(ts.services);
             w.show();
             g_compactionProgressed = [raise](qint64) { raise(); };
             boxes().messages.clear();
             w.RunCompaction();
             g_compactionProgressed = nullptr;
             return boxes().messages.value(0);
         }},
    };
    struct Thrown {
        const char* name;
        std::function<void()> raise;
        QString text;
    };
    const QList<Thrown> thrown{
        {"out of memory", [] { throw std::bad_alloc(); }, QStringLiteral("错误号为：7\r\n错误描述为：内存不足")},
        {"a numbered error", [] { throw DbError(5, QStringLiteral("数据库已被锁定")); },
         QStringLiteral("错误号为：5\r\n错误描述为：数据库已被锁定")},
    };
    for (const Road& road : roads) {
        for (const Thrown& t : thrown) {
            SCOPED_TRACE(std::string(road.name) + ", " + t.name);
            const QString text = road.run(t.raise);
            EXPECT_TRUE(text.startsWith(t.text)) << text.toStdString();
        }
    }
}

}  // namespace
