#pragma once
// The one table of keys. Each row ties a Qt key (with the keypad flag for the number pad) to the
// virtual-key code that config.ini stores and the events carry, the X keysym that grabs and
// synthesises the key, and the name the hot-key box shows for it.
//
// A code may have several rows: the first row with a code is its own row (keysym and name); the
// rows after it for the same code are other Qt keys that mean that code (shifted symbols, Backtab,
// AltGr, ...) and carry neither keysym nor name. Codes of keys Qt does not tell apart (left and
// right Shift, Ctrl, Alt) have rows with Qt key 0.
//
// Every mapping between these worlds is a lookup here: VkFromQtKey and VkKeyName (vk_codes.h),
// KeysymForVk below (hot-key grabs and synthesised keys) and the key codes of the drawn controls.
#include <span>

namespace qv {

struct KeyRow {
    int qtKey;             // Qt::Key, 0 when Qt has no key of its own for the code
    bool keypad;           // the Qt key arrives with Qt::KeypadModifier (the number pad)
    int vk;                // virtual-key code
    unsigned long keysym;  // X keysym; 0 in the rows after a code's own row
    const char* name;      // the hot-key box's name ("" none); nullptr in the rows after the first
};

std::span<const KeyRow> KeyTable();

// The code's own row, nullptr for a code not in the table.
const KeyRow* KeyRowForVk(int vk);
// The row of a Qt key; with keypad, the number-pad row first and else the key's ordinary row.
const KeyRow* KeyRowForQtKey(int qtKey, bool keypad);
// The X keysym a virtual-key code stands for (0 when none).
unsigned long KeysymForVk(int vk);
// The Qt key of a code's own row (0 when none).
int QtKeyForVk(int vk);

}  // namespace qv
