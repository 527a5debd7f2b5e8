/*
 * Translates Qt keys to virtual-key codes and codes to names through the key table, while modifier
 * bits come from a fixed switch that needs no table row.
 */
#include "platform/vk_codes.h"

#include "platform/desktop.h"
#include "platform/key_table.h"

namespace qv {

int VkFromQtKey(int key, Qt::KeyboardModifiers modifiers)
{
    const KeyRow* r = KeyRowForQtKey(key, modifiers.testFlag(Qt::KeypadModifier));
    return r ? r->vk : 0;
}

QString VkKeyName(int vk)
{
    const KeyRow* r = KeyRowForVk(vk);
    // The row found by code is the named one, so name is never null here.
    return r ? QString::fromUtf8(r->name) : QString();
}

int VkModifierBit(int vk)
{
    switch (vk) {
    case kVkMenu:
    case kVkLMenu:
    case kVkRMenu: return kModAlt;
    case kVkControl:
    case kVkLControl:
    case kVkRControl: return kModCtrl;
    case kVkShift:
    case kVkLShift:
    case kVkRShift: return kModShift;
    case kVkLWin:
    case kVkRWin: return kModWin;
    default: return 0;
    }
}

}  // namespace qv
