#include "ui/main/frm_main.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMoveEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include "app/globals.h"
#include "app/messages.h"
#include "app/paths.h"
#include "app/settings_file.h"
#include "app/switches.h"
#include "app/twips.h"
#include "controls/cls_tooltip.h"
#include "controls/tray_notify.h"
#include "controls/vert_scroll.h"
#include "controls/xbutton.h"
#include "controls/xp_check_box.h"
#include "data/pylib.h"
#include "hotkeys/rk_hotkey.h"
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

namespace {

// A layout rectangle in pixels.
QRect PxRect(const TwipRect& r)
{
    return TwipsRectToPixels(QRect(r.left, r.top, r.width, r.height));
}

// The five lists' panels (indexes into kMainTabs), search boxes, fold buttons, in the order of
// kMainLists; the tree's panel.
constexpr int kTreePanel = 0;
constexpr int kListPanels[5] = {1, 2, 3, 4, 5};
const char* const kSearchBoxes[5] = {"txtName", "txtSimple", "txtFile", "txtTools", "txtPersonal"};
const char* const kFoldButtons[5] = {"cmdQueryHide", "cmdSimpleHide", "cmdFileHide", "cmdToolsHide", "cmdPersonalHide"};
// The query panel's mode buttons.
const char* const kModeButtons[5] = {"btnFull", "btnCommon", "btnWKnowledge", "btnAffairs", "btnExpress"};
const char* const kModeCaptions[5] = {"全部", "常用", "知识库", "公司事务", "快递"};
// The category bars: objectName suffix and panel (index into kMainTabs).
struct BarInfo {
    const char* suffix;
    int panel;
};
const BarInfo kBars[6] = {{"Big", 1}, {"Little", 1}, {"Simple", 2}, {"File", 3}, {"Tools", 4}, {"Personal", 5}};

struct ListColumns {
    std::vector<const char*> headers;

