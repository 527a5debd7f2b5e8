#pragma once
#include <QString>

class Settings;

// Recognition of the messengers' chat windows by window class and title.
//
// g_ChatWindowTable (app/globals.h) lists the enabled messengers: entries "class|text"
// joined by "@". The kind of a window is "1,<name>" for a recognised chat window (qq,
// weixin, qiyeweixin, qianniu, wangwang, dingding, baidushangqiao) or "0,empty".

// Rebuilds g_ChatWindowTable from the settings' switches XiFuQQ .. XiFuBaiduShangQiao; a
// messenger is included only when its switch is on.
void BuildChatWindowTable(const Settings& settings);

// The kind of the window with this class name and title (the caller trims both).
QString GetChatWindowKind(const QString& className, const QString& title);
