/*
 * Builds the phrase edit area and its two buttons for the windows derived from it, and turns a
 * refused check into a message followed by a focus change. The derived windows supply the loading
 * and the saving.
 */
#include "phrases_tools/phrase_dialog.h"

#include "data/pylib.h"
#include "ui/common/limited_edit.h"
#include "ui/common/twips_controls.h"

namespace {

// Places in twips on the window.
constexpr QRect kDialogFrame1(120, 480, 5080, 2460);
constexpr QRect kDialogBtnConfirm(2640, 3090, 1200, 330);
constexpr QRect kDialogBtnCancel(3960, 3090, 1200, 330);

}  // namespace

PhraseDialog::PhraseDialog(const Services& services, const QString& name, QWidget* parent)
    : DataWindow(services, name, parent)
{
    // The guard sends the category choice through this window's RunGuarded, because the choice
    // starts from a combo box signal and has no caller that could handle a database error.
    m_fields = new PhraseFields(this, *services.config, kDialogFrame1,
                                [this](const std::function<void()>& fn) { RunGuarded(fn, qvdw::Handler::Other); });
    m_btnConfirm = qvui::NewButton(this, "btnConfirm", QStringLiteral("确定"), kDialogBtnConfirm);
    m_btnCancel = qvui::NewButton(this, "btnCancel", QStringLiteral("取消"), kDialogBtnCancel);
}

QWidget* PhraseDialog::MainTextBox()
{
    return m_fields->txtContent();
}

void PhraseDialog::ShowCheck(const PhraseCheck& check)
{
    Message(check.message);
    m_fields->Focus(check.focus);
}
