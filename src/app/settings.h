#pragma once
// Reading config.ini into the module settings variables of app/globals.h at start-up.
#include <QString>
#include <cstdint>
#include <functional>
#include <span>

// One key of the [Set] section, in the order of the default file.
struct SetSectionKey {
    const char* key;
    const char* fileValue;     // what the default file writes
    const char* missingValue;  // what LoadSettings uses when the key is absent
    QString* text;             // the string variable, or nullptr (AutoPressSendKey, the sizes)
    int32_t* number;           // the 32-bit size variable, or nullptr
};
std::span<const SetSectionKey> SetSectionKeys();

// Reads every [Set] key (absent keys take their "missing" defaults) and the hot-key contents of
// [HotKey] into the g_ variables. afterChatSwitches runs right after the seven XiFu... switches
// have been read and before XiFuMainShowPos; start-up passes BuildChatWindowTable (qv_chat), which
// builds g_ChatWindowTable from those switches. Uses g_IniPath as SetIniPath left it.
void LoadSettings(const std::function<void()>& afterChatSwitches = {});

// Splits an AutoPressSendKey value ("1|Enter") at the first "|": the first field into sendFlag,
// the second into key (blanks around each field removed). A value without "|" gives the whole
// value as the flag and an empty key; fields after a second "|" are ignored.
void SplitAutoPressSendKey(const QString& value, QString* sendFlag, QString* key);

// A size setting in twips as a 32-bit integer; fallback when the text is empty, not a whole
// number or out of range.
int32_t ParseSizeSetting(const QString& text, int32_t fallback);
