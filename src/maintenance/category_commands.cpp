#include "maintenance/menu_commands.h"

bool RunCategoryCommand(const QString& item, MenuCommandContext& ctx)
{
    (void)item;
    (void)ctx;
    return false;
}

QString getBigId(const QString& smallCategoryId)
{
    (void)smallCategoryId;
    return {};
}
