// Drawn button: event order, one Click per click, hover watch, looks, stored settings, clones.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "controls/drawn_pictures.h"
#include "controls/xbutton.h"
#include "test_wait.h"

using qvdraw::ToQColor;

namespace {

// Checks XButton with hand-made mouse events and a fake cursor, so no real pointer is needed. The
// button learns of the mouse in two ways: through events, and through a timer, the hover watch,
// that asks the cursor source where the pointer is. g_cursor is what that source returns; the
// fixture's send sets it before each event so that both agree, and a test changes it alone to let
// the watch notice a departure. Signals go to log in order, and looks are read as pixels from
// FaceImage. The plain tests at the end cover colour conversion, stored settings and cloning.
QPoint g_cursor(-1000, -1000);

class XButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The source belongs to the class, not to one button, so it is set before the button
        // exists and TearDown must take it away again; otherwise it would stay in force for later
        // tests.
        XButton::SetCursorSource([] { return g_cursor; });
        g_cursor = QPoint(-1000, -1000);
        host.resize(300, 200);
        b = new XButton(&host);
        b->setGeometry(10, 10, 80, 30);
        b->setBackColor(0xEEDDCC);
        b->setMouseOnColor(0x00FFFF);
        b->setMouseDownColor(0x0000FF);
        b->setStyle3DColor1(0xFFFFFF);
        b->setStyle3DColor2(0x404040);
        host.show();
        QObject::connect(b, &XButton::Click, [this] { log.push_back("Click"); });
        QObject::connect(b, &XButton::MouseOn, [this] { log.push_back("MouseOn"); });
        QObject::connect(b, &XButton::MOUSEOUT, [this] { log.push_back("MOUSEOUT"); });
        QObject::connect(b, &XButton::MouseDown, [this](short& btn, short&, float&, float&) {
            log.push_back("MouseDown" + std::to_string(btn));
        });
        QObject::connect(b, &XButton::MouseUp, [this](short& btn, short&, float&, float&) {
            log.push_back("MouseUp" + std::to_string(btn));
        });
    }
    void TearDown() override { XButton::SetCursorSource(nullptr); }

    // The cursor is moved first, because the handler or the next tick of the watch may ask for it.
    // held is the button state after the event: a press includes its own button, a release does
    // not.
    void send(QEvent::Type t, QPoint local, Qt::MouseButton button, Qt::MouseButtons held)
    {
        g_cursor = b->mapToGlobal(local);
        QMouseEvent e(t, QPointF(local), QPointF(g_cursor), button, held, Qt::NoModifier);
        QApplication::sendEvent(b, &e);
    }
    void move(QPoint local, Qt::MouseButtons held = Qt::NoButton)
    {
        send(QEvent::MouseMove, local, Qt::NoButton, held);
    }
    void press(Qt::MouseButton btn = Qt::LeftButton, QPoint at = {20, 10})
    {
        send(QEvent::MouseButtonPress, at, btn, btn);
    }
    void dblclick(Qt::MouseButton btn = Qt::LeftButton, QPoint at = {20, 10})
    {
        send(QEvent::MouseButtonDblClick, at, btn, btn);
    }
    void release(Qt::MouseButton btn = Qt::LeftButton, QPoint at = {20, 10})
    {
        send(QEvent::MouseButtonRelease, at, btn, Qt::NoButton);
    }
    // Cursor somewhere else on the screen.
    void cursorAway() { g_cursor = b->mapToGlobal(QPoint(200, 150)); }
    // True once the hover watch has looked at the cursor twice more.
    bool watchLooked()
    {
        // Timer1 has to exist as a child of the button, and it has to be running: with a stopped
        // timer no ticks are counted and the wait ends with false.
        QSignalSpy ticks(b->findChild<QTimer*>(QStringLiteral("Timer1")), &QTimer::timeout);
        return qvtest::WaitUntil([&] { return ticks.count() >= 2; });
    }
    bool saw(const std::string& event) const { return std::find(log.begin(), log.end(), event) != log.end(); }
    // FaceImage is fetched anew for each pixel, so a check sees the look at that moment.
    QColor facePixel(int x, int y) const { return QColor(b->FaceImage().pixel(x, y)); }

    QWidget host;
    XButton* b = nullptr;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(XButtonTest, LeftClickAfterHoverRaisesMouseUpThenOneClick)
{
    move({20, 10});
    press();
    release();
    EXPECT_EQ(log, (Log{"MouseOn", "MouseDown1", "MouseUp1", "Click"}));
}

