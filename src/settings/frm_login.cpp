/*
 * Asks for a user at program start and records who it is. SignInAtStart skips the dialog when
 * there are no accounts; otherwise it fills the dialog with Load, runs it, and takes name and
 * grade from the account that btnComfirm_Click stored. Exceptions on either path become messages,
 * and at start they also make the sign-in fail.
 */
#include "settings/frm_login.h"

#include <QComboBox>

#include "app/messages.h"
#include "app/numbered_error.h"
#include "app/qt_edge.h"
#include "controls/dialog_frame.h"
#include "controls/xp_cmd_button.h"
#include "ui/common/twips_controls.h"

namespace {

constexpr int kWidthTwips = 3330;
constexpr int kHeightTwips = 2100;

}  // namespace

frmLogin::frmLogin(const Services& services, QWidget* parent) : PlacedDialog(parent), m_services(services)
{
    using qvui::NewButton;
    using qvui::NewLabel;
    using qvui::Placed;
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("用户登录"));
    NewLabel(this, "lblUserName", QStringLiteral("用户名:"), {120, 510, 800, 300});
    m_cboUserName = qvui::NewComboBox(this, "cboUserName", {960, 480, 2250, 330});
    NewLabel(this, "lblPassWord", QStringLiteral("密码:"), {120, 960, 800, 300});
    m_txtPassWord = Placed(new QLineEdit(this), "txtPassWord", {960, 930, 2250, 330});
    m_txtPassWord->setEchoMode(QLineEdit::Password);
    auto* confirm = NewButton(this, "btnComfirm", QStringLiteral("确定"), {600, 1500, 1000, 375});
    auto* cancel = NewButton(this, "btnCancel", QStringLiteral("取消"), {1740, 1500, 1000, 375});
    // An exception while the password is checked is shown as a message and the dialog stays open
    // for another try.
    connect(confirm, &XPCmdButton::Click, this, Guarded([this] {
        RunReportingErrors([this] { btnComfirm_Click(); },
                           [this](const QString& text) {
                               if (m_services.messages)
                                   m_services.messages->Message(text);
                           });
    }));
    connect(cancel, &XPCmdButton::Click, this, &QDialog::reject);
    // Return in the password box emits the button's own Click signal, so it takes the same
    // error-reporting path as the mouse.
    connect(m_txtPassWord, &QLineEdit::returnPressed, confirm, &XPCmdButton::Click);
    SetupDialogWindow(this, kWidthTwips, kHeightTwips);
    if (QLabel* title = DialogTitleLabel(this))
        title->setText(windowTitle());
}

void frmLogin::Load()
{
    m_cboUserName->clear();
    int chosen = -1;
    for (const UserAccount& a : ListUserAccounts()) {
        // The count before addItem is the index the new entry will get. If the second and third
        // accounts are both marked default, chosen becomes 1 at the second and the third no longer
        // changes it. With none marked, the first entry is selected.
        if (a.defaultUser && chosen < 0)
            chosen = m_cboUserName->count();
        m_cboUserName->addItem(a.name);
    }
    m_cboUserName->setCurrentIndex(chosen >= 0 ? chosen : 0);
    m_txtPassWord->setFocus();
}

void frmLogin::btnComfirm_Click()
{
    // The dialog is accepted only with an account stored. After a failure the name stays selected
    // and only the password is emptied.
    m_signedIn = SignInUserAccount(m_cboUserName->currentText(), m_txtPassWord->text());
    if (m_signedIn) {
        accept();
        return;
    }
    if (m_services.messages)
        m_services.messages->Message(QStringLiteral("用户名或密码错误!"));
    m_txtPassWord->clear();
    m_txtPassWord->setFocus();
}

bool SignInAtStart(const Services& services, StartupValues values)
{
    // Two separate outcomes: signedIn turns false when the dialog is cancelled, ran is false when
    // an exception was reported. Either one returns before TakeUserValues, so the current user is
    // not replaced.
    bool signedIn = true;
    const bool ran = RunReportingErrors(
        [&] {
            // Leaves signedIn true and values unchanged, so the caller's user is the one taken
            // over.
            if (!HasUserAccounts())
                return;
            frmLogin dialog(services);
            dialog.Load();
            if (dialog.exec() != QDialog::Accepted || !dialog.SignedIn()) {
                signedIn = false;
                return;
            }
            values.userName = dialog.SignedIn()->name;
            values.userGrade = dialog.SignedIn()->grade;
        },
        [&services](const QString& text) {
            if (services.messages)
                services.messages->Message(text);
        });
    if (!ran || !signedIn)
        return false;
    TakeUserValues(values);
    return true;
}
