// Where a dialog opens: the placement arithmetic and its application to windows.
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
#include "ui/common/window_placement.h"

namespace {

// A 1280 x 800 pixel screen in twips.
const QRect kScreen(0, 0, 19200, 12000);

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
    EXPECT_EQ(qvui::PlaceAbovePosition({3000, 9000, 9000, 600}, {6000, 4500}), QPoint(4500, 4500));
    EXPECT_EQ(qvui::PlaceAbovePosition({3000, 9000, 9001, 600}, {6000, 4501}), QPoint(4500, 4499));
    // Near the top of the screen the arithmetic alone gives a negative top.
    EXPECT_EQ(qvui::PlaceAbovePosition({3000, 1500, 9000, 600}, {6000, 4500}), QPoint(4500, -3000));
}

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
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget anchor;
    anchor.setWindowFlag(Qt::FramelessWindowHint);
    anchor.setGeometry(screen.x() + 20, screen.y() + 40, 200, 300);
    anchor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&anchor, qvtest::kWaitMs));
    QWidget dialog;
    dialog.setWindowFlag(Qt::FramelessWindowHint);
    dialog.resize(150, 100);

    PlaceBesideForm(&anchor, &dialog);
    EXPECT_EQ(dialog.pos(), QPoint(screen.x() + 220, screen.y() + 40));

    // Anchor in the right half at the screen's right edge: left of it.
    anchor.move(avail.right() + 1 - 200, screen.y() + 40);
    QApplication::processEvents();
    PlaceBesideForm(&anchor, &dialog);
    EXPECT_EQ(dialog.pos(), QPoint(avail.right() + 1 - 200 - 150, screen.y() + 40));

    // Above an anchor at the top: kept on the screen.
    anchor.move(screen.x() + 100, avail.y() + 30);
    QApplication::processEvents();
    PlaceAboveForm(&anchor, &dialog);
    EXPECT_EQ(dialog.pos(), QPoint(screen.x() + 100 + 25, avail.y()));
}

}  // namespace
