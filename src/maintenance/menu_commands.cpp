/*
 * Dispatches menu items and gives the commands a shared grade check and error trap.
 */
#include "maintenance/menu_commands.h"

#include "app/messages.h"

bool RefusedForGrade(MenuCommandContext& ctx)
{
    if (ctx.userGrade != 0)
        return false;
    ctx.messages.Message(NoRightText());
    return true;
}

bool RunTrapped(MenuCommandContext& ctx, const std::function<void()>& fn)
{
    return RunReportingErrors(fn, [&ctx](const QString& text) { ctx.messages.Message(text); });
}

bool RunMenuCommand(const QString& item, MenuCommandContext& ctx)
{
    // The category commands get only what RunListCommand declines, including panel items with an
    // unmatched suffix.
    return RunListCommand(item, ctx) || RunCategoryCommand(item, ctx);
}
