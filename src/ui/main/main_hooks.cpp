#include "ui/main/main_hooks.h"

#include "ui/browse/list_model.h"
#include "ui/common/header_hook.h"

namespace {
const char* const kHookedLists[] = {"lvQuery", "lvSimple", "lvTools"};
}

void MainListHeaderHooks::Hook(MainHost& window)
{
    for (const char* name : kHookedLists)
        HookListViewHeader(window.List(QString::fromLatin1(name)));
}

void MainListHeaderHooks::Unhook(MainHost& window)
{
    for (const char* name : kHookedLists)
        UnhookListViewHeader(window.List(QString::fromLatin1(name)));
}