    QStringList texts() const
    {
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

// The toolbar font: a fixed 9-point text, whatever MainFontSize says.
QFont DesignFont(int points = 9, bool bold = false)
{
    QFont f = QApplication::font();
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

}  // namespace

template <class T>
T* frmMain::add(T* widget, const QString& name)
{
    widget->setObjectName(name);
    m_controls.insert(name, widget);
    return widget;
}

// What the browsing panels need of the main window, and the small-category bar for the patches
// of other windows.
class frmMain::PanelHost : public BrowsePanelHost, public LittleTypeBar {
public:
    explicit PanelHost(frmMain& w) : m_w(w) {}

    void colourModeButtons(const QString& mode) override
    {
        for (int i = 0; i < 5; ++i) {
            const uint32_t colour = mode == QString::number(i + 1) ? kModeButtonCurrentBgr : kModeButtonOtherBgr;
            m_w.m_layout.at(kModeButtons[i]).backColor = colour;
            m_w.m_modeButtons[i]->setBackColor(colour);
        }
    }
    void showQueryListOnly() override
    {
        MainLayout& g = m_w.m_layout;
        g.at("picContainerBig").visible = false;
        g.at("picContainerLittle").visible = false;
        g.at("lvQuery").rect.top = g.at("picContainerBig").rect.top;
        g.setHeight("lvQuery", g.at("picQuery").rect.height - 910);
        g.at("cmdQueryHide").visible = false;
        m_w.ApplyLayout();
    }
    void loadBigType() override
    {
        if (CategoryBars* bars = m_w.m_services.categoryBars)
            bars->LoadCategoryBar(m_w, QStringLiteral("Big"));
    }
    void screenEdgeTimer(bool on) override
    {
        if (on)
            m_w.m_tmrPos->start();
        else
            m_w.m_tmrPos->stop();
    }
    void popupMenu(const QString& menu, const QPoint& at) override
    {
        if (MainMenus* menus = m_w.m_services.menus)
            menus->Popup(m_w, menu, at);
    }
    void popupMenuSetup(const MenuSetup& setup, const QPoint& at) override { m_w.PopupMenuSetup(setup, at); }
    void fillPanelList(const QString& panel, const PanelFill& fill) override
    {
        if (CategoryBars* bars = m_w.m_services.categoryBars)
            bars->FillList(m_w, panel, fill);
    }

    bool littleBarVisible() const override { return m_w.m_layout.at("picContainerLittle").visible; }
    void hideLittleBar() override
    {
        m_w.m_layout.at("picContainerLittle").visible = false;
        m_w.ApplyLayout();
    }

private:
    frmMain& m_w;
};

frmMain::frmMain(const Services& services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_services(services)
{
    Q_ASSERT(m_services.desktop && m_services.messages && m_services.settings && m_services.pinyin);
    setObjectName("frmMain");
    setWindowTitle(Caption());
    setWindowIcon(mainpic::TrayIcon());
    m_skin = mainpic::SkinPicture();
    m_formFont = DesignFont();
    m_panelHost = std::make_unique<PanelHost>(*this);
    // Moves over the window body without a button reset the title-bar pictures.
    setMouseTracking(true);
    createControls();
    ApplyLayout();
}

frmMain::~frmMain()
{
    // No tick of the tracker or the auto-hide while the window is taken apart.
    if (m_tmrQuery)
        m_tmrQuery->stop();
    if (m_tmrPos)
        m_tmrPos->stop();
    m_browse.reset();
    if (m_services.views && m_services.views->littleBar == m_panelHost.get())
        m_services.views->littleBar = nullptr;
    if (m_tray)
        m_tray->setVisible(false);
}

void frmMain::createControls()
{
    createTitleBar();
    createToolbar();
    createTabsAndPanels();
    createLists();
    createCategoryBars();
    createBottomBar();
    createHotKeys();
    createTrayAndTimers();

    // The grips and the bottom bar sit above the panels; the title-bar buttons above all.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_picBottom, m_progress, m_grips[0], m_grips[1], m_grips[2], m_grips[3],
                                         m_lblTitle, m_imgLogo, m_btnXiFu, m_imgMin, m_imgGoUp, m_imgClose, m_chkTop})
        w->raise();
}

void frmMain::createTitleBar()
{
    m_lblTitle = add(new QLabel(this), "lblTitle");
    m_lblTitle->setFont(DesignFont(9, true));
    m_lblTitle->installEventFilter(this);

    m_btnXiFu = add(new JcButton(QStringLiteral("吸附"), this), "btnXiFu");
    m_btnXiFu->setBackColor(0xC0FFC0);
    m_btnXiFu->setForeColor(0x404040);
    m_btnXiFu->setFont(DesignFont());
    connect(m_btnXiFu, &JcButton::clicked, this, &frmMain::btnXiFu_Click);

    m_imgLogo = add(new QLabel(this), "imgLogo");
    m_imgLogo->setPixmap(mainpic::LogoPicture());
    m_imgLogo->setScaledContents(true);
    m_imgLogo->setToolTip(QStringLiteral("双击恢复窗口原始尺寸和位置"));
    m_imgLogo->installEventFilter(this);

    // Hidden until the window collapses to its strip; then it covers the whole window.
    m_picMini = new QLabel(this);
    m_picMini->setObjectName("picMini");
    m_picMini->setPixmap(mainpic::MiniStripPicture());
    m_picMini->hide();

    auto titleImage = [this](const char* name, mainpic::TitleButton which) {
        auto* img = add(new QLabel(this), name);
        img->setPixmap(mainpic::TitleButtonPicture(which, 1));
        img->setCursor(Qt::PointingHandCursor);
        img->setMouseTracking(true);
        img->installEventFilter(this);
        return img;
    };
    m_imgMin = titleImage("imgMin", mainpic::TitleButton::Min);
    m_imgGoUp = titleImage("imgGoUp", mainpic::TitleButton::GoUp);
    m_imgClose = titleImage("imgClose", mainpic::TitleButton::Close);
}

void frmMain::createToolbar()
{
    struct {
        JcButton* frmMain::*member;
        const char* name;
        const char* caption;
        void (frmMain::*handler)();
    } toolbar[] = {
        {&frmMain::m_btnManage, "btnManage", "管理", &frmMain::btnManage_Click},
        {&frmMain::m_btnSet, "btnSet", "设置", &frmMain::btnSet_Click},
        {&frmMain::m_btnRefresh, "btnRefresh", " 刷新", &frmMain::btnRefresh_Click},
        {&frmMain::m_btnAbout, "btnAbout", " 关于", &frmMain::btnAbout_Click},
    };
    for (const auto& t : toolbar) {
        auto* b = add(new JcButton(QString::fromUtf8(t.caption), this), t.name);
        b->setFont(DesignFont());
        b->setBackColor(0xF7E6D5);
        connect(b, &JcButton::clicked, this, t.handler);
        this->*t.member = b;
    }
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
    for (const TabInfo& t : kMainTabs)
        m_tabs->addTab(QString::fromUtf8(t.caption));
    connect(m_tabs, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0)
            TabStrip1_Click(index + 1);
    });
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && QString::number(index + 1) != m_layout.currentTab)
            TabStrip1_Click(index + 1);
    });

    m_chkTop = add(new XPCheckBox(this), "chkTop");
    m_chkTop->setCaption(QStringLiteral("置顶"));
    m_chkTop->setFont(DesignFont());
    m_chkTop->setBackColor(0xF6E5D7);
    m_chkTop->setCursor(Qt::PointingHandCursor);
    connect(m_chkTop, &XPCheckBox::Click, this, &frmMain::chkTop_Click);

    for (int i = 0; i < 6; ++i) {
        auto* panel = add(new QWidget(this), kMainTabs[i].panel);
        panel->setAutoFillBackground(true);
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, QColor(0xFB, 0xFD, 0xFE));
        panel->setPalette(pal);
        m_panels[i] = panel;
    }
}

void frmMain::createLists()
{
    m_tree = add(new QTreeWidget(m_panels[kTreePanel]), "TreeView1");
    m_tree->setHeaderHidden(true);
    m_tree->setFocusPolicy(Qt::ClickFocus);

    // The query panel: its search box first, then the mode buttons.
    QWidget* picQuery = m_panels[kListPanels[0]];
    m_searchBoxes[0] = add(new QLineEdit(picQuery), kSearchBoxes[0]);
    for (int i = 0; i < 5; ++i) {
        auto* b = add(new JcButton(QString::fromUtf8(kModeCaptions[i]), picQuery), kModeButtons[i]);
        b->setFont(DesignFont());
        b->setBackColor(0xFFD1AD);
        m_modeButtons[i] = b;
    }

    for (int i = 0; i < 5; ++i) {
        QWidget* panel = m_panels[kListPanels[i]];
        if (!m_searchBoxes[i])
            m_searchBoxes[i] = add(new QLineEdit(panel), kSearchBoxes[i]);
        m_lists[i] = add(CreateBrowseList(panel, kMainLists[i], kListColumns[i].texts(),
                                          [this](int index) { return imgList(index); }),
                         kMainLists[i]);
        // A width the user drags a column to is the layout's width of that column from then on:
        // only the window's next resize sets columns 1 and 3 again.
        connect(m_lists[i]->header(), &QHeaderView::sectionResized, this, [this, i](int column, int, int size) {
            std::vector<int>& widths = m_layout.columns(kMainLists[i]);
            if (column >= 0 && column < int(widths.size()) && TwipsToPixels(widths[size_t(column)]) != size)
                widths[size_t(column)] = size * kTwipsPerPixel;
        });
    }
}

