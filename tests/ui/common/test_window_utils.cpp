// Window utilities: placement arithmetic and its application, the close switch, the
// no-activate style, combo drop height, tree tooltips, unloading every window and the folder
// picker.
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

#include "app/qt_texts.h"
#include "test_fakes.h"
#include "test_wait.h"
#include "ui/common/window_utils.h"

namespace {

// A 1280 x 800 pixel screen in twips.
const QRect kScreen(0, 0, 19200, 12000);

// The side is chosen by the anchor's right edge against the middle of the screen, 19200 / 2 =
// 9600. An edge at 4600 + 5000 = 9600 still opens right, at x 9600; an edge at 9601 opens left, at
// 4601 - 6000 = -1399. The top is the anchor's own, and a negative left is left as it is, since
// pulling back is KeepOnScreen's work.
TEST(Placement, BesideOpensRightOfAnAnchorInTheLeftHalfElseLeft)
{
    struct Case {
        const char* what;
        QRect anchor;
        QSize dialog;
        QPoint expected;
    };
    const Case cases[] = {
        {"left half: right of it", {1500, 900, 4500, 9000}, {6000, 4500}, {6000, 900}},
        {"right edge exactly at the middle: right", {4600, 300, 5000, 9000}, {6000, 4500}, {9600, 300}},
        {"one twip past the middle: left", {4601, 300, 5000, 9000}, {6000, 4500}, {-1399, 300}},
        {"right half: left of it", {15000, 1200, 4200, 9000}, {6000, 4500}, {9000, 1200}},
        {"at the left edge, reaching past the middle: negative left", {0, 0, 10000, 9000}, {6000, 4500}, {-6000, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(qvui::PlaceBesidePosition(c.anchor, c.dialog, kScreen), c.expected);
    }
    // The middle is that of the anchor's screen, also for a second screen on the right.
    EXPECT_EQ(qvui::PlaceBesidePosition({19200 + 1500, 0, 4500, 9000}, {6000, 4500}, {19200, 0, 19200, 12000}),
              QPoint(19200 + 6000, 0));
}

TEST(Placement, AboveCentresOverTheAnchor)
{
    // Left is 3000 + (9000 - 6000) / 2 = 4500; top is 9000 - 4500 = 4500, so the dialog's bottom
    // meets the anchor's top.
    EXPECT_EQ(qvui::PlaceAbovePosition({3000, 9000, 9000, 600}, {6000, 4500}), QPoint(4500, 4500));
    // Odd sizes: the spare width 3001 halves to 1500 with the half twip dropped, so left stays
    // 4500, while the taller dialog moves the top up to 9000 - 4501 = 4499.
    EXPECT_EQ(qvui::PlaceAbovePosition({3000, 9000, 9001, 600}, {6000, 4501}), QPoint(4500, 4499));
    // Near the top of the screen the arithmetic alone gives a negative top.
    EXPECT_EQ(qvui::PlaceAbovePosition({3000, 1500, 9000, 600}, {6000, 4500}), QPoint(4500, -3000));
}

// A dialog reaching past an edge is moved just far enough to touch it: 16000 + 6000 passes 19200,
// so left becomes 13200; 9000 + 4500 passes 11400, so top becomes 6900. For the oversized dialog
// the right edge alone would ask for 19200 - 30000 = -10800, so the left and top limits must have
// the last word.
TEST(Placement, KeepOnScreenPullsADialogBackInside)
{
    struct Case {
        QPoint topLeft;
        QSize dialog;
        QPoint expected;
    };
    const QRect available(0, 0, 19200, 11400);  // a panel takes the bottom 600 twips
    const Case cases[] = {
        {{6000, 900}, {6000, 4500}, {6000, 900}},    // inside: unchanged
        {{-6000, 0}, {6000, 4500}, {0, 0}},          // off the left
        {{16000, 300}, {6000, 4500}, {13200, 300}},  // off the right
        {{4500, -3000}, {6000, 4500}, {4500, 0}},    // above the top
        {{4500, 9000}, {6000, 4500}, {4500, 6900}},  // under the panel
        {{-100, -100}, {30000, 20000}, {0, 0}},      // larger than the screen: left and top win
    };
    for (const Case& c : cases)
        EXPECT_EQ(qvui::KeepOnScreen(c.topLeft, c.dialog, available), c.expected)
            << c.topLeft.x() << "," << c.topLeft.y();
}

TEST(Placement, FormsAreMovedBesideAndAboveTheirAnchor)
{
    // The anchor is placed by the whole screen, but the dialog is kept inside the available part,
    // which can be smaller where the desktop has panels.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget anchor;
    // Without a frame, pos() and the top left of geometry() are the same point, so the expected
    // positions need no allowance for borders.
    anchor.setWindowFlag(Qt::FramelessWindowHint);
    anchor.setGeometry(screen.x() + 20, screen.y() + 40, 200, 300);
    anchor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&anchor, qvtest::kWaitMs));
    QWidget dialog;
    dialog.setWindowFlag(Qt::FramelessWindowHint);
    dialog.resize(150, 100);

    // The dialog has not been shown, so placing must work on a hidden window. The anchor's right
    // edge is 20 + 200 = 220 from the screen's left.
    PlaceBesideForm(&anchor, &dialog);
    EXPECT_EQ(dialog.pos(), QPoint(screen.x() + 220, screen.y() + 40));

    // Anchor in the right half at the screen's right edge: left of it.
    anchor.move(avail.right() + 1 - 200, screen.y() + 40);
    // Lets events caused by the move be handled before the anchor's position is read again.
    QApplication::processEvents();
    PlaceBesideForm(&anchor, &dialog);
    // QRect::right() is x + width - 1, hence the + 1 to get the true edge. The anchor's 200 and
    // the dialog's 150 are then taken off it.
    EXPECT_EQ(dialog.pos(), QPoint(avail.right() + 1 - 200 - 150, screen.y() + 40));

    // Above an anchor at the top: kept on the screen.
    anchor.move(screen.x() + 100, avail.y() + 30);
    QApplication::processEvents();
    // Centring adds (200 - 150) / 2 = 25 to the left. The top would be 30 - 100 = -70 from the
    // available area, so it is pulled down to that area's top.
    PlaceAboveForm(&anchor, &dialog);
    EXPECT_EQ(dialog.pos(), QPoint(screen.x() + 100 + 25, avail.y()));
}

// A slash is added only where one is missing, so the root stays a single slash. An empty choice
// must stay empty, or it would turn into the root folder.
TEST(FolderPicker, ReturnsTheFolderWithOneTrailingSlash)
{
    const std::pair<QString, QString> cases[] = {
        {"", ""},
        {"/", "/"},
        {"/home/kefu/备份", "/home/kefu/备份/"},
        {"/data/", "/data/"},
    };
    for (const auto& [chosen, expected] : cases) {
        // A new picker for each case, so that titles holds just this call's title and also shows
        // that the folder was asked for once.
        qvtest::FakeFolderPicker picker;
        picker.chosen = chosen;
        EXPECT_EQ(BrowseForFolder(picker, nullptr, "请选择备份文件夹"), expected) << chosen.toStdString();
        EXPECT_EQ(picker.titles, QStringList{"请选择备份文件夹"});
    }
}

// With Qt's texts installed as the program's start installs them, the program's file chooser
// (Qt's own dialog) and a text box's context menu read Chinese.
TEST(QtTexts, TheFileChooserAndATextBoxMenuReadChinese)
{
    // Kept alive to the end of the test, as both the dialog and the menu below take their texts
    // while it exists. Without the catalogue every later check would fail, so the test stops here.
    const QtChineseTexts texts;
    ASSERT_TRUE(texts.Installed()) << "Qt's catalogue qtbase_zh_CN is missing";

    QStringList buttons;
    bool seen = false;
    // ChooseFile does not return until its dialog is closed, so the dialog has to be read and
    // closed from a timer that runs inside the dialog's own event loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            // Other windows, or a chooser not yet on the screen, are passed over; the next tick,
            // 10 ms later, looks again.
            if (!dialog || !dialog->isVisible())
                continue;
            // Stopped before the buttons are read, so that no later tick can add their texts a
            // second time.
            poll.stop();
            seen = true;
            for (QPushButton* b : dialog->findChild<QDialogButtonBox*>()->findChildren<QPushButton*>())
                buttons << b->text();
            // Ends the wait in ChooseFile as a cancel, which is why an empty path is expected from
            // it.
            dialog->reject();
            return;
        }
    });
    poll.start(10);
    qvui::DialogFilePicker picker;
    EXPECT_EQ(picker.ChooseFile(nullptr, QStringLiteral("打开"), QStringLiteral("Excel (*.xls)")), QString());
    // An empty path alone would not prove that a chooser was shown, so the timer's finding is
    // checked before its button texts.
    ASSERT_TRUE(seen);
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("打开(&O)"), QStringLiteral("取消")}));

    QLineEdit box;
    // The caller owns this menu. Declared after the box, it is destroyed before it.
    std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList items;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            items << a->text().section(QLatin1Char('\t'), 0, 0);  // without the shortcut
    EXPECT_TRUE(items.contains(QStringLiteral("粘贴(&P)"))) << items.join('|').toStdString();
}

