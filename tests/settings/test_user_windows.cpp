// The user manager, its add dialog and the sign-in on a fixture shared database with the test
// services: the list, the row choice, every message of adding, changing and deleting, and the
// sign-in at start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <memory>

#include "app/globals.h"
#include "app/twips.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "settings/frm_add_user.h"
#include "settings/frm_login.h"
#include "settings/frm_user.h"
#include "settings/user_accounts.h"
#include "test_services.h"
#include "test_support.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"

#include "qstring_print.h"

namespace {

// Runs `act` on the first top-level window of type W once the event loop of a modal window runs.
template <typename W>
void WhenShown(std::function<void(W&)> act)
{
    // The zero delay only queues the action, so a test calls this before the call that blocks in a
    // modal window, and that window's own event loop runs it. The lambda holds its own copy of
    // `act`, since this function has returned by then; locals that `act` captures by reference
    // must still be alive.
    QTimer::singleShot(0, [act] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<W*>(top); w && w->isVisible()) {
                act(*w);
                // Leaves at once, because `act` may have closed windows and the remaining pointers
                // in the list need not be valid any more.
                return;
            }
        // Reached when the event loop ran but no visible window of type W was up, so a window that
        // failed to open is reported and not passed over.
        ADD_FAILURE() << "no window open";
    });
}

class UserWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The grade is a global that some tests overwrite, so each test starts again from 1, the
        // grade at which the manager opens.
        g_UserGrade = 1;
        EnsureDatabases();
    }
    // Whatever a test did, the shared database must be closed again at its end. This runs before
    // the fixture's members, the temporary folder among them, are destroyed.
    void TearDown() override { EXPECT_FALSE(IsDatabaseOpen(DbKind::Shared)); }
    // The two flags are default user, then administrator. 甲 comes first because the first account
    // has to be an administrator.
    void TwoAccounts()
    {
        ASSERT_EQ(AddUserAccount("甲", "pw1", true, true), AccountResult::Done);
        ASSERT_EQ(AddUserAccount("乙", "pw2", false, false), AccountResult::Done);
    }
    std::unique_ptr<frmUser> OpenManager()
    {
        auto w = std::make_unique<frmUser>(ts.services);
        w->Load();
        return w;
    }
    // Joins the three columns with spaces: name, default flag and role, so 乙 with both flags off
    // reads "乙 否 普通用户".
    static QStringList Rows(frmUser& w)
    {
        QStringList rows;
        BrowseListModel* m = w.ListView1()->listModel();
        for (int r = 0; r < m->rowCount(); ++r)
            rows << QStringList{m->index(r, 0).data().toString(), m->index(r, 1).data().toString(),
                                m->index(r, 2).data().toString()}
                        .join(' ');
        return rows;
    }
    // Setting the index moves the current row and the signal is then emitted by hand, as a click
    // in the list would do. The row must exist, since CurrentRow() is dereferenced.
    static void Choose(frmUser& w, int row)
    {
        w.ListView1()->setCurrentIndex(w.ListView1()->model()->index(row, 0));
        emit w.RowChosen(*w.CurrentRow());
    }
    // Emits the button's signal directly, with no mouse event. A wrong object name gives a null
    // pointer here, so the names must match those of the window.
    static void Press(QWidget& w, const char* button) { emit w.findChild<XPCmdButton*>(button)->Click(); }

    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
};

TEST_F(UserWindowsTest, TheManagerListsAccountsAndNeverShowsAPassword)
{
    TwoAccounts();
    auto w = OpenManager();
    EXPECT_EQ(w->windowTitle(), "用户管理");
    EXPECT_EQ(w->size(), QSize(TwipsToPixels(5025), TwipsToPixels(5610)));
    EXPECT_TRUE(ts.run.setWindowOpen);
    EXPECT_EQ(Rows(*w), (QStringList{"甲 是 系统管理员", "乙 否 普通用户"}));

    // Typed before any row is chosen: if choosing a row filled in the stored password, this text
    // would be overwritten.
    w->txtPassWord()->setText("typed");
    Choose(*w, 1);
    EXPECT_EQ(w->txtUserName()->text(), "乙");
    EXPECT_EQ(w->chkDefalutUser()->Value(), 0);
    EXPECT_EQ(w->chkAdmin()->Value(), 0);
    Choose(*w, 0);
    EXPECT_EQ(w->txtUserName()->text(), "甲");
    EXPECT_EQ(w->chkDefalutUser()->Value(), 1);
    EXPECT_EQ(w->chkAdmin()->Value(), 1);
    EXPECT_EQ(w->txtPassWord()->text(), "typed");  // only what the user typed
    w->close();
    EXPECT_FALSE(ts.run.setWindowOpen);
}

