/*
 * Loads the affair named by the window's key into the edit fields and, on confirm, saves them
 * under the same id, finishing only when the save is accepted.
 */
#include "affairs_courier/frm_affairs_edit.h"

#include "controls/xp_check_box.h"
#include "ui/common/limited_edit.h"

frmAffairsEdit::frmAffairsEdit(const Services& services, QWidget* parent)
    : AffairEditWindow(services, QStringLiteral("frmAffairsEdit"))
{
    // The flags are passed again because setParent with a parent alone resets them and would embed
    // the form in its parent.
    if (parent)
        setParent(parent, windowFlags());
}

void frmAffairsEdit::LayoutForBar()
{
    ApplyLayout(AffairEditLayoutFor(AffairEditDesignLayout(), Descriptor().barHeightTwips));
}

void frmAffairsEdit::LoadOwn()
{
    const std::optional<qint64> id = ItemId();
    if (!id)
        return;  // nothing to edit: "确定" then asks for a record
    const AffairItem item = ReadAffair(*id);
    // The texts as stored: the typing limits never cut them.
    txtAffairsName()->setText(item.title);
    txtAffairsDescribe()->setPlainText(item.description);
    chkUseUrl()->setValue(item.urlOn ? 1 : 0);
    m_chkUseUrlFix->setValue(item.urlOn ? 1 : 0);
    txtAffairsUrl()->setText(item.url);
}

void frmAffairsEdit::ConfirmClick()
{
    if (Save(AffairWriter::EditConfirm, ItemId().value_or(0)))
        FinishEdit();
}
