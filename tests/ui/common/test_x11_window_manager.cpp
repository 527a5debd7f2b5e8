// How the window manager treats the program's windows, on a real X display: a click into a
// no-activate window leaves the focus where it was until the window is activated for typing, and a
// window whose close is switched off survives the window manager's close (Alt+F4).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include "test_wait.h"
#include "ui/common/close_switch.h"
#include "ui/common/window_activation.h"
#include "x11_tools.h"

namespace {

using qvtest::N;
using qvtest::Xdo;


class PressCounter : public QObject {
public:
    explicit PressCounter(int* count) : m_count(count) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress)
            ++*m_count;
        return false;
    }

private:
    int* m_count;
};

class CloseCounter : public QObject {
public:
    explicit CloseCounter(int* count) : m_count(count) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Close)
            ++*m_count;
        return false;
    }

private:
    int* m_count;
};

class X11Windows : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs the xcb platform";
    }
};

TEST_F(X11Windows, NoActivateWindowKeepsTheFocusElsewhereUntilActivatedForTyping)
{
    QWidget chat;
    auto* chatInput = new QLineEdit(&chat);
    chat.setGeometry(50, 50, 300, 200);
    chat.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chat, qvtest::kWaitMs));

    QWidget main;
    main.setWindowFlag(Qt::FramelessWindowHint);
    auto* search = new QLineEdit(&main);
    search->setGeometry(10, 10, 150, 24);
    main.setGeometry(500, 50, 200, 300);
    main.show();  // shown first, then switched to no-activate while visible
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, qvtest::kWaitMs));
    chat.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chat, qvtest::kWaitMs));
    SetNoActivateStyle(&main);

    // The click arrives (the window sees the press) and the focus stays where it was for as
    // long as a window manager takes to move it.
    int presses = 0;
    PressCounter counter(&presses);
    main.installEventFilter(&counter);
    const QPoint p = main.mapToGlobal(QPoint(100, 200));
    ASSERT_TRUE(Xdo({"mousemove", "--sync", N(p.x()), N(p.y()), "click", "1"}));
    QV_WAIT_FOR(presses == 1, "the click on the no-activate window");
    EXPECT_TRUE(qvtest::StaysTrue([&] { return QApplication::activeWindow() == &chat; }, 1000))
        << "the click left the focus with the other window";
    EXPECT_TRUE(chatInput->hasFocus());

    ActivateForTyping(&main, search);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main, qvtest::kWaitMs));
    EXPECT_TRUE(search->hasFocus());
}

TEST_F(X11Windows, SwitchedOffCloseSurvivesTheWindowManagersClose)
{
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, qvtest::kWaitMs));
    int closeRequests = 0;
    CloseCounter counter(&closeRequests);
    DisableCloseMenu(&window);
    window.installEventFilter(&counter);
    // The window manager's Alt+F4 closes the window it holds active: wait until that is this one.
    QV_WAIT_FOR(qvtest::ActiveWindow() == quint64(window.winId()), "the window active for the window manager");
    ASSERT_TRUE(Xdo({"key", "alt+F4"}));
    QV_WAIT_FOR(closeRequests == 1, "the window manager's close request");
    EXPECT_TRUE(window.isVisible());
    EnableCloseMenu(&window);
    ASSERT_TRUE(Xdo({"key", "alt+F4"}));
    QV_WAIT_FOR(!window.isVisible(), "the window closed");
}

}  // namespace
