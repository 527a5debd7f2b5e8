/*
 * Routes message boxes and program end through two process-wide handlers. While a handler is
 * empty, as at first or after an empty function is set, stderr or std::exit takes its place.
 */
#include "app/system_hooks.h"

#include <cstdio>
#include <cstdlib>

namespace {
SystemMessageHandler g_messageHandler;
EndProgramHandler g_endHandler;
}  // namespace

void SetSystemMessageHandler(SystemMessageHandler handler)
{
    g_messageHandler = std::move(handler);
}
void SetEndProgramHandler(EndProgramHandler handler)
{
    g_endHandler = std::move(handler);
}

void ShowSystemMessage(const QString& text, const QString& caption, SystemIcon icon)
{
    if (g_messageHandler) {
        g_messageHandler(text, caption, icon);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
}

void EndProgram(int code)
{
    if (g_endHandler) {
        g_endHandler(code);
        return;
    }
    // std::exit destroys static objects but not the locals of the calling functions.
    std::exit(code);
}
