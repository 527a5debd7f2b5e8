// The Excel import as a user reaches it on a real X display with openbox: the management menu's
// item picked with the real pointer, the workbook imported while the main window takes no input,
// the count message answered with a real click; the progress window's 取消 clicked with the real
// pointer while a stand-in reader stalls, and refused with Esc and the close image while the
// import commits; for a user of grade 0 the About menu offers the private import only.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "app/messages.h"
#include "controls/dialog_frame.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "maintenance/frm_import_progress.h"
#include "ui/common/message_boxes.h"
#include "ui/main/jc_button.h"
#include "x11_box_answer.h"
#include "reader_stand_in.h"
#include "reading_connection.h"
#include "test_support.h"
#include "x11_menu_steps.h"
#include "xlsx_fixture.h"

namespace {

using qvtest::BoxAnswer;
using qvtest::Step;

// A workbook whose worksheets hold a header row and these rows, as inline strings.
bool WriteWorkbook(const QString& path, const QList<QList<QStringList>>& sheets)
{
    QList<QByteArray> parts;
    for (const QList<QStringList>& rows : sheets) {
        QString xml = QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>header</t></is></c></row>");
        for (int r = 0; r < rows.size(); ++r) {
            xml += QStringLiteral("<row r=\"%1\">").arg(r + 2);
            for (int c = 0; c < rows[r].size(); ++c)
                xml += QStringLiteral("<c r=\"%1%2\" t=\"inlineStr\"><is><t>%3</t></is></c>")
                           .arg(QChar('A' + c))
                           .arg(r + 2)
                           .arg(rows[r][c].toHtmlEscaped());
            xml += QStringLiteral("</row>");
        }
        parts << qvtest::SheetXml(xml);
    }
    return qvtest::WriteFileBytes(path, qvtest::ZipBytes(qvtest::MinimalWorkbook(parts)));
}

class ExcelImportX11 : public qvtest::MenuX11Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadProgramSettings());
        ts.config.SetText(SettingKey::QueryBarShowFlag, "0");
        g_ExcelVersion = "1";
        g_UserName = "alice";
        g_UserGrade = grade();
        ts.services.messages = &boxes;
        SetMessageHandlers(boxes);  // the command's messages in the program's box, as at start-up
        WireMenus();
        ASSERT_NO_FATAL_FAILURE(OpenMain());
        QV_WAIT_FOR(InPlace(*w), "the main window where the window manager put it");
        ts.filePicker.chosen = files.filePath("book.xlsx");
        ASSERT_TRUE(WriteWorkbook(ts.filePicker.chosen, {{{"保修", "一年", "手机", "数码"}},
                                                         {{"通知", "放假", ""}},
                                                         {{"顺丰", "http://sf"}},
                                                         {{"您好", "问候"}},
                                                         {{"计算器", "/usr/bin/calc", "", "工具"}},
                                                         {{"私事", "内容", "私类"}}}));
    }
    virtual int grade() const { return 1; }
    QPoint ButtonCenter(const char* name) const
    {
        JcButton* b = w->Button(name);
        return b->mapToGlobal(b->rect().center());
    }

    qvui::ProgramMessageBoxes boxes{{&ts.sound, &ts.topCheck, nullptr, &ts.run}};
    QTemporaryDir files;
};

TEST_F(ExcelImportX11, TheManageMenusImportStoresTheWorkbookAndReportsTheCounts)
{
    auto* status = w->findChild<QLabel*>("lblStatus");
    auto* bar = w->findChild<QProgressBar*>("ProgressBar1");
    ASSERT_TRUE(status && bar);
    const QString resting = status->text();

    Step pick([this] { return Showing("mnuManage"); }, [this] { PickItem("mnuManageImport"); }, "the management menu");
    BoxAnswer answer(desktop, "frmMessage");
    ASSERT_TRUE(Click(ButtonCenter("btnManage"), 1));
    QV_WAIT_FOR(pick.done() && answer.answered() && AllClosed(), "the count message answered");
    EXPECT_TRUE(answer.text().startsWith(QStringLiteral("成功导入知识库：1条,"))) << answer.text().toStdString();
    EXPECT_TRUE(answer.text().endsWith(QStringLiteral("私人知识库：1条!"))) << answer.text().toStdString();
    EXPECT_EQ(ts.filePicker.titles, QStringList{"选择Excel文件"});
    EXPECT_EQ(CountShared("select count(0) from knowledge where name='保修'"), 1);
    EXPECT_EQ(CountPersonal("select count(0) from personal where name='私事' and username='alice'"), 1);
    EXPECT_EQ(status->text(), resting);
    EXPECT_TRUE(bar->isHidden());
}

