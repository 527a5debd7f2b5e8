// The skinned button and check box under a real X pointer (driven by xdotool): a real
// double-click gives one Click, a release outside gives none, and leaving after a hover is
// noticed by the hover watch.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "x11_pointer.h"

namespace {

class X11Skin : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs the xcb platform";
        host.resize(300, 160);
        host.move(200, 200);
        btn->setGeometry(20, 20, 50, 22);
        chk->setGeometry(20, 70, 120, 22);
        chk->setBackColor(0xFEFDFB);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, qvtest::kWaitMs));
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host, qvtest::kWaitMs));
        ASSERT_TRUE(pointer.MoveTo(host.mapToGlobal(QPoint(280, 150))));
    }
    QPoint at(QWidget* w, QPoint p) const { return w->mapToGlobal(p); }

    xptest::XPointer pointer;
    QWidget host;
    XPCmdButton* btn = new XPCmdButton(QStringLiteral("btnComfirm"), &host);
    XPCheckBox* chk = new XPCheckBox(QStringLiteral("chkTop"), &host);
};

TEST_F(X11Skin, DoubleClickGivesOneClick)
{
    QSignalSpy btnClicks(btn, &XPCmdButton::Click);
    QSignalSpy btnDowns(btn, &XPCmdButton::MouseDown);
    ASSERT_TRUE(pointer.MoveTo(at(btn, {25, 11})));
    ASSERT_TRUE(pointer.DoubleClick(1, [&] {
        btnClicks.clear();
        btnDowns.clear();
        return true;
    }));
    EXPECT_EQ(btnClicks.count(), 1);
    EXPECT_EQ(btnDowns.count(), 1);

    QSignalSpy chkClicks(chk, &XPCheckBox::Click);
    ASSERT_TRUE(pointer.MoveTo(at(chk, chk->glyphRect().center())));
    ASSERT_TRUE(pointer.DoubleClick(1, [&] {
        chkClicks.clear();
        return chk->Value() == 0;  // two clicks ticked it and took the tick off again
    }));
    EXPECT_EQ(chkClicks.count(), 1);
    EXPECT_EQ(chk->Value(), 1);

    // Two clicks apart by more than the double-click distance are two clicks, however quick.
    ASSERT_TRUE(pointer.Click(1));
    ASSERT_TRUE(pointer.MoveTo(at(chk, chk->captionRect().center())));
    ASSERT_TRUE(pointer.Click(1));
    EXPECT_EQ(chkClicks.count(), 3);
    EXPECT_EQ(chk->Value(), 1);
}

TEST_F(X11Skin, ReleaseOutsideGivesNoClick)
{
    QSignalSpy clicks(btn, &XPCmdButton::Click);
    ASSERT_TRUE(pointer.MoveTo(at(btn, {25, 11})));
    ASSERT_TRUE(pointer.Down(1));
    EXPECT_EQ(btn->shownCell(), 1);
    ASSERT_TRUE(pointer.MoveTo(at(btn, {120, 11})));
    ASSERT_TRUE(pointer.Up(1));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_NE(btn->shownCell(), 1);
}

TEST_F(X11Skin, LeavingAfterHoverIsNoticed)
{
    QSignalSpy outs(btn, &XPCmdButton::MOUSEOUT);
    ASSERT_TRUE(pointer.MoveTo(at(btn, {20, 10})));
    EXPECT_EQ(btn->shownCell(), 3);
    ASSERT_TRUE(pointer.MoveTo(host.mapToGlobal(QPoint(280, 150))));
    QV_WAIT_FOR(outs.count() == 1, "MOUSEOUT once the pointer has left the button");
    EXPECT_EQ(btn->shownCell(), btn->State() == 1 ? 4 : 0);
}

}  // namespace
