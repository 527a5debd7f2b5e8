// Mouse-wheel control: wheel turns of the captured window become WheelScroll on the host.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QWheelEvent>

#include "controls/mouse_wheel.h"

namespace {

// Checks that MWheel, given a capture window and switched on, turns that window's vertical wheel
// events into WheelScroll, and that the window scrolls by itself again once it is switched off.
// The fixture sends synthetic wheel events to a list; a lambda on the signal stores what arrives
// in seen, and the list's scroll bar tells whether a turn got through. sethWndCapture must come
// before EnableWheel, which otherwise leaves the wheel off. The last test needs no window: it
// checks how a 32-bit word splits into signed halves.
struct Seen {
    short keys, delta;
    float x, y;
};

class MouseWheelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(300, 300);
        list = new QListWidget(&host);
        list->setGeometry(0, 0, 200, 100);
        for (int i = 0; i < 100; ++i)
            list->addItem(QString("row %1").arg(i));
        wheel = new MWheel(&host);
        host.show();
        // The signal hands its arguments over by reference, so the values are copied into seen for
        // the checks made after the turn.
        QObject::connect(wheel, &MWheel::WheelScroll, [this](short& k, short& d, float& x, float& y) {
            seen.push_back({k, d, x, y});
        });
    }
    // One wheel turn over the list's rows, cursor at the given screen point.
    void turn(int delta, QPoint screen, Qt::KeyboardModifiers mods = Qt::NoModifier,
              Qt::MouseButtons buttons = Qt::NoButton, bool sideways = false)
    {
        // In a Qt scroll area the wheel over the rows goes to the viewport, not to the list
        // itself, so the control has to catch it there.
        QWidget* target = list->viewport();
        QPointF local(20, 20);
        QPoint angle = sideways ? QPoint(delta, 0) : QPoint(0, delta);
        QWheelEvent e(local, QPointF(screen), QPoint(), angle, buttons, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    }
    int scrolled() const { return list->verticalScrollBar()->value(); }

    QWidget host;
    QListWidget* list = nullptr;
    MWheel* wheel = nullptr;
    std::vector<Seen> seen;
};

TEST_F(MouseWheelTest, CapturedTurnsBecomeWheelScrollAndNeverReachTheWindow)
{
    wheel->sethWndCapture(list);
    wheel->EnableWheel();
    struct {
        int delta;
        QPoint at;
        Qt::KeyboardModifiers mods;
        Qt::MouseButtons buttons;
        // The expected flags added up: left 1, right 2, shift 4, ctrl 8, middle 16. Shift with
        // left and middle gives 21.
        short keys;
    } cases[] = {
        {120, {100, 200}, Qt::ControlModifier, Qt::NoButton, 8},
        {-120, {-50, -20}, Qt::NoModifier, Qt::NoButton, 0},  // screen left of / above the primary
        {240, {5, 6}, Qt::ShiftModifier, Qt::LeftButton | Qt::MiddleButton, 4 + 1 + 16},
        {-360, {32767, -32768}, Qt::NoModifier, Qt::RightButton, 2},
    };
    for (auto c : cases) {
        seen.clear();
        turn(c.delta, c.at, c.mods, c.buttons);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].keys, c.keys);
        EXPECT_EQ(seen[0].delta, c.delta);
        EXPECT_EQ(seen[0].x, float(c.at.x()));
        EXPECT_EQ(seen[0].y, float(c.at.y()));
    }
    // The last turn, -360, would have left the bar above 0 had the list received it.
    EXPECT_EQ(scrolled(), 0);
    // a sideways turn is not taken
    seen.clear();
    turn(120, {1, 1}, Qt::NoModifier, Qt::NoButton, true);
    EXPECT_TRUE(seen.empty());
}

TEST_F(MouseWheelTest, EnableTwiceDisableOnceRestoresTheWindow)
{
    wheel->sethWndCapture(list);
    wheel->EnableWheel();
    wheel->EnableWheel();
    wheel->DisableWheel();
    EXPECT_FALSE(wheel->IsWheelOn());
    // An unset dynamic property reads back as an invalid QVariant, so nothing may be left under
    // these names after two EnableWheel calls and one DisableWheel.
    EXPECT_FALSE(wheel->property("OldWheelProc").isValid());
    EXPECT_FALSE(wheel->property("WheelPtr").isValid());
    EXPECT_FALSE(list->property("WheelWnd").isValid());
    EXPECT_FALSE(list->viewport()->property("WheelWnd").isValid());
    turn(-120, {10, 10});
    EXPECT_TRUE(seen.empty());
    EXPECT_GT(scrolled(), 0);  // the list scrolls by itself again
}

TEST_F(MouseWheelTest, NoCaptureWindowDoesNothing)
{
    wheel->EnableWheel();
    EXPECT_FALSE(wheel->IsWheelOn());
    wheel->DisableWheel();  // without Enable: nothing
    wheel->sethWndCapture(list);
    wheel->DisableWheel();
    turn(-120, {10, 10});
    EXPECT_TRUE(seen.empty());
    EXPECT_GT(scrolled(), 0);
}

TEST_F(MouseWheelTest, ControlStays32Square)
{
    wheel->resize(100, 10);
    EXPECT_EQ(wheel->size(), QSize(32, 32));
}

TEST(MouseWheelWords, SignedHalves)
{
    // Both halves are read as two's complement: 0xFF88FFFF gives 0xFF88 = -120 and 0xFFFF = -1.
    struct {
        int32_t v;
        int16_t hi, lo;
    } cases[] = {
        {0, 0, 0},
        {int32_t(0x00780008), 120, 8},
        {int32_t(0xFF88FFFF), -120, -1},
        {int32_t(0x80007FFF), -32768, 32767},
        {int32_t(0x7FFF8000), 32767, -32768},
    };
    for (auto c : cases) {
        EXPECT_EQ(mwheel::HiWordSigned(c.v), c.hi) << std::hex << c.v;
        EXPECT_EQ(mwheel::LoWordSigned(c.v), c.lo) << std::hex << c.v;
    }
}

}  // namespace
