// The confirmation box on a real X display with a window manager: the pointer (driven by
// xdotool) drags it by its body and by its title, and the close image answers "no"; the
// window's shape has its corners cut.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTest>

#include "app/globals.h"
#include "controls/dialog_frame.h"
#include "test_support.h"
#include "test_wait.h"
#include "ui/common/message_boxes.h"
#include "x11_tools.h"

namespace {

using qvtest::N;
using qvtest::Xdo;

// Each test gets a fresh box at a known place. The pointer is moved by a separate process, so the
// tests wait for each effect on the box before the next step relies on it.
class X11Box : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here returns from SetUp and the test body does not run, so box stays null.
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs the xcb platform";
        g_ConfirmText = "您确认要删除此条记录吗?";
        // Starts as the opposite of the "no" expected later, so a close that left the answer
        // untouched would fail the test.
        g_ConfirmAnswer = "yes";
        box = std::make_unique<frmComfirm>();
        box->move(300, 200);
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get(), qvtest::kWaitMs));
        // An exposed window may not have been placed yet, and the drag test takes its start from
        // pos().
        QV_WAIT_FOR(box->pos() == QPoint(300, 200), "the box in its place");
    }
    // A point of an element in screen pixels.
    QPoint global(QWidget* element, QPoint p) const { return element->mapToGlobal(p); }

    // Declared before box, so it is destroyed after it.
    qvtest::TempProgramFolder folder;
    std::unique_ptr<frmComfirm> box;
};

TEST_F(X11Box, DragByBodyAndTitleFollowsThePointer)
{
    struct Grip {
        const char* name;
        QWidget* element;
        QPoint at;
    };
    const Grip grips[] = {
        {"body", box.get(), QPoint(10, box->height() - 8)},
        {"title", box->findChild<QLabel*>("lblTitle"), QPoint(6, 6)},
    };
    for (const Grip& g : grips) {
        SCOPED_TRACE(g.name);
        // Read again for each grip: the body drag takes the box from (300, 200) to (370, 245),
        // where the title drag begins.
        const QPoint start = box->pos();
        const QPoint p = global(g.element, g.at);
        ASSERT_TRUE(Xdo({"mousemove", "--sync", N(p.x()), N(p.y()), "mousedown", "1"}));
        ASSERT_TRUE(Xdo({"mousemove", "--sync", N(p.x() + 20), N(p.y() + 10)}));
        QV_WAIT_FOR(box->pos() == start + QPoint(20, 10), "the box following the pointer");
        // Offsets count from the press point, not from the last move, so this step adds (50, 35)
        // to the earlier (20, 10).
        ASSERT_TRUE(Xdo({"mousemove", "--sync", N(p.x() + 70), N(p.y() + 45), "mouseup", "1"}));
        QV_EXPECT_WAIT_FOR(box->pos() == start + QPoint(70, 45), "the box where the pointer let go");
    }
}

TEST_F(X11Box, CloseImageAnswersNoAndCornersAreCut)
{
    const QRegion shape = box->mask();
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    // Without a mask the region is empty and the corner check alone would pass.
    EXPECT_TRUE(shape.contains(QPoint(box->width() / 2, box->height() / 2)));

    QLabel* close = box->findChild<QLabel*>("imgClose");
    const QPoint p = global(close, QPoint(12, 8));
    ASSERT_TRUE(Xdo({"mousemove", "--sync", N(p.x()), N(p.y())}));
    // The click below carries no position, so the pointer must already be over the image.
    QV_EXPECT_WAIT_FOR(DialogFrame::Of(box.get())->closeLook() == DialogFrame::CloseHover, "the hover picture");
    ASSERT_TRUE(Xdo({"click", "1"}));
    QV_WAIT_FOR(!box->isVisible(), "the box closed by its close image");
    EXPECT_EQ(g_ConfirmAnswer, "no");
}

}  // namespace
