// config.ini reader and writer: profile-file matching rules, value limits, in-place writing and
// the default file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <unistd.h>

#include "app/globals.h"
#include "app/numbered_error.h"
#include "app/settings_file.h"
#include "ordinary_user.h"
#include "test_support.h"

namespace {

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override { SetIniPath("config.ini"); }
    void TearDown() override { g_IniPath.clear(); }
    QByteArray fileBytes() const { return folder.read("config.ini"); }

    qvtest::TempProgramFolder folder;
};

QByteArray WithLineEnd(QByteArray text, const QByteArray& eol)
{
    return text.replace("\n", eol);
}

const char* const kSample = "; kept as it is\n"
                            "Orphan=before any section\n"
                            "[set]\n"
                            "StartTop=0\n"
                            " DefaultShowHotKeyContent =1\n"
                            "k12ModKeyCode=2\n"
                            "DatabasePath=\n"
                            "Dup=first\n"
                            "dup=second\n"
                            "Spaced =   a b   \n"
                            "Tabbed\t=\tx\t\n"
                            "NoEquals\n"
                            "Chinese=中文值\n"
                            "Ärger=ä\n"
                            "Late=\n"
                            "[Other]\n"
                            "StartHotKey=7\n"
                            "[SET]\n"
                            "Later=never read\n"
                            "StartTop=9\n";

}  // namespace

TEST_F(SettingsFile, ReadFollowsProfileMatchingRules)
{
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"Set", "StartTop", "0"},                  // first section of the name wins
        {"SET", "starttop", "0"},                  // section and key without regard to case
        {"Set", "DefaultShowHotKeyContent", "1"},  // blanks around the key ignored
        {"Set", "K12ModKeyCode", "2"},             // lower-case "k" in the file
        {"Set", "DatabasePath", ""},               // empty value is "", not the default
        {"Set", "Missing", "default"},             // missing key gives the default
        {"Set", "Dup", "first"},                   // first key of the name wins
        {"Set", "Spaced", "a b"},                  // blanks around the value ignored
        {"Set", "Tabbed", "x"},
        {"Set", "NoEquals", "default"},  // a line without "=" holds no key
        {"Set", "Chinese", "中文值"},
        {"Set", "äRGER", "ä"},           // letters beyond ASCII without regard to case
        {"Set", "StartTopX", "default"},  // a name is matched whole
        {"Set", "StartTo", "default"},
        {"Set", "Orphan", "default"},  // keys before any section belong to none
        {"Set", "Later", "default"},   // a second [Set] is never looked at
        {"Other", "StartHotKey", "7"},
        {"Other", "StartTop", "default"},  // keys do not leak across sections
        {"Nowhere", "StartTop", "default"},
    };
    // The same answers for a CR LF file with a byte-order mark and for a plain LF file, read key
    // by key or in one batch.
    const QByteArray variants[] = {"\xEF\xBB\xBF" + WithLineEnd(kSample, "\r\n"), QByteArray(kSample)};
    for (bool batched : {false, true})
        for (const QByteArray& bytes : variants) {
            folder.write("config.ini", bytes);
            std::optional<IniReadBatch> batch;
            if (batched)
                batch.emplace();
            for (const Case& c : cases)
                EXPECT_EQ(ReadIni(c.section, c.key, "default"), QString::fromUtf8(c.expected))
                    << c.section << "/" << c.key << (bytes.contains('\r') ? " (CR LF)" : " (LF)")
                    << (batched ? " batched" : "");
        }
}

// A batch reads the file once: a change by someone else shows after it ends; its own writes and
// another file named by the path show at once.
TEST_F(SettingsFile, ABatchAnswersFromOneReadingUntilAWriteOrItsEnd)
{
    folder.write("config.ini", "[Set]\nA=1\nB=1\n");
    {
        const IniReadBatch batch;
        EXPECT_EQ(ReadIni("Set", "A", "d"), "1");
        folder.write("config.ini", "[Set]\nA=2\nB=2\n");
        EXPECT_EQ(ReadIni("Set", "B", "d"), "1");
        {
            const IniReadBatch inner;  // batches nest
        }
        EXPECT_EQ(ReadIni("Set", "A", "d"), "1");
        WriteIni("Set", "C", "3");
        EXPECT_EQ(ReadIni("Set", "A", "d"), "2");
        EXPECT_EQ(ReadIni("Set", "C", "d"), "3");
        folder.write("other.ini", "[Set]\nA=other\n");
        SetIniPath("other.ini");
        EXPECT_EQ(ReadIni("Set", "A", "d"), "other");
        SetIniPath("config.ini");
        EXPECT_EQ(ReadIni("Set", "A", "d"), "2");
        folder.write("config.ini", "[Set]\nA=4\n");
    }
    EXPECT_EQ(ReadIni("Set", "A", "d"), "4");
}

