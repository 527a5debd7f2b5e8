// The tracker's tick and the placements beside a chat window, against the recording desktop.
#include <gtest/gtest.h>

#include <functional>

#include "app/globals.h"
#include "app/run_state.h"
#include "app/typed_settings.h"
#include "chat/chat_tracker.h"
#include "chat/chat_window_table.h"
#include "platform/recording_desktop.h"

#include "qstring_print.h"

namespace {

using qv::FakeWindow;
using qv::WindowId;
using O = std::optional<int>;

FakeWindow Win(const QString& className, const QString& title, const QRect& frame)
{
    FakeWindow w;
    w.className = className;
    w.title = title;
    w.frame = frame;
    w.client = frame;
    return w;
}

// ---- placements ----

struct PlacementCase {
    const char* what;
    const char* kind;
    QRect r;
    bool docked, left;
    int mainWidth;
    DockPlacement want;
};

TEST(DockPlacement, TheAssignmentsOfEachKind)
{
    const QRect r(100, 100, 500, 400);  // (100, 100)-(600, 500)
    const PlacementCase cases[] = {
        {"QQ docked right", "qq", r, true, false, 4500, {7410, 1590, 7320, 1590, 8910, 5820}},
        {"QQ docked left", "qq", r, true, true, 4500, {7410, 1590, 7320, 1590, 1500 - 4500 + 90, 5820}},
        {"WeChat docked right", "weixin", r, true, false, 4500, {7500, 1500, 7500, 1500, 9000, 6000}},
        {"WeChat docked left", "weixin", r, true, true, 4500, {7500, 1500, 7500, 1500, -3000, 6000}},
        {"WeCom docked left", "qiyeweixin", r, true, true, 4500, {7500, 1490, 7530, 1500, -2990, 6030}},
        {"WeCom docked right", "qiyeweixin", r, true, false, 4500, {7500, 1490, 7530, 1500, 8990, 6030}},
        {"floating: the bar only", "qq", r, false, false, 4500, {7410, 1590, 7320, O{}, O{}, O{}}},
        {"floating WeChat", "weixin", r, false, true, 4500, {7500, 1500, 7500, O{}, O{}, O{}}},
        {"DingTalk as WeChat", "dingding", r, true, false, 4500, {7500, 1500, 7500, 1500, 9000, 6000}},
        {"Baidu as WeChat", "baidushangqiao", r, true, false, 4500, {7500, 1500, 7500, 1500, 9000, 6000}},
        {"not clamped at the left edge",
         "weixin",
         QRect(0, 0, 300, 200),
         true,
         true,
         4500,
         {3000, 0, 4500, 0, -4500, 3000}},
        // A QQ window narrower than 12 pixels: only its bar width is refused.
        {"QQ too narrow",
         "qq",
         QRect(100, 100, 11, 400),
         true,
         false,
         4500,
         {7410, 1590, O{}, 1590, 111 * 15 - 90, 5820}},
        // WeCom window with a refused height: only the main height is skipped.
        {"WeCom negative height",
         "qiyeweixin",
         QRect(100, 100, 500, -3),
         true,
         false,
         4500,
         {1455, 1490, 7530, 1500, 8990, O{}}},
        // DockToChatWindow stops at the refused bar width: nothing after it.
        {"WeChat negative width",
         "weixin",
         QRect(100, 100, -1, 400),
         true,
         false,
         4500,
         {7500, 1500, O{}, O{}, O{}, O{}}},
        {"unknown kind places nothing", "empty", r, true, false, 4500, {}},
    };
    for (const PlacementCase& c : cases)
        EXPECT_EQ(PlaceBesideChatWindow(QString::fromLatin1(c.kind), c.r, c.docked, c.left, c.mainWidth), c.want)
            << c.what;
}

TEST(DockPlacement, OnlyOneMeansTheLeftSide)
{
    Settings config;
    const RunState run;
    for (const char* v : {"", "2", "0", " 1"}) {
        config.SetText(SettingKey::XiFuMainShowPos, QString::fromLatin1(v));
        EXPECT_FALSE(CurrentTrackerSettings(config, run).mainOnLeft) << v;
    }
    config.SetText(SettingKey::XiFuMainShowPos, "1");
    EXPECT_TRUE(CurrentTrackerSettings(config, run).mainOnLeft);
}

// ---- the tick ----

struct RecordingWindows : TrackerWindows {
    bool bar = false, main = false, closing = false;
    int mainWidth = 4500;
    QStringList log;
    QList<DockPlacement> placed;
    QList<QRect> chatFrames;  // the frame each placement was made beside
    bool BarVisible() override { return bar; }
    void ShowBar() override { bar = true, log << "ShowBar"; }
    void HideBar() override { bar = false, log << "HideBar"; }
    void HideBottomEditForm() override { log << "HideEdit"; }
    void ShowBottomEditForm() override { log << "ShowEdit"; }
    bool MainVisible() override { return main; }
    void ShowMain() override { main = true, log << "ShowMain"; }
    void HideMain() override { main = false, log << "HideMain"; }
    bool MainClosing() override { return closing; }
    int MainWidthTwips() override { return mainWidth; }
    void Place(const DockPlacement& p, const QRect& chat) override { placed << p, chatFrames << chat, log << "Place"; }
};

class TrackerTick : public ::testing::Test {
protected:
    void SetUp() override
    {
        config.SetText(SettingKey::XiFuQQ, "1");
        config.SetText(SettingKey::XiFuWeiXin, "1");
        config.SetText(SettingKey::XiFuQiYeWeiXin, "1");
        BuildChatWindowTable(config);
        wechat = desk.AddWindow(Win("WeChatMainWndForPC", "微信", QRect(100, 100, 500, 400)));
        qq = desk.AddWindow(Win("TXGuiFoundation", "张三", QRect(700, 100, 400, 300)));
        other = desk.AddWindow(Win("Notepad", "记事本", QRect(0, 0, 300, 300)));
        settings = {true, false, false, false};
    }
    void TearDown() override
    {
        config.SetText(SettingKey::XiFuQQ, "0");
        config.SetText(SettingKey::XiFuWeiXin, "0");
        config.SetText(SettingKey::XiFuQiYeWeiXin, "0");
        BuildChatWindowTable(config);
    }
    // One tick; returns what the windows were told.
    QStringList Tick()
    {
        w.log.clear();
        QueryTick(state, desk, w, settings);
        return w.log;
    }
    void Front(WindowId id) { desk.SetForeground(id); }

