#include "settings/set_keys.h"

#include "app/globals.h"

namespace qvset {

namespace {

// The start panel's numbers are the main window's tab numbers (1 tree, 2 query, 3 phrases,
// 4 files, 5 tools, 6 private): the window has no files option, so 4 is never written.
const SetOption kStartInterface[] = {
    {"optTree", "1"}, {"optQuery", "2"}, {"optSimple", "3"}, {"optTools", "5"}, {"optPersonal", "6"},
};
const SetOption kSort[] = {{"optAsc", "1"}, {"optDesc", "2"}, {"optTime", "3"}, {"optCustom", "4"}};
const SetOption kFontSize[] = {{"optFontSmall", "small"}, {"optFontMiddle", "middle"}, {"optFontBig", "big"}};
const SetOption kFollowSide[] = {{"optXiFuMainShowLeft", "1"}, {"optXiFuMainShowRight", "2"}};

constexpr SetKey Check(const char* key, const char* control, const char* missing, const char* restore, QString* copy)
{
    return {key, SetKind::Check, control, missing, restore, {}, copy};
}

constexpr SetKey Options(const char* key, std::span<const SetOption> options, const char* missing,
                         const char* restore, QString* copy)
{
    return {key, SetKind::Options, options.front().control, missing, restore, options, copy};
}

constexpr SetKey Path(const char* key, const char* control, QString* copy)
{
    return {key, SetKind::Path, control, "", nullptr, {}, copy};
}

const SetKey kKeys[] = {
    Check("StartCommon", "chkStartCommon", "1", "1", &g_StartCommon),
    Check("StartProductKnowledge", "chkStartProductKnowledge", "1", "1", &g_StartProductKnowledge),
    Check("StartGoodsType", "chkStartGoodsType", "1", "1", &g_StartGoodsType),
    Check("StartProduct", "chkStartProduct", "1", "1", &g_StartProduct),
    Check("StartCompanyAffairs", "chkStartCompanyAffairs", "1", "1", &g_StartCompanyAffairs),
    Check("StartExpress", "chkStartExpress", "1", "1", &g_StartExpress),
    Check("StartTop", "chkStartTop", "1", "1", &g_StartTop),
    Options("StartInterface", kStartInterface, "1", "1", &g_StartInterface),
    Check("DbClickChat", "chkDbClickChat", "1", "1", &g_DbClickChat),
    Check("EndNewLineOne", "chkEndNewLineOne", "1", "1", &g_EndNewLineOne),
    Check("EndNewLineTwo", "chkEndNewLineTwo", "1", "1", &g_EndNewLineTwo),
    Check("SendCaptionDesc", "chkSendCaptionDesc", "1", "0", &g_SendCaptionDesc),
    {"AutoPressSendKey", SetKind::SendKey, "chkAutoPressSendKey", "0|CtrlEnter", "0|CtrlEnter", {}, nullptr},
    Check("StartHotKey", "chkStartHotKey", "1", "0", &g_StartHotKey),
    Check("DefaultShowHotKeyContent", "chkDefaultShowHotKeyContent", "1", "1", &g_DefaultShowHotKeyContent),
    Check("AddHotKeyEndNewLine", "chkAddHotKeyEndNewLine", "1", "0", &g_AddHotKeyEndNewLine),
    Check("QueryShowSimpleFlag", "chkQueryShowSimple", "1", "1", &g_QueryShowSimpleFlag),
    Check("QueryShowFileFlag", "chkQueryShowFile", "1", "1", &g_QueryShowFileFlag),
    Check("QueryShowToolsFlag", "chkQueryShowTools", "1", "1", &g_QueryShowToolsFlag),
    Check("QueryShowPersonalFlag", "chkQueryShowPersonal", "1", "1", &g_QueryShowPersonalFlag),
    Check("StartLoadSimple", "chkStartLoadSimple", "1", "1", &g_StartLoadSimple),
    Check("StartLoadFile", "chkStartLoadFile", "1", "1", &g_StartLoadFile),
    Check("StartLoadTools", "chkStartLoadTools", "1", "1", &g_StartLoadTools),
    Check("StartLoadPersonal", "chkStartLoadPersonal", "1", "1", &g_StartLoadPersonal),
    Check("TypeDelMode", "chkTypeDelMode", "0", "1", &g_TypeDelMode),
    Check("MainNewAfterFlag", "chkMainNewAfterFlag", "0", "0", &g_MainNewAfterFlag),
    Check("StartLoadQuery", "chkStartLoadQuery", "0", "0", nullptr),
    Check("CloseMainNewEditPrompt", "chkCloseMainNewEditPrompt", "0", "1", &g_CloseMainNewEditPrompt),
    Check("MessageSound", "chkMessageSound", "1", nullptr, &g_MessageSound),
    Check("QueryBarShowFlag", "chkQueryBarShow", "1", "1", &g_QueryBarShowFlag),
    Check("KeepInputFocus", "chkKeepInputFocus", "1", "1", &g_KeepInputFocus),
    Path("DatabasePath", "txtDatabasePath", &g_DatabasePath),
    Path("BackupInitPath", "txtBackupInitPath", &g_BackupInitPath),
    Path("BackupInitPathPer", "txtBackupInitPathPer", &g_BackupInitPathPer),
    Options("Sort", kSort, "1", "1", &g_Sort),
    Options("MainFontSize", kFontSize, "small", "small", &g_MainFontSize),
    Check("XiFuQQ", "chkXiFuQQ", "1", "1", &g_XiFuQQ),
    Check("XiFuWeiXin", "chkXiFuWeiXin", "1", "1", &g_XiFuWeiXin),
    Check("XiFuQiYeWeiXin", "chkXiFuQiYeWeiXin", "1", "1", &g_XiFuQiYeWeiXin),
    Check("XiFuQianNiu", "chkXiFuQianNiu", "1", "1", &g_XiFuQianNiu),
    Check("XiFuWangWang", "chkXiFuWangWang", "1", "1", &g_XiFuWangWang),
    Check("XiFuDingDing", "chkXiFuDingDing", "1", "1", &g_XiFuDingDing),
    Check("XiFuBaiduShangQiao", "chkXiFuBaiduShangQiao", "1", "1", &g_XiFuBaiduShangQiao),
    Options("XiFuMainShowPos", kFollowSide, "1", "2", &g_XiFuMainShowPos),
};

// The last of the seven chat-program switches: the chat-window table is rebuilt right after it.
constexpr const char* kLastChatSwitch = "XiFuBaiduShangQiao";

bool IsSendKeyOption(const QString& key)
{
    return key == QLatin1String("Enter") || key == QLatin1String("CtrlEnter");
}

// The option value a stored text selects: itself when an option has it, else none.
QString SelectedOption(const SetKey& k, const QString& text)
{
    for (const SetOption& o : k.options)
        if (text == QLatin1String(o.value))
            return text;
    return QString();
}

QString Shown(const SetKey& k, const QString& text)
{
    switch (k.kind) {
    case SetKind::Check: return QString::number(CheckValueOf(text));
    case SetKind::Options: return SelectedOption(k, text);
    case SetKind::SendKey: {
        const SendKeyParts parts = SplitSendKey(text);
        return JoinSendKey(parts.ticked, parts.key);
    }
    case SetKind::Path: return text.trimmed();
    }
    return text;
}

}  // namespace

std::span<const SetKey> SetKeys()
{
    return kKeys;
}

const SetKey* FindSetKey(const QString& key)
{
    for (const SetKey& k : kKeys)
        if (key == QLatin1String(k.key))
            return &k;
    return nullptr;
}

int CheckValueOf(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

SendKeyParts SplitSendKey(const QString& text)
{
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
        const QString key = QLatin1String(k.key);
        values.insert(key, Shown(k, read(key, QLatin1String(k.missing))));
    }
    return values;
}

SetValues RestoredValues(const SetValues& shown)
{
    SetValues values = shown;
    for (const SetKey& k : kKeys)
        if (k.restore)
            values.insert(QLatin1String(k.key), QLatin1String(k.restore));
    return values;
}

std::optional<SetCheckFailure> FirstSetCheckFailure(const SetValues& values, const SetCheckFacts& facts)
{
    auto fail = [](const char* message, SetField field = SetField::None) {
        return std::optional<SetCheckFailure>(SetCheckFailure{QString::fromUtf8(message), field});
    };
    const auto value = [&](const char* key) { return values.value(QLatin1String(key)); };

    if (value("StartInterface").isEmpty())
        return fail("软件启动时默认打开选项必须选择一个!");
    const SendKeyParts sendKey = SplitSendKey(value("AutoPressSendKey"));
    if (sendKey.ticked && !IsSendKeyOption(sendKey.key))
        return fail("启用自动按下聊天窗口发送快捷健时\"Enter\"和\"Ctrl+Enter\"必须选择其中一个!");
    if (value("XiFuMainShowPos").isEmpty())
        return fail("Quorvel的跟随位置必须选择一个!");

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

QList<std::pair<QString, QString>> WrittenSetValues(const SetValues& values)
{
    QList<std::pair<QString, QString>> written;
    for (const SetKey& k : kKeys) {
        const QString key = QLatin1String(k.key);
        QString text = values.value(key);
        if (k.kind == SetKind::Path)
            text = text.trimmed();
        written.append({key, text});
    }
    return written;
}

void ApplySetCopies(const QList<std::pair<QString, QString>>& written, const std::function<void()>& afterChatSwitches)
{
    QString followSide;
    bool hasFollowSide = false;
    for (const auto& [key, text] : written) {
        const SetKey* k = FindSetKey(key);
        if (!k)
            continue;
        if (k->kind == SetKind::SendKey) {
            const qsizetype bar = text.indexOf(QLatin1Char('|'));
            g_AutoPressSendKey = bar < 0 ? text : text.left(bar);
            g_AutoPressKey = bar < 0 ? QString() : text.mid(bar + 1);
        } else if (k->copy == &g_XiFuMainShowPos) {
            followSide = text;  // copied after the chat-window table is rebuilt
            hasFollowSide = true;
        } else if (k->copy) {
            *k->copy = text;
        }
        if (key == QLatin1String(kLastChatSwitch) && afterChatSwitches)
            afterChatSwitches();
    }
    if (hasFollowSide)
        g_XiFuMainShowPos = followSide;
}

QString SetSavedText()
{
    return QStringLiteral("设置成功!");
}

QString HotKeyExplainText()
{
    return QStringLiteral("启用热键功能后 按下热键可以直接\r\n把设置好的内容发送到要输入地方，非常方便。");
}

QString HotKeyExplainToolTip()
{
    return QStringLiteral("启用热键功能后 按下热键可以直接把设置好的内容发送到要输入地方，非常方便。");
}

}  // namespace qvset
