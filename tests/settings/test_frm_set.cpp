// frmSet on the offscreen platform with config.ini in a temporary program folder, the test
// services and, where the hot keys matter, the real main window on the recording desktop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSqlRecord>
#include <QWindow>
#include <QtTest/QTest>
#include <memory>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "settings/frm_hot_key.h"
#include "settings/frm_set.h"
#include "hotkeys/rk_hotkey.h"
#include "test_services.h"
#include "test_support.h"
#include "ui/main/frm_main.h"
#include "ui/main/jc_button.h"
#include "ui/main/main_fixture.h"

#include "qstring_print.h"

namespace {

// Drives the settings window as a user would, clicking child controls found by object name, and
// compares the control states, config.ini, the settings in memory and the recorded boxes. The
// controls are filled from the file at opening, so a test writes the file before it opens the
// window; OK checks the fields, writes the file and then updates memory. The run state in the
// services carries the page from one opening to the next. The base fixture has a plain widget as
// main window, and a derived one puts in the real main window with its twelve hot keys. This wheel
// hook only remembers whether it is installed.
struct RecordingWheel : WheelHook {
    void SetTarget(QWidget*, int) override {}
    void Install() override { installed = true; }
    void Remove() override { installed = false; }
    bool Installed() const override { return installed; }
    void ServeControl(QWidget*, int, VertScroll*) override {}
    // Starts as installed, so that the opening's removal shows as a change and the close has
    // something to put back.
    bool installed = true;
};

class FrmSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetIniPath("config.ini");
        EnsureDatabases();  // the shared database in the program folder
        // 0 means that no page has been chosen in this run: the window then opens on page 1 and
        // leaves the value at 0.
        ts.run.setPage = 0;
        ts.services.wheel = &wheel;
        ts.dataHost.main = &plainMain;
    }

    // Load must follow the constructor: it fills the controls from the file and leaves the window
    // visible. The caller owns the window, and the default of no openers means that the hot-key
    // button has nothing to hand over to.
    std::unique_ptr<frmSet> Open(DataWindowOpeners openers = {})
    {
        auto w = std::make_unique<frmSet>(ts.services, std::move(openers));
        w->Load();
        return w;
    }
    template <typename W = QWidget>
    static W* Child(const QWidget* w, const char* name)
    {
        // The search covers the whole tree below w and matches the type as well as the name, so a
        // control of another type counts as missing.
        W* child = w->findChild<W*>(QLatin1String(name));
        EXPECT_TRUE(child) << name;
        return child;
    }
    static void Click(const QWidget* w, const char* name) { QTest::mouseClick(Child(w, name), Qt::LeftButton); }
    // Toggles rather than sets, so the result depends on what the file gave the box. The click
    // goes to the middle of the drawn tick square, because the middle of the whole widget may lie
    // on its caption or beyond.
    static void Tick(const QWidget* w, const char* name)
    {
        auto* box = Child<XPCheckBox>(w, name);
        QTest::mouseClick(box, Qt::LeftButton, {}, box->glyphRect().center());
    }
    // A control's state as text: a check box its Value, an option "on"/"off" and "-" when disabled.
    static QString State(const QWidget* w, const char* name)
    {
        // Looks for the check box directly, not through Child, since finding none is normal here
        // and must not count as a failure. The option lookup below does report a missing name.
        if (auto* box = w->findChild<XPCheckBox*>(QLatin1String(name)))
            return QString::number(box->Value());
        auto* option = Child<QRadioButton>(w, name);
        return QLatin1String(option->isChecked() ? "on" : "off") + QLatin1String(option->isEnabled() ? "" : "-");
    }
    QByteArray Ini() const { return folder.read("config.ini"); }

    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    RecordingWheel wheel;
    QWidget plainMain;
};

}  // namespace