void frmMain::createCategoryBars()
{
    // The category bars: container, inner button strip and scroll bar; the builders of the
    // browsing panels fill them.
    for (int i = 0; i < 6; ++i) {
        const QString suffix = kBars[i].suffix;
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
        connect(m_barScrolls[i], &VertScroll::Change, this, [this, i, suffix] {
            LayoutControl& strip = m_layout.at("picCtrl" + suffix);
            strip.rect.top =
                BarPanelTop(strip.rect.height, m_layout.at("vScroll" + suffix).rect.height, m_barScrolls[i]->Value());
            m_barStrips[i]->move(m_barStrips[i]->x(), TwipsToPixels(strip.rect.top));
        });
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
        const QString name = kFoldButtons[i];
        connect(b, &XButton::Click, this, [this, name] { FoldButton_Click(name); });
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
    m_lblStatus->installEventFilter(this);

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
        auto* key = add(new RKHotKey(this, m_services.desktop), "K" + QString::number(n));
        key->SetINIFileName("config.ini");
        key->hide();
        connect(key, &RKHotKey::HotKeyPressed, this, [this, n] {
            if (EntrySending* sending = m_services.sending)
                sending->HotKeyPressed(*this, n);
        });
        m_hotKeys.push_back(key);
    }
}

void frmMain::createTrayAndTimers()
{
    m_tray = new trayNotify(this);
    m_tray->setObjectName("trayNotify1");
    m_tray->setIcon(mainpic::TrayIcon());
    connect(m_tray, &trayNotify::DblClick, this, &frmMain::trayNotify1_DblClick);
    connect(m_tray, &trayNotify::MouseDown, this, [this](short& button) { trayNotify1_MouseDown(button); });

    m_tmrQuery = new QTimer(this);
    m_tmrQuery->setObjectName("tmrQuery");
    m_tmrQuery->setInterval(100);
    connect(m_tmrQuery, &QTimer::timeout, this, [this] {
        if (ChatWindowTracker* tracker = m_services.tracker)
            tracker->QueryTick(*this);
    });
    m_tmrPos = new QTimer(this);
    m_tmrPos->setObjectName("tmrPos");
    m_tmrPos->setInterval(300);
    connect(m_tmrPos, &QTimer::timeout, this, [this] {
        if (ScreenEdge* edge = m_services.screenEdge)
            edge->PosTick(*this);
    });
}

BrowseListView* frmMain::List(const QString& objectName) const
{
    for (int i = 0; i < 5; ++i)
        if (objectName == QLatin1String(kMainLists[i]))
            return m_lists[i];
    return nullptr;
}

JcButton* frmMain::Button(const QString& objectName) const
{
    return qobject_cast<JcButton*>(Control(objectName));
}

RKHotKey* frmMain::HotKey(int n) const
{
    return n >= 1 && n <= int(m_hotKeys.size()) ? m_hotKeys[n - 1] : nullptr;
}

void frmMain::DisableHotKeys()
{
    for (RKHotKey* key : m_hotKeys)
        key->SetHotKeyEnabled(false);
}

void frmMain::EnableHotKeys()
{
    for (RKHotKey* key : m_hotKeys)
        key->SetHotKeyEnabled(true);
}

QIcon frmMain::imgList(int index) const
{
    if (index < 1 || index > int(m_imgList.size()))
        return {};
    return m_imgList[index - 1];
}

int frmMain::ScreenWidthTwips()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() * kTwipsPerPixel : 1280 * kTwipsPerPixel;
}

int frmMain::ScreenHeightTwips()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() * kTwipsPerPixel : 800 * kTwipsPerPixel;
}

int frmMain::LeftTwips() const
{
    return x() * kTwipsPerPixel;
}

int frmMain::TopTwips() const
{
    return y() * kTwipsPerPixel;
}

int frmMain::WidthTwips() const
{
    return width() * kTwipsPerPixel;
}

int frmMain::HeightTwips() const
{
    return height() * kTwipsPerPixel;
}

void frmMain::SetGeometryTwips(const TwipRect& r)
{
    const QRect px = PxRect(r);
    // Asked again for a place the window manager has answered with another one: nothing changes.
    if (px != geometry() && px.size() == size() && !m_placement.ShouldMove(px.topLeft(), pos()))
        return;
    m_layout.SetWindowSize(r.width, r.height);
    placeWindow(px);
    ApplyLayout();
    RepaintSkin();
}

void frmMain::placeWindow(const QRect& px)
{
    QRect to = px;
    if (m_placement.ShouldMove(px.topLeft(), pos()))
        m_placement.Asked(px.topLeft());
    else
        to.moveTopLeft(pos());
    setGeometry(to);
}

void frmMain::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    m_placement.Moved(pos());
}

EdgeScreen frmMain::HoldingScreen() const
{
    QList<QRect> screens;
    int primary = 0;
    const QList<QScreen*> all = QGuiApplication::screens();
    for (int i = 0; i < all.size(); ++i) {
        screens << all[i]->geometry();
        if (all[i] == QGuiApplication::primaryScreen())
            primary = i;
    }
    if (screens.isEmpty())
        screens << QRect(0, 0, ScreenWidthTwips() / kTwipsPerPixel, ScreenHeightTwips() / kTwipsPerPixel);
    return ScreenHoldingWindow(frameGeometry(), screens, primary);
}

QPoint frmMain::CursorPos() const
{
    return m_cursorSource ? m_cursorSource->Pos() : QCursor::pos();
}

void frmMain::MoveTwips(int left, int top)
{
    placeWindow(QRect(QPoint(TwipsToPixels(left), TwipsToPixels(top)), size()));
}

