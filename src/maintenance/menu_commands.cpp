#include "maintenance/menu_commands.h"

#include "app/messages.h"
#include "app/numbered_error.h"

bool RefusedForGrade(MenuCommandContext& ctx)
{
    if (ctx.userGrade != 0)
        return false;
    ctx.messages.Message(NoRightText());
    return true;
}

bool RunTrapped(MenuCommandContext& ctx, const std::function<void()>& fn)
{
    try {
        fn();
        return true;
    } catch (const NumberedError& e) {
        ctx.messages.Message(FormatErrorMessage(e.number(), e.description()));
        return false;
    }
}

bool RunMenuCommand(const QString& item, MenuCommandContext& ctx)
{
    return RunListCommand(item, ctx) || RunCategoryCommand(item, ctx);
}
