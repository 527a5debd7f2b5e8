// The settings window's keys as plain data: what a stored text shows, what "默认" gives, the
// checks of OK with their edges, and the module copies.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "settings/set_keys.h"

#include "qstring_print.h"

using namespace qvset;

namespace {

// Runs the settings window's logic on plain string maps, with no window and no real file system. A
// hash stands in for the settings file and ValuesFromFile turns it into the values shown; the
// later tests change such a map and pass it on to restoring, checking or writing. Two predicates
// replace the disk lookups, so the check results depend only on the map. The last test follows
// values through WrittenSetValues and ApplySetCopies into a Settings object. Most tests are tables
// of cases whose failure output names the row.
SetValues FromFile(const QHash<QString, QString>& stored)
{
    // The fallback is used only when the key is absent, so a stored empty text reaches the parser
    // as empty. That keeps "missing" and "stored as nothing" apart.
    return ValuesFromFile([&](const QString& key, const QString& missing) { return stored.value(key, missing); });
}

// Values that pass every check, for the check cases to spoil one at a time.
SetValues Passing()
{
    // Starts from the missing-key values, so every key is present and a case has to change only
    // what it is about. The two paths set next must be ones that kFacts accepts, or every case
    // would fail on them.
    SetValues v = FromFile({});
    v["DatabasePath"] = "/db";
    v["BackupInitPath"] = "/backup";
    return v;
}

// The first predicate says whether a folder exists, the second whether it holds the database;
// "/empty" passes only the first, which makes the two failures distinguishable. Both compare
// exactly, so a padded path is accepted only if the checks trim it before asking.
const SetCheckFacts kFacts{
    [](const QString& path) { return path.isEmpty() || path == "/db" || path == "/backup" || path == "/empty"; },
    [](const QString& path) { return path.isEmpty() || path == "/db"; },
};

}  // namespace

TEST(SetKeys, StoredTextsGiveTheValuesTheControlsShow)
{
    struct Case {
        const char* key;
        const char* stored;  // nullptr: the key is missing
        const char* shown;
    };
    const Case cases[] = {
        // Missing keys show the window's own column, which differs from the restore column.
        {"SendCaptionDesc", nullptr, "1"},
        {"StartHotKey", nullptr, "1"},
        {"TypeDelMode", nullptr, "0"},
        {"StartLoadQuery", nullptr, "0"},
        {"XiFuMainShowPos", nullptr, "1"},
        {"MainFontSize", nullptr, "small"},
        {"DatabasePath", nullptr, ""},
        {"AutoPressSendKey", nullptr, "0|CtrlEnter"},
        // Stored values; a check box takes any whole number, anything else reads as 0.
        {"StartTop", "0", "0"},
        {"StartTop", "2", "2"},
        {"StartTop", "", "0"},
        {"StartTop", "yes", "0"},
        {"StartTop", "1.5", "0"},
        // Options select the one whose value equals the text exactly, else none.
        {"Sort", "3", "3"},
        {"Sort", "5", ""},
        {"MainFontSize", "Big", ""},
        {"MainFontSize", "big", "big"},
        // The start panel uses the main window's tab numbers: 5 tools, 6 private; 4 (files) has
        // no option.
        {"StartInterface", "5", "5"},
        {"StartInterface", "6", "6"},
        {"StartInterface", "4", ""},
        {"StartInterface", "7", ""},
        // AutoPressSendKey: flag and key; no "|" is a flag with the key "0".
        {"AutoPressSendKey", "1|Enter", "1|Enter"},
        {"AutoPressSendKey", "0|0", "0|0"},
        {"AutoPressSendKey", "1", "1|0"},
        {"AutoPressSendKey", "x|CtrlEnter", "0|CtrlEnter"},
        {"AutoPressSendKey", "1|Space", "1|0"},
        {"BackupInitPath", "  /tmp/b  ", "/tmp/b"},
    };
    // Each row parses a hash holding at most its own key, so rows cannot influence one another.
    for (const Case& c : cases) {
        QHash<QString, QString> stored;
        if (c.stored)
            stored.insert(c.key, QString::fromUtf8(c.stored));
        // An absent key also reads as an empty text here, so rows expecting "" cannot tell "no
        // option selected" from "key not produced". The count after the loop covers that
        // difference.
        EXPECT_EQ(FromFile(stored).value(c.key), QString::fromUtf8(c.shown)) << c.key << " = " << (c.stored ? c.stored : "(missing)");
    }
    EXPECT_EQ(FromFile({}).size(), 44);
}

