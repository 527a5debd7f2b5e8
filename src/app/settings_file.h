#pragma once
#include <QString>

// config.ini: a profile file with [Set] and [HotKey], read and written by our own reader and
// writer with the profile-file rules (names matched without regard to case, blanks around key
// and value ignored, first match wins, values cut to 254 bytes). The file is UTF-8.

// Sets g_IniPath to the program folder joined with the file name.
void SetIniPath(const QString& fileName);
// The key's value from g_IniPath; the default when the key, the section or the file is absent
// (and when g_IniPath is empty, without touching the disk); "" for a key with an empty value.
QString ReadIni(const QString& section, const QString& key, const QString& defaultValue);
// Replaces the value in place, or appends the key (and section); keeps every other line as it
// was; never leaves a half-written file. Errors are ignored.
void WriteIni(const QString& section, const QString& key, const QString& value);
// Writes the default file into the program folder when no file of that name exists there.
void WriteDefaultConfig(const QString& fileName);
