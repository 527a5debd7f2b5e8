// frmMain's modes, auto-hide, grips, drag and title-bar buttons on the offscreen platform, with a
// scripted cursor, the recording desktop's fake chat window and a stand-in tracker tick.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QRegion>
#include <QTimer>
#include <functional>
#include <optional>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "controls/xp_check_box.h"
#include "data/database.h"
#include "standin_tracker.h"
#include "test_services.h"
#include "test_support.h"
#include "test_wait.h"
#include "ui/main/frm_main.h"
#include "ui/main/jc_button.h"
#include "ui/main/main_auto_hide.h"

namespace {

struct RecordingBars : CategoryBars {
    void LoadCategoryBar(MainHost&, const QString& bar) override { calls << "Load" + bar + "Type"; }
    void FillList(MainHost&, const QString&, const PanelFill&) override {}
    QStringList calls;
};

struct Popups : MainMenus {
    void Popup(MainHost&, const QString&, const QPoint&) override {}
    void SetItemEnabled(const QString&, bool) override {}
    void Apply(const MenuSetup&) override {}
};

class MainModesWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteDefaultConfig("config.ini");
        SetIniPath("config.ini");
        LoadSettings(ts.config);
        g_AppVersion = "2.0";
        g_UserGrade = 1;
        ts.config.SetText(SettingKey::StartTop, "0");
        ts.config.SetSize(SettingKey::StartMainWidth, 4500);
        ts.config.SetSize(SettingKey::StartMainHeight, 7380);
        ts.config.SetSize(SettingKey::MainStartTopSize, 360);
        EnsureDatabases();
        ts.services.screenEdge = &autoHide;
        ts.services.categoryBars = &bars;
        ts.services.menus = &popups;
    }
    // A loaded, shown window with the scripted cursor; the test drives the ticks itself.
    std::unique_ptr<frmMain> Open()
    {
        auto w = std::make_unique<frmMain>(ts.services);
        w->Form_Load();
        w->SetCursorSource(&cursor);
        w->show();
        w->tmrPos()->stop();
        w->tmrQuery()->stop();
        return w;
    }
    void Tick(frmMain& w) { autoHide.PosTick(w); }
    QPoint Inside(const frmMain& w) const
    {
        return w.frameGeometry().topLeft() + QPoint(w.width() - 2, w.height() - 2);
    }
    void SetBarsVisible(frmMain& w, std::initializer_list<const char*> visible)
    {
        for (const char* c : {"Big", "Little", "Simple", "File", "Tools", "Personal"})
            w.Geometry().at(QStringLiteral("picContainer") + c).visible = false;
        for (const char* c : visible)
            w.Geometry().at(QStringLiteral("picContainer") + c).visible = true;
    }

    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    qvtest::FakeCursor cursor;
    MainAutoHide autoHide{ts.config, ts.run};
    RecordingBars bars;
    Popups popups;
};

