#pragma once
#include <QList>
#include <QString>
#include <utility>

// config.ini: a profile file with [Set] and [HotKey], read and written by our own reader and
// writer with the profile-file rules (names matched without regard to case, blanks around key
// and value ignored, first match wins, values cut to 254 bytes). The file is UTF-8.

// Sets g_IniPath to the program folder joined with the file name.
void SetIniPath(const QString& fileName);
// The key's value from g_IniPath; the default when the key, the section or the file is absent
// (and when g_IniPath is empty, without touching the disk); "" for a key with an empty value.
QString ReadIni(const QString& section, const QString& key, const QString& defaultValue);
// While one lives, ReadIni answers every key from one reading of the file (taken at its first
// read, taken again when g_IniPath names another file or a write went in between), instead of
// reading the file for each key: for a run of reads such as the settings' load at start.
class IniReadBatch {
public:
    IniReadBatch();
    ~IniReadBatch();
    IniReadBatch(const IniReadBatch&) = delete;
    IniReadBatch& operator=(const IniReadBatch&) = delete;
};
// Replaces the value in place (keeping the line's own key spelling), or appends the key to the
// end of its section, or the section to the end of the file; keeps every other line byte for
// byte, line ends included; never leaves a half-written file. Line breaks inside the value are
// written as blanks, since a line cannot hold them. Does nothing while g_IniPath is empty.
// A file marked read-only is left alone. Errors are ignored (the file keeps its old content).
void WriteIni(const QString& section, const QString& key, const QString& value);
// Writes the keys of one section with the rules of WriteIni, in order, as one replacement of
// the file: either every key is in the file afterwards or the file keeps its old content. A file
// whose write permissions are all off counts as read-only and is left alone. False on any
// failure (no path, the file cannot be read, read-only, not written), with a description in
// *error.
bool WriteIniKeys(const QString& section, const QList<std::pair<QString, QString>>& keys, QString* error = nullptr);
// The error number a failed write of config.ini is reported with (a file access error).
inline constexpr int kSettingsWriteError = 75;
// Writes the default file (CR LF line ends) into the program folder when no file of that name
// exists there; g_IniPath is left alone. Errors are ignored: the file is then simply missing.
void WriteDefaultConfig(const QString& fileName);

// The settings file as windows reach it (Services::settings): read and write a key of config.ini.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual QString Read(const QString& section, const QString& key, const QString& defaultValue) = 0;
    virtual void Write(const QString& section, const QString& key, const QString& value) = 0;
    // The keys of one section in one checked replacement of the file (WriteIniKeys).
    virtual bool WriteKeys(const QString& section, const QList<std::pair<QString, QString>>& keys, QString* error) = 0;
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
    bool WriteKeys(const QString& section, const QList<std::pair<QString, QString>>& keys, QString* error) override
    {
        return WriteIniKeys(section, keys, error);
    }
};
