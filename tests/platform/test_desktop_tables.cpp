// The desktop layer's tables: WM_CLASS to chat-window classes, and virtual-key codes.
#include <gtest/gtest.h>

#include "platform/key_table.h"
#include "platform/vk_codes.h"
#include "platform/window_class_map.h"
#include "platform/x11_desktop.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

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
    const QStringList known{"TXGuiFoundation", "WeChatMainWndForPC", "WeWorkWindow",
                            "StandardFrame", "StandardFrame_DingTalk", "BaseGui"};
    for (const auto* t = qv::WindowClassTranslations(); t->x11Class; ++t)
        EXPECT_TRUE(known.contains(t->tableClass)) << t->x11Class;
}

TEST(VirtualKeys, QtKeysMapToCodesThatHaveNamesAndKeys)
{
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers mods;
        int vk;
        const char* name;
    };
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qv::VkFromQtKey(c.qtKey, c.mods), c.vk);
        EXPECT_EQ(qv::VkKeyName(c.vk), c.name);
    }
    // Every key that can be captured (it has a name) can be grabbed and pressed on X11.
    for (int vk = 1; vk < 0xFF; ++vk)
        if (!qv::VkKeyName(vk).isEmpty())
            EXPECT_NE(qv::KeysymForVk(vk), 0u) << "vk " << vk;
    EXPECT_EQ(qv::VkModifierBit(qv::kVkRControl), qv::kModCtrl);
    EXPECT_EQ(qv::VkModifierBit(qv::kVkLMenu), qv::kModAlt);
    EXPECT_EQ(qv::VkModifierBit('A'), 0);
}

TEST(X11DesktopWithoutDisplay, AnswersNoInsteadOfFailing)
{
    qv::X11Desktop desktop(QStringLiteral(":9999"));
    EXPECT_FALSE(desktop.IsConnected());
    EXPECT_EQ(desktop.ForegroundWindow(), 0u);
    EXPECT_EQ(desktop.WindowTitle(1), "");
    EXPECT_FALSE(desktop.ActivateWindow(1));
    EXPECT_EQ(desktop.RegisterHotKey('Q', 2, [] {}), qv::kHotKeyInvalid);
    desktop.KeyDown(0x11);
    EXPECT_EQ(desktop.HeldModifiers(), 0);
}

}  // namespace
