// Module state of qv_main: the main window's plug-in points.
#include "module_state.h"
#include "ui/main/main_plugins.h"

namespace {

void Save(qvtest::StateSnapshot& s)
{
    s.keep(MainPlugins());
}

const bool registered = qvtest::RegisterModuleState("qv_main", Save);

} // namespace
