/*
 * Holds a constant table of keys and answers lookups by scanning it from the top, so row order
 * decides which row stands for a code. Two searches do the work, one by virtual-key code and one
 * by Qt key with its keypad flag; the keysym and Qt-key getters take one field from the row found
 * by code and turn a miss into 0. A compile-time check enforces the row order and uniqueness these
 * searches rely on. The table never changes at run time, so the lookups share no mutable state.
 */
#include "platform/key_table.h"

#include <Qt>
#include <iterator>

#include <X11/keysym.h>

namespace qv {

namespace {

// Rows of one code need not be adjacent, but the named one must come first. For 0xBB that is
// Key_Equal, with its keysym and "="; the ordinary Key_Plus row far below only leads to the same
// code, and moving it above Key_Equal stops the build. Names are not unique ("Pause" stands for
// both 0x13 and 0x90), so a name cannot identify a row.
constexpr KeyRow kKeys[] = {
    // Letters and digits: the codes are the upper-case characters.
    {Qt::Key_A, false, 0x41, XK_a, "A"},
    {Qt::Key_B, false, 0x42, XK_b, "B"},
    {Qt::Key_C, false, 0x43, XK_c, "C"},
    {Qt::Key_D, false, 0x44, XK_d, "D"},
    {Qt::Key_E, false, 0x45, XK_e, "E"},
    {Qt::Key_F, false, 0x46, XK_f, "F"},
    {Qt::Key_G, false, 0x47, XK_g, "G"},
    {Qt::Key_H, false, 0x48, XK_h, "H"},
    {Qt::Key_I, false, 0x49, XK_i, "I"},
    {Qt::Key_J, false, 0x4A, XK_j, "J"},
    {Qt::Key_K, false, 0x4B, XK_k, "K"},
    {Qt::Key_L, false, 0x4C, XK_l, "L"},
    {Qt::Key_M, false, 0x4D, XK_m, "M"},
    {Qt::Key_N, false, 0x4E, XK_n, "N"},
    {Qt::Key_O, false, 0x4F, XK_o, "O"},
    {Qt::Key_P, false, 0x50, XK_p, "P"},
    {Qt::Key_Q, false, 0x51, XK_q, "Q"},
    {Qt::Key_R, false, 0x52, XK_r, "R"},
    {Qt::Key_S, false, 0x53, XK_s, "S"},
    {Qt::Key_T, false, 0x54, XK_t, "T"},
    {Qt::Key_U, false, 0x55, XK_u, "U"},
    {Qt::Key_V, false, 0x56, XK_v, "V"},
    {Qt::Key_W, false, 0x57, XK_w, "W"},
    {Qt::Key_X, false, 0x58, XK_x, "X"},
    {Qt::Key_Y, false, 0x59, XK_y, "Y"},
    {Qt::Key_Z, false, 0x5A, XK_z, "Z"},
    {Qt::Key_0, false, 0x30, XK_0, "0"},
    {Qt::Key_1, false, 0x31, XK_1, "1"},
    {Qt::Key_2, false, 0x32, XK_2, "2"},
    {Qt::Key_3, false, 0x33, XK_3, "3"},
    {Qt::Key_4, false, 0x34, XK_4, "4"},
    {Qt::Key_5, false, 0x35, XK_5, "5"},
    {Qt::Key_6, false, 0x36, XK_6, "6"},
    {Qt::Key_7, false, 0x37, XK_7, "7"},
    {Qt::Key_8, false, 0x38, XK_8, "8"},
    {Qt::Key_9, false, 0x39, XK_9, "9"},
    // Function keys.
    {Qt::Key_F1, false, 0x70, XK_F1, "F1"},
    {Qt::Key_F2, false, 0x71, XK_F2, "F2"},
    {Qt::Key_F3, false, 0x72, XK_F3, "F3"},
    {Qt::Key_F4, false, 0x73, XK_F4, "F4"},
    {Qt::Key_F5, false, 0x74, XK_F5, "F5"},
    {Qt::Key_F6, false, 0x75, XK_F6, "F6"},
    {Qt::Key_F7, false, 0x76, XK_F7, "F7"},
    {Qt::Key_F8, false, 0x77, XK_F8, "F8"},
    {Qt::Key_F9, false, 0x78, XK_F9, "F9"},
    {Qt::Key_F10, false, 0x79, XK_F10, "F10"},
    {Qt::Key_F11, false, 0x7A, XK_F11, "F11"},
    {Qt::Key_F12, false, 0x7B, XK_F12, "F12"},
    {Qt::Key_F13, false, 0x7C, XK_F13, "F13"},
    {Qt::Key_F14, false, 0x7D, XK_F14, "F14"},
    {Qt::Key_F15, false, 0x7E, XK_F15, "F15"},
    {Qt::Key_F16, false, 0x7F, XK_F16, "F16"},
    {Qt::Key_F17, false, 0x80, XK_F17, "F17"},
    {Qt::Key_F18, false, 0x81, XK_F18, "F18"},
    {Qt::Key_F19, false, 0x82, XK_F19, "F19"},
    {Qt::Key_F20, false, 0x83, XK_F20, "F20"},
    {Qt::Key_F21, false, 0x84, XK_F21, "F21"},
    {Qt::Key_F22, false, 0x85, XK_F22, "F22"},
    {Qt::Key_F23, false, 0x86, XK_F23, "F23"},
    {Qt::Key_F24, false, 0x87, XK_F24, "F24"},
    // The number pad (with NumLock on; without it its keys arrive as the navigation keys).
    {Qt::Key_0, true, 0x60, XK_KP_0, "Num 0"},
    {Qt::Key_1, true, 0x61, XK_KP_1, "Num 1"},
    {Qt::Key_2, true, 0x62, XK_KP_2, "Num 2"},
    {Qt::Key_3, true, 0x63, XK_KP_3, "Num 3"},
    {Qt::Key_4, true, 0x64, XK_KP_4, "Num 4"},
    {Qt::Key_5, true, 0x65, XK_KP_5, "Num 5"},
    {Qt::Key_6, true, 0x66, XK_KP_6, "Num 6"},
    {Qt::Key_7, true, 0x67, XK_KP_7, "Num 7"},
    {Qt::Key_8, true, 0x68, XK_KP_8, "Num 8"},
    {Qt::Key_9, true, 0x69, XK_KP_9, "Num 9"},
    {Qt::Key_Asterisk, true, 0x6A, XK_KP_Multiply, "Num *"},
    {Qt::Key_Plus, true, 0x6B, XK_KP_Add, "Num +"},
    {Qt::Key_Minus, true, 0x6D, XK_KP_Subtract, "Num -"},
    {Qt::Key_Period, true, 0x6E, XK_KP_Decimal, "Num Del"},
    {Qt::Key_Comma, true, 0x6E, 0, nullptr},
    {Qt::Key_Slash, true, 0x6F, XK_KP_Divide, "/"},
    // Editing, modifier and navigation keys. Without the extended-key bit the navigation keys carry
    // the number pad's names, and NumLock the name of Pause.
    {Qt::Key_Backspace, false, 0x08, XK_BackSpace, "Backspace"},
    {Qt::Key_Tab, false, 0x09, XK_Tab, "Tab"},
    {Qt::Key_Return, false, 0x0D, XK_Return, "Enter"},
    {Qt::Key_Shift, false, 0x10, XK_Shift_L, "Shift"},
    {Qt::Key_Control, false, 0x11, XK_Control_L, "Ctrl"},
    {Qt::Key_Alt, false, 0x12, XK_Alt_L, "Alt"},
    {Qt::Key_Pause, false, 0x13, XK_Pause, "Pause"},
    {Qt::Key_CapsLock, false, 0x14, XK_Caps_Lock, "Caps Lock"},
    {Qt::Key_Escape, false, 0x1B, XK_Escape, "Esc"},
    {Qt::Key_Space, false, 0x20, XK_space, "Space"},
    {Qt::Key_PageUp, false, 0x21, XK_Prior, "Num 9"},
    {Qt::Key_PageDown, false, 0x22, XK_Next, "Num 3"},
    {Qt::Key_End, false, 0x23, XK_End, "Num 1"},
    {Qt::Key_Home, false, 0x24, XK_Home, "Num 7"},
    {Qt::Key_Left, false, 0x25, XK_Left, "Num 4"},
    {Qt::Key_Up, false, 0x26, XK_Up, "Num 8"},
    {Qt::Key_Right, false, 0x27, XK_Right, "Num 6"},
    {Qt::Key_Down, false, 0x28, XK_Down, "Num 2"},
    {Qt::Key_Print, false, 0x2C, XK_Print, "Sys Req"},
    {Qt::Key_Insert, false, 0x2D, XK_Insert, "Num 0"},
    {Qt::Key_Delete, false, 0x2E, XK_Delete, "Num Del"},
    {Qt::Key_Super_L, false, 0x5B, XK_Super_L, ""},
    {Qt::Key_Super_R, false, 0x5C, XK_Super_R, ""},
    {Qt::Key_Menu, false, 0x5D, XK_Menu, ""},
    {Qt::Key_NumLock, false, 0x90, XK_Num_Lock, "Pause"},
    {Qt::Key_ScrollLock, false, 0x91, XK_Scroll_Lock, "Scroll Lock"},
    // Left and right modifier keys, which Qt reports as one key.
    {0, false, 0xA0, XK_Shift_L, "Shift"},
    {0, false, 0xA1, XK_Shift_R, "Right Shift"},
    {0, false, 0xA2, XK_Control_L, "Ctrl"},
    {0, false, 0xA3, XK_Control_R, "Ctrl"},
    {0, false, 0xA4, XK_Alt_L, "Alt"},
    {0, false, 0xA5, XK_Alt_R, "Alt"},
    // Punctuation of a US keyboard.
    {Qt::Key_Semicolon, false, 0xBA, XK_semicolon, ";"},
    {Qt::Key_Equal, false, 0xBB, XK_equal, "="},
    {Qt::Key_Comma, false, 0xBC, XK_comma, ","},
    {Qt::Key_Minus, false, 0xBD, XK_minus, "-"},
    {Qt::Key_Period, false, 0xBE, XK_period, "."},
    {Qt::Key_Slash, false, 0xBF, XK_slash, "/"},
    {Qt::Key_QuoteLeft, false, 0xC0, XK_grave, "`"},
    {Qt::Key_BracketLeft, false, 0xDB, XK_bracketleft, "["},
    {Qt::Key_Backslash, false, 0xDC, XK_backslash, "\\"},
    {Qt::Key_BracketRight, false, 0xDD, XK_bracketright, "]"},
    {Qt::Key_Apostrophe, false, 0xDE, XK_apostrophe, "'"},
    // Other Qt keys for codes above: shifted symbols and second names of a key.
    {Qt::Key_Backtab, false, 0x09, 0, nullptr},
    {Qt::Key_Enter, false, 0x0D, 0, nullptr},
    {Qt::Key_AltGr, false, 0x12, 0, nullptr},
    {Qt::Key_Meta, false, 0x5B, 0, nullptr},
    {Qt::Key_Colon, false, 0xBA, 0, nullptr},
    {Qt::Key_Plus, false, 0xBB, 0, nullptr},
    {Qt::Key_Less, false, 0xBC, 0, nullptr},
    {Qt::Key_Underscore, false, 0xBD, 0, nullptr},
    {Qt::Key_Greater, false, 0xBE, 0, nullptr},
    {Qt::Key_Question, false, 0xBF, 0, nullptr},
    {Qt::Key_AsciiTilde, false, 0xC0, 0, nullptr},
    {Qt::Key_BraceLeft, false, 0xDB, 0, nullptr},
    {Qt::Key_Bar, false, 0xDC, 0, nullptr},
    {Qt::Key_BraceRight, false, 0xDD, 0, nullptr},
    {Qt::Key_QuoteDbl, false, 0xDE, 0, nullptr},
    {Qt::Key_ParenRight, false, 0x30, 0, nullptr},
    {Qt::Key_Exclam, false, 0x31, 0, nullptr},
    {Qt::Key_At, false, 0x32, 0, nullptr},
    {Qt::Key_NumberSign, false, 0x33, 0, nullptr},
    {Qt::Key_Dollar, false, 0x34, 0, nullptr},
    {Qt::Key_Percent, false, 0x35, 0, nullptr},
    {Qt::Key_AsciiCircum, false, 0x36, 0, nullptr},
    {Qt::Key_Ampersand, false, 0x37, 0, nullptr},
    {Qt::Key_Asterisk, false, 0x38, 0, nullptr},
    {Qt::Key_ParenLeft, false, 0x39, 0, nullptr},
};

// The table's rules, checked by the compiler: one own row per code, coming before the other rows
// of that code, and no Qt key (with its keypad flag) twice.
constexpr bool TableIsConsistent()
{
    constexpr int n = int(std::size(kKeys));
    for (int i = 0; i < n; ++i) {
        const KeyRow& r = kKeys[i];
        bool earlier = false;
        for (int j = 0; j < i; ++j) {
            // Only rows above row i are scanned, so this tells whether row i is the first of its
            // code.
            if (kKeys[j].vk == r.vk)
                earlier = true;
            // Qt key 0 is exempt because the six left and right modifier rows share it. The keypad
            // flag is part of a key's identity: Key_5 appears once with 0x35 and once, as a keypad
            // key, with 0x65.
            if (r.qtKey != 0 && kKeys[j].qtKey == r.qtKey && kKeys[j].keypad == r.keypad)
                return false;
        }
        // An empty name still marks an own row: the Super and Menu keys have "" and a real keysym.
        // Only nullptr marks a further row.
        const bool own = r.name != nullptr;
        // For 0x6E, Key_Period has a name and no earlier row, and Key_Comma has no name and one
        // earlier row, so both pass. Equal flags mean a second named row for a code, or an unnamed
        // row that comes first.
        if (own == earlier)  // an own row must be the first of its code, any other must follow one
            return false;
        // Name and keysym must be present or absent together, so a code found in the table has a
        // nonzero keysym and a name that is not null.
        if (own != (r.keysym != 0))
            return false;
    }
    return true;
}
// A row that breaks a rule fails the build here, so the lookups below need no checks of their own.
static_assert(TableIsConsistent());

}  // namespace

std::span<const KeyRow> KeyTable()
{
    // The span points at static storage, so it stays valid for the whole run and callers may keep
    // it or pointers into it.
    return kKeys;
}

const KeyRow* KeyRowForVk(int vk)
{
    // The first match is the own row because of the checked order: 0x0D gives the Key_Return row,
    // not the later Key_Enter one.
    for (const KeyRow& r : kKeys)
        if (r.vk == vk)
            return &r;
    return nullptr;
}

// Prefers the row whose keypad flag matches, wherever it stands in the table, and falls back in
// one direction only, from the number pad to the ordinary key.
const KeyRow* KeyRowForQtKey(int qtKey, bool keypad)
{
    // Without this, an ordinary lookup of 0 would match the first left/right modifier row and
    // report 0xA0.
    if (qtKey == 0)
        return nullptr;
    const KeyRow* ordinary = nullptr;
    for (const KeyRow& r : kKeys) {
        if (r.qtKey != qtKey)
            continue;
        // An exact match ends the search even when an ordinary row was passed earlier: keypad
        // Key_5 passes the 0x35 row and returns the 0x65 one.
        if (r.keypad == keypad)
            return &r;
        // Reached only in a keypad lookup, since an ordinary one has returned on such a row
        // already.
        if (!r.keypad)
            ordinary = &r;
    }
    // Keypad Enter has no keypad row and so gets the ordinary Key_Enter row, code 0x0D. Arrows
    // sent by the number pad with NumLock off resolve the same way, Key_Up to 0x26.
    return keypad ? ordinary : nullptr;
}

// Different codes can share a keysym: 0x10 and 0xA0 both give XK_Shift_L, so a keysym does not
// lead back to one code.
unsigned long KeysymForVk(int vk)
{
    const KeyRow* r = KeyRowForVk(vk);
    return r ? r->keysym : 0;
}

// This does not undo the lookup by Qt key: ordinary Key_Plus leads to 0xBB, which gives Key_Equal
// back. The keypad flag is lost as well, so 0x31 and 0x61 both give Key_1; read the row itself
// where the difference matters.
int QtKeyForVk(int vk)
{
    const KeyRow* r = KeyRowForVk(vk);
    // The 0 can also come from a known code, as for 0xA1, whose row has no Qt key.
    return r ? r->qtKey : 0;
}

}  // namespace qv
