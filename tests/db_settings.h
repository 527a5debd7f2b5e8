#pragma once
// The settings the database layer reads during a test (the shared file's folder and the order of
// lists), for a test to set its Sort or DatabasePath:
//
//     qvtest::DbConfig().SetText(SettingKey::Sort, "2");
//
// These are the settings handed to the layer (a live qvtest::TestServices hands over its own);
// when none are, the test's own empty settings, handed over at the test's first call. The
// module-state guard takes the hand-over back after each test.
#include <memory>

#include "app/typed_settings.h"
#include "data/database.h"

namespace qvtest {

inline Settings& DbConfig()
{
    static std::unique_ptr<Settings> own;
    if (const Settings* used = DbSettingsInUse())
        return const_cast<Settings&>(*used);  // every settings object a test hands over is its own, not const
    own = std::make_unique<Settings>();
    UseDbSettings(own.get());
    return *own;
}

}  // namespace qvtest
