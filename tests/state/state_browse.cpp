// Module state of qv_browse_logic: the main views and the selection.
#include "module_state.h"
#include "ui/browse/main_views.h"
#include "ui/browse/selection.h"

namespace {

void Save(qvtest::StateSnapshot& s)
{
    s.keep(MainViews());
    s.keep(MainSelection());
}

const bool registered = qvtest::RegisterModuleState("qv_browse_logic", Save);

} // namespace
