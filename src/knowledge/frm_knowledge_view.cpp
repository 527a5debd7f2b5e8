#include "knowledge/frm_knowledge_view.h"

#include <QFileInfo>

#include "chat/entry_sender.h"
#include "controls/image_box.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "knowledge/knowledge_fields.h"
#include "knowledge/knowledge_store.h"
#include "platform/desktop.h"
#include "ui/common/limited_edit.h"

frmKnowledgeView::frmKnowledgeView(const Services& services, QWidget* parent)
    : DataWindow(services, QStringLiteral("frmKnowledgeView"), parent)
{
    m_fields = new KnowledgeFields(this, KnowledgeWindowKind::View,
                                   [this](const std::function<void()>& fn) { RunGuarded(fn, qvdw::Handler::Other); });
    m_imgPhoto = new AlphaImageBox;
    m_fields->SetPictureBox(m_imgPhoto);

    OnClick(m_fields->btnCopyCaption(), [this] { btnCopyCaption_Click(); });
    OnClick(m_fields->btnCopyDescribe(), [this] { btnCopyDescribe_Click(); });
    OnClick(m_fields->btnCopyCaptionDescribe(), [this] { btnCopyCaptionDescribe_Click(); });
    OnClick(m_fields->btnCopyPic(), [this] { btnCopyPic_Click(); });
    connect(m_fields, &KnowledgeFields::lblViewClicked, this, [this] { RunGuarded([this] { lblView_Click(); }); });
}

frmKnowledgeView::~frmKnowledgeView() = default;

void frmKnowledgeView::LoadOwn()
{
    RunGuarded([this] { m_fields->FillGoodsTypes(); }, qvdw::Handler::Other);
    // An empty key (nothing selected) leaves the window empty.
    if (const std::optional<qint64> id = ItemId())
        RunGuarded([this, id] { LoadKnowledge(*id); }, qvdw::Handler::Other);
    m_fields->btnCopyPic()->setVisible(!m_PicPath.isEmpty());
}

void frmKnowledgeView::LoadKnowledge(qint64 id)
{
    const KnowledgeRow row = ReadKnowledgeRow(id);
    m_fields->txtCaption()->setText(row.title.trimmed());
    m_fields->txtDescribe()->setPlainText(row.description.trimmed());
    m_extname = row.hasPicture ? row.extname : QString();
    if (row.hasPicture) {
        const StoredPicture stored = CacheStoredPicture(row);
        m_PicPath = stored.cachedPath;
        if (!stored.cachedPath.isEmpty())
            m_imgPhoto->LoadFile(stored.cachedPath);
        else if (!stored.bytes.isEmpty())
            m_imgPhoto->LoadBytes(stored.bytes);
    }
    m_fields->SelectByNames(row.bigCategoryName.trimmed(), row.smallCategoryName.trimmed());
}

void frmKnowledgeView::UnloadOwn()
{
    m_PicPath.clear();
}

void frmKnowledgeView::btnCopyCaption_Click()
{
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
    CopyTextAndClose(title + QStringLiteral("\r\n") + description, QStringLiteral("复制标题和描述复制成功!"));
}

void frmKnowledgeView::btnCopyPic_Click()
{
    if (m_PicPath.isEmpty() || !QFileInfo(m_PicPath).isFile() || !services().desktop)
        return;
    switch (PutPictureFile(*services().desktop, m_PicPath, m_extname, false)) {
    case CopyOutcome::Ready:
        Message(QStringLiteral("图片复制成功!"));
        close();
        return;
    case CopyOutcome::Failed: Message(kKnowledgeViewPictureUnreadableMessage); return;
    case CopyOutcome::Empty:
    case CopyOutcome::NotFound: return;
    }
}

void frmKnowledgeView::lblView_Click()
{
    if (!m_PicPath.isEmpty() && services().desktop)
        services().desktop->OpenDocument(m_PicPath);
    // The program showing the picture may come in front of this window from now on.
    SetTopmost(false);
}
