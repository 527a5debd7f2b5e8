// XPButton: new-instance and stored values, the setters' effects, the state machine under real
// pointer and key input (through the window, as the platform delivers it), the skip rule of the
// face painter and the see-through background.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "controls/xp_button.h"
#include "test_xp_support.h"

using namespace xptest;
using namespace xpbutton;

namespace {

// Setting the top bit marks the number as an index into the system palette, so System(18) resolves
// 0x80000012. Expected colours therefore follow the palette of the machine running the test
// instead of being fixed numbers.
OleColor System(int index)
{
    return OleColorToRgb(0x80000000u | OleColor(index));
}

// The host is declared first because the three child widgets take its address and the spy needs a
// finished button. The widgets are plain pointers owned by the host. They are created in the order
// before, btn, after, and the arrow-key test relies on that order for what comes next and what
// comes previous.
struct XPButtonFixture : ::testing::Test {
    Host host;
    QLineEdit* before = new QLineEdit(&host);
    XPButton* btn = new XPButton(QStringLiteral("cmdSend"), &host);
    QLineEdit* after = new QLineEdit(&host);
    QSignalSpy clicks{btn, &XPButton::Click};
    // The centre of the 127 x 30 button in its own coordinates, well away from corners that a
    // style may cut out of the window shape.
    QPoint mid{63, 15};

    void SetUp() override
    {
        before->setGeometry(10, 200, 80, 20);
        btn->setGeometry(40, 40, 127, 30);
        after->setGeometry(200, 200, 80, 20);
        // The cursor is parked on an empty spot before the window shows, so that no test starts
        // with the button already hovered. Giving the focus to another widget below does the same
        // for the focus.
        CursorAt(&host, {380, 280});
        host.showAndWait();
        before->setFocus(Qt::OtherFocusReason);
    }
};

}  // namespace

TEST(XPButtonProperties, NewInstanceValues)
{
    QWidget host;
    XPButton b(QStringLiteral("XPButton1"), &host);
    EXPECT_EQ(b.ButtonType(), 3);
    EXPECT_EQ(b.Caption(), QStringLiteral("XPButton1"));
    EXPECT_EQ(b.BackColor(), 0xFFFFFFu);
    EXPECT_EQ(b.BackOver(), 0xFFFFFFu);
    EXPECT_EQ(b.ForeColor(), System(18)) << "the text colour of the system palette";
    EXPECT_EQ(b.ForeOver(), 0xFF0000u);
    EXPECT_EQ(b.MaskColor(), 0xC0C0C0u);
    EXPECT_EQ(b.FontName(), QStringLiteral("Verdana"));
    EXPECT_EQ(b.ColorScheme(), 1);
    EXPECT_TRUE(b.Enabled());
    EXPECT_TRUE(b.ShowFocusRect());
    EXPECT_TRUE(b.UseMaskColor());
    // This one is stored as the unresolved system colour, top bit included, while ForeColor above
    // comes back already resolved to RGB.
    EXPECT_EQ(b.BorderColor(), 0x8000000Du);
    EXPECT_EQ(b.size(), QSize(127, 30));
    EXPECT_EQ(XPButton::Version(), QStringLiteral("2.1.8"));
    const QVariantMap bag = b.WriteProperties();
    EXPECT_EQ(bag.value("HAND"), QVariant(true));
    for (const char* key : {"ImageIndex", "BackColorSecond", "BackOverSecond", "DownColor", "BorderColor",
                            "DownColorSecond", "GradientDire"})
        EXPECT_FALSE(bag.contains(key)) << key << " equals its default and is left out";
}

TEST(XPButtonProperties, ReadingWithoutKeys)
{
    QWidget host;
    XPButton b(QStringLiteral("XPButton1"), &host);
    // An empty bag does not give the values of a new instance. The type falls to 2 instead of 3,
    // the caption to an empty string instead of the name, and the back colours to system colour 15
    // instead of white. The two sets of defaults have to be kept apart.
    b.ReadProperties({});
    EXPECT_EQ(b.ButtonType(), 2);
    EXPECT_EQ(b.Caption(), QString());
    EXPECT_EQ(b.BackColor(), System(15));
    EXPECT_EQ(b.BackOver(), System(15));
    EXPECT_EQ(b.ForeColor(), System(18));
    EXPECT_EQ(b.ForeOver(), System(18));
    EXPECT_EQ(b.ColorScheme(), 1);
    EXPECT_TRUE(b.Enabled());
    EXPECT_TRUE(b.isEnabled());
    EXPECT_EQ(b.WriteProperties().value("HAND"), QVariant(false)) << "a read instance writes its hand flag false";
}