// A workbook read by a reader that stalls after its first rows: the progress window shows over
// the main window with the rows read so far, and 取消 clicked with the real pointer ends the
// reader; no message follows, nothing is stored and the main window is at rest.
TEST_F(ExcelImportX11, CancelInTheProgressWindowEndsTheReaderAndStoresNothing)
{
    auto* status = w->findChild<QLabel*>("lblStatus");
    auto* bar = w->findChild<QProgressBar*>("ProgressBar1");
    ASSERT_TRUE(status && bar);
    const QString resting = status->text();
    const QString records = files.filePath("rows.records");
    ASSERT_TRUE(qvtest::WriteReaderRecords(records, [](PipeRowWriter& r) {
        r.Book(6);
        r.SheetStart(0, "Sheet1");
        r.Row(1, {"header"});
        r.Row(2, {"保修", "一年", "手机", "数码"});
    }));
    const QString pid = files.filePath("pid");
    form.workbookReader.program = qvtest::WriteReaderScript(
        files.filePath("reader"),
        "echo $$ > " + qvtest::ShellPath(pid) + "\ncat " + qvtest::ShellPath(records) + "\nexec sleep 600");

    Step pick([this] { return Showing("mnuManage"); }, [this] { PickItem("mnuManageImport"); }, "the management menu");
    frmImportProgress* progress = nullptr;
    QString work, title;
    Step cancel(
        [&] {
            progress = Shown<frmImportProgress>();
            return progress && progress->findChild<QLabel*>("lblRows")->text() == frmImportProgress::RowsText(2) &&
                   qvtest::CaughtUpWithServer();
        },
        [&] {
            work = progress->findChild<QLabel*>("lblWork")->text();
            title = DialogTitleLabel(progress)->text();
            EXPECT_TRUE(progress->isModal());
            EXPECT_TRUE(progress->grab().save(qvtest::ShotDir() + "/import_progress.png"));
            EXPECT_TRUE(ClickOn(progress->findChild<XPCmdButton*>("btnCancel")));
        },
        "the progress window showing the rows read");
    ASSERT_TRUE(Click(ButtonCenter("btnManage"), 1));
    QV_WAIT_FOR(pick.done() && cancel.done() && AllClosed() && !Shown<frmImportProgress>(),
                "the import ended by 取消");
    EXPECT_EQ(title, QStringLiteral("导入Excel"));
    EXPECT_EQ(work, QStringLiteral("文件检查中..."));
    EXPECT_TRUE(qvtest::ProcessGone(qvtest::ReaderPid(pid))) << "the reader still runs";
    EXPECT_EQ(CountShared("select count(0) from knowledge"), 0);
    EXPECT_EQ(CountPersonal("select count(0) from personal"), 0);
    EXPECT_EQ(status->text(), resting);
    EXPECT_TRUE(bar->isHidden());
}

