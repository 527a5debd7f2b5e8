#pragma once
// frmAddUser "新增用户": adds one account (name, password, "是否默认用户", "是否系统管理员") and
// stays open, emptied, for the next; each account added is listed in the user manager at once.
// The first account must be a system administrator.
#include <QLineEdit>

#include "ui/common/data_window.h"

class frmUser;
class XPCheckBox;
class XPCmdButton;

class frmAddUser : public DataWindow {
    Q_OBJECT
public:
    // `manager`: the user manager whose list shows the new accounts.
    frmAddUser(const Services& services, frmUser& manager, QWidget* parent = nullptr);

    QLineEdit* txtUserName() const { return m_txtUserName; }
    QLineEdit* txtPassWord() const { return m_txtPassWord; }
    XPCheckBox* chkDefalutUser() const { return m_chkDefalutUser; }
    XPCheckBox* chkAdmin() const { return m_chkAdmin; }

    void btnComfirm_Click();

protected:
    void ClearForNext() override;
    QWidget* MainTextBox() override { return m_txtUserName; }

private:
    frmUser& m_manager;
    QLineEdit* m_txtUserName = nullptr;
    QLineEdit* m_txtPassWord = nullptr;
    XPCheckBox* m_chkDefalutUser = nullptr;
    XPCheckBox* m_chkAdmin = nullptr;
};