void frmMain::ResizeTwips(int width, int height)
{
    m_layout.SetWindowSize(width, height);
    resize(TwipsToPixels(width), TwipsToPixels(height));
    ApplyLayout();
    RepaintSkin();
}

// ---- set-up ----------------------------------------------------------------------------------

void frmMain::Form_Load()
{
    formLoad(false);
}

void frmMain::Start()
{
    formLoad(true);
    show();
}

void frmMain::FinishStartLoads()
{
    // Taken out first: a fill that ends in a tab change must not run the rest twice.
    std::vector<std::function<void()>> loads;
    loads.swap(m_startLoads);
    for (const auto& load : loads)
        load();
}

void frmMain::formLoad(bool deferHidden)
{
    // The program ends only through its own exit (the close of this window with its question,
    // reached also from the tray's exit item): a box or dialog that closes while the docked
    // main window and the bar are hidden must not end it as the last window closed.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    m_tmrQuery->start();
    m_tmrPos->start();
    // Each hot-key control reads its own key combination from [HotKey] as it loads.
    for (RKHotKey* key : m_hotKeys)
        key->LoadSettings();

    ApplyWindowLayout();
    m_lblTitle->setText("Quorvel V" + g_AppVersion);
    m_lblTitle->setStyleSheet("color: #FFFFFF;");
    // The colour key is applied with every repaint of the skin (RepaintSkin).
    SetNoActivateStyle(this);
    g_HotKeyMessageOwner = "1";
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
                                              m_layout.height(), g_MainStartTopSize);
    MoveTwips(start.left, start.top);
    setUpPanels();
    if (g_UserGrade == 0)
        m_btnManage->setEnabled(false);
    m_chkTop->setValue(StartTopValue(g_StartTop));
    if (cfg::StartTop())
        SetTopmost(true);
    m_tooltip->setTopMost(1);

    // The start tab; its panel is shown even when it is the strip's current tab already.
    const int startTab = StartTabFromSetting(g_StartInterface);
    {
        QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(startTab - 1);
    }
    TabStrip1_Click(startTab);

    ApplyFontSize();
    // The resize that comes with the first showing: the columns take the font's widths.
    m_layout.Resize();
    ApplyLayout();

    // The tree's rows that show in the window now; the rest after the first paint.
    if (deferHidden) {
        m_browse->LoadTree(m_tree->height() / std::max(1, m_tree->fontMetrics().height()) + 1);
        m_startLoads.push_back([this] { CompleteTreeFill(m_tree); });
    } else {
        m_browse->LoadTree();
    }
    // A panel's bar and list, and the query list, are filled now when the start tab shows them
    // (or when nothing waits for the first paint), after the first paint otherwise.
    auto load = [&](int tab, std::function<void()> fill) {
        if (deferHidden && tab != startTab)
            m_startLoads.push_back(std::move(fill));
        else
            fill();
    };
    struct {
        const QString* setting;
        const char* bar;
        int tab;
    } startLoads[] = {
        {&g_StartLoadSimple, "Simple", 3},
        {&g_StartLoadFile, "File", 4},
        {&g_StartLoadTools, "Tools", 5},
        {&g_StartLoadPersonal, "Personal", 6},
    };
    for (const auto& s : startLoads) {
        if (!cfg::IsOn(*s.setting))
            continue;
        if (!m_services.categoryBars)
            continue;
        const QString bar = QString::fromLatin1(s.bar);
        load(s.tab, [this, bar] {
            if (CategoryBars* bars = m_services.categoryBars) {
                bars->LoadCategoryBar(*this, bar);
                bars->FillList(*this, bar, PanelFill{});
            }
        });
    }
    if (cfg::StartLoadQuery())
        load(2, [this] { m_browse->btnFull_Click(); });
    DisableTreeToolTips(m_tree);
    setUpHover();
    if (cfg::StartHotKey())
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

// Once, after the lists have their columns and before anything is loaded: the tree and the query
// panel at work, and the main views registered for the patches of other windows.
void frmMain::setUpPanels()
{
    m_browse.reset();
    BrowsePanels::Widgets widgets;
    widgets.tree = m_tree;
    widgets.lvQuery = m_lists[0];
    widgets.txtName = m_searchBoxes[0];
    for (int i = 0; i < 5; ++i)
        widgets.modeButtons[i] = m_modeButtons[i];
    m_browse = std::make_unique<BrowsePanels>(
        widgets, [this](int index) { return imgList(index); }, m_panelHost.get(), m_selection, m_services);
    m_browse->RegisterViews();
    m_browse->RegisterPanelList(BrowseList::Simple, m_lists[1]);
    m_browse->RegisterPanelList(BrowseList::File, m_lists[2]);
    m_browse->RegisterPanelList(BrowseList::Tools, m_lists[3]);
    m_browse->RegisterPanelList(BrowseList::Personal, m_lists[4]);
    if (m_services.views)
        m_services.views->littleBar = m_panelHost.get();
    PanelLists::Widgets panelWidgets;
    for (int i = 0; i < 4; ++i) {
        panelWidgets.lists[size_t(i)] = m_lists[size_t(i) + 1];
        panelWidgets.boxes[size_t(i)] = m_searchBoxes[size_t(i) + 1];
    }
    delete m_panelLists;
    m_panelLists = new PanelLists(panelWidgets, m_panelHost.get(), m_selection, m_services, this);
}

void frmMain::ApplyWindowLayout()
{
    m_layout.ApplyStartSize(ScreenHeightTwips());
    resize(TwipsToPixels(m_layout.width()), TwipsToPixels(m_layout.height()));
    m_imgMin->setPixmap(mainpic::TitleButtonPicture(mainpic::TitleButton::Min, 1));
    m_imgGoUp->setPixmap(mainpic::TitleButtonPicture(mainpic::TitleButton::GoUp, 1));
    m_imgClose->setPixmap(mainpic::TitleButtonPicture(mainpic::TitleButton::Close, 1));
    ApplyLayout();
    RepaintSkin();
    g_MainShown = "1";
}

