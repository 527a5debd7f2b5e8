#pragma once
// frmLogin "用户登录": the sign-in at start when the shared database holds accounts. The name box
// lists the accounts with the default user chosen; "确定" checks the password against the stored
// hash and closes the dialog with that account, "用户名或密码错误!" otherwise; "取消" or the close
// image ends the sign-in without an account.
#include <QDialog>
#include <QLineEdit>
#include <optional>

#include "app/startup_values.h"
#include "controls/dialog_frame.h"
#include "settings/user_accounts.h"
#include "ui/common/services.h"

class QComboBox;

class frmLogin : public PlacedDialog<QDialog> {
    Q_OBJECT
public:
    explicit frmLogin(const Services& services, QWidget* parent = nullptr);

    // Fills the name box from Users (throws DbError).
    void Load();

    QComboBox* cboUserName() const { return m_cboUserName; }
    QLineEdit* txtPassWord() const { return m_txtPassWord; }
    // The account signed in (after "确定" with the right password).
    const std::optional<UserAccount>& SignedIn() const { return m_signedIn; }

    void btnComfirm_Click();

private:
    const Services& m_services;
    QComboBox* m_cboUserName = nullptr;
    QLineEdit* m_txtPassWord = nullptr;
    std::optional<UserAccount> m_signedIn;
};

// The current user at start: with no accounts in Users the operating-system account of `values`
// keeps its full rights; with accounts, the account signed in through frmLogin. Copies the user
// into g_UserName and g_UserGrade (TakeUserValues). False when the sign-in was cancelled or the
// accounts could not be read (reported): the program ends without a user.
bool SignInAtStart(const Services& services, StartupValues values);
