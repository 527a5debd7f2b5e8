// The drawn button, the scroll bar's thumb and the tooltip window under a real X pointer
// (driven by xdotool): clicks, a double-click, a drag out, a thumb drag and a hover tip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <string>
#include <vector>

#include "controls/cls_tooltip.h"
#include "controls/vert_scroll.h"
#include "controls/xbutton.h"

namespace {

bool Xdo(const QStringList& args)
{
    const int rc = QProcess::execute("xdotool", args);
    QTest::qWait(60); // let the X events arrive
    return rc == 0;
}

bool MoveTo(QPoint global)
{
    return Xdo({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())});
}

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
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
        QObject::connect(button, &XButton::Click, [this] { log.push_back("Click"); });
        QObject::connect(button, &XButton::MouseOn, [this] { log.push_back("MouseOn"); });
        QObject::connect(button, &XButton::MOUSEOUT, [this] { log.push_back("MOUSEOUT"); });
        QObject::connect(button, &XButton::MouseDown, [this](short& b, short&, float&, float&) {
            log.push_back("MouseDown" + std::to_string(b));
        });
        QObject::connect(button, &XButton::MouseUp, [this](short& b, short&, float&, float&) {
            log.push_back("MouseUp" + std::to_string(b));
        });
        ASSERT_TRUE(MoveTo(win.mapToGlobal(QPoint(380, 280))));
    }
    long clicks() const { return std::count(log.begin(), log.end(), "Click"); }

    QWidget win;
    XButton* button = nullptr;
    VertScroll* bar = nullptr;
    QWidget* tool = nullptr;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(X11Controls, ClickAndDoubleClickGiveOneClickPerClick)
{
    ASSERT_TRUE(MoveTo(button->mapToGlobal(QPoint(50, 15))));
    ASSERT_TRUE(Xdo({"click", "1"}));
    EXPECT_EQ(log, (Log{"MouseOn", "MouseDown1", "MouseUp1", "Click"}));
    ASSERT_TRUE(Xdo({"click", "--repeat", "2", "--delay", "60", "1"}));
    EXPECT_EQ(clicks(), 3);
    // every Click comes right after a MouseUp
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i] == "Click")
            EXPECT_EQ(log[i - 1], "MouseUp1");
    ASSERT_TRUE(Xdo({"click", "3"})); // right button: no Click
    EXPECT_EQ(clicks(), 3);
}

TEST_F(X11Controls, DragOutBeforeReleaseGivesNoClick)
{
    ASSERT_TRUE(MoveTo(button->mapToGlobal(QPoint(50, 15))));
    ASSERT_TRUE(Xdo({"mousedown", "1"}));
    ASSERT_TRUE(MoveTo(win.mapToGlobal(QPoint(300, 250))));
    QTest::qWait(150); // the hover watch notices the cursor outside
    ASSERT_TRUE(Xdo({"mouseup", "1"}));
    EXPECT_EQ(log, (Log{"MouseOn", "MouseDown1", "MOUSEOUT", "MouseUp1"}));
}

TEST_F(X11Controls, ThumbDragReportsTheNewValue)
{
    std::vector<short> seen;
    QObject::connect(bar, &VertScroll::Change, [&] { seen.push_back(bar->Value()); });
    const QPoint grab = bar->mapToGlobal(QPoint(6, 10));
    ASSERT_TRUE(MoveTo(grab));
    ASSERT_TRUE(Xdo({"mousedown", "1"}));
    ASSERT_TRUE(MoveTo(grab + QPoint(0, 46)));
    ASSERT_TRUE(Xdo({"mouseup", "1"}));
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
    ASSERT_TRUE(MoveTo(tool->mapToGlobal(QPoint(30, 30))));
    tip.setTipText("full text of the cell");
    tip.Create(tool); // as a host does from its mouse move
    ASSERT_TRUE(QTest::qWaitFor([&] { return tip.Window() && tip.Window()->isVisible(); }, 3000));
    TipWindow* w = tip.Window();
    EXPECT_FALSE(w->geometry().contains(QCursor::pos())); // the tip does not cover the pointer
    ASSERT_TRUE(MoveTo(win.mapToGlobal(QPoint(10, 280))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 3000));
    EXPECT_EQ(tip.Window(), w);
}

} // namespace