    qv::RecordingDesktop desk;
    RecordingWindows w;
    TrackerState state;
    TrackerSettings settings;
    Settings config;
    WindowId wechat = 0, qq = 0, other = 0;
};

TEST_F(TrackerTick, AChatWindowInFrontShowsTheBarThenItsEditWindowAndPlacesIt)
{
    Front(wechat);
    EXPECT_EQ(Tick(), (QStringList{"ShowBar", "ShowEdit", "Place"}));
    EXPECT_EQ(state.tracked.id, wechat);
    EXPECT_EQ(state.className, "WeChatMainWndForPC");
    EXPECT_EQ(state.title, "微信");
    EXPECT_EQ(w.placed.last(), (DockPlacement{7500, 1500, 7500, O{}, O{}, O{}}));
    EXPECT_EQ(w.chatFrames.last(), QRect(100, 100, 500, 400)) << "placed beside the chat window's frame";
    // Shown already: placed again on every tick, the window identified once.
    EXPECT_EQ(Tick(), QStringList{"Place"});
    EXPECT_EQ(desk.Calls("IdentifyWindow").size(), 1);
    // Another chat window in front: the bar follows it.
    Front(qq);
    EXPECT_EQ(Tick(), QStringList{"Place"});
    EXPECT_EQ(state.tracked.id, qq);
    EXPECT_EQ(w.placed.last().barTop, O{400 * 15 - 90});
    EXPECT_EQ(w.chatFrames.last(), QRect(700, 100, 400, 300));
}

// The tick runs ten times a second and every question may cost a trip to the display server: none
// is asked twice in one tick, whichever window is in front of the tracked one.
TEST_F(TrackerTick, NoQuestionAboutAWindowIsAskedTwiceInOneTick)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"the tracked chat window in front", [&] { Front(wechat); }},
        {"another window in front of it", [&] { Front(other); }},
        {"another chat window in front of it", [&] { Front(qq); }},
        {"it minimised, nothing in front", [&] { desk.Window(wechat)->minimised = true, Front(0); }},
        {"it withdrawn, still named", [&] { desk.Window(wechat)->visible = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state = {};
        desk.Window(wechat)->minimised = false;
        desk.Window(wechat)->visible = true;
        Front(wechat);
        Tick();
        ASSERT_EQ(state.tracked.id, wechat);
        c.arrange();
        desk.log.clear();
        Tick();
        QStringList distinct = desk.log;
        distinct.removeDuplicates();
        EXPECT_EQ(distinct, desk.log);
    }
}