void frmMain::ApplyFontSize()
{
    const FontSizeRow row = FontSizeFor(g_MainFontSize);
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

// ---- geometry --------------------------------------------------------------------------------

void frmMain::ApplyLayout()
{
    for (const auto& [name, c] : m_layout.controls()) {
        QWidget* w = m_controls.value(name);
        if (!w)
            continue;
        QRect r = PxRect(c.rect);
        if (name == "TabStrip1")
            r.setHeight(TwipsToPixels(1260 - 945));  // the strip's tab row; the panels cover the rest
        w->setGeometry(r);
        w->setVisible(c.visible);
        if (auto* b = qobject_cast<XButton*>(w)) {
            if (b->Caption() != c.caption) {
                b->setCaption(c.caption);
                b->SetButton();
            }
        } else if (auto* jb = qobject_cast<JcButton*>(w)) {
            if (c.backColor >= 0)
                jb->setBackColor(uint32_t(c.backColor));
        }
    }
    for (int l = 0; l < 5; ++l) {
        BrowseListView* list = m_lists[l];
        const std::vector<int>& widths = m_layout.columns(kMainLists[l]);
        for (int i = 0; i < list->header()->count() && i < int(widths.size()); ++i)
            list->header()->resizeSection(i, TwipsToPixels(widths[i]));
    }
    for (XButton* b : m_foldButtons)
        b->raise();
}

void frmMain::RepaintSkin()
{
    if (g_MainCollapsed) {
        // The strip shows picMini's picture only, over the whole window.
        clearMask();
        m_picMini->setGeometry(rect());
        update();
        return;
    }
    const int W = m_layout.width();
    const int H = m_layout.height();
    QPixmap bg(TwipsToPixels(W), TwipsToPixels(H));
    bg.fill(mainpic::MainBackColor());
    QPainter p(&bg);
    const int PW = m_skin.width() * kTwipsPerPixel;
    const int PH = m_skin.height() * kTwipsPerPixel;
    for (const SkinPiece& piece : MainSkinPieces(W, H, PW, PH)) {
        const QRect dest = PxRect(piece.dest);
        const QRect src = PxRect(piece.src);
        if (dest.width() > 0 && dest.height() > 0)
            p.drawPixmap(dest, m_skin, src);
    }
    p.end();
    m_background = bg;
    // The colour key: every magenta pixel of the painted frame is cut out of the window.
    setMask(bg.createMaskFromColor(mainpic::ColorKey(), Qt::MaskInColor));
    update();
}

void frmMain::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    const int W = width() * kTwipsPerPixel;
    const int H = height() * kTwipsPerPixel;
    if (TwipsToPixels(m_layout.width()) != width() || TwipsToPixels(m_layout.height()) != height())
        m_layout.SetWindowSize(W, H);
    ApplyLayout();
    RepaintSkin();
}

void frmMain::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_background.isNull())
        p.drawPixmap(0, 0, m_background);
    // The window is on screen: what the start left for later follows once this paint is done.
    if (!m_startLoads.empty() && !m_startLoadsQueued) {
        m_startLoadsQueued = true;
        QTimer::singleShot(0, this, [this] { FinishStartLoads(); });
    }
}

// ---- always on top ---------------------------------------------------------------------------

bool frmMain::TopTicked() const
{
    return m_chkTop->Value() == 1;
}

void frmMain::SetTopmost(bool on)
{
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) {
        if (on && isVisible())
            raise();
        return;
    }
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown)
        show();
}

void frmMain::chkTop_Click()
{
    SetTopmost(m_chkTop->Value() != 0);
}

void frmMain::Form_Click()
{
    if (TopTicked())
        SetTopmost(true);
}

void frmMain::mousePressEvent(QMouseEvent* e)
{
    QWidget::mousePressEvent(e);
    // The window body itself (not a panel whose press came up to the window) starts a drag.
    // (A press on lblTitle or lblStatus comes up here too; the label's own handler took it.)
    m_dragArmed = childAt(e->position().toPoint()) == nullptr;
    if (m_dragArmed)
        startDrag(e->globalPosition().toPoint());
    Form_Click();
}

