/*
 * Fills the phrase dialog from the stored phrase and saves the form back under the same id, which
 * EditedId reads from the key anew for both steps.
 */
#include "phrases_tools/frm_simple_edit.h"

#include "controls/xp_cmd_button.h"
#include "ui/common/limited_edit.h"

frmSimpleEdit::frmSimpleEdit(const Services& services, QWidget* parent)
    : PhraseDialog(services, QStringLiteral("frmSimpleEdit"), parent)
{
    OnClick(btnConfirm(), [this] { ConfirmClick(); });
}

qint64 frmSimpleEdit::EditedId() const
{
    // A missing, zero or negative id all become 0, so callers test one value.
    const std::optional<qint64> id = ItemId();
    return id && *id > 0 ? *id : 0;
}

void frmSimpleEdit::LoadOwn()
{
    fields().FillCategories();
    const qint64 id = EditedId();
    if (id == 0)
        return;
    const PhraseRecord record = ReadPhraseRecord(id);
    fields().txtContent()->setPlainText(record.text);
    fields().SelectCategoryByName(record.category);
}

void frmSimpleEdit::ConfirmClick()
{
    // No manager list belongs to this dialog, hence the null patches.
    const PhraseSave saved =
        SavePhrase(PhraseWriter::Edit, fields().Form(), EditedId(), Pinyin(), nullptr, services().views);
    if (!saved.check.ok) {
        ShowCheck(saved.check);
        return;
    }
    FinishEdit();
}
