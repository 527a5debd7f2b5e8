#pragma once
// The one place through which later parts of the program plug into the main window: its menus,
// the windows it opens, the filling of its panels, its two timers and its hot keys. Each member
// is empty until the part that provides it installs a function (normally once, before the main
// window loads); an empty member makes the main window skip that step.
//
// Example: the menu form installs
//     MainPlugins().menus.popup = [](frmMain& w, const QString& menu, const QPoint& at) { ... };
#include <QPoint>
#include <QString>
#include <functional>

class frmMain;

struct MainWindowPlugins {
    struct Menus {
        // Pops up the popup menu `menu` of the menu form ("mnuManage", "mnuAbout", "mnuTray") at
        // the global pixel position `at`; returns when the menu has closed and its command has run.
        std::function<void(frmMain&, const QString& menu, const QPoint& at)> popup;
        // Switches a menu item on or off before a popup ("mnuAboutBackup", "mnuAboutRestore",
        // "mnuAboutCompact"); the menu form keeps the state between popups.
        std::function<void(const QString& item, bool enabled)> setItemEnabled;
    } menus;

    struct Windows {
        std::function<void(frmMain&)> showSettings;  // frmSet, modal, without an owner
        std::function<bool()> settingsVisible;       // frmSet is open
        std::function<void()> checkForUpdate;        // CheckForUpdate: last step of the set-up
    } windows;

    struct Panels {
        // Once, after the lists have their columns and before anything is loaded: create the
        // hidden selection fields, the search boxes' handlers and the lists' event handlers.
        std::function<void(frmMain&)> setUp;
        std::function<void(frmMain&)> loadTree;  // LoadTree
        // The category bar builders: "Big" (LoadBigType), "Simple", "File", "Tools", "Personal".
        std::function<void(frmMain&, const QString& bar)> loadCategoryBar;
        // The list procedures: panel "Simple", "File", "Tools" or "Personal" (FillSimpleList ...)
        // with `statement`, to which the procedure appends the ordering clause for serialnum.
        std::function<void(frmMain&, const QString& panel, const QString& statement)> fillList;
        // The "全部" button's click (btnFull): the query over every kind.
        std::function<void(frmMain&)> runFullQuery;
    } panels;

    struct Timers {
        std::function<void(frmMain&)> queryTick;  // tmrQuery, 100 ms: the chat-window tracker
        std::function<void(frmMain&)> posTick;    // tmrPos, 300 ms: the screen-edge auto-hide
    } timers;

    struct Hooks {
        // Hot key n (1..12, the control "K" & n of the main window) was pressed: send its content.
        std::function<void(frmMain&, int n)> hotKeyPressed;
        std::function<void(frmMain&)> hookListHeaders;    // lvQuery, lvSimple, lvTools
        std::function<void(frmMain&)> unhookListHeaders;
        std::function<void(frmMain&)> setWheelTarget;     // g_WheelWindow = TreeView1, target 1
        std::function<void()> removeWheelHook;
    } hooks;
};

MainWindowPlugins& MainPlugins();
