#pragma once
// Virtual-key codes: the key numbers config.ini stores for hot keys (K1KeyCode ...) and the
// numbers the paste sequence presses. Helpers turn Qt's key events into them and name them, by
// lookups in the key table (key_table.h).
#include <QString>
#include <Qt>

namespace qv {

enum VirtualKey : int {
    kVkBack = 0x08,
    kVkTab = 0x09,
    kVkReturn = 0x0D,
    kVkShift = 0x10,
    kVkControl = 0x11,
    kVkMenu = 0x12,  // Alt
    kVkPause = 0x13,
    kVkCapital = 0x14,
    kVkEscape = 0x1B,
    kVkSpace = 0x20,
    kVkPrior = 0x21,
    kVkNext = 0x22,
    kVkEnd = 0x23,
    kVkHome = 0x24,
    kVkLeft = 0x25,
    kVkUp = 0x26,
    kVkRight = 0x27,
    kVkDown = 0x28,
    kVkSnapshot = 0x2C,
    kVkInsert = 0x2D,
    kVkDelete = 0x2E,
    kVkA = 0x41,
    kVkV = 0x56,
    kVkLWin = 0x5B,
    kVkRWin = 0x5C,
    kVkApps = 0x5D,  // the context-menu key
    kVkNumpad0 = 0x60,
    kVkMultiply = 0x6A,
    kVkAdd = 0x6B,
    kVkSubtract = 0x6D,
    kVkDecimal = 0x6E,
    kVkDivide = 0x6F,
    kVkF1 = 0x70,
    kVkF24 = 0x87,
    kVkNumLock = 0x90,
    kVkScroll = 0x91,
    kVkLShift = 0xA0,
    kVkRShift = 0xA1,
    kVkLControl = 0xA2,
    kVkRControl = 0xA3,
    kVkLMenu = 0xA4,
    kVkRMenu = 0xA5,
};

// The virtual-key code of a Qt key event (keypad keys by their keypad codes when the event
// carries Qt::KeypadModifier); 0 when the key has none.
int VkFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The name of a key as a US keyboard layout gives it for the key's scan code without the
// extended-key bit: "A", "F5", "Num 8" for the Up arrow, "Space", ";" ... "" when unknown.
QString VkKeyName(int vk);
// The modifier bit (1 Alt, 2 Ctrl, 4 Shift, 8 Win) of a modifier key, 0 for other keys.
int VkModifierBit(int vk);

}  // namespace qv
