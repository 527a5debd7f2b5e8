// The shared dialog frame: dragging by body and title, the close image's three looks and its
// click, and the skinned set-up (placement, colour-key shape, background).
#define QTEST_QPA_MOUSE_HANDLING
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "app/twips.h"
#include "controls/dialog_frame.h"
#include "controls/dialog_skin.h"
#include "test_wait.h"

namespace {

// A dialog as the other windows build one: a button and a plain label of its own, then the
// frame set-up, shown at a known place.
class FrameFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog = std::make_unique<QWidget>();
        dialog->setWindowTitle(QStringLiteral("测试窗口"));
        button = new QPushButton(QStringLiteral("确定"), dialog.get());
        button->setGeometry(40, 80, 70, 24);
        SetupDialogWindow(dialog.get(), 6000, 4200);  // 400 x 280 pixels
        frame = DialogFrame::Of(dialog.get());
        dialog->move(200, 150);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), qvtest::kWaitMs));
        // Start every test with the pointer at a known place of the body that no test moves
        // to first: Qt drops a move to the place where the pointer already is, so a test that
        // began where the previous one left the pointer (each dialog opens at the same place)
        // would lose its first move.
        QTest::mouseMove(win(), QPoint(395, 275));
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // Release whatever a test left pressed, so the next test starts with no button held.
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton})
            if (QGuiApplication::mouseButtons() & b)
                QTest::mouseRelease(dialog->windowHandle(), b, {}, QPoint(1, 1));
        dialog.reset();
    }

    QWindow* win() const { return dialog->windowHandle(); }
    QLabel* child(const char* name) const { return dialog->findChild<QLabel*>(QString::fromLatin1(name)); }
    // Window-local point of a point inside one of its elements.
    QPoint at(QWidget* element, QPoint p) const
    {
        return element == dialog.get() ? p : element->mapTo(dialog.get(), p);
    }
    // The pointer goes to a screen position; events are delivered where it is now.
    void pointerTo(QPoint global)
    {
        QTest::mouseMove(win(), global - dialog->geometry().topLeft());
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> dialog;
    QPushButton* button = nullptr;
    DialogFrame* frame = nullptr;
};

TEST_F(FrameFixture, DraggingByBodyOrTitleMovesTheWindowWithThePointer)
{
    for (const char* element : {"body", "lblTitle"}) {
        SCOPED_TRACE(element);
        QWidget* target = QByteArray(element) == "body" ? dialog.get() : child("lblTitle");
        const QPoint grab = QByteArray(element) == "body" ? QPoint(200, 200) : QPoint(5, 5);
        const QPoint start = dialog->pos();
        const QPoint global = dialog->geometry().topLeft() + at(target, grab);
        QTest::mousePress(win(), Qt::LeftButton, {}, at(target, grab));
        EXPECT_EQ(frame->grabPoint(), QPointF(grab));
        // The last step drags the window partly off the screen; nothing pulls it back.
        const QPoint steps[] = {{30, 20}, {45, 60}, {-80, -10}, {-300, -250}};
        for (QPoint d : steps) {
            pointerTo(global + d);
            EXPECT_EQ(dialog->pos(), start + d);
            // The grabbed point stays under the pointer.
            EXPECT_EQ(dialog->geometry().topLeft() + at(target, grab), global + d);
        }
        QTest::mouseRelease(win(), Qt::LeftButton, {}, global + steps[3] - dialog->geometry().topLeft());
        EXPECT_EQ(dialog->pos(), start + steps[3]);
        dialog->move(start);
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(frame->grabPoint(), QPointF(grab)) << "a drag leaves the grab point alone";
    }
}

TEST_F(FrameFixture, APointerPlaceReportedBeforeTheWindowMovedMovesItOnce)
{
    // Under a window manager the window's own position lags behind the moves the program asked
    // for; events still carry the pointer's screen place. Two events for one screen place, both
    // measured from where the window stood at the press, must leave the window in one place.
    const QPoint grab(200, 200);
    const QPoint start = dialog->pos();
    const QPoint global = dialog->geometry().topLeft() + grab;
    QTest::mousePress(win(), Qt::LeftButton, {}, grab);
    for (int report = 0; report < 2; ++report) {
        QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(30, 20)), QPointF(global + QPoint(30, 20)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(win(), &move);
        EXPECT_EQ(dialog->pos(), start + QPoint(30, 20)) << "report " << report;
    }
    QTest::mouseRelease(win(), Qt::LeftButton, {}, grab);
}

