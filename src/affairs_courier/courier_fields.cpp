/*
 * Builds the name and address boxes of the courier dialogs and runs the save behind the confirm
 * button. NewCourierBoxes makes the frame for editable and read-only windows alike. In
 * CourierEditWindow a click calls the subclass's ConfirmClick, and Save passes the typed texts to
 * SaveCourier and shows a refusal through ShowCourierCheck.
 */
#include "affairs_courier/courier_fields.h"

#include <QFrame>

#include "affairs_courier/affair_fields.h"
#include "controls/xp_cmd_button.h"
#include "ui/common/limited_edit.h"
#include "ui/common/twips_controls.h"

// The boxes are children of the frame and the frame of the window, so Qt deletes them with it; the
// returned pointers own nothing and must not be used after that.
CourierBoxes NewCourierBoxes(QWidget* window, bool readOnly)
{
    using qvui::NewLabel;
    using qvui::Placed;
    QFrame* frame = Placed(new QFrame(window), "Frame1", {120, 450, 4260, 2460});
    CourierBoxes b;
    NewLabel(frame, "Label1", QStringLiteral("名称："), {120, 210, 1065, 330});
    b.txtExpressName = Placed(new LimitedLineEdit(frame), "txtExpressName", {120, 500, 4020, 330});
    b.txtExpressName->setTypingLimit(kCourierNameLimit);
    NewLabel(frame, "Label2", QStringLiteral("网址："), {120, 945, 960, 330});
    b.txtExpressUrl = Placed(new LimitedPlainTextEdit(frame), "txtExpressUrl", {120, 1230, 4020, 1100});
    b.txtExpressUrl->setTypingLimit(kCourierDialogUrlLimit);
    b.txtExpressUrl->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    b.txtExpressName->setReadOnly(readOnly);
    b.txtExpressUrl->setReadOnly(readOnly);
    return b;
}

void ShowCourierCheck(DataWindow& window, const CourierCheck& check, QWidget* name, QWidget* url)
{
    window.Message(check.message);
    // A refusal that names neither box leaves the focus where it was.
    if (check.focus == CourierField::Name)
        name->setFocus();
    else if (check.focus == CourierField::Url)
        url->setFocus();
}

CourierEditWindow::CourierEditWindow(const Services& services, const QString& name)
    : DataWindow(services, name),
      m_boxes(NewCourierBoxes(this, false)),
      m_btnConfirm(qvui::NewButton(this, "btnConfirm", QStringLiteral("确定"), {2720, 3030, 750, 330}))
{
    XPCmdButton* cancel = qvui::NewButton(this, "btnCancel", QStringLiteral("取消"), {3620, 3030, 750, 330});
    setTabOrder(m_boxes.txtExpressName, m_boxes.txtExpressUrl);
    setTabOrder(m_boxes.txtExpressUrl, m_btnConfirm);
    // Each call puts its second widget right after its first, so the pairs must be set in this
    // sequence to form one chain.
    setTabOrder(m_btnConfirm, cancel);
    OnClick(m_btnConfirm, [this] { ConfirmClick(); });
}

CourierForm CourierEditWindow::Form() const
{
    return {m_boxes.txtExpressName->text(), m_boxes.txtExpressUrl->toPlainText()};
}

QWidget* CourierEditWindow::MainTextBox()
{
    return m_boxes.txtExpressName;
}

// No manager's list is passed, so only the main views can be patched. False means a refusal has
// been shown; exceptions go on to the caller.
bool CourierEditWindow::Save(CourierWriter writer, qint64 id)
{
    const CourierSave saved = SaveCourier(writer, Form(), id, Pinyin(), nullptr, services().views);
    if (!saved.check.ok) {
        ShowCourierCheck(*this, saved.check, m_boxes.txtExpressName, m_boxes.txtExpressUrl);
        return false;
    }
    return true;
}
