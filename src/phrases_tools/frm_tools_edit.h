#pragma once
// frmToolsEdit "工具-编辑": changes the tool the main window's tools list, its query list or the
// quick-search bar names ("L" and the id). Opened from the bar it is "工具-底部查询-编辑" above the
// bar, with the main window and the bar disabled until it closes.
#include "phrases_tools/tool_edit_window.h"

class frmToolsEdit : public ToolEditWindow {
    Q_OBJECT
public:
    explicit frmToolsEdit(const Services& services, QWidget* parent = nullptr);
    void ConfirmClick() override;

protected:
    void LoadOwn() override;
};
