// XPCmdButton: faces for every state, one Click per click, hover watch, focus and keys.
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "controls/skin_strips.h"
#include "controls/xp_cmd_button.h"
#include "test_xp_support.h"

using namespace xptest;

namespace {

// The numbers are those shownCell() returns. Their order differs from the looks of the check box:
// Hover is 3 here and 1 there, so the two enums cannot be exchanged.
enum Cell {
    Normal = 0,
    Pressed = 1,
    Disabled = 2,
    Hover = 3,
    Focused = 4
};

// The line edit is there to hold the focus, since a focused button has another rest face. The
// spies follow the button they watch, and so are destroyed before the host that the button lives
// in.
struct ButtonFixture : ::testing::Test {
    Host host;
    XPCmdButton* btn = new XPCmdButton(QStringLiteral("btnComfirm"), &host);
    QLineEdit* other = new QLineEdit(&host);
    QSignalSpy clicks{btn, &XPCmdButton::Click};
    QSignalSpy downs{btn, &XPCmdButton::MouseDown};
    QSignalSpy outs{btn, &XPCmdButton::MOUSEOUT};
    QPoint mid{25, 11};

    void SetUp() override
    {
        btn->setGeometry(40, 40, 50, 22);
        btn->setCaption(QStringLiteral("确定"));
        other->setGeometry(200, 200, 80, 20);
        // The button covers x 40 to 89 and y 40 to 61 of the host, so the cursor starts away from
        // it and no test begins with a hover.
        CursorAt(&host, {300, 20});
        host.showAndWait();
        // Focus is moved after the window is shown, because showing it may give the focus to one
        // of its children. Without this the button could start with the Focused face.
        other->setFocus(Qt::OtherFocusReason);
    }
};

// Counts the pixels of exactly this colour.
int CountColour(const QImage& img, QColor c)
{
    // QColor::rgb() leaves transparency out, so pixels are compared by red, green and blue alone.
    // Smoothed edge pixels have blended colours and do not count.
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixelColor(x, y).rgb() == c.rgb();
    return n;
}

}  // namespace

TEST_F(ButtonFixture, RestFaceFollowsStateAndEnabled)
{
    struct Step {
        const char* what;
        std::function<void()> act;
        int cell;
    };
    // The steps build on one another and must stay in this order. State 2 leaves the face as it
    // was, so it gives Focused after 1 and Normal after 0. State 0 set while disabled is
    // remembered: enabling then shows Normal and not the Focused face from before.
    const Step steps[] = {
        {"new", [] {}, Normal},
        {"State 1", [&] { btn->setState(1); }, Focused},
        {"State 2 keeps focused", [&] { btn->setState(2); }, Focused},
        {"State 0", [&] { btn->setState(0); }, Normal},
        {"State 2 keeps normal", [&] { btn->setState(2); }, Normal},
        {"State 1 again", [&] { btn->setState(1); }, Focused},
        {"disabled", [&] { btn->setEnabled(false); }, Disabled},
        {"State 0 while disabled", [&] { btn->setState(0); }, Disabled},
        {"enabled again", [&] { btn->setEnabled(true); }, Normal},
        {"parent disabled", [&] { host.setEnabled(false); }, Disabled},
        {"parent enabled", [&] { host.setEnabled(true); }, Normal},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(btn->shownCell(), s.cell) << s.what;
    }
}

TEST_F(ButtonFixture, DisabledCaptionIsGreyAndEnabledCaptionBlack)
{
    QFont big = btn->font();
    // Big bold text in a button enlarged to hold it gives pixels in the pure text colour, which
    // the exact count needs.
    big.setPixelSize(18);
    big.setBold(true);
    btn->setFont(big);
    btn->resize(80, 30);
    const QColor grey(161, 161, 146);
    btn->setEnabled(false);
    QImage off = btn->grab().toImage();
    EXPECT_GT(CountColour(off, grey), 0);
    // The whole button is counted, not just the caption, so the face drawn behind the text must be
    // free of pure black too, and the enabled face free of this grey.
    EXPECT_EQ(CountColour(off, Qt::black), 0);
    btn->setEnabled(true);
    QImage on = btn->grab().toImage();
    EXPECT_EQ(CountColour(on, grey), 0);
    EXPECT_GT(CountColour(on, Qt::black), 0);
}

