/*
 * Shows one tool with its picture and offers three actions on it. Loading reads the record by the
 * window's item id and fills the fields; the buttons then work from the texts in those fields,
 * without reading the database again. Copying text closes the window, while the file copy goes
 * through an EntrySender made for that one click.
 */
#include "phrases_tools/frm_tools_view.h"

#include <QLabel>

#include "chat/entry_sender.h"
#include "controls/kind_pictures.h"
#include "controls/xp_cmd_button.h"
#include "ui/common/limited_edit.h"
#include "ui/common/twips_controls.h"

namespace {

// The places are in twips. The buttons stand 120 apart (1500 + 1200 + 120 = 2820, 2820 + 1200 +
// 120 = 4140), so widening one means moving those to its right.
constexpr QRect kViewFrame1(120, 450, 5400, 3420);
constexpr QRect kViewImg(240, 4020, 330, 330);
constexpr QRect kViewBtnCopy(1500, 4020, 1200, 330);
constexpr QRect kViewBtnCopyFile(2820, 4020, 1200, 330);
constexpr QRect kViewBtnOpenPath(4140, 4020, 1300, 330);

}  // namespace

QString ToolCopyText(const QString& name, const QString& path, const QString& description)
{
    // Both line breaks stay even when a part is empty: "calc", "C:\calc.exe" and an empty
    // description give a text that ends in CR LF.
    return name.trimmed() + QStringLiteral("\r\n") + path.trimmed() + QStringLiteral("\r\n") + description.trimmed();
}

frmToolsView::frmToolsView(const Services& services, QWidget* parent)
    : DataWindow(services, QStringLiteral("frmToolsView"), parent),
      m_fields(new ToolFields(this, ToolWindowKind::View, kViewFrame1)),
      m_img(qvui::Placed(new QLabel(this), "img", kViewImg)),
      m_btnCopy(qvui::NewButton(this, "btnCopy", QStringLiteral("复制"), kViewBtnCopy)),
      m_btnCopyFile(qvui::NewButton(this, "btnCopyFile", QStringLiteral("复制文件"), kViewBtnCopyFile)),
      m_btnOpenPath(qvui::NewButton(this, "btnOpenPath", QStringLiteral("打开路径"), kViewBtnOpenPath))
{
    OnClick(m_btnCopy, [this] { CopyClick(); }, qvdw::Handler::Other);
    OnClick(m_btnCopyFile, [this] { CopyFileClick(); }, qvdw::Handler::Other);
    OnClick(m_btnOpenPath, [this] { OpenPathClick(); }, qvdw::Handler::Other);
}

QWidget* frmToolsView::MainTextBox()
{
    return m_fields->txtName();
}

void frmToolsView::LoadOwn()
{
    m_fields->FillCategories();
    const std::optional<qint64> id = ItemId();
    // Without an id the window keeps its filled category box, but shows no tool and no picture.
    if (!id)
        return;
    // One read serves the type, the picture and the fields, so all three describe the same state
    // of the record.
    const ToolItem item = ReadTool(*id);
    m_type = item.type;
    // A program (type 0) or any other file, as large as the picture box.
    m_img->setPixmap(qvskin::KindPicture(item.type == 0 ? QStringLiteral("imgProgram") : QStringLiteral("imgFileView"),
                                         m_img->height()));
    m_fields->ShowTool(item);
}

void frmToolsView::CopyClick()
{
    CopyTextAndClose(ToolCopyText(m_fields->txtName()->text(), m_fields->txtPath()->toPlainText(),
                                  m_fields->txtDesc()->toPlainText()),
                     QStringLiteral("复制成功!"));
}

void frmToolsView::CopyFileClick()
{
    const Services& s = services();
    // The sender takes these three by reference, so without any one of them the click does
    // nothing.
    if (!s.desktop || !s.paste || !s.messages)
        return;
    // A file copy on the clipboard, nothing pasted; a missing file is reported here.
    EntrySender sender(*s.desktop, *s.paste, *s.messages, nullptr, *s.config);
    sender.CopyFileViaShell(m_fields->txtPath()->toPlainText().trimmed(), false);
}

void frmToolsView::OpenPathClick()
{
    m_fields->OpenPathClick();
}
