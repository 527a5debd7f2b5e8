/*
 * Ties the three private category windows to one category kind: their constructors pass the base
 * class that kind and its matching window entry, and add nothing else.
 */
#include "private_files/frm_personal_type.h"

#include "categories/category_kinds.h"

const CategoryKind& PersonalCategoryKind()
{
    // Dereferenced directly, so PanelCategoryKind has to know CategoryBar::Personal.
    return *PanelCategoryKind(CategoryBar::Personal);
}

frmPersonalTypeNew::frmPersonalTypeNew(const Services& services, QWidget* parent)
    : CategoryDialog(services, PersonalCategoryKind(), PersonalCategoryKind().newWindow, parent)
{
}

frmPersonalTypeEdit::frmPersonalTypeEdit(const Services& services, QWidget* parent)
    : CategoryDialog(services, PersonalCategoryKind(), PersonalCategoryKind().editWindow, parent)
{
}

frmPersonalType::frmPersonalType(const Services& services, QWidget* parent)
    : CategoryManagerWindow(services, PersonalCategoryKind(), PersonalCategoryKind().managerWindow, parent)
{
}
