// The no-activate style and the activation of a window for typing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMenu>
#include <QPushButton>
#include <QHelpEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QWindow>
#include <memory>

#include "test_wait.h"
#include "ui/common/window_activation.h"

namespace {

// The flag lives in two places: windowFlags() is what the widget keeps, and
// windowHandle()->flags() is what its QWindow has. Before the first show there may be no QWindow,
// so only the widget's flag is read until the window is exposed.
TEST(NoActivate, StyleAppliesBeforeAndAfterShowingAndComesOff)
{
    QWidget before;
    SetNoActivateStyle(&before);
    EXPECT_TRUE(before.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    before.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&before, qvtest::kWaitMs));
    EXPECT_TRUE(before.windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus);

    QWidget after;
    after.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&after, qvtest::kWaitMs));
    // Qt hides a shown widget when its window flags are set through setWindowFlags(), so
    // visibility is checked right after the call, with no wait in between.
    SetNoActivateStyle(&after);
    EXPECT_TRUE(after.isVisible()) << "setting the style on a shown window keeps it shown";
    EXPECT_TRUE(after.windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(after.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    SetNoActivateStyle(&after, false);
    EXPECT_FALSE(after.windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(after.isVisible());
}

TEST(NoActivate, WindowActivatedForTypingTakesTheStyleBackWhenItLosesTheActivation)
{
    QWidget other;
    other.setGeometry(10, 10, 100, 100);
    QWidget window;
    auto* search = new QLineEdit(&window);
    window.setGeometry(200, 10, 100, 100);
    SetNoActivateStyle(&window);
    other.show();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, qvtest::kWaitMs));
    // Both copies of the flag must be set, so a style restored on only one of them does not count.
    // It reads windowHandle(), so it may be called only once the window has been shown.
    auto styled = [&] {
        return bool(window.windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus) &&
               bool(window.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    };
    // Twice: the style must come back after every typing, not only after the first.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ActivateForTyping(&window, search);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, qvtest::kWaitMs));
        EXPECT_FALSE(styled()) << "the window takes typing";
        EXPECT_TRUE(search->hasFocus());
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other, qvtest::kWaitMs));
        // The style may return a little after the other window has become active, so this waits
        // for it instead of checking once.
        QV_EXPECT_WAIT_FOR(styled(), "the no-activate style back after the window lost the activation");
    }
    // Taken away for good, the style stays away.
    SetNoActivateStyle(&window, false);
    // With the style removed beforehand, losing the activation must not bring it back: typing
    // restores only a style the window had.
    ActivateForTyping(&window, search);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, qvtest::kWaitMs));
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, qvtest::kWaitMs));
    EXPECT_FALSE(window.windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus);
}

// Hiding or destroying an active window with the style deactivates it inside Qt's hide: the style
// must come back there without running other events (a timer of a window half destroyed).
TEST(NoActivate, HidingAnActiveWindowRunsNoOtherEvents)
{
    QWidget window;
    auto* search = new QLineEdit(&window);
    window.setGeometry(200, 10, 100, 100);
    SetNoActivateStyle(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, qvtest::kWaitMs));
    ActivateForTyping(&window, search);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, qvtest::kWaitMs));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // A timer of interval 0 fires on the next turn of the event loop. Nothing between here and the
    // check turns the loop except hide() itself, so one tick is enough to show that it processed
    // events.
    timer.start(0);
    window.hide();
    EXPECT_EQ(ticks, 0) << "events ran inside hide()";
}

}  // namespace
