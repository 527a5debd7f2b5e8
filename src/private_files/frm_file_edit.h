#pragma once
// frmFileEdit "文件-编辑": changes the stored document the main window's file list, its query
// list or the quick-search bar names (by g_PanelItemOpenFrom); from the bar it opens in bar mode
// ("文件-底部查询-编辑", above the bar, the main window and the bar disabled). "确定" saves the
// name, description and category, and the document only when another file was chosen (after
// "清除" one must be), rewrites the document's rows in the lists that show it, deletes the copy
// named as the document was loaded and closes.
#include "private_files/file_edit_window.h"

class frmFileEdit : public FileEditWindow {
    Q_OBJECT
public:
    explicit frmFileEdit(const Services& services);
    void ConfirmClick();
    // The name of the loaded document's copy.
    const FileCopyName& LoadedCopy() const { return m_loaded; }

protected:
    void LoadOwn() override;

private:
    FileCopyName m_loaded;
};
