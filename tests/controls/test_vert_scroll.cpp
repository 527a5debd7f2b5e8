// Picture scroll bar: value mapping, clamping, when Change comes and what Value reads then.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <vector>

#include "controls/vert_scroll.h"
#include "test_wait.h"

namespace {

// Drives a VertScroll inside a plain host widget with hand-made mouse events and direct calls, and
// checks thumb position, value and Change together. Positions are in twips, 15 to a pixel, so the
// 122 pixel bar is 1830 high and its 450 high thumb can travel 1380; a value set through the thumb
// is its top as a percentage of that travel. The fixture records in seen what Value returns during
// each Change, so comparing seen checks both how often the signal came and that the value was
// already current. Tests clear seen where earlier steps have filled it.
class VertScrollTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(100, 300);
        bar = new VertScroll(&host);
        bar->setGeometry(0, 0, 14, 122);  // 210 x 1830 twips
        host.show();
        QObject::connect(bar, &VertScroll::Change, [this] { seen.push_back(bar->Value()); });
        // The thumb is found by its object name. If the lookup fails, the assert ends SetUp and
        // the test body does not run, so no test sends events to a null widget.
        thumb = bar->findChild<QWidget*>("Image2");
        ASSERT_NE(thumb, nullptr);
    }
    // yPx is measured from the top of w as it stands now, not from the bar: once the thumb has
    // moved, the same yPx means another place on the bar. sendEvent delivers at once, so state can
    // be checked right after the call.
    void mouse(QWidget* w, QEvent::Type t, int yPx, Qt::MouseButton btn, Qt::MouseButtons held)
    {
        QPointF local(5, yPx);
        QMouseEvent e(t, local, w->mapToGlobal(local), btn, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    QWidget host;
    VertScroll* bar = nullptr;
    QWidget* thumb = nullptr;
    std::vector<short> seen;  // Value as the Change handler reads it
};

TEST_F(VertScrollTest, FirstLayoutShowsDefaultPicturesAndThumbAtTop)
{
    EXPECT_EQ(bar->ThumbTop(), 0);
    // The default thumb picture, number 5 below, is 30 pixels high, and 30 x 15 = 450 twips.
    EXPECT_EQ(bar->ThumbHeight(), 450);
    EXPECT_EQ(bar->Limit(), 1830 - 450);
    const QSize sizes[] = {{15, 174}, {15, 15}, {15, 58}, {15, 15}, {15, 15}, {13, 30}, {15, 15}};
    for (int i = 0; i < VertScroll::kPictureCount; ++i)
        EXPECT_EQ(bar->Picture(i).size(), sizes[i]) << "Picture" << i;
    // the arrows lie just outside the visible area
    EXPECT_EQ(bar->findChild<QWidget*>("Image1")->geometry().bottom(), -1);
    EXPECT_EQ(bar->findChild<QWidget*>("Image3")->y(), 122);
}

TEST_F(VertScrollTest, SetValuePlacesClampsAndRaisesChangeAfterTheValue)
{
    struct Case {
        double position;
        int top;
        short value;
    } cases[] = {
        {50, 690, 50}, {-10, 0, 0}, {130, 1380, 100}, {100, 1380, 100}, {0, 0, 0}, {25, 345, 25},
    };
    // The order of the cases matters: 130 is clamped and leaves the thumb at 1380, so the
    // following 100 moves nothing, and one Change is still expected for it.
    for (const Case& c : cases) {
        seen.clear();
        bar->SetValue(c.position);
        EXPECT_EQ(bar->ThumbTop(), c.top) << c.position;
        EXPECT_EQ(bar->Value(), c.value) << c.position;
        EXPECT_EQ(seen, std::vector<short>{c.value}) << "one Change, after the value " << c.position;
    }
}

TEST_F(VertScrollTest, WheelNotchMovesTwentyPercentAndStopsAtTheEnds)
{
    bar->SetValue(10);
    // 10 - 20 asks for -10 and ends at 0. The six steps below then ask for 20, 40, 60, 80, 100 and
    // 120, so the last one tries the upper stop.
    bar->SetValue(bar->Value() - 20);  // one notch away from the user
    EXPECT_EQ(bar->Value(), 0);
    for (int i = 0; i < 6; ++i)
        bar->SetValue(bar->Value() + 20);
    EXPECT_EQ(bar->Value(), 100);
    EXPECT_EQ(bar->ThumbTop(), bar->Limit());
}

TEST_F(VertScrollTest, SetValueTopsMovesByTwipsWithinTheTrack)
{
    bar->SetValueTops(300);
    EXPECT_EQ(bar->ThumbTop(), 300);
    // Value is rounded, not cut: 300 / 1380 is 21.7 percent and reads as 22.
    EXPECT_EQ(bar->Value(), 22);  // 300 / 1380
    bar->SetValueTops(-5000);
    EXPECT_EQ(bar->ThumbTop(), 0);
    bar->SetValueTops(99999);
    EXPECT_EQ(bar->ThumbTop(), 1380);
    EXPECT_EQ(seen, (std::vector<short>{22, 0, 100}));
}

TEST_F(VertScrollTest, WritingValueRedrawsWithoutChange)
{
    bar->SetValue(50);
    seen.clear();
    // StoreValue sets the number and puts the thumb back at the top, so the two disagree
    // afterwards: Value is 40 while the thumb stands at 0.
    bar->StoreValue(40);
    EXPECT_EQ(bar->Value(), 40);
    EXPECT_EQ(bar->ThumbTop(), 0);
    EXPECT_TRUE(seen.empty());
    // the next move over the thumb brings Value back to the thumb's place before Change
    mouse(thumb, QEvent::MouseMove, 5, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(seen, std::vector<short>{0});
}

TEST_F(VertScrollTest, DraggingTheThumbReportsTheNewValue)
{
    mouse(thumb, QEvent::MouseButtonPress, 10, Qt::LeftButton, Qt::LeftButton);  // 150 twips into it
    EXPECT_TRUE(bar->IsDragging());
    EXPECT_TRUE(seen.empty());
    mouse(thumb, QEvent::MouseMove, 30, Qt::NoButton, Qt::LeftButton);  // 300 twips further down
    EXPECT_EQ(bar->ThumbTop(), 300);
    EXPECT_EQ(seen, std::vector<short>{22});
    // The thumb now starts at 300 twips, so pixel 400 on it asks for about 300 + (400 - 10) x 15 =
    // 6150, which stops at 1380.
    mouse(thumb, QEvent::MouseMove, 400, Qt::NoButton, Qt::LeftButton);  // far below the bar
    EXPECT_EQ(bar->ThumbTop(), bar->Limit());
    EXPECT_EQ(seen.back(), 100);
    mouse(thumb, QEvent::MouseMove, -400, Qt::NoButton, Qt::LeftButton);  // far above
    EXPECT_EQ(bar->ThumbTop(), 0);
    EXPECT_EQ(seen.back(), 0);
    mouse(thumb, QEvent::MouseButtonRelease, -400, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_EQ(seen.size(), 3u);  // press and release raise nothing
    // a right press drags as well
    mouse(thumb, QEvent::MouseButtonPress, 0, Qt::RightButton, Qt::RightButton);
    // 46 pixels x 15 = 690 twips, half of the 1380 the thumb can travel, hence 50.
    mouse(thumb, QEvent::MouseMove, 46, Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(bar->ThumbTop(), 690);
    EXPECT_EQ(seen.back(), 50);
    mouse(thumb, QEvent::MouseButtonRelease, 46, Qt::RightButton, Qt::NoButton);
}

TEST_F(VertScrollTest, HeldArrowRepeatsWithValueInRange)
{
    QWidget* down = bar->findChild<QWidget*>("Image3");
    QWidget* up = bar->findChild<QWidget*>("Image1");
    mouse(down, QEvent::MouseButtonPress, 5, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(seen.empty());  // the first step comes with the first tick
    // Waiting for a position instead of a fixed time keeps the test independent of the tick's
    // length and step. 600 also leaves the thumb room to move back up later.
    QV_WAIT_FOR(bar->ThumbTop() >= 600, "the held down arrow to move the thumb");
    mouse(down, QEvent::MouseButtonRelease, 5, Qt::LeftButton, Qt::NoButton);
    ASSERT_FALSE(seen.empty());
    const int top = bar->ThumbTop();
    EXPECT_GT(top, 0);
    EXPECT_EQ(seen.back(), bar->Value());
    for (short v : seen)
        EXPECT_TRUE(v >= 0 && v <= 100) << v;
    // released: no further steps
    const size_t n = seen.size();
    EXPECT_TRUE(qvtest::StaysTrue([&] { return seen.size() == n; }, 100)) << "no tick after the release";
    EXPECT_EQ(bar->ThumbTop(), top);
    mouse(up, QEvent::MouseButtonPress, 5, Qt::LeftButton, Qt::LeftButton);
    QV_WAIT_FOR(bar->ThumbTop() < top, "the held up arrow to move the thumb up");
    mouse(up, QEvent::MouseButtonRelease, 5, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(seen.back(), bar->Value());
}

TEST_F(VertScrollTest, WrittenPicturesAndStoredSettings)
{
    QPixmap own(13, 40);
    own.fill(Qt::red);
    bar->setPicture(5, own);
    EXPECT_EQ(bar->Picture(5).size(), QSize(13, 40));
    bar->setPicture(5, QPixmap());
    EXPECT_EQ(bar->Picture(5).size(), QSize(13, 30));  // the built-in thumb again

    bar->SetValue(50);
    bar->StoreValue(40);
    QVariantMap bag = bar->WriteProperties();
    EXPECT_EQ(bag.value("Value").toInt(), 40);
    // other lives on the stack but has host as its parent. It goes out of scope before the
    // fixture's host does and so leaves the child list before the host deletes its children.
    VertScroll other(&host);
    other.ReadProperties(bag);
    EXPECT_EQ(other.Value(), 40);
    EXPECT_EQ(other.Picture(0).size(), QSize(15, 174));
}

}  // namespace
