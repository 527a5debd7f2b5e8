// Module state of qv_browse: the hooks of later subsystems and the menu states.
#include "module_state.h"
#include "ui/browse/browse_panels.h"

namespace {

void Save(qvtest::StateSnapshot& s)
{
    s.keep(BrowsePanelHooks());
    s.keep(BrowseMenuStates());
}

const bool registered = qvtest::RegisterModuleState("qv_browse", Save);

} // namespace
