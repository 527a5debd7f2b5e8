/*
 * Ties the general category dialogs and manager to the tools' kind row: each constructor passes
 * that row and picks from it the window entry for its own role, leaving the behaviour to the base
 * classes.
 */
#include "phrases_tools/frm_tools_type.h"

#include "categories/category_kinds.h"

const CategoryKind& ToolsCategoryKind()
{
    return *PanelCategoryKind(CategoryBar::Tools);
}

frmToolsTypeNew::frmToolsTypeNew(const Services& services, QWidget* parent)
    : CategoryDialog(services, ToolsCategoryKind(), ToolsCategoryKind().newWindow, parent)
{
}

frmToolsTypeEdit::frmToolsTypeEdit(const Services& services, QWidget* parent)
    : CategoryDialog(services, ToolsCategoryKind(), ToolsCategoryKind().editWindow, parent)
{
}

frmToolsType::frmToolsType(const Services& services, QWidget* parent)
    : CategoryManagerWindow(services, ToolsCategoryKind(), ToolsCategoryKind().managerWindow, parent)
{
}
