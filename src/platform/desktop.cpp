#include "platform/desktop.h"

#include "platform/recording_desktop.h"
#include "platform/vk_codes.h"

namespace qv {

namespace {
Desktop* g_desktop = nullptr;

Desktop& DefaultDesktop()
{
    static RecordingDesktop quiet;
    quiet.log.clear();  // nobody reads it; keep it from growing
    return quiet;
}
}  // namespace

bool IsReservedHotKey(int vk, int modifiers)
{
    const int mods = modifiers & (kModCtrl | kModAlt | kModShift);
    return mods == (kModCtrl | kModAlt) && vk >= kVkF1 && vk < kVkF1 + 12;
}

Desktop& CurrentDesktop() { return g_desktop ? *g_desktop : DefaultDesktop(); }

void SetCurrentDesktop(Desktop* desktop) { g_desktop = desktop; }

}  // namespace qv
