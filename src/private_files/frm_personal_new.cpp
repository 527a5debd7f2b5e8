/*
 * Fills the category list, preselects a category from the main window's selection and saves a new
 * private item on "确定". ClearForNext drops the picture along with the texts, so the next item does
 * not start with the previous one's picture.
 */
#include "private_files/frm_personal_new.h"

#include <QSqlRecord>

#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "browse/selection.h"
#include "ui/common/limited_edit.h"
#include "ui/common/picture_area.h"

frmPersonalNew::frmPersonalNew(const Services& services)
    : PersonalEditWindow(services, QStringLiteral("frmPersonalNew"), PersonalWindowKind::New)
{
    OnClick(fields().btnConfirm(), [this] { ConfirmClick(); });
}

void frmPersonalNew::LoadOwn()
{
    fields().FillCategories();
    pictureArea().Reset();
    const BrowseSelection* sel = MainSelection();
    if (!sel)
        return;
    bool isId = false;
    // Parsed up front but used only at the end; an empty or non-numeric text leaves isId false and
    // preselects nothing.
    const qint64 typeId = sel->txtPersonalTypeid.trimmed().toLongLong(&isId);
    if (sel->g_PersonalNewFrom != NewFrom::CategoryBar) {
        if (const std::optional<qint64> item = ItemIdOf(sel->txtPersonalId)) {
            // An item whose row or category is gone preselects nothing.
            const QList<QSqlRecord> rows =
                QueryRowsPersonal(QStringLiteral("select TypeName from v_personal where id=?"), {*item});
            if (!rows.isEmpty())
                fields().SelectCategoryByName(rows.first().value(0).toString().trimmed());
            // A selected item ends the search even when its row is gone, so the category button's
            // id does not step in for it.
            return;
        }
    }
    if (isId)
        fields().SelectCategoryById(typeId);
}

void frmPersonalNew::ConfirmClick()
{
    if (Save(PersonalWriter::NewConfirm))
        FinishAdd();
}

void frmPersonalNew::ClearForNext()
{
    pictureArea().Reset();
    fields().ClearTexts();
}
