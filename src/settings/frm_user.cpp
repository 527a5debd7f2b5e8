/*
 * Shows the local accounts as list rows and runs the add, edit and delete buttons against the
 * account functions. LoadOwn fills the list when the window opens; choosing a row sends it through
 * Choose into the edit area, and the buttons read their input from there. The account functions
 * decide whether a change is allowed and answer with an AccountResult. A refusal becomes a message
 * and leaves the list alone, while a success changes just the row concerned, without reading the
 * accounts again.
 */
#include "settings/frm_user.h"

#include "app/globals.h"
#include "app/qt_edge.h"
#include "app/run_state.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "settings/frm_add_user.h"
#include "settings/user_accounts.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/common/twips_controls.h"

namespace {

// Places in twips: the list, the edit area under it, the buttons at the bottom.
constexpr QRect kFrameQuery(120, 450, 4785, 2850);
// Same width and height as kFrameQuery, so a change of one size needs the other.
constexpr QRect kListView1(0, 0, 4785, 2850);
// The check boxes above end at 4290 + 330 = 4620 twips, which leaves a gap of 270 before the
// buttons.
constexpr int kButtonsTop = 4890;

QLineEdit* NewEdit(QWidget* parent, const char* name, const QRect& twips)
{
    return qvui::Placed(new QLineEdit(parent), name, twips);
}

XPCheckBox* NewCheck(QWidget* parent, const char* name, const QString& caption, const QRect& twips)
{
    auto* box = qvui::Placed(new XPCheckBox(QString::fromLatin1(name), parent), name, twips);
    box->setCaption(caption);
    return box;
}

}  // namespace

// The order is tied to UserManagerRow, which fills the cells, and to Choose, which reads the
// default mark as cell 2 and the grade as cell 3. Moving a column means changing all three.
QList<ManagerColumn> UserManagerColumns()
{
    return {{QStringLiteral("用户名"), 1460, 1}, {QStringLiteral("默认"), 620, 2}, {QStringLiteral("级别"), 1200, 3}};
}

// The name is the key and not one of the cells, so the first entry of cells is column 2 and the
// second is column 3.
ManagerRow UserManagerRow(const UserAccount& account)
{
    ManagerRow row;
    row.key = account.name;
    row.cells = {DefaultUserText(account.defaultUser), GradeText(account.grade)};
    return row;
}

frmUser::frmUser(const Services& services, QWidget* parent)
    : ManagerWindow(services, QStringLiteral("frmUser"), UserManagerColumns(), parent)
{
    using qvui::NewButton;
    using qvui::NewLabel;
    frameQuery()->setGeometry(TwipsRectToPixels(kFrameQuery));
    ListView1()->setGeometry(TwipsRectToPixels(kListView1));
    NewLabel(this, "lblUserName", QStringLiteral("用户名:"), {120, 3450, 800, 300});
    m_txtUserName = NewEdit(this, "txtUserName", {960, 3420, 3945, 330});
    NewLabel(this, "lblPassWord", QStringLiteral("密码:"), {120, 3870, 800, 300});
    m_txtPassWord = NewEdit(this, "txtPassWord", {960, 3840, 3945, 330});
    m_txtPassWord->setEchoMode(QLineEdit::Password);
    m_chkDefalutUser = NewCheck(this, "chkDefalutUser", QStringLiteral("是否默认用户"), {960, 4290, 1800, 330});
    m_chkAdmin = NewCheck(this, "chkAdmin", QStringLiteral("是否系统管理员"), {2880, 4290, 2025, 330});
    auto* add = NewButton(this, "btnAdd", QStringLiteral("新增"), {120, kButtonsTop, 1100, 375});
    auto* edit = NewButton(this, "btnEdit", QStringLiteral("编辑"), {1340, kButtonsTop, 1100, 375});
    auto* del = NewButton(this, "btnDel", QStringLiteral("删除"), {2560, kButtonsTop, 1100, 375});
    NewButton(this, "btnCancel", QStringLiteral("取消"), {3780, kButtonsTop, 1100, 375});
    OnClick(add, [this] { btnAdd_Click(); });
    OnClick(edit, [this] { btnEdit_Click(); });
    OnClick(del, [this] { btnDel_Click(); });
    connect(this, &ManagerWindow::RowChosen, this, Guarded(this, &frmUser::Choose));
}

