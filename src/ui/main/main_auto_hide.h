#pragma once
// The screen-edge auto-hide of the floating main window: the tick of tmrPos, plugged into the
// main window as its ScreenEdge. It reads the cursor and the window's rectangle back on every tick,
// so it works with wherever the window manager actually put the window; the window itself keeps a
// request it has had answered from going out again.
#include "app/run_state.h"
#include "main_logic/screen_edge.h"
#include "ui/common/services.h"

class Settings;

class MainAutoHide : public ScreenEdge {
public:
    // `config` says whether a window at the left or right edge collapses to its strip; run: the
    // run's shared state (Services::run), whose dock mode and open dialogs the tick reads.
    MainAutoHide(const Settings& config, const RunState& run) : m_config(config), m_run(run) {}
    void PosTick(MainHost& window) override;

private:
    const Settings& m_config;
    const RunState& m_run;
};
