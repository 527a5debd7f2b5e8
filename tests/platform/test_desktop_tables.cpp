// The desktop layer's tables: WM_CLASS to chat-window classes, and virtual-key codes.
#include <gtest/gtest.h>

#include "platform/key_table.h"
#include "platform/vk_codes.h"
#include "platform/window_class_map.h"
#include "platform/x11_desktop.h"

#include <X11/keysym.h>

#include "qstring_print.h"

namespace {

// The class and name strings of an X11 window go in, and one class name comes out. The rows cover
// upper and lower case, a trailing ".exe", and a class with no translation, which comes back
// unchanged.
TEST(WindowClassTable, MessengerClassesAreTranslatedOthersPassThrough)
{
    struct Case {
        const char* resClass;
        const char* resName;
        const char* expected;
    };
    const Case cases[] = {
        {"wechat", "", "WeChatMainWndForPC"},
        {"WeChat", "wechat", "WeChatMainWndForPC"},
        {"WeChat.exe", "wechat.exe", "WeChatMainWndForPC"},
        {"wechatwork", "", "WeWorkWindow"},
        {"WeChatWork", "", "WeWorkWindow"},
        {"WXWork.exe", "", "WeWorkWindow"},
        {"QQ", "qq", "TXGuiFoundation"},
        {"QQ.exe", "", "TXGuiFoundation"},
        {"DingTalk.exe", "", "StandardFrame_DingTalk"},
        {"AliWorkbench.exe", "", "StandardFrame"},
        {"AliIM.exe", "", "StandardFrame"},
        {"Wine", "WeChat.exe", "WeChatMainWndForPC"},  // only the name carries it
        {"WeChatMainWndForPC", "x", "WeChatMainWndForPC"},
        {"firefox", "Navigator", "firefox"},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qv::TranslateWindowClass(c.resClass, c.resName), c.expected) << c.resClass;
    // Every target of the table is a class the chat-window table knows.
    const QStringList known{"TXGuiFoundation", "WeChatMainWndForPC",     "WeWorkWindow",
                            "StandardFrame",   "StandardFrame_DingTalk", "BaseGui"};
    // The table has no length: it ends at the entry whose x11Class is null, so a new row must go
    // before that one.
    for (const auto* t = qv::WindowClassTranslations(); t->x11Class; ++t)
        EXPECT_TRUE(known.contains(t->tableClass)) << t->x11Class;
}

// Follows a key from Qt's code and modifiers to the virtual-key code, then to its display name,
// and separately from the code to the X11 keysym.
TEST(VirtualKeys, QtKeysMapToCodesThatHaveNamesAndKeys)
{
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers mods;
        int vk;
        const char* name;
    };
    // The modifiers decide between codes for the same Qt key: Key_7 alone gives 0x37, but with
    // KeypadModifier it gives 0x67, which is 0x60 + 7. A shifted symbol leads back to its key, so
    // an ampersand with Shift is again 0x37. A key without a code yields 0, whose name is empty.
    const Case cases[] = {
        {Qt::Key_A, {}, 0x41, "A"},
        {Qt::Key_Z, {}, 0x5A, "Z"},
        {Qt::Key_7, {}, 0x37, "7"},
        {Qt::Key_Ampersand, Qt::ShiftModifier, 0x37, "7"},
        {Qt::Key_F5, {}, 116, "F5"},
        {Qt::Key_F12, {}, 123, "F12"},
        {Qt::Key_7, Qt::KeypadModifier, 0x67, "Num 7"},
        {Qt::Key_Asterisk, Qt::KeypadModifier, 0x6A, "Num *"},
        {Qt::Key_Space, {}, 0x20, "Space"},
        {Qt::Key_Escape, {}, 0x1B, "Esc"},
        {Qt::Key_Return, {}, 0x0D, "Enter"},
        {Qt::Key_Semicolon, {}, 0xBA, ";"},
        {Qt::Key_BracketLeft, {}, 0xDB, "["},
        {Qt::Key_Up, {}, 0x26, "Num 8"},
        {Qt::Key_Menu, {}, 0x5D, ""},
        {Qt::Key_Control, {}, 0x11, "Ctrl"},
        // Navigation keys are named by their scan codes without the extended-key bit.
        {Qt::Key_PageUp, {}, 0x21, "Num 9"},
        {Qt::Key_Insert, {}, 0x2D, "Num 0"},
        {Qt::Key_Delete, {}, 0x2E, "Num Del"},
        {Qt::Key_Home, Qt::KeypadModifier, 0x24, "Num 7"},  // the pad without NumLock
        {Qt::Key_NumLock, {}, 0x90, "Pause"},
        // The number pad.
        {Qt::Key_0, Qt::KeypadModifier, 0x60, "Num 0"},
        {Qt::Key_Plus, Qt::KeypadModifier, 0x6B, "Num +"},
        {Qt::Key_Minus, Qt::KeypadModifier, 0x6D, "Num -"},
        {Qt::Key_Period, Qt::KeypadModifier, 0x6E, "Num Del"},
        {Qt::Key_Comma, Qt::KeypadModifier, 0x6E, "Num Del"},
        {Qt::Key_Slash, Qt::KeypadModifier, 0x6F, "/"},
        {Qt::Key_Enter, Qt::KeypadModifier, 0x0D, "Enter"},
        // Punctuation, also shifted.
        {Qt::Key_Equal, {}, 0xBB, "="},
        {Qt::Key_Plus, {}, 0xBB, "="},
        {Qt::Key_Colon, Qt::ShiftModifier, 0xBA, ";"},
        {Qt::Key_Backslash, {}, 0xDC, "\\"},
        {Qt::Key_Bar, Qt::ShiftModifier, 0xDC, "\\"},
        {Qt::Key_QuoteLeft, {}, 0xC0, "`"},
        {Qt::Key_Apostrophe, {}, 0xDE, "'"},
        {Qt::Key_VolumeUp, {}, 0, ""},  // no code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qv::VkFromQtKey(c.qtKey, c.mods), c.vk);
        EXPECT_EQ(qv::VkKeyName(c.vk), c.name);
    }
    // Every key that can be captured (it has a name) can be grabbed and pressed on X11.
    for (int vk = 1; vk < 0xFF; ++vk)
        if (!qv::VkKeyName(vk).isEmpty()) {
            // KeysymForVk answers 0 for a code it has no keysym for. A named key without one could
            // be chosen as a hot key but not grabbed, so a new name needs a keysym too.
            EXPECT_NE(qv::KeysymForVk(vk), 0u) << "vk " << vk;
        }
    struct Sym {
        int vk;
        unsigned long keysym;
    };
    // Letters map to the lower-case keysym, so 'A' gives XK_a. Function keys count on from F1, so
    // F1 + 23 is F24.
    const Sym syms[] = {{'A', XK_a},
                        {'0', XK_0},
                        {qv::kVkF1 + 23, XK_F24},
                        {0x63, XK_KP_3},
                        {0x6E, XK_KP_Decimal},
                        {qv::kVkPrior, XK_Prior},
                        {qv::kVkRShift, XK_Shift_R},
                        {0xBA, XK_semicolon},
                        {0xDE, XK_apostrophe}};
    for (const Sym& s : syms)
        EXPECT_EQ(qv::KeysymForVk(s.vk), s.keysym) << "vk " << s.vk;
    // Left and right variants give the same bit as the modifier itself, and a key that is no
    // modifier gives 0, so it adds nothing to a mask built with OR.
    EXPECT_EQ(qv::VkModifierBit(qv::kVkRControl), qv::kModCtrl);
    EXPECT_EQ(qv::VkModifierBit(qv::kVkLMenu), qv::kModAlt);
    EXPECT_EQ(qv::VkModifierBit('A'), 0);
}

