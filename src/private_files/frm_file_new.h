#pragma once
// frmFileNew "文件-新增": adds one stored document (a file chosen from disk, its name, extension,
// description and category). The category is preselected from the main window's selection: by
// g_FileNewFrom CategoryBar the category button last clicked, otherwise the selected document's category,
// or else that button's. "确定" stores the document whole and adds its row to the main file list.
#include "private_files/file_edit_window.h"

class frmFileNew : public FileEditWindow {
    Q_OBJECT
public:
    explicit frmFileNew(const Services& services);
    void ConfirmClick();

protected:
    void LoadOwn() override;
    void ClearForNext() override;
};
