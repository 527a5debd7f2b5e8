#include "platform/desktop.h"

#include "platform/recording_desktop.h"

namespace qv {

namespace {
Desktop* g_desktop = nullptr;

Desktop& DefaultDesktop()
{
    static RecordingDesktop quiet;
    quiet.log.clear();  // nobody reads it; keep it from growing
    return quiet;
}
}  // namespace

Desktop& CurrentDesktop() { return g_desktop ? *g_desktop : DefaultDesktop(); }

void SetCurrentDesktop(Desktop* desktop) { g_desktop = desktop; }

}  // namespace qv
