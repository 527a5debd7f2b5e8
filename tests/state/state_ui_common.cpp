// Module state of qv_ui_common: the confirmation box's caption, the boxes' sound player, the main
// window's topmost check and the folder picker.
#include "module_state.h"
#include "ui/common/message_boxes.h"
#include "ui/common/window_utils.h"

namespace {

void Save(qvtest::StateSnapshot& s)
{
    s.keep(g_ConfirmTitle);
    s.onRestore([saved = &qvui::CurrentBoxSoundPlayer()] { qvui::SetBoxSoundPlayer(saved); });
    // These cannot be read back: every test starts and ends with the defaults.
    s.onRestore([] {
        qvui::SetMainWindowTopCheck({});
        SetFolderPicker({});
    });
}

const bool registered = qvtest::RegisterModuleState("qv_ui_common", Save);

} // namespace
