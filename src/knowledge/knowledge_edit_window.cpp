/*
 * Joins the shared knowledge fields with a picture area in one data window and carries a save from
 * the boxes to the written row. The label clicks of the fields drive the picture area, whose box
 * stands in for the fields' placeholder. A save runs the checks first and the caller's write after
 * them, both through RunBusy, and the values are read from the same controls before the write and
 * again for the views.
 */
#include "knowledge/knowledge_edit_window.h"

#include <QComboBox>

#include "app/qt_edge.h"
#include "controls/image_box.h"
#include "controls/xp_check_box.h"
#include "data/pylib.h"
#include "ui/common/limited_edit.h"

KnowledgeEditWindow::KnowledgeEditWindow(const Services& services, const QString& name, KnowledgeWindowKind kind)
    : DataWindow(services, name)
{
    m_fields = new KnowledgeFields(this, *services.config, kind,
                                   [this](const std::function<void()>& fn) { RunGuarded(fn, qvdw::Handler::Other); });
    m_area = new PictureArea(this, KnowledgePictureStore(), PictureArea::Choice::Allowed);
    // The fields must exist before this call: it deletes the placeholder they made and gives its
    // parent and geometry to the picture area's box.
    m_fields->SetPictureBox(m_area->imgPhoto());
    connect(m_fields, &KnowledgeFields::lblClearClicked, m_area, Guarded(m_area, &PictureArea::ClearClick));
    connect(m_fields, &KnowledgeFields::lblViewClicked, m_area, Guarded(m_area, &PictureArea::ViewClick));
}

QWidget* KnowledgeEditWindow::MainTextBox()
{
    return m_fields->txtCaption();
}

KnowledgeValues KnowledgeEditWindow::SaveValues() const
{
    KnowledgeValues v;
    v.title = m_fields->txtCaption()->text();
    v.description = m_fields->txtDescribe()->toPlainText();
    // An id text of "" (no category chosen) converts to 0.
    v.bigCategoryId = m_fields->categoryIds().txtGoodsTypeid.trimmed().toLongLong();
    v.smallCategoryId = m_fields->categoryIds().txtGoodsid.trimmed().toLongLong();
    v.common = m_fields->chkCommon() && m_fields->chkCommon()->Value() == 1;
    return v;
}

std::optional<KnowledgeSaveResult>
KnowledgeEditWindow::ValidateAndSave(bool existing, qint64 id, const std::function<KnowledgeSaveResult()>& save)
{
    KnowledgeInput in;
    in.existing = existing;
    in.key = Key();
    in.id = id;
    in.title = m_fields->txtCaption()->text();
    in.description = m_fields->txtDescribe()->toPlainText();
    // The check gets positions in the boxes, not ids: 0 is the prompt entry, -1 a box without a
    // selection.
    in.bigCategoryIndex = m_fields->cbGoodsType()->currentIndex();
    in.smallCategoryIndex = m_fields->cbGoods()->currentIndex();
    KnowledgeCheck check;
    if (!RunBusy([&check, &in] { check = ValidateKnowledge(in); }))
        return std::nullopt;
    if (!check.ok) {
        Message(check.message);
        m_fields->FocusField(check.focus);
        return std::nullopt;
    }
    KnowledgeSaveResult saved;
    if (!RunBusy([&saved, &save] { saved = save(); }))
        return std::nullopt;
    // A refused picture comes back as a result rather than a failed run, so it needs its own
    // message here.
    if (saved.pictureRefusal != PictureRefusal::None) {
        Message(m_area->store().RefusalMessage(saved.pictureRefusal));
        return std::nullopt;
    }
    return saved;
}

MirroredKnowledge KnowledgeEditWindow::SavedItem(const KnowledgeSaveResult& saved) const
{
    // Trimmed here because the boxes still hold the text as typed, while the store trims what it
    // writes.
    MirroredKnowledge item;
    item.id = QString::number(saved.id);
    item.title = m_fields->txtCaption()->text().trimmed();
    item.description = m_fields->txtDescribe()->toPlainText().trimmed();
    item.bigCategoryId = m_fields->categoryIds().txtGoodsTypeid.trimmed();
    item.smallCategoryId = m_fields->categoryIds().txtGoodsid.trimmed();
    item.common = m_fields->chkCommon()->Value() == 1;
    item.hasPicture = saved.hasPicture;
    return item;
}