TEST_F(MainModesWindow, DockedTheWindowFollowsTheChatWindowOnBothSidesAndTheTickNeverMovesIt)
{
    qv::FakeWindow chat;
    chat.className = "WeChatMainWndForPC";
    chat.title = "微信";
    chat.frame = chat.client = QRect(100, 0, 300, 400);  // at the top edge: a floating window would tuck
    const qv::WindowId id = ts.desktop.AddWindow(chat);
    ts.desktop.SetForeground(id);
    qvtest::StandInTracker tracker(ts.desktop, ts.config, ts.run);
    ts.services.tracker = &tracker;
    auto w = Open();
    w->tmrQuery()->start();

    for (const char* side : {"2", "1"}) {
        SCOPED_TRACE(side);
        ts.config.SetText(SettingKey::XiFuMainShowPos, side);
        if (w->Button("btnXiFu")->Caption() == "吸附")
            w->btnXiFu_Click();
        ASSERT_TRUE(ts.run.docked);
        auto beside = [&] {
            const QRect f = ts.desktop.Window(id)->frame;
            const int left = QString(side) == "1" ? f.x() - w->width() : f.x() + f.width();
            return w->geometry() == QRect(left, f.y(), w->width(), f.height());
        };
        QV_WAIT_FOR(beside(), "the main window beside the chat window");
        ts.desktop.Window(id)->frame = QRect(150, 0, 300, 450);
        QV_WAIT_FOR(beside(), "the main window following the moved chat window");

        // The auto-hide stays out of it, also when a popup or a grip started its timer again.
        const QRect placed = w->geometry();
        cursor.at = QPoint(-500, -500);
        w->btnManage_Click();
        EXPECT_TRUE(w->tmrPos()->isActive());
        Tick(*w);
        EXPECT_EQ(w->geometry(), placed);
        w->Grip_MouseDown(Grip::Bottom);
        w->Grip_MouseUp(Grip::Bottom);
        EXPECT_TRUE(w->tmrPos()->isActive());
        Tick(*w);
        EXPECT_EQ(w->geometry(), placed);
        EXPECT_TRUE(qvtest::StaysTrue([&] { return w->geometry() == placed; }, 1000))
            << "moved while docked with tmrPos running";
        ts.desktop.Window(id)->frame = QRect(100, 0, 300, 400);
    }

    // Back to floating: the start size, 80 twips from the screen's right edge.
    ts.config.SetSize(SettingKey::StartMainWidth, 4500);
    ts.config.SetSize(SettingKey::StartMainHeight, 7380);
    w->btnXiFu_Click();
    EXPECT_FALSE(ts.run.docked);
    EXPECT_EQ(w->Button("btnXiFu")->Caption(), "吸附");
    EXPECT_EQ(w->geometry(),
              QRect(TwipsToPixels(frmMain::ScreenWidthTwips() - 4500 - 80), TwipsToPixels(360), 300, 492));
    EXPECT_TRUE(qvtest::StaysTrue([&] { return w->x() == TwipsToPixels(frmMain::ScreenWidthTwips() - 4580); }, 300))
        << "the tracker moved a floating window";
}

TEST_F(MainModesWindow, ModeSwitchesFromBothCheckBoxValues)
{
    for (int chk : {0, 1}) {
        SCOPED_TRACE(chk);
        auto w = Open();
        w->chkTop()->setValue(chk);
        w->SetTopmost(chk == 1);
        w->tmrPos()->start();
        w->SetDockedMode();
        EXPECT_EQ(w->chkTop()->Value(), 1);
        EXPECT_FALSE(w->chkTop()->isEnabled());
        EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_FALSE(w->tmrPos()->isActive());
        EXPECT_EQ(w->Button("btnXiFu")->Caption(), "悬停");
        w->SetFloatingMode();
        EXPECT_EQ(w->chkTop()->Value(), 1);
        EXPECT_TRUE(w->chkTop()->isEnabled());
        EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << "stays topmost until unticked";
        EXPECT_TRUE(w->tmrPos()->isActive());
        // The user's click on the box (it has changed its value first).
        const QRect before = w->geometry();
        w->chkTop()->setValue(0);
        w->chkTop_Click();
        EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(w->geometry(), before);
    }
}

TEST_F(MainModesWindow, LogoResetWhileDockedFloatsAndRebuildsOnlyTheVisibleBars)
{
    auto w = Open();
    w->SetDockedMode();
    w->SetGeometryTwips({3000, 1500, 6000, 8000});
    SetBarsVisible(*w, {"Simple", "Tools"});
    ts.run.barRelayout = false;
    ts.run.keepLittleSelection = LittleBarSelection::None;
    bars.calls.clear();
    w->imgLogo_DblClick();
    EXPECT_FALSE(ts.run.docked);
    EXPECT_EQ(w->Button("btnXiFu")->Caption(), "吸附");
    EXPECT_TRUE(w->chkTop()->isEnabled());
    EXPECT_EQ(w->size(), QSize(300, 630));
    EXPECT_EQ(w->x(), TwipsToPixels(frmMain::ScreenWidthTwips() - 4500 - 80));
    EXPECT_EQ(w->TopTwips(), MainStartTop(frmMain::ScreenHeightTwips(), 9450, 360));
    EXPECT_EQ(bars.calls, (QStringList{"LoadSimpleType", "LoadToolsType"}));
    EXPECT_TRUE(ts.run.barRelayout);
    EXPECT_EQ(ts.run.keepLittleSelection, LittleBarSelection::Saved);
    EXPECT_FALSE(ts.run.subWindowOpen);
    EXPECT_EQ(w->Control("imgLogo")->toolTip(), "双击恢复窗口原始尺寸和位置");
}

