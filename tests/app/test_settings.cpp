// LoadSettings: File versus Missing defaults, the AutoPressSendKey split, size conversion and
// the moment the chat-window table is built.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <vector>

#include "app/globals.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "app/typed_settings.h"
#include "test_support.h"

namespace {

// Each test gets its own program folder and its own Settings, so neither files nor values carry
// over from one test to the next. Within a test both are shared by all rows of a table, which is
// why the loops below rewrite config.ini and reload.
class LoadSettingsTest : public ::testing::Test {
protected:
    // The folder member is built before SetUp runs, so the relative name already resolves inside
    // the temporary program folder.
    void SetUp() override { SetIniPath("config.ini"); }
    // The path is a global; cleared here so that a later test does not inherit it.
    void TearDown() override { g_IniPath.clear(); }
    qvtest::TempProgramFolder folder;
    Settings settings;
};

// The values are UTF-8 texts, compared with what Value() returns for the name.
struct Expect {
    const char* name;  // a [Set] key, or a field of AutoPressSendKey or of a hot key
    const char* value;
};

// Turns a name from an expectation table into the text the settings hold. The names that stand for
// a part of a setting are handled first; the rest go through the setting table.
QString Value(const Settings& settings, const QString& name)
{
    // Just the flag half. Text() for the same key would give both halves joined, such as
    // "0|Enter".
    if (name == "AutoPressSendKey")
        return settings.SendKeyFlag();
    if (name == "AutoPressKey")
        return settings.SendKeyName();
    // The index counts from 0: "HotKeyCaptionDescFlag[11]" is captured as "CaptionDescFlag" and
    // 11, and reads the twelfth hot key.
    static const QRegularExpression hotKey("^HotKey(SendContent|CaptionDescFlag)\\[(\\d+)\\]$");
    if (const QRegularExpressionMatch m = hotKey.match(name); m.hasMatch()) {
        const int index = m.captured(2).toInt();
        return m.captured(1) == "SendContent" ? settings.HotKeyContent(index) : settings.HotKeyCaptionFlag(index);
    }
    // FindSetting gives nullptr for a name it does not know, so an expectation must spell its key
    // exactly as the table does, letter case included.
    return settings.Text(FindSetting(name)->key);
}

void CheckAll(const Settings& settings, const std::vector<Expect>& expectations)
{
    for (const Expect& e : expectations)
        EXPECT_EQ(Value(settings, e.name), QString::fromUtf8(e.value)) << e.name;
}

}  // namespace

TEST_F(LoadSettingsTest, FreshDefaultFileGivesTheFileValues)
{
    // Written before loading, so the values checked come from the default file and not from the
    // fallbacks for absent keys, which differ for several of them.
    WriteDefaultConfig("config.ini");
    LoadSettings(settings);

    // The height and the top size tell the two sources apart: 9450 and 360 from the file, against
    // 7380 and 80 when the keys are absent. The width is 4500 either way.
    EXPECT_EQ(settings.Size(SettingKey::StartMainHeight), 9450);
    EXPECT_EQ(settings.Size(SettingKey::MainStartTopSize), 360);
    EXPECT_EQ(settings.Size(SettingKey::StartMainWidth), 4500);
    CheckAll(settings, {{"StartHotKey", "0"},
              {"EndNewLineTwo", "0"},
              {"AddHotKeyEndNewLine", "0"},
              {"CloseMainNewEditPrompt", "1"},
              {"LeftAndRightHideMini", "1"},
              {"DefaultShowHotKeyContent", "1"},
              {"AutoPressSendKey", "0"},
              {"AutoPressKey", "CtrlEnter"},
              {"DatabasePath", ""},
              {"MainFontSize", "small"},
              {"XiFuMainShowPos", "2"},
              {"MessageSound", "1"},
              {"ToolsTitleExtName", "0"},
              {"HotKeySendContent[0]", ""},
              {"HotKeyCaptionDescFlag[11]", "0"}});
}