// The window's right edge meets the main window's left edge: with the main window at x = 500 and a
// width of 300, it moves to x = 200. Without a host or main window the position is not changed
// here. The setWindowOpen flag raised here is lowered again in UnloadOwn.
void frmUser::LoadOwn()
{
    // Beside the main window on its left, tops aligned.
    if (QWidget* main = Host() ? Host()->MainWindow() : nullptr)
        move(main->x() - width(), main->y());
    services().run->setWindowOpen = true;
    FillList();
}

void frmUser::UnloadOwn()
{
    services().run->setWindowOpen = false;
}

void frmUser::FillList()
{
    // Accounts are few: read through the accounts' own statement, then shown as rows.
    const QList<UserAccount> accounts = ListUserAccounts();
    BrowseListModel* model = ListView1()->listModel();
    QList<ListRowData> rows;
    rows.reserve(accounts.size());
    for (const UserAccount& a : accounts)
        rows.append(UserManagerRow(a).ToListRow());
    model->setRows(std::move(rows));
}

// The marks are recovered by comparing the cell texts with what DefaultUserText and GradeText
// return, so rows must be built with the same two functions. Any grade text other than that of
// grade 1 leaves the administrator box unticked.
void frmUser::Choose(const ManagerRow& row)
{
    m_txtUserName->setText(row.key);
    m_chkDefalutUser->setValue(row.cell(2) == DefaultUserText(true) ? 1 : 0);
    m_chkAdmin->setValue(row.cell(3) == GradeText(1) ? 1 : 0);
}

void frmUser::btnAdd_Click()
{
    frmAddUser dialog(services(), *this);
    dialog.Open();
}

void frmUser::btnEdit_Click()
{
    // Read once, so that the stored account and the row rebuilt below get the same marks.
    const bool defaultUser = m_chkDefalutUser->Value() == 1;
    const bool admin = m_chkAdmin->Value() == 1;
    const AccountChange change = EditUserAccount(m_txtUserName->text(), m_txtPassWord->text(), defaultUser, admin);
    // Each refusal returns before the list is touched. The default branch counts as success, so a
    // new refusal value in AccountResult needs its own case here.
    switch (change.result) {
    case AccountResult::EmptyName:
        Message(QStringLiteral("请选择要编辑的用户名!"));
        m_txtUserName->setFocus();
        return;
    case AccountResult::LastAdmin:
        Message(QStringLiteral("系统中至少要保留一个系统管理员否则无法管理软件!"));
        return;
    case AccountResult::Missing:
        Message(QStringLiteral("此用户不存在!"));
        return;
    default:
        break;
    }
    // The row is found and rebuilt by the name the account functions report as stored, not by the
    // text typed in the box.
    UpdateRowById(change.storedName, UserManagerRow({change.storedName, defaultUser, int16_t(admin ? 1 : 0)}));
    // Emptied so that this password is not applied to the next account edited.
    m_txtPassWord->clear();
    FinishEdit();
}

void frmUser::btnDel_Click()
{
    const QString typed = m_txtUserName->text();
    // Checked before the question, so the user is not asked to confirm a deletion that would be
    // refused anyway.
    AccountResult check = CheckDeleteUserAccount(typed);
    if (check == AccountResult::Done) {
        if (!Confirm(QStringLiteral("您确认要删除用户\"%1\"吗？").arg(typed)))
            return;
        const AccountChange change = DeleteUserAccount(typed);
        // The deletion reports its own result, which can differ from the earlier check; a refusal
        // at this point falls through to the same messages below.
        check = change.result;
        if (check == AccountResult::Done) {
            RemoveRowById(change.storedName);
            m_txtUserName->clear();
            m_txtPassWord->clear();
            m_chkDefalutUser->setValue(0);
            return;
        }
    }
    if (check == AccountResult::EmptyName)
        Message(QStringLiteral("请选择要删除的用户!"));
    else if (check == AccountResult::LastAdmin)
        Message(QStringLiteral("系统管理员不能全部删除，\r\n至少要保留一个系统管理员否则无法管理软件！"));
    else if (check == AccountResult::Missing)
        Message(QStringLiteral("此用户不存在!"));
}

void OpenUserManager(const Services& services)
{
    if (g_UserGrade == 0)
        return;
    // The window is a local object, so Open must not return before it has closed.
    frmUser window(services);
    window.Open();
}
