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
#include "ui/common/message_boxes.h"

namespace {

bool Xdo(const QStringList& args)
{
    const int rc = QProcess::execute("xdotool", args);
    QTest::qWait(150);
    return rc == 0;
}

QString N(int v) { return QString::number(v); }

class X11Box : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs the xcb platform";
        g_ConfirmText = "您确认要删除此条记录吗?";
        g_ConfirmAnswer = "yes";
        box = std::make_unique<frmComfirm>();
        box->move(300, 200);
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        QTest::qWait(200);
    }
    // A point of an element in screen pixels.
    QPoint global(QWidget* element, QPoint p) const { return element->mapToGlobal(p); }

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
        const QPoint start = box->pos();
        const QPoint p = global(g.element, g.at);
        ASSERT_TRUE(Xdo({"mousemove", N(p.x()), N(p.y()), "mousedown", "1"}));
        ASSERT_TRUE(Xdo({"mousemove", N(p.x() + 20), N(p.y() + 10)}));
        ASSERT_TRUE(Xdo({"mousemove", N(p.x() + 70), N(p.y() + 45), "mouseup", "1"}));
        EXPECT_EQ(box->pos(), start + QPoint(70, 45));
    }
}

TEST_F(X11Box, CloseImageAnswersNoAndCornersAreCut)
{
    const QRegion shape = box->mask();
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_TRUE(shape.contains(QPoint(box->width() / 2, box->height() / 2)));

    QLabel* close = box->findChild<QLabel*>("imgClose");
    const QPoint p = global(close, QPoint(12, 8));
    ASSERT_TRUE(Xdo({"mousemove", N(p.x()), N(p.y())}));
    EXPECT_EQ(DialogFrame::Of(box.get())->closeLook(), DialogFrame::CloseHover);
    ASSERT_TRUE(Xdo({"click", "1"}));
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(g_ConfirmAnswer, "no");
}

} // namespace
