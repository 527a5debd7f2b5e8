// frmMain's controls: the title bar, toolbar, tabs and panels, lists, category bars, bottom bar,
// hot keys, tray icon and timers, made once by the constructor.
#include "ui/main/frm_main.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabBar>
#include <QTimer>
#include <QTreeView>

#include "app/globals.h"
#include "app/messages.h"
#include "app/paths.h"
#include "app/qt_edge.h"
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
#include "ui/browse/browse_panels.h"
#include "ui/browse/knowledge_tree.h"
#include "browse/category_bar_layout.h"
#include "browse/main_views.h"
#include "ui/browse/list_view.h"
#include "ui/browse/panel_lists.h"
#include "ui/browse/pointer_hover.h"
#include "browse/pointer_rules.h"
#include "ui/common/message_boxes.h"
#include "ui/main/jc_button.h"
#include "controls/kind_pictures.h"
#include "ui/main/main_pictures.h"
#include "ui/main/main_title_bar.h"
#include "ui/main/main_toolbar.h"
#include "ui/main/main_window_parts.h"

using mainwin::DesignFont;
using mainwin::kModeButtons;

namespace {

// The five lists' panels (indexes into kMainTabs), search boxes, fold buttons, in the order of
// kMainLists; the tree's panel.
constexpr int kTreePanel = 0;
constexpr int kListPanels[5] = {1, 2, 3, 4, 5};
// The tables of five run in parallel: position i in each belongs to the same list, so an entry
// must be added or moved in all of them. Position 2, for example, is panel 3 with txtFile and
// cmdFileHide.
const char* const kSearchBoxes[5] = {"txtName", "txtSimple", "txtFile", "txtTools", "txtPersonal"};
const char* const kFoldButtons[5] = {"cmdQueryHide", "cmdSimpleHide", "cmdFileHide", "cmdToolsHide", "cmdPersonalHide"};
const char* const kModeCaptions[5] = {"全部", "常用", "知识库", "公司事务", "快递"};
// The category bars: objectName suffix and panel (index into kMainTabs).
struct BarInfo {
    const char* suffix;
    int panel;
};
// The suffixes must match those the category bar code appends to "picCtrl", "picContainer" and
// "vScroll", because it finds these widgets and their layout entries by name. Big and Little sit
// on the same panel.
const BarInfo kBars[6] = {{"Big", 1}, {"Little", 1}, {"Simple", 2}, {"File", 3}, {"Tools", 4}, {"Personal", 5}};

struct ListColumns {
    std::vector<const char*> headers;

    QStringList texts() const
    {
        // The headers are stored as UTF-8 bytes and must be decoded as such, or the Chinese texts
        // would be garbled.
        QStringList t;
        for (const char* h : headers)
            t << QString::fromUtf8(h);
        return t;
    }
};
// In the order of kMainLists.
const ListColumns kListColumns[5] = {
    {{"", "编号", "标题", "描述", "标记", "网址"}},  // lvQuery
    {{"", "编号", "内容"}},                          // lvSimple
    {{"", "编号", "名称", "扩展名"}},                // lvFile
    {{"", "编号", "名称", "路径"}},                  // lvTools
    {{"", "编号", "标题", "描述"}},                  // lvPersonal
};

}  // namespace

