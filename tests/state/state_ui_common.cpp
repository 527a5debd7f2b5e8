// Module state of qv_ui_common: the confirmation box's caption.
#include "module_state.h"
#include "ui/common/message_boxes.h"

namespace {

void Save(qvtest::StateSnapshot& s)
{
    s.keep(g_ConfirmTitle);
}

const bool registered = qvtest::RegisterModuleState("qv_ui_common", Save);

}  // namespace
