// Module state of qv_data: how long an open waits for another workstation's lock, the shared
// file's folder it was handed, the hooks between the parts of a count, of a read and of a write, and how much of a live file
// a backup copies in the kernel. With them the settings the tests of the layer's users list with (db_settings.h): a test's
// own settings end with the test.
#include "data/backup.h"
#include "data/database.h"
#include "data/own_connection.h"
#include "db_settings.h"
#include "module_state.h"

namespace {

void Save(qvtest::StateSnapshot& s)
{
    s.onRestore([saved = CurrentDbBusyTimeouts()] { SetDbBusyTimeouts(saved); });
    s.onRestore([saved = SharedDbFolder()] { SetSharedDbFolder(saved); });
    s.keep(qvtest::TheDbConfigHeld().live);
    s.keep(g_countAsidePartEnded);
    s.keep(g_rowsInPartsPartEnded);
    s.keep(g_ownWriteCommitted);
    s.keep(g_backupKernelCopyLimit);
    s.keep(g_backupSync);
    s.keep(g_backupPartMs);
    s.onRestore([] { qvtest::TheDbConfigHeld().own.reset(); });
}

const bool registered = qvtest::RegisterModuleState("qv_data", Save);

}  // namespace
