/*
 * Looks up the main window's lists by name and hooks or unhooks the header of each.
 */
#include "ui/main/main_hooks.h"

#include "ui/browse/list_view.h"
#include "ui/browse/main_browse_views.h"
#include "ui/common/header_hook.h"

namespace {
// Hook and Unhook both walk this table, so a name added here stays paired.
const char* const kHookedLists[] = {"lvQuery", "lvSimple", "lvTools"};
}

void MainListHeaderHooks::Hook(MainHost& window)
{
    for (const char* name : kHookedLists)
        HookListViewHeader(MainList(window, QString::fromLatin1(name)));
}

void MainListHeaderHooks::Unhook(MainHost& window)
{
    for (const char* name : kHookedLists)
        UnhookListViewHeader(MainList(window, QString::fromLatin1(name)));
}
