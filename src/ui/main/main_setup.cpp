// frmMain's start (its steps in order: StartSteps), its set-up, the window's start size and its
// font size; the refresh of what the current tab shows.
#include "ui/main/frm_main.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>
#include <QTreeView>
#include <exception>

#include "app/globals.h"
#include "app/run_state.h"
#include "app/messages.h"
#include "app/paths.h"
#include "app/settings_file.h"
#include "app/typed_settings.h"
#include "app/twips.h"
#include "controls/cls_tooltip.h"
#include "controls/tray_notify.h"
#include "controls/vert_scroll.h"
#include "controls/xbutton.h"
#include "controls/xp_check_box.h"
#include "data/pylib.h"
#include "hotkeys/rk_hotkey.h"
#include "platform/desktop.h"
#include "ui/browse/browse_panels.h"
#include "ui/browse/knowledge_tree.h"
#include "browse/category_bar_layout.h"
#include "browse/main_views.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/browse/panel_lists.h"
#include "ui/browse/pointer_hover.h"
#include "browse/pointer_rules.h"
#include "ui/common/message_boxes.h"
#include "ui/common/control_tweaks.h"
#include "ui/common/window_activation.h"
#include "ui/main/jc_button.h"
#include "controls/kind_pictures.h"
#include "ui/main/main_pictures.h"
#include "ui/main/main_title_bar.h"
#include "ui/main/main_toolbar.h"
#include "ui/main/main_window_parts.h"
#include "browse/query_list.h"
#include "browse/tree_model.h"
#include "chat/paste_sequence.h"

// ---- the start -------------------------------------------------------------------------------

// The program's start, its steps in order. Each runs once: before the window shows (what it shows
// at once), after its first paint on screen (one step per turn of the event loop, or all at once
// when a tab change or a refresh needs them: FinishStartLoads), or not at all (its switch is off).
// A new step is one more line here. Before the window is made, main.cpp has the first read of
// the tree's rows started on a thread of its own (PrefetchKnowledgeTreeStart).
std::vector<frmMain::StartStep> frmMain::StartSteps()
{
    using When = StartWhen;
    const Settings& config = *m_services.config;
    const int startTab = config.StartTab();
    const When before = When::BeforeShow;
    // Only when the window is shown by the start; Form_Load shows nothing.
    const When beforeShowing = m_showAtStart ? When::BeforeShow : When::Never;
    // A fill of the start tab's panel before the window shows, of the other panels after its
    // first paint; none when its switch is off.
    auto panelFill = [&](int tab, bool on) {
        return !on ? When::Never : tab == startTab ? When::BeforeShow : When::AfterFirstPaint;
    };
    // A bar counts as built only once its build succeeded: a refresh builds one a locked file
    // kept from being built.
    auto panel = [&](const char* bar, int tab, SettingKey on, bool* built) {
        return StartStep{bar, panelFill(tab, config.IsOn(on) && m_services.categoryBars), [this, bar, built] {
                             if (CategoryBars* bars = m_services.categoryBars) {
                                 bars->LoadCategoryBar(*this, QString::fromLatin1(bar));
                                 *built = true;
                                 bars->FillList(*this, QString::fromLatin1(bar), PanelFill{});
                             }
                         }};
    };
    return {
        {"set-up", before, [this] { SetUp(); }},
        // The first paste's one-time costs (its X atoms, the key map, the key-sending extension)
        // are paid now, so that the first double-click sends as fast as the later ones. Before
        // the window shows: while the X server and the window manager are busy mapping it, each of
        // these round trips takes milliseconds, just when that double-click may come.
        {"sending prepared", before, [this] {
             if (m_services.desktop)
                 m_services.desktop->PrepareSending();
         }},
        // The tree's rows that show in the window now; the whole tree made after the first paint on
        // a thread of its own, from a list made there.
        {"tree's first rows", before, [this] { m_browse->LoadTree(m_showAtStart ? ShownTreeRows() : -1); }},
        {"tree's other rows", When::AfterFirstPaint, [this] { StartTreeFill(); }},
        panel("Simple", 3, SettingKey::StartLoadSimple, &m_SimpleBarBuilt),
        panel("File", 4, SettingKey::StartLoadFile, &m_FileBarBuilt),
        panel("Tools", 5, SettingKey::StartLoadTools, &m_ToolsBarBuilt),
        panel("Personal", 6, SettingKey::StartLoadPersonal, &m_PersonalBarBuilt),
        {"query list", panelFill(2, config.IsOn(SettingKey::StartLoadQuery)), [this] { m_browse->btnFull_Click(); }},
        {"hover, hot keys, pinyin, update check", before, [this] { SetUpAfterFills(); }},
        // What the first turns of the event loop would otherwise make while the window just
        // shown waits for its first click: the tracker's first tick makes the quick-search bar,
        // and a send finds its row through the keys' index of the list filled now.
        {"bar and key indexes", beforeShowing, [this] {
             if (m_services.tracker)
                 m_services.tracker->Prepare(*this);
             for (BrowseListView* list : m_lists)
                 if (list)
                     list->listModel()->PrepareKeyIndex();
         }},
        // The tree's whole list is made while the window is painted and shown, not after it
        // appears: made then, on its own thread, it slows the chat window's fetch of the first
        // text sent (the window's thread waits on it for memory). Only when the catalogue holds
        // its rows already (the query list filled now read them): a read of the knowledge table
        // here would make the window appear that much later; the tree's fill has it read on a
        // thread of its own after the first paint.
        {"tree's list from rows held", beforeShowing, [this] {
             if (KnowledgeTreeHeld())
                 ReadTreeFill(m_tree);
         }},
        // The first paint shapes and rasterises every text of the window for the first time
        // (about ten milliseconds on a calm machine), and a double-click made as the window
        // appears waits behind it. Painted once off screen now, the window's first paint on
        // screen draws from the font caches.
        {"shown", beforeShowing, [this] {
             (void)grab();
             show();
         }},
        // The tracker's first tick (the bar's first showing among it) comes a whole interval
        // after the window shows, not while the desktop is still busy showing it and its first
        // paint is due.
        {"tracker ticks", before, [this] { m_tmrQuery->start(); }},
    };
}