TEST_F(MainModesWindow, TickTucksSlidesOutCollapsesAndRestores)
{
    ts.config.SetText(SettingKey::LeftAndRightHideMini, "1");
    ts.config.SetSize(SettingKey::StartMainHeight, 9000);
    auto w = Open();
    const int H = w->HeightTwips();
    ASSERT_EQ(H, 9000);

    // Top edge, then the cursor in the strip, then away again.
    w->MoveTwips(1500, 30);
    Tick(*w);
    EXPECT_EQ(w->y(), TwipsToPixels(60 - H));
    cursor.at = Inside(*w);
    Tick(*w);
    EXPECT_EQ(w->y(), TwipsToPixels(-10));
    cursor.at = QPoint(-500, -500);
    ts.run.subWindowOpen = true;  // a dialog is open: stays out
    Tick(*w);
    EXPECT_EQ(w->y(), TwipsToPixels(-10));
    ts.run.subWindowOpen = false;
    Tick(*w);
    EXPECT_EQ(w->y(), TwipsToPixels(60 - H));

    // Left edge: tucked and collapsed to the strip, which shows picMini only.
    const QRegion frame = w->mask();
    ASSERT_FALSE(frame.isEmpty()) << "the window is cut to its rounded frame";
    w->MoveTwips(0, 1500);
    Tick(*w);
    EXPECT_EQ(w->x(), TwipsToPixels(60 - 4500));
    EXPECT_TRUE(w->Geometry().collapsed);
    EXPECT_EQ(w->height(), 60);
    QWidget* picMini = w->findChild<QWidget*>("picMini");
    ASSERT_NE(picMini, nullptr);
    EXPECT_TRUE(picMini->isVisible());
    EXPECT_EQ(picMini->geometry(), w->rect());
    EXPECT_EQ(ts.config.Size(SettingKey::StartMainHeight), 9000) << "the collapse keeps the size to restore";
    // The cursor in the strip: out to -10 twips at the full size.
    cursor.at = Inside(*w);
    Tick(*w);
    EXPECT_FALSE(w->Geometry().collapsed);
    EXPECT_EQ(w->x(), TwipsToPixels(-10));
    EXPECT_EQ(w->size(), QSize(300, 600));
    EXPECT_FALSE(picMini->isVisible());
    EXPECT_EQ(w->mask(), frame) << "restored to the same size, the window is cut to its frame again";

    // Right edge, collapsed; a minimised window is left alone.
    cursor.at = QPoint(-500, -500);
    w->MoveTwips(frmMain::ScreenWidthTwips() - 4500, 1500);
    Tick(*w);
    EXPECT_EQ(w->x(), TwipsToPixels(frmMain::ScreenWidthTwips() - 60));
    EXPECT_TRUE(w->Geometry().collapsed);
    cursor.at = Inside(*w);
    w->showMinimized();
    const QRect minimised = w->geometry();
    Tick(*w);
    EXPECT_EQ(w->geometry(), minimised);
    w->showNormal();
    Tick(*w);
    EXPECT_EQ(w->x(), TwipsToPixels(frmMain::ScreenWidthTwips() - 4500 + 10));
    EXPECT_EQ(w->size(), QSize(300, 600));
}

