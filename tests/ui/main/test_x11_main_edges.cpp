// The main window on a real X display with openbox and the real pointer (xdotool): the drag by
// lblTitle and lblStatus, the four grips at their limits and a grip pressed again right after a
// click, the screen-edge tuck, slide-out and collapse where openbox lets the window go (also after
// imgGoUp), docking beside a moving stand-in chat window, the always-on-top box against a raised
// window, and imgMin without a notification area with the window brought back. Pictures of
// the tucked and collapsed strips go to QV_SHOT_DIR when it is set.
#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <optional>
#include <xcb/xcb.h>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "chat/test_x11_standin.h"
#include "controls/x11_pointer.h"
#include "controls/xp_check_box.h"
#include "data/database.h"
#include "platform/x11_desktop.h"
#include "standin_tracker.h"
#include "test_services.h"
#include "test_support.h"
#include "test_wait.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_auto_hide.h"
#include "ui/main/main_fixture.h"
#include "x11_tools.h"

namespace {

using qvtest::N;
using qvtest::Xdo;

// Moves the pointer and waits until the X server has it there (xdotool's own --sync waits for a
// motion, which never comes when the pointer is there already).
bool PointerTo(QPoint p)
{
    return Xdo({"mousemove", N(p.x()), N(p.y())}) && qvtest::WaitUntil([&] { return QCursor::pos() == p; });
}

void SaveShot(const QRect& area, const QString& name)
{
    if (!qEnvironmentVariableIsSet("QV_SHOT_DIR"))
        return;
    const QImage img =
        QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    EXPECT_TRUE(img.save(qvtest::ShotDir() + "/" + name)) << name.toStdString();
}

struct RecordingBars : CategoryBars {
    explicit RecordingBars(const RunState& r) : run(r) {}
    void LoadCategoryBar(MainHost&, const QString& bar) override
    {
        // The rebuild runs with the flags of the grip: laid out anew, the selection kept.
        calls << bar + (run.subWindowOpen && run.barRelayout && run.keepLittleSelection == LittleBarSelection::Saved
                            ? ""
                            : ":flags?");
    }
    void FillList(MainHost&, const QString&, const PanelFill&) override {}
    const RunState& run;
    QStringList calls;
};

class MainEdgesX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        qvtest::LoadDefaultSettings(ts.config);
        g_AppVersion = "2.0";
        ts.config.SetText(SettingKey::StartTop, "0");
        ts.config.SetSize(SettingKey::StartMainWidth, 4500);
        ts.config.SetSize(SettingKey::StartMainHeight, 7380);
        ts.config.SetSize(SettingKey::MainStartTopSize, 1500);
        EnsureDatabases();
        ts.services.screenEdge = &autoHide;
        ts.services.categoryBars = &bars;
        ts.services.tracker = &tracker;    // acts only while docked
        ts.desktop.trayAvailable = false;  // Xvfb has no notification area
        ASSERT_TRUE(PointerTo(kAway));
        w = std::make_unique<frmMain>(ts.services);
        w->Form_Load();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get(), qvtest::kWaitMs));
    }
    void TearDown() override
    {
        // A step that failed with the left button down leaves it down on the X server, and every
        // press of the next test would be lost; the X server ignores the release of a button that
        // is up.
        Xdo({"mouseup", "1"});
        w.reset();
        ts.run.subWindowOpen = false;
    }
    // Places the window; Qt has the new geometry at once, the X server once the window manager
    // has moved the window (PressOn waits for that).
    void Place(const TwipRect& r)
    {
        w->SetGeometryTwips(r);
        const QRect px = TwipsRectToPixels(QRect(r.left, r.top, r.width, r.height));
        QV_WAIT_FOR(w->geometry() == px, "the window placed");
    }
    // True when the X server has the window where Qt has it, with every notice of an earlier
    // place handled. A window that the window manager moves under a pointer at rest gets no
    // motion, so a pointer put there before the move never reaches the control it was aimed at.
    bool InPlace()
    {
        QRect frame, client;
        return desktop.WindowRect(qv::WindowId(w->windowHandle()->winId()), &frame, &client) &&
               qvtest::CaughtUpWithServer() && client == w->geometry();
    }
    // Puts the pointer on `at` of the control (its centre by default) and presses the left
    // button once the window has seen the pointer arrive there; returns once the window has the
    // press. openbox takes every press on a window first (its click-to-focus) and the X server
    // holds the pointer until openbox lets the press through: what the pointer does meanwhile
    // waits, and a release or a move let through later comes with the place the pointer had
    // reached by then, so a click whose pointer moves on at once lands away from the control.
    void PressOn(const char* control, std::optional<QPoint> at = std::nullopt)
    {
        QV_WAIT_FOR(InPlace(), "the window where the window manager put it");
        QWidget* c = w->Control(control);
        ASSERT_TRUE(PointerTo(c->mapToGlobal(at.value_or(c->rect().center()))));
        QV_WAIT_FOR(c->underMouse(), QString("the pointer over %1").arg(control).toStdString());
        ASSERT_TRUE(pointer.Down(1)) << "the press on " << control;
    }
    // Lets go of the left button; returns once the window has the release.
    void Release() { ASSERT_TRUE(pointer.Up(1)) << "the release"; }
    // The window's rectangle as the X server has it (Qt's own may keep a place it asked for).
    QRect ServerRect()
    {
        QRect frame, client;
        if (!desktop.WindowRect(qv::WindowId(w->windowHandle()->winId()), &frame, &client))
            return {};
        return client;
    }
    // Waits until tmrPos has ticked `n` more times.
    void WaitTicks(int n)
    {
        int ticks = 0;
        QMetaObject::Connection c = QObject::connect(w->tmrPos(), &QTimer::timeout, [&] { ++ticks; });
        const bool ticked = qvtest::WaitUntil([&] { return ticks >= n; });
        QObject::disconnect(c);
        ASSERT_TRUE(ticked) << "timed out waiting for " << n << " ticks of tmrPos";
    }
    QPoint Center(const char* control) const
    {
        QWidget* c = w->Control(control);
        return c->mapToGlobal(c->rect().center());
    }

    const QPoint kAway{640, 700};
    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    MainAutoHide autoHide{ts.config, ts.run};
    RecordingBars bars{ts.run};
    qv::X11Desktop desktop;
    xptest::XPointer pointer;  // presses and releases that return once the window has them
    qvtest::StandInTracker tracker{desktop, ts.config, ts.run};
    std::unique_ptr<frmMain> w;
};