// Closing is tried both through close() and with Escape, which ends a QDialog by its own route, so
// the switch has to stop both. Each switch call is made twice to check that repeating it does no
// harm.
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
    // Escape has just hidden the dialog, so it is shown again to try close() on a visible window.
    dialog.show();
    EXPECT_TRUE(dialog.close());
}

// Covers a style set before there is a native window, which must be carried over when the window
// is created, and one set or removed while the window is on the screen, which must reach the
// existing one.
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
    SetNoActivateStyle(&after);
    EXPECT_TRUE(after.isVisible()) << "setting the style on a shown window keeps it shown";
    EXPECT_TRUE(after.windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(after.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    // Removing the style must also leave the window visible, although a change of window flags can
    // hide it in Qt.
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
    // True only when the widget and its native window agree on the style. Valid only after show(),
    // since it uses windowHandle() unchecked.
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
        // Activating the other window is what ends the typing; the style's return is awaited below
        // because it follows from events.
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other, qvtest::kWaitMs));
        QV_EXPECT_WAIT_FOR(styled(), "the no-activate style back after the window lost the activation");
    }
    // Taken away for good, the style stays away.
    SetNoActivateStyle(&window, false);
    // Typing still works without the style, but this time there is nothing to put back when the
    // activation is lost.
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
    // Due at once, this timer would tick if hide() ran the event loop even briefly; the test
    // itself runs no events before reading the count.
    timer.start(0);
    window.hide();
    EXPECT_EQ(ticks, 0) << "events ran inside hide()";
}