// Collapsed at either edge, the strip is cut to its band's rounded ends as the window's frame is
// cut at its corners: the corner pixels are no part of the window, and no pixel the window keeps
// shows the body's light back colour around the band.
TEST_F(MainModesWindow, TheCollapsedStripIsCutToItsRoundedEnds)
{
    ts.config.SetText(SettingKey::LeftAndRightHideMini, "1");
    auto w = Open();
    const QRgb body = QColor(0xEE, 0xF3, 0xFA).rgb();
    for (const bool left : {true, false}) {
        SCOPED_TRACE(left ? "left edge" : "right edge");
        cursor.at = QPoint(-500, -500);
        w->MoveTwips(left ? 0 : frmMain::ScreenWidthTwips() - 4500, 1500);
        Tick(*w);
        ASSERT_TRUE(w->Geometry().collapsed);
        const QRegion shape = w->mask();
        ASSERT_FALSE(shape.isEmpty()) << "the strip is cut to a shape";
        const int W = w->width(), H = w->height();
        // The end of the band on the screen: the right end at the left edge, the left end at the right.
        const int endX = left ? W - 1 : 0;
        EXPECT_FALSE(shape.contains(QPoint(endX, 0)));
        EXPECT_FALSE(shape.contains(QPoint(endX, H - 1)));
        EXPECT_TRUE(shape.contains(QPoint(endX, H / 2)));
        EXPECT_TRUE(shape.contains(QPoint(W / 2, 0)));
        const QImage shown = w->grab().toImage();
        int light = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (shape.contains(QPoint(x, y)) && shown.pixel(x, y) == body)
                    ++light;
        EXPECT_EQ(light, 0) << "pixels of the body's colour in the strip";
        if (left)
            shown.save(qvtest::ShotDir() + "/main_collapsed_strip.png");
        cursor.at = Inside(*w);
        Tick(*w);
        ASSERT_FALSE(w->Geometry().collapsed);
    }
}

// The cursor is asked for (a round trip to the X server in the program) only where it can change
// what the tick does: never for a window away from the edges, every tick for one at an edge.
TEST_F(MainModesWindow, TheTickAsksForTheCursorOnlyAtAnEdge)
{
    auto w = Open();
    w->MoveTwips(3000, 3000);
    const QRect free = w->geometry();
    for (const QPoint at : {QPoint(-500, -500), Inside(*w)}) {
        cursor.at = at;
        cursor.reads = 0;
        Tick(*w);
        Tick(*w);
        EXPECT_EQ(cursor.reads, 0);
        EXPECT_EQ(w->geometry(), free);
    }
    cursor.at = QPoint(-500, -500);
    w->MoveTwips(3000, 30);
    Tick(*w);
    EXPECT_EQ(cursor.reads, 1);
    EXPECT_EQ(w->y(), TwipsToPixels(60 - w->HeightTwips())) << "tucked behind the top edge";
    cursor.at = Inside(*w);
    Tick(*w);
    EXPECT_EQ(cursor.reads, 2);
    EXPECT_EQ(w->y(), TwipsToPixels(-10)) << "out again under the cursor";
}

TEST_F(MainModesWindow, ExitWhileCollapsedStoresTheRealSize)
{
    ts.config.SetText(SettingKey::LeftAndRightHideMini, "1");
    ts.config.SetSize(SettingKey::StartMainWidth, 6000);
    ts.config.SetSize(SettingKey::StartMainHeight, 9000);
    auto w = Open();
    w->MoveTwips(0, 1500);
    Tick(*w);
    ASSERT_TRUE(w->Geometry().collapsed);
    ASSERT_EQ(w->HeightTwips(), 900);
    ts.messages.answer("yes");
    EXPECT_TRUE(w->close());
    EXPECT_EQ(ReadIni("Set", "StartMainWidth", ""), "6000");
    EXPECT_EQ(ReadIni("Set", "StartMainHeight", ""), "9000");
}

TEST_F(MainModesWindow, MinimiseAndGoUpButtons)
{
    auto w = Open();
    w->MoveTwips(1500, 1500);
    // With a notification area: hidden until the tray brings it back.
    w->tmrPos()->start();
    w->imgMin_Click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->tmrPos()->isActive());
    w->trayNotify1_DblClick();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->tmrPos()->isActive());
    // Without one: minimised, so it can still be found.
    ts.desktop.trayAvailable = false;
    w->imgMin_Click();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isMinimized());
    w->showNormal();
    // imgGoUp tucks behind the top edge at once.
    w->imgGoUp_Click();
    EXPECT_EQ(w->y(), TwipsToPixels(60 - w->HeightTwips()));
    // Docked: neither moves nor hides the window.
    w->MoveTwips(1500, 1500);
    w->SetDockedMode();
    const QRect docked = w->geometry();
    w->imgGoUp_Click();
    w->imgMin_Click();
    EXPECT_EQ(w->geometry(), docked);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isMinimized());
}