TEST_F(ButtonFixture, PointerFaces)
{
    Move(btn, mid);
    EXPECT_EQ(btn->shownCell(), Hover);
    Press(btn, mid);
    EXPECT_EQ(btn->shownCell(), Pressed);
    Move(btn, mid + QPoint(3, 0));
    EXPECT_EQ(btn->shownCell(), Pressed) << "moving with the left button held";
    Release(btn, mid + QPoint(3, 0));
    EXPECT_EQ(btn->shownCell(), Focused)
        << "after a release the rest face (the press gave the focus) shows until the next move";
    Move(btn, mid);
    EXPECT_EQ(btn->shownCell(), Hover);

    Press(btn, mid, Qt::RightButton);
    EXPECT_EQ(btn->shownCell(), Pressed) << "a right press shows the pressed face";
    // A move shows the pressed face while left is held alone. With right held, or left and right
    // together, it falls back to the hover face, even though the press itself had shown Pressed.
    Move(btn, mid + QPoint(1, 1));
    EXPECT_EQ(btn->shownCell(), Hover) << "moving with the right button held";
    Press(btn, mid + QPoint(1, 1), Qt::LeftButton);
    Move(btn, mid);
    EXPECT_EQ(btn->shownCell(), Hover) << "left and right held together";
    Release(btn, mid, Qt::LeftButton);
    Release(btn, mid, Qt::RightButton);
    EXPECT_EQ(clicks.count(), 1) << "only the first left press and release was a click";
}

TEST_F(ButtonFixture, MovesOverTheCaptionReportItsCorner)
{
    QSignalSpy moves(btn, &XPCmdButton::MouseMove);
    btn->setCaption(QStringLiteral("一个比按钮还宽的标题"));  // wider than the button
    // The caption is centred, so one wider than the button starts left of it. The assertion makes
    // sure the chosen text is really wide enough in the font in use.
    ASSERT_LT(btn->labelRect().left(), 0);
    Move(btn, mid);
    ASSERT_EQ(moves.count(), 1);
    EXPECT_EQ(btn->shownCell(), Hover) << "a caption wider than the button still shows the hover face";
    // Arguments 2 and 3 are the coordinates. For a move over the caption they are the caption's
    // corner and not the place of the pointer.
    EXPECT_EQ(moves[0][2].toFloat(), float(btn->labelRect().left()));
    EXPECT_EQ(moves[0][3].toFloat(), float(btn->labelRect().top()));
    // This local spy hides the fixture's member of the same name and counts from here on.
    QSignalSpy downs(btn, &XPCmdButton::MouseDown);
    Press(btn, mid);
    ASSERT_EQ(downs.count(), 1);
    // The press is measured from the caption's left edge. With a left of -20, for example, x = 25
    // would be reported as 25 + 20 = 45.
    EXPECT_EQ(downs[0][2].toFloat(), float(mid.x() - btn->labelRect().left()))
        << "a press on the caption is in its coordinates";
    Release(btn, mid);
}