void frmMain::Start()
{
    RunStartSteps(true);
}

void frmMain::Form_Load()
{
    RunStartSteps(false);
}

void frmMain::RunStartSteps(bool show)
{
    m_showAtStart = show;
    for (StartStep& step : StartSteps()) {
        if (step.when == StartWhen::Never)
            continue;
        if (show && step.when == StartWhen::AfterFirstPaint)
            m_startLoads.push_back(std::move(step));  // paintEvent queues the first
        else
            RunStartStep(step);
    }
}

void frmMain::RunStartStep(StartStep& step)
{
    m_startStepsRun << QString::fromLatin1(step.name);
    // A file another workstation keeps locked is reported; the window goes on.
    RunReportingErrors(step.run);
}

void frmMain::FinishStartLoads()
{
    // Taken out first: a step that ends in a tab change must not run the rest twice.
    std::vector<StartStep> steps;
    steps.swap(m_startLoads);
    for (StartStep& step : steps)
        RunStartStep(step);
}

void frmMain::StartLoadStep()
{
    if (m_startLoads.empty() || WaitForSend(m_tmrStartLoads))
        return;
    // Taken out first: a step that ends in a tab change runs the rest itself.
    StartStep step = std::move(m_startLoads.front());
    m_startLoads.erase(m_startLoads.begin());
    RunStartStep(step);
    if (!m_startLoads.empty())
        m_tmrStartLoads->start(0);
}

bool frmMain::WaitForSend(QTimer* step)
{
    if (!m_services.paste || !m_services.paste->Busy())
        return false;
    step->start(StepPollMs());
    return true;
}

int frmMain::StepPollMs() const
{
    return m_services.paste ? m_services.paste->timings().pollMs : 2;
}

int frmMain::ShownTreeRows() const
{
    return m_tree->height() / std::max(1, m_tree->fontMetrics().height()) + 1;
}

