#pragma once
// The chat-window tracker's 100 ms tick as plain logic, and the placements beside the chat window.
//
// The tick reads the foreground window through the desktop, decides, and tells the windows what to
// do through TrackerWindows (the running program's quick-search bar and main window, or a test's
// recording). Its state (the tracked window, its last rectangle, the class name and title read at
// the tick's start) lives in TrackerState, which the tick updates.
//
// Placement sizes are in twips; window rectangles from the desktop are in screen pixels (the frame
// with the window manager's decoration).
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

#include "app/twips.h"
#include "platform/desktop.h"

// What one placement assigns, in the order it assigns it; an unset value is not assigned.
class Settings;
struct RunState;

struct DockPlacement {
    std::optional<int> barTop, barLeft, barWidth;
    std::optional<int> mainTop, mainLeft, mainHeight;
    bool operator==(const DockPlacement&) const = default;
};

// The placement of the bar (and, docked, the main window) beside a chat window of this kind name
// ("qq", "qiyeweixin", or one of the kinds DockToChatWindow serves) with frame rectangle r in
// pixels. A width or height below zero is refused by the window system: the QQ and WeCom
// placements skip that one assignment, DockToChatWindow stops there. Nothing is clamped here: the
// window that places the bar keeps it inside the screen's work area (TrackerWindows::Place).
// mainOnLeft: XiFuMainShowPos is "1"; mainWidth: the main window's width in twips.
DockPlacement PlaceBesideChatWindow(const QString& kindName, const QRect& r, bool docked, bool mainOnLeft,
                                    int mainWidth, int k = kTwipsPerPixel);
// The shared placement without margins ("weixin", "qianniu", "wangwang", "dingding",
// "baidushangqiao").
DockPlacement DockToChatWindow(const QRect& r, bool docked, bool mainOnLeft, int mainWidth, int k = kTwipsPerPixel);

// The captions of the windows whose coming to the front leaves everything as it is: the bar, the
// main window and the seven edit windows opened from the bar (the run's bottomEditForm 1..7).
const QStringList& OwnCaptions();

// The windows the tick acts on.
class TrackerWindows {
public:
    virtual ~TrackerWindows() = default;
    virtual bool BarVisible() = 0;
    // Shows the bar without taking the activation (creating it when it does not exist yet).
    virtual void ShowBar() = 0;
    virtual void HideBar() = 0;
    // HideBottomEditForm: hides the edit window the run's bottomEditForm names (nothing for other values),
    // the run's bottomEditForm stays. ShowBottomEditForm shows it again, modeless.
    virtual void HideBottomEditForm() = 0;
    virtual void ShowBottomEditForm() = 0;
    virtual bool MainVisible() = 0;
    virtual void ShowMain() = 0;  // without taking the activation
    virtual void HideMain() = 0;
    // The main window is closing (its exit confirmation is on the screen).
    virtual bool MainClosing() = 0;
    virtual int MainWidthTwips() = 0;
    // Applies a placement beside the chat window whose frame (pixels) is given; values equal to
    // the current ones send nothing to the window system. The bar stays whole inside the work area
    // of that window's screen.
    virtual void Place(const DockPlacement& placement, const QRect& chatFrame) = 0;
};

struct TrackerState {
    qv::WindowIdentity tracked;     // the tracked window (tracked.id), with what identified it
    QRect trackedRect;              // its frame at the last successful read
    bool trackedMinimised = false;  // the last read found it minimised (the -32000 position)
    QString className;              // its window class
    QString title;                  // txtTitle
    int ticksWithoutWindow = 0;     // ticks in a row at which the window manager named no window
};

// The ticks in a row without any window in front (the desktop clicked) after which the bar and
// the docked main window are hidden: 3, 300 ms. A single tick is not enough: the window manager
// names no window for a moment whenever it moves the focus, also to the bar's own search box.
constexpr int kTicksWithoutWindowToHide = 3;

// Settings the tick reads, taken from the settings object and the run's dock mode by the caller.
struct TrackerSettings {
    bool barOn = false;       // QueryBarShowFlag "1"
    bool barOff = false;      // QueryBarShowFlag "0" (any other value is neither)
    bool docked = false;      // the run's dock mode "1"
    bool mainOnLeft = false;  // XiFuMainShowPos "1"
};
TrackerSettings CurrentTrackerSettings(const Settings& settings, const RunState& run);

// One tick. The window that was tracked and no longer exists (or whose id now names another
// window) is hidden as a hidden tracked window is, and forgotten, so the next recognised chat
// window is taken up. Only a window shown on the screen counts as the window in front; a name
// the window manager keeps for a window withdrawn or destroyed changes nothing by itself.
void QueryTick(TrackerState& state, qv::Desktop& desktop, TrackerWindows& windows, const TrackerSettings& settings);