TEST_F(SettingsFile, MissingFileOrEmptyPathGivesTheDefaultWithoutCreatingAFile)
{
    EXPECT_EQ(ReadIni("Set", "StartTop", "1"), "1");
    EXPECT_EQ(ReadIni("Set", "StartTop", ""), "");

    g_IniPath.clear();
    EXPECT_EQ(ReadIni("Set", "StartTop", "d"), "d");
    WriteIni("Set", "StartTop", "0");
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFile::exists(QDir::currentPath() + "/config.ini"));
}

TEST_F(SettingsFile, LongValuesAreCutTo254AnsiBytesAtACharacterBoundaryAndPathsReadWhole)
{
    // A value's length counts as the ANSI code page counts it: two bytes for a Chinese character.
    const QChar zh(0x4E2D);
    const QString backupFolder = QStringLiteral("/home/客服/") + QString(139, QChar(0x5907));  // 432 bytes of UTF-8
    const struct {
        const char* key;
        QString stored;
        QString read;
    } cases[] = {
        {"Ascii", QString(300, 'x'), QString(254, 'x')},
        {"Exact", QString(254, 'y'), QString(254, 'y')},
        {"Chinese127", QString(127, zh), QString(127, zh)},  // 254 ANSI bytes, 381 of UTF-8
        {"Chinese", "a" + QString(139, zh), "a" + QString(126, zh)},
        {"Mixed", QString(200, 'x') + QString(30, zh), QString(200, 'x') + QString(27, zh)},
        {"BackupInitPath", backupFolder, backupFolder},
        {"DatabasePath", "/" + QString(200, zh) + "/数据", "/" + QString(200, zh) + "/数据"},
    };
    QByteArray file = "[Set]\r\n";
    for (const auto& c : cases)
        file += QByteArray(c.key) + "=" + c.stored.toUtf8() + "\r\n";
    folder.write("config.ini", file);
    for (const auto& c : cases)
        EXPECT_EQ(ReadIni("Set", c.key, ""), c.read) << c.key;
}

TEST_F(SettingsFile, WriteReplacesInPlaceAndKeepsEveryOtherLine)
{
    folder.write("config.ini", "; comment\r\n"
                               "[set]\r\n"
                               " DefaultShowHotKeyContent =1\r\n"
                               "k12ModKeyCode=2\r\n"
                               "Other = x\r\n"
                               "\r\n"
                               "[HotKey]\r\n"
                               "K1=F1\r\n");

    WriteIni("Set", "defaultshowhotkeycontent", "0");
    WriteIni("SET", "K12ModKeyCode", "3");
    WriteIni("Set", "NewKey", "新值");
    WriteIni("HotKey", "K1SendContent", "1,2");
    WriteIni("Fresh", "A", "b");

    EXPECT_EQ(fileBytes(), "; comment\r\n"
                           "[set]\r\n"
                           " DefaultShowHotKeyContent =0\r\n"
                           "k12ModKeyCode=3\r\n"
                           "Other = x\r\n"
                           "NewKey=新值\r\n"
                           "\r\n"
                           "[HotKey]\r\n"
                           "K1=F1\r\n"
                           "K1SendContent=1,2\r\n"
                           "[Fresh]\r\n"
                           "A=b\r\n");
    EXPECT_EQ(ReadIni("Set", "DefaultShowHotKeyContent", ""), "0");
    EXPECT_EQ(ReadIni("Set", "NewKey", ""), "新值");
    EXPECT_EQ(ReadIni("Fresh", "A", ""), "b");
}

