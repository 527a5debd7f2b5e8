/*
 * Builds the one-box category dialog and carries its confirm click to the category store. The
 * window's role picks the path: an edit takes its id from the main window's selection in LoadOwn,
 * and ConfirmEdit later renames that id, while a new category needs none. On both paths a failed
 * check shows its message and returns before anything is written. After the write the host, if
 * there is one, rebuilds the kind's bar, and the add or edit ending runs last.
 */
#include "ui/common/category_windows.h"

#include <QFrame>

#include "app/globals.h"
#include "controls/xp_cmd_button.h"
#include "ui/common/limited_edit.h"
#include "ui/common/twips_controls.h"

namespace {

// The dialogs' places in twips: the frame on the window, the name box in the frame.
constexpr QRect kDialogFrame1(120, 450, 3220, 680);
constexpr QRect kDialogTxtName(120, 210, 2955, 330);
constexpr QRect kDialogBtnConfirm(1700, 1230, 750, 330);
constexpr QRect kDialogBtnCancel(2580, 1230, 750, 330);

}  // namespace

// ---- CategoryDialog ----

CategoryDialog::CategoryDialog(const Services& services, const CategoryKind& kind, const QString& name,
                               QWidget* parent)
    : DataWindow(services, name, parent), m_kind(kind)
{
    using qvui::NewButton;
    using qvui::Placed;
    m_Frame1 = Placed(new QFrame(this), "Frame1", kDialogFrame1);
    m_Frame1->setFrameShape(QFrame::StyledPanel);
    m_txtName = Placed(new LimitedLineEdit(m_Frame1), "txtName", kDialogTxtName);
    m_txtName->setTypingLimit(kind.nameLimit);
    m_btnConfirm = NewButton(this, "btnConfirm", QStringLiteral("确定"), kDialogBtnConfirm);
    m_btnCancel = NewButton(this, "btnCancel", QStringLiteral("取消"), kDialogBtnCancel);
    OnClick(m_btnConfirm, [this] { btnConfirm_Click(); });
}

bool CategoryDialog::IsEdit() const
{
    return Descriptor().role == qvdw::Role::CategoryEdit;
}

QWidget* CategoryDialog::MainTextBox()
{
    return m_txtName;
}

void CategoryDialog::LoadOwn()
{
    if (!IsEdit())
        return;
    const BrowseSelection* sel = MainSelection();
    // The kind holds a pointer to member, so this one line reads whichever id box belongs to the
    // kind. Without a selection m_id is empty, no name is loaded, and ConfirmEdit refuses.
    m_id = sel ? ItemIdOf(sel->*m_kind.categoryIdBox) : std::nullopt;
    if (m_id)
        m_txtName->setText(LoadCategoryName(m_kind.tables, *m_id));
}

bool CategoryDialog::CheckNotEmpty()
{
    // Tested as typed: a name of blanks passes and is stored trimmed, as an empty name.
    if (!m_txtName->text().isEmpty())
        return true;
    Message(qvcat::EnterNameText());
    m_txtName->setFocus();
    return false;
}

void CategoryDialog::btnConfirm_Click()
{
    // Trimmed before either path, so the duplicate check and the store get the same text: " A " is
    // looked up and saved as "A".
    if (IsEdit())
        ConfirmEdit(m_txtName->text().trimmed());
    else
        ConfirmNew(m_txtName->text().trimmed());
}

void CategoryDialog::ConfirmNew(const QString& name)
{
    if (!CheckNotEmpty())
        return;
    if (CategoryNameTaken(m_kind.tables, name)) {
        Message(qvcat::NameExistsText());
        return;
    }
    InsertCategory(m_kind.tables, name, g_UserName);
    // The bar keeps highlighting the category of its id box: the new one is not selected.
    if (Host())
        Host()->RebuildCategoryBar(m_kind.bar);
    FinishAdd();
}

void CategoryDialog::ConfirmEdit(const QString& name)
{
    // Tested before the name: with neither an id nor a name, the message asks for the category.
    if (!m_id) {
        Message(qvcat::SelectToEditText());
        return;
    }
    if (!CheckNotEmpty())
        return;
    if (CategoryNameTaken(m_kind.tables, name, *m_id)) {
        Message(qvcat::NameExistsText());
        return;
    }
    RenameCategory(m_kind.tables, *m_id, name);
    if (Host())
        Host()->RebuildCategoryBar(m_kind.bar);
    FinishEdit();
}

// Resets the box alone; m_id keeps what LoadOwn gave it.
void CategoryDialog::ClearForNext()
{
    m_txtName->clear();
    m_txtName->setFocus();
}
