#pragma once
// frmFileView "文件-查看": one stored document, read-only: its name, its extension as stored (empty
// when it has none), its description and its category. "复制文件" writes the document into the
// folder "file" once (a copy holding its bytes is reused) and puts that file on the clipboard as
// a file copy, with the extension the window shows; the window stays open. It writes nothing to
// the database.
#include "private_files/file_fields.h"
#include "ui/common/data_window.h"

class frmFileView : public DataWindow {
    Q_OBJECT
public:
    explicit frmFileView(const Services& services, QWidget* parent = nullptr);

    FileFields& fields() const { return *m_fields; }
    XPCmdButton* btnCopyFile() const { return m_btnCopyFile; }

    void btnCopyFile_Click();

protected:
    void LoadOwn() override;

private:
    FileFields* m_fields;
    XPCmdButton* m_btnCopyFile;
};