namespace mainwin {

QRect PxRect(const TwipRect& r)
{
    return TwipsRectToPixels(QRect(r.left, r.top, r.width, r.height));
}

// The toolbar font: a fixed 9-point text, whatever MainFontSize says.
QFont DesignFont(int points, bool bold)
{
    // Starts from the application's font, so family and style follow it while size and weight are
    // fixed here.
    QFont f = QApplication::font();
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

// The query panel's mode buttons.
const char* const kModeButtons[5] = {"btnFull", "btnCommon", "btnWKnowledge", "btnAffairs", "btnExpress"};

}  // namespace mainwin

// Names a widget and enters it in m_controls, which later finds it by that name, so names must be
// unique. The pointer is handed back with its own type, which lets creation and assignment share a
// line. The widget still belongs to the parent it was built with.
template <class T>
T* frmMain::add(T* widget, const QString& name)
{
    widget->setObjectName(name);
    m_controls.insert(name, widget);
    return widget;
}

void frmMain::createControls()
{
    // The order matters: the toolbar is given tmrPos, so the timers come first, and the lists and
    // category bars are created inside the panels, so createTabsAndPanels has to run before them.
    createTimers();
    createTitleBar();
    createToolbar();
    createTabsAndPanels();
    createLists();
    createCategoryBars();
    createBottomBar();
    createHotKeys();
    createTray();

    // The grips and the bottom bar sit above the panels; the title-bar buttons above all.
    QList<QWidget*> stacked{m_picBottom, m_progress, m_grips[0], m_grips[1], m_grips[2], m_grips[3]};
    // Each raise puts a widget above those raised before it, so the end of the list finishes on
    // top. The title-bar controls and chkTop must therefore stay last.
    stacked << m_titleBar->Controls() << m_chkTop;
    for (QWidget* w : stacked)
        w->raise();
}

void frmMain::createTitleBar()
{
    m_titleBar = new MainTitleBar(*this);
    // MainTitleBar creates and names these widgets itself, so they are entered in m_controls
    // directly instead of through add.
    for (QWidget* w : m_titleBar->Controls())
        m_controls.insert(w->objectName(), w);
    // lblTitle drags the window as lblStatus does.
    m_titleBar->lblTitle()->installEventFilter(this);
    connect(m_titleBar->btnXiFu(), &JcButton::clicked, this, Guarded(this, &frmMain::btnXiFu_Click));
    connect(m_titleBar, &MainTitleBar::logoDoubleClicked, this, Guarded(this, &frmMain::imgLogo_DblClick));
    connect(m_titleBar, &MainTitleBar::minClicked, this, Guarded(this, &frmMain::imgMin_Click));
    connect(m_titleBar, &MainTitleBar::goUpClicked, this, Guarded(this, &frmMain::imgGoUp_Click));
    // Connected straight to Qt's own close slot, so closing here goes through the window's
    // closeEvent like any other close.
    connect(m_titleBar, &MainTitleBar::closeClicked, this, &QWidget::close);
    connect(m_titleBar, &MainTitleBar::titleClicked, this, Guarded(this, &frmMain::Form_Click));
}

void frmMain::createToolbar()
{
    // The timer is dereferenced here, so createTimers must have run.
    m_toolbar = new MainToolbar(*this, m_services, *m_tmrPos);
    for (QWidget* w : m_toolbar->Controls())
        m_controls.insert(w->objectName(), w);
    connect(m_toolbar, &MainToolbar::refreshClicked, this, Guarded(this, &frmMain::btnRefresh_Click));
}

void frmMain::createTabsAndPanels()
{
    m_tabs = add(new QTabBar(this), "TabStrip1");
    m_tabs->setFont(DesignFont());
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(false);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_tabs->setStyleSheet(
        "QTabBar::tab { padding: 2px 5px; margin-right: 1px; border: 1px solid #8DB2E3; border-bottom: none;"
        " border-top-left-radius: 3px; border-top-right-radius: 3px; background: #E4EDF9; color: #204060; }"
        "QTabBar::tab:selected { background: #FFFFFF; font-weight: bold; }"
        "QTabBar::tab:hover:!selected { background: #F2F7FD; }");
    // The tabs are added before the signals are connected: the first tab added becomes current and
    // would otherwise run TabStrip1_Click while the window is still being built.
    for (const TabInfo& t : kMainTabs)
        m_tabs->addTab(QString::fromUtf8(t.caption));
    // Reports a click even on the tab that is already current, which currentChanged does not. The
    // index is -1 for a click beside the tabs. Tabs count from 0 here but from 1 in
    // TabStrip1_Click.
    connect(m_tabs, &QTabBar::tabBarClicked, this, Guarded([this](int index) {
        if (index >= 0)
            TabStrip1_Click(index + 1);
    }));
    // Catches changes made without a click. A tab the layout already holds as current is skipped,
    // so a change that was already handled does not run twice: index 2 is ignored while currentTab
    // is "3".
    connect(m_tabs, &QTabBar::currentChanged, this, Guarded([this](int index) {
        if (index >= 0 && QString::number(index + 1) != m_layout.currentTab)
            TabStrip1_Click(index + 1);
    }));

    m_chkTop = add(new XPCheckBox(this), "chkTop");
    m_chkTop->setCaption(QStringLiteral("置顶"));
    m_chkTop->setFont(DesignFont());
    m_chkTop->setBackColor(0xF6E5D7);
    m_chkTop->setCursor(Qt::PointingHandCursor);
    connect(m_chkTop, &XPCheckBox::Click, this, Guarded(this, &frmMain::chkTop_Click));

    for (int i = 0; i < 6; ++i) {
        auto* panel = add(new QWidget(this), kMainTabs[i].panel);
        // A plain child widget does not paint its palette's window colour by itself; without this
        // the colour set below would not show.
        panel->setAutoFillBackground(true);
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, QColor(0xFB, 0xFD, 0xFE));
        panel->setPalette(pal);
        m_panels[i] = panel;
    }
}