TEST_F(FrmSetTest, ControlsShowTheFileReadAtEachOpening)
{
    struct Case {
        const char* file;  // the [Set] lines
        const char* control;
        const char* state;
    };
    // Each row is one [Set] line and one control to look at. AutoPressSendKey is split at "|":
    // "1|Enter" ticks the box and selects optEnter, "0|0" leaves the box clear and both options
    // unselected and disabled, and "1" without a key ticks the box but does not select
    // optCtrlEnter.
    const Case cases[] = {
        // Missing keys: the window's own column.
        {"", "chkSendCaptionDesc", "1"},
        {"", "chkTypeDelMode", "0"},
        {"", "chkStartLoadQuery", "0"},
        {"", "optTree", "on"},
        {"", "optXiFuMainShowLeft", "on"},
        {"", "optFontSmall", "on"},
        {"", "chkAutoPressSendKey", "0"},
        {"", "optCtrlEnter", "on-"},
        {"", "optEnter", "off-"},
        // Stored values, unreadable ones read as 0.
        {"StartTop=0", "chkStartTop", "0"},
        {"StartTop=abc", "chkStartTop", "0"},
        {"StartTop=", "chkStartTop", "0"},
        {"Sort=4", "optCustom", "on"},
        {"Sort=4", "optAsc", "off"},
        {"XiFuMainShowPos=2", "optXiFuMainShowRight", "on"},
        // Unknown options select nothing; the start panel reads the main window's numbers.
        {"Sort=9", "optAsc", "off"},
        {"MainFontSize=huge", "optFontSmall", "off"},
        {"StartInterface=4", "optTools", "off"},
        {"StartInterface=4", "optTree", "off"},
        {"StartInterface=5", "optTools", "on"},
        {"StartInterface=6", "optPersonal", "on"},
        // The send key: flag and key.
        {"AutoPressSendKey=1|Enter", "chkAutoPressSendKey", "1"},
        {"AutoPressSendKey=1|Enter", "optEnter", "on"},
        {"AutoPressSendKey=1|Enter", "optCtrlEnter", "off"},
        {"AutoPressSendKey=0|0", "optCtrlEnter", "off-"},
        {"AutoPressSendKey=0|0", "optEnter", "off-"},
        {"AutoPressSendKey=1", "chkAutoPressSendKey", "1"},
        {"AutoPressSendKey=1", "optCtrlEnter", "off"},
    };
    for (const Case& c : cases) {
        folder.write("config.ini", QByteArray("[Set]\r\n") + c.file + "\r\n");
        // A new window for each row, because the file is read at the opening.
        auto w = Open();
        EXPECT_EQ(State(w.get(), c.control), QString::fromLatin1(c.state)) << c.file << " " << c.control;
    }
    // The spaces around the path are dropped in the field, while the setting in memory stays empty
    // until OK.
    folder.write("config.ini", "[Set]\r\nDatabasePath=  /data/shared  \r\nBackupInitPathPer=/b\r\n");
    auto w = Open();
    EXPECT_EQ(Child<QLineEdit>(w.get(), "txtDatabasePath")->text(), "/data/shared");
    EXPECT_EQ(Child<QLineEdit>(w.get(), "txtBackupInitPathPer")->text(), "/b");
    EXPECT_EQ(ts.config.Text(SettingKey::DatabasePath), "") << "loading copies nothing";
    // An opening sets both flags and takes the wheel hook off; the close has to undo all three.
    EXPECT_TRUE(ts.run.setWindowOpen);
    EXPECT_TRUE(ts.run.subWindowOpen);
    EXPECT_FALSE(wheel.installed);
    w->close();
    EXPECT_FALSE(ts.run.setWindowOpen);
    EXPECT_FALSE(ts.run.subWindowOpen);
    EXPECT_TRUE(wheel.installed);
}

TEST_F(FrmSetTest, DefaultGivesTheRestoreValuesAndWritesNothing)
{
    // Most values differ from the restore values, so that a control which is not reset gives
    // itself away.
    const QByteArray before =
        "[Set]\r\nSendCaptionDesc=1\r\nStartHotKey=1\r\nTypeDelMode=0\r\nMessageSound=0\r\nXiFuMainShowPos=1\r\n"
        "AutoPressSendKey=1|Enter\r\nSort=3\r\nStartInterface=6\r\nDatabasePath=/db\r\nXiFuQQ=0\r\n";
    folder.write("config.ini", before);
    auto w = Open();
    Click(w.get(), "btnDefault");
    // The restore values are not the ones used for missing keys. With no key in the file
    // chkSendCaptionDesc shows 1, chkTypeDelMode 0 and the left position is on; the button gives
    // 0, 1 and the right position.
    const std::pair<const char*, const char*> expected[] = {
        {"chkSendCaptionDesc", "0"}, {"chkStartHotKey", "0"},   {"chkTypeDelMode", "1"},
        {"chkMessageSound", "0"},    {"optXiFuMainShowRight", "on"}, {"chkAutoPressSendKey", "0"},
        {"optCtrlEnter", "on-"},     {"optEnter", "off-"},      {"optAsc", "on"},
        {"optTree", "on"},           {"optPersonal", "off"},    {"chkXiFuQQ", "1"},
    };
    for (const auto& [control, state] : expected)
        EXPECT_EQ(State(w.get(), control), QString::fromLatin1(state)) << control;
    // The button leaves the paths alone, so restoring defaults does not detach the program from
    // its shared database.
    EXPECT_EQ(Child<QLineEdit>(w.get(), "txtDatabasePath")->text(), "/db");
    EXPECT_EQ(Ini(), before);
}

