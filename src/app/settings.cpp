/*
 * Fills the settings through a store on the ini file and splits one two-part value.
 */
#include "app/settings.h"

#include <QStringList>

#include "app/settings_file.h"

void SplitAutoPressSendKey(const QString& value, QString* sendFlag, QString* key)
{
    // value() past the last field gives an empty string, so "1" alone leaves *key empty.
    const QStringList fields = value.split('|');
    *sendFlag = fields.value(0).trimmed();
    *key = fields.value(1).trimmed();
}

void LoadSettings(Settings& settings, const std::function<void()>& afterChatSwitches)
{
    IniSettingsStore store;
    const IniReadBatch oneReading;  // every key from one reading of the file
    settings.Load(store, afterChatSwitches);
}