void frmMain::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_services.sending) {
        m_services.sending->EnterPressed(*this);
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void frmMain::mouseMoveEvent(QMouseEvent* e)
{
    QWidget::mouseMoveEvent(e);
    if (e->buttons() != Qt::NoButton) {
        if (m_dragArmed)
            dragTo(int(e->buttons()), e->globalPosition().toPoint());
        return;
    }
    if (childAt(e->position().toPoint()) == nullptr) {
        m_titleButtons.BodyMove();
        showTitleButtonLooks();
    }
}

bool frmMain::eventFilter(QObject* watched, QEvent* e)
{
    if (titleButtonEvent(watched, e) || gripEvent(watched, e) || dragEvent(watched, e))
        return true;
    if (watched == m_imgLogo && e->type() == QEvent::MouseButtonDblClick) {
        imgLogo_DblClick();
        return true;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        auto* w = qobject_cast<QWidget*>(watched);
        auto* me = static_cast<QMouseEvent*>(e);
        if (w && w->rect().contains(me->position().toPoint())) {
            if (watched == m_imgClose && me->button() == Qt::LeftButton) {
                close();
                return true;
            }
            if (watched == m_imgMin && me->button() == Qt::LeftButton) {
                imgMin_Click();
                return true;
            }
            if (watched == m_imgGoUp && me->button() == Qt::LeftButton) {
                imgGoUp_Click();
                return true;
            }
            if (watched == m_lblTitle)
                Form_Click();
        }
    }
    return QWidget::eventFilter(watched, e);
}

bool frmMain::lvQuery_HeaderEvent(int event, int column)
{
    return QueryHeaderAnswer(event, column);
}

bool frmMain::lvSimple_HeaderEvent(int event, int column)
{
    return SimpleHeaderAnswer(event, column);
}

bool frmMain::lvTools_HeaderEvent(int event, int column)
{
    return ToolsHeaderAnswer(event, column);
}

void frmMain::setUpHover()
{
    PointerHover::Views v;
    v.tree = m_tree;
    for (int i = 0; i < 5; ++i)
        v.lists[size_t(i)] = m_lists[size_t(i)];
    for (int i = 0; i < 6; ++i) {
        v.panels[size_t(i)] = m_barStrips[size_t(i)];
        v.scrolls[size_t(i)] = m_barScrolls[size_t(i)];
    }
    PointerHover::Host h;
    h.wheel = m_services.wheel;
    h.tracker = m_services.tracker;
    h.tooltip = m_tooltip;
    h.window = this;
    h.formFont = [this] { return m_formFont; };
    h.popup = [this](const MenuSetup& setup, const QPoint& at) { PopupMenuSetup(setup, at); };
    m_hover = new PointerHover(v, h, this);
}

void frmMain::PopupMenuSetup(const MenuSetup& setup, const QPoint& at)
{
    // The category windows opened from the big and small bars' menus take their category from the
    // bars: their commands name that source themselves.
    if (MainMenus* menus = m_services.menus) {
        menus->Apply(setup);
        menus->Popup(*this, setup.menu, at);
    }
}

// ---- tabs and fold buttons ------------------------------------------------------------------

void frmMain::TabStrip1_Click(int k)
{
    FinishStartLoads();
    m_layout.SelectTab(k);
    if (m_tabs->currentIndex() != k - 1) {
        QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(k - 1);
    }
    ApplyLayout();
}

void frmMain::FoldButton_Click(const QString& objectName)
{
    m_layout.ClickFoldButton(objectName);
    ApplyLayout();
}

// ---- toolbar and tray icon -------------------------------------------------------------------

void frmMain::btnManage_Click()
{
    m_tmrPos->stop();
    if (MainMenus* menus = m_services.menus)
        menus->Popup(*this, "mnuManage", m_btnManage->mapToGlobal(QPoint(0, m_btnManage->height())));
    m_tmrPos->start();
}

void frmMain::btnAbout_Click()
{
    m_tmrPos->stop();
    if (MainMenus* menus = m_services.menus) {
        if (g_UserGrade == 0) {
            // The full import writes shared material, as restore does.
            for (const char* item : {"mnuAboutBackup", "mnuAboutRestore", "mnuAboutCompact", "mnuAboutImport"})
                menus->SetItemEnabled(item, false);
        }
        menus->Popup(*this, "mnuAbout", QCursor::pos());
    }
    m_tmrPos->start();
}

void frmMain::btnSet_Click()
{
    SettingsWindows* windows = m_services.settingsWindows;
    if (!windows || windows->SettingsVisible())
        return;
    windows->ShowSettings(*this);
}

void frmMain::btnRefresh_Click()
{
    FinishStartLoads();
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
    struct {
        const char* tab;
        const QString* startSetting;
        const char* container;
        const char* bar;
        bool* built;
    } rows[] = {
        {"3", &g_StartLoadSimple, "picContainerSimple", "Simple", &m_SimpleBarBuilt},
        {"4", &g_StartLoadFile, "picContainerFile", "File", &m_FileBarBuilt},
        {"5", &g_StartLoadTools, "picContainerTools", "Tools", &m_ToolsBarBuilt},
        {"6", &g_StartLoadPersonal, "picContainerPersonal", "Personal", &m_PersonalBarBuilt},
    };
    for (const auto& r : rows) {
        if (tab != r.tab)
            continue;
        const bool containerVisible = m_layout.at(r.container).visible;
        if (cfg::IsOn(*r.startSetting) || *r.built) {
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

void frmMain::trayNotify1_DblClick()
{
    const QString modeAtEntry = g_DockMode;
    JcButton* xiFu = m_btnXiFu;
    if (!isVisible()) {
        show();
        if (xiFu->Caption() == QStringLiteral("悬停")) {
            xiFu->setCaption(QStringLiteral("吸附"));
            g_DockMode = "0";
            m_chkTop->setEnabled(true);
        }
    }
    const int screenW = ScreenWidthTwips();
    if (modeAtEntry != QLatin1String("1")) {
        auto unCollapse = [this] { RestoreFromStrip(); };
        if (TopTwips() < 0)
            MoveTwips(LeftTwips(), MainStartTop(ScreenHeightTwips(), m_layout.height(), g_MainStartTopSize));
        if (LeftTwips() < 0) {
            MoveTwips(80, TopTwips());
            unCollapse();
        }
        if (LeftTwips() + width() * kTwipsPerPixel >= screenW) {
            MoveTwips(screenW - width() * kTwipsPerPixel - 80, TopTwips());
            unCollapse();
        }
        m_tmrPos->start();
    } else {
        ResizeTwips(g_StartMainWidth, g_StartMainHeight);
        const TwipPoint start =
            MainStartPosition(screenW, ScreenHeightTwips(), m_layout.width(), m_layout.height(), g_MainStartTopSize);
        MoveTwips(start.left, start.top);
    }
}

void frmMain::trayNotify1_MouseDown(int button)
{
    if (button != 2 || g_SetWindowOpen)
        return;
    // Brought to the foreground and activated, so that the tray menu closes when the user
    // clicks elsewhere; the no-activate style comes back when the window loses the activation.
    raise();
    ActivateForTyping(this, nullptr);
    if (MainMenus* menus = m_services.menus)
        menus->Popup(*this, "mnuTray", QCursor::pos());
}

// ---- exit ------------------------------------------------------------------------------------

void frmMain::closeEvent(QCloseEvent* e)
{
    if (m_unloading) {
        e->accept();
        return;
    }
    m_imgClose->setCursor(Qt::ArrowCursor);
    g_ConfirmTitle = QStringLiteral("Quorvel");
    MainExitSteps steps;
    if (WheelHook* wheel = m_services.wheel)
        steps.removeWheelHook = [wheel] { wheel->Remove(); };
    steps.hideTrayIcon = [this] { m_tray->setVisible(false); };
    if (ListHeaderHooks* headers = m_services.listHeaders)
        steps.unhookListHeaders = [this, headers] { headers->Unhook(*this); };
    steps.releasePinyin = [this] { m_services.pinyin->Unload(); };
    steps.unloadAllForms = [this] {
        m_unloading = true;
        UnloadAllForms();
        QCoreApplication::quit();
    };
    // A window collapsed to its strip stores the size it is restored to, not the strip's.
    const int exitWidth = g_MainCollapsed ? g_StartMainWidth : WidthTwips();
    const int exitHeight = g_MainCollapsed ? g_StartMainHeight : HeightTwips();
    if (!m_exit.Run(exitWidth, exitHeight, steps, *m_services.messages, *m_services.settings)) {
        m_imgClose->setCursor(Qt::PointingHandCursor);
        if (TopTicked())
            SetTopmost(true);
        e->ignore();
        return;
    }
    e->accept();
}

// ---- drag ------------------------------------------------------------------------------------

// The drag works from the pointer positions the events carry: a move is placed by where the
// pointer was when it moved, however late the event is handled.
void frmMain::startDrag(QPoint globalPx)
{
    m_drag.Press(globalPx, pos());
}

void frmMain::dragTo(int buttons, QPoint globalPx)
{
    if (const std::optional<QPoint> to = m_drag.Move(buttons, globalPx))
        placeWindow(QRect(*to, size()));
}

bool frmMain::dragEvent(QObject* watched, QEvent* e)
{
    if (watched != m_lblTitle && watched != m_lblStatus)
        return false;
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseMove)
        return false;
    auto* me = static_cast<QMouseEvent*>(e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        startDrag(me->globalPosition().toPoint());
        return false;  // the press still reaches the window (Form_Click)
    case QEvent::MouseMove:
        if (me->buttons() != Qt::NoButton)
            dragTo(int(me->buttons()), me->globalPosition().toPoint());
        return true;  // a move over the labels leaves the title-bar pictures alone
    default: return false;
    }
}

// ---- resize grips ----------------------------------------------------------------------------

bool frmMain::gripEvent(QObject* watched, QEvent* e)
{
    int index = -1;
    for (int i = 0; i < 4; ++i)
        if (watched == m_grips[i])
            index = i;
    if (index < 0)
        return false;
    const Grip g = Grip(index);
    switch (e->type()) {
    // A press within the double-click time of a click on the grip arrives as a double-click.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: Grip_MouseDown(g); return true;
    case QEvent::MouseMove: Grip_MouseMove(g); return true;
    case QEvent::MouseButtonRelease:
        // Any button's release ends the resize; with another button still held the grip keeps
        // the pointer (the grab) until the last one goes.
        Grip_MouseUp(g);
        return true;
    default: return false;
    }
}

void frmMain::Grip_MouseDown(Grip g)
{
    m_gripState.Press(g, CursorPos());
    m_tmrPos->stop();
}

void frmMain::Grip_MouseMove(Grip g)
{
    const TwipRect window{LeftTwips(), TopTwips(), WidthTwips(), HeightTwips()};
    const GripChange c = m_gripState.Step(g, CursorPos(), window, ScreenHeightTwips());
    if (c.empty())
        return;
    TwipRect r = window;
    if (c.left)
        r.left = *c.left;
    if (c.width)
        r.width = *c.width;
    if (c.height)
        r.height = *c.height;
    SetGeometryTwips(r);
}

void frmMain::Grip_MouseUp(Grip g)
{
    if (m_gripState.Tag(g).isEmpty())
        return;
    const bool rebuild = m_gripState.Release(g);
    m_tmrPos->start();
    if (rebuild) {
        RebuildVisibleBars();
        m_gripState.RebuildDone();
    }
}

void frmMain::RebuildVisibleBars()
{
    CategoryBars* bars = m_services.categoryBars;
    if (!bars)
        return;
    for (const char* bar : {"Big", "Simple", "File", "Tools", "Personal"}) {
        if (m_layout.at(QStringLiteral("picContainer") + bar).visible)
            bars->LoadCategoryBar(*this, bar);
    }
}

// ---- modes -----------------------------------------------------------------------------------

ModeControls frmMain::modeControls() const
{
    return {m_btnXiFu->Caption(), m_chkTop->Value(), m_chkTop->isEnabled(), m_tmrPos->isActive()};
}

void frmMain::applyModeControls(const ModeControls& c)
{
    if (c.tmrPosRunning)
        m_tmrPos->start();
    else
        m_tmrPos->stop();
    m_btnXiFu->setCaption(c.xiFuCaption);
    if (m_chkTop->Value() != c.chkTopValue)
        m_chkTop->setValue(c.chkTopValue);  // raises no Click
    m_chkTop->setEnabled(c.chkTopEnabled);
}

void frmMain::SetDockedMode()
{
    ModeControls c = modeControls();
    const bool makeTopmost = ::SetDockedMode(c);
    applyModeControls(c);
    if (makeTopmost)
        SetTopmost(true);
}

void frmMain::SetFloatingMode()
{
    ModeControls c = modeControls();
    ::SetFloatingMode(c);
    applyModeControls(c);
}

void frmMain::ShowFromTray()
{
    const bool wasDocked = g_DockMode == QLatin1String("1");
    show();
    if (m_btnXiFu->Caption() == FloatCaption()) {
        m_btnXiFu->setCaption(DockCaption());
        g_DockMode = QStringLiteral("0");
        m_chkTop->setEnabled(true);
    }
    const TrayShowState s =
        TrayShowPlacement(wasDocked, {LeftTwips(), TopTwips(), WidthTwips(), HeightTwips()}, g_MainCollapsed,
                          ScreenWidthTwips(),
                          {g_MainStartTopSize, g_StartMainWidth, g_StartMainHeight, g_LeftAndRightHideMini == "1"});
    g_MainCollapsed = s.collapsed;
    SetGeometryTwips(s.rect);
    if (s.startTmrPos)
        m_tmrPos->start();
}

void frmMain::btnXiFu_Click()
{
    if (m_btnXiFu->Caption() == DockCaption()) {
        SetDockedMode();
        return;
    }
    SetFloatingMode();
    SetGeometryTwips(FloatPlacement(ScreenWidthTwips(), ScreenHeightTwips(), g_StartMainWidth, g_StartMainHeight,
                                    g_MainStartTopSize));
}

void frmMain::imgLogo_DblClick()
{
    g_SubWindowOpen = true;
    g_BarRelayout = true;
    g_KeepLittleSelection = "1";
    SetGeometryTwips(LogoResetPlacement(ScreenWidthTwips(), ScreenHeightTwips(), g_MainStartTopSize));
    if (m_btnXiFu->Caption() == FloatCaption())
        SetFloatingMode();
    RebuildVisibleBars();
    g_SubWindowOpen = false;
}

// ---- title-bar buttons -----------------------------------------------------------------------

void frmMain::showTitleButtonLooks()
{
    const std::pair<QLabel*, mainpic::TitleButton> images[] = {
        {m_imgMin, mainpic::TitleButton::Min},
        {m_imgGoUp, mainpic::TitleButton::GoUp},
        {m_imgClose, mainpic::TitleButton::Close},
    };
    for (int i = 0; i < 3; ++i) {
        const int look = m_titleButtons.Look(TitleButtons::Button(i));
        QLabel* img = images[i].first;
        if (img->property("look").toInt() != look) {
            img->setPixmap(mainpic::TitleButtonPicture(images[i].second, look));
            img->setProperty("look", look);
        }
    }
}

bool frmMain::titleButtonEvent(QObject* watched, QEvent* e)
{
    TitleButtons::Button b;
    if (watched == m_imgMin)
        b = TitleButtons::Min;
    else if (watched == m_imgGoUp)
        b = TitleButtons::GoUp;
    else if (watched == m_imgClose)
        b = TitleButtons::Close;
    else
        return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress: m_titleButtons.Down(b); break;
    case QEvent::MouseMove: m_titleButtons.Move(b); break;
    case QEvent::MouseButtonRelease: m_titleButtons.Up(b); break;
    default: return false;
    }
    showTitleButtonLooks();
    // The press is the button's own; the release goes on to the clicks.
    return e->type() != QEvent::MouseButtonRelease;
}

void frmMain::imgMin_Click()
{
    if (g_DockMode != QLatin1String("1")) {
        // Without a notification area no tray icon could bring a hidden window back.
        if (m_services.desktop->TrayAvailable())
            hide();
        else
            showMinimized();
    }
    m_tmrPos->stop();
    m_posStoppedByMin = true;
}

// The auto-hide that imgMin stopped runs again once the window is back, however it came back:
// the tray, its menu, the task bar or the window manager.
void frmMain::restartPosAfterMin()
{
    if (!m_posStoppedByMin || !isVisible() || isMinimized())
        return;
    m_posStoppedByMin = false;
    m_tmrPos->start();
}

void frmMain::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    restartPosAfterMin();
}

void frmMain::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange)
        restartPosAfterMin();
}

