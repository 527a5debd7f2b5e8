// XPRadioButton: Click before the values change, the whole window as one group, pictures,
// double-click, tooltip over the caption only, layout and persisted values.
#include <gtest/gtest.h>

#include <QFrame>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include "controls/xp_option_button.h"
#include "test_xp_support.h"
#include "test_wait.h"

using namespace xptest;

namespace {

// Buttons a and b share a frame, c has another frame in the same window, and elsewhere sits in a
// second window. That is enough to tell a group per frame from a group per window.
struct RadioFixture : ::testing::Test {
    Host host;
    QFrame* frameA = new QFrame(&host);
    QFrame* frameB = new QFrame(&host);
    XPRadioButton* a = new XPRadioButton(QStringLiteral("optA"), frameA);
    // The hover watch runs from creation and raises its MOUSEOUT at the first event processing
    // after its first interval, which may come inside SetUp (showing the host spins the event
    // loop): the spy is made with the button, before any event is processed.
    QSignalSpy outsA{a, &XPRadioButton::MOUSEOUT};
    XPRadioButton* b = new XPRadioButton(QStringLiteral("optB"), frameA);
    XPRadioButton* c = new XPRadioButton(QStringLiteral("optC"), frameB);
    Host otherHost;
    XPRadioButton* elsewhere = new XPRadioButton(QStringLiteral("optElsewhere"), &otherHost);

    void SetUp() override
    {
        frameA->setGeometry(10, 10, 180, 100);
        frameB->setGeometry(200, 10, 180, 100);
        a->setGeometry(5, 5, 120, 26);
        b->setGeometry(5, 40, 120, 26);
        c->setGeometry(5, 5, 120, 26);
        // The frames end at x = 379 and y = 109, so this point is clear of the three buttons in
        // the window.
        CursorAt(&host, {390, 290});
        host.showAndWait();
    }
    // The order is a, b, c, elsewhere, and the expected lists in the tests must be read that way.
    QList<bool> values() const { return {a->Value(), b->Value(), c->Value(), elsewhere->Value()}; }
    // A point 6 pixels in from the top left corner of the glyph, so it follows the glyph when the
    // layout moves it.
    static QPoint glyph(XPRadioButton* r) { return r->glyphRect().topLeft() + QPoint(6, 6); }
};

}  // namespace

TEST_F(RadioFixture, ClickRaisesFirstThenSelectsAcrossFrames)
{
    a->setValue(true);
    elsewhere->setValue(true);
    QList<QList<bool>> seenInClick;
    // The values are copied while Click is being raised, because looking at them after the click
    // would show just the finished selection.
    QObject::connect(c, &XPRadioButton::Click, [&] { seenInClick << values(); });
    QSignalSpy raisedByA(a, &XPRadioButton::Click);
    Click(c, glyph(c));
    ASSERT_EQ(seenInClick.size(), 1);
    EXPECT_EQ(seenInClick[0], QList<bool>({true, false, false, true}))
        << "the host sees the values from before the click";
    EXPECT_EQ(values(), QList<bool>({false, false, true, true}))
        << "another frame of the window is deselected; another window is not";
    EXPECT_EQ(raisedByA.count(), 0) << "deselected buttons raise nothing";

    Click(c, c->captionRect().center());
    EXPECT_EQ(seenInClick.size(), 2);
    EXPECT_EQ(seenInClick[1], QList<bool>({false, false, true, true}));
    EXPECT_EQ(values(), QList<bool>({false, false, true, true})) << "clicking the selected one keeps it selected";
}

TEST_F(RadioFixture, DialogsOfTheWindowAreGroupsOfTheirOwn)
{
    // A dialog parented to the window is a child object of it, but a window of its own.
    auto* dialog = new QWidget(&host, Qt::Dialog);
    auto* inDialog = new XPRadioButton(QStringLiteral("optInDialog"), dialog);
    inDialog->setGeometry(5, 5, 120, 26);
    dialog->setGeometry(500, 100, 200, 60);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, qvtest::kWaitMs));
    // One button is selected on either side before the click. A group that reached across into the
    // other window would then clear something and be noticed.
    inDialog->setValue(true);
    b->setValue(true);

    Click(a, glyph(a));
    EXPECT_EQ(values(), QList<bool>({true, false, false, false}));
    EXPECT_TRUE(inDialog->Value()) << "a click in the window leaves the dialog's option buttons alone";

    inDialog->setValue(false);
    Click(inDialog, glyph(inDialog));
    EXPECT_TRUE(inDialog->Value());
    EXPECT_EQ(values(), QList<bool>({true, false, false, false})) << "a click in the dialog leaves the window's alone";
}

TEST_F(RadioFixture, SettingValueTouchesOnlyThatButton)
{
    QSignalSpy clicks(b, &XPRadioButton::Click);
    // Setting the value skips the group logic, so two buttons of one group can be selected at the
    // same time. It is the click that clears the others.
    a->setValue(true);
    b->setValue(true);
    EXPECT_EQ(values(), QList<bool>({true, true, false, false}));
    EXPECT_EQ(clicks.count(), 0);
    b->setValue(false);
    EXPECT_EQ(b->shownPicture(), 0);
}

