// The keyboard after a window of the program closes, on a real X display with openbox, the real
// main window and a stand-in chat window where the user types: the exit question opened by a real
// click on the main window's close image and answered 取消 with a real click gives the keyboard
// back to the chat window (the main window below it never takes the keyboard), and keys typed
// afterwards reach the chat window.
#include <gtest/gtest.h>

#include <QWidget>

#include "chat/test_x11_standin.h"
#include "test_wait.h"
#include "ui/common/message_boxes.h"
#include "x11_box_answer.h"
#include "x11_program_fixture.h"

// Xlib last: its macros would break the Qt headers.
#include <X11/keysym.h>

#include "x11_keyboard.h"

namespace {

class KeyboardReturnX11 : public qvtest::X11ProgramTest {
protected:
    void SetUp() override
    {
        ts.services.messages = &boxes;
        ASSERT_NO_FATAL_FAILURE(LoadProgramSettings());
        ts.config.SetText(SettingKey::QueryBarShowFlag, "0");
        ASSERT_NO_FATAL_FAILURE(OpenMain());
        ASSERT_TRUE(chat.Start());
        ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    }
    void TearDown() override
    {
        chat.Stop();
        X11ProgramTest::TearDown();
    }

    qvui::ProgramMessageBoxes boxes{{&ts.sound, &ts.topCheck, nullptr, &ts.run}};
    standin::ChatWindow chat;
    qvtest::XTestKeyboard keyboard;
};

TEST_F(KeyboardReturnX11, TheExitQuestionAnsweredCancelGivesTheKeyboardBackToTheChatWindow)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(chat.Clear());
        {
            qvtest::BoxAnswer cancel(desktop, "frmComfirm", "btnCancel");
            ASSERT_TRUE(qvtest::ClickAt(w->findChild<QWidget*>("imgClose")));
            QV_WAIT_FOR(cancel.answered(), "the exit question answered 取消");
            EXPECT_EQ(cancel.text(), "您确认要退出吗？");
        }
        EXPECT_TRUE(w->isVisible());
        // XGetInputFocus inside the chat window, which the window manager names active as well.
        QV_WAIT_FOR(desktop.IsWindowActive(chat.id), "the keyboard back in the chat window");
        keyboard.Tap(XK_a);
        EXPECT_TRUE(chat.WaitText("a")) << chat.text.toStdString();
    }
}

}  // namespace
