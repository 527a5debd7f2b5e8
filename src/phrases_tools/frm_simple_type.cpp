#include "phrases_tools/frm_simple_type.h"

const CategoryKind& SimpleCategoryKind()
{
    static const CategoryKind kind{
        {DbKind::Shared, QStringLiteral("simpletype"), QStringLiteral("simple")},
        QStringLiteral("S"),
        BrowseList::Simple,
        CategoryBar::Simple,
        QStringLiteral("frmSimpleType"),
        QStringLiteral("frmSimpleTypeNew"),
        QStringLiteral("frmSimpleTypeEdit"),
        &BrowseSelection::txtSimpleTypeId,
        20,
    };
    return kind;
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