void frmMain::createLists()
{
    m_tree = add(new KnowledgeTree(m_panels[kTreePanel]), "TreeView1");
    m_tree->setFocusPolicy(Qt::ClickFocus);

    // The query panel: its search box first, then the mode buttons.
    QWidget* picQuery = m_panels[kListPanels[0]];
    // Created ahead of the loop over the five lists, which then finds position 0 taken.
    m_searchBoxes[0] = add(new QLineEdit(picQuery), kSearchBoxes[0]);
    for (int i = 0; i < 5; ++i) {
        auto* b = add(new JcButton(QString::fromUtf8(kModeCaptions[i]), picQuery), kModeButtons[i]);
        b->setFont(DesignFont());
        b->setBackColor(0xFFD1AD);
        m_modeButtons[i] = b;
    }

    for (int i = 0; i < 5; ++i) {
        QWidget* panel = m_panels[kListPanels[i]];
        // Skips the query panel's box. A second one would be registered under the same name and
        // would replace the first in this array.
        if (!m_searchBoxes[i])
            m_searchBoxes[i] = add(new QLineEdit(panel), kSearchBoxes[i]);
        // The picture function is passed as a callback, so the list can ask for pictures by index
        // when it needs them.
        m_lists[i] = add(CreateBrowseList(panel, kMainLists[i], kListColumns[i].texts(),
                                          [this](int index) { return imgList(index); }),
                         kMainLists[i]);
        // A width the user drags a column to is the layout's width of that column from then on:
        // only the window's next resize sets columns 1 and 3 again.
        connect(m_lists[i]->header(), &QHeaderView::sectionResized, this, Guarded([this, i](int column, int, int size) {
            // The signal also fires when the program sets a width. Comparing in pixels leaves the
            // layout's twip value alone if it already gives this size, so it is not rounded to
            // whole pixels. A real drag is stored: 80 pixels become 1200 twips at 15 to the pixel.
            std::vector<int>& widths = m_layout.columns(kMainLists[i]);
            if (column >= 0 && column < int(widths.size()) && TwipsToPixels(widths[size_t(column)]) != size)
                widths[size_t(column)] = size * kTwipsPerPixel;
        }));
    }
}

void frmMain::createCategoryBars()
{
    // The category bars: container, inner button strip and scroll bar; the builders of the
    // browsing panels fill them.
    for (int i = 0; i < 6; ++i) {
        const QString suffix = kBars[i].suffix;
        // The container is the frame that stays in place, and the strip inside it holds the
        // buttons. A strip taller than its container is cut off by it, which is what makes
        // scrolling by moving the strip work.
        auto* c = add(new QWidget(m_panels[kBars[i].panel]), "picContainer" + suffix);
        c->setAutoFillBackground(true);
        QPalette pal = c->palette();
        pal.setColor(QPalette::Window, QColor(246, 246, 246));
        c->setPalette(pal);
        auto* strip = add(new QWidget(c), "picCtrl" + suffix);
        strip->setAutoFillBackground(true);
        strip->setPalette(pal);
        m_barContainers[i] = c;
        m_barStrips[i] = strip;
        m_barScrolls[i] = add(new VertScroll(c), "vScroll" + suffix);
        // The panel scroll: the inner panel moves up by the scroll bar's share of its hidden part.
        connect(m_barScrolls[i], &VertScroll::Change, this, Guarded([this, i, suffix] {
            // The new top goes into the layout as well as to the widget; otherwise the next
            // ApplyLayout would put the strip back where it was. Only the vertical position
            // changes, so the strip is moved directly without laying out the whole window.
            LayoutControl& strip = m_layout.at("picCtrl" + suffix);
            strip.rect.top =
                BarPanelTop(strip.rect.height, m_layout.at("vScroll" + suffix).rect.height, m_barScrolls[i]->Value());
            m_barStrips[i]->move(m_barStrips[i]->x(), TwipsToPixels(strip.rect.top));
        }));
    }

    for (int i = 0; i < 5; ++i) {
        auto* b = add(new XButton(m_panels[kListPanels[i]]), kFoldButtons[i]);
        b->setFont(DesignFont(7));
        b->setBackColor(0xE3B28D);
        b->setMouseOnColor(0xF0C8A8);
        b->setMouseDownColor(0xC89060);
        b->setStyle3DColor1(0xE3B28D);
        b->setForeColor(0xFFFFFF);
        b->setCaption(QStringLiteral("▼"));
        // Captured by value, because the handler runs long after this loop has ended;
        // FoldButton_Click tells the five buttons apart by this name.
        const QString name = kFoldButtons[i];
        connect(b, &XButton::Click, this, Guarded([this, name] { FoldButton_Click(name); }));
        m_foldButtons[i] = b;
    }
}