TEST_F(XButtonTest, DoubleClickGivesOneClickPerClick)
{
    move({20, 10});
    press();
    release();
    // Qt delivers the second press as a double-click event in place of a press event. The button
    // has to treat it as a press, or the second release would bring no Click.
    dblclick();  // the second press of a double-click
    release();
    EXPECT_EQ(log, (Log{"MouseOn", "MouseDown1", "MouseUp1", "Click", "MouseDown1", "MouseUp1", "Click"}));
}

TEST_F(XButtonTest, PressWithoutHoverRaisesNoClick)
{
    // No move came first, so the button was never hovered. Click needs the hover as well as the
    // press and release.
    press();
    release();
    EXPECT_EQ(log, (Log{"MouseDown1", "MouseUp1"}));
}

TEST_F(XButtonTest, RightAndMiddleButtonsNeverClick)
{
    for (Qt::MouseButton btn : {Qt::MiddleButton, Qt::RightButton}) {
        log.clear();
        move({20, 10});
        press(btn);
        release(btn);
        // Whether MouseOn comes first is left open here, so only the last two entries are
        // compared. The assert keeps size() - 2 from wrapping around on a short log.
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[log.size() - 2].substr(0, 9), "MouseDown");
        EXPECT_EQ(log.back().substr(0, 7), "MouseUp");
        EXPECT_EQ(std::count(log.begin(), log.end(), "Click"), 0);
    }
    // a right press ends the hover: the next move raises MouseOn again (without a MOUSEOUT)
    log.clear();
    move({21, 10});
    press();
    release();
    EXPECT_EQ(log, (Log{"MouseOn", "MouseDown1", "MouseUp1", "Click"}));
}

TEST_F(XButtonTest, DragOutThenReleaseGivesNoClick)
{
    move({20, 10});
    press();
    cursorAway();
    // The event and the fake cursor name the same outside point. The button still raises MOUSEOUT
    // from its watch, hence the wait before the release.
    move({200, 150}, Qt::LeftButton);
    QV_WAIT_FOR(saw("MOUSEOUT"), "the hover watch to see the cursor outside");
    release(Qt::LeftButton, {200, 150});
    EXPECT_EQ(log, (Log{"MouseOn", "MouseDown1", "MOUSEOUT", "MouseUp1"}));
}

TEST_F(XButtonTest, DragOutAndBackInStillGivesNoClick)
{
    move({20, 10});
    press();
    cursorAway();
    QV_WAIT_FOR(saw("MOUSEOUT"), "the hover watch to see the cursor outside");
    // MOUSEOUT has ended the hover, and a move with a button held does not start a new one. The
    // release therefore finds no hover and gives no Click.
    move({20, 10}, Qt::LeftButton);  // back in while held: no MouseOn
    release();
    EXPECT_EQ(log, (Log{"MouseOn", "MouseDown1", "MOUSEOUT", "MouseUp1"}));
}

TEST_F(XButtonTest, HoverWatchIncludesOnePixelBeyondRightAndBottom)
{
    move({20, 10});
    // The button is 80 x 30, so its last pixel is (79, 29). The watch still counts (80, 30) as
    // inside, and x 81 is the first column outside.
    g_cursor = b->mapToGlobal(QPoint(b->width(), b->height()));
    ASSERT_TRUE(watchLooked()) << "the hover watch runs while the cursor is over the button";
    EXPECT_TRUE(b->IsOver());
    g_cursor = b->mapToGlobal(QPoint(b->width() + 1, 5));
    QV_WAIT_FOR(!b->IsOver(), "the hover watch to see the cursor one pixel beyond the right edge");
    EXPECT_EQ(log, (Log{"MouseOn", "MOUSEOUT"}));
}

