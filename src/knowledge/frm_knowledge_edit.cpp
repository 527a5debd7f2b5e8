#include "knowledge/frm_knowledge_edit.h"

#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "knowledge/knowledge_store.h"
#include "ui/common/limited_edit.h"

frmKnowledgeEdit::frmKnowledgeEdit(const Services& services)
    : KnowledgeEditWindow(services, QStringLiteral("frmKnowledgeEdit"), KnowledgeWindowKind::Edit)
{
    OnClick(fields().btnConfirm(), [this] { ConfirmClick(); });
}

void frmKnowledgeEdit::LayoutForBar()
{
    fields().ApplyEditLayout(KnowledgeEditLayoutFor(KnowledgeEditDesignLayout(), Descriptor().barHeightTwips));
}

qint64 frmKnowledgeEdit::EditedId() const
{
    const std::optional<qint64> id = ItemId();
    return id && *id > 0 ? *id : 0;
}

void frmKnowledgeEdit::LoadOwn()
{
    fields().FillGoodsTypes();
    const qint64 id = EditedId();
    if (id == 0) {
        pictureArea().Reset();
        return;  // no knowledge item: the window opens with empty fields
    }
    // Saving targets this row whether or not it could be read (a row gone meanwhile is then
    // reported by the save).
    pictureArea().ShowStored(id, false, QString());
    // One read for all fields. A row deleted elsewhere since the list or the tree showed it: said
    // in one sentence, and the window stays closed (empty, it would read as a row to fill in).
    KnowledgeRow row;
    try {
        row = ReadKnowledgeRow(id);
    } catch (const DbError& e) {
        if (e.number() != kDbErrorNoRow)
            throw;
        Message(e.description());
        close();
        return;
    }
    m_before.bigCategoryId = row.bigCategoryId ? QString::number(row.bigCategoryId) : QString();
    m_before.smallCategoryId = row.smallCategoryId ? QString::number(row.smallCategoryId) : QString();
    m_before.common = row.commonFlag == 1;
    fields().chkCommon()->setValue(row.commonFlag);
    fields().txtCaption()->setText(row.title);
    fields().txtDescribe()->setPlainText(row.description);
    fields().SelectByNames(row.bigCategoryName, row.smallCategoryName);
    // The stored picture, shown from its cached copy.
    pictureArea().ShowStored(id, row.hasPicture, row.extname);
}

void frmKnowledgeEdit::ConfirmClick()
{
    const std::optional<KnowledgeSaveResult> saved =
        ValidateAndSave(true, EditedId(),
                        [this] { return UpdateKnowledge(SaveValues(), pictureArea().picture(), Pinyin()); });
    if (!saved)
        return;  // a row that is gone is reported; nothing is patched
    if (services().views)
        MirrorKnowledgeEdited(*services().views, SavedItem(*saved), m_before);
    FinishEdit();
}
