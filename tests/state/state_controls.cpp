// Module state of qv_controls: where the drawn button reads the pointer position.
#include "controls/xbutton.h"
#include "module_state.h"

namespace {

void Save(qvtest::StateSnapshot& s)
{
    // It cannot be read back: every test starts and ends with the default (the real pointer).
    s.onRestore([] { XButton::SetCursorSource({}); });
}

const bool registered = qvtest::RegisterModuleState("qv_controls", Save);

}  // namespace
