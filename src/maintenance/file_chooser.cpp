/*
 * Passes a file choice to the picker and remembers the last non-empty answer as the name.
 */
#include "maintenance/file_chooser.h"

QString FileChooser::Choose(qvui::FilePicker* picker, QWidget* owner, const qvui::FileDialogSetup& setup)
{
    if (!picker)
        return {};
    const QString chosen = picker->ChooseFileAs(owner, setup);
    if (!chosen.isEmpty())
        m_fileName = chosen;
    return chosen;
}
