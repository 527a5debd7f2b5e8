// Module state of qv_data: how long an open waits for another workstation's lock, and the shared
// file's folder it was handed.
#include "data/database.h"
#include "module_state.h"

namespace {

void Save(qvtest::StateSnapshot& s)
{
    s.onRestore([saved = CurrentDbBusyTimeouts()] { SetDbBusyTimeouts(saved); });
    s.onRestore([saved = SharedDbFolder()] { SetSharedDbFolder(saved); });
}

const bool registered = qvtest::RegisterModuleState("qv_data", Save);

}  // namespace
