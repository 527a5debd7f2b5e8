#pragma once
// What the stored-file New and Edit windows share on top of the data-window family: the edit area
// (file_fields.h) and "确定" up to the written row: the writer's checks and save (file_logic.h),
// with the buttons and the close off while a chosen document is read and stored and on again on
// every path, also after an error or a file that cannot be read.
#include "private_files/file_fields.h"
#include "ui/common/data_window.h"

class FileEditWindow : public DataWindow {
    Q_OBJECT
public:
    FileEditWindow(const Services& services, const QString& name, FileWindowKind kind);

    FileFields& fields() const { return *m_fields; }

protected:
    // The writer's save of row `id` (0 for an add) with the window's boxes; a refused check shows
    // its message and moves the focus, a file that cannot be read or changed its size since the
    // choice shows why, an error is reported. True when the row was written.
    bool Save(FileWriter writer, qint64 id, const FileCopyName& loaded);
    QWidget* MainTextBox() override;

private:
    FileFields* m_fields;
};