TEST_F(MainEdgesX11, DragMovesByThePointersTravelWithTheLeftButtonAlone)
{
    w->tmrPos()->stop();
    for (const char* label : {"lblTitle", "lblStatus"}) {
        SCOPED_TRACE(label);
        ASSERT_NO_FATAL_FAILURE(Place({6000, 3000, 4500, 7380}));
        const QPoint start = w->pos();
        // Near the label's top: the bottom grip lies over the lower part of lblStatus.
        QWidget* l = w->Control(label);
        const QPoint p0 = l->mapToGlobal(QPoint(l->width() / 2, 2));
        ASSERT_NO_FATAL_FAILURE(PressOn(label, QPoint(l->width() / 2, 2)));
        ASSERT_TRUE(PointerTo(p0 + QPoint(60, 40)));
        QV_WAIT_FOR(w->pos() == start + QPoint(60, 40), "the first part of the drag");
        ASSERT_TRUE(PointerTo(p0 + QPoint(-35, 95)));
        QV_WAIT_FOR(w->pos() == start + QPoint(-35, 95), "the window under the pointer");
        ASSERT_NO_FATAL_FAILURE(Release());

        // The right button, and both buttons together, move nothing.
        QV_WAIT_FOR(InPlace(), "the dragged window where the window manager put it");
        const QPoint moved = w->pos();
        const QPoint p1 = l->mapToGlobal(QPoint(l->width() / 2, 2));
        // Each press has reached the program before the pointer moves on: while the window manager
        // is slow to let a click through (it holds the pointer for its click-to-focus), the X
        // server may deliver a later press after the motion that followed it, and a move with the
        // left button alone rightly drags the window.
        auto held = [](const QStringList& buttons) {
            Qt::MouseButtons out;
            for (const QString& b : buttons)
                out |= b == "1" ? Qt::LeftButton : b == "3" ? Qt::RightButton : Qt::NoButton;
            return out;
        };
        for (QStringList buttons : {QStringList{"3"}, QStringList{"1", "3"}}) {
            ASSERT_TRUE(PointerTo(p1));
            QV_WAIT_FOR(l->underMouse(), "the pointer over the label");
            for (qsizetype i = 0; i < buttons.size(); ++i) {
                ASSERT_TRUE(Xdo({"mousedown", buttons[i]}));
                QV_WAIT_FOR(QGuiApplication::mouseButtons() == held(buttons.mid(0, i + 1)), "the press taken in");
            }
            ASSERT_TRUE(PointerTo(p1 + QPoint(50, -50)));
            EXPECT_TRUE(qvtest::StaysTrue([&] { return w->pos() == moved; }, 500)) << buttons.join('+').toStdString();
            for (const QString& b : buttons)
                ASSERT_TRUE(Xdo({"mouseup", b}));
            QV_WAIT_FOR(QGuiApplication::mouseButtons() == Qt::NoButton, "the buttons' release taken in");
        }
    }
}

