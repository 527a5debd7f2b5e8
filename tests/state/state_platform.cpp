// Module state of qv_platform: the installed desktop. Every test program that links the desktop
// seam starts with a RecordingDesktop installed, so no test reaches the real desktop by accident;
// after each test the recording desktop is as it was before it (no windows, no hot keys, empty
// log) and installed again.
#include "module_state.h"
#include "platform/desktop.h"
#include "platform/recording_desktop.h"

namespace {

qv::RecordingDesktop& TestDesktop()
{
    static qv::RecordingDesktop desktop;
    return desktop;
}

void Save(qvtest::StateSnapshot& s)
{
    s.keep(TestDesktop());
    s.onRestore([saved = &qv::CurrentDesktop()] { qv::SetCurrentDesktop(saved); });
}

bool InstallAndRegister()
{
    qv::SetCurrentDesktop(&TestDesktop());
    return qvtest::RegisterModuleState("qv_platform", Save);
}

const bool registered = InstallAndRegister();

} // namespace