TEST_F(SettingsFile, WriteFollowsTheFilesLineEndsAndCreatesAMissingFile)
{
    struct Case {
        const char* before;  // nullptr: no file
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    };
    const Case cases[] = {
        {nullptr, "Set", "StartMainWidth", "4500", "[Set]\r\nStartMainWidth=4500\r\n"},
        {"", "Set", "A", "1", "[Set]\r\nA=1\r\n"},
        {"[Set]\nA=1", "Set", "B", "2", "[Set]\nA=1\nB=2\n"},  // last line had no line end
        {"[Set]\nA=1", "Set", "A", "", "[Set]\nA="},           // empty value, end kept as it was
        {"[Set]\nA=1\n", "HotKey", "K1", "无", "[Set]\nA=1\n[HotKey]\nK1=无\n"},
        {"\xEF\xBB\xBF[Set]\r\nA=1\r\n", "Set", "A", "2", "\xEF\xBB\xBF[Set]\r\nA=2\r\n"},
        {"[Set]\r\n[HotKey]\r\n", "Set", "A", "1", "[Set]\r\nA=1\r\n[HotKey]\r\n"},
        {"[Set]\r\nDup=1\r\n[set]\r\nDup=2\r\n", "Set", "Dup", "3", "[Set]\r\nDup=3\r\n[set]\r\nDup=2\r\n"},
    };
    for (const Case& c : cases) {
        QFile::remove(folder.file("config.ini"));
        if (c.before)
            folder.write("config.ini", c.before);
        WriteIni(c.section, c.key, QString::fromUtf8(c.value));
        EXPECT_EQ(fileBytes(), QByteArray(c.after)) << (c.before ? c.before : "(no file)");
        EXPECT_EQ(ReadIni(c.section, c.key, "?"), QString::fromUtf8(c.value));
    }
}

TEST_F(SettingsFile, AStrayCarriageReturnAtTheEndIsNoPartOfTheValue)
{
    folder.write("config.ini", "[Set]\r\nA=1\r");
    EXPECT_EQ(ReadIni("Set", "A", ""), "1");
}

TEST_F(SettingsFile, ALineBreakInAValueCannotAddKeysOrSections)
{
    folder.write("config.ini", "[Set]\r\nA=1\r\n[HotKey]\r\nK1=F1\r\n");
    WriteIni("Set", "A", "x\r\n[HotKey]\r\nK1=evil\nB=2");

    EXPECT_EQ(ReadIni("Set", "A", ""), "x  [HotKey]  K1=evil B=2");
    EXPECT_EQ(ReadIni("Set", "B", "missing"), "missing");
    EXPECT_EQ(ReadIni("HotKey", "K1", ""), "F1");
    EXPECT_EQ(fileBytes().count('\n'), 4);
}

// A line that opens a bracket and never closes it is no section: the keys after it stay in
// [Set] (a teammate's DatabasePath among them), for the reads and the writes, and a write keeps
// the odd line byte for byte.
TEST_F(SettingsFile, ALineThatIsNeitherSectionNorKeyIsPassedOver)
{
    const char* const oddLines[] = {"[[[broken section", "[Set", "  [", "garbage without equals"};
    for (const char* odd : oddLines) {
        const QByteArray before = "[Set]\r\nStartTop=0\r\n" + QByteArray(odd) +
                                  "\r\nDatabasePath=/srv/team\r\nSort=3\r\n[HotKey]\r\nK1=F1\r\n";
        folder.write("config.ini", before);
        EXPECT_EQ(ReadIni("Set", "DatabasePath", "?"), "/srv/team") << odd;
        EXPECT_EQ(ReadIni("Set", "StartTop", "?"), "0") << odd;
        EXPECT_EQ(ReadIni("HotKey", "K1", "?"), "F1") << odd;

        WriteIni("Set", "Sort", "2");
        WriteIni("Set", "NewKey", "x");
        QByteArray after = before;
        after.replace("Sort=3\r\n", "Sort=2\r\nNewKey=x\r\n");
        EXPECT_EQ(fileBytes(), after) << odd;
        EXPECT_EQ(ReadIni("Set", "Sort", "?"), "2") << odd;
    }
}

