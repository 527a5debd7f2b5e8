#pragma once
// RunState: what the windows and the main window's parts of one run share and that no single
// window owns: the main window's mode, which settings window is open, the page it comes back on,
// who reports a clash of a hot key, the query panel's filter, and how the category bars are rebuilt
// next.
// main.cpp makes one for the program and hands it through Services::run; tests make their own
// (tests/test_services.h). Plain data: any layer may include it.
#include <QLatin1String>
#include <QString>

// Who reports a hot-key control's registration problems: the title its message box gets.
enum class HotKeyReporter {
    Nobody,        // nothing has switched a hot key yet
    MainWindow,    // the main window's set-up: the box is titled "Quorvel提示"
    Settings,      // the settings window's "确定": the box keeps the title it has
    HotKeyWindow,  // the hot-key window's "保存": the box keeps the title it has
};

struct RunState {
    // The main window has been set up and shown once; until then no box follows its topmost box.
    bool mainShown = false;
    // The main window's mode: "1" docked beside the chat window, "0" floating again; empty at
    // start, which is floating too.
    QString dockMode;
    bool docked() const { return dockMode == QLatin1String("1"); }
    // The settings window, the hot-key window or the user window is open: the tray icon's right
    // press opens no menu then.
    bool setWindowOpen = false;
    // The settings window's page (1..3): it opens again on the page it was left on, and on the
    // hot-key page after the hot-key window closes. Kept for the run.
    int setPage = 1;
    HotKeyReporter hotKeyReporter = HotKeyReporter::Nobody;
    // The query panel's filter (browse/query_list.h, QueryMode): "1" all .. "5" courier links;
    // empty until the query tab is first shown. The big-category bar shows only in "3".
    QString queryMode;
    // The main window's width changed (a grip, the logo's reset): the big-category bar is laid out
    // anew at its next build, which clears the flag.
    bool barRelayout = false;
    // How the small-category bar's next rebuild selects: "1" its saved category again; "2" (a
    // small category was deleted) or empty none.
    QString keepLittleSelection;
    // The edit window opened from the quick-search bar that is open: 1..7 (which of the bar's seven
    // edit windows), 0 none. While one is open the main window's and the bar's selections stand
    // still and their lists open no menu; only one such window is open at a time.
    int bottomEditForm = 0;
    // A dialog is open or a grip of the main window is held: the main window neither hides at
    // the screen edge nor rebuilds its big-category bar meanwhile.
    bool subWindowOpen = false;
};