TEST_F(XButtonTest, LooksFollowHoverPressAndRelease)
{
    const QPoint mid(40, 15);
    EXPECT_EQ(facePixel(mid.x(), mid.y()), ToQColor(0xEEDDCC));
    move({20, 10});
    // Colour values are stored with red in the lowest byte, so 0x00FFFF is red plus green, that is
    // yellow.
    EXPECT_EQ(facePixel(mid.x(), mid.y()), ToQColor(0x00FFFF));  // hover colour
    EXPECT_EQ(facePixel(0, 0), ToQColor(0xFFFFFF));              // raised: light left/top
    EXPECT_EQ(facePixel(79, 29), ToQColor(0x404040));            // dark right/bottom
    press();
    EXPECT_EQ(facePixel(mid.x(), mid.y()), ToQColor(0x0000FF));  // pressed colour
    EXPECT_EQ(facePixel(0, 0), ToQColor(0x404040));              // sunken
    EXPECT_EQ(facePixel(79, 29), ToQColor(0xFFFFFF));
    release();
    // The release drops the hover look too: the back colour returns although the cursor is still
    // over the button. The next move brings the hover look back.
    EXPECT_EQ(facePixel(mid.x(), mid.y()), ToQColor(0xEEDDCC));
    // a new back colour replaces the hover look at once
    move({22, 10});
    b->setBackColor(0x112233);
    EXPECT_EQ(facePixel(mid.x(), mid.y()), ToQColor(0x112233));
    // a black hover colour shows as the back colour
    cursorAway();
    QV_WAIT_FOR(!b->IsOver(), "the hover watch to see the cursor outside");
    // 0 means no hover colour of its own, so the face keeps the back colour set above.
    b->setMouseOnColor(0);
    move({20, 10});
    EXPECT_EQ(facePixel(mid.x(), mid.y()), ToQColor(0x112233));
}

TEST_F(XButtonTest, FrameIsOneRectangleOrTwoColours)
{
    b->setStyleColor(0x0000FF);
    b->setIfDraw(true);
    EXPECT_EQ(facePixel(0, 0), ToQColor(0x0000FF));
    EXPECT_EQ(facePixel(79, 29), ToQColor(0x0000FF));
    // While StyleColor2 is kNoColor the first colour draws the whole frame. With a second colour
    // set, the first keeps the left edge and the second takes the right and bottom ones.
    b->setStyleColor2(0x00FF00);
    EXPECT_EQ(facePixel(0, 15), ToQColor(0x0000FF));
    EXPECT_EQ(facePixel(79, 15), ToQColor(0x00FF00));
    EXPECT_EQ(facePixel(40, 29), ToQColor(0x00FF00));
}

TEST_F(XButtonTest, CaptionShowsOnlyAtTheNextRepaint)
{
    const QImage before = b->FaceImage();
    b->setCaption("AB");
    EXPECT_EQ(b->FaceImage(), before);
    // setCaption stores the text without drawing it. SetButton draws the face again, and QImage
    // compares by content, so the caption shows up as a difference.
    b->SetButton();
    EXPECT_NE(b->FaceImage(), before);
    EXPECT_EQ(b->Caption(), "AB");
}

TEST_F(XButtonTest, DisabledButtonTakesNoClicksAndShowsGreyPicture)
{
    QPixmap pic(8, 8);
    pic.fill(QColor(255, 0, 0));
    b->setPicture(pic);
    b->setEnabled(false);
    // the picture lies centred: (80-8)/2, (30-8)/2
    const qvdraw::OleColor grey = qvdraw::GrayColor(0x0000FF);
    // The 8 x 8 picture starts at (36, 11), so 3 pixels further in is well inside it. The red
    // given to QColor as (255, 0, 0) is 0x0000FF in this colour format.
    EXPECT_EQ(facePixel(36 + 3, 11 + 3), ToQColor(grey));
    // Qt does not pass mouse events on to the handlers of a disabled widget, so even the hover
    // signal must be missing from the log.
    move({20, 10});
    press();
    release();
    EXPECT_TRUE(log.empty());
}

