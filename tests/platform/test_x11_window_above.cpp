// The keep-above switch on a real X display with a window manager: a window made above stays over
// a window activated after it, also when it was switched before it was shown; dropping the state
// neither hides nor moves it, and an ordinary window can then cover it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "platform/x11_desktop.h"
#include "test_wait.h"
#include "x11_tools.h"

namespace {

using qvtest::HasAboveState;

// Takes widgets and passes on their native ids; winId() creates the native window if there is none
// yet.
bool IsStackedAbove(const QWidget& upper, const QWidget& lower)
{
    return qvtest::IsStackedAbove(upper.winId(), lower.winId());
}

class X11Above : public ::testing::Test {
protected:
    // A skip or a fatal failure here keeps the test body from running. The window manager is
    // waited for, since it may still be starting when the test does.
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs the xcb platform";
        ASSERT_TRUE(desktop.IsConnected());
        ASSERT_TRUE(qvtest::WaitUntil([&] { return desktop.HasWindowManager(); })) << "no window manager";
    }
    // A fatal assertion leaves only this helper, not the test that called it.
    void ShowAt(QWidget& w, const QRect& r, const char* title)
    {
        w.setWindowTitle(title);
        w.setGeometry(r);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, qvtest::kWaitMs)) << title;
    }
    void Activate(QWidget& w)
    {
        ASSERT_TRUE(desktop.ActivateWindow(w.winId()));
        // ActivateWindow only asks the window manager, so the result has to be waited for.
        QV_WAIT_FOR(desktop.IsWindowActive(w.winId()), "activation");
    }

    qv::X11Desktop desktop;
};

TEST_F(X11Above, AboveWindowStaysOverAnotherAndDroppingItKeepsItMappedInPlace)
{
    QWidget above, other;
    // The two rectangles overlap by 250 by 150 pixels, so the stacking order decides which window
    // covers the other.
    ShowAt(above, QRect(100, 100, 300, 200), "above");
    ShowAt(other, QRect(150, 150, 300, 200), "other");
    Activate(above);

    ASSERT_TRUE(desktop.SetWindowAbove(above.winId(), true));
    QV_WAIT_FOR(HasAboveState(above), "the window manager's above state");
    Activate(other);
    QV_WAIT_FOR(IsStackedAbove(above, other), "the above window over the activated one");
    // Checked for a further 200 ms, because the window manager might still restack after the first
    // look.
    EXPECT_TRUE(qvtest::StaysTrue([&] { return IsStackedAbove(above, other); }, 200));

    // Taken while the above state is still set, as the reference for the position after dropping
    // it.
    QRect frameBefore, clientBefore;
    ASSERT_TRUE(desktop.WindowRect(above.winId(), &frameBefore, &clientBefore));
    ASSERT_TRUE(desktop.SetWindowAbove(above.winId(), false));
    QV_WAIT_FOR(!HasAboveState(above), "the above state dropped");
    EXPECT_TRUE(desktop.IsWindowVisible(above.winId())) << "dropping it must not hide the window";
    EXPECT_TRUE(above.isVisible());
    QRect frameAfter, clientAfter;
    ASSERT_TRUE(desktop.WindowRect(above.winId(), &frameAfter, &clientAfter));
    EXPECT_EQ(clientAfter, clientBefore) << "dropping it must not move the window";
    EXPECT_EQ(frameAfter, frameBefore);

    // Now an ordinary window: activating the other one covers it.
    Activate(other);
    QV_WAIT_FOR(IsStackedAbove(other, above), "the other window over the dropped one");
}

TEST_F(X11Above, WindowSwitchedAboveBeforeItIsShownIsAboveOnceShown)
{
    QWidget other, above;
    ShowAt(other, QRect(150, 150, 300, 200), "other");
    above.setGeometry(100, 100, 300, 200);
    above.setWindowTitle("above");
    // winId() creates the native window without showing it, so the state is requested on an
    // unmapped window and must survive mapping.
    ASSERT_TRUE(desktop.SetWindowAbove(above.winId(), true));
    above.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&above, qvtest::kWaitMs));
    QV_WAIT_FOR(HasAboveState(above), "the above state after mapping");
    Activate(other);
    QV_WAIT_FOR(IsStackedAbove(above, other), "the above window over the activated one");
}

TEST_F(X11Above, UnknownWindowIsRefused)
{
    // Unlike RecordingDesktop, which accepts any id but 0, the real desktop must also refuse an id
    // that belongs to no window.
    EXPECT_FALSE(desktop.SetWindowAbove(0, true));
    EXPECT_FALSE(desktop.SetWindowAbove(0x7ffffff0, true));
}

}  // namespace