TEST(SetKeys, RestoreGivesItsColumnAndKeepsPathsAndMessageSound)
{
    SetValues shown = FromFile({});
    // "9" is a marker that no expected restore value uses. A key that still reads "9" afterwards
    // was kept, and one with any other text was overwritten.
    for (auto it = shown.begin(); it != shown.end(); ++it)
        it.value() = "9";
    shown["DatabasePath"] = "/db";
    const SetValues restored = RestoredValues(shown);
    const QHash<QString, QString> expected{
        {"SendCaptionDesc", "0"}, {"StartHotKey", "0"},      {"AddHotKeyEndNewLine", "0"}, {"TypeDelMode", "1"},
        {"CloseMainNewEditPrompt", "1"}, {"StartLoadQuery", "0"}, {"MainNewAfterFlag", "0"}, {"StartCommon", "1"},
        {"StartInterface", "1"},  {"Sort", "1"},             {"MainFontSize", "small"},    {"XiFuMainShowPos", "2"},
        {"AutoPressSendKey", "0|CtrlEnter"}, {"XiFuBaiduShangQiao", "1"},
        {"DatabasePath", "/db"},  {"BackupInitPath", "9"},   {"BackupInitPathPer", "9"},   {"MessageSound", "9"},
    };
    // Only the listed keys are compared; a change to the restore value of any other key goes
    // unnoticed here.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(restored.value(it.key()), it.value()) << it.key().toStdString();
}

TEST(SetKeys, SendKeySplitAndJoin)
{
    struct Case {
        const char* text;
        bool ticked;
        const char* key;
    };
    // The split is at the first "|" only, so "2|Enter|x" gives the key "Enter|x", and the nonzero
    // flag 2 counts as ticked. A text without "|" gets the key "0", while "0|" keeps its empty
    // key. Splitting does not validate the key.
    const Case cases[] = {
        {"1|Enter", true, "Enter"}, {"0|CtrlEnter", false, "CtrlEnter"}, {"1", true, "0"},
        {"", false, "0"},           {"2|Enter|x", true, "Enter|x"},      {"0|", false, ""},
    };
    for (const Case& c : cases) {
        const SendKeyParts parts = SplitSendKey(c.text);
        EXPECT_EQ(parts.ticked, c.ticked) << c.text;
        EXPECT_EQ(parts.key, QString::fromUtf8(c.key)) << c.text;
    }
    EXPECT_EQ(JoinSendKey(true, "Enter"), "1|Enter");
    EXPECT_EQ(JoinSendKey(false, "CtrlEnter"), "0|CtrlEnter");
    // Joining does validate: an empty or unknown key becomes "0", whatever the flag.
    EXPECT_EQ(JoinSendKey(false, ""), "0|0");
    EXPECT_EQ(JoinSendKey(true, "Space"), "1|0");
}

