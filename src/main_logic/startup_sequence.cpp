/*
 * Takes the program from nothing loaded to ready for its main window. The configuration file is
 * made sure of first, the settings are read from it next, and the databases come last, once those
 * settings are known. Results reach the rest of the program through globals and the settings
 * object, and a step that fails returns at once.
 */
#include "main_logic/startup_sequence.h"

#include <QFileInfo>

#include "app/file_utils.h"
#include "app/globals.h"
#include "app/messages.h"
#include "app/paths.h"
#include "app/run_state.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "app/typed_settings.h"

StartupResult RunStartupSequence(const StartupServices& services, const StartupValues& values)
{
    Settings own;
    Settings& config = services.settings ? *services.settings : own;
    // No settings file is known yet, so this reads the default: the boxes of the start-up play.
    g_IniPath.clear();
    config.SetText(SettingKey::MessageSound, ReadIni("Set", "MessageSound", "0"));

    // Asked before WriteDefaultConfig runs: afterwards the file exists on a first start too, and
    // the two cases look alike.
    const bool firstStart = !QFileInfo::exists(JoinProgramPath(ProgramFolder(), "config.ini"));
    WriteDefaultConfig("config.ini");
    if (!FileExists(JoinProgramPath(ProgramFolder(), "config.ini"))) {
        g_MessageText = QStringLiteral("配置文件不存在！");
        ShowProgramMessage(g_MessageText);
        return StartupResult::ConfigMissing;
    }
    SetIniPath("config.ini");

    g_HomePageUrl = HomePageUrl();
    g_FeedbackUrl = FeedbackUrl();
    TakeUpdateAndSizeValues(values);
    g_CurrentVersion = ProgramVersionText();
    if (services.run)
        services.run->mainShown = false;

    LoadSettings(config, services.buildChatWindowTable);

    g_AppVersion = ProgramMajorMinorText();
    g_OsVersion = GetOsVersion();
    g_ExcelVersion = GetExcelVersion();
    TakeUserValues(values);

    // An empty callback counts as success.
    if (services.createMissingDatabases && !services.createMissingDatabases(firstStart))
        return StartupResult::Quit;
    return StartupResult::Ready;
}