// A folder the program may read but not write: the write fails and the file stays as it was. The
// write runs as an ordinary user (file permissions do not bind the super-user).
TEST_F(SettingsFile, AFailedWriteKeepsTheOldFile)
{
    const QByteArray before = "[Set]\r\nA=1\r\n";
    folder.write("config.ini", before);
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString failure = qvtest::AsOrdinaryUser(
        [&] {
            QString error;
            if (WriteIniKeys("Set", {{"A", "2"}}, &error))
                return QStringLiteral("the write into a read-only folder succeeded");
            return error.isEmpty() ? QStringLiteral("a failed write without its reason") : QString();
        },
        {folder.path(), folder.file("config.ini")});
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(failure.isEmpty()) << qPrintable(failure);
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(SettingsFile, DefaultFileIsWrittenByteForByteOnlyWhenMissing)
{
    g_IniPath = "/unchanged";
    WriteDefaultConfig("config.ini");
    EXPECT_EQ(g_IniPath, "/unchanged");

    const QByteArray expected =
        "[Set]\r\n"
        "StartCommon=1\r\n"
        "StartProductKnowledge=1\r\n"
        "StartGoodsType=1\r\n"
        "StartProduct=1\r\n"
        "StartCompanyAffairs=1\r\n"
        "StartExpress=1\r\n"
        "StartTop=1\r\n"
        "StartInterface=1\r\n"
        "DbClickChat=1\r\n"
        "EndNewLineOne=1\r\n"
        "EndNewLineTwo=0\r\n"
        "SendCaptionDesc=0\r\n"
        "AutoPressSendKey=0|CtrlEnter\r\n"
        "StartHotKey=0\r\n"
        "DefaultShowHotKeyContent =1\r\n"
        "AddHotKeyEndNewLine=0\r\n"
        "QueryShowSimpleFlag=1\r\n"
        "QueryShowFileFlag=1\r\n"
        "QueryShowToolsFlag=1\r\n"
        "QueryShowPersonalFlag=1\r\n"
        "StartLoadSimple=1\r\n"
        "StartLoadFile=1\r\n"
        "StartLoadTools=1\r\n"
        "StartLoadPersonal=1\r\n"
        "TypeDelMode=1\r\n"
        "MainNewAfterFlag=0\r\n"
        "StartLoadQuery=0\r\n"
        "MessageSound=1\r\n"
        "CloseMainNewEditPrompt=1\r\n"
        "QueryBarShowFlag=1\r\n"
        "KeepInputFocus=1\r\n"
        "DatabasePath=\r\n"
        "BackupInitPath=\r\n"
        "BackupInitPathPer=\r\n"
        "Sort=1\r\n"
        "MainFontSize=small\r\n"
        "XiFuQQ=1\r\n"
        "XiFuWeiXin=1\r\n"
        "XiFuQiYeWeiXin=1\r\n"
        "XiFuQianNiu=1\r\n"
        "XiFuWangWang=1\r\n"
        "XiFuDingDing=1\r\n"
        "XiFuBaiduShangQiao=1\r\n"
        "XiFuMainShowPos=2\r\n"
        "LeftAndRightHideMini=1\r\n"
        "WinToolTip=1\r\n"
        "TreeToolTip=0\r\n"
        "MainStartTopSize=360\r\n"
        "StartMainWidth=4500\r\n"
        "StartMainHeight=9450\r\n"
        "CustomSortInitialize=0\r\n"
        "FileTitleExtName=1\r\n"
        "ToolsTitleExtName=0\r\n"
        "[HotKey]\r\n"
        "K1=F1\r\nK1KeyCode=112\r\nk1ModKeyCode=0\r\nK1SendContent=\r\nK1CaptionDescFlag=0\r\n"
        "K2=F2\r\nK2KeyCode=113\r\nk2ModKeyCode=0\r\nK2SendContent=\r\nK2CaptionDescFlag=0\r\n"
        "K3=F3\r\nK3KeyCode=114\r\nk3ModKeyCode=0\r\nK3SendContent=\r\nK3CaptionDescFlag=0\r\n"
        "K4=F4\r\nK4KeyCode=115\r\nk4ModKeyCode=0\r\nK4SendContent=\r\nK4CaptionDescFlag=0\r\n"
        "K5=F5\r\nK5KeyCode=116\r\nk5ModKeyCode=0\r\nK5SendContent=\r\nK5CaptionDescFlag=0\r\n"
        "K6=F6\r\nK6KeyCode=117\r\nk6ModKeyCode=0\r\nK6SendContent=\r\nK6CaptionDescFlag=0\r\n"
        "K7=F7\r\nK7KeyCode=118\r\nk7ModKeyCode=0\r\nK7SendContent=\r\nK7CaptionDescFlag=0\r\n"
        "K8=F8\r\nK8KeyCode=119\r\nk8ModKeyCode=0\r\nK8SendContent=\r\nK8CaptionDescFlag=0\r\n"
        "K9=F9\r\nK9KeyCode=120\r\nk9ModKeyCode=0\r\nK9SendContent=\r\nK9CaptionDescFlag=0\r\n"
        "K10=F10\r\nK10KeyCode=121\r\nk10ModKeyCode=0\r\nK10SendContent=\r\nK10CaptionDescFlag=0\r\n"
        "K11=F11\r\nK11KeyCode=122\r\nk11ModKeyCode=0\r\nK11SendContent=\r\nK11CaptionDescFlag=0\r\n"
        "K12=Ctrl + F12\r\nK12KeyCode=123\r\nk12ModKeyCode=2\r\nK12SendContent=\r\nK12CaptionDescFlag=0\r\n";
    EXPECT_EQ(fileBytes(), expected);

    // The readers find the odd spellings of the default file.
    SetIniPath("config.ini");
    EXPECT_EQ(ReadIni("Set", "DefaultShowHotKeyContent", "?"), "1");
    EXPECT_EQ(ReadIni("HotKey", "K12ModKeyCode", "?"), "2");
    EXPECT_EQ(ReadIni("Set", "DatabasePath", "?"), "");

    // An existing file, whatever it holds, is left alone.
    folder.write("config.ini", "[Set]\nStartTop=0\n");
    WriteDefaultConfig("config.ini");
    EXPECT_EQ(fileBytes(), "[Set]\nStartTop=0\n");
    folder.write(".hidden.ini", "keep");  // not found by FileExists, still never replaced
    WriteDefaultConfig(".hidden.ini");
    EXPECT_EQ(folder.read(".hidden.ini"), "keep");
}

TEST_F(SettingsFile, DefaultFileInAFolderThatCannotTakeItLeavesNothing)
{
    qvtest::TempProgramFolder outer;
    SetProgramFolder(outer.path() + "/no-such-folder");
    WriteDefaultConfig("config.ini");  // must not throw or crash
    EXPECT_FALSE(QFile::exists(outer.path() + "/no-such-folder/config.ini"));
    EXPECT_TRUE(QDir(outer.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST(SettingsFilePath, SetIniPathJoinsProgramFolderAndName)
{
    qvtest::TempProgramFolder folder;
    SetIniPath("config.ini");
    EXPECT_EQ(g_IniPath, folder.path() + "/config.ini");
    SetProgramFolder("/");
    SetIniPath("config.ini");
    EXPECT_EQ(g_IniPath, "/config.ini");
    g_IniPath.clear();
}

TEST_F(SettingsFile, KeysOfASectionAreWrittenTogetherAndFailuresAreReported)
{
    folder.write("config.ini", "[Set]\r\nB=old\r\n[HotKey]\r\nK1=F1\r\n");
    QString error;
    ASSERT_TRUE(WriteIniKeys("Set", {{"A", "1"}, {"b", "new"}, {"C", "3"}}, &error)) << error.toStdString();
    EXPECT_EQ(fileBytes(), "[Set]\r\nB=new\r\nA=1\r\nC=3\r\n[HotKey]\r\nK1=F1\r\n");

    // A file marked read-only is reported, also to the super-user, and keeps its bytes; so does
    // a file whose folder has gone.
    const QByteArray before = fileBytes();
    const QString path = folder.path() + "/config.ini";
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    error.clear();
    EXPECT_FALSE(WriteIniKeys("Set", {{"A", "2"}}, &error));
    EXPECT_TRUE(error.contains("config.ini")) << error.toStdString();
    WriteIni("Set", "A", "2");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(fileBytes(), before);

    g_IniPath = folder.path() + "/no such folder/config.ini";
    error.clear();
    EXPECT_FALSE(WriteIniKeys("Set", {{"A", "2"}}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(g_IniPath));
}
