#pragma once
// The services of the running program, in one object: made once in main.cpp (which owns the
// objects behind the pointers) and handed to the main window's constructor, to the panels and to
// every later window. Tests make one with fakes (tests/test_services.h).
//
// The members are non-owning pointers to interfaces. The first group is always there in the
// program; the second group are the parts of the program that plug into the main window (its
// menus, windows, timers and hooks): a null member means that part is not there, and the caller
// skips that step.
//
// It lives with the shared widgets, the lowest layer that stands on every type it names: the
// layers below are handed what they need (the data windows' host, the view windows, the panel
// fills) through interfaces they declare themselves. Only declarations here.
#include <QPoint>
#include <QString>

#include "window_rules/data_window_host.h"

namespace qv {
class Desktop;
}
namespace qvui {
class BoxSoundPlayer;
class FolderPicker;
class FilePicker;
class TopmostCheck;
}  // namespace qvui
class MessageBoxes;
class SettingsStore;
class Settings;
struct RunState;
class PasteQueue;
class clsPYLib;
struct MainViewSet;
struct PanelFill;
class EntryViewWindows;
class QTreeView;
class QFont;
class QWidget;
class VertScroll;
class QAbstractItemView;
enum class BrowseList;
enum class CategoryBar;
struct BrowseSelection;
struct BarSelection;
struct MenuSetup;
class MainLayout;
class RKHotKey;
struct TwipRect;
struct EdgeScreen;
enum class Collapse;

// ---- the main window ----

// The main window as the parts that plug into it and the other windows see it: its widget, its
// selection, its controls and their twip geometry, its hot keys. The program's main window
// implements it; the parts are handed it with each call, the data windows reach it through
// ProgramWindowHost::Main().
class MainHost {
public:
    virtual ~MainHost() = default;
    virtual QWidget& Widget() = 0;  // the window itself (shown, hidden, closed, owner of dialogs)
    virtual bool Exiting() const = 0;

    // The selection fields (txtKey, txtLvid, ...) and the opener variables of the window.
    virtual BrowseSelection& Selection() = 0;
    // Any control of the layout by its objectName, or nullptr. Its lists and panels are the
    // browsing layer's types: MainList and MainPanels (ui/browse/main_browse_views.h).
    virtual QWidget* Control(const QString& objectName) const = 0;
    // The font of text measurements (its size follows MainFontSize).
    virtual QFont FormFont() const = 0;
    // Pops up a menu of the menu form after giving its items the states of `setup`.
    virtual void PopupMenuSetup(const MenuSetup& setup, const QPoint& at) = 0;
    // The big bar is built again at the next tab change to the query panel.
    virtual bool ReloadBigBar() const = 0;
    virtual void setReloadBigBar(bool on) = 0;

    // The twip model of every control; change it, then ApplyLayout() to show the change.
    virtual MainLayout& Geometry() = 0;
    virtual void ApplyLayout() = 0;
    // The window's own Left/Top/Width/Height in twips, and its moves.
    virtual int LeftTwips() const = 0;
    virtual int TopTwips() const = 0;
    virtual int WidthTwips() const = 0;
    virtual int HeightTwips() const = 0;
    virtual void MoveTwips(int left, int top) = 0;
    virtual void SetGeometryTwips(const TwipRect& r) = 0;
    // The screen holding the window, with the edges it may tuck behind.
    virtual EdgeScreen HoldingScreen() const = 0;
    // The global cursor position (pixels) the auto-hide reads.
    virtual QPoint CursorPos() const = 0;
    // Collapse to the strip at the left or right edge, and the restore from it.
    virtual void CollapseToStrip(Collapse where) = 0;
    virtual void RestoreFromStrip() = 0;
    // The tray menu's "显示": shown, floating, and back on screen.
    virtual void ShowFromTray() = 0;

    // The hot-key controls K1 .. K12 (nullptr out of range), and all twelve switched off (each
    // unregisters its system-wide key) or on (each key that sends something registers; the others
    // stay off, their keys left to the other programs).
    virtual RKHotKey* HotKey(int n) const = 0;
    virtual void DisableHotKeys() = 0;
    virtual void EnableHotKeys() = 0;
};

// ---- the parts that plug into the main window ----

// The menu form: the popup menus of the main window, the tray icon and the browsing panels.
class MainMenus {
public:
    virtual ~MainMenus() = default;
    // Pops up `menu` ("mnuManage", "mnuAbout", "mnuTray", or a menu of the tree or the query list)
    // at the global pixel position `at`; returns when the menu has closed and its command has run.
    virtual void Popup(MainHost& window, const QString& menu, const QPoint& at) = 0;
    // Switches a menu item on or off before a popup ("mnuAboutBackup", "mnuAboutRestore",
    // "mnuAboutCompact"); the menu form keeps the state between popups.
    virtual void SetItemEnabled(const QString& item, bool enabled) = 0;
    // Gives the items a setup names its states before a popup (the tree, the lists, the bars); the
    // items it does not name keep theirs.
    virtual void Apply(const MenuSetup& setup) = 0;
};

// The settings window frmSet and the update check.
class SettingsWindows {
public:
    virtual ~SettingsWindows() = default;
    virtual void ShowSettings(MainHost& window) = 0;  // frmSet, modal, without an owner
    virtual bool SettingsVisible() const = 0;         // frmSet is open
    virtual void CheckForUpdate() = 0;                // the last step of the main window's set-up
};

