// Module state of qv_catalogue: the program's catalogue (with a read it started ahead), forgotten
// after each test so that no test sees the tables another test read.
#include "catalogue/catalogue.h"
#include "module_state.h"

namespace {

void Save(qvtest::StateSnapshot& s)
{
    s.keep(g_catalogueReadPartEnded);
    s.keep(g_cataloguePatchMade);
    s.onRestore([] { TheCatalogue().Reset(); });
}

const bool registered = qvtest::RegisterModuleState("qv_catalogue", Save);

}  // namespace
