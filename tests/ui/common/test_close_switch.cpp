// A window's close switched off and on, and the closing of every window.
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
#include "ui/common/close_switch.h"

namespace {

// Checks that a window whose close is switched off refuses both close() and Escape until it is
// switched on again, and that closing all windows also takes one whose close is off. The switch
// holds a state and not a count: after two calls to switch it off, the window is free again once
// it has been switched on.
TEST(CloseSwitch, RefusesClosingUntilSwitchedOnAgain)
{
    QDialog dialog;
    dialog.show();
    DisableCloseMenu(&dialog);
    DisableCloseMenu(&dialog);
    EXPECT_FALSE(IsCloseMenuEnabled(&dialog));
    EXPECT_FALSE(dialog.close());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());

    EnableCloseMenu(&dialog);
    EnableCloseMenu(&dialog);
    EXPECT_TRUE(IsCloseMenuEnabled(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    EXPECT_TRUE(dialog.close());
}

TEST(UnloadAllForms, ClosesEveryWindowAlsoOneWhoseCloseIsOff)
{
    auto first = std::make_unique<QWidget>();
    auto second = std::make_unique<QDialog>();
    first->show();
    second->show();
    DisableCloseMenu(second.get());
    bool quitOnLast = QGuiApplication::quitOnLastWindowClosed();
    // Without this, closing the last visible window could make Qt ask the application to quit in
    // the middle of the tests.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    UnloadAllForms();
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLast);
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
}

}  // namespace
