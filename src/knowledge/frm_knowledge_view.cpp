/*
 * Shows one stored item and puts its texts or its picture on the clipboard. LoadOwn fills the
 * category lists, then has LoadKnowledge read the row and fill the fields, and the copy buttons
 * work from what those fields and the picture area hold. The picture area owns the cached path,
 * which decides whether the picture button shows and what it copies.
 */
#include "knowledge/frm_knowledge_view.h"

#include <QFileInfo>

#include "app/qt_edge.h"
#include "chat/entry_sender.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "knowledge/knowledge_fields.h"
#include "knowledge/knowledge_store.h"
#include "platform/desktop.h"
#include "controls/image_box.h"
#include "ui/common/picture_area.h"
#include "ui/common/limited_edit.h"

frmKnowledgeView::frmKnowledgeView(const Services& services, QWidget* parent)
    : DataWindow(services, QStringLiteral("frmKnowledgeView"), parent)
{
    m_fields = new KnowledgeFields(this, *services.config, KnowledgeWindowKind::View,
                                   [this](const std::function<void()>& fn) { RunGuarded(fn, qvdw::Handler::Other); });
    m_area = new PictureArea(this, KnowledgePictureStore(), PictureArea::Choice::None);
    // The picture box belongs to the area, so the area must exist before the fields can be given
    // its box.
    m_fields->SetPictureBox(m_area->imgPhoto());

    OnClick(m_fields->btnCopyCaption(), [this] { btnCopyCaption_Click(); });
    OnClick(m_fields->btnCopyDescribe(), [this] { btnCopyDescribe_Click(); });
    OnClick(m_fields->btnCopyCaptionDescribe(), [this] { btnCopyCaptionDescribe_Click(); });
    OnClick(m_fields->btnCopyPic(), [this] { btnCopyPic_Click(); });
    connect(m_fields, &KnowledgeFields::lblViewClicked, m_area, Guarded(m_area, &PictureArea::ViewClick));
}

frmKnowledgeView::~frmKnowledgeView() = default;

void frmKnowledgeView::LoadOwn()
{
    // The lists are filled first because LoadKnowledge then selects the item's categories in them
    // by name.
    RunGuarded([this] { m_fields->FillGoodsTypes(); }, qvdw::Handler::Other);
    // An empty key (nothing selected) leaves the window empty.
    if (const std::optional<qint64> id = ItemId())
        RunGuarded([this, id] { LoadKnowledge(*id); }, qvdw::Handler::Other);
    // Must follow the load: the path comes from the ShowStored call in LoadKnowledge.
    m_fields->btnCopyPic()->setVisible(!PicPath().isEmpty());
}

void frmKnowledgeView::LoadKnowledge(qint64 id)
{
    const KnowledgeRow row = ReadKnowledgeRow(id);
    m_fields->txtCaption()->setText(row.title.trimmed());
    m_fields->txtDescribe()->setPlainText(row.description.trimmed());
    m_area->ShowStored(id, row.hasPicture, row.extname);
    m_fields->SelectByNames(row.bigCategoryName.trimmed(), row.smallCategoryName.trimmed());
}

void frmKnowledgeView::UnloadOwn()
{
    // Drops the shown picture, after which PicPath is empty.
    m_area->Reset();
}

void frmKnowledgeView::btnCopyCaption_Click()
{
    // Trimmed before the test, so a title of spaces alone copies nothing and the window stays
    // open.
    const QString title = m_fields->txtCaption()->text().trimmed();
    if (title.isEmpty())
        return;
    CopyTextAndClose(title, QStringLiteral("标题复制成功!"));
}

void frmKnowledgeView::btnCopyDescribe_Click()
{
    const QString description = m_fields->txtDescribe()->toPlainText().trimmed();
    if (description.isEmpty())
        return;
    CopyTextAndClose(description, QStringLiteral("描述复制成功!"));
}

void frmKnowledgeView::btnCopyCaptionDescribe_Click()
{
    const QString title = m_fields->txtCaption()->text().trimmed();
    const QString description = m_fields->txtDescribe()->toPlainText().trimmed();
    if (title.isEmpty() && description.isEmpty())
        return;
    // One empty part is allowed and the line break stays: title "A" without a description gives
    // "A" followed by CR LF.
    CopyTextAndClose(title + QStringLiteral("\r\n") + description, QStringLiteral("复制标题和描述复制成功!"));
}

void frmKnowledgeView::btnCopyPic_Click()
{
    // The file is looked up again at the click, since the cached copy may have gone after the
    // button was shown.
    const QString path = PicPath();
    if (path.isEmpty() || !QFileInfo(path).isFile() || !services().desktop)
        return;
    // Only Ready closes the window; Failed reports and leaves it open, and Empty and NotFound end
    // without a message.
    switch (PutPictureFile(*services().desktop, path, m_area->picture().storedExtname(), false)) {
    case CopyOutcome::Ready:
        Message(QStringLiteral("图片复制成功!"));
        close();
        return;
    case CopyOutcome::Failed: Message(kKnowledgeViewPictureUnreadableMessage); return;
    case CopyOutcome::Empty:
    case CopyOutcome::NotFound: return;
    }
}

const QString& frmKnowledgeView::PicPath() const
{
    return m_area->picture().cachedPath();
}