TEST_F(UserWindowsTest, ChangingKeepsAnEmptyBoxsPasswordAndShowsTheRow)
{
    TwoAccounts();
    auto w = OpenManager();
    Choose(*w, 1);
    w->chkAdmin()->setValue(1);
    w->chkDefalutUser()->setValue(1);
    // The password box has not been touched, so the change is saved with it empty; the sign-in
    // with "pw2" below shows that the old password survived.
    Press(*w, "btnEdit");
    EXPECT_EQ(ts.messages.messages, QStringList{"编辑成功!"});
    // Both rows now read 是: making 乙 a default user does not take the flag from 甲.
    EXPECT_EQ(Rows(*w), (QStringList{"甲 是 系统管理员", "乙 是 系统管理员"}));
    EXPECT_TRUE(SignInUserAccount("乙", "pw2"));
    EXPECT_TRUE(w->isVisible());  // a manager stays open
}

TEST_F(UserWindowsTest, EveryRefusalSaysWhyAndWritesNothing)
{
    TwoAccounts();
    struct Case {
        const char* name;
        bool admin;
        const char* button;
        QStringList answers;
        QStringList messages;
        QStringList questions;
        QStringList rows;  // afterwards
    };
    const QStringList both{"甲 是 系统管理员", "乙 否 普通用户"};
    const QString lastAdmin = "系统管理员不能全部删除，\r\n至少要保留一个系统管理员否则无法管理软件！";
    // The cases share one database, so the confirmed deletion has to stay last: each case before
    // it expects both accounts to be there still.
    const Case cases[] = {
        {"", true, "btnEdit", {}, {"请选择要编辑的用户名!"}, {}, both},
        {"   ", true, "btnEdit", {}, {"请选择要编辑的用户名!"}, {}, both},
        {"丙", true, "btnEdit", {}, {"此用户不存在!"}, {}, both},
        {"甲", false, "btnEdit", {}, {"系统中至少要保留一个系统管理员否则无法管理软件!"}, {}, both},
        {"", true, "btnDel", {}, {"请选择要删除的用户!"}, {}, both},
        {"丙", true, "btnDel", {}, {"此用户不存在!"}, {}, both},
        {"甲", true, "btnDel", {}, {lastAdmin}, {}, both},
        {"乙", false, "btnDel", {"no"}, {}, {"您确认要删除用户\"乙\"吗？"}, both},
        {"乙", false, "btnDel", {"yes"}, {}, {"您确认要删除用户\"乙\"吗？"}, {"甲 是 系统管理员"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.name);
        auto w = OpenManager();
        // The test services keep adding to these lists, so they are emptied to leave only this
        // case's messages and questions.
        ts.messages.messages.clear();
        ts.messages.questions.clear();
        // Answers are queued before the press because the question is asked, and answered, inside
        // the click.
        for (const QString& a : c.answers)
            ts.messages.answer(a);
        w->txtUserName()->setText(QString::fromUtf8(c.name));
        w->chkAdmin()->setValue(c.admin ? 1 : 0);
        Press(*w, c.button);
        EXPECT_EQ(ts.messages.messages, c.messages);
        EXPECT_EQ(ts.messages.questions, c.questions);
        EXPECT_EQ(Rows(*w), c.rows);
        EXPECT_EQ(Rows(*OpenManager()), c.rows);  // as stored
    }
}

TEST_F(UserWindowsTest, TheAddDialogListsEachAccountAndStaysOpen)
{
    auto w = OpenManager();
    bool seen = false;
    // "新增" opens the dialog modally; it adds the first account (an administrator), a refused
    // one, and a second, then closes.
    WhenShown<frmAddUser>([&](frmAddUser& d) {
        seen = true;
        struct Step {
            const char* name;
            bool admin;
            const char* message;  // "" none
        };
        // The order matters, as the steps build on an empty account table: 客服 is refused as a
        // first user without administrator rights, and the second 管理员 is refused because the first
        // was stored. The apostrophe in O'Neil would end a quoted SQL text early if it were not
        // handled.
        const Step steps[] = {
            {"客服", false, "第一个用户必须是系统管理员!"},
            {"  ", true, "请输入用户名!"},
            {"管理员", true, ""},
            {"管理员", false, "此用户已经存在!"},
            {"O'Neil", false, ""},
        };
        for (const Step& s : steps) {
            ts.messages.messages.clear();
            d.txtUserName()->setText(QString::fromUtf8(s.name));
            d.txtPassWord()->setText("pw");
            d.chkAdmin()->setValue(s.admin ? 1 : 0);
            d.chkDefalutUser()->setValue(1);
            Press(d, "btnComfirm");
            EXPECT_EQ(ts.messages.messages.join(""), QString::fromUtf8(s.message)) << s.name;
            // An empty expected message means the account was added, and the dialog then clears
            // its boxes for the next one.
            if (!*s.message) {
                EXPECT_EQ(d.txtUserName()->text(), "");
                EXPECT_EQ(d.txtPassWord()->text(), "");
                EXPECT_EQ(d.chkAdmin()->Value() + d.chkDefalutUser()->Value(), 0);
            }
        }
        EXPECT_EQ(d.windowTitle(), "新增用户");
        // The manager's list is already up to date while the dialog is still open. Both rows read
        // 是 because each step ticks the default box.
        EXPECT_EQ(Rows(*w), (QStringList{"管理员 是 系统管理员", "O'Neil 是 普通用户"}));
        Press(d, "btnCancel");
    });
    // Returns only after the queued action has pressed "btnCancel", so `seen` is settled by the
    // next line.
    Press(*w, "btnAdd");
    EXPECT_TRUE(seen);
    EXPECT_TRUE(SignInUserAccount("O'Neil", "pw"));
}

TEST_F(UserWindowsTest, OnlyAnAdministratorOpensTheManager)
{
    TwoAccounts();
    // With grade 0 no action is queued, since it would report a missing window; the call must
    // simply return. With grade 1 the action closes the manager, which lets the call return.
    for (int grade : {0, 1}) {
        g_UserGrade = static_cast<int16_t>(grade);
        bool opened = false;
        if (grade == 1)
            WhenShown<frmUser>([&](frmUser& w) {
                opened = true;
                w.close();
            });
        OpenUserManager(ts.services);
        EXPECT_EQ(opened, grade == 1) << grade;
    }
}

TEST_F(UserWindowsTest, SignInPreselectsTheDefaultAndChecksThePassword)
{
    // Added before 甲 and without the default flag, so preselecting 甲 below cannot come from taking
    // the earliest account.
    ASSERT_EQ(AddUserAccount("管理员", "admin", false, true), AccountResult::Done);
    TwoAccounts();  // 甲 is the default
    frmLogin d(ts.services);
    d.Load();
    EXPECT_EQ(d.windowTitle(), "用户登录");
    EXPECT_EQ(d.cboUserName()->count(), 3);
    EXPECT_EQ(d.cboUserName()->currentText(), "甲");
    EXPECT_TRUE(d.txtPassWord()->echoMode() == QLineEdit::Password);

    d.txtPassWord()->setText("pw2");  // 乙's password
    Press(d, "btnComfirm");
    EXPECT_EQ(ts.messages.messages, QStringList{"用户名或密码错误!"});
    EXPECT_FALSE(d.SignedIn());
    EXPECT_EQ(d.txtPassWord()->text(), "");
    // Rejected is also a dialog's initial result, so this shows that the wrong password did not
    // accept it.
    EXPECT_EQ(d.result(), QDialog::Rejected);

    d.cboUserName()->setCurrentText("乙");
    d.txtPassWord()->setText("pw2");
    Press(d, "btnComfirm");
    // Stops the test on failure, because the next line dereferences the signed-in account.
    ASSERT_TRUE(d.SignedIn());
    EXPECT_EQ(d.SignedIn()->grade, 0);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(UserWindowsTest, TheUserAtStart)
{
    StartupValues os;
    os.userName = "osuser";
    os.userGrade = 1;
    struct Case {
        bool accounts;
        const char* signIn;  // the password typed for 乙; nullptr: cancel
        bool goesOn;
        QString user;
        int grade;
    };
    const Case cases[] = {
        {false, nullptr, true, "osuser", 1},  // no accounts: the OS account, full rights, no dialog
        {true, nullptr, false, "before", 9},  // cancel ends the program
        {true, "pw2", true, "乙", 0},         // the grade comes from the verified row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        // Removes the accounts of the previous case; otherwise TwoAccounts would meet its own
        // names again and be refused.
        ExecuteSharedSql("delete from Users");
        if (c.accounts)
            TwoAccounts();
        // Marker values that no sign-in gives: finding "before" and 9 afterwards proves that
        // cancelling left both globals alone.
        g_UserName = "before";
        g_UserGrade = 9;
        bool dialog = false;
        if (c.accounts)
            WhenShown<frmLogin>([&](frmLogin& d) {
                dialog = true;
                if (!c.signIn) {
                    Press(d, "btnCancel");
                    return;
                }
                d.cboUserName()->setCurrentText("乙");
                d.txtPassWord()->setText(c.signIn);
                Press(d, "btnComfirm");
            });
        // Blocks while the sign-in dialog is open, and the action queued above answers it from
        // inside this call.
        EXPECT_EQ(SignInAtStart(ts.services, os), c.goesOn);
        EXPECT_EQ(dialog, c.accounts);
        EXPECT_EQ(g_UserName, c.user);
        EXPECT_EQ(g_UserGrade, c.grade);
    }
}

}  // namespace