TEST_F(MainModesWindow, TheAutoHideRunsAgainHoweverTheWindowComesBackAfterImgMin)
{
    struct Case {
        const char* what;
        bool tray;
        std::function<void(frmMain&)> bringBack;
    };
    const Case cases[] = {
        {"hidden, shown again (the tray menu's show)", true, [](frmMain& w) { w.show(); }},
        {"minimised, restored (a task bar)", false, [](frmMain& w) { w.showNormal(); }},
        {"minimised, its state cleared (the window manager)", false,
         [](frmMain& w) { w.setWindowState(w.windowState() & ~Qt::WindowMinimized); }},
    };
    auto w = Open();
    w->MoveTwips(1500, 1500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ts.desktop.trayAvailable = c.tray;
        w->tmrPos()->start();
        w->imgMin_Click();
        ASSERT_FALSE(w->tmrPos()->isActive());
        c.bringBack(*w);
        ASSERT_TRUE(w->isVisible() && !w->isMinimized());
        EXPECT_TRUE(w->tmrPos()->isActive());
    }
    // Another stop of the timer (a popup menu) is no imgMin: a later showing leaves it alone.
    w->tmrPos()->stop();
    w->hide();
    w->show();
    EXPECT_FALSE(w->tmrPos()->isActive());
}

TEST_F(MainModesWindow, GripsResizeWithinTheLimitsAndTheReleaseRebuildsTheVisibleBars)
{
    auto w = Open();
    w->SetGeometryTwips({1500, 1500, 6000, 7500});
    SetBarsVisible(*w, {"Big", "File"});
    bars.calls.clear();
    const QPoint origin = w->pos();
    // Right grip: to the last width below 9000.
    cursor.at = QPoint(origin.x() + 400, 300);
    w->Grip_MouseDown(Grip::Right);
    EXPECT_EQ(w->GripTag(Grip::Right), "1");
    EXPECT_FALSE(w->tmrPos()->isActive());
    EXPECT_TRUE(ts.run.subWindowOpen);
    for (int x : {500, 599, 600, 650}) {
        cursor.at.setX(origin.x() + x);
        w->Grip_MouseMove(Grip::Right);
    }
    EXPECT_EQ(w->width(), 599);
    EXPECT_EQ(w->Geometry().width(), 599 * 15) << "the layout ran";
    w->Grip_MouseUp(Grip::Right);
    EXPECT_EQ(w->GripTag(Grip::Right), "");
    EXPECT_TRUE(w->tmrPos()->isActive());
    EXPECT_EQ(bars.calls, (QStringList{"LoadBigType", "LoadFileType"}));
    EXPECT_FALSE(ts.run.subWindowOpen);
    // Hovering a grip that is not held does nothing.
    cursor.at.setX(origin.x() + 400);
    w->Grip_MouseMove(Grip::Right);
    EXPECT_EQ(w->width(), 599);

    // Left grip: the right edge stays, also after a refused step.
    const int right = w->x() + w->width();
    cursor.at.setX(w->x() + 3);
    w->Grip_MouseDown(Grip::Left);
    for (int x : {100, 200, 400, 250}) {
        cursor.at.setX(origin.x() + x);
        w->Grip_MouseMove(Grip::Left);
        EXPECT_EQ(w->x() + w->width(), right) << x;
    }
    EXPECT_EQ(w->width(), right - (origin.x() + 250) + 1);  // left edge 10 twips left of the cursor
    bars.calls.clear();
    w->Grip_MouseUp(Grip::Left);
    EXPECT_EQ(bars.calls.size(), 2);

    // Bottom grip: stops short of the screen height less 420 and rebuilds nothing.
    const int maxH = (frmMain::ScreenHeightTwips() - 420) / 15;  // not reached (strict)
    cursor.at.setY(w->y() + 500);
    w->Grip_MouseDown(Grip::Bottom);
    EXPECT_FALSE(ts.run.subWindowOpen);
    for (int y : {500, maxH - 1, maxH, maxH + 40}) {
        cursor.at.setY(w->y() + y);
        w->Grip_MouseMove(Grip::Bottom);
    }
    EXPECT_EQ(w->height(), maxH - 1);
    bars.calls.clear();
    w->Grip_MouseUp(Grip::Bottom);
    EXPECT_TRUE(bars.calls.isEmpty());
}

void Send(QWidget* to, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint at = {5, 5},
          std::optional<QPoint> global = std::nullopt)
{
    QMouseEvent e(type, QPointF(at), QPointF(global.value_or(to->mapToGlobal(at))), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &e);
}