// How many Clicks each way of using the mouse gives.
TEST_F(ButtonFixture, OneClickPerClick)
{
    struct Case {
        const char* what;
        std::function<void()> act;
        int clicks;
    };
    const QPoint outside(80, 11);  // right of the button, in its coordinates
    // The cases share one button, so each action has to end with the mouse buttons released and
    // the button enabled, or the next case would start in the wrong state.
    const Case cases[] = {
        {"left click", [&] { Click(btn, mid); }, 1},
        {"click on the caption", [&] { Click(btn, btn->labelRect().center()); }, 1},
        {"double-click", [&] { DoubleClick(btn, mid); }, 1},
        {"two separate clicks",
         [&] {
             Click(btn, mid);
             Click(btn, mid);
         },
         2},
        {"right click", [&] { Click(btn, mid, Qt::RightButton); }, 0},
        {"middle click", [&] { Click(btn, mid, Qt::MiddleButton); }, 0},
        {"press, drag out, release outside",
         [&] {
             Press(btn, mid);
             Move(btn, outside);
             Release(btn, outside);
         },
         0},
        {"press, drag out and back, release inside",
         [&] {
             Press(btn, mid);
             Move(btn, outside);
             Move(btn, mid);
             Release(btn, mid);
         },
         1},
        {"left press, right press, both released",
         [&] {
             // Any second button going down spoils the click here, even when it is released first
             // and the left button then comes up over the button.
             Press(btn, mid);
             Press(btn, mid, Qt::RightButton);
             Release(btn, mid, Qt::RightButton);
             Release(btn, mid);
         },
         0},
        {"disabled",
         [&] {
             btn->setEnabled(false);
             Click(btn, mid);
             btn->setEnabled(true);
         },
         0},
        {"disabled while pressed",
         [&] {
             Press(btn, mid);
             // Disabling drops the press in progress: the release raises no Click, and enabling
             // the button afterwards does not bring it back.
             btn->setEnabled(false);
             Release(btn, mid);
             btn->setEnabled(true);
         },
         0},
    };
    for (const Case& c : cases) {
        clicks.clear();
        c.act();
        EXPECT_EQ(clicks.count(), c.clicks) << c.what;
    }
}