void frmMain::imgGoUp_Click()
{
    if (g_DockMode == QLatin1String("1"))
        return;
    MoveTwips(LeftTwips(), HoldingScreen().topTwips() + 60 - HeightTwips());
}

// ---- collapse to the strip -------------------------------------------------------------------

void frmMain::CollapseToStrip(Collapse where)
{
    if (where == Collapse::None)
        return;
    g_MainCollapsed = true;
    const QPixmap strip = mainpic::MiniStripPicture();
    const int W = WidthTwips();
    QPixmap pm(TwipsToPixels(W), TwipsToPixels(900));
    pm.fill(mainpic::MainBackColor());
    if (where == Collapse::Left) {
        QPainter p(&pm);
        for (const SkinPiece& piece : CollapsedLeftPieces(W, strip.width() * kTwipsPerPixel)) {
            const QRect dest = PxRect(piece.dest);
            if (dest.width() > 0 && dest.height() > 0)
                p.drawPixmap(dest, strip, PxRect(piece.src));
        }
    } else {
        QPainter p(&pm);
        p.drawPixmap(0, 0, strip);
    }
    m_picMini->setPixmap(pm);
    m_picMini->setGeometry(0, 0, pm.width(), pm.height());
    m_picMini->show();
    m_picMini->raise();
    ResizeTwips(W, 900);
}

void frmMain::RestoreFromStrip()
{
    if (!cfg::LeftAndRightHideMini() || !g_MainCollapsed)
        return;
    const int width = g_StartMainWidth;
    const int height = g_StartMainHeight;
    g_MainCollapsed = false;
    m_picMini->hide();
    ResizeTwips(width, HeightTwips());
    ResizeTwips(width, height);
}
