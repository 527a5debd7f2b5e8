// Tooltip window: one reused window, settings applied at Create, text and colours updated in place,
// showing after the delay and hiding again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include "controls/cls_tooltip.h"
#include "test_wait.h"

namespace {

// Two neighbouring tools let a test move one tip from widget to widget. Both belong to the host,
// which outlives a clsTooltip local to a test body, since fixture members are destroyed after the
// body ends.
class TooltipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(300, 200);
        toolA = new QWidget(&host);
        toolA->setGeometry(0, 0, 150, 100);
        toolB = new QWidget(&host);
        toolB->setGeometry(150, 0, 150, 100);
        host.show();
    }
    void hover(QWidget* tool)
    {
        QPointF local(10, 10);
        // The move is sent straight to the tool, so the tests do not depend on where the real
        // mouse pointer is.
        QMouseEvent e(QEvent::MouseMove, local, tool->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tool, &e);
    }
    static int tipWindowCount()
    {
        int n = 0;
        // Looks through all top-level widgets of the application, so a leftover window would be
        // counted even if no tooltip object points to it any more.
        for (QWidget* w : QApplication::topLevelWidgets())
            n += qobject_cast<TipWindow*>(w) != nullptr;
        return n;
    }

    QWidget host;
    QWidget* toolA = nullptr;
    QWidget* toolB = nullptr;
};

TEST_F(TooltipTest, CreateOnEveryMouseMoveReusesOneWindow)
{
    clsTooltip tip;
    tip.setStyle(1);
    tip.setTopMost(1);
    EXPECT_EQ(tip.Window(), nullptr);
    tip.setTipText("first cell");
    tip.Create(toolA);
    TipWindow* w = tip.Window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Text(), "first cell");
    for (int i = 0; i < 20; ++i) {
        tip.setTipText(QString("cell %1").arg(i));
        tip.Create(i % 2 ? toolA : toolB);
        // Destroy falls on rounds 0, 5, 10 and 15, and the next Create must attach again with the
        // same window. Round 19 leaves the tip attached to toolA, so the Create after the loop
        // tests a change of tool.
        if (i % 5 == 0) {
            tip.Destroy();
            tip.Destroy();  // twice: nothing more
            EXPECT_FALSE(tip.IsAttached());
        }
    }
    tip.Create(toolB);
    EXPECT_EQ(tip.Window(), w);
    EXPECT_EQ(tip.ToolWindow(), toolB);
    EXPECT_EQ(tipWindowCount(), 1);
    EXPECT_EQ(w->Text(), "cell 19");
}

TEST_F(TooltipTest, StyleAndTopMostTakeEffectAtCreate)
{
    clsTooltip tip;
    // One tip object goes through all rows, so they also check that a balloon or topmost setting
    // is taken back by a later Create. Both 0 and -1 mean not on top.
    struct {
        int style;
        short topMost;
        bool balloon;
        bool onTop;
    } cases[] = {
        {1, 1, true, true},
        {2, 1, false, true},
        {0, -1, false, false},
        {1, 0, true, false},
    };
    for (auto c : cases) {
        tip.setStyle(c.style);
        tip.setTopMost(c.topMost);
        tip.Create(toolA);
        EXPECT_EQ(tip.Window()->IsBalloon(), c.balloon) << c.style;
        EXPECT_EQ(tip.Window()->IsTopMost(), c.onTop) << c.topMost;
        EXPECT_EQ(tip.Window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.onTop);
    }
}

TEST_F(TooltipTest, ShowsAfterTheDelayAndTextUpdatesInPlace)
{
    clsTooltip tip;
    tip.setStyle(1);
    tip.setDelayTime(20);
    tip.setTipText("a long cell text");
    tip.Create(toolA);
    hover(toolA);
    QV_WAIT_FOR(tip.Window()->isVisible(), "the tip after its delay");
    TipWindow* w = tip.Window();
    tip.setTipText("another text");
    EXPECT_EQ(w->Text(), "another text");
    EXPECT_TRUE(w->isVisible());
    tip.Create(toolA);  // the host's next mouse move: same tip stays up
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(tip.Window(), w);
    tip.Destroy();
    EXPECT_FALSE(w->isVisible());
    hover(toolA);  // detached: nothing shows, also after several times the delay
    // The condition is watched for 100 ms, five times the delay of 20 ms, because a single look
    // right after the hover would come before any tip could show.
    EXPECT_TRUE(qvtest::StaysTrue([&] { return !w->isVisible(); }, 100));
}

TEST_F(TooltipTest, HidesAfterTheVisibleTime)
{
    clsTooltip tip;
    tip.setDelayTime(10);
    // The visible time has to be long enough for the first wait to notice the tip before it hides
    // again.
    tip.setVisibleTime(60);
    tip.setTipText("text");
    tip.Create(toolA);
    hover(toolA);
    QV_WAIT_FOR(tip.Window()->isVisible(), "the tip after its delay");
    QV_WAIT_FOR(!tip.Window()->isVisible(), "the tip to go after its visible time");
}