TEST_F(FrameFixture, NoDragWithOtherButtonsOrFromOtherElements)
{
    const QPoint start = dialog->pos();
    // Right button alone, then left and right together, on the body.
    QTest::mousePress(win(), Qt::RightButton, {}, QPoint(200, 200));
    pointerTo(dialog->geometry().topLeft() + QPoint(230, 230));
    EXPECT_EQ(dialog->pos(), start);
    QTest::mousePress(win(), Qt::LeftButton, {}, QPoint(230, 230));
    pointerTo(dialog->geometry().topLeft() + QPoint(260, 250));
    EXPECT_EQ(dialog->pos(), start);
    QTest::mouseRelease(win(), Qt::LeftButton, {}, QPoint(260, 250));
    QTest::mouseRelease(win(), Qt::RightButton, {}, QPoint(260, 250));

    // The logo and a button of the dialog start no drag.
    for (QWidget* element : {static_cast<QWidget*>(child("imgLogo")), static_cast<QWidget*>(button)}) {
        const QPoint local = at(element, QPoint(3, 3));
        QTest::mousePress(win(), Qt::LeftButton, {}, local);
        pointerTo(dialog->geometry().topLeft() + local + QPoint(40, 30));
        EXPECT_EQ(dialog->pos(), start) << element->objectName().toStdString();
        QTest::mouseRelease(win(), Qt::LeftButton, {}, local + QPoint(40, 30));
    }
}

TEST_F(FrameFixture, CloseImageLooksFollowHoverPressAndRelease)
{
    QLabel* close = child("imgClose");
    ASSERT_NE(close, nullptr);
    auto look = [&] { return frame->closeLook(); };
    auto width = [&] { return close->pixmap().width(); };
    EXPECT_EQ(look(), DialogFrame::CloseNormal);
    EXPECT_EQ(close->size(), QSize(26, 17));

    QTest::mouseMove(win(), at(close, QPoint(10, 8)));
    EXPECT_EQ(look(), DialogFrame::CloseHover);
    QTest::mousePress(win(), Qt::LeftButton, {}, at(close, QPoint(10, 8)));
    EXPECT_EQ(look(), DialogFrame::ClosePressed);
    EXPECT_EQ(width(), 27) << "the pressed picture is one pixel wider";
    QTest::mouseMove(win(), at(close, QPoint(12, 9)));
    EXPECT_EQ(look(), DialogFrame::CloseHover) << "moving with the button held shows hover";
    // Released outside the image: normal look, no click.
    QTest::mouseRelease(win(), Qt::LeftButton, {}, at(close, QPoint(-60, 40)));
    EXPECT_EQ(look(), DialogFrame::CloseNormal);
    EXPECT_TRUE(dialog->isVisible());

    // Hover, then straight onto the title: hover stays until the pointer crosses the body.
    QTest::mouseMove(win(), at(close, QPoint(10, 8)));
    QTest::mouseMove(win(), at(child("lblTitle"), QPoint(4, 4)));
    EXPECT_EQ(look(), DialogFrame::CloseHover);
    QSignalSpy bodyMoves(frame, &DialogFrame::bodyMouseMove);
    QTest::mouseMove(win(), QPoint(200, 200));
    EXPECT_EQ(look(), DialogFrame::CloseNormal);
    QTest::mouseMove(win(), QPoint(201, 200));
    EXPECT_EQ(look(), DialogFrame::CloseNormal);
    EXPECT_EQ(bodyMoves.count(), 2);
}