// Works in two passes. The first compares a hand-written bag with what the button writes after
// reading it. The second feeds that output to another button and expects the same output again, so
// a value that changes on each trip is caught.
TEST(XPButtonProperties, PersistenceRoundTrip)
{
    QWidget host;
    XPButton a(QStringLiteral("a"), &host);
    QPixmap normal(8, 6), over(4, 4), icon(16, 16);
    normal.fill(Qt::red);
    over.fill(Qt::blue);
    icon.fill(Qt::green);
    QFont f(QStringLiteral("DejaVu Sans"), 11);
    f.setItalic(true);
    // Values that equal their default may be left out when writing, so the optional keys at the
    // end get values that are expected to be written. The size check further down depends on this.
    QVariantMap bag{
        {"BTYPE", 14},         {"TX", QStringLiteral("发送(&S)")}, {"ENAB", false}, {"FONT", f}, {"COLTYPE", 3},
        {"FOCUSR", false},     {"BCOL", 0x102030u},  {"BCOLO", 0x203040u},  {"FCOL", 0x304050u},
        {"FCOLO", 0x405060u},  {"MCOL", 0x00FF00u},  {"MPTR", 99},          {"MICON", icon},
        {"PICN", normal},      {"PICH", over},       {"UMCOL", false},      {"SOFT", true},
        {"PICPOS", 2},         {"NGREY", true},      {"FX", 3},             {"HAND", true},
        {"CHECK", true},       {"VALUE", true},      {"ImageIndex", short(4)}, {"BackColorSecond", 0x1u},
        {"BackOverSecond", 0x2u}, {"DownColor", 0x3u}, {"BorderColor", 0x4u}, {"DownColorSecond", 0x5u},
        {"GradientDire", 1},
    };
    a.ReadProperties(bag);
    EXPECT_FALSE(a.isEnabled());
    // The marker sits inside the brackets of the caption, and the key is reported in lower case
    // although the caption has a capital S.
    EXPECT_EQ(a.AccessKey(), QStringLiteral("s"));
    EXPECT_EQ(a.PictureRect().size(), QSize(8, 6)) << "the picture is measured after reading";
    QVariantMap written = a.WriteProperties();
    EXPECT_EQ(written.value("HAND"), QVariant(false)) << "HAND is written but never read";
    // The expectation is adjusted for the one key that does not survive, so the loop below can
    // treat all keys alike.
    bag["HAND"] = false;
    for (auto it = bag.cbegin(); it != bag.cend(); ++it) {
        // Pixmaps are compared through their images, because the pixmap class has no comparison by
        // content. The other values are compared as text, since the bag mixes int, unsigned and
        // short literals and the stored type may differ from the one written here.
        if (it.value().userType() == QMetaType::QPixmap)
            EXPECT_EQ(written.value(it.key()).value<QPixmap>().toImage(), it.value().value<QPixmap>().toImage())
                << it.key().toStdString();
        else
            EXPECT_EQ(written.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
    }
    // The loop only looks up keys of the original bag. Equal sizes then rule out extra keys in the
    // output.
    EXPECT_EQ(written.size(), bag.size());
    EXPECT_FALSE(written.contains("PICO"));

    XPButton b(QStringLiteral("b"), &host);
    b.ReadProperties(written);
    const QVariantMap again = b.WriteProperties();
    EXPECT_EQ(again.keys(), written.keys());
    // Both sides now come from WriteProperties, so values are compared directly, types included,
    // and not as text.
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        if (it.value().userType() == QMetaType::QPixmap)
            EXPECT_EQ(again.value(it.key()).value<QPixmap>().toImage(), it.value().value<QPixmap>().toImage());
        else
            EXPECT_EQ(again.value(it.key()), it.value()) << it.key().toStdString();
    }
}

