#pragma once
// RunState: what the windows and the main window's parts of one run share and that no single
// window owns: the main window's mode, which settings window is open, the page it comes back on,
// who reports a clash of a hot key, the query panel's filter, and how the category bars are rebuilt
// next.
// main.cpp makes one for the program and hands it through Services::run; tests make their own
// (tests/test_services.h). Plain data: any layer may include it.
#include <QHash>
#include <QString>

// Who reports a hot-key control's registration problems: the title its message box gets.
enum class HotKeyReporter {
    Nobody,        // nothing has switched a hot key yet
    MainWindow,    // the main window's set-up: the box is titled "Quorvel提示"
    Settings,      // the settings window's "确定": the box keeps the title it has
    HotKeyWindow,  // the hot-key window's "保存": the box keeps the title it has
};

// The query panel's filter: the mode button of lvQuery pressed last (browse/query_list.h says what
// each lists). The numbers are the buttons' places, 1..5.
enum class QueryMode {
    None = 0,   // the query tab has not been shown yet
    All = 1,    // btnFull "全部"
    Common,     // btnCommon "常用"
    Knowledge,  // btnWKnowledge "知识库"
    Affairs,    // btnAffairs "公司事务"
    Express,    // btnExpress "快递"
};

// What the small-category bar's next rebuild selects.
enum class LittleBarSelection {
    None,         // nothing asked: no small category is selected again
    Saved,        // its saved category again
    AfterDelete,  // a small category was deleted: none, its saved one may be the deleted one
};

struct RunState {
    // The main window has been set up and shown once; until then no box follows its topmost box.
    bool mainShown = false;
    // The main window is docked beside the chat window; floating otherwise (also at start).
    bool docked = false;
    // The settings window, the hot-key window or the user window is open: the tray icon's right
    // press opens no menu then.
    bool setWindowOpen = false;
    // The settings window's page (1..3): it opens again on the page it was left on, and on the
    // hot-key page after the hot-key window closes. Kept for the run.
    int setPage = 1;
    // What the settings window showed, by setting name, when its "设置热键" button closed it: the
    // settings window that comes back when the hot-key window closes shows it again, unsaved as it
    // was. Empty otherwise (the window shows the file).
    QHash<QString, QString> setShownBeforeHotKeys;
    HotKeyReporter hotKeyReporter = HotKeyReporter::Nobody;
    // The query panel's filter. The big-category bar shows only with knowledge.
    QueryMode queryMode = QueryMode::None;
    // The main window's width changed (a grip, the logo's reset): the big-category bar is laid out
    // anew at its next build, which clears the flag.
    bool barRelayout = false;
    // How the small-category bar's next rebuild selects.
    LittleBarSelection keepLittleSelection = LittleBarSelection::None;
    // The edit window opened from the quick-search bar that is open: 1..7 (which of the bar's seven
    // edit windows), 0 none. While one is open the main window's and the bar's selections stand
    // still and their lists open no menu; only one such window is open at a time.
    int bottomEditForm = 0;
    // A dialog is open or a grip of the main window is held: the main window neither hides at
    // the screen edge nor rebuilds its big-category bar meanwhile.
    bool subWindowOpen = false;
};

// subWindowOpen for the life of the object (a command's own dialog); `run` may be null.
struct SubWindowOpen {
    RunState* run;
    explicit SubWindowOpen(RunState* r) : run(r)
    {
        if (run)
            run->subWindowOpen = true;
    }
    ~SubWindowOpen()
    {
        if (run)
            run->subWindowOpen = false;
    }
    SubWindowOpen(const SubWindowOpen&) = delete;
    SubWindowOpen& operator=(const SubWindowOpen&) = delete;
};
