#pragma once
#include <QString>

// Recognition of the messengers' chat windows by window class and title.
//
// g_ChatWindowTable (app/globals.h) lists the enabled messengers: entries "class|text"
// joined by "@". The kind of a window is "1,<name>" for a recognised chat window (qq,
// weixin, qiyeweixin, qianniu, wangwang, dingding, baidushangqiao) or "0,empty".

// Rebuilds g_ChatWindowTable from the switches g_XiFuQQ .. g_XiFuBaiduShangQiao; a
// messenger is included only when its switch is exactly "1".
void BuildChatWindowTable();

// The kind of the window with this class name and title (the caller trims both).
QString GetChatWindowKind(const QString& className, const QString& title);
