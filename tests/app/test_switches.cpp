// The typed reads of the settings: what each odd text of config.ini means.
#include <gtest/gtest.h>

#include "app/typed_settings.h"

// Switches are compared as text, neither trimmed nor read as a number: " 1" and "01" are off
// although both would parse as 1.
TEST(Switches, OnlyExactlyOneSwitchesOn)
{
    struct Case {
        const char* value;
        bool on;
    } cases[] = {{"1", true}, {"0", false}, {"", false}, {" 1", false}, {"2", false}, {"01", false}, {"yes", false}};
    Settings settings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // One Settings object serves every case, so all six keys are overwritten before the reads;
        // a key left out would keep the text of the case before.
        for (SettingKey key : {SettingKey::StartTop, SettingKey::StartHotKey, SettingKey::StartLoadQuery,
                               SettingKey::QueryShowFileFlag, SettingKey::Sort, SettingKey::KeepInputFocus})
            settings.SetText(key, c.value);
        EXPECT_EQ(settings.IsOn(SettingKey::StartTop), c.on);
        EXPECT_EQ(settings.IsOn(SettingKey::StartHotKey), c.on);
        EXPECT_EQ(settings.IsOn(SettingKey::StartLoadQuery), c.on);
        EXPECT_EQ(settings.IsOn(SettingKey::QueryShowFileFlag), c.on);
        // With Sort empty this is false, although Order() in the next test takes the same empty
        // text as IdAscending.
        EXPECT_EQ(settings.NewRowsAtEnd(), c.on);
        // KeepInputFocus is the one switch that is off only for exactly "0".
        EXPECT_EQ(settings.KeepInputFocus(), std::string(c.value) != "0");
    }
}

TEST(Switches, SortOrderAndKeyAfterPaste)
{
    using SortOrder = Settings::SortOrder;
    using SendKey = Settings::SendKey;
    Settings settings;
    // A Sort text outside "1" to "4" falls back to IdAscending, as "5" and the empty text do.
    struct SortCase {
        const char* value;
        SortOrder order;
    } sorts[] = {{"1", SortOrder::IdAscending},   {"2", SortOrder::IdDescending}, {"3", SortOrder::LastUsedFirst},
                 {"4", SortOrder::Custom},        {"5", SortOrder::IdAscending},  {"", SortOrder::IdAscending}};
    for (const SortCase& c : sorts) {
        settings.SetText(SettingKey::Sort, c.value);
        EXPECT_EQ(settings.Order(), c.order) << "Sort " << c.value;
    }

    // The key's name counts only while the switch is exactly "1", and its case matters: "1" with
    // "enter" gives None, as does "0" with "Enter".
    struct KeyCase {
        const char* on;
        const char* key;
        SendKey result;
    } keys[] = {{"1", "Enter", SendKey::Enter}, {"1", "CtrlEnter", SendKey::CtrlEnter},
                {"1", "0", SendKey::None},      {"1", "enter", SendKey::None},
                {"0", "Enter", SendKey::None},  {"", "CtrlEnter", SendKey::None}};
    for (const KeyCase& c : keys) {
        settings.SetSendKey(c.on, c.key);
        EXPECT_EQ(settings.KeyAfterPaste(), c.result) << c.on << "|" << c.key;
    }
}