// A code can have several rows when several Qt keys lead to it. KeyRowForVk returns one of them,
// the main row, which carries the name and keysym; the others only add a Qt key. Comparing
// addresses tells the two kinds apart.
TEST(KeyTable, EveryRowRoundTrips)
{
    for (const qv::KeyRow& row : qv::KeyTable()) {
        SCOPED_TRACE(testing::Message() << "vk " << row.vk << " qt " << std::hex << row.qtKey);
        const qv::KeyRow* own = qv::KeyRowForVk(row.vk);
        // Fatal, because the next check reads through the pointer.
        ASSERT_NE(own, nullptr);
        ASSERT_NE(own->name, nullptr);
        // Qt key -> code, through the capture box's and the drawn controls' lookup.
        if (row.qtKey) {
            EXPECT_EQ(qv::VkFromQtKey(row.qtKey, row.keypad ? Qt::KeypadModifier : Qt::NoModifier), row.vk);
            // Compared by address, so no two rows may share both Qt key and keypad flag: the
            // lookup returns a single row, and the other one would fail here.
            EXPECT_EQ(qv::KeyRowForQtKey(row.qtKey, row.keypad), &row);
        }
        if (own == &row) {
            // code -> name, keysym and Qt key, and the Qt key back to the code.
            EXPECT_EQ(qv::VkKeyName(row.vk), QString::fromUtf8(row.name));
            EXPECT_EQ(qv::KeysymForVk(row.vk), row.keysym);
            EXPECT_NE(row.keysym, 0u);
            EXPECT_EQ(qv::QtKeyForVk(row.vk), row.qtKey);
            // A main row may have no Qt key. There is then nothing to map back, and QtKeyForVk
            // must return 0 for it.
            if (row.qtKey) {
                EXPECT_EQ(qv::VkFromQtKey(qv::QtKeyForVk(row.vk), row.keypad ? Qt::KeypadModifier : Qt::NoModifier),
                          row.vk);
            }
        } else {
            // Another Qt key for a code: no keysym or name of its own.
            EXPECT_EQ(row.name, nullptr);
            EXPECT_EQ(row.keysym, 0u);
            // Without a Qt key such a row would hold nothing beyond its code.
            EXPECT_NE(row.qtKey, 0);
        }
    }
    EXPECT_EQ(qv::KeyRowForVk(0xFF), nullptr);
    EXPECT_EQ(qv::KeysymForVk(0), 0u);
}