TEST_F(LoadSettingsTest, AbsentKeysGiveTheMissingValuesAndNothingIsWritten)
{
    // A file without sections, and no file at all.
    const char* const fixtures[] = {"; nothing here\r\nStartMainHeight=1\r\n", nullptr};
    // The first text does hold StartMainHeight=1, but outside any section, so it must not count as
    // the [Set] value. The nullptr row leaves no file at all.
    for (const char* fixture : fixtures) {
        QFile::remove(folder.file("config.ini"));
        if (fixture)
            folder.write("config.ini", fixture);
        // Without this the second pass would still hold 7380 from the first, and the check would
        // pass even if loading set nothing.
        settings.SetSize(SettingKey::StartMainHeight, 0);
        LoadSettings(settings);

        EXPECT_EQ(settings.Size(SettingKey::StartMainHeight), 7380);
        EXPECT_EQ(settings.Size(SettingKey::MainStartTopSize), 80);
        EXPECT_EQ(settings.Size(SettingKey::StartMainWidth), 4500);
        CheckAll(settings, {{"StartHotKey", "1"},
                  {"EndNewLineTwo", "1"},
                  {"AddHotKeyEndNewLine", "1"},
                  {"CloseMainNewEditPrompt", "0"},
                  {"LeftAndRightHideMini", "0"},
                  {"SendCaptionDesc", "0"},
                  {"AutoPressSendKey", "0"},
                  {"AutoPressKey", "CtrlEnter"},
                  {"Sort", "1"},
                  {"XiFuMainShowPos", "2"},
                  {"HotKeySendContent[5]", ""},
                  {"HotKeyCaptionDescFlag[0]", "0"}});
        // Loading must neither fill in absent keys nor create the file: the text stays byte for
        // byte, and a missing file stays missing.
        if (fixture)
            EXPECT_EQ(folder.read("config.ini"), QByteArray(fixture));
        else
            EXPECT_FALSE(QFile::exists(folder.file("config.ini")));
    }
}

TEST_F(LoadSettingsTest, FileValuesReachTheirVariables)
{
    // The file numbers hot keys from 1 while the settings count from 0, so K3SendContent is read
    // back at index 2 and K12CaptionDescFlag at index 11.
    folder.write("config.ini", "[Set]\r\n"
                               "AutoPressSendKey=1|Enter\r\n"
                               "DatabasePath=/srv/共享\r\n"
                               "StartMainWidth=5200\r\n"
                               "[HotKey]\r\n"
                               "K3SendContent=1,2,3\r\n"
                               "K12CaptionDescFlag=1\r\n");
    LoadSettings(settings);

    EXPECT_EQ(settings.SendKeyFlag(), "1");
    EXPECT_EQ(settings.SendKeyName(), "Enter");
    EXPECT_EQ(settings.Text(SettingKey::DatabasePath), "/srv/共享");
    EXPECT_EQ(settings.Size(SettingKey::StartMainWidth), 5200);
    EXPECT_EQ(settings.HotKeyContent(2), "1,2,3");
    EXPECT_EQ(settings.HotKeyCaptionFlag(11), "1");
    // Hot key 3 has a content line but no flag line; each of the two falls back on its own, so the
    // flag is "0" although the content was found.
    EXPECT_EQ(settings.HotKeyCaptionFlag(2), "0");
}

TEST(AutoPressSendKeySplit, FieldsAtTheFirstBar)
{
    struct Case {
        const char* value;
        const char* flag;
        const char* key;
    };
    // Blanks around each half are dropped, and the key ends at a second bar, so "1|Enter|x" gives
    // "Enter". The split does not judge the halves: "1|0" passes "0" on as the key.
    const Case cases[] = {
        {"1|Enter", "1", "Enter"},
        {"0|CtrlEnter", "0", "CtrlEnter"},
        {"1|0", "1", "0"},
        {"1", "1", ""},  // no bar: the whole value is the flag, no key
        {"", "", ""},
        {"|Enter", "", "Enter"},
        {"1 | Enter", "1", "Enter"},
        {"1|Enter|x", "1", "Enter"},
    };
    for (const Case& c : cases) {
        // Starting from "?" shows that both outputs are written each time, even when the value is
        // empty or has no bar.
        QString flag = "?", key = "?";
        SplitAutoPressSendKey(c.value, &flag, &key);
        EXPECT_EQ(flag, c.flag) << c.value;
        EXPECT_EQ(key, c.key) << c.value;
    }
}

