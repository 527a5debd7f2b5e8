#pragma once
// Reading config.ini at start-up; the settings themselves, their table and their typed reads are
// in app/typed_settings.h.
#include <QString>
#include <functional>

#include "app/typed_settings.h"

// Reads every [Set] key (absent keys take their missing values) and the hot-key contents of
// [HotKey] from the file at g_IniPath (as SetIniPath left it) into the settings. afterChatSwitches
// runs right after the seven XiFu... switches have been read and before XiFuMainShowPos; start-up
// passes BuildChatWindowTable (qv_chat), which builds g_ChatWindowTable from those switches.
void LoadSettings(Settings& settings, const std::function<void()>& afterChatSwitches = {});

// Splits an AutoPressSendKey value ("1|Enter") at the first "|": the first field into sendFlag,
// the second into key (blanks around each field removed). A value without "|" gives the whole
// value as the flag and an empty key; fields after a second "|" are ignored.
void SplitAutoPressSendKey(const QString& value, QString* sendFlag, QString* key);
