/*
 * Builds a form of two text boxes and two check boxes and hands their contents to AddUserAccount,
 * whose result decides what happens next. A refused entry leaves everything as typed, so that it
 * can be corrected. An accepted one refreshes the user manager's list and then empties the form.
 * The window holds that manager by reference, so the manager has to outlive it.
 */
#include "settings/frm_add_user.h"

#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "settings/frm_user.h"
#include "settings/user_accounts.h"
#include "ui/common/twips_controls.h"

frmAddUser::frmAddUser(const Services& services, frmUser& manager, QWidget* parent)
    : DataWindow(services, QStringLiteral("frmAddUser"), parent), m_manager(manager)
{
    using qvui::NewButton;
    using qvui::NewLabel;
    using qvui::Placed;
    NewLabel(this, "lblUserName", QStringLiteral("用户名:"), {120, 480, 800, 300});
    m_txtUserName = Placed(new QLineEdit(this), "txtUserName", {960, 450, 2250, 330});
    NewLabel(this, "lblPassWord", QStringLiteral("密码:"), {120, 900, 800, 300});
    m_txtPassWord = Placed(new QLineEdit(this), "txtPassWord", {960, 870, 2250, 330});
    m_txtPassWord->setEchoMode(QLineEdit::Password);
    m_chkDefalutUser = Placed(new XPCheckBox(QStringLiteral("chkDefalutUser"), this), "chkDefalutUser",
                              {120, 1320, 1500, 330});
    m_chkDefalutUser->setCaption(QStringLiteral("是否默认用户"));
    m_chkAdmin = Placed(new XPCheckBox(QStringLiteral("chkAdmin"), this), "chkAdmin", {1650, 1320, 1600, 330});
    m_chkAdmin->setCaption(QStringLiteral("是否系统管理员"));
    auto* confirm = NewButton(this, "btnComfirm", QStringLiteral("确定"), {600, 1860, 1000, 375});
    NewButton(this, "btnCancel", QStringLiteral("取消"), {1740, 1860, 1000, 375});
    OnClick(confirm, [this] { btnComfirm_Click(); });
}

void frmAddUser::btnComfirm_Click()
{
    // Only the check box value 1 counts as ticked. The name and password are passed on exactly as
    // typed.
    const AccountResult result = AddUserAccount(m_txtUserName->text(), m_txtPassWord->text(),
                                                m_chkDefalutUser->Value() == 1, m_chkAdmin->Value() == 1);
    switch (result) {
    case AccountResult::EmptyName:
        Message(QStringLiteral("请输入用户名!"));
        m_txtUserName->setFocus();
        return;
    case AccountResult::Exists:
        Message(QStringLiteral("此用户已经存在!"));
        m_txtUserName->setFocus();
        return;
    // The focus is not sent to the name box here, since the name is not the reason for the
    // refusal.
    case AccountResult::FirstNotAdmin:
        Message(QStringLiteral("第一个用户必须是系统管理员!"));
        return;
    default:
        break;
    }
    // Reached only when none of the three refusals above has returned.
    m_manager.FillList();
    ClearForNext();
}

void frmAddUser::ClearForNext()
{
    m_txtUserName->clear();
    m_txtPassWord->clear();
    m_chkDefalutUser->setValue(0);
    m_chkAdmin->setValue(0);
    m_txtUserName->setFocus();
}