TEST_F(LoadSettingsTest, SizesThatAreNoWholeNumberTakeTheMissingValue)
{
    struct Case {
        const char* text;
        int32_t height;
    };
    // Blanks around the number and a minus sign are accepted. 2147483647 is the largest value a
    // 32-bit size holds; 99999999999 goes beyond it and takes the fallback 7380 instead of being
    // cut or wrapped. An empty value counts as no number, just as an absent key does.
    const Case cases[] = {
        {"8000", 8000}, {" 8000 ", 8000}, {"-15", -15},          {"", 7380},
        {"abc", 7380},  {"12.5", 7380},   {"99999999999", 7380}, {"2147483647", 2147483647},
    };
    for (const Case& c : cases) {
        // Each row replaces the whole file, and every fallback row comes out as 7380, the same
        // value an absent key would give.
        folder.write("config.ini", QByteArray("[Set]\r\nStartMainHeight=") + c.text + "\r\n");
        LoadSettings(settings);
        EXPECT_EQ(settings.Size(SettingKey::StartMainHeight), c.height) << c.text;
    }
}

TEST_F(LoadSettingsTest, ChatWindowTableStepSeesTheSwitchesButNotTheShowPosition)
{
    folder.write("config.ini", "[Set]\r\n"
                               "XiFuQQ=0\r\nXiFuWeiXin=1\r\nXiFuQiYeWeiXin=1\r\nXiFuQianNiu=1\r\n"
                               "XiFuWangWang=1\r\nXiFuDingDing=1\r\nXiFuBaiduShangQiao=1\r\n"
                               "XiFuMainShowPos=1\r\n"
                               "[HotKey]\r\nK1SendContent=5\r\n");
    // Marks the values before loading, so that the step can tell what has been read by then: a
    // setting still at "unset" has not been reached.
    settings.SetText(SettingKey::XiFuQQ, "unset");
    settings.SetText(SettingKey::XiFuBaiduShangQiao, "unset");
    settings.SetText(SettingKey::XiFuMainShowPos, "unset");
    settings.SetHotKey(0, "unset", "unset");

    int calls = 0;
    QStringList seenSwitches;
    QString seenShowPos, seenHotKey;
    // The step runs in the middle of loading. The chat-window switches must already hold the
    // file's values, while the show position and the hot keys still hold what they had before;
    // moving either across this point changes what the step sees.
    LoadSettings(settings, [&] {
        ++calls;
        for (SettingKey key : {SettingKey::XiFuQQ, SettingKey::XiFuWeiXin, SettingKey::XiFuQiYeWeiXin,
                               SettingKey::XiFuQianNiu, SettingKey::XiFuWangWang, SettingKey::XiFuDingDing,
                               SettingKey::XiFuBaiduShangQiao})
            seenSwitches << settings.Text(key);
        seenShowPos = settings.Text(SettingKey::XiFuMainShowPos);
        seenHotKey = settings.HotKeyContent(0);
    });

    // Once for the whole load, not once for each switch.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenSwitches, QStringList({"0", "1", "1", "1", "1", "1", "1"}));
    EXPECT_EQ(seenShowPos, "unset");
    EXPECT_EQ(seenHotKey, "unset");
    // After the load returns, the two values the step saw as "unset" have arrived from the file.
    EXPECT_EQ(settings.Text(SettingKey::XiFuMainShowPos), "1");
    EXPECT_EQ(settings.HotKeyContent(0), "5");
}