// Reserved means Ctrl+Alt with F1 to F12. RecordingDesktop::RegisterHotKey asks the same function
// and answers kHotKeyClash for these.
TEST(ReservedHotKeys, CtrlAltWithF1ToF12Only)
{
    using namespace qv;
    struct Case {
        int vk;
        int mods;
        bool reserved;
    };
    // The rows sit on the edges of the range: F1 + 11 is F12 and still reserved, F1 + 12 is F13
    // and free. Adding Win changes nothing, while adding Shift frees the combination.
    const Case cases[] = {
        {kVkF1, kModCtrl | kModAlt, true},
        {kVkF1 + 11, kModCtrl | kModAlt, true},
        {kVkF1 + 4, kModCtrl | kModAlt | kModWin, true},
        {kVkF1 + 12, kModCtrl | kModAlt, false},
        {kVkF1 + 4, kModCtrl | kModAlt | kModShift, false},
        {kVkF1 + 4, kModCtrl, false},
        {kVkF1 + 4, kModAlt, false},
        {'Q', kModCtrl | kModAlt, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsReservedHotKey(c.vk, c.mods), c.reserved) << c.vk << " " << c.mods;
}

// Without a connection each query must return its empty answer: no window, an empty title, false,
// or no modifiers held. Registering gives kHotKeyInvalid rather than kHotKeyClash, as no other
// program is in the way.
TEST(X11DesktopWithoutDisplay, AnswersNoInsteadOfFailing)
{
    qv::X11Desktop desktop(QStringLiteral(":9999"));
    EXPECT_FALSE(desktop.IsConnected());
    EXPECT_EQ(desktop.ForegroundWindow(), 0u);
    EXPECT_EQ(desktop.WindowTitle(1), "");
    EXPECT_FALSE(desktop.ActivateWindow(1));
    EXPECT_EQ(desktop.RegisterHotKey('Q', 2, [] {}), qv::kHotKeyInvalid);
    // Returns nothing to compare; getting past this call is the check.
    desktop.KeyDown(0x11);
    EXPECT_EQ(desktop.HeldModifiers(), 0);
}

}  // namespace
