// Module state of qv_app: the g_ variables, the message and system handlers, the program folder,
// the waiting heap release.
#include "app/globals.h"
#include "app/heap_release.h"
#include "app/messages.h"
#include "app/paths.h"
#include "app/system_hooks.h"
#include "module_state.h"

namespace {

void Save(qvtest::StateSnapshot& s)
{
    s.keep(g_IniPath);
    s.keep(g_CurrentVersion);
    s.keep(g_AppVersion);
    s.keep(g_OsVersion);
    s.keep(g_ExcelVersion);
    s.keep(g_HomePageUrl);
    s.keep(g_FeedbackUrl);
    s.keep(g_UserName);
    s.keep(g_UserGrade);
    s.keep(g_MaxPicMB);
    s.keep(g_MaxFileMB);
    s.keep(g_UpdateFlag);
    s.keep(g_NewestVersion);
    s.keep(g_ChatWindowTable);
    s.keep(g_MessageText);
    s.keep(g_MessageTitle);
    s.keep(g_ConfirmText);
    s.keep(g_ConfirmAnswer);

    s.onRestore([saved = CurrentMessageHandlers()] { SetMessageHandlers(saved); });
    // These handlers cannot be read back: every test starts and ends with the defaults.
    s.onRestore([] {
        SetSystemMessageHandler({});
        SetEndProgramHandler({});
    });
    s.onRestore([saved = ProgramFolder()] { SetProgramFolder(saved); });
    // A release a test asked for is not left to fire during the next one.
    s.onRestore([] { CancelHeapRelease(); });
    // settings_file.cpp's reading for an IniReadBatch lives only as long as the batch (a scoped
    // object): it is empty between tests.
}

const bool registered = qvtest::RegisterModuleState("qv_app", Save);

}  // namespace