void frmMain::StartTreeFill()
{
    if (!TreeFillWaiting(m_tree))
        return;
    if (!m_treeComing) {
        m_treeComing = true;
        ShowComing(true);
    }
    m_tmrTreeFill->start(0);
}

void frmMain::TreeFillStep()
{
    if (WaitForSend(m_tmrTreeFill))
        return;
    TreeFillLeft left = TreeFillLeft::Nothing;
    std::exception_ptr failed;
    try {
        left = ContinueTreeFill(m_tree);
    } catch (...) {
        // The list made aside could not be had (the thread ran out of memory): the tree keeps the
        // nodes it has and stops coming; 刷新 fills it anew.
        failed = std::current_exception();
    }
    switch (left) {
    case TreeFillLeft::ListBeingMade: m_tmrTreeFill->start(StepPollMs()); return;
    case TreeFillLeft::Nothing: break;
    }
    if (m_treeComing) {
        m_treeComing = false;
        ShowComing(false);
    }
    if (failed)
        ReportCaughtError(failed);
}

void frmMain::ShowComing(bool coming)
{
    m_coming = std::max(0, m_coming + (coming ? 1 : -1));
    // Over the tree, the one view whose rows are still coming: the other tabs can be used at once.
    if (m_coming > 0)
        m_tree->viewport()->setCursor(Qt::BusyCursor);
    else
        m_tree->viewport()->unsetCursor();
}

// ---- set-up ----------------------------------------------------------------------------------

void frmMain::SetUp()
{
    // The program ends only through its own exit (the close of this window with its question,
    // reached also from the tray's exit item): a box or dialog that closes while the docked
    // main window and the bar are hidden must not end it as the last window closed.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    m_tmrPos->start();
    // Each hot-key control reads its own key combination from [HotKey] as it loads.
    {
        const IniReadBatch oneReading;
        for (RKHotKey* key : m_hotKeys)
            key->LoadSettings();
    }

    ApplyWindowLayout();
    m_titleBar->lblTitle()->setText("Quorvel V" + g_AppVersion);
    m_titleBar->lblTitle()->setStyleSheet("color: #FFFFFF;");
    // The colour key is applied with every repaint of the skin (RepaintSkin).
    SetNoActivateStyle(this);
    m_services.run->hotKeyReporter = HotKeyReporter::MainWindow;
    // The message and confirmation boxes follow the always-on-top box (Services::topCheck
    // reads chkTop of this window).
    m_tooltip = new clsTooltip(this);
    m_tooltip->setStyle(1);
    if (m_services.wheel)
        m_services.wheel->SetTarget(m_tree->viewport(), kWheelTree);
    m_tray->setVisible(true);
    if (m_services.listHeaders)
        m_services.listHeaders->Hook(*this);
    const TwipPoint start = MainStartPosition(ScreenWidthTwips(), ScreenHeightTwips(), m_layout.width(),
                                              m_layout.height(), m_services.config->Size(SettingKey::MainStartTopSize));
    MoveTwips(start.left, start.top);
    setUpPanels();
    if (g_UserGrade == 0)
        m_toolbar->btnManage()->setEnabled(false);
    const Settings& config = *m_services.config;
    m_chkTop->setValue(config.StartTopTicked() ? 1 : 0);
    if (config.IsOn(SettingKey::StartTop))
        SetTopmost(true);
    m_tooltip->setTopMost(1);

    // The start tab; its panel is shown even when it is the strip's current tab already.
    const int startTab = config.StartTab();
    {
        QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(startTab - 1);
    }
    TabStrip1_Click(startTab);

    ApplyFontSize();
    // The resize that comes with the first showing: the columns take the font's widths.
    m_layout.Resize();
    ApplyLayout();
}