TEST_F(FrmSetTest, OkWritesTheKeysInOrderCopiesThemAndCloses)
{
    // WinToolTip and [HotKey] are not this window's to write and must survive. StartTop is there
    // already and must keep its place, while the missing keys go to the end of [Set], before the
    // next section.
    folder.write("config.ini", "[Set]\r\nWinToolTip=0\r\nStartTop=1\r\n[HotKey]\r\nK1=F1\r\n");
    // Memory is given values that differ from the coming save: StartLoadQuery must still be "0"
    // afterwards although the file says 1, and "Enter" must turn into "CtrlEnter".
    ts.config.SetText(SettingKey::StartLoadQuery, "0");
    ts.config.SetSendKey(ts.config.SendKeyFlag(), "Enter");
    auto w = Open();
    // The three ticks go different ways: StartTop from the file's 1 to 0, StartLoadQuery from its
    // missing-key value 0 to 1, and XiFuQQ from its missing-key value 1 to 0.
    Tick(w.get(), "chkStartTop");
    Tick(w.get(), "chkStartLoadQuery");
    Tick(w.get(), "chkXiFuQQ");
    Child<QRadioButton>(w.get(), "optTools")->click();
    Child<QRadioButton>(w.get(), "optXiFuMainShowRight")->click();
    // Saved trimmed. This folder is never created here and the save still succeeds, whereas a
    // missing folder in txtBackupInitPath stops it.
    Child<QLineEdit>(w.get(), "txtBackupInitPathPer")->setText("  /nowhere/per  ");
    Click(w.get(), "btnComfirm");

    EXPECT_EQ(ts.messages.messages, QStringList{"设置成功!"});
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(ts.run.hotKeyReporter, HotKeyReporter::Settings);
    // Compared byte for byte, so key order, line ends and the joined "0|CtrlEnter" all count. A
    // key added to the window needs its place here as well.
    const QByteArray expected =
        "[Set]\r\nWinToolTip=0\r\nStartTop=0\r\n"
        "StartCommon=1\r\nStartProductKnowledge=1\r\nStartGoodsType=1\r\nStartProduct=1\r\nStartCompanyAffairs=1\r\n"
        "StartExpress=1\r\nStartInterface=5\r\nDbClickChat=1\r\nEndNewLineOne=1\r\nEndNewLineTwo=1\r\n"
        "SendCaptionDesc=1\r\nAutoPressSendKey=0|CtrlEnter\r\nStartHotKey=1\r\nDefaultShowHotKeyContent=1\r\n"
        "AddHotKeyEndNewLine=1\r\nQueryShowSimpleFlag=1\r\nQueryShowFileFlag=1\r\nQueryShowToolsFlag=1\r\n"
        "QueryShowPersonalFlag=1\r\nStartLoadSimple=1\r\nStartLoadFile=1\r\nStartLoadTools=1\r\n"
        "StartLoadPersonal=1\r\nTypeDelMode=0\r\nMainNewAfterFlag=0\r\nStartLoadQuery=1\r\n"
        "CloseMainNewEditPrompt=0\r\nMessageSound=1\r\nQueryBarShowFlag=1\r\nKeepInputFocus=1\r\nDatabasePath=\r\n"
        "BackupInitPath=\r\nBackupInitPathPer=/nowhere/per\r\nSort=1\r\nMainFontSize=small\r\nXiFuQQ=0\r\n"
        "XiFuWeiXin=1\r\nXiFuQiYeWeiXin=1\r\nXiFuQianNiu=1\r\nXiFuWangWang=1\r\nXiFuDingDing=1\r\n"
        "XiFuBaiduShangQiao=1\r\nXiFuMainShowPos=2\r\n"
        "[HotKey]\r\nK1=F1\r\n";
    EXPECT_EQ(Ini(), expected);
    EXPECT_EQ(ts.config.Text(SettingKey::StartTop), "0");
    EXPECT_EQ(ts.config.Text(SettingKey::StartInterface), "5");
    EXPECT_EQ(ts.config.Text(SettingKey::BackupInitPathPer), "/nowhere/per");
    EXPECT_EQ(ts.config.SendKeyFlag(), "0");
    EXPECT_EQ(ts.config.SendKeyName(), "CtrlEnter");
    EXPECT_EQ(ts.config.Text(SettingKey::XiFuQQ), "0");
    EXPECT_EQ(ts.config.Text(SettingKey::XiFuMainShowPos), "2");
    EXPECT_FALSE(g_ChatWindowTable.isEmpty()) << "the chat-window table was rebuilt";
    EXPECT_EQ(ts.config.Text(SettingKey::StartLoadQuery), "0") << "acts at the next start only";
}