TEST_F(MainEdgesX11, GripsStopAtTheirLastValueInsideTheLimits)
{
    w->SetCursorSource(nullptr);
    for (const char* c : {"Big", "Little", "Simple", "File", "Tools", "Personal"})
        w->Geometry().at(QStringLiteral("picContainer") + c).visible = QString(c) == "Big" || QString(c) == "Tools";
    ASSERT_NO_FATAL_FAILURE(Place({1500, 1500, 6000, 7500}));  // (100, 100) 400 x 500
    bars.calls.clear();

    // imgRight: 9000 twips is 600 pixels; the last width below it is 599.
    ASSERT_NO_FATAL_FAILURE(PressOn("imgRight"));
    QV_WAIT_FOR(w->GripTag(Grip::Right) == "1", "imgRight held");
    EXPECT_FALSE(w->tmrPos()->isActive());
    ASSERT_TRUE(PointerTo({100 + 520, 300}));
    QV_WAIT_FOR(w->width() == 520, "width 520");
    ASSERT_TRUE(PointerTo({100 + 599, 300}));
    QV_WAIT_FOR(w->width() == 599, "width 599");
    for (int x : {600, 700}) {
        ASSERT_TRUE(PointerTo({100 + x, 300}));
        EXPECT_TRUE(qvtest::StaysTrue([&] { return w->width() == 599; }, 300)) << x;
    }
    ASSERT_NO_FATAL_FAILURE(Release());
    QV_WAIT_FOR(w->GripTag(Grip::Right).isEmpty(), "imgRight released");
    EXPECT_EQ(bars.calls, (QStringList{"Big", "Tools"}));
    EXPECT_FALSE(ts.run.subWindowOpen);
    EXPECT_TRUE(w->tmrPos()->isActive());

    // imgLeft: the right edge (699) stays; past 4500 twips the left edge stops, and moving back
    // widens the window at once.
    bars.calls.clear();
    ASSERT_NO_FATAL_FAILURE(PressOn("imgLeft"));
    QV_WAIT_FOR(w->GripTag(Grip::Left) == "1", "imgLeft held");
    ASSERT_TRUE(PointerTo({390, 300}));
    QV_WAIT_FOR(w->x() == 389, "left edge 10 twips left of the pointer");
    EXPECT_EQ(w->x() + w->width(), 699);
    ASSERT_TRUE(PointerTo({400, 300}));  // 4495 wide: refused
    EXPECT_TRUE(qvtest::StaysTrue([&] { return w->x() == 389; }, 300));
    ASSERT_TRUE(PointerTo({395, 300}));
    QV_WAIT_FOR(w->x() == 394, "wider again at once");
    EXPECT_EQ(w->x() + w->width(), 699);
    ASSERT_NO_FATAL_FAILURE(Release());
    QV_WAIT_FOR(bars.calls == (QStringList{"Big", "Tools"}), "the bars rebuilt after imgLeft");

    // imgBottom at Top 10 pixels: heights strictly between 7380 and 11580 twips.
    bars.calls.clear();
    ASSERT_NO_FATAL_FAILURE(Place({1500, 150, 6000, 7500}));
    ASSERT_NO_FATAL_FAILURE(PressOn("imgBottom"));
    QV_WAIT_FOR(w->GripTag(Grip::Bottom) == "1", "imgBottom held");
    ASSERT_TRUE(PointerTo({300, 503}));
    QV_WAIT_FOR(w->height() == 493, "height 7395 twips");
    ASSERT_TRUE(PointerTo({300, 502}));
    EXPECT_TRUE(qvtest::StaysTrue([&] { return w->height() == 493; }, 300)) << "7380 is refused";
    ASSERT_TRUE(PointerTo({300, 781}));
    QV_WAIT_FOR(w->height() == 771, "height 11565 twips");
    for (int y : {782, 799}) {
        ASSERT_TRUE(PointerTo({300, y}));
        EXPECT_TRUE(qvtest::StaysTrue([&] { return w->height() == 771; }, 300)) << y;
    }
    ASSERT_NO_FATAL_FAILURE(Release());
    QV_WAIT_FOR(w->GripTag(Grip::Bottom).isEmpty(), "imgBottom released");
    EXPECT_TRUE(bars.calls.isEmpty());

    // imgJiao beyond the width limit still changes the height.
    ASSERT_NO_FATAL_FAILURE(Place({1500, 150, 6000, 7500}));
    ASSERT_NO_FATAL_FAILURE(PressOn("imgJiao"));
    ASSERT_TRUE(PointerTo({100 + 650, 600}));
    QV_WAIT_FOR(w->height() == 590 && w->width() == 400, "the height alone");
    ASSERT_TRUE(PointerTo({100 + 450, 610}));
    QV_WAIT_FOR(w->height() == 600 && w->width() == 450, "both");
    ASSERT_NO_FATAL_FAILURE(Release());
}

