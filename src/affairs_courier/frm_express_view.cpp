/*
 * Shows one courier link and copies its name, its address or both. Loading fills the two boxes
 * from the stored row; the copy handlers then read the boxes, not the database, so they copy what
 * is on display. Each handler tests for empty text first, and only a non-empty copy reaches the
 * call that also closes the window.
 */
#include "affairs_courier/frm_express_view.h"

#include "controls/xp_cmd_button.h"
#include "ui/common/limited_edit.h"
#include "ui/common/twips_controls.h"

frmExpressView::frmExpressView(const Services& services, QWidget* parent)
    : DataWindow(services, QStringLiteral("frmExpressView"), parent), m_boxes(NewCourierBoxes(this, true))
{
    using qvui::NewButton;
    XPCmdButton* name = NewButton(this, "btnCopyExpressName", QStringLiteral("复制名称"), {120, 3030, 1000, 330});
    XPCmdButton* url = NewButton(this, "btnCopyExpressUrl", QStringLiteral("复制网址"), {1290, 3030, 1005, 330});
    XPCmdButton* both = NewButton(this, "btnCopyNameUrl", QStringLiteral("复制名称和网址"), {2860, 3030, 1500, 330});
    OnClick(name, [this] { CopyNameClick(); }, qvdw::Handler::Other);
    OnClick(url, [this] { CopyUrlClick(); }, qvdw::Handler::Other);
    OnClick(both, [this] { CopyNameUrlClick(); }, qvdw::Handler::Other);
}

QWidget* frmExpressView::MainTextBox()
{
    return m_boxes.txtExpressName;
}

void frmExpressView::LoadOwn()
{
    // Without an item id the boxes are left unfilled, and the copy buttons then find nothing to
    // copy.
    const std::optional<qint64> id = ItemId();
    if (!id)
        return;
    const CourierItem item = ReadCourier(*id);
    m_boxes.txtExpressName->setText(item.name);
    m_boxes.txtExpressUrl->setPlainText(item.url);
}

void frmExpressView::CopyNameClick()
{
    if (!m_boxes.txtExpressName->text().isEmpty())
        CopyTextAndClose(m_boxes.txtExpressName->text(), QStringLiteral("名称复制成功!"));
}

void frmExpressView::CopyUrlClick()
{
    if (!m_boxes.txtExpressUrl->toPlainText().isEmpty())
        CopyTextAndClose(m_boxes.txtExpressUrl->toPlainText(), QStringLiteral("网址复制成功!"));
}

void frmExpressView::CopyNameUrlClick()
{
    const QString name = m_boxes.txtExpressName->text();
    const QString url = m_boxes.txtExpressUrl->toPlainText();
    // One empty field stops the whole copy; otherwise the name comes first, then CR LF, then the
    // address.
    if (!name.isEmpty() && !url.isEmpty())
        CopyTextAndClose(name + QStringLiteral("\r\n") + url, QStringLiteral("名称和网址复制成功!"));
}
