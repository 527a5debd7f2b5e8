// Window utilities on a real X display with a window manager: a click into a no-activate
// window leaves the focus where it was until the window is activated for typing, and a window
// whose close is switched off survives the window manager's close (Alt+F4).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include "ui/common/window_utils.h"

namespace {

bool Xdo(const QStringList& args)
{
    const int rc = QProcess::execute("xdotool", args);
    QTest::qWait(250);
    return rc == 0;
}

QString N(int v) { return QString::number(v); }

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
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chat));

    QWidget main;
    main.setWindowFlag(Qt::FramelessWindowHint);
    auto* search = new QLineEdit(&main);
    search->setGeometry(10, 10, 150, 24);
    main.setGeometry(500, 50, 200, 300);
    main.show(); // shown first, then switched to no-activate while visible
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    chat.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chat));
    SetNoActivateStyle(&main);
    QTest::qWait(200);

    const QPoint p = main.mapToGlobal(QPoint(100, 200));
    ASSERT_TRUE(Xdo({"mousemove", N(p.x()), N(p.y()), "click", "1"}));
    EXPECT_EQ(QApplication::activeWindow(), &chat) << "the click left the focus with the other window";
    EXPECT_TRUE(chatInput->hasFocus());

    ActivateForTyping(&main, search);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    EXPECT_TRUE(search->hasFocus());
}

TEST_F(X11Windows, SwitchedOffCloseSurvivesTheWindowManagersClose)
{
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    DisableCloseMenu(&window);
    ASSERT_TRUE(Xdo({"key", "alt+F4"}));
    EXPECT_TRUE(window.isVisible());
    EnableCloseMenu(&window);
    ASSERT_TRUE(Xdo({"key", "alt+F4"}));
    EXPECT_FALSE(window.isVisible());
}

} // namespace
