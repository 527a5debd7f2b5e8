/*
 * Shows one stored document and copies it out as a file. LoadOwn fills the fields from the row of
 * the item id; the copy click asks for the id again but takes the extension from the label, so it
 * relies on LoadOwn having run.
 */
#include "private_files/frm_file_view.h"

#include <QLabel>

#include "chat/entry_sender.h"
#include "controls/xp_cmd_button.h"
#include "ui/common/limited_edit.h"
#include "ui/common/twips_controls.h"

frmFileView::frmFileView(const Services& services, QWidget* parent)
    : DataWindow(services, QStringLiteral("frmFileView"), parent),
      m_fields(new FileFields(this, FileWindowKind::View)),
      m_btnCopyFile(qvui::NewButton(this, "btnCopyFile", QStringLiteral("复制文件"), {4160, 4100, 1005, 330}))
{
    OnClick(m_btnCopyFile, [this] { btnCopyFile_Click(); });
}

void frmFileView::LoadOwn()
{
    m_fields->FillCategories();
    // An empty key (nothing selected) leaves the window empty.
    const std::optional<qint64> id = ItemId();
    if (!id)
        return;
    const FileItem row = ReadFileRow(*id);
    m_fields->txtName()->setText(row.name);
    // Set without a placeholder for an empty extension, because the copy click reads this label
    // back as the extension.
    m_fields->SetExtensionLabel(row.extension);
    m_fields->txtDesc()->setPlainText(row.description);
    m_fields->SelectCategoryByName(row.categoryName.trimmed());
}

void frmFileView::btnCopyFile_Click()
{
    const std::optional<qint64> id = ItemId();
    const Services& s = services();
    if (!id || !s.desktop || !s.paste || !s.messages)
        return;
    EntrySender(*s.desktop, *s.paste, *s.messages, s.viewWindows, *s.config)
        .CopyStoredFile(QString::number(*id), m_fields->lblExtName()->text());
}
