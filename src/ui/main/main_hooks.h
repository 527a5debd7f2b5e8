#pragma once
// The column-header hooks of the main window's lists lvQuery, lvSimple and lvTools: hooked by the
// window's Load, unhooked at its exit; the window answers through its lv..._HeaderEvent functions.
#include "ui/common/services.h"

class MainListHeaderHooks : public ListHeaderHooks {
public:
    void Hook(MainHost& window) override;
    void Unhook(MainHost& window) override;
};
