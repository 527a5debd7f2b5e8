/*
 * Shows one private item and puts its title, description, both or its picture on the clipboard.
 * LoadOwn fills the fields from the row of the item id, and the copy buttons then work from what
 * the fields hold without reading the item again. The picture is copied from the cached file whose
 * path the picture area keeps.
 */
#include "private_files/frm_personal_view.h"

#include <QFileInfo>

#include "chat/entry_sender.h"
#include "controls/xp_cmd_button.h"
#include "platform/desktop.h"
#include "ui/common/limited_edit.h"
#include "ui/common/picture_area.h"

frmPersonalView::frmPersonalView(const Services& services, QWidget* parent)
    : DataWindow(services, QStringLiteral("frmPersonalView"), parent),
      m_fields(new PersonalFields(this, PersonalWindowKind::View))
{
    OnClick(m_fields->btnCopyCaption(), [this] { btnCopyCaption_Click(); });
    OnClick(m_fields->btnCopyDescribe(), [this] { btnCopyDescribe_Click(); });
    OnClick(m_fields->btnCopyCaptionDescribe(), [this] { btnCopyCaptionDescribe_Click(); });
    OnClick(m_fields->btnCopyPic(), [this] { btnCopyPic_Click(); });
}

void frmPersonalView::LoadOwn()
{
    m_fields->FillCategories();
    // Runs before the id is tested, so a window without an item shows no earlier picture.
    m_fields->pictureArea().Reset();
    // An empty key (nothing selected) leaves the window empty.
    const std::optional<qint64> id = ItemId();
    if (!id)
        return;
    const PersonalRow row = ReadPersonalRow(*id);
    m_fields->txtCaption()->setText(row.title.trimmed());
    m_fields->txtDescribe()->setPlainText(row.description.trimmed());
    m_fields->SelectCategoryByName(row.categoryName.trimmed());
    m_fields->pictureArea().ShowStored(*id, row.hasPicture, row.extname);
}

const QString& frmPersonalView::PicPath() const
{
    // A reference into the picture area's state, so it is good only while that state lasts.
    return m_fields->pictureArea().picture().cachedPath();
}

void frmPersonalView::btnCopyCaption_Click()
{
    const QString title = m_fields->txtCaption()->text().trimmed();
    if (!m_fields->txtCaption()->text().isEmpty())
        CopyTextAndClose(title, QStringLiteral("标题复制成功!"));
}

void frmPersonalView::btnCopyDescribe_Click()
{
    const QString description = m_fields->txtDescribe()->toPlainText();
    if (!description.isEmpty())
        CopyTextAndClose(description.trimmed(), QStringLiteral("描述复制成功!"));
}

void frmPersonalView::btnCopyCaptionDescribe_Click()
{
    const QString title = m_fields->txtCaption()->text();
    const QString description = m_fields->txtDescribe()->toPlainText();
    if (title.isEmpty() && description.isEmpty())
        return;
    // The line break stays even when one part is empty: "A" and "B" give "A\r\nB", "A" alone gives
    // "A\r\n".
    CopyTextAndClose(title.trimmed() + QStringLiteral("\r\n") + description.trimmed(),
                     QStringLiteral("复制标题和描述复制成功!"));
}

void frmPersonalView::btnCopyPic_Click()
{
    const QString path = PicPath();
    // The file is looked up at the click, as a cached copy may have gone since the window was
    // loaded.
    if (path.isEmpty() || !QFileInfo(path).isFile() || !services().desktop)
        return;
    // No extension given: the file is loaded and put on the clipboard as a picture, a PNG too.
    switch (PutPictureFile(*services().desktop, path, QString(), false)) {
    // The window closes only once the picture is on the clipboard; after a failure it stays open
    // with a message.
    case CopyOutcome::Ready:
        Message(QStringLiteral("图片复制成功!"));
        close();
        return;
    case CopyOutcome::Failed: Message(kPersonalViewPictureUnreadableMessage); return;
    case CopyOutcome::Empty:
    case CopyOutcome::NotFound: return;
    }
}
