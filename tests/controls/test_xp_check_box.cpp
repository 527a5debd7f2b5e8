// XPCheckBox: value cycle and event order, pictures per value and look, pointer routing from
// box and caption, hover watch, disabled state, layout and persisted values.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "controls/skin_strips.h"
#include "controls/xp_check_box.h"
#include "test_xp_support.h"

using namespace xptest;

namespace {

// Look is the offset within a value's group of four pictures, so these numbers must keep the order
// of the pictures that shownPicture() counts.
enum Look {
    Normal = 0,
    Hover = 1,
    Pressed = 2,
    Disabled = 3
};
// Value picks the group and look picks the picture in it: value 2 with Disabled gives 4 * 2 + 3 =
// 11. The sum is a picture number just for values 0 to 2.
int CellOf(int value, int look)
{
    return 4 * value + look;
}

// Member order matters here. The host comes first because the box is created in it, and the spies
// come after the box they listen to. Destruction runs in reverse, so the spies are gone before the
// host and its child.
struct CheckFixture : ::testing::Test {
    Host host;
    XPCheckBox* chk = new XPCheckBox(QStringLiteral("chkTop"), &host);
    QSignalSpy clicks{chk, &XPCheckBox::Click};
    QSignalSpy moves{chk, &XPCheckBox::MouseMove};
    // The hover watch runs from creation and raises its MOUSEOUT at the first event processing
    // after its first interval, which may come inside SetUp (showing the host spins the event
    // loop): the spy is made with the box, before any event is processed.
    QSignalSpy outs{chk, &XPCheckBox::MOUSEOUT};

    void SetUp() override
    {
        chk->setGeometry(20, 30, 120, 26);
        chk->setCaption(QStringLiteral("总在最前"));
        chk->setBackColor(0xFEFDFB);
        // The box covers x 20 to 139 and y 30 to 55 of the host, so this parks the cursor well off
        // it. A cursor left over the box would keep the first MOUSEOUT from coming and could
        // change the rest picture.
        CursorAt(&host, {380, 280});
        host.showAndWait();
    }
    QPoint box() const { return chk->glyphRect().center(); }
    QPoint caption() const { return chk->captionRect().center(); }
    // With the width of 120 set in SetUp this is (118, 1), near the top right corner, to show that
    // a click need not hit the box or the caption.
    QPoint surface() const { return {chk->width() - 2, 1}; }
};

}  // namespace

TEST_F(CheckFixture, ClickCyclesValueEverywhereWithEitherButton)
{
    struct Case {
        int from, to;
    };
    // A click turns 0 into 1 and both 1 and 2 into 0. Values outside 0 to 2, here 7 and -1, are
    // accepted by setValue and stay as they are when clicked.
    const Case cycle[] = {{0, 1}, {1, 0}, {2, 0}, {7, 7}, {-1, -1}};
    const std::pair<const char*, QPoint> places[] = {{"box", box()}, {"caption", caption()}, {"surface", surface()}};
    for (const auto& [where, at] : places) {
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
            for (const Case& c : cycle) {
                // The value is set again for each case because the click before has moved it on,
                // and the spy is cleared so that the count belongs to one click.
                chk->setValue(c.from);
                clicks.clear();
                Click(chk, at, button);
                EXPECT_EQ(chk->Value(), c.to) << where << " button " << int(button) << " from " << c.from;
                EXPECT_EQ(clicks.count(), 1) << where << " from " << c.from << ": Click also when the value stays";
            }
        }
    }
}