TEST_F(TrackerTick, DockedTheMainWindowIsShownAndPlacedFloatingItIsNeverTouched)
{
    settings.docked = true;
    Front(wechat);
    EXPECT_EQ(Tick(), (QStringList{"ShowBar", "ShowEdit", "ShowMain", "Place"}));
    EXPECT_EQ(w.placed.last(), (DockPlacement{7500, 1500, 7500, 1500, 9000, 6000}));
    Front(other);
    EXPECT_EQ(Tick(), (QStringList{"HideEdit", "HideBar", "HideMain"}));

    settings.docked = false;
    w.main = true;
    Front(wechat);
    EXPECT_EQ(Tick(), (QStringList{"ShowBar", "ShowEdit", "Place"}));
    Front(other);
    EXPECT_EQ(Tick(), (QStringList{"HideEdit", "HideBar"}));
    EXPECT_TRUE(w.main);
}

TEST_F(TrackerTick, OwnWindowsInFrontChangeNothing)
{
    settings.docked = true;
    Front(wechat);
    Tick();
    for (const QString& caption : OwnCaptions()) {
        const WindowId own = desk.AddWindow(Win("Qt", "  " + caption + " ", {}));
        Front(own);
        EXPECT_EQ(Tick(), QStringList{}) << caption.toStdString();
        EXPECT_TRUE(w.bar && w.main);
        EXPECT_EQ(state.title.trimmed(), caption);
    }
    EXPECT_EQ(state.tracked.id, wechat);
}

TEST_F(TrackerTick, TheClosingFlagKeepsEverythingShown)
{
    settings.docked = true;
    Front(wechat);
    Tick();
    w.closing = true;
    Front(other);
    EXPECT_EQ(Tick(), QStringList{});
    w.closing = false;
    EXPECT_EQ(Tick(), (QStringList{"HideEdit", "HideBar", "HideMain"}));
}

