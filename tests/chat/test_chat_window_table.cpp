// Building the chat-window table from the messenger switches and classifying windows.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "chat/chat_window_table.h"

// Readable QString values in failure messages.
#include "qstring_print.h"

namespace {

// Each table entry is a window class, a bar and a text. For QQ the text is a comma-joined list of
// titles that are not chats, so it has to match the built table character for character, commas
// included.
const QString kQQEntry =
    QString::fromUtf8("TXGuiFoundation|QQ,勋章墙,系统设置,查找,游戏中心,腾讯视频,应用管理器,QQ音乐,个性装扮,我的钱包,"
                      "我的购物,腾讯网迷你版,大众点评,界面管理器,我的资料,举报,验证消息,提示,下线通知,图片查看,添加群");

// Switches in table order: QQ, WeiXin, QiYeWeiXin, QianNiu, WangWang, DingDing, BaiduShangQiao.
void SetSwitches(Settings& config, const char* sw)
{
    // Position i of the switch string drives keys[i], so "0100000" turns on XiFuWeiXin alone.
    // Reordering this array would make the cases below test a different messenger from the one
    // they name.
    const SettingKey keys[] = {SettingKey::XiFuQQ,       SettingKey::XiFuWeiXin,   SettingKey::XiFuQiYeWeiXin,
                               SettingKey::XiFuQianNiu,  SettingKey::XiFuWangWang, SettingKey::XiFuDingDing,
                               SettingKey::XiFuBaiduShangQiao};
    // The string must hold at least seven characters, since its length is not checked. All seven
    // settings are written on each call, so nothing set by an earlier call survives.
    for (int i = 0; i < 7; ++i)
        config.SetText(keys[i], QString(QChar(sw[i])));
    // Storing the switches does not touch g_ChatWindowTable; this call does. The table is a
    // global, so what is built here stays in force until the next build, even across tests.
    BuildChatWindowTable(config);
}

}  // namespace

TEST(ChatWindowTable, BuiltFromTheSwitchesInFixedOrder)
{
    Settings config;
    SetSwitches(config, "0000000");
    EXPECT_EQ(g_ChatWindowTable, "");

    SetSwitches(config, "0100000");
    // A single entry carries no "@", which only stands between entries.
    EXPECT_EQ(g_ChatWindowTable, QString::fromUtf8("WeChatMainWndForPC|微信"));

    SetSwitches(config, "1000000");
    EXPECT_EQ(g_ChatWindowTable, kQQEntry);

    SetSwitches(config, "1111111");
    // StandardFrame appears twice with different texts, so the class alone cannot tell these two
    // entries apart and their order matters to the lookup.
    EXPECT_EQ(g_ChatWindowTable,
              kQQEntry + QString::fromUtf8("@WeChatMainWndForPC|微信@WeWorkWindow|企业微信@StandardFrame|接待中心"
                                           "@StandardFrame|阿里旺旺@StandardFrame_DingTalk|钉钉@BaseGui|百度商桥"));

    // Only exactly "1" switches an entry on; a rebuild starts from empty.
    config.SetText(SettingKey::XiFuQQ, "2");
    // The leading space shows that the stored text is compared untrimmed.
    config.SetText(SettingKey::XiFuWeiXin, " 1");
    config.SetText(SettingKey::XiFuQiYeWeiXin, "");
    config.SetText(SettingKey::XiFuQianNiu, "true");
    config.SetText(SettingKey::XiFuWangWang, "0");
    config.SetText(SettingKey::XiFuDingDing, "1");
    config.SetText(SettingKey::XiFuBaiduShangQiao, "Y");
    BuildChatWindowTable(config);
    // Only XiFuDingDing holds exactly "1". The skipped entries before it leave no stray "@", and
    // nothing remains of the full table built above.
    EXPECT_EQ(g_ChatWindowTable, QString::fromUtf8("StandardFrame_DingTalk|钉钉"));
}

