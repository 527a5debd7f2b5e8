/*
 * Saves the fields as a new affair on confirm; only an accepted save reaches FinishAdd, so refused
 * input stays in place.
 */
#include "affairs_courier/frm_affairs_new.h"

#include "controls/xp_check_box.h"
#include "ui/common/limited_edit.h"

frmAffairsNew::frmAffairsNew(const Services& services, QWidget* parent)
    : AffairEditWindow(services, QStringLiteral("frmAffairsNew"))
{
    // Passing the flags keeps this a separate window.
    if (parent)
        setParent(parent, windowFlags());
}

void frmAffairsNew::ConfirmClick()
{
    if (Save(AffairWriter::NewConfirm, 0))
        FinishAdd();
}

void frmAffairsNew::ClearForNext()
{
    txtAffairsName()->clear();
    txtAffairsDescribe()->clear();
    txtAffairsUrl()->clear();
    chkUseUrl()->setValue(0);
    txtAffairsName()->setFocus();
}
