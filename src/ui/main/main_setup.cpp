// frmMain's set-up: the start, the fills that wait for the first paint, the window's start size
// and its font size; the refresh of what the current tab shows.
#include "ui/main/frm_main.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>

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
#include "ui/browse/browse_views.h"
#include "browse/category_bar_layout.h"
#include "browse/main_views.h"
#include "ui/browse/panel_lists.h"
#include "ui/browse/pointer_hover.h"
#include "browse/pointer_rules.h"
#include "ui/common/message_boxes.h"
#include "ui/common/window_utils.h"
#include "ui/main/jc_button.h"
#include "controls/kind_pictures.h"
#include "ui/main/main_pictures.h"
#include "ui/main/main_title_bar.h"
#include "ui/main/main_toolbar.h"
#include "ui/main/main_window_parts.h"
#include "browse/query_list.h"
#include "browse/tree_model.h"
#include "chat/paste_sequence.h"

// ---- set-up ----------------------------------------------------------------------------------

void frmMain::Form_Load()
{
    formLoad(false);
}

void frmMain::Start()
{
    formLoad(true);
    // The first paint shapes and rasterises every text of the window for the first time (about
    // ten milliseconds on a calm machine), and a double-click made as the window appears waits
    // behind it. Painted once off screen now, the window's first paint on screen draws from the
    // font caches.
    (void)grab();
    show();
    // The tracker's first tick (the bar's first showing among it) comes a whole interval after the
    // window shows, not while the desktop is still busy showing it and its first paint is due.
    m_tmrQuery->start();
}

void frmMain::FinishStartLoads()
{
    CompleteTreeFill(m_tree);  // whole, not a part: its step then finds nothing left
    // Taken out first: a fill that ends in a tab change must not run the rest twice.
    std::vector<std::function<void()>> loads;
    loads.swap(m_startLoads);
    for (const auto& load : loads)
        RunReportingErrors(load);
}

void frmMain::StartLoadStep()
{
    if (m_startLoads.empty())
        return;
    // A send in progress goes first: the chat window fetches the clipboard from this thread, and
    // a step run between the paste keys and that fetch would hold the text back.
    if (m_services.paste && m_services.paste->Busy()) {
        m_tmrStartLoads->start(m_services.paste->timings().pollMs);
        return;
    }
    // Taken out first: a step that ends in a tab change runs the rest itself.
    const std::function<void()> load = std::move(m_startLoads.front());
    m_startLoads.erase(m_startLoads.begin());
    m_startLoadWaitMs = 0;
    RunReportingErrors(load);
    if (!m_startLoads.empty())
        m_tmrStartLoads->start(m_startLoadWaitMs);
}

void frmMain::TreeFillStep()
{
    // About a millisecond's work: the step comes again until the tree is whole, at once while
    // nodes are left, a little later while the knowledge table is read (when the catalogue did
    // not hold it yet: on a thread of its own) or the list is still being made.
    constexpr int kNodesAtATime = 1500;
    if (!m_treeTableAsked) {
        m_treeTableAsked = true;
        if (!TreeFillListStarted(m_tree) && !KnowledgeTreeHeld())
            ReadKnowledgeTreeAhead();
    }
    const TreeFillLeft left =
        KnowledgeTreeReadingAhead() ? TreeFillLeft::ListBeingMade : CompleteTreeFillPart(m_tree, kNodesAtATime);
    if (left == TreeFillLeft::Nothing)
        return;
    m_startLoads.insert(m_startLoads.begin(), [this] { TreeFillStep(); });
    if (left == TreeFillLeft::ListBeingMade)
        m_startLoadWaitMs = m_services.paste ? m_services.paste->timings().pollMs : 2;
}

