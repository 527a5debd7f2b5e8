#pragma once
// The rule for a run-time switch kept as text. The settings of config.ini are read from the
// settings object (app/typed_settings.h) the code is given.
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

}  // namespace cfg
