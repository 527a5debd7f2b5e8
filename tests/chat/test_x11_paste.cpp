// The paste sequence against a stand-in chat window in another process, under a real X server
// with a window manager.
#include <gtest/gtest.h>

#include <QWidget>

#include "app/globals.h"
#include "chat/paste_sequence.h"
#include "platform/x11_desktop.h"
#include "test_x11_standin.h"

namespace {

class X11Paste : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(desktop.IsConnected());
        ASSERT_TRUE(chat.Start());
        ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.IsWindowActive(chat.id); }, 5000));
        QTest::qWait(50);  // let the window manager settle after mapping the window
        ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.IsWindowActive(chat.id); }, 5000));
        g_AutoPressSendKey = "0";
        g_AutoPressKey = "0";
    }
    void TearDown() override
    {
        chat.Stop();
    }
    // One of our own windows comes to the front, as a click into a search box does.
    void BringOwnWindowToFront()
    {
        own.setWindowTitle(kMainWindowCaption);
        own.resize(200, 300);
        own.show();
        own.activateWindow();
        own.raise();
        ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.IsWindowActive(own.winId()); }, 5000));
        // A first show sends its activation request only once the window is exposed; let it land.
        QTest::qWait(50);
        ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.IsWindowActive(own.winId()); }, 5000));
    }
    PasteOutcome Paste(int waitMs = 0)
    {
        bool finished = false;
        PasteOutcome outcome = PasteOutcome::NotActivated;
        queue.PasteToTarget(waitMs, [&](PasteOutcome o) {
            outcome = o;
            finished = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 5000));
        return outcome;
    }

    qv::X11Desktop desktop;
    PasteQueue queue{desktop};
    standin::ChatWindow chat;
    QWidget own;
};

TEST_F(X11Paste, DesktopReportsTheChatWindowAndAnswersSafelyForVanishedIds)
{
    EXPECT_EQ(desktop.ForegroundWindow(), chat.id) << desktop.WindowClassName(desktop.ForegroundWindow()).toStdString() << "/" << desktop.WindowTitle(desktop.ForegroundWindow()).toStdString() << " own " << desktop.IsOwnWindow(desktop.ForegroundWindow());
    EXPECT_EQ(desktop.WindowClassName(chat.id), "WeChatMainWndForPC");
    EXPECT_EQ(desktop.WindowTitle(chat.id), "微信");
    QRect frame, client;
    ASSERT_TRUE(desktop.WindowRect(chat.id, &frame, &client));
    EXPECT_EQ(client.size(), QSize(420, 300));
    EXPECT_TRUE(frame.contains(client));
    EXPECT_GT(frame.height(), client.height());  // the window manager's title bar
    EXPECT_TRUE(desktop.IsWindowVisible(chat.id));
    EXPECT_FALSE(desktop.IsWindowMinimised(chat.id));
    EXPECT_FALSE(desktop.IsOwnWindow(chat.id));
    EXPECT_TRUE(desktop.HasWindowManager());

    chat.Send("MIN");
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.IsWindowMinimised(chat.id); }, 5000));
    EXPECT_TRUE(desktop.IsWindowVisible(chat.id));
    EXPECT_EQ(desktop.ForegroundWindow(), 0u);

    // Ids of no window, and of a window that has gone, never fail hard.
    const qv::WindowId gone = chat.id;
    chat.Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.WindowExists(gone); }, 5000));
    for (qv::WindowId id : {gone, qv::WindowId(0), qv::WindowId(0x7fffff01)}) {
        EXPECT_EQ(desktop.WindowTitle(id), "");
        EXPECT_EQ(desktop.WindowClassName(id), "");
        EXPECT_FALSE(desktop.WindowRect(id, &frame, &client));
        EXPECT_FALSE(desktop.IsWindowVisible(id));
        EXPECT_FALSE(desktop.IsWindowActive(id));
        EXPECT_FALSE(desktop.ActivateWindow(id));
        EXPECT_FALSE(desktop.RaiseWindow(id));
    }
}