TEST_F(CheckFixture, ValueChangesAndRedrawsBeforeClick)
{
    // Both handlers append to one list, so its order is the order of the signals. The Click
    // handler reads the value and picture while the signal is being raised, which shows what a
    // host would see at that moment: picture 4 is value 1 in the normal look, 4 * 1 + 0, and no
    // longer the pressed 6.
    QStringList order;
    QObject::connect(chk, &XPCheckBox::propertyChanged, [&](const QString& key) {
        if (key == "Value")
            order << "Value";
    });
    QObject::connect(chk, &XPCheckBox::Click,
                     [&] { order << QString("Click value %1 picture %2").arg(chk->Value()).arg(chk->shownPicture()); });
    Click(chk, box());
    EXPECT_EQ(order, QStringList({"Value", "Click value 1 picture 4"}));

    order.clear();
    // The value is 1 after the click, so both calls really change it and each reports once. The
    // spy was not cleared, so its count of 1 still belongs to the click above.
    chk->setValue(2);
    chk->setValue(0);
    EXPECT_EQ(order, QStringList({"Value", "Value"})) << "setting Value raises no Click";
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(CheckFixture, ClicksThatAreNotClicks)
{
    struct Case {
        const char* what;
        std::function<void()> act;
        int clicks;
        int value;
    };
    // With a width of 120 this is x = 150, beyond the right edge, so a release there is not over
    // the control.
    const QPoint out(chk->width() + 30, 5);
    const Case cases[] = {
        {"double-click changes once", [&] { DoubleClick(chk, box()); }, 1, 1},
        {"two clicks change twice",
         [&] {
             Click(chk, box());
             Click(chk, box());
         },
         2, 0},
        {"middle click", [&] { Click(chk, box(), Qt::MiddleButton); }, 0, 0},
        {"release outside",
         [&] {
             Press(chk, box());
             Move(chk, out);
             Release(chk, out);
         },
         0, 0},
        {"dragged out and back",
         [&] {
             Press(chk, box());
             Move(chk, out);
             Move(chk, caption());
             Release(chk, caption());
         },
         1, 1},
        {"two buttons",
         [&] {
             // The second button goes down before the first comes up. Neither release then counts
             // as a click, although both happen over the box.
             Press(chk, box());
             Press(chk, box(), Qt::RightButton);
             Release(chk, box());
             Release(chk, box(), Qt::RightButton);
         },
         0, 0},
        {"disabled",
         [&] {
             chk->setEnabled(false);
             Click(chk, box());
             chk->setEnabled(true);
         },
         0, 0},
    };
    for (const Case& c : cases) {
        // Starting from 0 makes the final value tell how many changes took place: 1 after one, 0
        // again after two. That is why a double-click must end at 1 and two separate clicks at 0.
        chk->setValue(0);
        clicks.clear();
        c.act();
        EXPECT_EQ(clicks.count(), c.clicks) << c.what;
        EXPECT_EQ(chk->Value(), c.value) << c.what;
    }
}

TEST_F(CheckFixture, PicturesForValueAndLook)
{
    for (int v = 0; v <= 2; ++v) {
        chk->setValue(v);
        EXPECT_EQ(chk->shownPicture(), CellOf(v, Normal));
        Move(chk, box());
        EXPECT_EQ(chk->shownPicture(), CellOf(v, Hover)) << v;
        // The middle button is used because it changes the picture without making a click, so the
        // value stays v for the checks that follow.
        Press(chk, box(), Qt::MiddleButton);
        EXPECT_EQ(chk->shownPicture(), CellOf(v, Pressed)) << "a press of any button, value " << v;
        Move(chk, box() + QPoint(1, 0));
        EXPECT_EQ(chk->shownPicture(), CellOf(v, Hover)) << "moving with the middle button held";
        Release(chk, box() + QPoint(1, 0), Qt::MiddleButton);
        EXPECT_EQ(chk->shownPicture(), CellOf(v, Hover)) << "a release keeps the picture";
        Press(chk, box(), Qt::RightButton);
        Move(chk, box() + QPoint(0, 1));
        EXPECT_EQ(chk->shownPicture(), CellOf(v, Hover)) << "moving with the right button held";
        // The release is made left of the control on purpose. Over the box it would be a click and
        // change v in the middle of the round; the left button below is let go outside for the
        // same reason.
        Release(chk, {-40, 5}, Qt::RightButton);
        Press(chk, box());
        Move(chk, caption());
        EXPECT_EQ(chk->shownPicture(), CellOf(v, Pressed)) << "moving with the left button held";
        Release(chk, {-40, 5});
        chk->setEnabled(false);
        EXPECT_EQ(chk->shownPicture(), CellOf(v, Disabled));
        chk->setEnabled(true);
    }
    chk->setValue(1);
    // There is no group of pictures for 9, as 4 * 9 + look lies far beyond the last one, 11. The
    // picture last shown for value 1 stays, and a hover must not replace it either.
    chk->setValue(9);
    EXPECT_EQ(chk->shownPicture(), CellOf(1, Normal)) << "a value outside 0 to 2 keeps the picture";
    Move(chk, box());
    EXPECT_EQ(chk->shownPicture(), CellOf(1, Normal));
}

TEST_F(CheckFixture, DisabledLooks)
{
    const QColor grey = qvdraw::ToQColor(kDisabledCaption);
    // Colours are written with red in the lowest byte and blue in the highest, the reverse of the
    // usual RGB notation.
    chk->setForeColor(0x0000FF);  // red
    chk->setEnabled(false);
    chk->setValue(1);
    EXPECT_EQ(chk->shownPicture(), 7);
    chk->setForeColor(0xFF0000);  // blue, while disabled
    // Large bold strokes have pixels fully covered by the text colour. With small text, smoothing
    // could leave just blended shades, and the exact comparison below would find nothing.
    QFont big = chk->font();
    big.setPixelSize(18);
    big.setBold(true);
    chk->setFont(big);
    const QImage off = chk->grab().toImage();
    // The image is cut down to the caption so that colours in the box picture cannot answer for
    // the text.
    const QImage caption = off.copy(chk->captionRect());
    bool anyGrey = false, anyBlue = false;
    for (int y = 0; y < caption.height(); ++y)
        for (int x = 0; x < caption.width(); ++x) {
            anyGrey |= caption.pixelColor(x, y).rgb() == grey.rgb();
            anyBlue |= caption.pixelColor(x, y).rgb() == QColor(Qt::blue).rgb();
        }
    EXPECT_TRUE(anyGrey);
    EXPECT_FALSE(anyBlue);
    chk->setEnabled(true);
    EXPECT_EQ(chk->shownPicture(), 4);
    const QImage on = chk->grab().toImage().copy(chk->captionRect());
    anyBlue = false;
    for (int y = 0; y < on.height(); ++y)
        for (int x = 0; x < on.width(); ++x)
            anyBlue |= on.pixelColor(x, y).rgb() == QColor(Qt::blue).rgb();
    EXPECT_TRUE(anyBlue) << "enabled again, the caption takes the fore colour";
}

TEST_F(CheckFixture, HoverWatch)
{
    // Created while the cursor was elsewhere: one MOUSEOUT, then the watch stops.
    QV_WAIT_FOR(outs.count() == 1, "MOUSEOUT after creation");
    EXPECT_FALSE(chk->hoverWatchActive());
    EXPECT_TRUE(qvtest::StaysTrue([&] { return outs.count() == 1; }, 100)) << "the stopped watch raises no more";

    // A move over the control starts the stopped watch again, which is what makes a second
    // MOUSEOUT possible.
    Move(chk, box());
    EXPECT_TRUE(chk->hoverWatchActive());
    EXPECT_EQ(chk->shownPicture(), CellOf(0, Hover));
    // For a size of 120 by 26 this is (120, 26), one past the last pixel in both directions. The
    // watch still treats it as inside, so x must reach 121 before the control counts as left.
    CursorAt(chk, {chk->width(), chk->height()});  // the right and bottom limits are inside
    EXPECT_TRUE(qvtest::StaysTrue([&] { return outs.count() == 1; }, 100));
    CursorAt(chk, {chk->width() + 1, 3});
    QV_WAIT_FOR(outs.count() == 2, "MOUSEOUT with the cursor one pixel beyond the right edge");
    EXPECT_EQ(chk->shownPicture(), CellOf(0, Normal));
}

TEST_F(CheckFixture, CaptionAboveTheTopTakesNoMoves)
{
    QFont big = chk->font();
    big.setPixelSize(40);
    chk->setFont(big);
    // A 40 pixel font in a height of 20 centres the caption so that it starts above the control.
    // The assertion keeps the test from passing without that situation.
    chk->resize(chk->width(), 20);
    ASSERT_LT(chk->captionRect().top(), 0);
    moves.clear();
    // The point itself lies inside the control, at y = 10, yet a caption with a negative top
    // swallows the move: no MouseMove and no hover picture. The box is not affected.
    Move(chk, {chk->captionRect().center().x(), 10});
    EXPECT_EQ(moves.count(), 0);
    EXPECT_EQ(chk->shownPicture(), CellOf(0, Normal));
    Move(chk, {3, 10});  // over the box
    EXPECT_EQ(moves.count(), 1);
    EXPECT_EQ(chk->shownPicture(), CellOf(0, Hover));
}

TEST_F(CheckFixture, KeyboardNeverChangesTheValue)
{
    QSignalSpy keyDown(chk, &XPCheckBox::KeyDown);
    chk->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(chk->hasFocus());
    // Both keys are reported through KeyDown, yet neither acts as a click, unlike Space on a
    // standard Qt check box.
    QTest::keyClick(chk, Qt::Key_Space);
    QTest::keyClick(chk, Qt::Key_Return);
    EXPECT_EQ(chk->Value(), 0);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(keyDown.count(), 2);
}

TEST(XPCheckBoxLayout, Twips)
{
    struct Case {
        int h, captionH, boxTop, captionTop;
    };
    // The expected numbers fit boxTop = (h - 195) / 2 and captionTop = (h - captionH) / 2 - 20,
    // with halves cut towards zero. For 582 that is 387 / 2 = 193 and 193 - 20 = 173; for 150 with
    // a caption of 300 it is -22 and -75 - 20 = -95. Negative tops are kept and not raised to 0.
    const Case cases[] = {{582, 195, 193, 173}, {397, 195, 101, 81}, {195, 195, 0, -20}, {150, 300, -22, -95}};
    for (const Case& c : cases) {
        const auto l = XPCheckBox::LayoutFor(c.h, c.captionH);
        EXPECT_EQ(l.glyphTop, c.boxTop) << c.h;
        EXPECT_EQ(l.captionTop, c.captionTop) << c.h;
        EXPECT_EQ(l.captionLeft, 260);
    }
}

TEST(XPCheckBoxProperties, PersistedValues)
{
    Host host;
    // The control is on the stack inside a host that is too. It must be declared after the host,
    // so that it is destroyed first and leaves its parent before the parent deletes its children.
    XPCheckBox fresh(QStringLiteral("chkExtName"), &host);
    EXPECT_EQ(fresh.Caption(), "chkExtName");
    EXPECT_EQ(fresh.BackColor(), 0x8000000Fu);
    // QVariantMap keeps its keys sorted, so the expected lists are in alphabetical order. MICON
    // and MPTR are written even when nothing was changed.
    EXPECT_EQ(fresh.WriteProperties().keys(), QStringList({"MICON", "MPTR"}));

    QFont other = fresh.font();
    other.setPixelSize(31);
    fresh.setFont(other);
    fresh.setCaption(QStringLiteral("保留扩展名"));
    EXPECT_EQ(fresh.WriteProperties().keys(), QStringList({"Caption", "Font", "MICON", "MPTR"}));

    XPCheckBox loaded(&host);
    loaded.setObjectName("chkTop");
    QPixmap icon(32, 32);
    icon.fill(Qt::red);
    // The bag holds no Caption, and the object name set above is expected in its place. With
    // pointer 99 the cursor is made from the MICON picture. Value 2 and disabled together give
    // picture 4 * 2 + 3 = 11.
    loaded.ReadProperties({{"Value", 2}, {"Enabled", false}, {"BackColor", 0xFEFDFBu}, {"MPTR", 99}, {"MICON", icon}});
    EXPECT_EQ(loaded.Value(), 2);
    EXPECT_FALSE(loaded.isEnabled());
    EXPECT_EQ(loaded.shownPicture(), 11);
    EXPECT_EQ(loaded.Caption(), "chkTop");
    EXPECT_EQ(loaded.MousePointer(), 99);
    EXPECT_EQ(loaded.cursor().pixmap().size(), QSize(32, 32));
    const QVariantMap bag = loaded.WriteProperties();
    EXPECT_EQ(bag.value("Value").toInt(), 2);
    EXPECT_EQ(bag.value("Enabled").toBool(), false);
    EXPECT_EQ(bag.value("BackColor").toUInt(), 0xFEFDFBu);
}
