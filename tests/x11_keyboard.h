#pragma once
// The user at the keyboard in X11 tests: another X client that presses keys through XTest, so
// the keys reach the program the way a user's do (grabs, focus and held modifiers included).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace qvtest {

class XTestKeyboard {
public:
    XTestKeyboard() : d(XOpenDisplay(nullptr)) {}
    ~XTestKeyboard()
    {
        if (d)
            XCloseDisplay(d);
    }
    XTestKeyboard(const XTestKeyboard&) = delete;
    XTestKeyboard& operator=(const XTestKeyboard&) = delete;

    void Key(KeySym sym, bool down)
    {
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), down, CurrentTime);
        XSync(d, False);
    }
    void Tap(KeySym sym)
    {
        Key(sym, true);
        Key(sym, false);
    }
    // The modifier and button state the server has now.
    unsigned State()
    {
        Window r, c;
        int x, y, wx, wy;
        unsigned mask = 0;
        XQueryPointer(d, DefaultRootWindow(d), &r, &c, &x, &y, &wx, &wy, &mask);
        return mask;
    }
    Display* d;
};

}  // namespace qvtest