void frmMain::formLoad(bool deferHidden)
{
    // The program ends only through its own exit (the close of this window with its question,
    // reached also from the tray's exit item): a box or dialog that closes while the docked
    // main window and the bar are hidden must not end it as the last window closed.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    if (!deferHidden)
        m_tmrQuery->start();  // the start's own comes once the window shows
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

    // The first paste's one-time costs (its X atoms, the key map, the key-sending extension) are
    // paid now, so that the first double-click sends as fast as the later ones. Before the window
    // shows: while the X server and the window manager are busy mapping it, each of these round
    // trips takes milliseconds, just when that double-click may come.
    if (m_services.desktop)
        m_services.desktop->PrepareSending();
    // The tree's rows that show in the window now; the rest after the first paint, its nodes made
    // a part at a time (TreeFillStep) from the list made meanwhile on a thread of its own (started
    // below, once the window's own fills are done).
    if (deferHidden) {
        m_browse->LoadTree(m_tree->height() / std::max(1, m_tree->fontMetrics().height()) + 1);
        m_startLoads.push_back([this] { TreeFillStep(); });
    } else {
        m_browse->LoadTree();
    }
    // A panel's bar and list, and the query list, are filled now when the start tab shows them
    // (or when nothing waits for the first paint), after the first paint otherwise.
    auto load = [&](int tab, std::function<void()> fill) {
        if (deferHidden && tab != startTab)
            m_startLoads.push_back(std::move(fill));
        else
            RunReportingErrors(fill);
    };
    struct {
        SettingKey setting;
        const char* bar;
        int tab;
        bool* built;
    } startLoads[] = {
        {SettingKey::StartLoadSimple, "Simple", 3, &m_SimpleBarBuilt},
        {SettingKey::StartLoadFile, "File", 4, &m_FileBarBuilt},
        {SettingKey::StartLoadTools, "Tools", 5, &m_ToolsBarBuilt},
        {SettingKey::StartLoadPersonal, "Personal", 6, &m_PersonalBarBuilt},
    };
    for (const auto& s : startLoads) {
        if (!config.IsOn(s.setting))
            continue;
        if (!m_services.categoryBars)
            continue;
        const QString bar = QString::fromLatin1(s.bar);
        load(s.tab, [this, bar, built = s.built] {
            if (CategoryBars* bars = m_services.categoryBars) {
                bars->LoadCategoryBar(*this, bar);
                *built = true;
                bars->FillList(*this, bar, PanelFill{});
            }
        });
    }
    if (m_services.config->IsOn(SettingKey::StartLoadQuery))
        load(2, [this] { m_browse->btnFull_Click(); });
    DisableTreeToolTips(m_tree);
    setUpHover();
    if (config.IsOn(SettingKey::StartHotKey))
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
    // What the first turns of the event loop would otherwise make while the window just shown
    // waits for its first click, made now, before it shows: the tracker's first tick makes the
    // quick-search bar, and a send finds its row through the keys' index of the list filled now.
    if (deferHidden) {
        if (m_services.tracker)
            m_services.tracker->Prepare(*this);
        for (BrowseListView* list : m_lists)
            if (list)
                list->listModel()->PrepareKeyIndex();
        // The tree's whole list is made while the window is painted and shown, not after it
        // appears: made then, on its own thread, it slows the chat window's fetch of the first
        // text sent (the window's thread waits on it for memory). Only when the catalogue holds
        // its rows already (the query list filled now read them): a read of the knowledge table
        // here would make the window appear that much later; the tree's first step has it read
        // on a thread of its own.
        if (KnowledgeTreeHeld())
            ReadTreeFill(m_tree);
    }
}


void frmMain::ApplyWindowLayout()
{
    m_layout.ApplyStartSize(ScreenHeightTwips());
    resize(TwipsToPixels(m_layout.width()), TwipsToPixels(m_layout.height()));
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
        if (m_browse)
            m_browse->LoadTree();
        return;
    }
    if (tab == "2") {
        m_ReloadBigBar = true;
        if (m_layout.at("picContainerBig").visible)
            loadBar("Big");
        return;
    }
    // A bar built once (at the start when its StartLoad setting is on, or by an earlier refresh) is
    // rebuilt while it shows; one whose build has not succeeded yet (a file kept locked) is built.
    struct {
        const char* tab;
        const char* container;
        const char* bar;
        bool* built;
    } rows[] = {
        {"3", "picContainerSimple", "Simple", &m_SimpleBarBuilt},
        {"4", "picContainerFile", "File", &m_FileBarBuilt},
        {"5", "picContainerTools", "Tools", &m_ToolsBarBuilt},
        {"6", "picContainerPersonal", "Personal", &m_PersonalBarBuilt},
    };
    for (const auto& r : rows) {
        if (tab != r.tab)
            continue;
        const bool containerVisible = m_layout.at(r.container).visible;
        if (*r.built) {
            if (containerVisible)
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
