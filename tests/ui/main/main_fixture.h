#pragma once
// The settings the main window's tests start from.
#include "app/globals.h"
#include "app/settings.h"
#include "app/settings_file.h"

namespace qvtest {

// The default settings file in the current folder, loaded.
inline void LoadDefaultSettings()
{
    WriteDefaultConfig("config.ini");
    SetIniPath("config.ini");
    LoadSettings();
}

// The default settings file in the current folder, loaded, for a registered user with the main
// window expanded and no query mode.
inline void LoadMainSettings()
{
    LoadDefaultSettings();
    g_AppVersion = "2.0";
    g_UserGrade = 1;
    g_MainCollapsed = false;
    g_QueryMode.clear();
}

// The default settings file in the current folder, loaded, for a main window of 4500 x 7380 twips
// that is neither kept on top nor docked.
inline void LoadUndockedSettings()
{
    LoadDefaultSettings();
    g_StartTop = "0";
    g_StartMainWidth = 4500;
    g_StartMainHeight = 7380;
    g_DockMode = "0";
}

// The undocked settings with the query tab loaded and no bar, sending a knowledge item's title and
// description with both final line breaks and no send key: what the tests and the benchmark of
// sending from the main window start from.
inline void LoadQueryTabSendSettings()
{
    LoadUndockedSettings();
    g_QueryBarShowFlag = "0";
    g_StartInterface = "2";  // the query tab
    g_StartLoadQuery = "1";
    g_DbClickChat = "1";
    g_SendCaptionDesc = "1";
    g_EndNewLineOne = "1";
    g_EndNewLineTwo = "1";
    g_AutoPressSendKey = "0";
}

// The tab the main window starts on, whether it loads the query list, and its 4500 x 9450 twips.
inline void StartOnTab(const QString& startInterface, const QString& loadQuery)
{
    g_StartInterface = startInterface;
    g_StartLoadQuery = loadQuery;
    g_StartMainWidth = 4500;
    g_StartMainHeight = 9450;
}

}  // namespace qvtest
