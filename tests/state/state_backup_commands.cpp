// Module state of qv_backup_commands: the hook told as a compaction goes on.
#include "maintenance/frm_compact.h"
#include "module_state.h"

namespace {

void Save(qvtest::StateSnapshot& s)
{
    s.keep(g_compactionProgressed);
}

const bool registered = qvtest::RegisterModuleState("qv_backup_commands", Save);

}  // namespace
