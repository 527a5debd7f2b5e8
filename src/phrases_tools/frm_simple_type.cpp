/*
 * Binds the three category windows to the phrase kind; the base classes do the work.
 */
#include "phrases_tools/frm_simple_type.h"

#include "categories/category_kinds.h"

const CategoryKind& SimpleCategoryKind()
{
    // The result is dereferenced, so the kind for CategoryBar::Simple must exist before one of
    // these windows is built.
    return *PanelCategoryKind(CategoryBar::Simple);
}

frmSimpleTypeNew::frmSimpleTypeNew(const Services& services, QWidget* parent)
    : CategoryDialog(services, SimpleCategoryKind(), SimpleCategoryKind().newWindow, parent)
{
}

frmSimpleTypeEdit::frmSimpleTypeEdit(const Services& services, QWidget* parent)
    : CategoryDialog(services, SimpleCategoryKind(), SimpleCategoryKind().editWindow, parent)
{
}

frmSimpleType::frmSimpleType(const Services& services, QWidget* parent)
    : CategoryManagerWindow(services, SimpleCategoryKind(), SimpleCategoryKind().managerWindow, parent)
{
}
