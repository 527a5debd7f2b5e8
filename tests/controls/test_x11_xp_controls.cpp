// The skinned button and check box under a real X pointer (driven by xdotool): a real
// double-click gives one Click, a release outside gives none, and leaving after a hover is
// noticed by the hover watch.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"

namespace {

bool Xdo(const QStringList& args)
{
    const int rc = QProcess::execute("xdotool", args);
    QTest::qWait(120);
    return rc == 0;
}

QStringList At(QWidget* w, QPoint p)
{
    const QPoint g = w->mapToGlobal(p);
    return {"mousemove", QString::number(g.x()), QString::number(g.y())};
}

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
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        QTest::qWait(200);
        ASSERT_TRUE(Xdo(At(&host, {280, 150})));
    }
    QWidget host;
    XPCmdButton* btn = new XPCmdButton(QStringLiteral("btnComfirm"), &host);
    XPCheckBox* chk = new XPCheckBox(QStringLiteral("chkTop"), &host);
};

TEST_F(X11Skin, DoubleClickGivesOneClick)
{
    QSignalSpy btnClicks(btn, &XPCmdButton::Click);
    QSignalSpy btnDowns(btn, &XPCmdButton::MouseDown);
    ASSERT_TRUE(Xdo(At(btn, {25, 11}) << "click" << "--repeat" << "2" << "--delay" << "60" << "1"));
    EXPECT_EQ(btnClicks.count(), 1);
    EXPECT_EQ(btnDowns.count(), 1);

    QSignalSpy chkClicks(chk, &XPCheckBox::Click);
    ASSERT_TRUE(Xdo(At(chk, chk->glyphRect().center()) << "click" << "--repeat" << "2" << "--delay" << "60" << "1"));
    EXPECT_EQ(chkClicks.count(), 1);
    EXPECT_EQ(chk->Value(), 1);

    // Two clicks far enough apart are two clicks.
    ASSERT_TRUE(Xdo(At(chk, chk->glyphRect().center()) << "click" << "1"));
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    ASSERT_TRUE(Xdo({"click", "1"}));
    EXPECT_EQ(chkClicks.count(), 3);
    EXPECT_EQ(chk->Value(), 1);
}

TEST_F(X11Skin, ReleaseOutsideGivesNoClick)
{
    QSignalSpy clicks(btn, &XPCmdButton::Click);
    ASSERT_TRUE(Xdo(At(btn, {25, 11}) << "mousedown" << "1"));
    EXPECT_EQ(btn->shownCell(), 1);
    ASSERT_TRUE(Xdo(At(btn, {120, 11})));
    ASSERT_TRUE(Xdo({"mouseup", "1"}));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_NE(btn->shownCell(), 1);
}

TEST_F(X11Skin, LeavingAfterHoverIsNoticed)
{
    QSignalSpy outs(btn, &XPCmdButton::MOUSEOUT);
    ASSERT_TRUE(Xdo(At(btn, {20, 10})));
    EXPECT_EQ(btn->shownCell(), 3);
    ASSERT_TRUE(Xdo(At(&host, {280, 150})));
    QTRY_COMPARE(outs.count(), 1);
    EXPECT_EQ(btn->shownCell(), btn->State() == 1 ? 4 : 0);
}

} // namespace
