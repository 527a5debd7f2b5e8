#include "ui/main/main_hooks.h"

#include "ui/browse/list_model.h"
#include "ui/common/header_hook.h"
#include "ui/main/frm_main.h"

namespace {
const char* const kHookedLists[] = {"lvQuery", "lvSimple", "lvTools"};
}

void MainListHeaderHooks::Hook(frmMain& window)
{
    for (const char* name : kHookedLists)
        HookListViewHeader(window.List(QString::fromLatin1(name)));
}

void MainListHeaderHooks::Unhook(frmMain& window)
{
    for (const char* name : kHookedLists)
        UnhookListViewHeader(window.List(QString::fromLatin1(name)));
}
