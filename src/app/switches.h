#pragma once
// Typed reads of the run-time switches the program keeps as globals: each function names one
// comparison the program makes. The settings of config.ini are read from the settings object
// (app/typed_settings.h) the code is given.
#include <QLatin1String>
#include <QString>

#include "app/globals.h"
#include "app/typed_settings.h"

namespace cfg {

// A switch that is on for exactly "1"; every other text (also " 1", "2" or empty) is off.
inline bool IsOn(const QString& value)
{
    return value == QLatin1String("1");
}

// ---- start-up of the main window ----
// The main window has been shown once (g_MainShown "1"); until then no box follows its topmost box.
inline bool MainShown()
{
    return IsOn(g_MainShown);
}

// ---- the chat-window tracker ----
// The main window is docked beside the chat window (g_DockMode "1"; empty at start = floating).
inline bool Docked()
{
    return IsOn(g_DockMode);
}

}  // namespace cfg