void frmMain::SetUpAfterFills()
{
    DisableTreeToolTips(m_tree);
    setUpHover();
    if (m_services.config->IsOn(SettingKey::StartHotKey))
        EnableHotKeys();

    // The pinyin table, read afresh. It ships next to the executable; a program folder named
    // with --folder may not hold a copy of its own.
    m_services.pinyin->Unload();
    QString pylib = JoinProgramPath(ProgramFolder(), "pylib.dll");
    const QString shipped = JoinProgramPath(QCoreApplication::applicationDirPath(), "pylib.dll");
    if (!QFileInfo::exists(pylib) && QFileInfo::exists(shipped))
        pylib = shipped;
    m_services.pinyin->LoadLibFile(pylib);

    if (m_services.settingsWindows)
        m_services.settingsWindows->CheckForUpdate();
}

void frmMain::ApplyWindowLayout()
{
    m_layout.ApplyStartSize(ScreenHeightTwips());
    m_placement.Resize(QSize(TwipsToPixels(m_layout.width()), TwipsToPixels(m_layout.height())));
    m_titleBar->ShowNormalPictures();
    ApplyLayout();
    RepaintSkin();
    m_services.run->mainShown = true;
}

void frmMain::ApplyFontSize()
{
    const FontSizeRow row = FontSizeFor(m_services.config->MainFontSize());
    m_layout.iconColumnWidth = row.iconColumnWidth;
    m_layout.titleColumnReserve = row.titleColumnReserve;
    m_formFont.setPointSize(row.pointSize);
    std::vector<QAbstractItemView*> views{m_tree};
    views.insert(views.end(), m_lists.begin(), m_lists.end());
    for (QAbstractItemView* v : views) {
        QFont f = v->font();
        f.setPointSize(row.pointSize);
        v->setFont(f);
        v->setIconSize(QSize(row.iconSize, row.iconSize));
    }
    m_iconSize = row.iconSize;
    m_imgList.clear();
    for (int i = 1; i <= 12; ++i)
        m_imgList.push_back(QIcon(qvskin::ImageListPicture(i, row.iconSize)));
}

// ---- refresh ---------------------------------------------------------------------------------

void frmMain::btnRefresh_Click()
{
    FinishStartLoads();
    // A file another workstation keeps locked is reported; the next click reads again.
    RunReportingErrors([this] { RefreshCurrentTab(); });
}

void frmMain::RefreshCurrentTab()
{
    CategoryBars* bars = m_services.categoryBars;
    auto loadBar = [&](const char* bar) {
        if (bars)
            bars->LoadCategoryBar(*this, bar);
    };
    const QString& tab = m_layout.currentTab;
    if (tab == "1") {
        // The rows that show now, the rest in parts from a list made on a thread of its own;
        // the old tree's items are freed before it is made.
        if (m_browse) {
            m_browse->RefreshTree(ShownTreeRows());
            StartTreeFill();
        }
        return;
    }
    if (tab == "2") {
        m_ReloadBigBar = true;
        if (m_layout.at("picContainerBig").visible)
            loadBar("Big");
        return;
    }
    // A bar built once (at the start when its StartLoad setting is on, or by an earlier refresh) is
    // rebuilt while it shows, or while it is empty and not folded (a category added elsewhere then
    // shows at once); one whose build has not succeeded yet (a file kept locked) is built.
    struct {
        const char* tab;
        const char* container;
        const char* bar;
        bool* built;
        bool folded;
    } rows[] = {
        {"3", "picContainerSimple", "Simple", &m_SimpleBarBuilt, m_layout.simpleBarCollapsed},
        {"4", "picContainerFile", "File", &m_FileBarBuilt, m_layout.fileBarCollapsed},
        {"5", "picContainerTools", "Tools", &m_ToolsBarBuilt, m_layout.toolsBarCollapsed},
        {"6", "picContainerPersonal", "Personal", &m_PersonalBarBuilt, m_layout.personalBarCollapsed},
    };
    for (const auto& r : rows) {
        if (tab != r.tab)
            continue;
        const bool containerVisible = m_layout.at(r.container).visible;
        if (*r.built) {
            if (containerVisible || !r.folded)
                loadBar(r.bar);
        } else {
            loadBar(r.bar);
            *r.built = true;
        }
        if (bars)
            bars->FillList(*this, r.bar, PanelFill{});
        ApplyLayout();
    }
}
