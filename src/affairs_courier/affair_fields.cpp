/*
 * Builds the dialog that the New and Edit affair windows share and carries its contents to the
 * save. The constructor creates the movable controls with empty rectangles or none, then
 * ApplyLayout gives them their places from one AffairEditLayout, the same path a layout computed
 * for another window height takes. A click on the confirm button reaches the subclass through
 * ConfirmClick. Save then reads the boxes through Form, passes them to SaveAffair and shows a
 * refusal through ShowAffairCheck. Rectangles stay in twips until TwipsRectToPixels turns them
 * into pixels.
 */
#include "affairs_courier/affair_fields.h"

#include <QFrame>

#include "controls/dialog_skin.h"
#include "controls/ole_color.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "data/pylib.h"
#include "ui/common/limited_edit.h"
#include "ui/common/twips_controls.h"

namespace {

// These three keep their places at every window height, so they are not part of AffairEditLayout.
// They are relative to the frame.
constexpr QRect kAffairDialogLabel1(120, 210, 1065, 330);
constexpr QRect kAffairDialogTxtName(120, 500, 6500, 330);
constexpr QRect kAffairDialogLabel2(120, 900, 1065, 330);

}  // namespace

XPCheckBox* NewAffairCheck(QWidget* parent, const char* name, const QString& caption, const QRect& twips)
{
    auto* box = new XPCheckBox(QString::fromLatin1(name), parent);
    box->setCaption(caption);
    const QColor back = qvskin::DialogBackColor();
    box->setBackColor(qvdraw::RGBValue(back.red(), back.green(), back.blue()));
    box->setGeometry(TwipsRectToPixels(twips));
    return box;
}

AffairEditLayout AffairEditDesignLayout()
{
    return {QRect(120, 450, 6750, 6360), QRect(120, 1190, 6500, 4260), QRect(120, 5500, 1065, 330),
            QRect(1365, 5500, 1500, 330), QRect(120, 5880, 6500, 330),  QRect(5200, 6920, 750, 330),
            QRect(6100, 6920, 750, 330)};
}

AffairEditLayout AffairEditLayoutFor(const AffairEditLayout& design, int windowHeightTwips)
{
    // Starts from a copy so that left edges, widths and the heights not set below stay as
    // designed. The steps run from top to bottom because each reads the values just set. At a
    // window height of 8000 the frame becomes 7010 high and the description 4910, the check boxes
    // move to 1190 + 4910 + 80 = 6180, the address to 6180 + 330 + 30 = 6540 and the buttons to
    // 450 + 7010 + 90 = 7550.
    AffairEditLayout l = design;
    l.frameEdit.setHeight(windowHeightTwips - 990);
    l.txtAffairsDescribe.setHeight(l.frameEdit.height() - 2100);
    // Uses top() + height() because QRect::bottom() is one less than that sum.
    l.chkUseUrl.moveTop(l.txtAffairsDescribe.top() + l.txtAffairsDescribe.height() + 80);
    l.chkUseUrlFix.moveTop(l.chkUseUrl.top());
    l.txtAffairsUrl.moveTop(l.chkUseUrl.top() + l.chkUseUrl.height() + 30);
    l.btnConfirm.moveTop(l.frameEdit.top() + l.frameEdit.height() + 90);
    l.btnCancel.moveTop(l.btnConfirm.top());
    return l;
}