TEST_F(MainEdgesX11, APressRightAfterAClickOnAGripResizes)
{
    Place({1500, 1500, 6000, 7500});  // (100, 100) 400 x 500
    const QPoint p = Center("imgRight");
    ASSERT_TRUE(PointerTo(p));
    QV_WAIT_FOR(w->Control("imgRight")->underMouse(), "the pointer over imgRight");
    // The second press of a double-click, held down. A try that came as a click and a plain press
    // is let go where it was pressed, which leaves the width as it was.
    ASSERT_TRUE(pointer.DoubleClick(
        1,
        [&] { return qvtest::WaitUntil([&] { return w->GripTag(Grip::Right).isEmpty(); }) && w->width() == 400; },
        xptest::XPointer::Gesture::SecondHeld));
    ASSERT_TRUE(PointerTo({100 + 520, p.y()}));
    QV_WAIT_FOR(w->width() == 520, "width 520 from the second press");
    ASSERT_NO_FATAL_FAILURE(Release());
    QV_WAIT_FOR(w->GripTag(Grip::Right).isEmpty(), "imgRight released");
}

TEST_F(MainEdgesX11, TucksWhereOpenboxPutsItSlidesOutAndCollapses)
{
    // Top edge.
    ASSERT_NO_FATAL_FAILURE(Place({6000, 30, 4500, 7380}));
    // Qt has the place asked for at once; openbox keeps more of the window on the screen: where
    // it landed is the X server's place once openbox has taken the move, and the window has
    // heard of it once it has caught up with the server.
    QV_WAIT_FOR(w->y() < -400 && ServerRect().y() < -400 && qvtest::CaughtUpWithServer(),
                "tucked behind the top edge by openbox");
    int landed = ServerRect().y();
    std::printf("[ openbox ] a 492-pixel window tucked at the top lands at y %d (asked %d)\n", landed,
                TwipsToPixels(60 - 7380));
    EXPECT_GT(landed + w->height(), 0) << "a strip stays on the screen";
    SaveShot(QRect(0, 0, 1280, 80), "main_tucked_top.png");
    ASSERT_TRUE(PointerTo({w->x() + 150, (landed + w->height()) / 2}));
    QV_WAIT_FOR(w->y() == TwipsToPixels(-10), "slid out to -10 twips");
    ASSERT_TRUE(PointerTo(kAway));
    QV_WAIT_FOR(w->y() == landed, "tucked again");

    // A dialog is open: slides out, stays out.
    ts.run.subWindowOpen = true;
    ASSERT_TRUE(PointerTo({w->x() + 150, (landed + w->height()) / 2}));
    QV_WAIT_FOR(w->y() == TwipsToPixels(-10), "slid out while the dialog is open");
    ASSERT_TRUE(PointerTo(kAway));
    EXPECT_TRUE(qvtest::StaysTrue([&] { return w->y() == TwipsToPixels(-10); }, 1000)) << "tucked with a dialog open";
    ts.run.subWindowOpen = false;
    QV_WAIT_FOR(w->y() == landed, "tucked once the dialog closed");

    // Left edge with the strip: collapsed, then restored under the pointer.
    ts.config.SetText(SettingKey::LeftAndRightHideMini, "1");
    ASSERT_NO_FATAL_FAILURE(Place({0, 3000, 4500, 7380}));
    QV_WAIT_FOR(w->Geometry().collapsed && w->height() == 60 && w->x() < 0 && ServerRect().height() == 60 &&
                    ServerRect().x() < 0 && qvtest::CaughtUpWithServer(),
                "collapsed at the left edge by openbox");
    landed = ServerRect().x();
    std::printf("[ openbox ] a 300-pixel window tucked at the left lands at x %d (asked %d)\n", landed,
                TwipsToPixels(60 - 4500));
    SaveShot(QRect(0, 180, 80, 80), "main_collapsed_left.png");
    // The strip's last pixels on the screen: over it both where it was asked to go and where
    // openbox put it, whichever the window has heard of by the time the pointer comes.
    const QPoint onStrip{2, 230};
    ASSERT_TRUE(PointerTo(onStrip));
    QV_WAIT_FOR(!w->Geometry().collapsed && w->x() == TwipsToPixels(-10) && w->size() == QSize(300, 492),
                "restored beside the left edge");
    ASSERT_TRUE(PointerTo(kAway));
    QV_WAIT_FOR(w->Geometry().collapsed && w->height() == 60, "collapsed again");

    // Restored once more, then to the right edge, where it collapses too.
    ASSERT_TRUE(PointerTo(onStrip));
    QV_WAIT_FOR(!w->Geometry().collapsed && w->size() == QSize(300, 492), "restored again");
    w->tmrPos()->stop();
    ASSERT_TRUE(PointerTo(kAway));
    ASSERT_NO_FATAL_FAILURE(Place({19200 - 4500, 6000, 4500, 7380}));
    w->tmrPos()->start();
    // openbox may push the window up too when it gets the move before the collapse.
    QV_WAIT_FOR(w->Geometry().collapsed && w->height() == 60 && w->x() > 1200 && ServerRect().height() == 60 &&
                    ServerRect().x() > 1200 && qvtest::CaughtUpWithServer() && w->geometry() == ServerRect(),
                "collapsed at the right edge by openbox");
    landed = ServerRect().x();
    std::printf("[ openbox ] at the right it lands at x %d (asked %d)\n", landed, TwipsToPixels(19200 - 60));
    SaveShot(QRect(1200, 380, 80, 100), "main_collapsed_right.png");

    // An exit while collapsed keeps the real size.
    ts.messages.answer("yes");
    EXPECT_TRUE(w->close());
    EXPECT_EQ(ReadIni("Set", "StartMainWidth", ""), "4500");
    EXPECT_EQ(ReadIni("Set", "StartMainHeight", ""), "7380");
}

