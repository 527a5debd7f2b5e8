#pragma once
// frmToolsNew "工具-新增": adds one tool. The category is preselected from the main window's
// tools panel (the category button right-clicked last, or the category of the selected tool);
// after a save it closes or stays for the next tool by MainNewAfterFlag, keeping the category and
// both check boxes.
#include "phrases_tools/tool_edit_window.h"

class frmToolsNew : public ToolEditWindow {
    Q_OBJECT
public:
    explicit frmToolsNew(const Services& services, QWidget* parent = nullptr);
    void ConfirmClick() override;

protected:
    void LoadOwn() override;
    void ClearForNext() override;
};
