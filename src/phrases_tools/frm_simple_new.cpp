/*
 * Adds a phrase from the dialog's form, after preselecting a category from what is selected in the
 * main window. Without a selection the category box stays as FillCategories left it.
 */
#include "phrases_tools/frm_simple_new.h"

#include "controls/xp_cmd_button.h"
#include "browse/selection.h"
#include "ui/common/combo_database.h"

namespace {

// A category id box holds bare digits; nothing for anything else.
std::optional<qint64> BareId(const QString& text)
{
    bool ok = false;
    // " 12 " gives 12; "S12", "0" and an empty text give nothing.
    const qint64 id = text.trimmed().toLongLong(&ok);
    return ok && id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

}  // namespace

frmSimpleNew::frmSimpleNew(const Services& services, QWidget* parent)
    : PhraseDialog(services, QStringLiteral("frmSimpleNew"), parent)
{
    OnClick(btnConfirm(), [this] { ConfirmClick(); });
}

void frmSimpleNew::LoadOwn()
{
    fields().FillCategories();
    const BrowseSelection* sel = MainSelection();
    if (!sel)
        return;
    const auto byCategoryField = [this, sel] {
        if (const std::optional<qint64> id = BareId(sel->txtSimpleTypeId))
            SelectComboByIdShared(*id, QStringLiteral("name"), QStringLiteral("simpletype"), fields().cbType());
    };
    if (sel->g_SimpleNewFrom == NewFrom::CategoryBar) {
        byCategoryField();
    } else if (!sel->txtLv2id.trimmed().isEmpty()) {
        // v_simple is looked up by the phrase's id and yields its category name. A key without an
        // id selects nothing; the category button is not tried then.
        if (const std::optional<qint64> id = ItemIdOf(sel->txtLv2id.trimmed()))
            SelectComboByIdShared(*id, QStringLiteral("typename"), QStringLiteral("v_simple"), fields().cbType());
    } else {
        byCategoryField();
    }
}

void frmSimpleNew::ConfirmClick()
{
    const PhraseSave saved = SavePhrase(PhraseWriter::New, fields().Form(), 0, Pinyin(), nullptr, services().views);
    if (!saved.check.ok) {
        ShowCheck(saved.check);
        return;
    }
    // Stored before FinishAdd, which may close the window; a refused save keeps the previous id.
    m_insertedId = saved.id;
    FinishAdd();
}

void frmSimpleNew::ClearForNext()
{
    fields().ClearContent();
}