// A first start writes the default file; a save of one key afterwards changes that key's line and
// nothing else, and saving the value a key already has leaves the file as it was.
TEST_F(LoadSettingsTest, FirstStartFileAndASaveOfOneKeyChangeOnlyThatLine)
{
    // The lines are compared with their line ends, so a save that changed "\r\n" would be caught
    // too.
    struct Case {
        const char* key;
        const char* value;
        const char* lineBefore;
        const char* lineAfter;  // nullptr: the file stays as it was
    };
    // DefaultShowHotKeyContent has a blank before its "=" in the default file. The key must be
    // found in spite of it, and the save must keep the blank and change the value alone.
    const Case cases[] = {
        {"StartMainWidth", "5205", "StartMainWidth=4500\r\n", "StartMainWidth=5205\r\n"},
        {"StartMainHeight", "9450", "StartMainHeight=9450\r\n", nullptr},
        {"FileTitleExtName", "0", "FileTitleExtName=1\r\n", "FileTitleExtName=0\r\n"},
        {"ToolsTitleExtName", "1", "ToolsTitleExtName=0\r\n", "ToolsTitleExtName=1\r\n"},
        {"DefaultShowHotKeyContent", "0", "DefaultShowHotKeyContent =1\r\n", "DefaultShowHotKeyContent =0\r\n"},
    };
    // The default file is made anew for each row, so one row's save cannot show up in the next
    // row's expected bytes.
    for (const Case& c : cases) {
        QFile::remove(folder.file("config.ini"));
        WriteDefaultConfig("config.ini");
        const QByteArray firstStart = folder.read("config.ini");
        // The expected file is made by replacing this line. Were it not there, the replacement
        // would do nothing and the row would compare against an unchanged file.
        ASSERT_TRUE(firstStart.contains(c.lineBefore)) << c.key;
        LoadSettings(settings);
        EXPECT_EQ(folder.read("config.ini"), firstStart) << "loading writes nothing";

        IniSettingsStore store;
        store.Write("Set", c.key, c.value);
        QByteArray expected = firstStart;
        if (c.lineAfter)
            expected.replace(c.lineBefore, c.lineAfter);
        EXPECT_EQ(folder.read("config.ini"), expected) << c.key;

        // The same save through the typed settings.
        folder.write("config.ini", firstStart);
        // Loaded from the restored file, so memory holds the old value again before the typed save
        // changes both the file and the value in memory.
        settings.Load(store);
        settings.Save(store, FindSetting(c.key)->key, c.value);
        EXPECT_EQ(folder.read("config.ini"), expected) << c.key;
        EXPECT_EQ(settings.Text(FindSetting(c.key)->key), c.value) << c.key;
    }
}

// Typed reads of stored texts, and changes in memory that leave the file alone.
TEST_F(LoadSettingsTest, TypedReadsAndChangesInMemory)
{
    // StartMainHeight is left out on purpose, while StartMainWidth is present but no number: both
    // have to end at their fallbacks, 7380 and 4500.
    folder.write("config.ini", "[Set]\r\nStartTop=2\r\nKeepInputFocus= 1 \r\nStartMainWidth=x\r\n"
                               "AutoPressSendKey= 1 | Enter \r\nSort=3\r\n");
    IniSettingsStore store;
    settings.Load(store);
    // The switch is off, yet its text stays "2": the typed read interprets the stored text without
    // replacing it.
    EXPECT_FALSE(settings.IsOn(SettingKey::StartTop)) << "only exactly 1 is on";
    EXPECT_EQ(settings.Text(SettingKey::StartTop), "2");
    EXPECT_TRUE(settings.IsOn(SettingKey::KeepInputFocus)) << "blanks around a value are not kept";
    EXPECT_EQ(settings.Size(SettingKey::StartMainWidth), 4500);
    EXPECT_EQ(settings.Size(SettingKey::StartMainHeight), 7380);
    EXPECT_EQ(settings.SendKeyFlag(), "1");
    EXPECT_EQ(settings.SendKeyName(), "Enter");
    EXPECT_EQ(settings.Order(), Settings::SortOrder::LastUsedFirst);

    // Values set in memory are seen by the typed reads at once, with no reload: the text "5000"
    // reads as the size 5000, and the two halves of the send key read back joined as "0|Enter".
    settings.SetText(SettingKey::StartTop, "1");
    settings.SetText(SettingKey::StartMainWidth, "5000");
    settings.SetSendKey("0", "Enter");
    EXPECT_TRUE(settings.IsOn(SettingKey::StartTop));
    EXPECT_EQ(settings.Text(SettingKey::AutoPressSendKey), "0|Enter");
    EXPECT_EQ(settings.Size(SettingKey::StartMainWidth), 5000);
    EXPECT_EQ(folder.read("config.ini").count("StartTop=2"), 1) << "setting a value does not write the file";
}

