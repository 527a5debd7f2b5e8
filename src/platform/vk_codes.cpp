#include "platform/vk_codes.h"

#include "platform/desktop.h"

namespace qv {

int VkFromQtKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return kVkNumpad0 + (key - Qt::Key_0);
        switch (key) {
        case Qt::Key_Asterisk: return kVkMultiply;
        case Qt::Key_Plus: return kVkAdd;
        case Qt::Key_Minus: return kVkSubtract;
        case Qt::Key_Period:
        case Qt::Key_Comma: return kVkDecimal;
        case Qt::Key_Slash: return kVkDivide;
        default: break;
        }
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return kVkA + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return 0x30 + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return kVkF1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return kVkBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return kVkTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kVkReturn;
    case Qt::Key_Shift: return kVkShift;
    case Qt::Key_Control: return kVkControl;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return kVkMenu;
    case Qt::Key_Pause: return kVkPause;
    case Qt::Key_CapsLock: return kVkCapital;
    case Qt::Key_Escape: return kVkEscape;
    case Qt::Key_Space: return kVkSpace;
    case Qt::Key_PageUp: return kVkPrior;
    case Qt::Key_PageDown: return kVkNext;
    case Qt::Key_End: return kVkEnd;
    case Qt::Key_Home: return kVkHome;
    case Qt::Key_Left: return kVkLeft;
    case Qt::Key_Up: return kVkUp;
    case Qt::Key_Right: return kVkRight;
    case Qt::Key_Down: return kVkDown;
    case Qt::Key_Print: return kVkSnapshot;
    case Qt::Key_Insert: return kVkInsert;
    case Qt::Key_Delete: return kVkDelete;
    case Qt::Key_Meta:
    case Qt::Key_Super_L: return kVkLWin;
    case Qt::Key_Super_R: return kVkRWin;
    case Qt::Key_Menu: return kVkApps;
    case Qt::Key_NumLock: return kVkNumLock;
    case Qt::Key_ScrollLock: return kVkScroll;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 0xBA;
    case Qt::Key_Equal: return 0xBB;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 0xBC;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 0xBD;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 0xBE;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 0xBF;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 0xC0;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 0xDC;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 0xDE;
    // Shifted digits arrive as their symbols.
    case Qt::Key_Exclam: return 0x31;
    case Qt::Key_At: return 0x32;
    case Qt::Key_NumberSign: return 0x33;
    case Qt::Key_Dollar: return 0x34;
    case Qt::Key_Percent: return 0x35;
    case Qt::Key_AsciiCircum: return 0x36;
    case Qt::Key_Ampersand: return 0x37;
    case Qt::Key_Asterisk: return 0x38;
    case Qt::Key_ParenLeft: return 0x39;
    case Qt::Key_ParenRight: return 0x30;
    case Qt::Key_Plus: return 0xBB;
    default: return 0;
    }
}

QString VkKeyName(int vk)
{
    if (vk >= kVkA && vk <= 0x5A)
        return QString(QChar(vk));
    if (vk >= 0x30 && vk <= 0x39)
        return QString(QChar(vk));
    if (vk >= kVkF1 && vk <= kVkF24)
        return QStringLiteral("F") + QString::number(vk - kVkF1 + 1);
    if (vk >= kVkNumpad0 && vk <= kVkNumpad0 + 9)
        return QStringLiteral("Num ") + QString::number(vk - kVkNumpad0);
    switch (vk) {
    case kVkBack: return QStringLiteral("Backspace");
    case kVkTab: return QStringLiteral("Tab");
    case kVkReturn: return QStringLiteral("Enter");
    case kVkShift:
    case kVkLShift: return QStringLiteral("Shift");
    case kVkRShift: return QStringLiteral("Right Shift");
    case kVkControl:
    case kVkLControl:
    case kVkRControl: return QStringLiteral("Ctrl");
    case kVkMenu:
    case kVkLMenu:
    case kVkRMenu: return QStringLiteral("Alt");
    case kVkPause:
    case kVkNumLock: return QStringLiteral("Pause");
    case kVkCapital: return QStringLiteral("Caps Lock");
    case kVkEscape: return QStringLiteral("Esc");
    case kVkSpace: return QStringLiteral("Space");
    // Without the extended-key bit the navigation keys share the keypad's scan codes.
    case kVkPrior: return QStringLiteral("Num 9");
    case kVkNext: return QStringLiteral("Num 3");
    case kVkEnd: return QStringLiteral("Num 1");
    case kVkHome: return QStringLiteral("Num 7");
    case kVkLeft: return QStringLiteral("Num 4");
    case kVkUp: return QStringLiteral("Num 8");
    case kVkRight: return QStringLiteral("Num 6");
    case kVkDown: return QStringLiteral("Num 2");
    case kVkInsert: return QStringLiteral("Num 0");
    case kVkDelete: return QStringLiteral("Num Del");
    case kVkSnapshot: return QStringLiteral("Sys Req");
    case kVkLWin:
    case kVkRWin:
    case kVkApps: return QString();
    case kVkMultiply: return QStringLiteral("Num *");
    case kVkAdd: return QStringLiteral("Num +");
    case kVkSubtract: return QStringLiteral("Num -");
    case kVkDecimal: return QStringLiteral("Num Del");
    case kVkDivide: return QStringLiteral("/");
    case kVkScroll: return QStringLiteral("Scroll Lock");
    case 0xBA: return QStringLiteral(";");
    case 0xBB: return QStringLiteral("=");
    case 0xBC: return QStringLiteral(",");
    case 0xBD: return QStringLiteral("-");
    case 0xBE: return QStringLiteral(".");
    case 0xBF: return QStringLiteral("/");
    case 0xC0: return QStringLiteral("`");
    case 0xDB: return QStringLiteral("[");
    case 0xDC: return QStringLiteral("\\");
    case 0xDD: return QStringLiteral("]");
    case 0xDE: return QStringLiteral("'");
    default: return QString();
    }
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
