#pragma once
#include <QList>
#include <QPair>
#include <QString>

// config.ini: a profile file with [Set] and [HotKey], read and written by our own reader and
// writer with the profile-file rules (names matched without regard to case, blanks around key
// and value ignored, first match wins, values cut to 254 bytes). The file is UTF-8.

// Sets g_IniPath to the program folder joined with the file name.
void SetIniPath(const QString& fileName);
// The key's value from g_IniPath; the default when the key, the section or the file is absent
// (and when g_IniPath is empty, without touching the disk); "" for a key with an empty value.
QString ReadIni(const QString& section, const QString& key, const QString& defaultValue);
// Replaces the value in place (keeping the line's own key spelling), or appends the key to the
// end of its section, or the section to the end of the file; keeps every other line byte for
// byte, line ends included; never leaves a half-written file. Line breaks inside the value are
// written as blanks, since a line cannot hold them. Does nothing while g_IniPath is empty.
// Errors are ignored (the file keeps its old content).
void WriteIni(const QString& section, const QString& key, const QString& value);
// The keys of one section set as WriteIni sets them, in order, written as one replacement of the
// file at g_IniPath (a temporary file renamed into place). A file that cannot be read or replaced
// throws NumberedError kIniWriteError; the file then keeps its old content.
void WriteIniKeys(const QString& section, const QList<QPair<QString, QString>>& values);
inline constexpr int kIniWriteError = 75;
// Writes the default file (CR LF line ends) into the program folder when no file of that name
// exists there; g_IniPath is left alone. Errors are ignored: the file is then simply missing.
void WriteDefaultConfig(const QString& fileName);

// The settings file as windows reach it (Services::settings): read and write a key of config.ini.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual QString Read(const QString& section, const QString& key, const QString& defaultValue) = 0;
    virtual void Write(const QString& section, const QString& key, const QString& value) = 0;
};

// The store on the file at g_IniPath (ReadIni and WriteIni).
class IniSettingsStore : public SettingsStore {
public:
    QString Read(const QString& section, const QString& key, const QString& defaultValue) override
    {
        return ReadIni(section, key, defaultValue);
    }
    void Write(const QString& section, const QString& key, const QString& value) override
    {
        WriteIni(section, key, value);
    }
};