void frmMain::createBottomBar()
{
    m_progress = add(new QProgressBar(this), "ProgressBar1");
    m_progress->setTextVisible(false);

    m_picBottom = add(new QWidget(this), "picBottom");
    m_lblStatus = add(new QLabel(m_picBottom), "lblStatus");
    m_lblStatus->setFont(DesignFont());
    m_lblStatus->setStyleSheet("color: #FFFFFF;");
    // A QLabel has no signals for pressing and dragging, so the window watches the label's mouse
    // events through its event filter. The grips below do the same.
    m_lblStatus->installEventFilter(this);

    // The order here becomes the order of m_grips. The cursor shapes show the direction in which
    // each grip resizes: sideways, up and down, or diagonally.
    struct {
        const char* name;
        Qt::CursorShape cursor;
    } grips[] = {{"imgLeft", Qt::SizeHorCursor},
                 {"imgRight", Qt::SizeHorCursor},
                 {"imgBottom", Qt::SizeVerCursor},
                 {"imgJiao", Qt::SizeFDiagCursor}};
    for (int i = 0; i < 4; ++i) {
        m_grips[i] = add(new QLabel(this), grips[i].name);
        m_grips[i]->setCursor(grips[i].cursor);
        m_grips[i]->installEventFilter(this);
    }
}

void frmMain::createHotKeys()
{
    // The twelve hot-key controls: hidden, each owns one system-wide hot key.
    for (int n = 1; n <= 12; ++n) {
        // Numbered from 1, so the names run from K1 to K12, and the same number is what
        // HotKeyPressed receives.
        auto* key = add(new RKHotKey(this, m_services.desktop, m_services.run), "K" + QString::number(n));
        key->SetINIFileName("config.ini");
        key->hide();
        connect(key, &RKHotKey::HotKeyPressed, this, Guarded([this, n] {
            // Looked up at each key press and not when connecting, so a service set later is
            // found, and a key pressed while there is none does nothing.
            if (EntrySending* sending = m_services.sending)
                sending->HotKeyPressed(*this, n);
        }));
        m_hotKeys.push_back(key);
    }
}

void frmMain::createTimers()
{
    // The timers are only set up here; none is started. The same null check as for the hot keys
    // lets a tick pass without effect while its service is absent.
    m_tmrQuery = new QTimer(this);
    m_tmrQuery->setObjectName("tmrQuery");
    m_tmrQuery->setInterval(100);
    connect(m_tmrQuery, &QTimer::timeout, this, Guarded([this] {
        if (ChatWindowTracker* tracker = m_services.tracker)
            tracker->QueryTick(*this);
    }));
    m_tmrStartLoads = new QTimer(this);
    // Fires once per start, so StartLoadStep runs again only after a further start. The tree timer
    // below works the same way.
    m_tmrStartLoads->setSingleShot(true);
    connect(m_tmrStartLoads, &QTimer::timeout, this, Guarded([this] { StartLoadStep(); }));
    m_tmrTreeFill = new QTimer(this);
    m_tmrTreeFill->setSingleShot(true);
    connect(m_tmrTreeFill, &QTimer::timeout, this, Guarded([this] { TreeFillStep(); }));
    m_tmrPos = new QTimer(this);
    m_tmrPos->setObjectName("tmrPos");
    m_tmrPos->setInterval(300);
    connect(m_tmrPos, &QTimer::timeout, this, Guarded([this] {
        // Runs before the screen-edge check, so that PosTick reads the window after the placement
        // has caught up. It also runs when there is no screen-edge service.
        m_placement.CatchUp();
        if (ScreenEdge* edge = m_services.screenEdge)
            edge->PosTick(*this);
    }));
}

void frmMain::createTray()
{
    m_tray = new trayNotify(this);
    m_tray->setObjectName("trayNotify1");
    m_tray->setIcon(mainpic::TrayIcon());
    connect(m_tray, &trayNotify::DblClick, this, Guarded(this, &frmMain::trayNotify1_DblClick));
    // The signal passes the button by reference, hence the lambda's parameter type; the handler is
    // called with the same variable.
    connect(m_tray, &trayNotify::MouseDown, this, Guarded([this](short& button) { trayNotify1_MouseDown(button); }));
}
