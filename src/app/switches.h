#pragma once
// Typed reads of the settings for code that is not yet handed the Services' settings object.
// Each function names one comparison the program makes and answers with the rule the settings
// object writes once (app/typed_settings.h); windows that have their Services ask
// services.config instead.
#include <QLatin1String>
#include <QString>

#include "app/globals.h"
#include "app/typed_settings.h"

namespace cfg {

// The program's settings as kept while it runs, for the readers below.
inline const Settings& Current()
{
    static const Settings settings;
    return settings;
}

// A switch that is on for exactly "1"; every other text (also " 1", "2" or empty) is off.
inline bool IsOn(const QString& value)
{
    return value == QLatin1String("1");
}

// ---- browsing ----
// The query over all kinds includes quick phrases, stored files, tools, private items.
inline bool QueryShowSimple()
{
    return Current().IsOn(SettingKey::QueryShowSimpleFlag);
}
inline bool QueryShowFile()
{
    return Current().IsOn(SettingKey::QueryShowFileFlag);
}
inline bool QueryShowTools()
{
    return Current().IsOn(SettingKey::QueryShowToolsFlag);
}
inline bool QueryShowPersonal()
{
    return Current().IsOn(SettingKey::QueryShowPersonalFlag);
}

// ---- order of lists ----
using SortOrder = Settings::SortOrder;
inline SortOrder Sort()
{
    return Current().Order();
}
inline bool NewRowsAtEnd()
{
    return Current().NewRowsAtEnd();
}

}  // namespace cfg
