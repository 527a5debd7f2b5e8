/*
 * Saves the two boxes as a new courier row and can empty them for the next entry.
 */
#include "affairs_courier/frm_express_new.h"

#include "ui/common/limited_edit.h"

frmExpressNew::frmExpressNew(const Services& services, QWidget* parent)
    : CourierEditWindow(services, QStringLiteral("frmExpressNew"))
{
    if (parent)
        setParent(parent, windowFlags());
}

void frmExpressNew::ConfirmClick()
{
    // A new row has no id yet, hence the 0.
    if (Save(CourierWriter::NewConfirm, 0))
        FinishAdd();
}

void frmExpressNew::ClearForNext()
{
    txtExpressName()->clear();
    txtExpressUrl()->clear();
    txtExpressName()->setFocus();
}
