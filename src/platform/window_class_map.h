#pragma once
// Messengers on this desktop do not carry the window classes the chat-window table knows: their
// X11 class (WM_CLASS) is the program's own name, or its .exe name when it runs under Wine.
// This one table translates them. A class that is not in it passes through unchanged.
#include <QString>

namespace qv {

struct WindowClassTranslation {
    const char* x11Class;    // WM_CLASS res_class or res_name, compared without regard to case
    const char* tableClass;  // the class name the chat-window table uses
};

// The table itself, ending with {nullptr, nullptr}.
const WindowClassTranslation* WindowClassTranslations();

// The table's class for WM_CLASS (res_class is tried first, then res_name); res_class unchanged
// when neither is in the table.
QString TranslateWindowClass(const QString& resClass, const QString& resName = QString());

}  // namespace qv
