// The drawn button, the scroll bar's thumb and the tooltip window under a real X pointer
// (driven by xdotool): clicks, a double-click, a drag out, a thumb drag and a hover tip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <string>
#include <vector>

#include "controls/cls_tooltip.h"
#include "controls/vert_scroll.h"
#include "controls/xbutton.h"
#include "x11_pointer.h"

namespace {

// Works an XButton, a VertScroll and a tooltip's tool widget in one window with a real pointer, so
// hover, mouse grab and double-click detection run through the X server and Qt instead of
// hand-made events. SetUp waits until the window is exposed, writes the button's signals to log in
// order of arrival and parks the pointer on an empty spot, so a test starts without a hover. On a
// platform other than xcb the tests are skipped. Pointer steps are asserted, because later checks
// mean nothing after a failed move or click.
class X11Controls : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs an X display";
        win.setWindowTitle("drawn controls");
        win.setGeometry(100, 100, 400, 300);
        button = new XButton(&win);
        button->setGeometry(20, 20, 100, 30);
        button->setBackColor(0xEEEEEE);
        button->setMouseOnColor(0xFFEECC);
        button->setMouseDownColor(0xFFCC99);
        button->setCaption("Big");
        bar = new VertScroll(&win);
        bar->setGeometry(200, 20, 14, 122);
        tool = new QWidget(&win);
        tool->setGeometry(250, 150, 120, 100);
        win.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&win, qvtest::kWaitMs));
        QObject::connect(button, &XButton::Click, [this] { log.push_back("Click"); });
        QObject::connect(button, &XButton::MouseOn, [this] { log.push_back("MouseOn"); });
        QObject::connect(button, &XButton::MOUSEOUT, [this] { log.push_back("MOUSEOUT"); });
        QObject::connect(button, &XButton::MouseDown,
                         [this](short& b, short&, float&, float&) { log.push_back("MouseDown" + std::to_string(b)); });
        QObject::connect(button, &XButton::MouseUp,
                         [this](short& b, short&, float&, float&) { log.push_back("MouseUp" + std::to_string(b)); });
        // (380, 280) is inside the window but clear of the controls: the tool, the nearest one,
        // ends at x 370 and y 250.
        ASSERT_TRUE(pointer.MoveTo(win.mapToGlobal(QPoint(380, 280))));
    }
    long clicks() const { return std::count(log.begin(), log.end(), "Click"); }

    xptest::XPointer pointer;
    QWidget win;
    XButton* button = nullptr;
    VertScroll* bar = nullptr;
    QWidget* tool = nullptr;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(X11Controls, ClickAndDoubleClickGiveOneClickPerClick)
{
    ASSERT_TRUE(pointer.MoveTo(button->mapToGlobal(QPoint(50, 15))));
    ASSERT_TRUE(pointer.Click(1));
    EXPECT_EQ(log, (Log{"MouseOn", "MouseDown1", "MouseUp1", "Click"}));
    // When an attempt at the double-click is discarded, the log is cut back to this length, so the
    // clicks of that attempt are not counted.
    const size_t before = log.size();
    ASSERT_TRUE(pointer.DoubleClick(1, [&] {
        log.resize(before);  // the two clicks of a try that came as two
        return true;
    }));
    // One Click from the single click above and two from the double-click.
    EXPECT_EQ(clicks(), 3);
    // every Click comes right after a MouseUp
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i] == "Click") {
            // The log starts with MouseOn, so a Click has an entry before it and i - 1 stays in
            // range.
            EXPECT_EQ(log[i - 1], "MouseUp1");
        }
    ASSERT_TRUE(pointer.Click(3));  // right button: no Click
    EXPECT_EQ(clicks(), 3);
}

TEST_F(X11Controls, DragOutBeforeReleaseGivesNoClick)
{
    ASSERT_TRUE(pointer.MoveTo(button->mapToGlobal(QPoint(50, 15))));
    ASSERT_TRUE(pointer.Down(1));
    ASSERT_TRUE(pointer.MoveTo(win.mapToGlobal(QPoint(300, 250))));
    // MOUSEOUT comes from a watch that runs on its own time. Without this wait the release could
    // arrive first and the order checked below would not be fixed.
    QV_WAIT_FOR(std::count(log.begin(), log.end(), "MOUSEOUT") == 1, "the hover watch to notice the cursor outside");
    ASSERT_TRUE(pointer.Up(1));
    EXPECT_EQ(log, (Log{"MouseOn", "MouseDown1", "MOUSEOUT", "MouseUp1"}));
}

TEST_F(X11Controls, ThumbDragReportsTheNewValue)
{
    std::vector<short> seen;
    QObject::connect(bar, &VertScroll::Change, [&] { seen.push_back(bar->Value()); });
    // Pixel 10 lies on the 30 pixel thumb, which starts at the top. Moving 46 pixels down is 46 x
    // 15 = 690 twips, half of the 1380 it can travel, so Value becomes 50.
    const QPoint grab = bar->mapToGlobal(QPoint(6, 10));
    ASSERT_TRUE(pointer.MoveTo(grab));
    ASSERT_TRUE(pointer.Down(1));
    ASSERT_TRUE(pointer.MoveTo(grab + QPoint(0, 46)));
    ASSERT_TRUE(pointer.Up(1));
    EXPECT_EQ(bar->ThumbTop(), 690);
    EXPECT_EQ(bar->Value(), 50);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 50);
}

TEST_F(X11Controls, TipShowsWhileThePointerRestsAndHidesWhenItLeaves)
{
    clsTooltip tip;
    tip.setStyle(1);
    tip.setTopMost(1);
    tip.setDelayTime(50);
    ASSERT_TRUE(pointer.MoveTo(tool->mapToGlobal(QPoint(30, 30))));
    tip.setTipText("full text of the cell");
    tip.Create(tool);  // as a host does from its mouse move
    QV_WAIT_FOR(tip.Window() && tip.Window()->isVisible(), "the tip while the pointer rests on the tool");
    // Kept for the last check: the tip window is hidden when the pointer leaves, not replaced, so
    // Window() must still return this same pointer.
    TipWindow* w = tip.Window();
    EXPECT_FALSE(w->geometry().contains(QCursor::pos()));  // the tip does not cover the pointer
    ASSERT_TRUE(pointer.MoveTo(win.mapToGlobal(QPoint(10, 280))));
    QV_WAIT_FOR(!w->isVisible(), "the tip to go once the pointer has left the tool");
    EXPECT_EQ(tip.Window(), w);
}

}  // namespace
