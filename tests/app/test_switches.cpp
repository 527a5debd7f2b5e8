// The typed reads of the settings: what each odd text of config.ini means.
#include <gtest/gtest.h>

#include "app/switches.h"

TEST(Switches, OnlyExactlyOneSwitchesOn)
{
    struct Case {
        const char* value;
        bool on;
    } cases[] = {{"1", true}, {"0", false}, {"", false}, {" 1", false}, {"2", false}, {"01", false}, {"yes", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        g_StartTop = g_StartHotKey = g_StartLoadQuery = g_QueryShowFileFlag = c.value;
        EXPECT_EQ(cfg::StartTop(), c.on);
        EXPECT_EQ(cfg::StartHotKey(), c.on);
        EXPECT_EQ(cfg::StartLoadQuery(), c.on);
        EXPECT_EQ(cfg::QueryShowFile(), c.on);
        g_Sort = c.value;
        EXPECT_EQ(cfg::NewRowsAtEnd(), c.on);
        // KeepInputFocus is the one switch that is off only for exactly "0".
        g_KeepInputFocus = c.value;
        EXPECT_EQ(cfg::KeepInputFocus(), std::string(c.value) != "0");
    }
}

TEST(Switches, SortOrderAndKeyAfterPaste)
{
    struct SortCase {
        const char* value;
        cfg::SortOrder order;
    } sorts[] = {{"1", cfg::SortOrder::IdAscending},   {"2", cfg::SortOrder::IdDescending},
                 {"3", cfg::SortOrder::LastUsedFirst}, {"4", cfg::SortOrder::Custom},
                 {"5", cfg::SortOrder::IdAscending},   {"", cfg::SortOrder::IdAscending}};
    for (const SortCase& c : sorts) {
        g_Sort = c.value;
        EXPECT_EQ(cfg::Sort(), c.order) << "Sort " << c.value;
    }

    struct KeyCase {
        const char* on;
        const char* key;
        cfg::SendKey result;
    } keys[] = {{"1", "Enter", cfg::SendKey::Enter}, {"1", "CtrlEnter", cfg::SendKey::CtrlEnter},
                {"1", "0", cfg::SendKey::None},      {"1", "enter", cfg::SendKey::None},
                {"0", "Enter", cfg::SendKey::None},  {"", "CtrlEnter", cfg::SendKey::None}};
    for (const KeyCase& c : keys) {
        g_AutoPressSendKey = c.on;
        g_AutoPressKey = c.key;
        EXPECT_EQ(cfg::KeyAfterPaste(), c.result) << c.on << "|" << c.key;
    }
}
