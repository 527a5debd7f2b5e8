/*
 * Shows one affair without letting it be changed and offers its texts for copying. LoadOwn reads
 * the affair by the window's item id and fills the fields; each copy handler then takes its text
 * from those fields, not from the database. A handler first tests for empty text, and only then
 * calls CopyTextAndClose with the text and its success message.
 */
#include "affairs_courier/frm_affairs_view.h"

#include <QFrame>

#include "affairs_courier/affair_fields.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "ui/common/limited_edit.h"
#include "ui/common/twips_controls.h"

frmAffairsView::frmAffairsView(const Services& services, QWidget* parent)
    : DataWindow(services, QStringLiteral("frmAffairsView"), parent)
{
    using qvui::NewButton;
    using qvui::NewLabel;
    using qvui::Placed;
    QFrame* frame = Placed(new QFrame(this), "Frame1", {120, 450, 6750, 6360});
    NewLabel(frame, "Label1", QStringLiteral("标题："), {120, 210, 1065, 330});
    m_txtCaption = Placed(new LimitedLineEdit(frame), "txtCaption", {120, 500, 6500, 330});
    NewLabel(frame, "Label2", QStringLiteral("描述："), {120, 900, 1065, 330});
    m_txtDescribe = Placed(new LimitedPlainTextEdit(frame), "txtDescribe", {120, 1190, 6500, 4260});
    m_txtDescribe->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The address row where the New and Edit windows have it.
    const AffairEditLayout row = AffairEditDesignLayout();
    // The description box ends at 1190 + 4260 = 5450 twips within the frame, so the shared layout
    // must keep this row below that and above the frame's height of 6360.
    m_chkUseUrl = NewAffairCheck(frame, "chkUseUrl", QStringLiteral("启用网址"), row.chkUseUrl);
    // The tick box is disabled to stop changes, while the text boxes are only made read-only, so
    // their text can still be selected and scrolled.
    m_chkUseUrl->setEnabled(false);
    m_txtAffairsUrl = Placed(new LimitedLineEdit(frame), "txtAffairsUrl", row.txtAffairsUrl);
    m_txtCaption->setReadOnly(true);
    m_txtDescribe->setReadOnly(true);
    m_txtAffairsUrl->setReadOnly(true);
    XPCmdButton* caption = NewButton(this, "btnCopyCaption", QStringLiteral("复制标题"), {90, 6920, 1005, 330});
    XPCmdButton* describe = NewButton(this, "btnCopyDescribe", QStringLiteral("复制描述"), {1350, 6920, 1005, 330});
    XPCmdButton* both =
        NewButton(this, "btnCopyCaptionDescribe", QStringLiteral("复制标题和描述"), {2625, 6920, 1545, 330});
    XPCmdButton* url = NewButton(this, "btnCopyUrl", QStringLiteral("复制网址"), {5850, 6920, 1005, 330});
    setTabOrder(m_txtCaption, m_txtDescribe);
    // Qt passes over a disabled widget when tabbing, so in use Tab goes from the description
    // straight to the address.
    setTabOrder(m_txtDescribe, m_chkUseUrl);
    setTabOrder(m_chkUseUrl, m_txtAffairsUrl);
    setTabOrder(m_txtAffairsUrl, caption);
    setTabOrder(caption, describe);
    setTabOrder(describe, both);
    setTabOrder(both, url);
    OnClick(caption, [this] { CopyCaptionClick(); }, qvdw::Handler::Other);
    OnClick(describe, [this] { CopyDescribeClick(); }, qvdw::Handler::Other);
    OnClick(both, [this] { CopyCaptionDescribeClick(); }, qvdw::Handler::Other);
    OnClick(url, [this] { CopyUrlClick(); }, qvdw::Handler::Other);
}

QWidget* frmAffairsView::MainTextBox()
{
    return m_txtCaption;
}

void frmAffairsView::LoadOwn()
{
    const std::optional<qint64> id = ItemId();
    // Without an id the fields stay empty, and the copy buttons then do nothing.
    if (!id)
        return;
    const AffairItem item = ReadAffair(*id);
    m_txtCaption->setText(item.title);
    m_txtDescribe->setPlainText(item.description);
    m_chkUseUrl->setValue(item.urlOn ? 1 : 0);
    m_txtAffairsUrl->setText(item.url);
}

void frmAffairsView::CopyCaptionClick()
{
    if (!m_txtCaption->text().isEmpty())
        CopyTextAndClose(m_txtCaption->text(), QStringLiteral("标题复制成功!"));
}

void frmAffairsView::CopyDescribeClick()
{
    if (!m_txtDescribe->toPlainText().isEmpty())
        CopyTextAndClose(m_txtDescribe->toPlainText(), QStringLiteral("描述复制成功!"));
}

void frmAffairsView::CopyCaptionDescribeClick()
{
    // Title and description are joined by one line break: "A" and "B" give "A\r\nB". Both must be
    // filled, so the break never stands at an edge beside an empty part.
    if (!m_txtCaption->text().isEmpty() && !m_txtDescribe->toPlainText().isEmpty())
        CopyTextAndClose(m_txtCaption->text() + QStringLiteral("\r\n") + m_txtDescribe->toPlainText(),
                         QStringLiteral("标题和描述复制成功!"));
}

void frmAffairsView::CopyUrlClick()
{
    if (!m_txtAffairsUrl->text().isEmpty())
        CopyTextAndClose(m_txtAffairsUrl->text(), QStringLiteral("网址复制成功!"));
}
