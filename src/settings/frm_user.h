#pragma once
// frmUser "用户管理": the local user accounts in a list ("用户名", "默认", "级别") above an edit
// area (name and password boxes, "是否默认用户", "是否系统管理员"). A left click on a row copies its
// name and marks into the edit area, never a password. "新增" opens frmAddUser; "编辑" changes
// the account named in the name box (an empty password box keeps its password); "删除" deletes
// it after a confirmation. The last system administrator can neither lose the rights nor be
// deleted. The rules are in user_accounts.h.
//
// Only a system administrator manages accounts: OpenUserManager opens nothing for grade 0.
#include <QLineEdit>

#include "ui/managers/manager_window.h"

class XPCheckBox;
class XPCmdButton;
struct UserAccount;

class frmUser : public ManagerWindow {
    Q_OBJECT
public:
    explicit frmUser(const Services& services, QWidget* parent = nullptr);

    QLineEdit* txtUserName() const { return m_txtUserName; }
    QLineEdit* txtPassWord() const { return m_txtPassWord; }
    XPCheckBox* chkDefalutUser() const { return m_chkDefalutUser; }
    XPCheckBox* chkAdmin() const { return m_chkAdmin; }

    // Fills the list with every account, in the database's order.
    void FillList();

    void btnAdd_Click();
    void btnEdit_Click();
    void btnDel_Click();

protected:
    void LoadOwn() override;
    void UnloadOwn() override;
    QWidget* MainTextBox() override { return m_txtUserName; }

private:
    void Choose(const ManagerRow& row);

    QLineEdit* m_txtUserName = nullptr;
    QLineEdit* m_txtPassWord = nullptr;
    XPCheckBox* m_chkDefalutUser = nullptr;
    XPCheckBox* m_chkAdmin = nullptr;
};

// The list's columns and an account's row (key and "用户名" the name).
QList<ManagerColumn> UserManagerColumns();
ManagerRow UserManagerRow(const UserAccount& account);

// Opens the user manager modally and returns when it has closed; for grade 0 it opens nothing.
void OpenUserManager(const Services& services);
