// Module state of qv_chat: the paste target.
#include "chat/paste_sequence.h"
#include "module_state.h"

namespace {

void Save(qvtest::StateSnapshot& s)
{
    s.keep(g_TargetWindow);
    s.keep(g_TargetNeedsFocus);
    s.keep(g_OwnActivationPending);
    s.keep(g_TargetIdentity);
}

const bool registered = qvtest::RegisterModuleState("qv_chat", Save);

}  // namespace
