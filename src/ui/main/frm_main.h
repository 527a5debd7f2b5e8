#pragma once
// frmMain: the narrow, borderless, skinned main window with its own title bar, toolbar, six
// tabs with their panels, the always-on-top box, the tray icon and the two timers. Its geometry
// lives in MainLayout (twips); the window applies it to its widgets at 15 twips per pixel.
// Controls carry fixed objectNames (chkTop, TabStrip1, TreeView1, lvQuery, ...). The window
// owns its selection and its browsing panels; the desktop, the message boxes, the pinyin table and
// the parts that plug in (menus, windows, timers, hot keys) come from the Services it is given,
// and it is the MainHost those parts and the other windows are handed. Its title bar
// (MainTitleBar), toolbar (MainToolbar) and placement (MainPlacement) are parts it owns.
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "browse/menu_states.h"
#include "browse/selection.h"
#include "main_logic/main_exit.h"
#include "main_logic/main_grips.h"
#include "main_logic/main_layout.h"
#include "main_logic/main_modes.h"
#include "main_logic/screen_edge.h"
#include "ui/browse/main_browse_views.h"
#include "ui/common/keyboard_return.h"
#include "ui/common/services.h"
#include "ui/main/main_placement.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QTabBar;
class QTimer;
class QTreeView;
class BrowseListView;
class BrowsePanels;
class PointerHover;
class PanelLists;
class JcButton;
class MainTitleBar;
class MainToolbar;
class RKHotKey;
class XButton;
class XPCheckBox;
class clsTooltip;
class trayNotify;
class VertScroll;

class frmMain : public QWidget, public MainHost, public MainBrowseViews {
    Q_OBJECT
public:
    // The caption by which the chat-window tracker recognises the main window.
    static QString Caption() { return QStringLiteral("Quorvel(Tandemyx)"); }

    // services: desktop, messages, settings and pinyin must be set; the parts that plug in may
    // be null (that step is skipped).
    explicit frmMain(const Services& services, QWidget* parent = nullptr);
    ~frmMain() override;

    // The set-up with every fill made now; call once before the window is first shown (it is
    // not shown here).
    void Form_Load();
    // The program's start: its steps in order are StartSteps() (main_setup.cpp). Those before the
    // window shows make what it shows at once (and pay the first paste's one-time costs), then the
    // window is painted once off screen and shown; the rest follow its first paint, one short
    // step per event-loop turn (the user's input is handled between them, and a send in progress
    // goes before them), or all at once earlier when a tab change or a refresh needs them. The
    // tree's whole store, made aside, replaces its first rows at a step of its own (TreeFillStep),
    // which nothing waits for.
    void Start();
    // Runs the start's steps that still wait (none after the first).
    void FinishStartLoads();
    // One part of the tree's nodes that a fill left for later; again, on its timer, until the
    // tree is whole.
    void TreeFillStep();
    // The names of the start's steps in the order they ran.
    const QStringList& StartStepsRun() const { return m_startStepsRun; }
    // Shows that the tree's rows are coming (the busy cursor over the tree) while any caller that asked
    // for it has not said it came: ShowComing(true) and ShowComing(false) in pairs.
    void ShowComing(bool coming);
    bool Coming() const { return m_coming > 0; }

    // ---- geometry ----
    // The twip model of every control. Change it, then ApplyLayout() to show the change.
    MainLayout& Geometry() override { return m_layout; }
    void ApplyLayout() override;
    // Where the window is and how the user moves it: MainPlacement (main_placement.h).
    static int ScreenWidthTwips();
    static int ScreenHeightTwips();
    int LeftTwips() const override { return m_placement.LeftTwips(); }
    int TopTwips() const override { return m_placement.TopTwips(); }
    int WidthTwips() const override { return m_placement.WidthTwips(); }
    int HeightTwips() const override { return m_placement.HeightTwips(); }
    // Moves go through MainPlacement::Place; a size change also lays out the controls and
    // repaints the skin.
    void MoveTwips(int left, int top) override;
    void ResizeTwips(int width, int height);
    // Position and size in one geometry change.
    void SetGeometryTwips(const TwipRect& r) override;
    EdgeScreen HoldingScreen() const override { return m_placement.HoldingScreen(); }

    // ---- cursor ----
    void SetCursorSource(const CursorSource* source) { m_placement.SetCursorSource(source); }
    QPoint CursorPos() const override { return m_placement.CursorPos(); }

    const Services& services() const { return m_services; }