// The sizes the X server reports for one window of the program (its ConfigureNotify notices), in
// the order the program hears them.
class SizesHeard : public QAbstractNativeEventFilter {
public:
    explicit SizesHeard(const QWidget& window) : m_window(xcb_window_t(window.winId()))
    {
        QGuiApplication::instance()->installNativeEventFilter(this);
    }
    ~SizesHeard() override { QGuiApplication::instance()->removeNativeEventFilter(this); }
    SizesHeard(const SizesHeard&) = delete;
    SizesHeard& operator=(const SizesHeard&) = delete;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        if (type == "xcb_generic_event_t" && (e->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY) {
            const auto* c = static_cast<const xcb_configure_notify_event_t*>(message);
            if (c->window == m_window)
                sizes << QSize(c->width, c->height);
        }
        return false;
    }
    QList<QSize> sizes;

private:
    xcb_window_t m_window;
};

// The window's place on the X server, asked on the program's connection without handling its
// events.
QPoint ServerPlace(const QWidget& window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_translate_coordinates_reply_t* r = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, xcb_window_t(window.winId()), root, 0, 0), nullptr);
    const QPoint at = r ? QPoint(r->dst_x, r->dst_y) : QPoint();
    free(r);
    return at;
}

// A size asked for while the answer to an earlier place is still on its way: the window hears
// that place late and goes back to the place it asked for last, and that move must not ask the
// window system again for the size it last reported (the window manager would put the window
// back to that size, and take its requests waiting together as one, ending there).
TEST_F(MainEdgesX11, ASizeAskedWhileAnEarlierPlaceIsUnheardStaysTheSizeAskedFor)
{
    w->tmrPos()->stop();
    ASSERT_NO_FATAL_FAILURE(Place({6000, 3000, 4500, 7380}));  // (400, 200) 300 x 492
    QV_WAIT_FOR(InPlace(), "the window where the window manager put it");
    const QPoint first(600, 200), last(700, 200);
    const QSize strip(300, 60);
    // The first place: the window manager has moved the window before the program hears of it.
    w->MoveTwips(first.x() * kTwipsPerPixel, first.y() * kTwipsPerPixel);
    ASSERT_TRUE(qvtest::WaitHoldingEvents([&] { return ServerPlace(*w) == first; }))
        << "the window manager did not move the window";
    SizesHeard heard(*w);
    {
        const qvtest::WindowManagerHeld held;
        ASSERT_TRUE(held.held()) << "the window manager could not be held";
        // Another place and the strip's height, asked before the program hears of the first place.
        w->MoveTwips(last.x() * kTwipsPerPixel, last.y() * kTwipsPerPixel);
        w->ResizeTwips(4500, 900);
        ASSERT_EQ(w->geometry(), QRect(last, strip));
        // The program hears of the first place late and goes back to the last.
        QV_WAIT_FOR(qvtest::CaughtUpWithServer() && qvtest::ServerHandledProgramRequests(), "the first place heard");
        EXPECT_EQ(w->geometry(), QRect(last, strip));
    }
    // The window manager answers what waited for it: once it has the strip, it keeps it.
    QV_WAIT_FOR(qvtest::CaughtUpWithWindowManager() && InPlace(), "the window where the window manager put it");
    EXPECT_EQ(ServerRect(), QRect(last, strip));
    EXPECT_EQ(w->geometry(), QRect(last, strip));
    const qsizetype first60 = heard.sizes.indexOf(strip);
    ASSERT_GE(first60, 0) << "the strip's height never reached the X server";
    EXPECT_FALSE(heard.sizes.mid(first60).contains(QSize(300, 492)))
        << "the window was put back to its old height after the strip";
}

