// Module state of qv_main: the main window's load turns off Qt's quit when the last window closes.
#include <QGuiApplication>

#include "module_state.h"

namespace {

void Save(qvtest::StateSnapshot& s)
{
    s.onRestore([quit = QGuiApplication::quitOnLastWindowClosed()] { QGuiApplication::setQuitOnLastWindowClosed(quit); });
}

const bool registered = qvtest::RegisterModuleState("qv_main", Save);

}  // namespace