TEST_F(RadioFixture, ClicksThatCount)
{
    QSignalSpy clicks(b, &XPRadioButton::Click);
    struct Case {
        const char* what;
        std::function<void()> act;
        int clicks;
        bool selected;
    };
    const QPoint out(b->width() + 40, 5);
    const Case cases[] = {
        {"left click", [&] { Click(b, glyph(b)); }, 1, true},
        {"right click", [&] { Click(b, glyph(b), Qt::RightButton); }, 1, true},
        {"middle click", [&] { Click(b, glyph(b), Qt::MiddleButton); }, 0, false},
        {"double-click", [&] { DoubleClick(b, glyph(b)); }, 1, true},
        {"release outside",
         [&] {
             Press(b, glyph(b));
             Move(b, out);
             Release(b, out);
         },
         0, false},
        {"disabled",
         [&] {
             b->setEnabled(false);
             Click(b, glyph(b));
             b->setEnabled(true);
         },
         0, false},
    };
    for (const Case& cs : cases) {
        // Both buttons need setting, as selecting a does not clear b. With a selected beforehand,
        // it must end as the opposite of b: cleared by a click that counts, untouched by one that
        // does not. A right click counts here, which it does not for the command button.
        b->setValue(false);
        a->setValue(true);
        clicks.clear();
        cs.act();
        EXPECT_EQ(clicks.count(), cs.clicks) << cs.what;
        EXPECT_EQ(b->Value(), cs.selected) << cs.what;
        EXPECT_EQ(a->Value(), !cs.selected) << cs.what;
    }
}

TEST_F(RadioFixture, Pictures)
{
    for (bool v : {false, true}) {
        b->setValue(v);
        // An unselected button uses pictures 0 to 3 and a selected one 4 to 7, in the order
        // normal, hover, pressed, disabled. A selected and disabled button thus shows 4 + 3 = 7.
        const int base = v ? 4 : 0;
        EXPECT_EQ(b->shownPicture(), base);
        Move(b, glyph(b));
        EXPECT_EQ(b->shownPicture(), base + 1);
        Press(b, glyph(b));
        EXPECT_EQ(b->shownPicture(), base + 2);
        // Releasing outside keeps this from being a click, which would select the button and spoil
        // the round for false.
        Release(b, {-30, 3});
        b->setEnabled(false);
        EXPECT_EQ(b->shownPicture(), base + 3);
        b->setEnabled(true);
        EXPECT_EQ(b->shownPicture(), base);
    }
}

TEST_F(RadioFixture, MouseOutOnceAfterCreation)
{
    QV_WAIT_FOR(outsA.count() == 1, "MOUSEOUT after creation");
    EXPECT_TRUE(qvtest::StaysTrue([&] { return outsA.count() == 1; }, 100)) << "only once";
    EXPECT_FALSE(a->hoverWatchActive());
}

TEST_F(RadioFixture, TooltipOverCaptionOnly)
{
    b->setToolTipCaption(QStringLiteral("按名称排序"));
    auto ask = [&](QPoint at) {
        // The help event is sent directly, so the test need not wait for the hover delay. An empty
        // string stands for no visible tooltip.
        QHelpEvent e(QEvent::ToolTip, at, b->mapToGlobal(at));
        QApplication::sendEvent(b, &e);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(ask(glyph(b)), QString());
    EXPECT_EQ(ask(b->captionRect().center()), "按名称排序");
    // Asking over the glyph makes the tooltip go, but it may take a moment. It is shared by the
    // whole application, so the test waits for it and leaves none behind for the next one.
    ask(glyph(b));
    QV_WAIT_FOR(!QToolTip::isVisible(), "the tooltip to go");
}

TEST(XPRadioButtonLayout, Twips)
{
    // The check box's layout would give 97 and 77 for these heights. The caption is 12 below the
    // top of the glyph here and 20 above it there, so the two layouts are not interchangeable.
    const auto l = XPRadioButton::LayoutFor(390, 195);
    EXPECT_EQ(l.glyphTop, 75);
    EXPECT_EQ(l.captionTop, 87);
    EXPECT_EQ(l.captionLeft, 260);
}

TEST(XPRadioButtonProperties, PersistedValues)
{
    Host host;
    XPRadioButton fresh(QStringLiteral("optName"), &host);
    // Nothing at all is written for an unchanged option button, while the check box and command
    // button still write MICON and MPTR.
    EXPECT_TRUE(fresh.WriteProperties().isEmpty());
    fresh.setValue(true);
    fresh.setToolTipCaption("tip");
    EXPECT_EQ(fresh.WriteProperties().keys(), QStringList({"ToolTipCaption", "Value"}));

    XPRadioButton loaded(&host);
    loaded.setObjectName("optName");
    loaded.ReadProperties({{"Value", true}, {"ToolTipCaption", "tip"}, {"ForeColor", 0xFFu}});
    EXPECT_TRUE(loaded.Value());
    EXPECT_EQ(loaded.ToolTipCaption(), "tip");
    EXPECT_EQ(loaded.ForeColor(), 0xFFu);
    EXPECT_EQ(loaded.Caption(), "optName");
}
