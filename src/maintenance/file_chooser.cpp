#include "maintenance/file_chooser.h"

#include "ui/common/window_utils.h"

QString FileChooser::Choose(qvui::FilePicker* picker, QWidget* owner, const QString& title, const QString& filter)
{
    if (!picker)
        return {};
    const QString chosen = picker->ChooseFile(owner, title, filter);
    if (!chosen.isEmpty())
        m_fileName = chosen;
    return chosen;
}
