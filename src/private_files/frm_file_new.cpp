/*
 * Fills the category list, preselects a category from the main window's selection and stores a new
 * document on "确定". Save gets the id 0 and an empty copy name, as no record is loaded here.
 */
#include "private_files/frm_file_new.h"

#include <QSqlRecord>

#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "browse/selection.h"

frmFileNew::frmFileNew(const Services& services) : FileEditWindow(services, QStringLiteral("frmFileNew"), FileWindowKind::New)
{
    OnClick(fields().btnConfirm(), [this] { ConfirmClick(); });
}

void frmFileNew::LoadOwn()
{
    fields().FillCategories();
    fields().StartExtName();
    const BrowseSelection* sel = MainSelection();
    if (!sel)
        return;
    if (sel->g_FileNewFrom != NewFrom::CategoryBar) {
        if (const std::optional<qint64> item = ItemIdOf(sel->txtLvFileid)) {
            // A document whose row or category is gone preselects nothing.
            const QList<QSqlRecord> rows =
                QueryRowsShared(QStringLiteral("select TypeName from v_file where id=?"), {*item});
            if (!rows.isEmpty())
                fields().SelectCategoryByName(rows.first().value(0).toString().trimmed());
            // Leaves even when no row was found, so the category button's id serves only when no
            // document is selected.
            return;
        }
    }
    // An empty or non-numeric text leaves isId false and preselects nothing; " 12 " gives 12.
    bool isId = false;
    const qint64 typeId = sel->txtFileTypeId.trimmed().toLongLong(&isId);
    if (isId)
        fields().SelectCategoryById(typeId);
}

void frmFileNew::ConfirmClick()
{
    if (Save(FileWriter::NewConfirm, 0, {}))
        FinishAdd();
}

void frmFileNew::ClearForNext()
{
    fields().ClearForNext();
}
