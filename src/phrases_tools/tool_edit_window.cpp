/*
 * Places the shared tool edit area and the two buttons below it in one window, and turns a press
 * of the first into the subclass's ConfirmClick, which can call Save to run the checks and the
 * write.
 */
#include "phrases_tools/tool_edit_window.h"

#include "controls/xp_cmd_button.h"
#include "ui/common/limited_edit.h"
#include "ui/common/twips_controls.h"

namespace {

constexpr QRect kEditFrame1(120, 450, 5400, 3420);
constexpr QRect kEditBtnConfirm(3000, 4020, 1150, 330);
constexpr QRect kEditBtnCancel(4320, 4020, 1150, 330);

}  // namespace

// The window's name picks the edit area's kind: any name other than "frmToolsNew" gives Edit.
ToolEditWindow::ToolEditWindow(const Services& services, const QString& name)
    : DataWindow(services, name),
      m_fields(new ToolFields(this, name == QLatin1String("frmToolsNew") ? ToolWindowKind::New : ToolWindowKind::Edit,
                              kEditFrame1)),
      m_btnConfirm(qvui::NewButton(this, "btnConfirm", QStringLiteral("确定"), kEditBtnConfirm)),
      m_btnCancel(qvui::NewButton(this, "btnCancel", QStringLiteral("取消"), kEditBtnCancel))
{
    OnClick(m_btnConfirm, [this] { ConfirmClick(); });
}

QWidget* ToolEditWindow::MainTextBox()
{
    return m_fields->txtName();
}

bool ToolEditWindow::Save(ToolWriter writer, qint64 id)
{
    // These windows keep no list of their own, hence the null.
    const ToolSave saved = SaveTool(writer, m_fields->Form(), id, Pinyin(), nullptr, services().views);
    if (!saved.check.ok) {
        m_fields->ShowCheck(saved.check);
        return false;
    }
    return true;
}
