// Module state of qv_custom_sort_logic: the hook told after each part of a save is committed.
#include "maintenance/custom_sort_logic.h"
#include "module_state.h"

namespace {

void Save(qvtest::StateSnapshot& s)
{
    s.keep(qvsort::g_sortSavePartEnded);
}

const bool registered = qvtest::RegisterModuleState("qv_custom_sort_logic", Save);

}  // namespace