TEST(XButtonColours, OleValuesConvert)
{
    EXPECT_EQ(ToQColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ToQColor(0xFF0000), QColor(0, 0, 255));
    EXPECT_EQ(ToQColor(qvdraw::RGBValue(1, 2, 3)), QColor(1, 2, 3));
    // The bytes run blue, green, red from the top: FC is blue, F2 green and EB red, the reverse of
    // QColor's argument order.
    EXPECT_EQ(ToQColor(0xFCF2EB), QColor(0xEB, 0xF2, 0xFC));
    // With the top bit set, the low byte is an index into the system colours instead of a mixed
    // colour, so the expected value comes from the current palette.
    EXPECT_EQ(ToQColor(0x8000000F), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(ToQColor(0x80000012), QApplication::palette().color(QPalette::ButtonText));
    EXPECT_EQ(qvdraw::FromQColor(QColor(0x12, 0x34, 0x56)), 0x563412u);
    // The greys match the usual weights 0.299, 0.587 and 0.114 for red, green and blue, with the
    // fraction cut off: 255 x 0.587 = 149.7 becomes 149, which is 0x95, not 150.
    struct {
        qvdraw::OleColor in, grey;
    } cases[] = {
        {0x000000, 0x000000}, {0xFFFFFF, 0xFFFFFF}, {0x0000FF, 0x4C4C4C}, {0x00FF00, 0x959595}, {0xFF0000, 0x1D1D1D},
    };
    for (auto c : cases)
        EXPECT_EQ(qvdraw::GrayColor(c.in), c.grey) << std::hex << c.in;
}

TEST(XButtonSettings, ReadDefaultsRoundTripAndClone)
{
    QWidget host;
    XButton fresh(&host);
    EXPECT_EQ(fresh.Caption(), "");
    EXPECT_EQ(fresh.MouseOnColor(), 0x80000004u);
    EXPECT_EQ(fresh.StyleColor2(), XButton::kNoColor);

    XButton read(&host);
    // An empty map does not leave the constructor's values in place: the caption changes from
    // empty to "XButton" and the hover colour from 0x80000004 to 0x80000012. Read defaults and
    // constructor defaults are two separate sets.
    read.ReadProperties({});
    EXPECT_EQ(read.Caption(), "XButton");
    EXPECT_EQ(read.MouseOnColor(), 0x80000012u);
    EXPECT_EQ(read.MouseDownColor(), 0x80000012u);
    EXPECT_EQ(read.StyleColor(), 0x80000012u);
    EXPECT_EQ(read.Style3DColor1(), 0x80000012u);
    EXPECT_EQ(read.StyleColor2(), XButton::kNoColor);
    EXPECT_TRUE(read.Enabled());

    XButton src(&host);
    src.setGeometry(5, 6, 70, 25);
    src.setCaption("Big");
    src.setBackColor(0x123456);
    src.setMouseOnColor(0x00FF00);
    src.setStyle3DColor1(0xABCDEF);
    src.setIfDraw(true);
    QFont f = src.font();
    f.setPointSize(12);
    src.setFont(f);
    // The caller holds the copy although host is its parent. Being declared after host, the
    // pointer is destroyed first, and the copy leaves the host's child list before the host
    // deletes its children.
    std::unique_ptr<XButton> copy(src.Clone(&host));
    EXPECT_EQ(copy->parentWidget(), &host);
    EXPECT_TRUE(copy->isHidden());
    EXPECT_EQ(copy->geometry(), src.geometry());
    EXPECT_EQ(copy->Caption(), "Big");
    EXPECT_EQ(copy->BackColor(), 0x123456u);
    EXPECT_EQ(copy->MouseOnColor(), 0x00FF00u);
    EXPECT_EQ(copy->MouseDownColor(), src.MouseDownColor());
    EXPECT_EQ(copy->Style3DColor1(), 0xABCDEFu);
    EXPECT_EQ(copy->Style3DColor2(), src.Style3DColor2());
    EXPECT_EQ(copy->StyleColor2(), XButton::kNoColor);
    EXPECT_TRUE(copy->IfDraw());
    EXPECT_EQ(copy->font().pointSize(), 12);
    // Comparing the whole map also covers settings not named above, so a property that is written
    // but not cloned shows up here once src holds a value of its own for it.
    EXPECT_EQ(copy->WriteProperties(), src.WriteProperties());
}

TEST(XButtonSettings, FontIsStoredOnlyWhenItIsNotTheHostsFont)
{
    QWidget host;
    QFont hostFont = host.font();
    // The host gets a size of its own, so a button that takes over its font can be told from one
    // set to 12.
    hostFont.setPointSize(9);
    host.setFont(hostFont);
    XButton b(&host);
    EXPECT_FALSE(b.WriteProperties().contains("Font"));

    QFont big = b.font();
    big.setPointSize(12);
    b.setFont(big);
    ASSERT_TRUE(b.WriteProperties().contains("Font"));
    EXPECT_EQ(b.WriteProperties().value("Font").value<QFont>().pointSize(), 12);

    // Settings without a font give the button its host's font back.
    b.ReadProperties({});
    // The explicit 12 point font is gone and the host's 9 applies again, which is also why the
    // font is no longer written.
    EXPECT_EQ(b.font().pointSize(), 9);
    EXPECT_FALSE(b.WriteProperties().contains("Font"));

    // A copy under another host keeps the font of the button it copies.
    QWidget otherHost;
    QFont small = otherHost.font();
    small.setPointSize(7);
    otherHost.setFont(small);
    // b's settings hold no font at this point, so a clone made from them alone would take the new
    // host's 7 points. Clone has to carry the 9 points over itself.
    std::unique_ptr<XButton> copy(b.Clone(&otherHost));
    EXPECT_EQ(copy->font().pointSize(), 9);
}

}  // namespace
