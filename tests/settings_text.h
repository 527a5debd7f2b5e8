#pragma once
// Settings holding one key's text as config.ini would give it, for tests of the rules that read
// the typed value: the text goes through the same reads the program uses.
#include <QString>

#include "app/typed_settings.h"

namespace qvtest {

inline Settings SettingsWith(SettingKey key, const QString& text)
{
    Settings settings;
    settings.SetText(key, text);
    return settings;
}

inline Settings::FontSize FontSizeOf(const QString& mainFontSize)
{
    return SettingsWith(SettingKey::MainFontSize, mainFontSize).MainFontSize();
}

}  // namespace qvtest