    // ---- controls ----
    // Any control of the layout by its objectName, or nullptr.
    QWidget* Control(const QString& objectName) const override { return m_controls.value(objectName); }
    QTreeView* TreeView1() const { return m_tree; }
    BrowseListView* List(const QString& objectName) const override;  // lvQuery, lvSimple, lvFile, lvTools, lvPersonal
    QLineEdit* txtName() const { return m_searchBoxes[0]; }
    XPCheckBox* chkTop() const { return m_chkTop; }
    trayNotify* trayNotify1() const { return m_tray; }
    QTimer* tmrQuery() const { return m_tmrQuery; }
    QTimer* tmrPos() const { return m_tmrPos; }
    clsTooltip* Tooltip() const { return m_tooltip; }
    JcButton* Button(const QString& objectName) const;  // btnManage, btnXiFu, btnFull, ...
    RKHotKey* HotKey(int n) const override;             // K1 .. K12
    // Switches all twelve hot keys off (each unregisters its system-wide key) or on (each key
    // whose content names an item registers, a clash reported by the control as usual; a key
    // that sends nothing is let go).
    void DisableHotKeys() override;
    void EnableHotKeys() override;
    // The tray menu's "显示": shown, floating, and back on screen (TrayShowPlacement).
    void ShowFromTray() override;

    // ---- what the window owns ----
    // The selection fields (txtKey, txtLvid, ...) and the opener variables of this window.
    BrowseSelection& Selection() override { return m_selection; }
    // The tree and the query panel at work; nullptr until Form_Load has set them up.
    BrowsePanels* Panels() const override { return m_browse.get(); }

    // ---- state ----
    // imgList: picture 1..12 at the icon size of MainFontSize.
    QIcon imgList(int index) const;
    int IconSize() const { return m_iconSize; }
    // The window's own font (its size follows MainFontSize): the font of text measurements.
    QFont FormFont() const override { return m_formFont; }
    bool Exiting() const override { return m_exit.exiting(); }
    QWidget& Widget() override { return *this; }
    QString CurrentTab() const { return m_layout.currentTab; }
    bool ReloadBigBar() const override { return m_ReloadBigBar; }
    void setReloadBigBar(bool on) override { m_ReloadBigBar = on; }
    bool TopTicked() const;
    // Makes the window topmost (or not) without moving or resizing it.
    void SetTopmost(bool on);

    // ---- event handlers (public so that other windows and tests can run them) ----
    void TabStrip1_Click(int k);
    void FoldButton_Click(const QString& objectName);
    void chkTop_Click();
    void btnManage_Click();
    void btnSet_Click();
    void btnRefresh_Click();
    void btnAbout_Click();
    void trayNotify1_DblClick();
    void trayNotify1_MouseDown(int button);
    void Form_Click();

    // The answers to the column headers of lvQuery, lvSimple and lvTools (called by name through
    // the header hooks): true refuses the begin of a resize of a fixed column.
    Q_INVOKABLE bool lvQuery_HeaderEvent(int event, int column);
    Q_INVOKABLE bool lvSimple_HeaderEvent(int event, int column);
    Q_INVOKABLE bool lvTools_HeaderEvent(int event, int column);
    // The pointer over the views (wheel capture, tooltips, free space of the category panels);
    // nullptr until Form_Load.
    PointerHover* Hover() const { return m_hover; }
    // The four panel lists and their search boxes at work; nullptr until Form_Load.
    PanelLists* PanelListEvents() const { return m_panelLists; }
    // Pops up a menu of the menu form after giving its items the states of `setup`.
    void PopupMenuSetup(const MenuSetup& setup, const QPoint& at) override;

