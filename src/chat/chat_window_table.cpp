/*
 * Turns the messenger switches into one string and later matches a window's class and title
 * against it. The two functions share only g_ChatWindowTable: the lookup never reads the settings,
 * so a changed switch has no effect until the table is built again. What an entry's text means
 * depends on its class, and the lookup's branches hold that meaning.
 */
#include "chat/chat_window_table.h"

#include <QStringList>

#include "chat/text_trim.h"
#include "app/globals.h"
#include "app/typed_settings.h"

namespace {

// Titles of QQ windows of class "TXGuiFoundation" that are not chat windows. The title of
// a window is looked for anywhere in this text, commas included.
const QString kQQExclusions =
    QStringLiteral("QQ,勋章墙,系统设置,查找,游戏中心,腾讯视频,应用管理器,QQ音乐,个性装扮,我的钱包,我的购物,"
                   "腾讯网迷你版,大众点评,界面管理器,我的资料,举报,验证消息,提示,下线通知,图片查看,添加群");

}  // namespace

void BuildChatWindowTable(const Settings& settings)
{
    struct Entry {
        SettingKey sw;
        const char16_t* className;
        // For TXGuiFoundation the titles to refuse; for the other classes the title, or the piece
        // of it between dashes, to accept.
        QString text;
    };
    const Entry entries[] = {
        {SettingKey::XiFuQQ, u"TXGuiFoundation", kQQExclusions},
        {SettingKey::XiFuWeiXin, u"WeChatMainWndForPC", QStringLiteral("微信")},
        {SettingKey::XiFuQiYeWeiXin, u"WeWorkWindow", QStringLiteral("企业微信")},
        {SettingKey::XiFuQianNiu, u"StandardFrame", QStringLiteral("接待中心")},
        {SettingKey::XiFuWangWang, u"StandardFrame", QStringLiteral("阿里旺旺")},
        {SettingKey::XiFuDingDing, u"StandardFrame_DingTalk", QStringLiteral("钉钉")},
        {SettingKey::XiFuBaiduShangQiao, u"BaseGui", QStringLiteral("百度商桥")},
    };
    g_ChatWindowTable.clear();
    for (const Entry& e : entries) {
        if (!settings.IsOn(e.sw))
            continue;
        // Tested on the table, not on the loop position, as the first entries may be switched off.
        if (!g_ChatWindowTable.isEmpty())
            g_ChatWindowTable += u'@';
        g_ChatWindowTable += QString::fromUtf16(e.className) + u'|' + e.text;
    }
}

QString GetChatWindowKind(const QString& className, const QString& title)
{
    if (g_ChatWindowTable.isEmpty())
        return QStringLiteral("0,empty");

    // Read in place: the tracker asks ten times a second, and the table is a few short entries.
    for (const QStringView entry : QStringView(g_ChatWindowTable).tokenize(u'@')) {
        const qsizetype bar = entry.indexOf(u'|');
        if (bar < 0)
            continue;
        const QStringView entryClass = entry.left(bar);
        QStringView entryText = entry.mid(bar + 1);
        if (const qsizetype next = entryText.indexOf(u'|'); next >= 0)
            entryText = entryText.left(next);
        // Two entries can share StandardFrame, so an entry whose title test fails does not end the
        // search; the next one is still tried.
        if (entryClass != className)
            continue;

        if (entryClass == u"TXGuiFoundation") {
            // The test is reversed here: "QQ音乐" occurs in the list and is refused, while a title
            // found nowhere in it counts as a chat.
            if (!title.isEmpty() && !entryText.contains(title))
                return QStringLiteral("1,qq");
        } else if (entryClass == u"WeChatMainWndForPC") {
            if (title == entryText)
                return QStringLiteral("1,weixin");
        } else if (entryClass == u"WeWorkWindow") {
            if (title == entryText)
                return QStringLiteral("1,qiyeweixin");
        } else if (entryClass == u"StandardFrame") {
            // A dash guarantees at least two pieces, so at(1) exists. "shop - 接待中心" matches on its
            // second piece; in "a-b-接待中心" that piece is "b", and nothing matches.
            if (title.contains(u'-')) {
                const QStringList pieces = title.split(u'-');
                if (TrimSpaces(pieces.at(1)) == entryText)
                    return QStringLiteral("1,qianniu");
                if (TrimSpaces(pieces.at(0)) == entryText)
                    return QStringLiteral("1,wangwang");
            }
        } else if (entryClass == u"StandardFrame_DingTalk") {
            if (title == entryText)
                return QStringLiteral("1,dingding");
        } else if (entryClass == u"BaseGui") {
            if (title.contains(u'-')) {
                const QStringList pieces = title.split(u'-');
                if (TrimSpaces(pieces.at(1)) == entryText)
                    return QStringLiteral("1,baidushangqiao");
            }
        }
    }
    return QStringLiteral("0,empty");
}
