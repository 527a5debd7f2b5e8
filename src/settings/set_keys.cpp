/*
 * Turns the stored texts of the settings window into the form its controls take, and turns the
 * window's values back into texts to write and settings to apply. One constant table, kKeys,
 * drives loading, restoring, writing and key lookup, so its order is also the write order. Values
 * travel as a hash from key name to text: ValuesFromFile or RestoredValues fills it,
 * FirstSetCheckFailure judges it, WrittenSetValues makes an ordered list of it and ApplySetCopies
 * takes that list. The functions keep no state between calls; file reading, folder lookups and the
 * chat-window rebuild come in as callbacks.
 */
#include "settings/set_keys.h"


namespace qvset {

namespace {

// The start panel's numbers are the main window's tab numbers (1 tree, 2 query, 3 phrases,
// 4 files, 5 tools, 6 private): the window has no files option, so 4 is never written.
const SetOption kStartInterface[] = {
    {"optTree", "1"}, {"optQuery", "2"}, {"optSimple", "3"}, {"optTools", "5"}, {"optPersonal", "6"},
};
// The value texts are what gets stored and are compared exactly, so changing one leaves files that
// hold the old text with no option selected.
const SetOption kSort[] = {{"optAsc", "1"}, {"optDesc", "2"}, {"optTime", "3"}, {"optCustom", "4"}};
const SetOption kFontSize[] = {{"optFontSmall", "small"}, {"optFontMiddle", "middle"}, {"optFontBig", "big"}};
const SetOption kFollowSide[] = {{"optXiFuMainShowLeft", "1"}, {"optXiFuMainShowRight", "2"}};

using K = SettingKey;

constexpr SetKey Check(K key, const char* control)
{
    return {key, SetKind::Check, control, {}};
}

// Takes the group's first option as its control, so the span must not be empty. The entry only
// refers to the option array, which therefore has to outlive it; the arrays above are static.
constexpr SetKey Options(K key, std::span<const SetOption> options)
{
    return {key, SetKind::Options, options.front().control, options};
}

constexpr SetKey Path(K key, const char* control)
{
    return {key, SetKind::Path, control, {}};
}

// The order matters beyond the file: ApplySetCopies fires its callback on kLastChatSwitch, so the
// other XiFu program switches must stay above that entry. StartLoadQuery is spelled out because
// Check would leave applied at true.
const SetKey kKeys[] = {
    Check(K::StartCommon, "chkStartCommon"),
    Check(K::StartProductKnowledge, "chkStartProductKnowledge"),
    Check(K::StartGoodsType, "chkStartGoodsType"),
    Check(K::StartProduct, "chkStartProduct"),
    Check(K::StartCompanyAffairs, "chkStartCompanyAffairs"),
    Check(K::StartExpress, "chkStartExpress"),
    Check(K::StartTop, "chkStartTop"),
    Options(K::StartInterface, kStartInterface),
    Check(K::DbClickChat, "chkDbClickChat"),
    Check(K::EndNewLineOne, "chkEndNewLineOne"),
    Check(K::EndNewLineTwo, "chkEndNewLineTwo"),
    Check(K::SendCaptionDesc, "chkSendCaptionDesc"),
    {K::AutoPressSendKey, SetKind::SendKey, "chkAutoPressSendKey", {}},
    Check(K::StartHotKey, "chkStartHotKey"),
    Check(K::DefaultShowHotKeyContent, "chkDefaultShowHotKeyContent"),
    Check(K::AddHotKeyEndNewLine, "chkAddHotKeyEndNewLine"),
    Check(K::QueryShowSimpleFlag, "chkQueryShowSimple"),
    Check(K::QueryShowFileFlag, "chkQueryShowFile"),
    Check(K::QueryShowToolsFlag, "chkQueryShowTools"),
    Check(K::QueryShowPersonalFlag, "chkQueryShowPersonal"),
    Check(K::StartLoadSimple, "chkStartLoadSimple"),
    Check(K::StartLoadFile, "chkStartLoadFile"),
    Check(K::StartLoadTools, "chkStartLoadTools"),
    Check(K::StartLoadPersonal, "chkStartLoadPersonal"),
    Check(K::TypeDelMode, "chkTypeDelMode"),
    Check(K::MainNewAfterFlag, "chkMainNewAfterFlag"),
    {K::StartLoadQuery, SetKind::Check, "chkStartLoadQuery", {}, false},
    Check(K::CloseMainNewEditPrompt, "chkCloseMainNewEditPrompt"),
    Check(K::MessageSound, "chkMessageSound"),
    Check(K::QueryBarShowFlag, "chkQueryBarShow"),
    Check(K::KeepInputFocus, "chkKeepInputFocus"),
    Path(K::DatabasePath, "txtDatabasePath"),
    Path(K::BackupInitPath, "txtBackupInitPath"),
    Path(K::BackupInitPathPer, "txtBackupInitPathPer"),
    Options(K::Sort, kSort),
    Options(K::MainFontSize, kFontSize),
    Check(K::XiFuQQ, "chkXiFuQQ"),
    Check(K::XiFuWeiXin, "chkXiFuWeiXin"),
    Check(K::XiFuQiYeWeiXin, "chkXiFuQiYeWeiXin"),
    Check(K::XiFuQianNiu, "chkXiFuQianNiu"),
    Check(K::XiFuWangWang, "chkXiFuWangWang"),
    Check(K::XiFuDingDing, "chkXiFuDingDing"),
    Check(K::XiFuBaiduShangQiao, "chkXiFuBaiduShangQiao"),
    Options(K::XiFuMainShowPos, kFollowSide),
};

// The last of the seven chat-program switches: the chat-window table is rebuilt right after it.
constexpr K kLastChatSwitch = K::XiFuBaiduShangQiao;

// Anything else, such as the "0" that JoinSendKey writes, counts as no key selected. The
// comparison is exact, including letter case.
bool IsSendKeyOption(const QString& key)
{
    return key == QLatin1String("Enter") || key == QLatin1String("CtrlEnter");
}

// The option value a stored text selects: itself when an option has it, else none.
QString SelectedOption(const SetKey& k, const QString& text)
{
    // No trimming here: for Sort, "2" gives "2", while " 2" or "7" gives the empty text that the
    // checks of OK report as nothing selected.
    for (const SetOption& o : k.options)
        if (text == QLatin1String(o.value))
            return text;
    return QString();
}

// Brings a raw stored text into the form the window and the later checks rely on, by the kind of
// the key.
QString Shown(const SetKey& k, const QString& text)
{
    switch (k.kind) {
    case SetKind::Check: return QString::number(CheckValueOf(text));
    case SetKind::Options: return SelectedOption(k, text);
    // Splitting and joining again cleans up both halves: "5|Enter" becomes "1|Enter", and "1|Foo"
    // becomes "1|0".
    case SetKind::SendKey: {
        const SendKeyParts parts = SplitSendKey(text);
        return JoinSendKey(parts.ticked, parts.key);
    }
    case SetKind::Path: return text.trimmed();
    }
    // Reached only if kind holds none of the enumerators.
    return text;
}

}  // namespace

QString NameOf(const SetKey& k)
{
    return QLatin1String(InfoOf(k.setting).name);
}

// The span covers a static array, so it and the pointers from FindSetKey stay valid while the
// program runs.
std::span<const SetKey> SetKeys()
{
    return kKeys;
}

// A linear scan with an exact, case-sensitive comparison. An unknown name gives nullptr, which
// callers have to test.
const SetKey* FindSetKey(const QString& key)
{
    for (const SetKey& k : kKeys)
        if (key == NameOf(k))
            return &k;
    return nullptr;
}

int CheckValueOf(const QString& text)
{
    bool ok = false;
    // toInt also fails on a number too large for int, so "99999999999" reads as 0, while " 2 "
    // reads as 2 and "-1" stays -1.
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

SendKeyParts SplitSendKey(const QString& text)
{
    // Only the first bar separates: "1|Enter|x" gives the key "Enter|x", which JoinSendKey then
    // replaces by "0". The key is trimmed but not checked here.
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    const QString flag = bar < 0 ? text : text.left(bar);
    SendKeyParts parts;
    parts.ticked = CheckValueOf(flag) != 0;
    parts.key = bar < 0 ? QStringLiteral("0") : text.mid(bar + 1).trimmed();
    return parts;
}

QString JoinSendKey(bool ticked, const QString& key)
{
    return QLatin1String(ticked ? "1" : "0") + QLatin1Char('|') + (IsSendKeyOption(key) ? key : QStringLiteral("0"));
}

SetValues ValuesFromFile(const std::function<QString(const QString& key, const QString& missing)>& read)
{
    SetValues values;
    for (const SetKey& k : kKeys) {
        const QString key = NameOf(k);
        // The reader is handed the windowMissing text as its fallback, and whatever it returns
        // passes through Shown, so a fallback is normalised just as a stored text is. Each key of
        // the table gets an entry, even if its text is empty.
        values.insert(key, Shown(k, read(key, QLatin1String(InfoOf(k.setting).windowMissing))));
    }
    return values;
}

SetValues RestoredValues(const SetValues& shown)
{
    // Starts from a copy, so a key whose restoreValue is null keeps what the window shows. Restore
    // texts do not pass through Shown and must already be in the form the controls take.
    SetValues values = shown;
    for (const SetKey& k : kKeys)
        if (const char* restore = InfoOf(k.setting).restoreValue)
            values.insert(NameOf(k), QLatin1String(restore));
    return values;
}

// Expects values in the form ValuesFromFile produces. The order of the tests decides which message
// the user sees when several things are wrong.
std::optional<SetCheckFailure> FirstSetCheckFailure(const SetValues& values, const SetCheckFacts& facts)
{
    auto fail = [](const char* message, SetField field = SetField::None) {
        return std::optional<SetCheckFailure>(SetCheckFailure{QString::fromUtf8(message), field});
    };
    // A key absent from the hash yields an empty text, so it fails the same test as an option
    // group with nothing selected.
    const auto value = [&](const char* key) { return values.value(QLatin1String(key)); };

    if (value("StartInterface").isEmpty())
        return fail("软件启动时默认打开选项必须选择一个!");
    // The key matters only while the box is ticked: "1|0" fails, "0|0" passes.
    const SendKeyParts sendKey = SplitSendKey(value("AutoPressSendKey"));
    if (sendKey.ticked && !IsSendKeyOption(sendKey.key))
        return fail("启用自动按下聊天窗口发送快捷健时\"Enter\"和\"Ctrl+Enter\"必须选择其中一个!");
    if (value("XiFuMainShowPos").isEmpty())
        return fail("Quorvel的跟随位置必须选择一个!");

    // Length is measured on the text as typed, blanks included, and 300 itself still passes. The
    // folder lookups get the trimmed path, which is the form WrittenSetValues writes. The folder
    // is tested before the database file so that a wrong path gets its own message.
    const QString database = value("DatabasePath");
    if (database.size() > kMaxPathChars)
        return fail("共享数据库路径字符数量,不能超过300!", SetField::DatabasePath);
    if (!facts.folderExists(database.trimmed()))
        return fail("共享数据库路径不存在!", SetField::DatabasePath);
    // A folder without the shared database would end the program at its next database access.
    if (!facts.sharedDbPresent(database.trimmed()))
        return fail("共享数据库路径下没有数据库文件corvix.dll!", SetField::DatabasePath);

    const QString backup = value("BackupInitPath");
    if (backup.size() > kMaxPathChars)
        return fail("备份初始化路径字符数量,不能超过300!", SetField::BackupPath);
    if (!facts.folderExists(backup.trimmed()))
        return fail("备份初始化路径不存在!", SetField::BackupPath);

    if (value("MainFontSize").isEmpty())
        return fail("字体尺寸必须选择一个!");
    if (value("Sort").isEmpty())
        return fail("知识库排序必须选择一个!");
    return std::nullopt;
}

// Emits one pair for each key of the table, with an empty text for a key the hash lacks. Apart
// from trimming paths it changes nothing, so AutoPressSendKey must already be joined as flag, bar
// and key.
QList<std::pair<QString, QString>> WrittenSetValues(const SetValues& values)
{
    QList<std::pair<QString, QString>> written;
    for (const SetKey& k : kKeys) {
        const QString key = NameOf(k);
        QString text = values.value(key);
        if (k.kind == SetKind::Path)
            text = text.trimmed();
        written.append({key, text});
    }
    return written;
}

void ApplySetCopies(Settings& settings, const QList<std::pair<QString, QString>>& written,
                    const std::function<void()>& afterChatSwitches)
{
    // The follow side is held back and copied after the loop, so it comes after the callback
    // wherever its pair stands in the list.
    QString followSide;
    bool hasFollowSide = false;
    for (const auto& [key, text] : written) {
        const SetKey* k = FindSetKey(key);
        // A name outside the table is skipped rather than treated as an error.
        if (!k)
            continue;
        if (k->kind == SetKind::SendKey) {
            // Splits the raw text instead of calling SplitSendKey, so the flag and key are passed
            // on as written: "1|Enter" gives "1" and "Enter". Without a bar the key is empty here,
            // not "0".
            const qsizetype bar = text.indexOf(QLatin1Char('|'));
            settings.SetSendKey(bar < 0 ? text : text.left(bar), bar < 0 ? QString() : text.mid(bar + 1));
        } else if (k->setting == SettingKey::XiFuMainShowPos) {
            followSide = text;  // copied after the chat-window table is rebuilt
            hasFollowSide = true;
        } else if (k->applied) {
            settings.SetText(k->setting, text);
        }
        // Runs only when the last switch is in the list, and directly after it is copied, so the
        // callback already sees the new switch values. An empty callback is allowed.
        if (k->setting == kLastChatSwitch && afterChatSwitches)
            afterChatSwitches();
    }
    // Without a pair for this key the setting keeps its present value; an empty text in the list
    // is still copied.
    if (hasFollowSide)
        settings.SetText(SettingKey::XiFuMainShowPos, followSide);
}

QString SetSavedText()
{
    return QStringLiteral("设置成功!");
}

QString HotKeyExplainText()
{
    // The same sentence as the tooltip, broken into two lines; a change of wording belongs in
    // both.
    return QStringLiteral("启用热键功能后 按下热键可以直接\r\n把设置好的内容发送到要输入地方，非常方便。");
}

QString HotKeyExplainToolTip()
{
    return QStringLiteral("启用热键功能后 按下热键可以直接把设置好的内容发送到要输入地方，非常方便。");
}

}  // namespace qvset