TEST(ChatWindowTable, Classification)
{
    Settings config;
    // The expected kind is "1," and a messenger name for a recognised chat window, or "0,empty"
    // for anything else.
    struct Case {
        const char* switches;
        const char* className;
        const char* title;
        const char* kind;
    };
    // The QQ titles are looked up as substrings of the whole exclusion text, not as list items.
    // "设置" is refused because it lies inside "系统设置", and an empty title because every string
    // contains it. "添加群," passes because the list ends without a comma.
    const Case cases[] = {
        // Empty table: nothing is recognised.
        {"0000000", "WeChatMainWndForPC", "微信", "0,empty"},
        {"0000000", "", "", "0,empty"},
        {"0000000", "TXGuiFoundation", "张三", "0,empty"},
        // Each messenger alone.
        {"0100000", "WeChatMainWndForPC", "微信", "1,weixin"},
        {"0100000", "WeChatMainWndForPC", "微信 ", "0,empty"},
        {"0100000", "WeChatMainWndForPC", "微信x", "0,empty"},
        {"0100000", "WeWorkWindow", "微信", "0,empty"},
        {"0010000", "WeWorkWindow", "企业微信", "1,qiyeweixin"},
        {"0000010", "StandardFrame_DingTalk", "钉钉", "1,dingding"},
        {"0000010", "StandardFrame_DingTalk", "钉钉 - abc", "0,empty"},
        // QQ: any title not found inside the exclusion text.
        {"1000000", "TXGuiFoundation", "张三", "1,qq"},
        {"1000000", "TXGuiFoundation", "QQ", "0,empty"},
        {"1000000", "TXGuiFoundation", "提示", "0,empty"},
        {"1000000", "TXGuiFoundation", "设置", "0,empty"},
        {"1000000", "TXGuiFoundation", ",", "0,empty"},
        {"1000000", "TXGuiFoundation", "QQ,勋章墙,系统设置", "0,empty"},
        {"1000000", "TXGuiFoundation", "图片查看,添加群", "0,empty"},
        {"1000000", "TXGuiFoundation", "添加群,", "1,qq"},
        {"1000000", "TXGuiFoundation", "添加群,QQ", "1,qq"},
        {"1000000", "TXGuiFoundation", "qq", "1,qq"},
        {"1000000", "TXGuiFoundation", "", "0,empty"},
        {"1000000", "txguifoundation", "张三", "0,empty"},
        {"1000000", "TXGuiFoundation ", "张三", "0,empty"},
        // Qianniu and WangWang share the class; Qianniu's entry is tried first.
        {"0001100", "StandardFrame", "abc - 接待中心", "1,qianniu"},
        {"0001100", "StandardFrame", "阿里旺旺 - abc", "1,wangwang"},
        {"0001100", "StandardFrame", "abc-接待中心-x", "1,qianniu"},
        {"0001100", "StandardFrame", "接待中心", "0,empty"},
        {"0001100", "StandardFrame", "阿里旺旺", "0,empty"},
        {"0001100", "StandardFrame", "abc - 接待中心x", "0,empty"},
        {"0001100", "StandardFrame", "abc -\t接待中心", "0,empty"},  // only spaces are trimmed
        {"0001000", "StandardFrame", "abc - 接待中心", "1,qianniu"},
        {"0001000", "StandardFrame", "阿里旺旺 - abc", "0,empty"},
        {"0000100", "StandardFrame", "阿里旺旺 - abc", "1,wangwang"},
        {"0000100", "StandardFrame", "abc - 接待中心", "0,empty"},
        // Each entry's two tests compare with its own text: the order of the pieces decides
        // the kind, not which messenger the entry stands for.
        {"0001000", "StandardFrame", "接待中心 - abc", "1,wangwang"},
        {"0000100", "StandardFrame", "abc - 阿里旺旺", "1,qianniu"},
        {"0000000", "StandardFrame", "abc - 接待中心", "0,empty"},
        // Baidu Shangqiao: the second piece only.
        {"0000001", "BaseGui", "xyz-百度商桥", "1,baidushangqiao"},
        {"0000001", "BaseGui", "xyz -  百度商桥  - 1", "1,baidushangqiao"},
        {"0000001", "BaseGui", "百度商桥", "0,empty"},
        {"0000001", "BaseGui", "百度商桥-xyz", "0,empty"},
        {"0000001", "basegui", "xyz-百度商桥", "0,empty"},
        // Everything on: each class finds its own entry.
        {"1111111", "TXGuiFoundation", "张三", "1,qq"},
        {"1111111", "WeChatMainWndForPC", "微信", "1,weixin"},
        {"1111111", "WeWorkWindow", "企业微信", "1,qiyeweixin"},
        {"1111111", "StandardFrame", "abc - 接待中心", "1,qianniu"},
        {"1111111", "StandardFrame", "阿里旺旺 - abc", "1,wangwang"},
        {"1111111", "StandardFrame_DingTalk", "钉钉", "1,dingding"},
        {"1111111", "BaseGui", "xyz-百度商桥", "1,baidushangqiao"},
        {"1111111", "Notepad", "微信", "0,empty"},
        {"1111111", "StandardFrame", "钉钉", "0,empty"},
    };
    for (const Case& c : cases) {
        // Rebuilding for each row keeps the rows independent of their order.
        SetSwitches(config, c.switches);
        // The brackets in the failure message make a trailing space visible, as in the "微信 " row.
        EXPECT_EQ(GetChatWindowKind(QString::fromUtf8(c.className), QString::fromUtf8(c.title)), c.kind)
            << c.switches << " [" << c.className << "] [" << c.title << "]";
    }
}

// GetChatWindowKind takes no Settings, so it can only answer from the table last built.
TEST(ChatWindowTable, SwitchChangeTakesEffectOnRebuild)
{
    Settings config;
    SetSwitches(config, "1000000");
    EXPECT_EQ(GetChatWindowKind("WeChatMainWndForPC", QString::fromUtf8("微信")), "0,empty");
    config.SetText(SettingKey::XiFuWeiXin, "1");
    // The switch is already on here, but the table still holds the QQ entry alone.
    EXPECT_EQ(GetChatWindowKind("WeChatMainWndForPC", QString::fromUtf8("微信")), "0,empty");
    BuildChatWindowTable(config);
    EXPECT_EQ(GetChatWindowKind("WeChatMainWndForPC", QString::fromUtf8("微信")), "1,weixin");
    config.SetText(SettingKey::XiFuQQ, "0");
    BuildChatWindowTable(config);
    // Switching off needs a rebuild too. Only the WeChat entry is left, so the QQ class matches
    // nothing, although this title counted as a chat while QQ was on.
    EXPECT_EQ(GetChatWindowKind("TXGuiFoundation", QString::fromUtf8("张三")), "0,empty");
}
