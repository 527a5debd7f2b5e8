#include "private_files/frm_personal_edit.h"

#include "controls/xp_cmd_button.h"
#include "ui/common/limited_edit.h"
#include "ui/common/picture_area.h"

frmPersonalEdit::frmPersonalEdit(const Services& services)
    : PersonalEditWindow(services, QStringLiteral("frmPersonalEdit"), PersonalWindowKind::Edit)
{
    OnClick(fields().btnConfirm(), [this] { ConfirmClick(); });
}

void frmPersonalEdit::LayoutForBar()
{
    fields().ApplyEditLayout(PersonalEditLayoutFor(PersonalEditDesignLayout(), Descriptor().barHeightTwips));
}

void frmPersonalEdit::LoadOwn()
{
    fields().FillCategories();
    const std::optional<qint64> id = ItemId();
    if (!id || *id <= 0) {
        pictureArea().Reset();
        return;  // nothing to edit: "确定" then asks for a record
    }
    // A save targets this row even when it cannot be read (a row gone is reported by the save).
    pictureArea().ShowStored(*id, false, QString());
    const PersonalRow row = ReadPersonalRow(*id);
    // The texts as stored: the typing limits never cut them.
    fields().txtCaption()->setText(row.title);
    fields().txtDescribe()->setPlainText(row.description);
    fields().SelectCategoryByName(row.categoryName.trimmed());
    pictureArea().ShowStored(*id, row.hasPicture, row.extname);
}

void frmPersonalEdit::ConfirmClick()
{
    if (Save(PersonalWriter::EditConfirm))
        FinishEdit();
}
