/*
 * Adds a tool through the shared edit area: loading preselects a category from the main window's
 * selection, and confirming saves with id 0 because no row exists yet.
 */
#include "phrases_tools/frm_tools_new.h"

#include <QComboBox>

#include "browse/selection.h"
#include "ui/common/combo_database.h"

frmToolsNew::frmToolsNew(const Services& services, QWidget* parent) : ToolEditWindow(services, QStringLiteral("frmToolsNew"))
{
    if (parent)
        setParent(parent, windowFlags());
}

void frmToolsNew::LoadOwn()
{
    fields().FillCategories();
    if (const BrowseSelection* sel = MainSelection()) {
        const QString categoryId = sel->txtToolsTypeId.trimmed();
        const std::optional<qint64> toolId = ItemIdOf(sel->txtLvToolid.trimmed());
        const auto byCategory = [&] {
            if (!categoryId.isEmpty())
                SelectComboByIdPersonal(categoryId.toLongLong(), QStringLiteral("name"), QStringLiteral("toolstype"),
                                        fields().cbType());
        };
        // Opened from the category bar, the bar's category wins even if a tool is selected.
        // Otherwise the tool's own category is looked up in v_tools, with the bar's category as
        // the fallback.
        if (sel->g_ToolsNewFrom == NewFrom::CategoryBar)
            byCategory();
        else if (toolId)
            SelectComboByIdPersonal(*toolId, QStringLiteral("typename"), QStringLiteral("v_tools"), fields().cbType());
        else
            byCategory();
    }
    fields().StartExtName();
}

void frmToolsNew::ConfirmClick()
{
    if (Save(ToolWriter::NewConfirm, 0))
        FinishAdd();
}

void frmToolsNew::ClearForNext()
{
    fields().ClearTexts();
}
