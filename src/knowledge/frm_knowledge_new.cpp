#include "knowledge/frm_knowledge_new.h"

#include "app/globals.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "knowledge/knowledge_mirror.h"
#include "ui/browse/selection.h"
#include "ui/common/limited_edit.h"

frmKnowledgeNew::frmKnowledgeNew(const Services& services)
    : KnowledgeEditWindow(services, QStringLiteral("frmKnowledgeNew"), KnowledgeWindowKind::New)
{
    connect(fields().btnConfirm(), &XPCmdButton::Click, this, &frmKnowledgeNew::ConfirmClick);
    connect(fields().btnCancel(), &XPCmdButton::Click, this, &frmKnowledgeNew::CancelClick);
}

void frmKnowledgeNew::LoadOwn()
{
    fields().FillGoodsTypes();
    ShowPlaceholder();
    const BrowseSelection* sel = MainSelection();
    const QString key = sel ? sel->txtKey.trimmed() : QString();
    if (key.isEmpty())
        return;
    const QChar letter = key.at(0);
    if (key == QStringLiteral("I1") || letter == QChar('C'))
        fields().chkCommon()->setValue(1);
    if (letter == QChar('G') || letter == QChar('K')) {
        // A node whose row is gone: the error is reported and nothing is preselected.
        bool ok = false;
        const qint64 id = key.mid(1).trimmed().toLongLong(&ok);
        fields().SelectCategories(letter, ok ? id : 0);
    }
}

void frmKnowledgeNew::ConfirmClick()
{
    bool valid = false;
    if (!RunGuarded([this, &valid] { valid = Validate(false, 0); }) || !valid)
        return;
    KnowledgeSaveResult saved;
    auto insert = [this, &saved] { saved = InsertKnowledge(SaveValues(), m_picture, Pinyin()); };
    // Reading a chosen picture may take a while: the buttons and the close are off meanwhile.
    const bool ok = m_picture.writesPicture() ? Busy(insert) : Guarded(insert);
    if (!ok)
        return;
    if (saved.refusedTooBig) {
        // The chosen file grew past the limit since it was chosen.
        Message(PictureTooBigMessage(g_MaxPicMB));
        return;
    }
    m_insertedId = saved.id;
    if (services().views) {
        MirroredKnowledge item;
        item.id = QString::number(saved.id);
        item.title = fields().txtCaption()->text().trimmed();
        item.description = fields().txtDescribe()->toPlainText().trimmed();
        item.bigCategoryId = fields().categoryIds().txtGoodsTypeid.trimmed();
        item.smallCategoryId = fields().categoryIds().txtGoodsid.trimmed();
        item.common = fields().chkCommon()->Value() == 1;
        item.hasPicture = saved.hasPicture;
        MirrorKnowledgeAdded(*services().views, item);
    }
    if (qvdw::ShowAddSuccess(Descriptor(), g_CloseMainNewEditPrompt))
        Message(qvdw::AddSuccessText());
    if (qvdw::CloseAfterAdd(g_MainNewAfterFlag))
        close();
    else
        ClearForNext();
}

void frmKnowledgeNew::ClearForNext()
{
    fields().txtCaption()->clear();
    fields().txtDescribe()->clear();
    m_picture = KnowledgePicture();
    ShowPlaceholder();
    fields().txtCaption()->setFocus();
}

void frmKnowledgeNew::CancelClick()
{
    close();
}

void OpenKnowledgeNew(const Services& services)
{
    frmKnowledgeNew window(services);
    window.Open();
}