TEST_F(ButtonFixture, DoubleClickSecondPressIsNoPress)
{
    DoubleClick(btn, mid);
    // Qt delivers the second press of a double-click as an event of its own kind. The button must
    // not treat it as a new press, or there would be a second MouseDown and a second Click.
    EXPECT_EQ(downs.count(), 1);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(ButtonFixture, ClickComesAfterMouseUpAndRestFace)
{
    QStringList order;
    QObject::connect(btn, &XPCmdButton::MouseUp, [&] { order << "MouseUp"; });
    // The face is read while Click is being raised. Cell 4 shows that the release has already
    // replaced the pressed face, so a handler that blocks, say with a dialog, does not leave the
    // button looking pressed.
    QObject::connect(btn, &XPCmdButton::Click, [&] { order << QString("Click cell %1").arg(btn->shownCell()); });
    Click(btn, mid);
    EXPECT_EQ(order, QStringList({"MouseUp", "Click cell 4"}));  // the click gave it the focus
}

TEST_F(ButtonFixture, HoverWatchReportsLeavingOnce)
{
    // Here the watch starts with the first hover and not at creation, in contrast to the check
    // box, which raises one MOUSEOUT soon after it is made.
    EXPECT_TRUE(qvtest::StaysTrue([&] { return outs.count() == 0; }, 100))
        << "a button never hovered raises no MOUSEOUT";
    EXPECT_FALSE(btn->hoverWatchActive());

    Move(btn, mid);
    EXPECT_TRUE(btn->hoverWatchActive());
    // The size is 50 by 22, so the last pixel is (49, 21), and the limits of the watch reach one
    // further in both directions.
    CursorAt(btn, {50, 22});  // column W and row H count as inside
    EXPECT_TRUE(qvtest::StaysTrue([&] { return outs.count() == 0; }, 100));
    EXPECT_EQ(btn->shownCell(), Hover);
    CursorAt(btn, {51, 11});  // W + 1 is outside
    QV_WAIT_FOR(outs.count() == 1, "MOUSEOUT with the cursor one pixel beyond the right edge");
    EXPECT_EQ(btn->shownCell(), Normal);
    EXPECT_FALSE(btn->hoverWatchActive());
    EXPECT_TRUE(qvtest::StaysTrue([&] { return outs.count() == 1; }, 100)) << "only once";
}

TEST_F(ButtonFixture, FocusShowsFocusedFace)
{
    // Gaining the focus sets State to 1 and losing it sets State to 0, so the focused face follows
    // from the same property that a host can set itself.
    btn->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(btn->State(), 1);
    EXPECT_EQ(btn->shownCell(), Focused);
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(btn->State(), 0);
    EXPECT_EQ(btn->shownCell(), Normal);
}

TEST_F(ButtonFixture, KeysPassThroughWithoutClicking)
{
    QSignalSpy keyDown(btn, &XPCmdButton::KeyDown);
    QSignalSpy keyPress(btn, &XPCmdButton::KeyPress);
    QSignalSpy keyUp(btn, &XPCmdButton::KeyUp);
    btn->setFocus(Qt::TabFocusReason);
    QTest::keyClick(btn, Qt::Key_Space);
    QTest::keyClick(btn, Qt::Key_Return);
    QTest::keyClick(btn, Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(clicks.count(), 0);
    // Space, Enter, then Shift going down and A with Shift held.
    ASSERT_EQ(keyDown.count(), 4);
    EXPECT_EQ(keyDown[0][0].toInt(), 32);
    EXPECT_EQ(keyDown[1][0].toInt(), 13);
    EXPECT_EQ(keyDown[2][0].toInt(), 16);
    EXPECT_EQ(keyDown[3][0].toInt(), 65);
    EXPECT_EQ(keyDown[3][1].toInt(), 1);
    // Shift raises KeyDown and KeyUp but no KeyPress, which is why there are four of those and
    // three of these.
    ASSERT_EQ(keyPress.count(), 3);
    EXPECT_EQ(keyPress[0][0].toInt(), 32);
    EXPECT_EQ(keyPress[1][0].toInt(), 13);
    EXPECT_EQ(keyUp.count(), 4);
}

TEST_F(ButtonFixture, AccessKeyClicks)
{
    btn->setCaption(QStringLiteral("确定(&O)"));
    // The key goes to the window and not to the button, which does not have the focus, so the
    // access key has to work from anywhere in the window.
    QTest::keyClick(Win(btn), Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(clicks.count(), 1);
    btn->setEnabled(false);
    QTest::keyClick(Win(btn), Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(clicks.count(), 1);
    btn->setEnabled(true);
    btn->setCaption(QStringLiteral("确定"));
    QTest::keyClick(Win(btn), Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(clicks.count(), 1) << "the old access key is given up with the caption";
}

TEST(XPCmdButtonLayout, CaptionOnePixelRightOfCentre)
{
    // The left edge is half the free width plus one, with halves cut off: (50 - 24) / 2 + 1 = 14,
    // and (51 - 24) / 2 + 1 = 13 + 1 = 14 as well. The top has no extra pixel: (22 - 14) / 2 = 4.
    EXPECT_EQ(XPCmdButton::LabelRect({50, 22}, {24, 14}), QRect(14, 4, 24, 14));
    EXPECT_EQ(XPCmdButton::LabelRect({51, 23}, {24, 14}), QRect(14, 4, 24, 14));
    EXPECT_EQ(XPCmdButton::LabelRect({103, 24}, {41, 14}), QRect(32, 5, 41, 14));
}

TEST(XPCmdButtonProperties, PersistedValues)
{
    xptest::Host host;
    XPCmdButton fresh(QStringLiteral("btnCancel"), &host);
    EXPECT_EQ(fresh.Caption(), "btnCancel");
    QVariantMap bag = fresh.WriteProperties();
    EXPECT_EQ(bag.keys(), QStringList({"MICON", "MPTR"})) << "defaults are not written, except MPTR and MICON";

    XPCmdButton loaded(&host);
    loaded.setObjectName("btnCancel");
    // State alone decides the face here: the focused one is shown although the button was not
    // given the focus.
    loaded.ReadProperties({{"State", 1}, {"Caption", "取消"}, {"MPTR", 11}});
    EXPECT_EQ(loaded.State(), 1);
    EXPECT_EQ(loaded.shownCell(), 4) << "a persisted State 1 shows the focused face";
    EXPECT_EQ(loaded.Caption(), "取消");
    EXPECT_EQ(loaded.MousePointer(), 11);
    bag = loaded.WriteProperties();
    EXPECT_EQ(bag.value("State").toInt(), 1);
    EXPECT_EQ(bag.value("Caption").toString(), "取消");
    EXPECT_FALSE(bag.contains("Enabled"));

    // The spy is made after loading, so it counts just the two calls below. A rejected number must
    // keep the old pointer and also stay silent.
    QSignalSpy changed(&loaded, &XPCmdButton::propertyChanged);
    loaded.setMousePointer(70000);
    loaded.setMousePointer(42);
    EXPECT_EQ(loaded.MousePointer(), 11) << "a number that is no pointer shape is ignored";
    EXPECT_EQ(changed.count(), 0);
}
