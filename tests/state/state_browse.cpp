// Module state of qv_browse: the search box's test hook.
#include "module_state.h"
#include "ui/browse/browse_panels.h"

namespace {

void Save(qvtest::StateSnapshot& s)
{
    s.keep(g_searchStarting);
}

const bool registered = qvtest::RegisterModuleState("qv_browse", Save);

}  // namespace
