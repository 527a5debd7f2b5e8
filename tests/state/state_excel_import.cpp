// Module state of qv_excel_import: the hook told once a worksheet's stored names are read.
#include "maintenance/excel_import_rows.h"
#include "module_state.h"

namespace {

void Save(qvtest::StateSnapshot& s)
{
    s.keep(g_importNamesRead);
}

const bool registered = qvtest::RegisterModuleState("qv_excel_import", Save);

}  // namespace
