/*
 * Fills the edit form from the stored courier row and, on confirm, saves that row, finishing only
 * when the save succeeds.
 */
#include "affairs_courier/frm_express_edit.h"

#include "ui/common/limited_edit.h"

frmExpressEdit::frmExpressEdit(const Services& services, QWidget* parent)
    : CourierEditWindow(services, QStringLiteral("frmExpressEdit"))
{
    if (parent)
        setParent(parent, windowFlags());
}

void frmExpressEdit::LoadOwn()
{
    const std::optional<qint64> id = ItemId();
    if (!id)
        return;  // nothing to edit: "确定" then asks for a record
    const CourierItem item = ReadCourier(*id);
    txtExpressName()->setText(item.name);
    txtExpressUrl()->setPlainText(item.url);
}

void frmExpressEdit::ConfirmClick()
{
    // Without an item id, 0 is passed on rather than returning early here.
    if (Save(CourierWriter::EditConfirm, ItemId().value_or(0)))
        FinishEdit();
}
