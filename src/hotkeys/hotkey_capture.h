#pragma once
// The capture rules of a hot-key box: which text and codes a key-down or key-up leaves behind.
// Used by the hot-key control (RKHotKey) and by the capture boxes of the hot-key window.
#include <QString>

// Bits of the key event's shift state (as the capture rules read them).
enum CaptureShiftBits : int {
    kShiftBitShift = 1,
    kShiftBitCtrl = 2,
    kShiftBitAlt = 4
};

struct HotKeyCapture {
    QString text = QStringLiteral("无");  // what the box shows
    int keyCode = 0;                      // virtual-key code of the main key, 0 none
    int modKeyCode = 0;                   // 1 Alt, 2 Ctrl, 4 Shift
    bool windowsKeyHeld = false;

    enum class Result {
        Ignored,  // the context-menu key: nothing changes and no event is raised
        Taken,    // the combination changed; a registered hot key must be switched off
    };
    // A key-down with its virtual-key code and shift state (CaptureShiftBits).
    Result KeyDown(int vk, int shift);
    // A key-up: a box without a main key falls back to "无".
    void KeyUp(int vk);
};

// "Ctrl + Alt + Shift + F5" for a mask and a key (the prefixes in that order), "无" for no key.
QString HotKeyText(int vk, int modKeyCode);
