/*
 * Takes one snapshot of the boxes, hands it to the shared save routine, and turns a refused check
 * or an unwritten document into a message and false.
 */
#include "private_files/file_edit_window.h"

#include "app/globals.h"
#include "ui/common/limited_edit.h"

FileEditWindow::FileEditWindow(const Services& services, const QString& name, FileWindowKind kind)
    : DataWindow(services, name), m_fields(new FileFields(this, kind))
{
}

QWidget* FileEditWindow::MainTextBox()
{
    return m_fields->txtName();
}

bool FileEditWindow::Save(FileWriter writer, qint64 id, const FileCopyName& loaded)
{
    const FileForm form = m_fields->Form();
    FileSave saved;
    auto write = [&] {
        saved = SaveFile(writer, form, id, loaded, Pinyin(), nullptr, services().views);
    };
    // An empty path means no document to read, so the plain guard is enough. A false from either
    // guard returns before `saved` is examined.
    if (!(form.path.isEmpty() ? RunGuarded(write) : RunBusy(write)))
        return false;
    if (!saved.check.ok) {
        m_fields->ShowCheck(saved.check);
        return false;
    }
    if (!saved.written()) {
        Message(FileReadMessage(writer, saved.read, g_MaxFileMB));
        return false;
    }
    return true;
}