    // ---- modes, title bar, grips, collapse ----
    void SetDockedMode();
    void SetFloatingMode();
    void btnXiFu_Click();
    void imgLogo_DblClick();
    void imgMin_Click();
    void imgGoUp_Click();
    // The grips' press, move and release, for the cursor where CursorPos() says.
    void Grip_MouseDown(Grip g);
    void Grip_MouseMove(Grip g);
    void Grip_MouseUp(Grip g);
    QString GripTag(Grip g) const { return m_placement.GripTag(g); }
    const TitleButtons& TitleButtonState() const;
    // Collapse to the strip at the left or right edge, and the restore from it.
    void CollapseToStrip(Collapse where) override;
    void RestoreFromStrip() override;
    // Rebuilds the category bars whose containers are visible (Big, Simple, File, Tools, Personal).
    void RebuildVisibleBars();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    // Enter sends the entry highlighted in the tree or list of the tab on screen
    // (EntrySending::EnterPressed); with nothing highlighted there it sends nothing.
    void keyPressEvent(QKeyEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    class PanelHost;

    void createControls();
    void createTimers();
    void createTitleBar();
    void createToolbar();
    void createTabsAndPanels();
    void createLists();
    void createCategoryBars();
    void createBottomBar();
    void createHotKeys();
    void createTray();
    void setUpPanels();
    void setUpHover();
    // Makes the entry highlighted in the tree or list of the tab on screen the selection of its
    // panel (g_CurrentPanel). False when nothing is highlighted there.
    bool TakeShownHighlight();
    void restartPosAfterMin();
    void ApplyWindowLayout();
    void ApplyFontSize();
    void RepaintSkin();
    ModeControls modeControls() const;
    void applyModeControls(const ModeControls& c);
    bool gripEvent(QObject* watched, QEvent* e);
    template <class T>
    T* add(T* widget, const QString& name);

    Services m_services;
    MainLayout m_layout;
    MainExit m_exit;
    BrowseSelection m_selection;
    // Every control of the layout by objectName, for applying the layout and for Control().
    QHash<QString, QWidget*> m_controls;
    QPixmap m_skin;        // picMain's picture
    QPixmap m_background;  // the painted frame, the window's background
    QSize m_backgroundTwips;  // the window size m_background and the mask were made for; empty when none
    QFont m_formFont;
    int m_iconSize = 16;
    std::vector<QIcon> m_imgList;

    MainPlacement m_placement;
    MainTitleBar* m_titleBar = nullptr;
    MainToolbar* m_toolbar = nullptr;
    // tabs and panels (picTree, picQuery, picSimple, picFile, picTools, picPersonal)
    QTabBar* m_tabs = nullptr;
    XPCheckBox* m_chkTop = nullptr;
    std::array<QWidget*, 6> m_panels{};
    // lists, in the order of kMainLists, with their search boxes (txtName, txtSimple, ...)
    QTreeView* m_tree = nullptr;
    std::array<BrowseListView*, 5> m_lists{};
    std::array<QLineEdit*, 5> m_searchBoxes{};
    std::array<JcButton*, 5> m_modeButtons{};  // btnFull, btnCommon, btnWKnowledge, btnAffairs, btnExpress
    std::array<XButton*, 5> m_foldButtons{};   // cmdQueryHide .. cmdPersonalHide
    // category bars: Big, Little, Simple, File, Tools, Personal
    std::array<QWidget*, 6> m_barContainers{};
    std::array<QWidget*, 6> m_barStrips{};
    std::array<VertScroll*, 6> m_barScrolls{};
    // bottom bar and grips (imgLeft, imgRight, imgBottom, imgJiao)
    QProgressBar* m_progress = nullptr;
    QWidget* m_picBottom = nullptr;
    QLabel* m_lblStatus = nullptr;
    std::array<QLabel*, 4> m_grips{};
    // hot keys, tray, timers
    std::vector<RKHotKey*> m_hotKeys;
    trayNotify* m_tray = nullptr;
    clsTooltip* m_tooltip = nullptr;
    QTimer* m_tmrQuery = nullptr;
    QTimer* m_tmrPos = nullptr;

    // While the window lives, a window of the program that closes gives the keyboard back to where
    // it came from (on an X display; the offscreen platform has no keyboard to give back).
    std::unique_ptr<qvui::KeyboardReturn> m_keyboardReturn;
    // The panels' view of this window; declared before the panels, which use it.
    std::unique_ptr<PanelHost> m_panelHost;
    std::unique_ptr<BrowsePanels> m_browse;
    PointerHover* m_hover = nullptr;
    PanelLists* m_panelLists = nullptr;

    bool m_unloading = false;
    bool m_posStoppedByMin = false;  // imgMin stopped tmrPos; the window's return starts it
    // ---- the start (main_setup.cpp) ----
    enum class StartWhen { BeforeShow, AfterFirstPaint, Never };
    struct StartStep {
        const char* name;
        StartWhen when;
        std::function<void()> run;
    };
    std::vector<StartStep> StartSteps();
    // Runs the start's steps; `show`: as the program's start (the window shown, the steps after
    // the first paint left for it), else every step now and nothing shown (Form_Load).
    void RunStartSteps(bool show);
    void RunStartStep(StartStep& step);
    // The set-up every start shares: settings, geometry, hot keys, tray, the start tab.
    void SetUp();
    // What follows the fills: tooltips, hover, hot keys, the pinyin table, the update check.
    void SetUpAfterFills();
    // The tree's rows that show in the window now.
    int ShownTreeRows() const;
    // Has the tree's whole store made aside and put in place of its first rows (when a fill waits).
    void StartTreeFill();
    // A send in progress goes before a step: the step's timer is started again for a little later.
    // The chat window fetches the clipboard from this thread, and a step run between the paste
    // keys and that fetch would hold the text back.
    bool WaitForSend(QTimer* step);
    // A step that waits for work done aside polls again after this many milliseconds.
    int StepPollMs() const;
    bool m_showAtStart = false;
    std::vector<StartStep> m_startLoads;  // the start's steps left for after the first paint
    bool m_startLoadsQueued = false;
    QStringList m_startStepsRun;
    // The next step of m_startLoads after the first paint.
    QTimer* m_tmrStartLoads = nullptr;
    void StartLoadStep();
    // The next part of the tree's fill.
    QTimer* m_tmrTreeFill = nullptr;
    bool m_treeComing = false;  // the tree's fill shows that it is coming
    int m_coming = 0;
    // What btnRefresh_Click reads again for the current tab.
    void RefreshCurrentTab();
    bool m_ReloadBigBar = false;
    // Each panel's bar has been built once (a refresh then rebuilds it only while it shows).
    bool m_SimpleBarBuilt = false;
    bool m_FileBarBuilt = false;
    bool m_ToolsBarBuilt = false;
    bool m_PersonalBarBuilt = false;
};
