#pragma once
// The settings a test lists with (the Sort setting's order), for a test to set its Sort:
//
//     qvtest::DbConfig().SetText(SettingKey::Sort, "2");
//     ... PhraseListStatement(qvtest::DbOrder()) ...
//
// While a qvtest::TestServices lives these are its own settings, the ones its windows read;
// otherwise the test's own, made at its first call and dropped when the test ends (the
// module-state guard of tests/state/state_data.cpp). The shared file's folder is not among them:
// the database layer is handed it (SetSharedDbFolder), as the program hands it over.
#include <memory>

#include "app/list_order.h"
#include "app/typed_settings.h"

namespace qvtest {

struct DbConfigHeld {
    Settings* live = nullptr;       // a live TestServices' settings
    std::unique_ptr<Settings> own;  // the test's own, when no TestServices lives
};

inline DbConfigHeld& TheDbConfigHeld()
{
    static DbConfigHeld held;
    return held;
}

inline Settings& DbConfig()
{
    DbConfigHeld& held = TheDbConfigHeld();
    if (held.live)
        return *held.live;
    if (!held.own)
        held.own = std::make_unique<Settings>();
    return *held.own;
}

// The order of lists of those settings, for the statements a test builds.
inline ListOrder DbOrder()
{
    return DbConfig().Order();
}

}  // namespace qvtest