// Every typed read of a switch or a code, for the texts the settings window writes and the odd ones
// a hand-edited file may hold: each odd text acts as the rule beside the read says, and a file
// holding it is read and written back byte for byte.
TEST_F(LoadSettingsTest, OddTextsActByTheirRuleAndStayInTheFile)
{
    using K = SettingKey;
    using CD = Settings::CategoryDelete;
    using BS = Settings::BoxSound;
    using FS = Settings::FontSize;
    using SO = Settings::SortOrder;
    // Each row brings its own read, turned into an int, so that switches, numbers and several
    // enums fit in one table.
    struct Case {
        K key;
        const char* text;
        std::function<int(const Settings&)> read;
        int want;
    };
    // Turned round compared with the stored text: "0" means the message is said, and any other
    // text here means it is not.
    auto said = [](const Settings& s) { return int(s.AddEditSuccessSaid()); };
    auto closes = [](const Settings& s) { return int(s.NewWindowClosesAfterAdd()); };
    auto ticked = [](const Settings& s) { return int(s.StartTopTicked()); };
    // Whole numbers up to 6 are taken as they are; "7" and "2.5" fall back to 1.
    auto tab = [](const Settings& s) { return s.StartTab(); };
    auto tipsOff = [](const Settings& s) { return int(s.WinToolTipsOff()); };
    auto deletes = [](const Settings& s) { return int(s.CategoryDeleteMode()); };
    // Compared as text first: exactly "0" gives Always, while "0.0" and "00", equal to zero only
    // as numbers, give NumberedOnly. An empty text gives Never.
    auto sound = [](const Settings& s) { return int(s.MessageSound()); };
    auto font = [](const Settings& s) { return int(s.MainFontSize()); };
    auto order = [](const Settings& s) { return int(s.Order()); };
    // Not the same question as the order: "5" sorts as IdAscending, as the fallback does, but new
    // rows go to the end only for exactly "1".
    auto atEnd = [](const Settings& s) { return int(s.NewRowsAtEnd()); };
    const Case cases[] = {
        {K::CloseMainNewEditPrompt, "0", said, 1},
        {K::CloseMainNewEditPrompt, "1", said, 0},
        {K::CloseMainNewEditPrompt, "2", said, 0},
        {K::MainNewAfterFlag, "1", closes, 1},
        {K::MainNewAfterFlag, "2", closes, 0},
        {K::MainNewAfterFlag, "", closes, 0},
        {K::StartTop, "1", ticked, 1},
        {K::StartTop, "2", ticked, 0},
        {K::StartInterface, "6", tab, 6},
        {K::StartInterface, "3", tab, 3},
        {K::StartInterface, "7", tab, 1},
        {K::StartInterface, "2.5", tab, 1},
        {K::WinToolTip, "0", tipsOff, 1},
        {K::WinToolTip, "2", tipsOff, 0},
        {K::TypeDelMode, "0", deletes, int(CD::RefuseWhileFilled)},
        {K::TypeDelMode, "1", deletes, int(CD::WithRecords)},
        {K::TypeDelMode, "2", deletes, int(CD::Nothing)},
        {K::MessageSound, "0", sound, int(BS::Always)},
        {K::MessageSound, "0.0", sound, int(BS::NumberedOnly)},
        {K::MessageSound, "00", sound, int(BS::NumberedOnly)},
        {K::MessageSound, "1", sound, int(BS::Never)},
        {K::MessageSound, "", sound, int(BS::Never)},
        {K::MainFontSize, "middle", font, int(FS::Middle)},
        {K::MainFontSize, "big", font, int(FS::Big)},
        {K::MainFontSize, "Big", font, int(FS::Small)},
        {K::MainFontSize, "huge", font, int(FS::Small)},
        {K::Sort, "2", order, int(SO::IdDescending)},
        {K::Sort, "3", order, int(SO::LastUsedFirst)},
        {K::Sort, "4", order, int(SO::Custom)},
        {K::Sort, "5", order, int(SO::IdAscending)},
        {K::Sort, "1", atEnd, 1},
        {K::Sort, "5", atEnd, 0},
    };
    IniSettingsStore store;
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(InfoOf(c.key).name);
        SCOPED_TRACE(name.toStdString() + "=\"" + c.text + "\"");
        // The second key is there to show damage: a save that disturbed the neighbouring line
        // would fail the byte comparison below.
        const QByteArray file = "[Set]\r\n" + name.toUtf8() + "=" + c.text + "\r\nEndNewLineOne=1\r\n";
        folder.write("config.ini", file);
        settings.Load(store);
        EXPECT_EQ(c.read(settings), c.want);
        // Saves the text as held, not the meaning read from it, so a "7" that acts as tab 1 stays
        // "7" in the file.
        settings.Save(store, c.key, settings.Text(c.key));
        EXPECT_EQ(folder.read("config.ini"), file) << "saving the value read writes back the same file";
    }
}