TEST(SetKeys, ChecksFailInOrderAtTheirEdges)
{
    const QString path300 = "/db" + QString(297, ' ');  // 300 characters, trims to an existing folder
    // This also trims to "/db", so its failure shows that the limit counts the characters before
    // trimming: 301 is over 300 although only 3 would remain.
    const QString path301 = path300 + ' ';
    struct Case {
        const char* name;
        std::function<void(SetValues&)> spoil;
        const char* message;  // "" passes
        SetField field;
    };
    const Case cases[] = {
        {"all good", [](SetValues&) {}, "", SetField::None},
        {"no start panel", [](SetValues& v) { v["StartInterface"] = ""; },
         "软件启动时默认打开选项必须选择一个!", SetField::None},
        {"first failure wins",
         [](SetValues& v) {
             // Three values are bad at once, and the expected message is that of the start panel.
             // Moving its check behind the sort or database path check would break this case.
             v["StartInterface"] = "";
             v["Sort"] = "";
             v["DatabasePath"] = "/missing";
         },
         "软件启动时默认打开选项必须选择一个!", SetField::None},
        {"send key ticked without key", [](SetValues& v) { v["AutoPressSendKey"] = "1|0"; },
         "启用自动按下聊天窗口发送快捷健时\"Enter\"和\"Ctrl+Enter\"必须选择其中一个!", SetField::None},
        {"send key unticked without key", [](SetValues& v) { v["AutoPressSendKey"] = "0|0"; }, "", SetField::None},
        {"no follow side", [](SetValues& v) { v["XiFuMainShowPos"] = ""; }, "Quorvel的跟随位置必须选择一个!",
         SetField::None},
        {"database path of 300", [&](SetValues& v) { v["DatabasePath"] = path300; }, "", SetField::None},
        {"database path of 301", [&](SetValues& v) { v["DatabasePath"] = path301; },
         "共享数据库路径字符数量,不能超过300!", SetField::DatabasePath},
        {"database folder missing", [](SetValues& v) { v["DatabasePath"] = "/missing"; }, "共享数据库路径不存在!",
         SetField::DatabasePath},
        {"database folder without the database", [](SetValues& v) { v["DatabasePath"] = " /empty "; },
         "共享数据库路径下没有数据库文件corvix.dll!", SetField::DatabasePath},
        {"empty paths", [](SetValues& v) { v["DatabasePath"] = v["BackupInitPath"] = ""; }, "", SetField::None},
        {"backup path of 301", [&](SetValues& v) { v["BackupInitPath"] = QString(301, 'b'); },
         "备份初始化路径字符数量,不能超过300!", SetField::BackupPath},
        {"backup folder missing", [](SetValues& v) { v["BackupInitPath"] = "/missing"; }, "备份初始化路径不存在!",
         SetField::BackupPath},
        {"private backup path is not checked", [](SetValues& v) { v["BackupInitPathPer"] = QString(400, 'p'); }, "",
         SetField::None},
        {"no font size", [](SetValues& v) { v["MainFontSize"] = ""; }, "字体尺寸必须选择一个!", SetField::None},
        {"no sort", [](SetValues& v) { v["Sort"] = ""; }, "知识库排序必须选择一个!", SetField::None},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one spoiled value from leaking into the next.
        SetValues v = Passing();
        c.spoil(v);
        const std::optional<SetCheckFailure> failure = FirstSetCheckFailure(v, kFacts);
        EXPECT_EQ(failure ? failure->message : QString(), QString::fromUtf8(c.message)) << c.name;
        // None is expected both for a pass and for a failure tied to no path field, so the message
        // comparison above is what separates those two.
        EXPECT_EQ(failure ? failure->field : SetField::None, c.field) << c.name;
    }
}

TEST(SetKeys, CopiesTakeTheWrittenTextsButNotStartLoadQuery)
{
    SetValues v = Passing();
    v["AutoPressSendKey"] = "1|Enter";
    v["StartLoadQuery"] = "1";
    v["XiFuQQ"] = "0";
    v["XiFuMainShowPos"] = "2";
    v["DatabasePath"] = "  /db  ";
    const auto written = WrittenSetValues(v);
    // This must stop the test on failure, because the next line indexes the list.
    ASSERT_EQ(written.size(), 44);
    // Pins the position as well as the text: DatabasePath is the entry at index 31, and its
    // surrounding blanks are gone before anything is copied.
    EXPECT_EQ(written[31], std::make_pair(QString("DatabasePath"), QString("/db")));

    // These record what the callback sees in the middle of the copying, since the order cannot be
    // read from the final state.
    QString sideWhenTableBuilt, qqWhenTableBuilt;
    int builds = 0;
    Settings settings;
    // The written list carries "1" for this key, so finding the marker text afterwards proves that
    // the copying skipped it.
    settings.SetText(SettingKey::StartLoadQuery, "untouched");
    settings.SetText(SettingKey::XiFuMainShowPos, "old");
    // The callback has to run after XiFuQQ is copied and before XiFuMainShowPos is. It therefore
    // sees the new "0" for the first and still "old" for the second, which becomes "2" only later.
    ApplySetCopies(settings, written, [&] {
        ++builds;
        sideWhenTableBuilt = settings.Text(SettingKey::XiFuMainShowPos);
        qqWhenTableBuilt = settings.Text(SettingKey::XiFuQQ);
    });
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(qqWhenTableBuilt, "0");
    EXPECT_EQ(sideWhenTableBuilt, "old");
    EXPECT_EQ(settings.Text(SettingKey::XiFuMainShowPos), "2");
    // The single written text "1|Enter" is read back as two parts, flag and key.
    EXPECT_EQ(settings.SendKeyFlag(), "1");
    EXPECT_EQ(settings.SendKeyName(), "Enter");
    EXPECT_EQ(settings.Text(SettingKey::StartLoadQuery), "untouched");
    EXPECT_EQ(settings.Text(SettingKey::DatabasePath), "/db");
    // The test never sets this key, so the "1" expected here is also what a missing key shows.
    EXPECT_EQ(settings.Text(SettingKey::StartInterface), "1");
}
