/*
 * Tells whether a hot key is reserved: Ctrl+Alt without Shift, plus F1 to F12.
 */
#include "platform/desktop.h"

#include "platform/vk_codes.h"

namespace qv {

bool IsReservedHotKey(int vk, int modifiers)
{
    const int mods = modifiers & (kModCtrl | kModAlt | kModShift);
    return mods == (kModCtrl | kModAlt) && vk >= kVkF1 && vk < kVkF1 + 12;
}

}  // namespace qv