TEST(XPButtonProperties, SetterEffects)
{
    QWidget host;
    XPButton b(QStringLiteral("b"), &host);
    QSignalSpy changed(&b, &XPButton::propertyChanged);
    // The property key is the first argument of the signal. With no signal yet the result is an
    // empty string, so a missing notice fails the comparison instead of reading past the list.
    auto lastKey = [&changed] { return changed.isEmpty() ? QString() : changed.last().at(0).toString(); };

    b.setBackColor(0x112233);
    EXPECT_EQ(b.BackOver(), 0xFFFFFFu) << "at run time BackOver stays";
    b.setForeColor(0x445566);
    EXPECT_EQ(b.ForeOver(), 0xFF0000u);
    b.setDesignTime(true);
    b.setBackColor(0x778899);
    EXPECT_EQ(b.BackOver(), 0x778899u) << "at design time BackOver follows";
    b.setForeColor(0x010203);
    EXPECT_EQ(b.ForeOver(), 0x010203u);
    // ForeOver changed as well, but the last notice still carries the key of the property that was
    // set.
    EXPECT_EQ(lastKey(), QStringLiteral("FCOL"));

    EXPECT_FALSE(b.FontBold());
    b.setButtonType(5);
    EXPECT_TRUE(b.FontBold()) << "SoftFramed at design time turns the font bold";
    b.setDesignTime(false);
    b.setFontBold(false);
    // Going through type 4 first makes the next call a real change of type. Setting 5 while the
    // type is already 5 would prove little about the bold rule.
    b.setButtonType(4);
    b.setButtonType(5);
    EXPECT_FALSE(b.FontBold()) << "at run time it does not";

    // These two types hold the scheme at 2 whatever is asked for. Type 3 afterwards accepts scheme
    // 3, so the limit depends on the type in force when the scheme is set.
    for (int type : {15, 16}) {
        b.setButtonType(type);
        for (int scheme : {1, 3, 4}) {
            b.setColorScheme(scheme);
            EXPECT_EQ(b.ColorScheme(), 2) << "type " << type << " scheme " << scheme;
        }
    }
    b.setButtonType(3);
    b.setColorScheme(3);
    EXPECT_EQ(b.ColorScheme(), 3);
    EXPECT_EQ(lastKey(), QStringLiteral("COLTYPE"));

    QPixmap over(4, 4);
    over.fill(Qt::blue);
    b.setPictureOver(over);
    // The notice uses the key PICO, while the picture is stored under PICH. Code that matches
    // notices to bag keys must allow for this difference.
    EXPECT_EQ(lastKey(), QStringLiteral("PICO"));
    EXPECT_FALSE(b.WriteProperties().value("PICH").value<QPixmap>().isNull());

    const int notices = int(changed.size());
    b.setFontSize(14);
    b.setFontItalic(true);
    b.setFontName(QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(changed.size(), notices) << "the font's attributes are not notified";
    b.setFontProperty(QFont(QStringLiteral("DejaVu Sans"), 9));
    EXPECT_EQ(lastKey(), QStringLiteral("FONT"));
    b.setEnabled(false);
    EXPECT_FALSE(b.Enabled());
    EXPECT_EQ(lastKey(), QStringLiteral("ENAB"));
    // Qt disables the children together with their parent and, on enabling it, brings back those
    // not disabled on their own. The button was disabled by its own setter, so it must stay so.
    host.setEnabled(false);
    host.setEnabled(true);
    EXPECT_FALSE(b.Enabled());
    b.setEnabled(true);
    host.setEnabled(false);
    EXPECT_TRUE(b.Enabled()) << "a disabled host leaves the button's own Enabled as set";
}

TEST_F(XPButtonFixture, PressAndReleaseByButton)
{
    struct Case {
        Qt::MouseButton button;
        bool pressedFace;  // the press paints the pressed face
        int clicks;
    };
    const Case cases[] = {
        {Qt::RightButton, false, 0},
        {Qt::MiddleButton, true, 0},
        {Qt::LeftButton, true, 1},
    };
    // Done before the loop so that the repaint for gaining the focus is not counted as an effect
    // of the first press.
    btn->setFocus(Qt::OtherFocusReason);  // a press of any button focuses the button first
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.button));
        clicks.clear();
        // The pointer enters before the counters are read. Any repaint caused by hovering then
        // falls outside the measured span.
        Move(btn, mid);
        const int paints = btn->PaintCount();
        const int state = btn->LastState();
        Press(btn, mid, c.button);
        if (c.pressedFace) {
            EXPECT_EQ(btn->LastState(), 2);
        } else {
            EXPECT_EQ(btn->PaintCount(), paints) << "a right press changes nothing";
            EXPECT_EQ(btn->LastState(), state);
        }
        // Taken between press and release, so that the right button is shown to cause no paint on
        // either half. The middle button does show the pressed face but gives no click.
        const int pressedPaints = btn->PaintCount();
        Release(btn, mid, c.button);
        if (c.pressedFace)
            EXPECT_EQ(btn->LastState(), 0);
        else
            EXPECT_EQ(btn->PaintCount(), pressedPaints);
        EXPECT_EQ(clicks.size(), c.clicks);
    }
}

