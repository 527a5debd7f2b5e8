/*
 * Translates X11 window classes by a linear search of a constant table, trying the class first and
 * the instance name second. Names are compared whole, so a program's plain name and its .exe name
 * need separate rows.
 */
#include "platform/window_class_map.h"

namespace qv {

namespace {
const WindowClassTranslation kTable[] = {
    // QQ
    {"QQ", "TXGuiFoundation"},
    {"QQ.exe", "TXGuiFoundation"},
    // WeChat
    {"wechat", "WeChatMainWndForPC"},
    {"WeChat.exe", "WeChatMainWndForPC"},
    {"Weixin.exe", "WeChatMainWndForPC"},
    {"weixin", "WeChatMainWndForPC"},
    // WeCom
    {"wechatwork", "WeWorkWindow"},
    {"wxwork", "WeWorkWindow"},
    {"WXWork.exe", "WeWorkWindow"},
    // Qianniu and AliWangWang (both are told apart by their titles)
    {"AliWorkbench.exe", "StandardFrame"},
    {"AliIM.exe", "StandardFrame"},
    {"aliworkbench", "StandardFrame"},
    // DingTalk
    {"DingTalk.exe", "StandardFrame_DingTalk"},
    {"dingtalk", "StandardFrame_DingTalk"},
    // Baidu Shangqiao
    {"BaiduShangqiao.exe", "BaseGui"},
    {nullptr, nullptr},
};

const char* Lookup(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    // The closing null row is the only stop, so new rows must go above it.
    for (const WindowClassTranslation* t = kTable; t->x11Class; ++t)
        if (name.compare(QLatin1String(t->x11Class), Qt::CaseInsensitive) == 0)
            return t->tableClass;
    return nullptr;
}
}  // namespace

const WindowClassTranslation* WindowClassTranslations()
{
    return kTable;
}

QString TranslateWindowClass(const QString& resClass, const QString& resName)
{
    if (const char* c = Lookup(resClass))
        return QString::fromLatin1(c);
    // With an unlisted class and the name "wxwork", this second try yields "WeWorkWindow".
    if (const char* c = Lookup(resName))
        return QString::fromLatin1(c);
    // An empty class therefore stays empty when the name is not listed either.
    return resClass;
}

}  // namespace qv