TEST(ComboDropHeight, RowsFitTheHeightUnderTheField)
{
    // The field's height comes off first, then whole rows are counted: (350 - 22) / 16 = 20.5
    // gives 20 and (233 - 22) / 16 gives 13. With 30 there is room for half a row, yet one is
    // kept; a row height of 0 also gives 1 instead of dividing by zero.
    EXPECT_EQ(qvui::ComboVisibleItems(350, 22, 16), 20);
    EXPECT_EQ(qvui::ComboVisibleItems(233, 22, 16), 13);
    EXPECT_EQ(qvui::ComboVisibleItems(30, 22, 16), 1);
    EXPECT_EQ(qvui::ComboVisibleItems(350, 22, 0), 1);

    QComboBox combo;
    for (int i = 0; i < 40; ++i)
        combo.addItem(QString::number(i));
    combo.resize(120, 22);
    // Row height depends on font and style, so the expected count is worked out from the real one
    // instead of being fixed.
    const int row = combo.view()->sizeHintForRow(0);
    SetComboDropHeight(&combo, 350);
    EXPECT_EQ(combo.maxVisibleItems(), (350 - 22) / row);
}

TEST(TreeToolTips, TheTreeShowsNoTooltipOfItsOwn)
{
    QTreeWidget tree;
    auto* item = new QTreeWidgetItem(&tree, QStringList{"一个很长很长很长的节点名称"});
    // With a tip of its own the item would show one by default, so the check below cannot pass
    // merely for lack of text.
    item->setToolTip(0, "tip");
    tree.resize(80, 100);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree, qvtest::kWaitMs));
    DisableTreeToolTips(&tree);
    DisableTreeToolTips(&tree);
    // visualItemRect() gives viewport coordinates, which is why the event goes to the viewport and
    // not to the tree. Sending it directly avoids waiting for the hover delay.
    const QPoint pos = tree.visualItemRect(item).center();
    QHelpEvent help(QEvent::ToolTip, pos, tree.viewport()->mapToGlobal(pos));
    QApplication::sendEvent(tree.viewport(), &help);
    EXPECT_FALSE(QToolTip::isVisible());
}

TEST(UnloadAllForms, ClosesEveryWindowAlsoOneWhoseCloseIsOff)
{
    auto first = std::make_unique<QWidget>();
    auto second = std::make_unique<QDialog>();
    first->show();
    second->show();
    // This dialog refuses an ordinary close(), so UnloadAllForms has to get past the switch.
    DisableCloseMenu(second.get());
    bool quitOnLast = QGuiApplication::quitOnLastWindowClosed();
    // Closing the last window would otherwise let Qt quit the application that the other tests
    // share. The earlier setting is put back right after.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    UnloadAllForms();
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLast);
    // The test still owns both windows and reads them here, so unloading must hide them without
    // deleting them.
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
}

}  // namespace
