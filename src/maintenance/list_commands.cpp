#include "maintenance/menu_commands.h"

bool RunListCommand(const QString& item, MenuCommandContext& ctx)
{
    (void)item;
    (void)ctx;
    return false;
}