TEST_F(XPButtonFixture, CheckBoxBehaviourTogglesValueBeforeClick)
{
    btn->setCheckBoxBehaviour(true);
    std::vector<bool> valuesAtClick;
    // The value is read inside the handler, while the signal is being emitted. Seeing true on the
    // first click and false on the second shows that the toggle comes before the signal.
    QObject::connect(btn, &XPButton::Click, &host, [&] { valuesAtClick.push_back(btn->Value()); });
    Click(btn, mid);
    EXPECT_EQ(btn->LastState(), 2) << "the latched button stays pressed";
    // State 0 is asked for and forced, yet state 2 is recorded, because the latched value
    // overrides the requested state.
    btn->DrawButton(0, true);
    EXPECT_EQ(btn->LastState(), 2) << "every paint shows the down form while latched";
    Click(btn, mid);
    EXPECT_EQ(btn->LastState(), 0);
    EXPECT_EQ(valuesAtClick, (std::vector<bool>{true, false}));

    const int paints = btn->PaintCount();
    btn->setCheckBoxBehaviour(false);
    const int afterOption = btn->PaintCount();
    EXPECT_GT(afterOption, paints);
    btn->setValue(true);
    EXPECT_EQ(btn->PaintCount(), afterOption) << "Value repaints only with CheckBoxBehaviour";
    // The value was set to true while the option was off, without a paint. Turning the option on
    // starts the count afresh, and clearing the value must then add exactly one paint.
    btn->setCheckBoxBehaviour(true);
    const int latched = btn->PaintCount();
    btn->setValue(false);
    EXPECT_EQ(btn->PaintCount(), latched + 1);
}

TEST_F(XPButtonFixture, SpaceClicksOnlyAfterItsOwnPress)
{
    btn->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(btn->hasFocus());
    QTest::keyPress(btn, Qt::Key_Space);
    EXPECT_EQ(btn->LastState(), 2);
    QTest::keyRelease(btn, Qt::Key_Space);
    EXPECT_EQ(btn->LastState(), 0);
    EXPECT_EQ(clicks.size(), 1);

    // Space goes down, then A, then Space comes up. The release checks which key went down last,
    // finds A and gives no click, so the total stays at 1.
    QTest::keyPress(btn, Qt::Key_Space);
    QTest::keyPress(btn, Qt::Key_A);
    QTest::keyRelease(btn, Qt::Key_Space);
    EXPECT_EQ(clicks.size(), 1) << "the last key down was not Space";
    QTest::keyRelease(btn, Qt::Key_A);

    btn->setCheckBoxBehaviour(true);
    QTest::keyClick(btn, Qt::Key_Space);
    EXPECT_TRUE(btn->Value());
    EXPECT_EQ(clicks.size(), 2);
}

TEST_F(XPButtonFixture, ArrowsMoveTheFocusWithinTheHost)
{
    struct Case {
        Qt::Key key;
        QWidget* to;
    };
    const Case cases[] = {
        {Qt::Key_Right, after},
        {Qt::Key_Down, after},
        {Qt::Key_Left, before},
        {Qt::Key_Up, before},
    };
    for (const Case& c : cases) {
        // The focus is put back on the button for each key, since the previous arrow moved it
        // away. Right and Down go to the next widget, Left and Up to the previous one.
        btn->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(btn->hasFocus());
        QTest::keyClick(btn, c.key);
        EXPECT_TRUE(c.to->hasFocus()) << c.key;
        EXPECT_FALSE(btn->HasFocus()) << c.key;
    }
    EXPECT_EQ(clicks.size(), 0);
}

