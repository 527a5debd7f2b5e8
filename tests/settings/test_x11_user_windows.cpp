// The accounts as a user meets them on a real X display with openbox: the user manager opened from
// the management menu's "用户管理" over the real main window, a row chosen with the real pointer,
// and the sign-in dialog on the screen. Pictures of both windows go to the
// shot folder (tests/test_support.h).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "app/globals.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "settings/frm_login.h"
#include "settings/frm_user.h"
#include "settings/user_accounts.h"
#include "test_support.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/main/jc_button.h"
#include "maintenance/x11_menu_steps.h"
#include "window_fit.h"

namespace {

using qvtest::Step;
using qvtest::Xdo;

// The window's picture as the screen shows it, saved under `name` in the shot folder.
void SaveShot(const QWidget& w, const QString& name)
{
    const QImage img = QGuiApplication::primaryScreen()->grabWindow(w.winId()).toImage();
    EXPECT_EQ(img.size(), w.size());
    EXPECT_TRUE(img.save(qvtest::ShotDir() + "/" + name)) << name.toStdString();
}

class UserWindowsX11 : public qvtest::MenuX11Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadProgramSettings());
        g_UserGrade = 1;
        ASSERT_EQ(AddUserAccount("管理员", "admin", true, true), AccountResult::Done);
        ASSERT_EQ(AddUserAccount("客服小王", "kf", false, false), AccountResult::Done);
        WireMenus();
        ASSERT_NO_FATAL_FAILURE(OpenMain());
    }
};

TEST_F(UserWindowsX11, TheManageMenuOpensTheUserManager)
{
    JcButton* manage = w->Button("btnManage");
    ASSERT_TRUE(manage);
    const QPoint at = manage->mapToGlobal(manage->rect().center());
    Step pick([this] { return Showing("mnuManage"); }, [this] { PickItem("mnuManageUser"); }, "the manage menu");
    frmUser* shown = nullptr;
    bool worked = false;
    Step work([&] { return (shown = Shown<frmUser>()) != nullptr && qvtest::CaughtUpWithServer(); },
              [&] {
                  // Beside the main window on its left, tops aligned, with both accounts listed.
                  EXPECT_EQ(shown->x() + shown->width(), w->x());
                  EXPECT_EQ(shown->y(), w->y());
                  ASSERT_EQ(shown->RowCount(), 2);
                  SaveShot(*shown, "frmUser.png");
                  // The two check boxes lie on the window's background, their captions centred.
                  const QStringList looks = qvtest::CheckBoxLookFaults(shown);
                  EXPECT_EQ(looks, QStringList()) << looks.join('\n').toStdString();
                  // A left click on the second row copies its name and marks, never a password.
                  BrowseListView* list = shown->ListView1();
                  const QRect r = list->visualRect(list->listModel()->index(1, 0));
                  ASSERT_TRUE(Click(list->viewport()->mapToGlobal(r.center()), 1));
                  QV_WAIT_FOR(shown->txtUserName()->text() == "客服小王", "the row copied into the boxes");
                  EXPECT_EQ(shown->chkAdmin()->Value(), 0);
                  EXPECT_EQ(shown->txtPassWord()->text(), "");
                  worked = true;
                  auto* cancel = shown->findChild<XPCmdButton*>("btnCancel");
                  ASSERT_TRUE(Click(cancel->mapToGlobal(cancel->rect().center()), 1));
              },
              "the user manager on the screen");
    ASSERT_TRUE(Click(at, 1));
    QV_WAIT_FOR(pick.done() && work.done() && AllClosed() && !Shown<frmUser>(), "the user manager closed");
    EXPECT_TRUE(worked);
    EXPECT_FALSE(ts.run.setWindowOpen);
}

// The sign-in comes before the main window exists.
class SignInX11 : public qvtest::X11ProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadProgramSettings());
        ASSERT_EQ(AddUserAccount("管理员", "admin", true, true), AccountResult::Done);
        ASSERT_EQ(AddUserAccount("客服小王", "kf", false, false), AccountResult::Done);
    }
};

// The sign-in dialog's picture where the window manager put it, the default user chosen.
TEST_F(SignInX11, TheSignInDialogOnTheScreen)
{
    frmLogin d(ts.services);
    d.Load();
    d.show();
    QV_WAIT_FOR(d.windowHandle() && d.windowHandle()->isExposed() && qvtest::CaughtUpWithServer(),
                "the sign-in dialog on the screen");
    EXPECT_EQ(d.cboUserName()->currentText(), "管理员");  // the default user
    SaveShot(d, "frmLogin.png");
}

}  // namespace
