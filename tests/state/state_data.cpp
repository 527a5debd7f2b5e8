// Module state of qv_data: the pinyin table g_PYLib. The variable owns its table (the main window
// creates and deletes it), so a table a test leaves behind is deleted.
#include "data/pylib.h"
#include "module_state.h"

namespace {

void Save(qvtest::StateSnapshot& s)
{
    s.onRestore([saved = g_PYLib] {
        if (g_PYLib != saved) {
            delete g_PYLib;
            g_PYLib = saved;
        }
    });
}

const bool registered = qvtest::RegisterModuleState("qv_data", Save);

} // namespace