TEST_F(TooltipTest, ColoursAndTitle)
{
    clsTooltip tip;
    tip.Create(toolA);
    TipWindow* w = tip.Window();
    const QPalette pal = QApplication::palette();
    EXPECT_EQ(w->ForeColour(), pal.color(QPalette::ToolTipText));  // 0 at Create: desktop colours
    EXPECT_EQ(w->BackColour(), pal.color(QPalette::ToolTipBase));
    tip.setBackColor(0xFF0000);  // attached: at once
    // The value has red in its low byte, so 0xFF0000 is blue.
    EXPECT_EQ(w->BackColour(), QColor(0, 0, 255));
    tip.setForeColor(0);  // attached: 0 is black
    EXPECT_EQ(w->ForeColour(), QColor(0, 0, 0));

    tip.setTitle("Title");  // icon 0: not sent until the next Create
    EXPECT_EQ(w->Title(), "");
    tip.Create(toolA);
    EXPECT_EQ(w->Title(), "Title");
    tip.setIcon(2);  // both set: sent at once
    EXPECT_EQ(w->TitleIcon(), 2);
}

TEST_F(TooltipTest, EndOfInstanceRemovesTheWindow)
{
    QPointer<TipWindow> w;
    {
        clsTooltip tip;
        tip.Create(toolA);
        w = tip.Window();
        ASSERT_FALSE(w.isNull());
    }
    // The QPointer turns null when the window is destroyed. No event loop runs in between, so the
    // window has to be gone when the destructor returns; a deferred deletion would fail here.
    EXPECT_TRUE(w.isNull());
}

TEST(TipPlacement, TheBalloonsStemPointsAtTheAnchorWhereverTheBalloonIsPushed)
{
    const QRect screen(0, 0, 800, 600);
    const QSize tip(200, 60);
    struct Case {
        const char* what;
        QPoint anchor;
        bool centred;
        TipPlace place;
    };
    // A place is the top left corner, the stem's distance from the left end, and whether the tip
    // is below the anchor. The last left position is 799 - 200 = 599. An anchor at 700 then needs
    // the stem at 101; one at 790 would need 191 but gets 181, the furthest it goes.
    const Case cases[] = {
        {"room all round: stem 16 from the left", {300, 100}, false, {{284, 100}, 16, true}},
        {"pushed left at the right edge: as far as the body reaches", {790, 100}, false, {{599, 100}, 181, true}},
        {"pushed left, anchor inside the reach", {700, 100}, false, {{599, 100}, 101, true}},
        {"pushed right at the left edge", {3, 100}, false, {{0, 100}, 7, true}},
        {"no room below: above, stem down", {300, 580}, false, {{284, 580 - 18 - 60}, 16, false}},
        {"centred", {400, 100}, true, {{300, 100}, 100, true}},
        {"centred, pushed left", {760, 100}, true, {{599, 100}, 161, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlaceTip(c.anchor, tip, true, c.centred, screen), c.place);
    }
    // A rectangular tip has no stem to move; no screen known: nothing is pushed.
    EXPECT_EQ(PlaceTip({790, 100}, tip, false, false, screen).topLeft, QPoint(599, 104));
    // Without a screen the usual offset stands: 790 - 16 = 774, although the tip then ends beyond
    // 800.
    EXPECT_EQ(PlaceTip({790, 100}, tip, true, false, QRect()).topLeft, QPoint(774, 100));
}

TEST_F(TooltipTest, ABalloonPushedLeftAtTheScreensEdgePointsItsStemAtTheAnchor)
{
    TipWindow w;
    w.SetLook(true, false);
    w.SetContent(QString(), 0, QString("很长的提示文字").repeated(4));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // From 16 pixels left of the anchor there are about 56 pixels to the screen's edge, far less
    // than the repeated text needs, so the balloon has to move.
    const QPoint anchor(area.right() - 40, area.top() + 100);
    w.ShowAt(anchor, false);
    // Without a push the stem would stand at 16 anyway, and the two shape checks below would not
    // tell the cases apart.
    ASSERT_LT(w.x(), anchor.x() - 16) << "pushed left to fit";
    // The stem rises above the body: a few pixels below its tip only the stem is in the shape.
    const QRegion shape = w.mask();
    // The mask is in window coordinates, so the anchor is converted by subtracting the window's
    // left edge.
    EXPECT_TRUE(shape.contains(QPoint(anchor.x() - w.x() + 1, 4))) << "the stem under the anchor";
    EXPECT_FALSE(shape.contains(QPoint(16 + 1, 4))) << "no stem at the balloon's left end";
}

}  // namespace
