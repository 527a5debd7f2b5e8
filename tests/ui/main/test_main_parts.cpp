// The main window's title bar as a part of its own, on a bare window: which presses and releases
// over its pictures, the logo and the title are reported as clicks, and the pictures' looks.
#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "ui/main/main_title_bar.h"

namespace {

class MainTitleBarTest : public ::testing::Test {
protected:
    MainTitleBarTest()
    {
        // Side by side, as the layout places them: a press lands on the control under it.
        window.resize(400, 100);
        int left = 0;
        for (QWidget* w : bar.Controls()) {
            w->setGeometry(left, 0, 40, 20);
            left += 50;
        }
        window.show();
    }
    QWidget window;
    MainTitleBar bar{window};
};

TEST_F(MainTitleBarTest, APictureIsClickedByALeftReleaseOverIt)
{
    struct Case {
        const char* what;
        Qt::MouseButton button;
        QPoint release;  // where the button goes up, in the picture's coordinates
        int clicks;
    };
    const Case cases[] = {
        {"left over it", Qt::LeftButton, {5, 5}, 1},
        {"left released off it", Qt::LeftButton, {5, 60}, 0},
        {"right over it", Qt::RightButton, {5, 5}, 0},
    };
    const std::pair<QLabel*, void (MainTitleBar::*)()> pictures[] = {
        {bar.imgMin(), &MainTitleBar::minClicked},
        {bar.imgGoUp(), &MainTitleBar::goUpClicked},
        {bar.imgClose(), &MainTitleBar::closeClicked},
    };
    for (const auto& [picture, signal] : pictures) {
        for (const Case& c : cases) {
            SCOPED_TRACE(picture->objectName().toStdString() + ": " + c.what);
            QSignalSpy clicked(&bar, signal);
            QSignalSpy title(&bar, &MainTitleBar::titleClicked);
            QTest::mousePress(picture, c.button, {}, {5, 5});
            // The press shows the pressed look until the release.
            EXPECT_EQ(picture->property("look").toInt(), 3);
            QTest::mouseRelease(picture, c.button, {}, c.release);
            EXPECT_EQ(picture->property("look").toInt(), 1);
            EXPECT_EQ(clicked.count(), c.clicks);
            EXPECT_EQ(title.count(), 0);
        }
    }
}

TEST_F(MainTitleBarTest, TheLogoTakesADoubleClickAndTheTitleAnyClick)
{
    QSignalSpy logo(&bar, &MainTitleBar::logoDoubleClicked);
    QSignalSpy title(&bar, &MainTitleBar::titleClicked);
    QTest::mouseDClick(bar.imgLogo(), Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(logo.count(), 1);
    EXPECT_EQ(title.count(), 0);
    QTest::mouseClick(bar.lblTitle(), Qt::RightButton, {}, {20, 5});
    QTest::mouseClick(bar.lblTitle(), Qt::LeftButton, {}, {20, 5});
    EXPECT_EQ(title.count(), 2);
    EXPECT_EQ(bar.ButtonState().Look(TitleButtons::Min), 1);
}

}  // namespace
