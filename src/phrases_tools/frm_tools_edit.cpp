/*
 * Loads the tool named by the window's item id into the shared edit area and, on confirm, finishes
 * only when Save accepts it.
 */
#include "phrases_tools/frm_tools_edit.h"

frmToolsEdit::frmToolsEdit(const Services& services, QWidget* parent)
    : ToolEditWindow(services, QStringLiteral("frmToolsEdit"))
{
    // The flags are passed again because setParent with the parent alone would clear them and
    // embed the window.
    if (parent)
        setParent(parent, windowFlags());
}

void frmToolsEdit::LoadOwn()
{
    fields().FillCategories();
    fields().StartExtName();
    if (const std::optional<qint64> id = ItemId())
        fields().ShowTool(ReadTool(*id));
}

void frmToolsEdit::ConfirmClick()
{
    if (Save(ToolWriter::EditConfirm, ItemId().value_or(0)))
        FinishEdit();
}