TEST_F(MainEdgesX11, DockedBesideTheMovingChatWindow)
{
    standin::ChatWindow chat;
    ASSERT_TRUE(chat.Start());
    ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    auto beside = [&](bool leftSide) {
        QRect frame, client;
        if (!desktop.WindowRect(chat.id, &frame, &client))
            return false;
        const int left = leftSide ? frame.x() - w->width() : frame.x() + frame.width();
        return w->geometry() == QRect(left, frame.y(), w->width(), frame.height());
    };
    ts.config.SetText(SettingKey::XiFuMainShowPos, "2");
    w->btnXiFu_Click();
    ASSERT_TRUE(ts.run.docked);
    QV_WAIT_FOR(beside(false), "docked on the right");
    chat.Send("MOVE 300 120");
    QV_WAIT_FOR(beside(false), "following the moved chat window");
    ts.config.SetText(SettingKey::XiFuMainShowPos, "1");
    chat.Send("MOVE 500 160");
    QV_WAIT_FOR(beside(true), "docked on the left");

    // At the left screen edge the docked window would lie wholly off the screen.
    QV_WAIT_FOR(InPlace() && beside(true), "the X server has the window docked on the left");
    const QRect docked = ServerRect();
    chat.Send("MOVE 0 160");
    QRect frame, client;
    QV_WAIT_FOR(desktop.WindowRect(chat.id, &frame, &client) && frame.x() == 0, "the chat window at the edge");
    // Qt has the place asked for at once; the X server has the window where openbox put it once
    // openbox has taken the move.
    QV_WAIT_FOR(w->y() == frame.y() && ServerRect().x() != docked.x() && qvtest::CaughtUpWithServer(),
                "the main window moved by openbox");
    const int landed = w->x();
    // What the X server says of the window's current X window, beside what Qt reports.
    QRect mainFrame, mainClient;
    ASSERT_TRUE(desktop.WindowRect(qv::WindowId(w->windowHandle()->winId()), &mainFrame, &mainClient));
    // Asked again on every tick, a move openbox refuses brings no ConfigureNotify, so Qt's own
    // geometry may keep the value asked for: the X server's is the one recorded.
    std::printf("[ openbox ] docked left of a chat window at x 0: asked x %d, the X server has x %d (Qt: %d)\n",
                -w->width(), mainClient.x(), landed);
    EXPECT_LT(mainClient.x(), 0);
    EXPECT_GE(mainClient.x(), -w->width());
}