// While the import commits (the shared file's commit held by another connection reading it), the
// progress window says that it saves: 取消 and the close image clicked with the real pointer and
// Esc pressed on the real keyboard change nothing (the window manager's close is refused as in
// every window whose close is off), and the window stays modal until the commits have ended; the
// count message follows, every row stored.
TEST_F(ExcelImportX11, WhileTheImportCommitsTheProgressWindowTakesNoCancelOrClose)
{
    SetDbBusyTimeouts({CurrentDbBusyTimeouts().atStartMs, qvtest::kWaitMs});
    qvtest::ReadingConnection reading;
    ASSERT_TRUE(reading.reading);
    frmImportProgress* progress = nullptr;
    // What reached the program of the user's tries to end the window.
    struct Tries : QObject {
        bool cancelled = false, escaped = false, closed = false;
        frmImportProgress** window;
        explicit Tries(frmImportProgress** w) : window(w) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!*window || !widget || widget->window() != *window)
                return false;
            if (event->type() == QEvent::MouseButtonRelease && widget->objectName() == "btnCancel")
                cancelled = true;
            else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                escaped = true;
            else if (event->type() == QEvent::MouseButtonRelease && widget->objectName() == "imgClose")
                closed = true;
            return false;
        }
    } tries(&progress);
    qApp->installEventFilter(&tries);

    Step pick([this] { return Showing("mnuManage"); }, [this] { PickItem("mnuManageImport"); }, "the management menu");
    Step tryToEnd(
        [&] {
            progress = Shown<frmImportProgress>();
            return progress && progress->findChild<QLabel*>("lblWork")->text() == frmImportProgress::SavingText() &&
                   qvtest::ActiveWindow() == quint64(progress->winId()) && qvtest::CaughtUpWithServer();
        },
        [&] {
            EXPECT_TRUE(ClickOn(progress->findChild<XPCmdButton*>("btnCancel")));
            EXPECT_TRUE(qvtest::Xdo({"key", "Escape"}));
            EXPECT_TRUE(ClickOn(progress->findChild<QLabel*>("imgClose")));
        },
        "the progress window saving");
    bool stayed = false;
    Step letGo(
        [&] { return tryToEnd.done() && tries.cancelled && tries.escaped && tries.closed && qvtest::CaughtUpWithServer(); },
        [&] {
            stayed = progress->isVisible() && QApplication::activeModalWidget() == progress &&
                     progress->findChild<QLabel*>("lblWork")->text() == frmImportProgress::SavingText();
            EXPECT_TRUE(reading.LetGo());
        },
        "取消, Esc and the close image handled");
    BoxAnswer answer(desktop, "frmMessage");
    ASSERT_TRUE(Click(ButtonCenter("btnManage"), 1));
    QV_WAIT_FOR(pick.done() && letGo.done() && answer.answered() && AllClosed(), "the count message answered");
    qApp->removeEventFilter(&tries);
    EXPECT_TRUE(stayed) << "the progress window was ended while the import committed";
    EXPECT_TRUE(answer.text().startsWith(QStringLiteral("成功导入知识库：1条,"))) << answer.text().toStdString();
    EXPECT_EQ(CountShared("select count(0) from knowledge where name='保修'"), 1);
    EXPECT_EQ(CountPersonal("select count(0) from personal where name='私事' and username='alice'"), 1);
}

class ExcelImportGradeZeroX11 : public ExcelImportX11 {
protected:
    int grade() const override { return 0; }
};

// The About menu pops with the full import switched off; its private import runs.
TEST_F(ExcelImportGradeZeroX11, TheAboutMenuOffersThePrivateImportOnly)
{
    ts.filePicker.chosen = files.filePath("mine.xlsx");
    ASSERT_TRUE(
        WriteWorkbook(ts.filePicker.chosen, {{{"计算器", "/usr/bin/calc", "", "工具"}}, {{"私事", "内容", "私类"}}}));
    bool fullEnabled = true;
    bool privateEnabled = false;
    Step pick([this] { return Showing("mnuAbout"); },
              [&] {
                  fullEnabled = form.Item("mnuAboutImport")->isEnabled();
                  privateEnabled = form.Item("mnuAboutImportPer")->isEnabled();
                  PickItem("mnuAboutImportPer");
              },
              "the About menu");
    BoxAnswer answer(desktop, "frmMessage");
    ASSERT_TRUE(Click(ButtonCenter("btnAbout"), 1));
    QV_WAIT_FOR(pick.done() && answer.answered() && AllClosed(), "the private import's count message answered");
    EXPECT_FALSE(fullEnabled);
    EXPECT_TRUE(privateEnabled);
    EXPECT_TRUE(answer.text().startsWith(QStringLiteral("成功导入工具：1条,"))) << answer.text().toStdString();
    EXPECT_EQ(CountShared("select count(0) from knowledge"), 0);
    EXPECT_EQ(CountPersonal("select count(0) from tools"), 1);
}

}  // namespace
