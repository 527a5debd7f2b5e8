#include "app/settings.h"

#include <QStringList>

#include "app/globals.h"
#include "app/settings_file.h"

namespace {

const SetSectionKey kSetKeys[] = {
    {"StartCommon", "1", "1", &g_StartCommon, nullptr},
    {"StartProductKnowledge", "1", "1", &g_StartProductKnowledge, nullptr},
    {"StartGoodsType", "1", "1", &g_StartGoodsType, nullptr},
    {"StartProduct", "1", "1", &g_StartProduct, nullptr},
    {"StartCompanyAffairs", "1", "1", &g_StartCompanyAffairs, nullptr},
    {"StartExpress", "1", "1", &g_StartExpress, nullptr},
    {"StartTop", "1", "1", &g_StartTop, nullptr},
    {"StartInterface", "1", "1", &g_StartInterface, nullptr},
    {"DbClickChat", "1", "1", &g_DbClickChat, nullptr},
    {"EndNewLineOne", "1", "1", &g_EndNewLineOne, nullptr},
    {"EndNewLineTwo", "0", "1", &g_EndNewLineTwo, nullptr},
    {"SendCaptionDesc", "0", "0", &g_SendCaptionDesc, nullptr},
    {"AutoPressSendKey", "0|CtrlEnter", "0|CtrlEnter", nullptr, nullptr},
    {"StartHotKey", "0", "1", &g_StartHotKey, nullptr},
    {"DefaultShowHotKeyContent", "1", "1", &g_DefaultShowHotKeyContent, nullptr},
    {"AddHotKeyEndNewLine", "0", "1", &g_AddHotKeyEndNewLine, nullptr},
    {"QueryShowSimpleFlag", "1", "1", &g_QueryShowSimpleFlag, nullptr},
    {"QueryShowFileFlag", "1", "1", &g_QueryShowFileFlag, nullptr},
    {"QueryShowToolsFlag", "1", "1", &g_QueryShowToolsFlag, nullptr},
    {"QueryShowPersonalFlag", "1", "1", &g_QueryShowPersonalFlag, nullptr},
    {"StartLoadSimple", "1", "1", &g_StartLoadSimple, nullptr},
    {"StartLoadFile", "1", "1", &g_StartLoadFile, nullptr},
    {"StartLoadTools", "1", "1", &g_StartLoadTools, nullptr},
    {"StartLoadPersonal", "1", "1", &g_StartLoadPersonal, nullptr},
    {"TypeDelMode", "1", "1", &g_TypeDelMode, nullptr},
    {"MainNewAfterFlag", "0", "0", &g_MainNewAfterFlag, nullptr},
    {"StartLoadQuery", "0", "0", &g_StartLoadQuery, nullptr},
    {"MessageSound", "1", "1", &g_MessageSound, nullptr},
    {"CloseMainNewEditPrompt", "1", "0", &g_CloseMainNewEditPrompt, nullptr},
    {"QueryBarShowFlag", "1", "1", &g_QueryBarShowFlag, nullptr},
    {"KeepInputFocus", "1", "1", &g_KeepInputFocus, nullptr},
    {"DatabasePath", "", "", &g_DatabasePath, nullptr},
    {"BackupInitPath", "", "", &g_BackupInitPath, nullptr},
    {"BackupInitPathPer", "", "", &g_BackupInitPathPer, nullptr},
    {"Sort", "1", "1", &g_Sort, nullptr},
    {"MainFontSize", "small", "small", &g_MainFontSize, nullptr},
    {"XiFuQQ", "1", "1", &g_XiFuQQ, nullptr},
    {"XiFuWeiXin", "1", "1", &g_XiFuWeiXin, nullptr},
    {"XiFuQiYeWeiXin", "1", "1", &g_XiFuQiYeWeiXin, nullptr},
    {"XiFuQianNiu", "1", "1", &g_XiFuQianNiu, nullptr},
    {"XiFuWangWang", "1", "1", &g_XiFuWangWang, nullptr},
    {"XiFuDingDing", "1", "1", &g_XiFuDingDing, nullptr},
    {"XiFuBaiduShangQiao", "1", "1", &g_XiFuBaiduShangQiao, nullptr},
    {"XiFuMainShowPos", "2", "2", &g_XiFuMainShowPos, nullptr},
    {"LeftAndRightHideMini", "1", "0", &g_LeftAndRightHideMini, nullptr},
    {"WinToolTip", "1", "1", &g_WinToolTip, nullptr},
    {"TreeToolTip", "0", "0", &g_TreeToolTip, nullptr},
    {"MainStartTopSize", "360", "80", nullptr, &g_MainStartTopSize},
    {"StartMainWidth", "4500", "4500", nullptr, &g_StartMainWidth},
    {"StartMainHeight", "9450", "7380", nullptr, &g_StartMainHeight},
    {"CustomSortInitialize", "0", "0", &g_CustomSortInitialize, nullptr},
    {"FileTitleExtName", "1", "1", &g_FileTitleExtName, nullptr},
    {"ToolsTitleExtName", "0", "0", &g_ToolsTitleExtName, nullptr},
};

// The last of the seven chat-program switches; the chat-window table is built right after it.
constexpr const char* kLastChatSwitch = "XiFuBaiduShangQiao";

}  // namespace

std::span<const SetSectionKey> SetSectionKeys()
{
    return kSetKeys;
}

void SplitAutoPressSendKey(const QString& value, QString* sendFlag, QString* key)
{
    const QStringList fields = value.split('|');
    *sendFlag = fields.value(0).trimmed();
    *key = fields.value(1).trimmed();
}

int32_t ParseSizeSetting(const QString& text, int32_t fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);  // int is 32 bits on every supported platform
    static_assert(sizeof(int) == sizeof(int32_t));
    return ok ? static_cast<int32_t>(value) : fallback;
}

void LoadSettings(const std::function<void()>& afterChatSwitches)
{
    const QString set = QStringLiteral("Set");
    for (const SetSectionKey& k : kSetKeys) {
        const QString key = QLatin1String(k.key);
        const QString missing = QLatin1String(k.missingValue);
        const QString value = ReadIni(set, key, missing);
        if (k.text) {
            *k.text = value;
        } else if (k.number) {
            *k.number = ParseSizeSetting(value, ParseSizeSetting(missing, 0));
        } else {  // AutoPressSendKey
            SplitAutoPressSendKey(value, &g_AutoPressSendKey, &g_AutoPressKey);
        }
        if (key == QLatin1String(kLastChatSwitch) && afterChatSwitches)
            afterChatSwitches();
    }

    const QString hotKey = QStringLiteral("HotKey");
    for (int n = 1; n <= 12; ++n) {
        const QString prefix = QStringLiteral("K%1").arg(n);
        g_HotKeySendContent[n - 1] = ReadIni(hotKey, prefix + "SendContent", QString());
        g_HotKeyCaptionDescFlag[n - 1] = ReadIni(hotKey, prefix + "CaptionDescFlag", QStringLiteral("0"));
    }
}