TEST_F(X11Paste, WineAndNativeClassNamesAreTranslated)
{
    standin::ChatWindow wine;
    ASSERT_TRUE(wine.Start("WeChat.exe", "微信"));
    EXPECT_EQ(desktop.WindowClassName(wine.id), "WeChatMainWndForPC");
    standin::ChatWindow qq;
    ASSERT_TRUE(qq.Start("QQ", "张三"));
    EXPECT_EQ(desktop.WindowClassName(qq.id), "TXGuiFoundation");
}

TEST_F(X11Paste, ChineseTextArrivesAfterReactivationWithEachSendKey)
{
    const QString text = QStringLiteral("您好，亲！订单已发货 😀\n请注意查收。");
    struct Case {
        const char* flag;
        const char* key;
        QStringList keys;
    };
    const Case cases[] = {
        {"0", "Enter", {}},
        {"1", "Enter", {"ENTER"}},
        {"1", "CtrlEnter", {"CTRLENTER"}},
        {"1", "0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flag) + "|" + c.key);
        chat.Clear();
        ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.IsWindowActive(chat.id); }, 5000) ||
                    desktop.ActivateWindow(chat.id));
        QTest::qWaitFor([&] { return desktop.IsWindowActive(chat.id); }, 5000);
        CaptureTargetWindow(kMainWindowCaption, desktop);
        ASSERT_EQ(g_TargetWindow, chat.id);
        BringOwnWindowToFront();
        g_AutoPressSendKey = c.flag;
        g_AutoPressKey = c.key;
        desktop.SetClipboardText(text);
        EXPECT_EQ(Paste(), PasteOutcome::Pasted);
        EXPECT_TRUE(chat.WaitText(text)) << chat.text.toStdString();
        QTest::qWait(100);  // a send key would have arrived by now
        EXPECT_EQ(chat.keys, c.keys);
        EXPECT_FALSE(g_TargetNeedsFocus);
    }
}

TEST_F(X11Paste, MinimisedTargetIsRestoredAndPasted)
{
    CaptureTargetWindow(kQueryBarCaption, desktop);
    ASSERT_EQ(g_TargetWindow, chat.id);
    chat.Send("MIN");
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.IsWindowMinimised(chat.id); }, 5000));
    desktop.SetClipboardText(QStringLiteral("最小化之后"));
    EXPECT_EQ(Paste(100), PasteOutcome::Pasted);
    EXPECT_TRUE(chat.WaitText(QStringLiteral("最小化之后")));
    EXPECT_FALSE(desktop.IsWindowMinimised(chat.id));
}

TEST_F(X11Paste, AnotherProgramsWindowInFrontGetsNothing)
{
    CaptureTargetWindow(kMainWindowCaption, desktop);
    ASSERT_EQ(g_TargetWindow, chat.id);
    standin::ChatWindow editor;
    ASSERT_TRUE(editor.Start("gedit", "记事本"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.IsWindowActive(editor.id); }, 5000));
    g_AutoPressSendKey = "1";
    g_AutoPressKey = "Enter";
    desktop.SetClipboardText(QStringLiteral("回复内容"));
    EXPECT_EQ(Paste(), PasteOutcome::Pasted);
    EXPECT_TRUE(chat.WaitText(QStringLiteral("回复内容")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return chat.keys == QStringList{"ENTER"}; }, 2000));
    QTest::qWait(100);
    EXPECT_EQ(editor.text, "");
    EXPECT_TRUE(editor.keys.isEmpty());
}

TEST_F(X11Paste, OwnWindowsAreNeverCapturedAndAVanishedTargetGetsNothing)
{
    CaptureTargetWindow(kMainWindowCaption, desktop);
    ASSERT_EQ(g_TargetWindow, chat.id);
    BringOwnWindowToFront();
    // A search box of the quick-search bar captures while our main window is in front.
    CaptureTargetWindow(kQueryBarCaption, desktop);
    EXPECT_EQ(g_TargetWindow, chat.id);

    chat.Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.WindowExists(g_TargetWindow); }, 5000));
    QPlainTextEdit* box = new QPlainTextEdit(&own);
    box->resize(200, 300);
    box->show();
    box->setFocus();
    desktop.SetClipboardText(QStringLiteral("不该出现"));
    EXPECT_EQ(Paste(), PasteOutcome::TargetGone);
    QTest::qWait(200);
    EXPECT_EQ(box->toPlainText(), "");
}

}  // namespace
