#pragma once
// The menu form's file choosers (the Excel import's and those of backup and restore), shared with
// the commands that use them.
#include <QString>

#include "ui/common/services.h"
#include "ui/common/file_pickers.h"

class QWidget;

// A file chooser of the menu form: asks the program's file picker and remembers the name of the
// last file chosen (a cancel keeps it).
class FileChooser {
public:
    // The chosen file's full path, "" for a cancel or without a picker.
    QString Choose(qvui::FilePicker* picker, QWidget* owner, const qvui::FileDialogSetup& setup);
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& name) { m_fileName = name; }

private:
    QString m_fileName;
};
