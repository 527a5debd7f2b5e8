#pragma once
// The paste target the program remembers (chat/paste_sequence.h), taken when this is made and put
// back by PutBack: a test that makes a gesture again starts the new try from what the program
// remembered before the first.
#include "chat/paste_sequence.h"

namespace qvtest {

struct RememberedPasteTarget {
    qv::WindowId window = g_TargetWindow;
    bool needsFocus = g_TargetNeedsFocus;
    qv::WindowIdentity identity = g_TargetIdentity;

    void PutBack() const
    {
        g_TargetWindow = window;
        g_TargetNeedsFocus = needsFocus;
        g_TargetIdentity = identity;
    }
};

}  // namespace qvtest