TEST_F(MainModesWindow, APressSoonAfterAClickOnAGripStartsAResize)
{
    auto w = Open();
    w->SetGeometryTwips({1500, 1500, 6000, 7500});
    for (Grip g : {Grip::Left, Grip::Right, Grip::Bottom, Grip::Jiao}) {
        SCOPED_TRACE(GripName(g));
        QWidget* grip = w->Control(GripName(g));
        ASSERT_NE(grip, nullptr);
        w->tmrPos()->start();
        // A click, then a press within the double-click time: Qt delivers that press as a
        // double-click.
        Send(grip, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        Send(grip, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
        ASSERT_EQ(w->GripTag(g), "");
        Send(grip, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton);
        EXPECT_EQ(w->GripTag(g), "1");
        EXPECT_FALSE(w->tmrPos()->isActive());
        Send(grip, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(w->GripTag(g), "");
    }
}

TEST_F(MainModesWindow, DragByTitleOrStatusWithTheLeftButtonAlone)
{
    auto w = Open();
    w->MoveTwips(3000, 3000);
    for (const char* label : {"lblTitle", "lblStatus"}) {
        SCOPED_TRACE(label);
        QWidget* l = w->Control(label);
        const QPoint start = w->pos();
        // The pointer's global positions as the events carry them.
        Send(l, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {5, 5}, QPoint(300, 300));
        Send(l, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {5, 5}, QPoint(337, 271));
        EXPECT_EQ(w->pos(), start + QPoint(37, -29));
        Send(l, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton | Qt::RightButton, {5, 5}, QPoint(350, 350));
        Send(l, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, {5, 5}, QPoint(360, 360));
        EXPECT_EQ(w->pos(), start + QPoint(37, -29)) << "only the left button alone drags";
        Send(l, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {5, 5}, QPoint(360, 360));
    }
}

TEST_F(MainModesWindow, DragByTheWindowBodyButNotByAPanel)
{
    auto w = Open();
    w->MoveTwips(3000, 3000);
    const QPoint start = w->pos();
    const QPoint body(w->width() / 2, 3);
    ASSERT_EQ(w->childAt(body), nullptr);
    Send(w.get(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, body, QPoint(500, 300));
    Send(w.get(), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, body, QPoint(520, 310));
    EXPECT_EQ(w->pos(), start + QPoint(20, 10));
    Send(w.get(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, body, QPoint(520, 310));
    // A press on a panel's free space that comes up to the window does not drag it.
    const QPoint panel = w->Control("picTree")->geometry().center();
    Send(w.get(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, panel, QPoint(500, 300));
    Send(w.get(), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, panel, QPoint(560, 340));
    EXPECT_EQ(w->pos(), start + QPoint(20, 10));
}

TEST_F(MainModesWindow, TitleButtonHoverPictures)
{
    auto w = Open();
    QWidget* imgMin = w->Control("imgMin");
    QWidget* imgClose = w->Control("imgClose");
    auto looks = [&] {
        const TitleButtons& t = w->TitleButtonState();
        return QList<int>{t.Look(TitleButtons::Min), t.Look(TitleButtons::GoUp), t.Look(TitleButtons::Close)};
    };
    auto picture = [](QWidget* img) { return qobject_cast<QLabel*>(img)->pixmap().toImage(); };
    const QImage minNormal = picture(imgMin);
    Send(imgMin, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(looks(), (QList<int>{2, 1, 1}));
    EXPECT_NE(picture(imgMin), minNormal);
    Send(imgClose, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(looks(), (QList<int>{1, 1, 2}));
    EXPECT_EQ(picture(imgMin), minNormal);
    // Over the title label the hover picture stays; over the window body it goes.
    Send(w->Control("lblTitle"), QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(looks(), (QList<int>{1, 1, 2}));
    const QPoint body(w->width() / 2, 3);
    ASSERT_EQ(w->childAt(body), nullptr) << "a point of the window body";
    Send(w.get(), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, body);
    EXPECT_EQ(looks(), (QList<int>{1, 1, 1}));
    Send(imgClose, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(looks(), (QList<int>{1, 1, 3}));
}

}  // namespace
