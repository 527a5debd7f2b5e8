/*
 * Hands all callers one shared, mutable table of hooks.
 */
#include "ui/main/main_plugins.h"

MainWindowPlugins& MainPlugins()
{
    // Built on the first call, so even static initialisers can install hooks.
    static MainWindowPlugins plugins;
    return plugins;
}