// The chat-window tracker: its 100 ms tick (tmrQuery) and the capture of the paste target.
class ChatWindowTracker {
public:
    virtual ~ChatWindowTracker() = default;
    virtual void QueryTick(MainHost& window) = 0;
    // What the first tick would make (the quick-search bar, hidden), made while the main window
    // starts, before it is shown: the first tick then falls on a window already on screen.
    virtual void Prepare(MainHost& /*window*/) {}
    // Remembers the foreground window as paste target and brings our window to the front.
    virtual void CaptureTargetWindow() = 0;
    // The edit window opened from the quick-search bar (the run's bottomEditForm 1..7) registers itself
    // when it loads (null when it unloads), so the tick can hide it with the bar and show it again.
    virtual void RegisterBottomEditForm(int /*form*/, QWidget* /*window*/) {}
};

// The screen-edge auto-hide: its 300 ms tick (tmrPos).
class ScreenEdge {
public:
    virtual ~ScreenEdge() = default;
    virtual void PosTick(MainHost& window) = 0;
};

// The category bars and the lists of the panels "Simple", "File", "Tools" and "Personal".
class CategoryBars {
public:
    virtual ~CategoryBars() = default;
    // The bar builders: "Big" (LoadBigType), "Simple", "File", "Tools", "Personal".
    virtual void LoadCategoryBar(MainHost& window, const QString& bar) = 0;
    // Fills the list of the panel "Simple", "File", "Tools" or "Personal" with the rows of
    // PanelListStatement (browse/query_list.h): the whole table, one category or a search, each
    // in the order of the Sort setting.
    virtual void FillList(MainHost& window, const QString& panel, const PanelFill& fill) = 0;
};

// Sending an entry: by hot key and by double-click on the tree or a list.
class EntrySending {
public:
    virtual ~EntrySending() = default;
    // Hot key n (1..12, the control "K" & n of the main window) was pressed: send its content.
    virtual void HotKeyPressed(MainHost& window, int n) = 0;
    // The double-clicks that send or open the clicked entry (not called after a right press).
    // viewportPos is where the double-click happened, in the view's viewport; selection is the
    // main window's, which the double-click has just set. stamp: the input event's time on the
    // window system's clock (QInputEvent::timestamp), by which input that waited in the queue behind
    // a send of the same entry is told from a new pick.
    virtual void TreeDblClick(BrowseSelection& selection, QTreeView* tree, const QPoint& viewportPos,
                              quint32 stamp) = 0;
    virtual void ListDblClick(BrowseSelection& selection, BrowseList list, QAbstractItemView* view,
                              const QPoint& viewportPos, quint32 stamp) = 0;
    // Enter on the main window (not a repeat of a key held down): sends the entry of the panel last
    // selected.
    virtual void EnterPressed(MainHost& window, quint32 stamp)
    {
        (void)window;
        (void)stamp;
    }
};

// The column-header hooks of lvQuery, lvSimple and lvTools.
class ListHeaderHooks {
public:
    virtual ~ListHeaderHooks() = default;
    virtual void Hook(MainHost& window) = 0;
    virtual void Unhook(MainHost& window) = 0;
};

// The mouse-wheel hook: while it is installed, a wheel notch whose widget directly under the
// pointer is the window given to SetTarget scrolls the control of the target code given with it
// (codes 1..13), whatever window has the keyboard focus.
class WheelHook {
public:
    virtual ~WheelHook() = default;
    // The window and the target code the next wheel events go by (each event reads them).
    virtual void SetTarget(QWidget* window, int target) = 0;
    // Install and Remove may be called again in the state they leave: nothing changes then.
    virtual void Install() = 0;
    virtual void Remove() = 0;
    virtual bool Installed() const = 0;
    // The hook serves `control` (wheel target `target`; a category bar's panel with its scroll
    // bar): the control's own wheel handling is off, the hook scrolls it.
    virtual void ServeControl(QWidget* control, int target, VertScroll* bar) = 0;
};

// The data windows' host (window_rules/data_window_host.h) as the program's windows reach it: also
// the main window itself, for the windows that switch its hot keys or pop up its menus.
class ProgramWindowHost : public DataWindowHost {
public:
    virtual MainHost* Main() = 0;  // null while there is no main window
};

struct Services {
    // ---- always there ----
    qv::Desktop* desktop = nullptr;
    MessageBoxes* messages = nullptr;
    qvui::BoxSoundPlayer* sound = nullptr;
    qvui::FolderPicker* folderPicker = nullptr;
    qvui::FilePicker* filePicker = nullptr;
    clsPYLib* pinyin = nullptr;                    // the pinyin table; the main window loads it
    PasteQueue* paste = nullptr;                   // the paste sequence, with its timings
    SettingsStore* settings = nullptr;             // config.ini at g_IniPath
    Settings* config = nullptr;                    // the typed settings read from it (always set)
    RunState* run = nullptr;                       // what the windows of this run share (always set)
    const qvui::TopmostCheck* topCheck = nullptr;  // the main window's always-on-top box
    MainViewSet* views = nullptr;                  // the patch interface of the main views

    // ---- parts that plug in; null until the part is there ----
    MainMenus* menus = nullptr;
    SettingsWindows* settingsWindows = nullptr;
    ChatWindowTracker* tracker = nullptr;
    ScreenEdge* screenEdge = nullptr;
    CategoryBars* categoryBars = nullptr;
    EntrySending* sending = nullptr;
    EntryViewWindows* viewWindows = nullptr;
    ListHeaderHooks* listHeaders = nullptr;
    WheelHook* wheel = nullptr;
    ProgramWindowHost* dataHost = nullptr;
};
