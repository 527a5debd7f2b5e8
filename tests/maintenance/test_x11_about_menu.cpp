// The About menu and the tray menu as a user works them on a real X display with openbox: the
// About window opened from its menu item, a contact copied with a click, the update notice from
// "检测更新" and closed with "暂不更新" (pictures of both under the shot folder), and "退出"
// answered with 取消 leaving the program as it was.
#include <gtest/gtest.h>

#include <QLabel>

#include "app/globals.h"
#include "controls/xbutton.h"
#include "maintenance/frm_compact.h"
#include "settings/frm_about.h"
#include "test_support.h"
#include "ui/common/message_boxes.h"
#include "ui/main/jc_button.h"
#include "x11_box_answer.h"
#include "x11_menu_steps.h"

namespace {

using qvtest::BoxAnswer;
using qvtest::Step;

class AboutMenuX11 : public qvtest::MenuX11Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadProgramSettings());
        g_UserGrade = 1;
        g_CurrentVersion = "2.0.1";
        g_UpdateFlag = "1";
        g_NewestVersion = "2.0.3";
        ts.services.messages = &boxes;
        WireMenus();
        ASSERT_NO_FATAL_FAILURE(OpenMain());
        QV_WAIT_FOR(InPlace(*w), "the main window where the window manager put it");
    }
    // The visible window of class W, active, with its full size on the X server.
    template <typename W>
    W* Placed()
    {
        W* window = Shown<W>();
        if (!window)
            return nullptr;
        const qv::WindowId id = window->winId();
        QRect frame, client;
        return (desktop.IsWindowActive(id) || (desktop.ActivateWindow(id) && desktop.IsWindowActive(id))) &&
                       desktop.WindowRect(id, &frame, &client) && client.size() == window->size()
                   ? window
                   : nullptr;
    }

    // Inside the About window's loop: a contact copied by a click, then "检测更新" with a newer
    // version offered opens the notice modal above it; "暂不更新" closes the notice, 取消 the window.
    void WorkAbout(frmAbout* window, bool& worked)
    {
        EXPECT_EQ(window->lblVer()->text(), "版本：2.0.1");
        EXPECT_TRUE(window->isModal());
        EXPECT_TRUE(window->grab().save(qvtest::ShotDir() + "/about_window.png"));
        {
            BoxAnswer ok(desktop, "frmMessage");
            ASSERT_TRUE(ClickOn(window->lblWeiXin()));
            QV_WAIT_FOR(ok.answered(), "the copy confirmed");
            EXPECT_EQ(ok.text(), "复制成功!");
        }
        Step notice([this] { return Placed<frmUpdate>() != nullptr; },
                    [&] {
                        frmUpdate* n = Placed<frmUpdate>();
                        EXPECT_EQ(n->lblTitle()->text(), "发现新版本 V2.0.3");
                        EXPECT_TRUE(n->grab().save(qvtest::ShotDir() + "/update_notice.png"));
                        EXPECT_TRUE(ClickOn(n->lblNoUpdate()));
                        if (!qvtest::WaitUntil([n] { return !n->isVisible(); })) {
                            ADD_FAILURE() << "the notice stayed open after 暂不更新";
                            n->close();
                        }
                    },
                    "the update notice");
        ASSERT_TRUE(ClickOn(window->btnCheckUpdate()));
        QV_WAIT_FOR(notice.done() && Shown<frmUpdate>() == nullptr, "the notice closed by 暂不更新");
        EXPECT_TRUE(window->isVisible());
        ASSERT_TRUE(ClickOn(window->btnCancel()));
        QV_WAIT_FOR(!window->isVisible(), "the About window closed by 取消");
        worked = true;
    }
    qvui::ProgramMessageBoxes boxes{{&ts.sound, &ts.topCheck, nullptr, &ts.run}};
};

TEST_F(AboutMenuX11, AboutWindowFromItsMenuItemWithTheUpdateNotice)
{
    JcButton* about = w->Button("btnAbout");
    ASSERT_NE(about, nullptr);
    bool worked = false;
    Step pick([this] { return Showing("mnuAbout"); }, [this] { PickItem("mnuAboutAbout"); }, "the About menu");
    Step work([this] { return Placed<frmAbout>() != nullptr; },
              [&] {
                  frmAbout* window = Placed<frmAbout>();
                  WorkAbout(window, worked);
                  if (window->isVisible())
                      window->close();  // the window must end for the test to end
              },
              "the About window");
    ASSERT_TRUE(Click(Centre(about), 1));
    QV_WAIT_FOR(pick.done() && work.done() && AllClosed(), "the About window opened from its item and closed");
    EXPECT_TRUE(worked);
    EXPECT_FALSE(ts.run.subWindowOpen);
}

// "数据压缩", answered with 确定, opens the compaction window with one close control, its frame's
// close image; a real click on it closes the window.
TEST_F(AboutMenuX11, CompactionWindowHasOneCloseControlThatClosesIt)
{
    JcButton* about = w->Button("btnAbout");
    ASSERT_NE(about, nullptr);
    BoxAnswer yes(desktop, "frmComfirm");
    QStringList closes;
    Step pick([this] { return Showing("mnuAbout"); }, [this] { PickItem("mnuAboutCompact"); }, "the About menu");
    Step work([this] { return Placed<frmCompact>() != nullptr; },
              [&] {
                  frmCompact* window = Placed<frmCompact>();
                  for (QWidget* c : window->findChildren<QWidget*>())
                      if (c->isVisible() && (qobject_cast<XButton*>(c) || c->objectName() == "imgClose"))
                          closes << c->objectName();
                  EXPECT_TRUE(ClickOn(window->findChild<QLabel*>("imgClose")));
                  if (!qvtest::WaitUntil([window] { return !window->isVisible(); })) {
                      ADD_FAILURE() << "the window stayed open after the click on its close image";
                      window->close();
                  }
              },
              "the compaction window");
    ASSERT_TRUE(Click(Centre(about), 1));
    QV_WAIT_FOR(pick.done() && yes.answered() && work.done() && AllClosed(),
                "the compaction window opened from its item and closed");
    EXPECT_EQ(closes, QStringList{"imgClose"});
}

TEST_F(AboutMenuX11, TrayExitAnsweredNoChangesNothing)
{
    const QRect before = w->geometry();
    BoxAnswer cancel(desktop, "frmComfirm", "btnCancel");
    Step pick([this] { return Showing("mnuTray"); }, [this] { PickItem("mnuTrayExit"); }, "the tray menu");
    // The tray icon's right button, as the tray control reports it.
    w->trayNotify1_MouseDown(2);
    QV_WAIT_FOR(pick.done() && cancel.answered() && AllClosed(), "退出 asked and answered with 取消");
    EXPECT_EQ(cancel.text(), "您确认要退出吗？");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->geometry(), before);
}

}  // namespace
