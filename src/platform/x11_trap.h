#pragma once
// What the source files of the X11 desktop share: the error trap every request of ours runs in
// (x11_desktop.cpp) and the lines that open a trapped call. Only those files include it, after
// their Qt headers (Xlib's macros clash with Qt names).
#include "platform/x11_desktop.h"

#include <X11/Xlib.h>

namespace qv {

// Puts our error handler in place while it lives (nested traps share the outermost); errors of
// our connection are recorded, others go to the handler it replaced.
class X11Desktop::Trap {
public:
    explicit Trap(X11Desktop* owner);
    // A round trip whatever was sent before: every event the server sent until now is queued.
    int RoundTrip();
    // Waits for the server to answer everything sent so far; the first error code, 0 for none.
    int Sync();
    ~Trap();

private:
    X11Desktop* m_owner;
};

}  // namespace qv

#define QV_TRAP_OR(value) \
    if (!m_dpy)           \
        return value;     \
    Trap trap(this)