// The frame is declared before the boxes in the class, so it already exists when they take it as
// their parent. Only its object name depends on which window is built.
AffairEditWindow::AffairEditWindow(const Services& services, const QString& name)
    : DataWindow(services, name),
      m_frame(qvui::Named(new QFrame(this), name == QLatin1String("frmAffairsEdit") ? "frameEdit" : "Frame1")),
      m_txtAffairsName(qvui::Placed(new LimitedLineEdit(m_frame), "txtAffairsName", kAffairDialogTxtName)),
      m_txtAffairsDescribe(new LimitedPlainTextEdit(m_frame)),
      m_chkUseUrl(NewAffairCheck(m_frame, "chkUseUrl", QStringLiteral("启用网址"), QRect())),
      m_txtAffairsUrl(new LimitedLineEdit(m_frame)),
      m_btnConfirm(qvui::NewButton(this, "btnConfirm", QStringLiteral("确定"), QRect())),
      m_btnCancel(qvui::NewButton(this, "btnCancel", QStringLiteral("取消"), QRect()))
{
    qvui::NewLabel(m_frame, "Label1", QStringLiteral("标题："), kAffairDialogLabel1);
    qvui::NewLabel(m_frame, "Label2", QStringLiteral("描述："), kAffairDialogLabel2);
    m_txtAffairsName->setTypingLimit(kAffairTitleLimit);
    qvui::Named(m_txtAffairsDescribe, "txtAffairsDescribe")->setTypingLimit(kAffairDescribeLimit);
    m_txtAffairsDescribe->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    qvui::Named(m_txtAffairsUrl, "txtAffairsUrl")->setTypingLimit(kAffairUrlLimit);
    // In a window of another name the pointer stays null, which ApplyLayout tests for.
    if (name == QLatin1String("frmAffairsEdit")) {
        m_chkUseUrlFix = NewAffairCheck(m_frame, "chkUseUrlFix", QStringLiteral("启用网址不变"), QRect());
        m_chkUseUrlFix->hide();
    }
    // Has to follow the creation of the second check box, or that box would miss its place.
    ApplyLayout(AffairEditDesignLayout());
    setTabOrder(m_txtAffairsName, m_txtAffairsDescribe);
    setTabOrder(m_txtAffairsDescribe, m_chkUseUrl);
    setTabOrder(m_chkUseUrl, m_txtAffairsUrl);
    setTabOrder(m_txtAffairsUrl, m_btnConfirm);
    setTabOrder(m_btnConfirm, m_btnCancel);
    // ConfirmClick is looked up when the click arrives, so the subclass's override runs although
    // the connection is made in the base constructor.
    OnClick(m_btnConfirm, [this] { ConfirmClick(); });
}

void AffairEditWindow::ApplyLayout(const AffairEditLayout& l)
{
    m_frame->setGeometry(TwipsRectToPixels(l.frameEdit));
    m_txtAffairsDescribe->setGeometry(TwipsRectToPixels(l.txtAffairsDescribe));
    m_chkUseUrl->setGeometry(TwipsRectToPixels(l.chkUseUrl));
    if (m_chkUseUrlFix)
        m_chkUseUrlFix->setGeometry(TwipsRectToPixels(l.chkUseUrlFix));
    m_txtAffairsUrl->setGeometry(TwipsRectToPixels(l.txtAffairsUrl));
    m_btnConfirm->setGeometry(TwipsRectToPixels(l.btnConfirm));
    m_btnCancel->setGeometry(TwipsRectToPixels(l.btnCancel));
}

// The texts are returned as typed; CheckAffair and SaveAffair do the trimming.
AffairForm AffairEditWindow::Form() const
{
    return {m_txtAffairsName->text(), m_txtAffairsDescribe->toPlainText(), m_chkUseUrl->Value() == 1,
            m_txtAffairsUrl->text()};
}

QWidget* AffairEditWindow::MainTextBox()
{
    return m_txtAffairsName;
}

// Passes null for the manager's own list, so only the main views can be patched. An exception from
// SaveAffair is not caught here and reaches the caller.
bool AffairEditWindow::Save(AffairWriter writer, qint64 id)
{
    const AffairSave saved = SaveAffair(writer, Form(), id, Pinyin(), nullptr, services().views);
    if (!saved.check.ok) {
        ShowAffairCheck(*this, saved.check, m_txtAffairsName, m_txtAffairsDescribe, m_txtAffairsUrl);
        return false;
    }
    return true;
}

void ShowAffairCheck(DataWindow& window, const AffairCheck& check, QWidget* title, QWidget* description, QWidget* url)
{
    window.Message(check.message);
    QWidget* focus = nullptr;
    switch (check.focus) {
    case AffairField::Title: focus = title; break;
    case AffairField::Description: focus = description; break;
    case AffairField::Url: focus = url; break;
    // A refusal that names no box leaves the focus where it was.
    case AffairField::None: break;
    }
    if (focus)
        focus->setFocus();
}
