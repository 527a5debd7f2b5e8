#pragma once
// What frmToolsNew and frmToolsEdit share on top of the data-window family: the edit area
// (tool_fields.h) and "确定" / "取消" under it. Each window adds its Load steps and its "确定".
#include "phrases_tools/tool_fields.h"
#include "ui/common/data_window.h"

class XPCmdButton;

class ToolEditWindow : public DataWindow {
    Q_OBJECT
public:
    ToolEditWindow(const Services& services, const QString& name);

    ToolFields& fields() const { return *m_fields; }
    XPCmdButton* btnConfirm() const { return m_btnConfirm; }
    XPCmdButton* btnCancel() const { return m_btnCancel; }

    // "确定".
    virtual void ConfirmClick() = 0;

protected:
    // The writer's save with the window's boxes; a refused check is shown. True when written.
    bool Save(ToolWriter writer, qint64 id);
    QWidget* MainTextBox() override;

private:
    ToolFields* m_fields;
    XPCmdButton* m_btnConfirm;
    XPCmdButton* m_btnCancel;
};
