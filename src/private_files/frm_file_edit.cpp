/*
 * Loads the document named by the window's item id into the shared fields and saves them on "确定".
 * LoadOwn keeps the name and extension as read, and ConfirmClick hands both to Save together with
 * the id.
 */
#include "private_files/frm_file_edit.h"

#include "controls/xp_cmd_button.h"
#include "ui/common/limited_edit.h"

frmFileEdit::frmFileEdit(const Services& services)
    : FileEditWindow(services, QStringLiteral("frmFileEdit"), FileWindowKind::Edit)
{
    OnClick(fields().btnConfirm(), [this] { ConfirmClick(); });
}

void frmFileEdit::LoadOwn()
{
    fields().FillCategories();
    fields().StartExtName();
    const std::optional<qint64> id = ItemId();
    if (!id || *id <= 0)
        return;  // nothing to edit: "确定" then asks for a record
    const FileItem row = ReadFileRow(*id);
    // The texts as stored: the typing limits never cut them.
    fields().txtName()->setText(row.name);
    fields().SetExtensionLabel(row.extension.isEmpty() ? kFileNoExtension : row.extension);
    fields().txtDesc()->setPlainText(row.description);
    fields().SelectCategoryByName(row.categoryName.trimmed());
    // Taken from the row, not from the boxes: the extension label may show kFileNoExtension, and
    // the name may be retyped.
    m_loaded = {row.name.trimmed(), row.extension.trimmed()};
}

void frmFileEdit::ConfirmClick()
{
    if (Save(FileWriter::EditConfirm, ItemId().value_or(0), m_loaded))
        FinishEdit();
}