TEST_F(XPButtonFixture, DisabledGivesNoClick)
{
    btn->setCaption(QStringLiteral("&Go"));
    btn->setEnabled(false);
    Click(btn, mid);
    // The key goes to the host and not to the button, as an access key has to work while another
    // widget has the focus. The same stroke gives a click once the button is enabled, which shows
    // that the silence here comes from the disabled state.
    QTest::keyClick(&host, Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(clicks.size(), 0);
    btn->setEnabled(true);
    QTest::keyClick(&host, Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(clicks.size(), 1) << "the access key clicks";
    Click(btn, mid);
    EXPECT_EQ(clicks.size(), 2);
}

TEST_F(XPButtonFixture, DoubleClickGivesOneClickAndTwoPresses)
{
    QSignalSpy downs(btn, &XPButton::MouseDown);
    DoubleClick(btn, mid);
    // The second press of a double click is reported like an ordinary press, but only one Click
    // comes out of the whole sequence.
    EXPECT_EQ(downs.size(), 2);
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_EQ(btn->LastState(), 0);
}

TEST_F(XPButtonFixture, HoverLookAndWatch)
{
    QSignalSpy overs(btn, &XPButton::MouseOver);
    QSignalSpy outs(btn, &XPButton::MOUSEOUT);
    Move(btn, mid);
    EXPECT_TRUE(btn->Hovering());
    EXPECT_TRUE(btn->hoverWatchActive());
    // A move inside the button must not announce MouseOver again. The count stays at 1 from the
    // first entry.
    Move(btn, mid + QPoint(2, 0));
    EXPECT_EQ(overs.size(), 1);
    CursorAt(&host, {380, 280});
    // The leave notice comes from the watch, which runs in its own time, so the test waits for it
    // instead of checking at once.
    QV_WAIT_FOR(outs.size() == 1, "the hover watch to find the cursor outside");
    EXPECT_FALSE(btn->Hovering());
    EXPECT_FALSE(btn->hoverWatchActive());

    btn->Hover();
    EXPECT_TRUE(btn->Hovering());
    EXPECT_FALSE(btn->hoverWatchActive()) << "Hover does not start the watch";
    btn->UnHover();
    EXPECT_FALSE(btn->Hovering());
}

TEST_F(XPButtonFixture, PaintingSkipsUnchangedStatesAndWaitsForRefresh)
{
    // A forced paint sets a known starting state, so the following request for state 2 is a real
    // change.
    btn->DrawButton(0, true);
    int paints = btn->PaintCount();
    // With false as the second argument a paint is skipped when nothing changed, so two calls give
    // one paint. With true it is done regardless.
    btn->DrawButton(2, false);
    btn->DrawButton(2, false);
    EXPECT_EQ(btn->PaintCount(), paints + 1) << "the same state and caption paint once";
    btn->DrawButton(2, true);
    EXPECT_EQ(btn->PaintCount(), paints + 2);

    btn->DisableRefresh();
    paints = btn->PaintCount();
    btn->setCaption(QStringLiteral("另一个"));
    btn->setBackColor(0x00FF00);
    // Even a forced paint is held back here, and the requested state is not recorded, so LastState
    // keeps the 2 from before. Refresh then covers all three held changes with a single paint.
    btn->DrawButton(0, true);
    EXPECT_EQ(btn->PaintCount(), paints) << "nothing paints until Refresh";
    EXPECT_EQ(btn->LastState(), 2);
    btn->Refresh();
    EXPECT_EQ(btn->PaintCount(), paints + 1);

    btn->resize(127, 0);
    // Read after the resize, so a paint caused by resizing itself does not count.
    paints = btn->PaintCount();
    btn->DrawButton(0, true);
    btn->setCaption(QStringLiteral("零"));
    EXPECT_EQ(btn->PaintCount(), paints) << "a control of height 0 never paints";
}

TEST_F(XPButtonFixture, HostDeletingTheButtonInMouseDown)
{
    QPointer<XPButton> alive(btn);
    // The handler destroys the button while its own signal is still being emitted. The press must
    // therefore touch no member once the signal returns. Deleting a child also takes it off the
    // host's list, so the host does not delete it a second time.
    QObject::connect(btn, &XPButton::MouseDown, &host, [&](auto&&...) { delete btn; });
    Press(btn, mid);
    EXPECT_TRUE(alive.isNull());
    // The button is gone, so the release goes to the host at an empty spot, which ends the press
    // begun above.
    Release(&host, InWin(&host, {380, 280}));
}

TEST_F(XPButtonFixture, BackgroundCaptureRunsNoOtherHandlers)
{
    // Whatever waits in the event queue stays there while the see-through style takes the host's
    // pixels, and the button keeps its size.
    int ran = 0;
    // A queued call runs only when events are processed. The counter staying at 0 proves that
    // neither the style change nor Refresh runs the event loop on the way. The wait at the end
    // shows that the call was merely pending and not lost.
    QMetaObject::invokeMethod(&host, [&ran] { ++ran; }, Qt::QueuedConnection);
    QSignalSpy changed(btn, &XPButton::propertyChanged);
    btn->setButtonType(Transparent);
    btn->Refresh();
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(btn->size(), QSize(127, 30));
    EXPECT_EQ(btn->Background().size(), QSize(127, 30));
    // Only the style change gives a notice. Taking the background and refreshing add none.
    EXPECT_EQ(changed.size(), 1);
    QV_WAIT_FOR(ran == 1, "the queued call to run afterwards");
}
