// The gradient button under a real X pointer and keyboard (xdotool): hover entry and leaving,
// a press dragged out and back in, a real double-click, a click on the cut-away corner of the
// elliptic style, and the arrow keys moving the focus within the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "controls/xp_button.h"
#include "x11_pointer.h"

namespace {

// Exercises a rectangular and an oval XPButton, placed between two line edits, with pointer and
// key input from xdotool. SetUp needs the window both exposed and active, because the key tests
// depend on real keyboard focus, and then moves the pointer clear of the controls. Signals are
// counted with spies, while LastState and Hovering show how the button sees itself at that moment.
// What the button notices by itself, such as the pointer leaving, and what a key causes arrive
// later, so those checks wait for the result.
class X11XPButton : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs the xcb platform";
        host.resize(320, 160);
        host.move(200, 200);
        before->setGeometry(20, 120, 80, 22);
        btn->setGeometry(20, 20, 127, 30);
        oval->setGeometry(170, 20, 127, 30);
        oval->setButtonType(xpbutton::Oval);
        after->setGeometry(200, 120, 80, 22);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, qvtest::kWaitMs));
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host, qvtest::kWaitMs));
        ASSERT_TRUE(pointer.MoveTo(outside()));
    }
    QPoint at(QWidget* w, QPoint p) const { return w->mapToGlobal(p); }
    // Inside the host but beyond the controls, so going there ends a hover without leaving the
    // window.
    QPoint outside() const { return host.mapToGlobal(QPoint(310, 150)); }
    // True only if xdotool ran and exited with 0. That says the key was sent, not that the window
    // has handled it, so callers wait for the effect.
    static bool Key(const char* name)
    {
        return QProcess::execute(QStringLiteral("xdotool"), {"key", "--clearmodifiers", name}) == 0;
    }

    xptest::XPointer pointer;
    QWidget host;
    // Members are initialised in the order of declaration, so host must stay above the controls
    // that take it as parent. Qt's focus chain follows creation order, which puts this edit
    // directly before btn; the Up key test relies on that.
    QLineEdit* before = new QLineEdit(&host);
    XPButton* btn = new XPButton(QStringLiteral("cmdSend"), &host);
    XPButton* oval = new XPButton(QStringLiteral("cmdOval"), &host);
    QLineEdit* after = new QLineEdit(&host);
};

TEST_F(X11XPButton, HoverAndLeave)
{
    QSignalSpy overs(btn, &XPButton::MouseOver);
    QSignalSpy outs(btn, &XPButton::MOUSEOUT);
    ASSERT_TRUE(pointer.MoveTo(at(btn, {30, 10})));
    EXPECT_TRUE(btn->Hovering());
    ASSERT_TRUE(pointer.MoveTo(at(btn, {40, 12})));
    // The second move stayed inside the button, so one entry gives one MouseOver however many
    // moves follow.
    EXPECT_EQ(overs.count(), 1);
    ASSERT_TRUE(pointer.MoveTo(outside()));
    QV_WAIT_FOR(outs.count() == 1, "MOUSEOUT once the pointer has left the button");
    EXPECT_FALSE(btn->Hovering());
    EXPECT_EQ(btn->LastState(), 0);
}

TEST_F(X11XPButton, PressDraggedOutAndBack)
{
    QSignalSpy clicks(btn, &XPButton::Click);
    ASSERT_TRUE(pointer.MoveTo(at(btn, {30, 10})));
    ASSERT_TRUE(pointer.Down(1));
    EXPECT_EQ(btn->LastState(), 2);
    // x 200 is past the button's 127 pixels and falls on the oval one, yet Qt keeps sending moves
    // to the widget that took the press until the release.
    ASSERT_TRUE(pointer.MoveTo(at(btn, {200, 10})));
    EXPECT_EQ(btn->LastState(), 0) << "drawn normal outside";
    ASSERT_TRUE(pointer.MoveTo(at(btn, {31, 11})));
    EXPECT_EQ(btn->LastState(), 2) << "pressed again back inside";
    EXPECT_FALSE(btn->Hovering());
    ASSERT_TRUE(pointer.Up(1));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(btn->LastState(), 0);
}

TEST_F(X11XPButton, DoubleClickAndOvalCorner)
{
    QSignalSpy clicks(btn, &XPButton::Click);
    QSignalSpy downs(btn, &XPButton::MouseDown);
    ASSERT_TRUE(pointer.MoveTo(at(btn, {30, 10})));
    // The callback empties both spies when an attempt is discarded, so the counts below belong to
    // one real double-click.
    ASSERT_TRUE(pointer.DoubleClick(1, [&] {
        clicks.clear();
        downs.clear();
        return true;
    }));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(downs.count(), 2) << "the second press of the double-click is a press without a click";

    QSignalSpy ovalDowns(oval, &XPButton::MouseDown);
    QSignalSpy ovalClicks(oval, &XPButton::Click);
    // In an ellipse filling 127 x 30, the point (1, 1) gives about 0.97 + 0.87 = 1.84, above 1 and
    // so outside. (63, 15) further down is its centre.
    ASSERT_TRUE(pointer.MoveTo(at(oval, {1, 1})));
    ASSERT_TRUE(pointer.Click(1));
    EXPECT_EQ(ovalDowns.count(), 0) << "the corner outside the ellipse belongs to the host";
    ASSERT_TRUE(pointer.MoveTo(at(oval, {63, 15})));
    ASSERT_TRUE(pointer.Click(1));
    EXPECT_EQ(ovalClicks.count(), 1);
}

TEST_F(X11XPButton, ArrowKeysMoveTheFocus)
{
    btn->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(btn->hasFocus());
    ASSERT_TRUE(Key("Right"));
    QV_WAIT_FOR(!btn->hasFocus(), "the focus to leave the button");
    EXPECT_FALSE(btn->HasFocus());
    // Right moved the focus away, so the button needs it back before Up is tried.
    btn->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(Key("Up"));
    QV_WAIT_FOR(before->hasFocus(), "the focus on the control before the button");
    EXPECT_TRUE(host.isActiveWindow()) << "nothing went to another window";

    QSignalSpy clicks(btn, &XPButton::Click);
    btn->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(Key("space"));
    QV_WAIT_FOR(clicks.count() == 1, "Space to click the button");
}

}  // namespace
