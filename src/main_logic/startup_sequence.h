#pragma once
// The program's start-up, up to the moment the main window is shown: default config.ini, the
// settings, the versions and the values given at start-up.
#include <functional>

#include "app/startup_values.h"

class Settings;
struct RunState;

struct StartupServices {
    // Builds g_ChatWindowTable from the seven XiFu... switches; runs right after they are read.
    std::function<void()> buildChatWindowTable;
    // Opens the databases, creating those that do not exist yet (the shared file only when
    // `firstStart`: this start wrote config.ini into a program folder that had none); runs once the
    // settings are read. False: the user chose to end the program meanwhile (a file another
    // workstation kept locked was being waited for).
    std::function<bool(bool firstStart)> createMissingDatabases;
    // The settings config.ini is read into; null: read into a settings object of its own.
    Settings* settings = nullptr;
    // The run state, marked as not yet showing the main window; null: none to mark.
    RunState* run = nullptr;
};

enum class StartupResult {
    Ready,          // show the main window now
    ConfigMissing,  // "配置文件不存在！" was shown: end the program
    Quit,           // the user ended the program while the start waited for a database
};

// Runs the start-up in its fixed order. When config.ini can neither be found nor written in the
// program folder, shows "配置文件不存在！" in the program's message box and returns
// ConfigMissing without reading any setting.
StartupResult RunStartupSequence(const StartupServices& services, const StartupValues& values = GivenStartupValues());
