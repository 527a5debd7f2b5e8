/*
 * Ties the three file category windows to one category kind: their constructors pass the base
 * class that kind and its matching window entry, and add nothing else.
 */
#include "private_files/frm_file_type.h"

#include "categories/category_kinds.h"

const CategoryKind& FileCategoryKind()
{
    // Dereferenced directly, so PanelCategoryKind has to know CategoryBar::File.
    return *PanelCategoryKind(CategoryBar::File);
}

frmFileTypeNew::frmFileTypeNew(const Services& services, QWidget* parent)
    : CategoryDialog(services, FileCategoryKind(), FileCategoryKind().newWindow, parent)
{
}

frmFileTypeEdit::frmFileTypeEdit(const Services& services, QWidget* parent)
    : CategoryDialog(services, FileCategoryKind(), FileCategoryKind().editWindow, parent)
{
}

frmFileType::frmFileType(const Services& services, QWidget* parent)
    : CategoryManagerWindow(services, FileCategoryKind(), FileCategoryKind().managerWindow, parent)
{
}