// A saved DatabasePath is the folder the very next open of the shared database goes to, without a
// new start; saving it empty again brings back the program folder's file.
TEST_F(FrmSetTest, ASavedDatabasePathIsWhereTheNextOpenGoes)
{
    // Makes two databases that can be told apart: the copy in "shared" keeps the row "here", while
    // the program folder's file is then changed to "only here". The name read back tells which
    // file was opened.
    InsertRowShared("simple", {{"name", "here"}});
    QDir(folder.path()).mkdir("shared");
    ASSERT_TRUE(QFile::copy(folder.file("corvix.dll"), folder.file("shared/corvix.dll")));
    ExecuteSharedSql("update simple set name=?", {"only here"});
    const auto names = [] {
        QStringList list;
        for (const QSqlRecord& r : QueryRowsShared("select name from simple"))
            list << r.value(0).toString();
        return list;
    };
    // Confirms the starting point: queries go to the program folder's file before any path is
    // saved.
    ASSERT_EQ(names(), QStringList{"only here"});

    // The order matters: the empty path comes second, when memory still holds the shared folder,
    // so it proves the way back and not just an untouched start.
    for (const QString& path : {folder.file("shared") + "/", QString()}) {
        SCOPED_TRACE(path.toStdString());
        folder.write("config.ini", "[Set]\r\n");
        ts.messages.messages.clear();
        auto w = Open();
        Child<QLineEdit>(w.get(), "txtDatabasePath")->setText(path);
        Click(w.get(), "btnComfirm");
        ASSERT_EQ(ts.messages.messages, QStringList{"设置成功!"});
        // Absolute paths are compared, so a relative path or the trailing slash in the setting
        // makes no difference.
        EXPECT_EQ(QFileInfo(SharedDbPath()).absoluteFilePath(),
                  QFileInfo(folder.file(path.isEmpty() ? "corvix.dll" : "shared/corvix.dll")).absoluteFilePath());
        EXPECT_EQ(names(), QStringList{path.isEmpty() ? "only here" : "here"});
    }
}

// OK on the file a first start wrote keeps it byte for byte; ticking one box changes that line only.
TEST_F(FrmSetTest, OkOnAFirstStartFileChangesOnlyTheLinesOfChangedControls)
{
    WriteDefaultConfig("config.ini");
    const QByteArray firstStart = Ini();
    // Brings memory in line with the new file, as at a program start.
    LoadSettings(ts.config);

    auto w = Open();
    Click(w.get(), "btnComfirm");
    EXPECT_EQ(ts.messages.messages, QStringList{"设置成功!"});
    EXPECT_EQ(Ini(), firstStart);

    struct Case {
        const char* control;
        const char* lineBefore;
        const char* lineAfter;
    };
    // The second case has a space before "=" in the file. The save must find that key and keep its
    // spelling, not add a second line without the space. In the third, choosing optDesc turns
    // Sort=1 into Sort=2.
    const Case cases[] = {
        {"chkStartHotKey", "StartHotKey=0\r\n", "StartHotKey=1\r\n"},
        {"chkDefaultShowHotKeyContent", "DefaultShowHotKeyContent =1\r\n", "DefaultShowHotKeyContent =0\r\n"},
        {"optDesc", "Sort=1\r\n", "Sort=2\r\n"},
    };
    for (const Case& c : cases) {
        // Back to the first-start file, so that one case's change does not show up in the next
        // comparison.
        folder.write("config.ini", firstStart);
        LoadSettings(ts.config);
        w = Open();
        if (w->findChild<XPCheckBox*>(QLatin1String(c.control)))
            Tick(w.get(), c.control);
        else
            Child<QRadioButton>(w.get(), c.control)->click();
        Click(w.get(), "btnComfirm");
        QByteArray expected = firstStart;
        // If the old line were not in the file, the replace would do nothing and the comparison
        // below would fail, so the table also guards the default file's spelling.
        expected.replace(c.lineBefore, c.lineAfter);
        EXPECT_EQ(Ini(), expected) << c.control;
    }
}

