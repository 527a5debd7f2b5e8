/*
 * Fills the add window from the selected tree node and turns a confirmed form into a row and tree
 * nodes. LoadOwn loads the category lists before it selects in them. ConfirmClick inserts through
 * ValidateAndSave, mirrors the result and ends with FinishAdd, while ClearForNext empties the
 * per-item fields.
 */
#include "knowledge/frm_knowledge_new.h"

#include "chat/entry_sender.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "knowledge/knowledge_mirror.h"
#include "browse/selection.h"
#include "ui/common/limited_edit.h"

frmKnowledgeNew::frmKnowledgeNew(const Services& services)
    : KnowledgeEditWindow(services, QStringLiteral("frmKnowledgeNew"), KnowledgeWindowKind::New)
{
    OnClick(fields().btnConfirm(), [this] { ConfirmClick(); });
}

void frmKnowledgeNew::LoadOwn()
{
    fields().FillGoodsTypes();
    pictureArea().Reset();
    const BrowseSelection* sel = MainSelection();
    const QString key = sel ? sel->txtKey.trimmed() : QString();
    if (key.isEmpty())
        return;
    // The first character gives the node's kind, the rest its id: "G12" selects the categories by
    // small category 12.
    const QChar letter = key.at(0);
    if (key == QStringLiteral("I1") || letter == QChar('C'))
        fields().chkCommon()->setValue(1);
    if (letter == QChar('G') || letter == QChar('K')) {
        bool ok = false;
        // A tail that is not a number is passed on as id 0.
        const qint64 id = key.mid(1).trimmed().toLongLong(&ok);
        try {
            fields().SelectCategories(letter, ok ? id : 0);
        } catch (const DbError& e) {
            // Only a missing row is answered here; other database errors go on to the caller.
            if (e.number() != kDbErrorNoRow)
                throw;
            // The node's category or item is gone (deleted elsewhere since the tree showed it):
            // said in one sentence, and the window stays closed.
            Message(letter == QChar('G') ? kCategoryGoneMessage : kEntryGoneMessage);
            close();
        }
    }
}

void frmKnowledgeNew::ConfirmClick()
{
    const std::optional<KnowledgeSaveResult> saved = ValidateAndSave(
        false, 0, [this] { return InsertKnowledge(SaveValues(), pictureArea().picture(), Pinyin()); });
    if (!saved)
        return;
    // Set only after a successful insert, so a refused save leaves the former id.
    m_insertedId = saved->id;
    if (services().views)
        MirrorKnowledgeAdded(*services().views, SavedItem(*saved));
    FinishAdd();
}

void frmKnowledgeNew::ClearForNext()
{
    fields().txtCaption()->clear();
    fields().txtDescribe()->clear();
    pictureArea().Reset();
    fields().txtCaption()->setFocus();
}