TEST_F(FrameFixture, ClickOnCloseImageClosesTheWindow)
{
    QSignalSpy clicked(frame, &DialogFrame::closeClicked);
    QLabel* close = child("imgClose");
    // A right click does nothing but change the look.
    QTest::mouseClick(win(), Qt::RightButton, {}, at(close, QPoint(10, 8)));
    EXPECT_TRUE(dialog->isVisible());
    QTest::mouseClick(win(), Qt::LeftButton, {}, at(close, QPoint(10, 8)));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(FrameFixture, SetupPlacesElementsAndCutsTheColourKey)
{
    EXPECT_EQ(dialog->size(), QSize(400, 280));
    EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(child("imgLogo")->pos(), QPoint(7, 6));
    EXPECT_EQ(child("lblTitle")->pos(), QPoint(28, 8));
    EXPECT_EQ(child("lblTitle")->text(), QStringLiteral("测试窗口"));
    EXPECT_EQ(child("lblTitle")->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    EXPECT_EQ(child("imgClose")->pos(), QPoint(400 - 35, 1));
    for (const char* hidden : {"imgClose1", "imgClose2", "imgClose3"})
        EXPECT_FALSE(child(hidden)->isVisible()) << hidden;

    // Shape: the rounded corners are cut, the frame line and the body are kept.
    const QRegion mask = dialog->mask();
    for (QPoint cut : {QPoint(0, 0), QPoint(399, 0), QPoint(0, 279), QPoint(399, 279)})
        EXPECT_FALSE(mask.contains(cut)) << cut.x() << "," << cut.y();
    for (QPoint kept : {QPoint(200, 0), QPoint(0, 140), QPoint(399, 140), QPoint(200, 279), QPoint(200, 140)})
        EXPECT_TRUE(mask.contains(kept)) << kept.x() << "," << kept.y();

    const QImage bg = SkinBackgroundOf(dialog.get()).toImage();
    EXPECT_EQ(bg.pixelColor(200, 140), qvskin::DialogBackColor());
    EXPECT_NE(bg.pixelColor(200, 15), qvskin::DialogBackColor()) << "title band";

    // A new size repaints the skin and the shape.
    dialog->resize(300, 200);
    QApplication::processEvents();
    EXPECT_EQ(SkinBackgroundOf(dialog.get()).size(), QSize(300, 200));
    EXPECT_FALSE(dialog->mask().contains(QPoint(299, 199)));
    EXPECT_TRUE(dialog->mask().contains(QPoint(150, 100)));
}

TEST(DialogSkin, PicturesHaveTheirSizesAndKeyedCorners)
{
    const QImage skin = qvskin::DialogSkinImage();
    EXPECT_EQ(skin.size(), QSize(318, 244));
    for (QPoint corner : {QPoint(0, 0), QPoint(317, 0), QPoint(0, 243), QPoint(317, 243)})
        EXPECT_EQ(skin.pixelColor(corner), qvskin::ColorKey());
    EXPECT_EQ(skin.pixelColor(150, 120), qvskin::DialogBackColor());
    EXPECT_EQ(qvskin::DialogClosePicture(1).size(), QSize(26, 17));
    EXPECT_EQ(qvskin::DialogClosePicture(2).size(), QSize(26, 17));
    EXPECT_EQ(qvskin::DialogClosePicture(3).size(), QSize(27, 17));
    EXPECT_EQ(qvskin::DialogLogoPicture().width(), 16);
    EXPECT_EQ(qvskin::DialogInfoIcon().size(), QSize(32, 32));
}

TEST(DialogSkin, AWindowShorterThanBothBandsShowsTheWholeTitleBand)
{
    // 150 pixels wide: the compaction windows. The title band (the skin's top 950 twips) looks the
    // same whatever the window's height, though the bottom band of a short one starts inside it.
    auto band = [](int heightTwips) {
        QWidget window;
        SetupDialogWindow(&window, 2250, heightTwips);
        return SkinBackgroundOf(&window).toImage().copy(0, 0, 150, TwipsToPixels(950));
    };
    const QImage tall = band(3000);
    for (int height : {1420, 1800}) {
        const QImage shortOne = band(height);
        int differing = 0;
        for (int y = 0; y < tall.height(); ++y)
            for (int x = 0; x < tall.width(); ++x)
                differing += shortOne.pixel(x, y) != tall.pixel(x, y);
        EXPECT_EQ(differing, 0) << height << " twips high";
    }
}

TEST(DialogSkin, SlicesMeetWithoutGapsInPixels)
{
    // Neighbouring slices of a window must meet exactly once the twips are rounded to pixels.
    for (QSize px : {QSize(195, 117), QSize(400, 280), QSize(318, 244)}) {
        const auto pieces = SkinFramePieces(px.width() * 15, px.height() * 15, 318 * 15, 244 * 15);
        QRect topLeft = TwipsRectToPixels(pieces[2].destination);
        QRect top = TwipsRectToPixels(pieces[0].destination);
        QRect topRight = TwipsRectToPixels(pieces[3].destination);
        QRect bottomRight = TwipsRectToPixels(pieces[7].destination);
        EXPECT_EQ(topLeft.right() + 1, top.left());
        EXPECT_GE(top.right() + 1, topRight.left());
        EXPECT_EQ(topRight.right() + 1, px.width());
        EXPECT_EQ(bottomRight.bottom() + 1, px.height());
        EXPECT_EQ(bottomRight.right() + 1, px.width());
    }
}

}  // namespace