TEST_F(FrmSetTest, AFailedCheckOrWriteLeavesFileCopiesAndWindowAsTheyWere)
{
    // A folder that exists but holds no corvix.dll, to tell that check apart from one for a
    // missing folder.
    QDir(folder.path()).mkdir("empty");
    struct Case {
        const char* name;
        const char* file;
        std::function<void(frmSet*)> edit;
        QString message;
        const char* focus;  // the field with the caret at its end, "" none
    };
    // The four cases stop at different checks. StartInterface=4 matches no option, so none is
    // selected when OK looks for one; 301 characters is one more than the limit of 300.
    const Case cases[] = {
        {"start panel 4", "StartInterface=4", [](frmSet*) {}, "软件启动时默认打开选项必须选择一个!", ""},
        {"database path of 301 characters", "",
         [](frmSet* w) { Child<QLineEdit>(w, "txtDatabasePath")->setText(QString(301, 'd')); },
         "共享数据库路径字符数量,不能超过300!", "txtDatabasePath"},
        {"a folder without the database", "",
         [this](frmSet* w) { Child<QLineEdit>(w, "txtDatabasePath")->setText(folder.file("empty")); },
         "共享数据库路径下没有数据库文件corvix.dll!", "txtDatabasePath"},
        {"missing backup folder", "",
         [this](frmSet* w) { Child<QLineEdit>(w, "txtBackupInitPath")->setText(folder.file("gone")); },
         "备份初始化路径不存在!", "txtBackupInitPath"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = QByteArray("[Set]\r\n") + c.file + "\r\n";
        folder.write("config.ini", before);
        ts.messages.messages.clear();
        // Lets each case open on page 1, so that page 2 below comes from the failed check and not
        // from the case before.
        ts.run.setPage = 0;
        auto w = Open();
        c.edit(w.get());
        Click(w.get(), "btnComfirm");
        EXPECT_EQ(ts.messages.messages, QStringList{c.message});
        EXPECT_EQ(Ini(), before);
        EXPECT_TRUE(w->isVisible());
        if (*c.focus) {
            auto* box = Child<QLineEdit>(w.get(), c.focus);
            EXPECT_EQ(w->Page(), 2) << "the path fields' page comes to the front";
            EXPECT_TRUE(box->isVisible());
            // The caret at the end lets the user go on typing where the rejected text stops.
            EXPECT_EQ(box->cursorPosition(), box->text().size());
            // Asks the window for its focus child, which works even if the window is not the
            // active one on this platform.
            EXPECT_EQ(w->focusWidget(), box);
        } else {
            EXPECT_EQ(w->Page(), 1);
        }
    }

    // A config.ini marked read-only is reported in the error format; nothing is written or copied.
    const QByteArray before = "[Set]\r\nStartTop=1\r\n";
    folder.write("config.ini", before);
    // Leaves the owner read access only, so the file still opens for reading but the save's write
    // fails.
    QFile::setPermissions(folder.file("config.ini"), QFileDevice::ReadOwner);
    ts.messages.messages.clear();
    // Memory says "1" and the tick turns the control to 0, so a copy made in spite of the failed
    // write would show as "0".
    ts.config.SetText(SettingKey::StartTop, "1");
    auto w = Open();
    Tick(w.get(), "chkStartTop");
    Click(w.get(), "btnComfirm");
    // Write access comes back before the assertions: a failed ASSERT leaves the test at once and
    // would otherwise leave the file read-only when the folder is cleared away.
    QFile::setPermissions(folder.file("config.ini"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Must stop the test on a wrong count, since the next line reads the first message. Only the
    // start of that message is compared; the description after it is left open.
    ASSERT_EQ(ts.messages.messages.size(), 1);
    EXPECT_TRUE(ts.messages.messages[0].startsWith("错误号为：75\r\n错误描述为：")) << ts.messages.messages[0].toStdString();
    EXPECT_EQ(Ini(), before);
    EXPECT_EQ(ts.config.Text(SettingKey::StartTop), "1");
    EXPECT_TRUE(w->isVisible());
}

// A frame's caption grows with the font; its first row of controls stays below it.
TEST_F(FrmSetTest, EachFramesControlsLieBelowItsCaptionAtEveryFontSize)
{
    // The application font is shared by the whole process. The destructor puts it back however the
    // test ends, so later tests are not laid out with the last size tried here.
    struct FontBack {
        QFont font = QApplication::font();
        ~FontBack() { QApplication::setFont(font); }
    } back;
    for (int points : {9, 12, 16, 20}) {
        QFont font = back.font;
        font.setPointSize(points);
        // Has to come before the window is opened, since the window is built with the font in
        // force at that moment.
        QApplication::setFont(font);
        auto w = Open();
        for (const QGroupBox* frame : w->findChildren<QGroupBox*>()) {
            if (frame->title().isEmpty())
                continue;
            // Direct children only: y() is measured from a widget's own parent, so the position of
            // a deeper child could not be compared with this frame's contents.
            for (const QWidget* c : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                EXPECT_GE(c->y(), frame->contentsRect().top())
                    << points << "pt " << frame->title().toStdString() << " " << c->objectName().toStdString();
        }
    }
}

TEST_F(FrmSetTest, PagesSwitchAndThePageIsKeptForTheRun)
{
    // Gives one digit per frame in the order listed: "1100000" is page 1, "0011000" page 2 and
    // "0000111" page 3. isVisibleTo asks whether the frame would show if w were shown, so the
    // answer does not depend on the window being open.
    auto frames = [](const frmSet* w) {
        QString shown;
        for (const char* f :
             {"frameNode", "frameSend", "frameHotKey", "framePath", "frameSort", "frameFontSize", "frameXiFuTools"})
            shown += Child(w, f)->isVisibleTo(w) ? "1" : "0";
        return shown;
    };
    auto colours = [](const frmSet* w) {
        QList<uint32_t> c;
        for (const char* b : {"btnFirst", "btnSecond", "btnThird"})
            c << Child<JcButton>(w, b)->BackColor();
        return c;
    };
    const uint32_t on = frmSet::kCurrentPageColor, off = frmSet::kOtherPageColor;
    {
        // This window is destroyed at the end of the block; only the run state passes page 3 on to
        // the next opening.
        auto w = Open();
        EXPECT_EQ(frames(w.get()), "1100000");
        EXPECT_EQ(colours(w.get()), (QList<uint32_t>{on, off, off}));
        EXPECT_EQ(ts.run.setPage, 0) << "the first opening switches no page";
        Click(w.get(), "btnThird");
        EXPECT_EQ(frames(w.get()), "0000111");
        EXPECT_EQ(colours(w.get()), (QList<uint32_t>{off, off, on}));
        Click(w.get(), "btnCancel");
        EXPECT_FALSE(w->isVisible());
    }
    auto w = Open();
    EXPECT_EQ(frames(w.get()), "0000111") << "the next opening shows the page shown last";
    Click(w.get(), "btnSecond");
    EXPECT_EQ(frames(w.get()), "0011000");
    EXPECT_EQ(ts.run.setPage, 2);
}

TEST_F(FrmSetTest, FolderPickersTheSendKeyBoxAndTheExplanation)
{
    // The key is "Enter" while the flag is 0, so the choice must be kept and shown even though the
    // options are disabled.
    folder.write("config.ini", "[Set]\r\nBackupInitPath=/kept\r\nAutoPressSendKey=0|Enter\r\n");
    auto w = Open();
    // An empty choice from the picker stands for a cancelled dialog. Its title is still recorded,
    // which is why three titles are expected below.
    ts.folderPicker.chosen = "";
    Click(w.get(), "btnBackupSelectPath");
    EXPECT_EQ(Child<QLineEdit>(w.get(), "txtBackupInitPath")->text(), "/kept") << "a cancel keeps the field";
    ts.folderPicker.chosen = "/picked";
    Click(w.get(), "btnBackupSelectPathPer");
    Click(w.get(), "btnDBSelectPath");
    // A chosen folder gets a closing slash: "/picked" becomes "/picked/".
    EXPECT_EQ(Child<QLineEdit>(w.get(), "txtBackupInitPathPer")->text(), "/picked/");
    EXPECT_EQ(Child<QLineEdit>(w.get(), "txtDatabasePath")->text(), "/picked/");
    EXPECT_EQ(ts.folderPicker.titles,
              (QStringList{"请选择备份初始化路径：", "请选择私人备份初始化路径：", "请选择共享数据库路径："}));

    // Ticking the box only enables the two options and unticking disables them again; the selected
    // one stays optEnter throughout.
    EXPECT_EQ(State(w.get(), "optEnter"), "on-");
    Tick(w.get(), "chkAutoPressSendKey");
    EXPECT_EQ(State(w.get(), "optEnter"), "on");
    EXPECT_EQ(State(w.get(), "optCtrlEnter"), "off");
    Tick(w.get(), "chkAutoPressSendKey");
    EXPECT_EQ(State(w.get(), "optEnter"), "on-");

    auto* explain = Child<QLabel>(w.get(), "lblHotKeyExplain");
    EXPECT_EQ(explain->text(), "热键说明");
    EXPECT_EQ(explain->toolTip(), "启用热键功能后 按下热键可以直接把设置好的内容发送到要输入地方，非常方便。");
    QTest::mouseClick(explain, Qt::LeftButton);
    EXPECT_EQ(ts.messages.messages,
              QStringList{"启用热键功能后 按下热键可以直接\r\n把设置好的内容发送到要输入地方，非常方便。"});
}

TEST_F(FrmSetTest, TheChosenStartPanelOpensItsTabInTheMainWindow)
{
    qvtest::LoadMainSettings(ts.config);
    // Each number is both what OK writes as StartInterface and the tab the main window must open
    // on.
    const std::pair<const char*, const char*> cases[] = {{"optTools", "5"}, {"optPersonal", "6"}, {"optSimple", "3"}};
    for (const auto& [option, tab] : cases) {
        SCOPED_TRACE(option);
        auto w = Open();
        Child<QRadioButton>(w.get(), option)->click();
        Click(w.get(), "btnComfirm");
        ASSERT_FALSE(w->isVisible());
        // Reads the settings back from the file, as a new start does, so the tab depends on what
        // OK really wrote.
        LoadSettings(ts.config);
        frmMain next(ts.services);
        next.Form_Load();
        EXPECT_EQ(next.CurrentTab(), tab);
    }
}

// With the real main window: its twelve hot keys, its enabled state and its start tab.
class FrmSetWithMainTest : public FrmSetTest {
protected:
    void SetUp() override
    {
        qvtest::LoadMainSettings(ts.config);
        // Has to run before the host pointers are set below, because the base points the host at
        // its plain widget.
        FrmSetTest::SetUp();
        // Switched off before the main window is built, so that a test begins with no key
        // registered and can count what the settings window does.
        ts.config.SetText(SettingKey::StartHotKey, "0");
        // Every key sends an item: a key that sends nothing is never taken.
        for (int i = 0; i < 12; ++i)
            ts.config.SetHotKeyContent(i, QString::number(i + 1));
        main = std::make_unique<frmMain>(ts.services);
        main->Form_Load();
        ts.dataHost.main = main.get();
        ts.dataHost.mainHost = main.get();
    }
    void TearDown() override
    {
        // The host's pointers are cleared before the window they point to is destroyed, so nothing
        // can reach it through the services during or after its destruction.
        ts.dataHost.main = nullptr;
        ts.dataHost.mainHost = nullptr;
        main.reset();
    }
    // Counts the keys in force, from 0 to 12. The controls are numbered from 1, and each enabled
    // one adds 1.
    int Registered() const
    {
        int on = 0;
        for (int n = 1; n <= 12; ++n)
            on += main->HotKey(n)->HotKeyEnabled();
        return on;
    }
    std::unique_ptr<frmMain> main;
};

TEST_F(FrmSetWithMainTest, OkSwitchesTheHotKeysAsStartHotKeySays)
{
    folder.write("config.ini", "[Set]\r\nStartHotKey=0\r\n[HotKey]\r\nK1=F1\r\n");
    EXPECT_EQ(Registered(), 0);
    // The order follows from Tick being a toggle: the file starts at 0, so the first pass saves 1,
    // and the second opening reads that 1 and saves 0. Swapping the values would make both passes
    // fail.
    for (int on : {1, 0}) {
        auto w = Open();
        Tick(w.get(), "chkStartHotKey");
        Click(w.get(), "btnComfirm");
        EXPECT_EQ(ts.config.Text(SettingKey::StartHotKey), QString::number(on));
        EXPECT_EQ(Registered(), on ? 12 : 0);
        // Presses the key on the recording desktop too, so the test does not rely on the controls'
        // own account of being enabled. 0 means no Ctrl, Alt or Shift.
        EXPECT_EQ(ts.desktop.PressHotKey(0x72 /* F3 */, 0), on == 1);
    }
}

// "设置热键" closes the settings window for the hot-key window, which brings it back when it
// closes: what the user had changed and not yet saved comes back with it (the hot-key switch ticked
// beside the button, to set the keys it switches on), and "确定" saves it. Nothing is written on
// the way; an opening of its own shows the file again.
TEST_F(FrmSetWithMainTest, UnsavedChangesComeBackFromTheHotKeyWindow)
{
    folder.write("config.ini", "[Set]\r\nStartHotKey=0\r\nStartTop=0\r\n[HotKey]\r\nK1=F1\r\n");
    const QByteArray before = Ini();
    DataWindowOpeners openers;
    // Both windows can be deleted once they close; a QPointer then turns null, where a plain
    // pointer would be left dangling.
    QPointer<frmHotKey> hotKeys;
    QPointer<frmSet> back;
    // The openers are captured by reference and passed on, so each window can call up the other.
    // They must outlive both windows.
    openers.Add("frmHotKey", [&](const Services& services) { hotKeys = frmHotKey::Show(services, openers); });
    openers.Add("frmSet", [&](const Services& services) { back = ShowSettingsModeless(services, openers); });
    auto w = Open(openers);
    Tick(w.get(), "chkStartHotKey");
    Tick(w.get(), "chkStartTop");
    Click(w.get(), "btnSetHotKey");
    ASSERT_TRUE(hotKeys);
    ASSERT_FALSE(w->isVisible());
    // The cancel runs the "frmSet" opener within this call, so back is already set on the next
    // line.
    hotKeys->findChild<XPCmdButton*>("btnCancel")->Click();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Page(), 2);
    // The file still says 0 for both boxes, so the ticks can only have come from the first
    // window's unsaved state.
    EXPECT_EQ(State(back, "chkStartHotKey"), "1");
    EXPECT_EQ(State(back, "chkStartTop"), "1");
    EXPECT_EQ(Ini(), before);
    // The tick is not saved yet and StartHotKey is still "0" in memory, so cancelling the hot-key
    // window switches no key on.
    EXPECT_EQ(Registered(), 0);
    Click(back.data(), "btnComfirm");
    EXPECT_EQ(ReadIni("Set", "StartHotKey", "<missing>"), "1");
    EXPECT_EQ(ReadIni("Set", "StartTop", "<missing>"), "1");
    EXPECT_EQ(ts.config.Text(SettingKey::StartHotKey), "1");
    EXPECT_EQ(Registered(), 12);

    // The save wrote 1 for both keys. With the old file back, a fresh opening must show 0 and 0,
    // which proves that the carried changes were used up and do not return a second time.
    folder.write("config.ini", before);
    auto again = Open();
    EXPECT_EQ(State(again.get(), "chkStartHotKey"), "0");
    EXPECT_EQ(State(again.get(), "chkStartTop"), "0");
}

TEST_F(FrmSetWithMainTest, TheHotKeyButtonHandsOverToTheHotKeyWindow)
{
    ts.config.SetText(SettingKey::StartHotKey, "1");
    // Registers all twelve keys first, so that "keys 0" in the opener's record proves the button
    // switched them off.
    main->EnableHotKeys();
    ASSERT_EQ(Registered(), 12);
    QStringList opened;
    DataWindowOpeners openers;
    // Takes its picture at the moment it is called, so the record fixes the order: the main window
    // is disabled, the keys are let go and the wheel hook is off before the hot-key window would
    // appear.
    openers.Add("frmHotKey", [&](const Services&) {
        opened << QString("frmHotKey main %1, keys %2, wheel %3")
                      .arg(main->isEnabled() ? "on" : "off")
                      .arg(Registered())
                      .arg(wheel.installed ? "on" : "off");
    });

    // Without the hot-key window the button leaves everything as it is.
    auto alone = Open();
    Click(alone.get(), "btnSetHotKey");
    EXPECT_TRUE(alone->isVisible());
    alone->close();

    auto w = Open(openers);
    Click(w.get(), "btnSetHotKey");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(opened, QStringList{"frmHotKey main off, keys 0, wheel off"});
    // The flag is cleared although the main window stays disabled, because this settings window
    // has really closed and the hot-key window takes over.
    EXPECT_FALSE(ts.run.setWindowOpen);

    // The hot-key window's close brings the settings back on page 2, modeless and owned by the
    // main window, which is enabled again only when the settings close.
    ts.run.setPage = 2;
    QPointer<frmSet> back = ShowSettingsModeless(ts.services, openers);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isVisible());
    EXPECT_EQ(back->windowModality(), Qt::NonModal);
    EXPECT_EQ(back->windowHandle()->transientParent(), main->windowHandle());
    EXPECT_TRUE(back->isEnabled());
    EXPECT_EQ(back->Page(), 2);
    EXPECT_FALSE(main->isEnabled());
    Click(back.data(), "btnCancel");
    EXPECT_TRUE(main->isEnabled());
    EXPECT_TRUE(wheel.installed);
    // The closed window deletes itself later, through a posted event. Sending those events on each
    // pass lets the deletion happen inside the test, without returning to a main event loop.
    ASSERT_TRUE(qvtest::WaitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return back.isNull();
    }));
}
