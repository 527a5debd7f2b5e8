#pragma once
// The settings the main window's tests start from.
#include "app/globals.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "app/typed_settings.h"

namespace qvtest {

// The default settings file in the current folder, loaded.
inline void LoadDefaultSettings(Settings& config)
{
    WriteDefaultConfig("config.ini");
    SetIniPath("config.ini");
    LoadSettings(config);
}

// The default settings file in the current folder, loaded, for a registered user with no query
// mode.
inline void LoadMainSettings(Settings& config)
{
    LoadDefaultSettings(config);
    g_AppVersion = "2.0";
    g_UserGrade = 1;
}

// The default settings file in the current folder, loaded, for a main window of 4500 x 7380 twips
// that is neither kept on top nor docked.
inline void LoadUndockedSettings(Settings& config)
{
    LoadDefaultSettings(config);
    config.SetText(SettingKey::StartTop, "0");
    config.SetSize(SettingKey::StartMainWidth, 4500);
    config.SetSize(SettingKey::StartMainHeight, 7380);
}

// The undocked settings with the query tab loaded and no bar, sending a knowledge item's title and
// description with both final line breaks and no send key: what the tests and the benchmark of
// sending from the main window start from.
inline void LoadQueryTabSendSettings(Settings& config)
{
    LoadUndockedSettings(config);
    config.SetText(SettingKey::QueryBarShowFlag, "0");
    config.SetText(SettingKey::StartInterface, "2");  // the query tab
    config.SetText(SettingKey::StartLoadQuery, "1");
    config.SetText(SettingKey::DbClickChat, "1");
    config.SetText(SettingKey::SendCaptionDesc, "1");
    config.SetText(SettingKey::EndNewLineOne, "1");
    config.SetText(SettingKey::EndNewLineTwo, "1");
    config.SetSendKey("0", config.SendKeyName());
}

// The tab the main window starts on, whether it loads the query list, and its 4500 x 9450 twips.
inline void StartOnTab(Settings& config, const QString& startInterface, const QString& loadQuery)
{
    config.SetText(SettingKey::StartInterface, startInterface);
    config.SetText(SettingKey::StartLoadQuery, loadQuery);
    config.SetSize(SettingKey::StartMainWidth, 4500);
    config.SetSize(SettingKey::StartMainHeight, 9450);
}

// The main settings of a window that starts on this tab and loads none of its lists at start
// (the query list, the four panel lists) and no hot keys.
inline void StartOnTabWithNothingLoaded(Settings& config, const QString& startInterface)
{
    LoadMainSettings(config);
    StartOnTab(config, startInterface, "0");
    for (SettingKey key : {SettingKey::StartLoadSimple, SettingKey::StartLoadFile, SettingKey::StartLoadTools,
                           SettingKey::StartLoadPersonal, SettingKey::StartHotKey})
        config.SetText(key, "0");
}

}  // namespace qvtest
