/*
 * Turns key-downs and key-ups into a capture box's text, key code and modifier mask. KeyDown
 * rebuilds the text from nothing on each press it takes, and KeyUp drops a combination that got no
 * main key. HotKeyText builds the same form of text from codes alone.
 */
#include "hotkeys/hotkey_capture.h"

#include "platform/vk_codes.h"

namespace {
QString MainKeyName(int vk)
{
    switch (vk) {
    case qv::kVkPrior: return QStringLiteral("Page Up");
    case qv::kVkNext: return QStringLiteral("Page Down");
    case qv::kVkEnd: return QStringLiteral("End");
    case qv::kVkHome: return QStringLiteral("Home");
    case qv::kVkInsert: return QStringLiteral("Insert");
    default: return qv::VkKeyName(vk);
    }
}
}  // namespace

HotKeyCapture::Result HotKeyCapture::KeyDown(int vk, int shift)
{
    if (vk == qv::kVkApps)
        return Result::Ignored;
    if (vk == qv::kVkLWin)
        windowsKeyHeld = true;
    // While the Windows key is held, the mask keeps the bits of earlier presses.
    if (!windowsKeyHeld)
        modKeyCode = 0;
    QString t;
    // The event's bits and the mask differ: Ctrl+Shift arrives as 3 and is stored as 6.
    if (shift & kShiftBitCtrl) {
        t += QStringLiteral("Ctrl + ");
        modKeyCode |= 2;
    }
    if (shift & kShiftBitAlt) {
        t += QStringLiteral("Alt + ");
        modKeyCode |= 1;
    }
    if (shift & kShiftBitShift) {
        t += QStringLiteral("Shift + ");
        modKeyCode |= 4;
    }
    if (vk == qv::kVkShift || vk == qv::kVkControl || vk == qv::kVkMenu || vk == qv::kVkLWin) {
        keyCode = 0;
    } else if (vk == qv::kVkBack || vk == qv::kVkDelete) {
        keyCode = 0;
    } else {
        t += MainKeyName(vk);
        keyCode = vk;
    }
    text = t;
    return Result::Taken;
}

void HotKeyCapture::KeyUp(int vk)
{
    if (vk == qv::kVkLWin)
        windowsKeyHeld = false;
    // After Ctrl+F5 the key code is set, so releasing the keys keeps the combination.
    if (keyCode == 0) {
        text = QStringLiteral("无");
        modKeyCode = 0;
    }
}

QString HotKeyText(int vk, int modKeyCode)
{
    if (vk == 0)
        return QStringLiteral("无");
    QString t;
    if (modKeyCode & 2)
        t += QStringLiteral("Ctrl + ");
    if (modKeyCode & 1)
        t += QStringLiteral("Alt + ");
    if (modKeyCode & 4)
        t += QStringLiteral("Shift + ");
    return t + MainKeyName(vk);
}