// The window manager names no window for a moment while it moves the focus from one window to
// another (from the chat window to the bar's search box, say), and for good when the desktop
// itself is clicked: only the third tick in a row without a window hides the bar and the docked
// main window, and not while the main window is closing.
TEST_F(TrackerTick, NoWindowInFrontHidesAtTheThirdTickInARow)
{
    struct Case {
        const char* what;
        const char* fronts;  // one tick each: 'w' the chat window in front, '0' no window
        bool closing;
        int hidingTick;  // the tick that hides, -1 for none
    };
    const Case cases[] = {
        {"a moment without a window", "w0w", false, -1},
        {"two ticks without a window", "w00w", false, -1},
        {"the desktop clicked", "w00000", false, 3},
        {"counted in a row only", "w00w00w00", false, -1},
        {"while the main window is closing", "w00000", true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state = {};
        w = {};
        w.closing = c.closing;
        settings.docked = true;
        for (int i = 0; c.fronts[i]; ++i) {
            const bool none = c.fronts[i] == '0';
            Front(none ? 0 : wechat);
            const QStringList did = Tick();
            if (i == c.hidingTick) {
                EXPECT_EQ(did, (QStringList{"HideEdit", "HideBar", "HideMain"})) << "tick " << i;
            } else if (none) {
                EXPECT_EQ(did, QStringList{}) << "tick " << i;
            }
        }
        EXPECT_EQ(w.bar && w.main, c.hidingTick < 0);
        EXPECT_EQ(state.tracked.id, wechat);
    }
}

// The window manager goes on naming a window that is no longer shown until something else is
// activated: a chat window that withdrew itself to the tray, one minimised by a manager that
// keeps naming it, a question box just answered and destroyed. Such a name is no window in front:
// the tick neither takes the window up again nor hides for it; what the tracked window's own
// state hid stays hidden, and what was shown stays shown.
TEST_F(TrackerTick, AWindowNamedInFrontButNotShownIsNoWindowInFront)
{
    struct Case {
        const char* what;
        // Changes the desktop; `tick` runs one tick on the way.
        void (*change)(qv::RecordingDesktop& d, RecordingWindows& rw, WindowId chat, const std::function<void()>& tick);
        QStringList first;  // what the first tick after the change does
        bool shown;         // the bar and the main window after it
    };
    const Case cases[] = {
        {"the chat window withdrawn to the tray",
         [](qv::RecordingDesktop& d, RecordingWindows&, WindowId chat, const std::function<void()>&) { d.Window(chat)->visible = false; },
         {"HideEdit", "HideBar", "HideMain"},
         false},
        {"the chat window minimised and still named",
         [](qv::RecordingDesktop& d, RecordingWindows&, WindowId chat, const std::function<void()>&) { d.Window(chat)->minimised = true; },
         {"HideEdit", "HideBar", "HideMain"},
         false},
        {"the exit question answered with cancel",
         [](qv::RecordingDesktop& d, RecordingWindows& rw, WindowId, const std::function<void()>& tick) {
             const WindowId box = d.AddWindow(Win("Qt", "Quorvel", QRect(400, 300, 200, 100)));
             d.SetForeground(box);
             rw.closing = true;
             tick();
             rw.closing = false;
             d.keepsVanishedActive = true;
             d.RemoveWindow(box);
         },
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qv::RecordingDesktop d;
        const WindowId chat = d.AddWindow(Win("WeChatMainWndForPC", "微信", QRect(100, 100, 500, 400)));
        RecordingWindows rw;
        TrackerState st;
        const TrackerSettings docked{true, false, true, false};
        d.SetForeground(chat);
        QueryTick(st, d, rw, docked);
        c.change(d, rw, chat, [&] { QueryTick(st, d, rw, docked); });
        ASSERT_TRUE(rw.bar && rw.main) << "shown before";
        ASSERT_NE(d.Active(), 0u) << "the window manager names the window";
        for (int i = 0; i < 2 * kTicksWithoutWindowToHide; ++i) {
            rw.log.clear();
            QueryTick(st, d, rw, docked);
            EXPECT_EQ(rw.log, i == 0 ? c.first : QStringList{}) << "tick " << i;
        }
        EXPECT_EQ(rw.bar && rw.main, c.shown);
        EXPECT_EQ(rw.bar || rw.main, c.shown);
    }
}

TEST_F(TrackerTick, AMinimisedChatWindowHoldsTheTicksUntilRestored)
{
    settings.docked = true;
    Front(wechat);
    Tick();
    desk.Window(wechat)->minimised = true;
    Front(0);
    EXPECT_EQ(Tick(), (QStringList{"HideEdit", "HideBar", "HideMain"}));
    // Another chat window comes to the front: not taken up while the tracked one is minimised.
    Front(qq);
    EXPECT_EQ(Tick(), QStringList{});
    EXPECT_EQ(state.tracked.id, wechat);
    // Restored: shown and placed again, the edit window after the bar.
    desk.Window(wechat)->minimised = false;
    Front(wechat);
    EXPECT_EQ(Tick(), (QStringList{"ShowBar", "ShowEdit", "ShowMain", "Place"}));
}

TEST_F(TrackerTick, BarSwitchedOffWhileMinimisedLeavesTheDockedMainWindow)
{
    settings = {false, true, true, false};
    Front(wechat);
    EXPECT_EQ(Tick(), (QStringList{"ShowMain", "Place"}));
    EXPECT_FALSE(w.bar);
    desk.Window(wechat)->minimised = true;
    Front(0);
    EXPECT_EQ(Tick(), QStringList{});
    EXPECT_TRUE(w.main);
}

TEST_F(TrackerTick, SwitchingTheBarOffHidesItAtTheNextTick)
{
    Front(wechat);
    Tick();
    settings.barOn = false;
    settings.barOff = true;
    EXPECT_EQ(Tick(), (QStringList{"HideEdit", "HideBar", "Place"}));
    EXPECT_EQ(Tick(), QStringList{"Place"});
    EXPECT_FALSE(w.bar);
    // Neither "0" nor "1": the bar is neither hidden by step 6 nor shown.
    settings.barOff = false;
    w.bar = true;
    EXPECT_EQ(Tick(), QStringList{"Place"});
}

TEST_F(TrackerTick, TheBarIsNotShownForAWindowThatIsNotTrackedWithoutBarOrDock)
{
    settings = {false, false, false, false};
    Front(wechat);
    EXPECT_EQ(Tick(), QStringList{"Place"});
    EXPECT_EQ(state.tracked.id, 0u);
}

TEST_F(TrackerTick, ATrackedWindowHiddenByItsProgramHidesTheBar)
{
    settings.docked = true;
    Front(wechat);
    Tick();
    desk.Window(wechat)->visible = false;
    Front(other);
    EXPECT_EQ(Tick(), (QStringList{"HideEdit", "HideBar", "HideMain"}));
}

// A closed tracked window is forgotten, also when it was closed while minimised, and so is one
// whose id a new window got: the next chat window is taken up.
TEST_F(TrackerTick, AVanishedTrackedWindowIsForgotten)
{
    struct Case {
        const char* what;
        bool minimisedFirst;
        bool reuseId;
    };
    for (const Case c :
         {Case{"closed while shown", false, false}, Case{"closed while minimised", true, false},
          Case{"its id given to a new window", false, true}, Case{"minimised, then its id reused", true, true}}) {
        SCOPED_TRACE(c.what);
        qv::RecordingDesktop d;
        desk.log.clear();
        const WindowId chat = d.AddWindow(Win("WeChatMainWndForPC", "微信", QRect(100, 100, 500, 400)));
        const WindowId next = d.AddWindow(Win("TXGuiFoundation", "李四", QRect(0, 0, 400, 300)));
        RecordingWindows rw;
        TrackerState st;
        const TrackerSettings docked{true, false, true, false};
        d.SetForeground(chat);
        QueryTick(st, d, rw, docked);
        if (c.minimisedFirst) {
            d.Window(chat)->minimised = true;
            d.SetForeground(0);
            QueryTick(st, d, rw, docked);
            ASSERT_FALSE(rw.bar);
        }
        d.SetForeground(0);
        if (c.reuseId)
            d.ReplaceWindow(chat, Win("WeChatMainWndForPC", "微信", QRect(10, 10, 50, 40)));
        else
            d.RemoveWindow(chat);
        rw.log.clear();
        QueryTick(st, d, rw, docked);
        EXPECT_EQ(rw.log, c.minimisedFirst ? QStringList{} : (QStringList{"HideEdit", "HideBar", "HideMain"}));
        EXPECT_EQ(st.tracked.id, 0u);
        EXPECT_FALSE(st.trackedMinimised);
        d.SetForeground(next);
        rw.log.clear();
        QueryTick(st, d, rw, docked);
        EXPECT_EQ(rw.log, (QStringList{"ShowBar", "ShowEdit", "ShowMain", "Place"}));
        EXPECT_EQ(st.tracked.id, next);
    }
}

TEST_F(TrackerTick, TitleAndClassAreReadAsA256CharacterBuffer)
{
    desk.Window(other)->title = QString(300, QLatin1Char('x'));
    desk.Window(other)->className = QStringLiteral("Ab") + QChar(0) + QStringLiteral("cd");
    Front(other);
    Tick();
    EXPECT_EQ(state.title.size(), 255);
    EXPECT_EQ(state.className, "Ab");
}

}  // namespace