// The keys the program reads in a form of its own (the sizes, AutoPressSendKey) are written back
// in that form, whatever a hand-edited file held: saving the value read, or the hand-edited text
// itself, writes what the program acts on, and the program acts on it unchanged.
TEST_F(LoadSettingsTest, HandEditedSizesAndSendKeyAreWrittenInTheProgramsForm)
{
    using K = SettingKey;
    using SK = Settings::SendKey;
    struct Case {
        K key;
        const char* text;     // as the file holds it
        const char* written;  // as a save writes it
    };
    // A flag other than "1" is written as "0", and a key name that is not known exactly, such as
    // "enter", as "0"; so "yes" becomes "0|0" and "1|enter" becomes "1|0". Sizes lose blanks and
    // leading zeros, "04500" giving "4500", and a text that is no size is written as the key's
    // fallback.
    const Case cases[] = {
        {K::AutoPressSendKey, "yes", "0|0"},
        {K::AutoPressSendKey, "", "0|0"},
        {K::AutoPressSendKey, "1", "1|0"},
        {K::AutoPressSendKey, " 1 | Enter ", "1|Enter"},
        {K::AutoPressSendKey, "2|Enter", "0|Enter"},
        {K::AutoPressSendKey, "1|enter", "1|0"},
        {K::AutoPressSendKey, "1|CtrlEnter|Enter", "1|CtrlEnter"},
        {K::AutoPressSendKey, "0|CtrlEnter", "0|CtrlEnter"},
        {K::StartMainWidth, "04500", "4500"},
        {K::StartMainWidth, " 5205 ", "5205"},
        {K::StartMainWidth, "wide", "4500"},
        {K::StartMainHeight, "99999999999", "7380"},
        {K::MainStartTopSize, "", "80"},
        {K::MainStartTopSize, "-15", "-15"},
    };
    IniSettingsStore store;
    for (const Case& c : cases) {
        const QByteArray name = InfoOf(c.key).name;
        SCOPED_TRACE(name.toStdString() + "=\"" + c.text + "\"");
        const QByteArray file = "[Set]\r\n" + name + "=" + c.text + "\r\nEndNewLineOne=1\r\n";
        const QByteArray expected = "[Set]\r\n" + name + "=" + c.written + "\r\nEndNewLineOne=1\r\n";
        // Two ways to reach the same file: saving what Text() gives after the load, and saving the
        // raw text as if it had just been typed. The file is rewritten before each, so the second
        // does not start from the first one's corrected line.
        for (const bool ofTheValueRead : {true, false}) {
            folder.write("config.ini", file);
            settings.Load(store);
            // Both are taken before the save, to compare with the reads after it: putting the text
            // into the program's form must not change what the program does.
            const SK key = settings.KeyAfterPaste();
            const int32_t size = settings.Size(c.key);
            settings.Save(store, c.key, ofTheValueRead ? settings.Text(c.key) : QString::fromUtf8(c.text));
            EXPECT_EQ(folder.read("config.ini"), expected) << (ofTheValueRead ? "the value read" : "the text");
            EXPECT_EQ(settings.Text(c.key), c.written);
            EXPECT_EQ(settings.KeyAfterPaste(), key) << "the program acts on the written value as on the read";
            // Size() has a meaning for the size rows alone, so the send key rows skip this
            // comparison.
            if (InfoOf(c.key).type == SettingType::Size) {
                EXPECT_EQ(settings.Size(c.key), size);
            }
        }
    }
}