TEST_F(MainEdgesX11, TopBoxKeepsTheWindowAboveARaisedWindow)
{
    standin::ChatWindow chat;
    ASSERT_TRUE(chat.Start());
    ASSERT_TRUE(standin::WaitSettledActive(desktop, chat.id));
    ASSERT_NO_FATAL_FAILURE(Place({3000, 2250, 4500, 7380}));  // over the stand-in at (200, 150)
    auto stackedAbove = [&] {
        QProcess p;
        p.start("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
        if (!p.waitForFinished(qvtest::kProgramMs))
            return false;
        const QString out = QString::fromLatin1(p.readAllStandardOutput());
        QList<qulonglong> ids;
        for (const QString& part : out.section('#', 1).split(',', Qt::SkipEmptyParts))
            ids << part.trimmed().toULongLong(nullptr, 16);
        // The window's current X window: switching the topmost state makes Qt create a new one,
        // which QWidget::winId() does not report.
        const qulonglong main = w->windowHandle()->winId();
        return ids.indexOf(main) > ids.indexOf(chat.id) && ids.indexOf(chat.id) >= 0;
    };
    // Unticked, the raised chat window goes above the main window.
    ASSERT_TRUE(Xdo({"windowraise", N(int(chat.id))}));
    QV_WAIT_FOR(!stackedAbove(), "the raised chat window above the unticked main window");
    // Ticked, the main window comes above and stays there when the chat window is raised.
    w->chkTop()->setValue(1);
    w->chkTop_Click();
    QV_WAIT_FOR(stackedAbove(), "the ticked main window above the chat window");
    ASSERT_TRUE(Xdo({"windowraise", N(int(chat.id))}));
    EXPECT_TRUE(qvtest::StaysTrue(stackedAbove, 500)) << "the main window went below the raised window";
}

TEST_F(MainEdgesX11, MinimiseButtonWithoutANotificationAreaMinimisesAndTheRestoreTucksAgain)
{
    ASSERT_NO_FATAL_FAILURE(Place({6000, 3000, 4500, 7380}));
    ASSERT_NO_FATAL_FAILURE(PressOn("imgMin"));
    ASSERT_NO_FATAL_FAILURE(Release());
    QV_WAIT_FOR(w->isMinimized(), "minimised");
    EXPECT_TRUE(w->isVisible()) << "not hidden for good";
    EXPECT_FALSE(w->tmrPos()->isActive());
    auto iconic = [&] {
        return qvtest::Xprop({"-id", N(int(w->windowHandle()->winId())), "WM_STATE"}).contains("Iconic");
    };
    // openbox sets WM_STATE before it unmaps the window: once the window has seen its unmap, it
    // has read the state too.
    QV_WAIT_FOR(iconic() && !w->windowHandle()->isExposed(), "openbox shows the window as minimised");

    // Mapped again from outside (as a task bar does), openbox brings it back: the auto-hide
    // works again.
    ASSERT_TRUE(PointerTo(kAway));
    ASSERT_TRUE(Xdo({"windowmap", N(int(w->windowHandle()->winId()))}));
    QV_WAIT_FOR(!iconic() && !w->isMinimized() && ServerRect().y() == 200, "restored");
    QV_WAIT_FOR(w->tmrPos()->isActive(), "tmrPos running again");
    Place({6000, 30, 4500, 7380});
    QV_WAIT_FOR(ServerRect().y() < -400, "tucked behind the top edge after the restore");
}

TEST_F(MainEdgesX11, GoUpTucksAndTheWholeStripThatShowsSlidesItOut)
{
    ASSERT_NO_FATAL_FAILURE(Place({6000, 3000, 4500, 7380}));
    ASSERT_NO_FATAL_FAILURE(PressOn("imgGoUp"));
    ASSERT_NO_FATAL_FAILURE(Release());
    ASSERT_TRUE(PointerTo(kAway));
    QV_WAIT_FOR(ServerRect().y() < -400, "tucked behind the top edge");
    // The ticks after the click see the window where openbox put it, and keep it there.
    WaitTicks(3);
    const QRect server = ServerRect();
    EXPECT_GT(server.bottom(), 4) << "openbox keeps more than the 4 pixels asked for";
    EXPECT_EQ(w->geometry(), server) << "the window's own rectangle is where the X server has it";

    // The middle of the strip that shows, well below its top 4 pixels, slides it out.
    ASSERT_TRUE(PointerTo({server.center().x(), (server.bottom() + 1) / 2}));
    QV_WAIT_FOR(ServerRect().y() == TwipsToPixels(-10) && w->y() == TwipsToPixels(-10), "slid out to -10 twips");
    ASSERT_TRUE(PointerTo(kAway));
    QV_WAIT_FOR(ServerRect().y() == server.y(), "tucked again");
}

}  // namespace