// The table: every key once, by its name, with the situations whose values differ on purpose.
TEST(SettingTable, KeysNamesAndTheColumnsThatDiffer)
{
    QStringList names;
    // InfoOf must return for every key the entry that carries that same key, so a key added to the
    // enum needs its entry in the matching place.
    for (int i = 0; i < kSettingKeyCount; ++i) {
        const SettingInfo& info = InfoOf(SettingKey(i));
        EXPECT_EQ(int(info.key), i);
        // Compares addresses: looking up by name and by key must lead to the same entry, not to an
        // equal copy.
        EXPECT_EQ(FindSetting(info.name), &info);
        names << info.name;
    }
    // removeDuplicates returns how many it dropped, so 0 means that no two keys share a name.
    EXPECT_EQ(names.removeDuplicates(), 0);
    EXPECT_EQ(FindSetting("starttop"), nullptr);

    // The four values a key has in different situations. They may differ for one key:
    // EndNewLineTwo is "0" in a fresh default file but "1" when its line is absent.
    struct Case {
        SettingKey key;
        const char* file;
        const char* missing;
        const char* window;   // nullptr: no control
        const char* restore;  // nullptr: keeps
    };
    const Case cases[] = {
        {SettingKey::EndNewLineTwo, "0", "1", "1", "1"},
        {SettingKey::StartHotKey, "0", "1", "1", "0"},
        {SettingKey::SendCaptionDesc, "0", "0", "1", "0"},
        {SettingKey::TypeDelMode, "1", "1", "0", "1"},
        {SettingKey::CloseMainNewEditPrompt, "1", "0", "0", "1"},
        {SettingKey::XiFuMainShowPos, "2", "2", "1", "2"},
        {SettingKey::MessageSound, "1", "1", "1", nullptr},
        {SettingKey::LeftAndRightHideMini, "1", "0", nullptr, nullptr},
        {SettingKey::MainStartTopSize, "360", "80", nullptr, nullptr},
        {SettingKey::StartMainHeight, "9450", "7380", nullptr, nullptr},
    };
    // Two texts are compared by content, but nullptr equals nothing except nullptr, so a key that
    // should have no value fails if the table gives it even an empty one.
    auto same = [](const char* a, const char* b) { return a && b ? QByteArray(a) == b : a == b; };
    for (const Case& c : cases) {
        const SettingInfo& info = InfoOf(c.key);
        // These two columns hold a text in every row above, so a plain string comparison does; the
        // next two may be nullptr and go through same().
        EXPECT_STREQ(info.fileValue, c.file) << info.name;
        EXPECT_STREQ(info.missingValue, c.missing) << info.name;
        EXPECT_TRUE(same(info.windowMissing, c.window)) << info.name;
        EXPECT_TRUE(same(info.restoreValue, c.restore)) << info.name;
    }
}
