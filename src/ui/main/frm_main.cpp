#include "ui/main/frm_main.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include "app/globals.h"
#include "app/paths.h"
#include "app/twips.h"
#include "controls/cls_tooltip.h"
#include "controls/tray_notify.h"
#include "controls/vert_scroll.h"
#include "controls/xbutton.h"
#include "controls/xp_check_box.h"
#include "data/pylib.h"
#include "settings/rk_hotkey.h"
#include "ui/common/message_boxes.h"
#include "ui/common/window_utils.h"
#include "ui/main/jc_button.h"
#include "ui/main/main_pictures.h"
#include "ui/main/main_plugins.h"

namespace {

// A layout rectangle in pixels.
QRect PxRect(const TwipRect& r)
{
    return TwipsRectToPixels(QRect(r.left, r.top, r.width, r.height));
}

const char* const kFoldButtons[] = {"cmdQueryHide", "cmdSimpleHide", "cmdFileHide", "cmdToolsHide", "cmdPersonalHide"};

struct ListColumns {
    const char* list;
    std::vector<const char*> headers;
};
const ListColumns kListColumns[] = {
    {"lvQuery", {"", "编号", "标题", "描述", "标记", "网址"}},
    {"lvSimple", {"", "编号", "内容"}},
    {"lvFile", {"", "编号", "名称", "扩展名"}},
    {"lvTools", {"", "编号", "名称", "路径"}},
    {"lvPersonal", {"", "编号", "标题", "描述"}},
};

// The toolbar font: the design's 9-point text, whatever MainFontSize says.
QFont DesignFont(int points = 9, bool bold = false)
{
    QFont f = QApplication::font();
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

void StyleList(QTreeWidget* list)
{
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAlternatingRowColors(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setFocusPolicy(Qt::ClickFocus);
    list->header()->setStretchLastSection(false);
    list->header()->setMinimumSectionSize(0);
    list->header()->setSectionsMovable(false);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

} // namespace

template <class T>
T* frmMain::add(T* widget, const QString& name)
{
    widget->setObjectName(name);
    m_controls.insert(name, widget);
    return widget;
}

frmMain::frmMain(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName("frmMain");
    setWindowTitle(Caption());
    setWindowIcon(mainpic::TrayIcon());
    m_skin = mainpic::SkinPicture();
    m_formFont = DesignFont();
    createControls();
    ApplyLayout();
}

frmMain::~frmMain()
{
    qvui::SetMainWindowTopCheck({});
    if (m_tray)
        m_tray->setVisible(false);
}

void frmMain::createControls()
{
    auto* lblTitle = add(new QLabel(this), "lblTitle");
    lblTitle->setFont(DesignFont(9, true));
    lblTitle->installEventFilter(this);

    auto* btnXiFu = add(new JcButton(QStringLiteral("吸附"), this), "btnXiFu");
    btnXiFu->setBackColor(0xC0FFC0);
    btnXiFu->setForeColor(0x404040);
    btnXiFu->setFont(DesignFont());

    auto titleImage = [this](const char* name, mainpic::TitleButton which) {
        auto* img = add(new QLabel(this), name);
        img->setPixmap(mainpic::TitleButtonPicture(which, 1));
        img->setCursor(Qt::PointingHandCursor);
        img->installEventFilter(this);
        return img;
    };
    titleImage("imgMin", mainpic::TitleButton::Min);
    titleImage("imgGoUp", mainpic::TitleButton::GoUp);
    m_imgClose = titleImage("imgClose", mainpic::TitleButton::Close);

    struct {
        const char* name;
        const char* caption;
        void (frmMain::*handler)();
    } toolbar[] = {
        {"btnManage", "管理", &frmMain::btnManage_Click},
        {"btnSet", "设置", &frmMain::btnSet_Click},
        {"btnRefresh", " 刷新", &frmMain::btnRefresh_Click},
        {"btnAbout", " 关于", &frmMain::btnAbout_Click},
    };
    for (const auto& t : toolbar) {
        auto* b = add(new JcButton(QString::fromUtf8(t.caption), this), t.name);
        b->setFont(DesignFont());
        b->setBackColor(0xF7E6D5);
        connect(b, &JcButton::clicked, this, t.handler);
    }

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

    for (const TabInfo& t : kMainTabs) {
        auto* panel = add(new QWidget(this), t.panel);
        panel->setAutoFillBackground(true);
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, QColor(0xFB, 0xFD, 0xFE));
        panel->setPalette(pal);
    }
    auto panel = [this](const char* name) { return Control(name); };

    m_tree = add(new QTreeWidget(panel("picTree")), "TreeView1");
    m_tree->setHeaderHidden(true);
    m_tree->setFocusPolicy(Qt::ClickFocus);

    add(new QLineEdit(panel("picQuery")), "txtName");
    struct {
        const char* name;
        const char* caption;
    } filters[] = {{"btnFull", "全部"}, {"btnCommon", "常用"}, {"btnWKnowledge", "知识库"},
                   {"btnAffairs", "公司事务"}, {"btnExpress", "快递"}};
    for (const auto& f : filters) {
        auto* b = add(new JcButton(QString::fromUtf8(f.caption), panel("picQuery")), f.name);
        b->setFont(DesignFont());
        b->setBackColor(0xFFD1AD);
    }

    struct {
        const char* panel;
        const char* search;
        const char* list;
    } lists[] = {{"picQuery", "txtName", "lvQuery"}, {"picSimple", "txtSimple", "lvSimple"},
                 {"picFile", "txtFile", "lvFile"},      {"picTools", "txtTools", "lvTools"},
                 {"picPersonal", "txtPersonal", "lvPersonal"}};
    for (const auto& l : lists) {
        if (!Control(l.search))
            add(new QLineEdit(panel(l.panel)), l.search);
        StyleList(add(new QTreeWidget(panel(l.panel)), l.list));
    }

    // The category bars: container, inner button strip and scroll bar; the builders of the
    // browsing panels fill them.
    struct {
        const char* suffix;
        const char* panel;
    } bars[] = {{"Big", "picQuery"},   {"Little", "picQuery"}, {"Simple", "picSimple"},
                {"File", "picFile"}, {"Tools", "picTools"},   {"Personal", "picPersonal"}};
    for (const auto& b : bars) {
        auto* c = add(new QWidget(panel(b.panel)), QString("picContainer") + b.suffix);
        c->setAutoFillBackground(true);
        QPalette pal = c->palette();
        pal.setColor(QPalette::Window, QColor(246, 246, 246));
        c->setPalette(pal);
        auto* strip = add(new QWidget(c), QString("picCtrl") + b.suffix);
        strip->setAutoFillBackground(true);
        strip->setPalette(pal);
        add(new VertScroll(c), QString("vScroll") + b.suffix);
    }

    const char* foldPanels[] = {"picQuery", "picSimple", "picFile", "picTools", "picPersonal"};
    for (int i = 0; i < 5; ++i) {
        auto* b = add(new XButton(panel(foldPanels[i])), kFoldButtons[i]);
        b->setFont(DesignFont(7));
        b->setBackColor(0xE3B28D);
        b->setMouseOnColor(0xF0C8A8);
        b->setMouseDownColor(0xC89060);
        b->setStyle3DColor1(0xE3B28D);
        b->setForeColor(0xFFFFFF);
        b->setCaption(QStringLiteral("▼"));
        const QString name = kFoldButtons[i];
        connect(b, &XButton::Click, this, [this, name] { FoldButton_Click(name); });
    }

    auto* progress = add(new QProgressBar(this), "ProgressBar1");
    progress->setTextVisible(false);

    auto* bottom = add(new QWidget(this), "picBottom");
    auto* status = add(new QLabel(bottom), "lblStatus");
    status->setFont(DesignFont());
    status->setStyleSheet("color: #FFFFFF;");

    struct {
        const char* name;
        Qt::CursorShape cursor;
    } grips[] = {{"imgLeft", Qt::SizeHorCursor}, {"imgRight", Qt::SizeHorCursor},
                 {"imgBottom", Qt::SizeVerCursor}, {"imgJiao", Qt::SizeFDiagCursor}};
    for (const auto& g : grips) {
        auto* grip = add(new QLabel(this), g.name);
        grip->setCursor(g.cursor);
    }

    // The twelve hot-key controls: hidden, each owns one system-wide hot key.
    for (int n = 1; n <= 12; ++n) {
        auto* key = add(new RKHotKey(this), "K" + QString::number(n));
        key->SetINIFileName("config.ini");
        key->hide();
        connect(key, &RKHotKey::HotKeyPressed, this, [this, n] {
            if (MainPlugins().hooks.hotKeyPressed)
                MainPlugins().hooks.hotKeyPressed(*this, n);
        });
        m_hotKeys.push_back(key);
    }

    m_tray = new trayNotify(this);
    m_tray->setObjectName("trayNotify1");
    m_tray->setIcon(mainpic::TrayIcon());
    connect(m_tray, &trayNotify::DblClick, this, &frmMain::trayNotify1_DblClick);
    connect(m_tray, &trayNotify::MouseDown, this, [this](short& button) { trayNotify1_MouseDown(button); });

    m_tmrQuery = new QTimer(this);
    m_tmrQuery->setObjectName("tmrQuery");
    m_tmrQuery->setInterval(100);
    connect(m_tmrQuery, &QTimer::timeout, this, [this] {
        if (MainPlugins().timers.queryTick)
            MainPlugins().timers.queryTick(*this);
    });
    m_tmrPos = new QTimer(this);
    m_tmrPos->setObjectName("tmrPos");
    m_tmrPos->setInterval(300);
    connect(m_tmrPos, &QTimer::timeout, this, [this] {
        if (MainPlugins().timers.posTick)
            MainPlugins().timers.posTick(*this);
    });

    // The grips and the bottom bar sit above the panels; the title-bar buttons above all.
    for (const char* name : {"picBottom", "ProgressBar1", "imgLeft", "imgRight", "imgBottom", "imgJiao",
                             "lblTitle", "btnXiFu", "imgMin", "imgGoUp", "imgClose", "chkTop"})
        Control(name)->raise();
}

void frmMain::createColumns()
{
    for (const ListColumns& lc : kListColumns) {
        QTreeWidget* list = List(lc.list);
        QStringList headers;
        for (const char* h : lc.headers)
            headers << QString::fromUtf8(h);
        list->setColumnCount(headers.size());
        list->setHeaderLabels(headers);
    }
}

QTreeWidget* frmMain::List(const QString& objectName) const
{
    return qobject_cast<QTreeWidget*>(Control(objectName));
}

JcButton* frmMain::Button(const QString& objectName) const
{
    return qobject_cast<JcButton*>(Control(objectName));
}

RKHotKey* frmMain::HotKey(int n) const
{
    return n >= 1 && n <= int(m_hotKeys.size()) ? m_hotKeys[n - 1] : nullptr;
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

void frmMain::MoveTwips(int left, int top)
{
    move(TwipsToPixels(left), TwipsToPixels(top));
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
    m_tmrQuery->start();
    m_tmrPos->start();
    // Each hot-key control reads its own key combination from [HotKey] as it loads.
    for (RKHotKey* key : m_hotKeys)
        key->LoadSettings();

    ApplyWindowLayout();
    auto* lblTitle = static_cast<QLabel*>(Control("lblTitle"));
    lblTitle->setText("Quorvel V" + g_AppVersion);
    lblTitle->setStyleSheet("color: #FFFFFF;");
    // The colour key is applied with every repaint of the skin (RepaintSkin).
    SetNoActivateStyle(this);
    g_HotKeyMessageOwner = "1";
    // The message and confirmation boxes follow the always-on-top box.
    qvui::SetMainWindowTopCheck([this] { return TopTicked(); });
    m_tooltip = new clsTooltip(this);
    m_tooltip->setStyle(1);
    auto& plugins = MainPlugins();
    if (plugins.hooks.setWheelTarget)
        plugins.hooks.setWheelTarget(*this);
    m_tray->setVisible(true);
    if (plugins.hooks.hookListHeaders)
        plugins.hooks.hookListHeaders(*this);
    MoveTwips(ScreenWidthTwips() - g_StartMainWidth - 80, g_MainStartTopSize);
    createColumns();
    if (plugins.panels.setUp)
        plugins.panels.setUp(*this);
    if (g_UserGrade == 0)
        Control("btnManage")->setEnabled(false);
    m_chkTop->setValue(StartTopValue(g_StartTop));
    if (g_StartTop == QLatin1String("1"))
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

    if (plugins.panels.loadTree)
        plugins.panels.loadTree(*this);
    struct {
        const QString* setting;
        const char* bar;
        const char* statement;
    } startLoads[] = {
        {&g_StartLoadSimple, "Simple", "select * from simple"},
        {&g_StartLoadFile, "File", "select * from file"},
        {&g_StartLoadTools, "Tools", "select * from tools"},
        {&g_StartLoadPersonal, "Personal", "select * from personal"},
    };
    for (const auto& s : startLoads) {
        if (*s.setting != QLatin1String("1"))
            continue;
        if (plugins.panels.loadCategoryBar)
            plugins.panels.loadCategoryBar(*this, s.bar);
        if (plugins.panels.fillList)
            plugins.panels.fillList(*this, s.bar, s.statement);
    }
    if (g_StartLoadQuery == QLatin1String("1") && plugins.panels.runFullQuery)
        plugins.panels.runFullQuery(*this);
    DisableTreeToolTips(m_tree);
    if (g_StartHotKey == QLatin1String("1")) {
        for (RKHotKey* key : m_hotKeys)
            key->SetHotKeyEnabled(true);
    }

    delete g_PYLib;
    g_PYLib = new clsPYLib;
    // The table ships next to the executable; a program folder named with --folder may not
    // hold a copy of its own.
    QString pylib = JoinProgramPath(ProgramFolder(), "pylib.dll");
    const QString shipped = JoinProgramPath(QCoreApplication::applicationDirPath(), "pylib.dll");
    if (!QFileInfo::exists(pylib) && QFileInfo::exists(shipped))
        pylib = shipped;
    g_PYLib->LoadLibFile(pylib);

    if (plugins.windows.checkForUpdate)
        plugins.windows.checkForUpdate();
}

void frmMain::ApplyWindowLayout()
{
    m_layout.ApplyStartSize(ScreenHeightTwips());
    resize(TwipsToPixels(m_layout.width()), TwipsToPixels(m_layout.height()));
    static_cast<QLabel*>(Control("imgMin"))->setPixmap(mainpic::TitleButtonPicture(mainpic::TitleButton::Min, 1));
    static_cast<QLabel*>(Control("imgGoUp"))->setPixmap(mainpic::TitleButtonPicture(mainpic::TitleButton::GoUp, 1));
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
    std::vector<QTreeWidget*> views{m_tree};
    for (const char* name : kMainLists)
        views.push_back(List(name));
    for (QTreeWidget* v : views) {
        QFont f = v->font();
        f.setPointSize(row.pointSize);
        v->setFont(f);
        v->setIconSize(QSize(row.iconSize, row.iconSize));
    }
    m_iconSize = row.iconSize;
    m_imgList.clear();
    for (int i = 1; i <= 12; ++i)
        m_imgList.push_back(QIcon(mainpic::ImageListPicture(i, row.iconSize)));
}

// ---- geometry --------------------------------------------------------------------------------

void frmMain::ApplyLayout()
{
    for (const auto& [name, c] : m_layout.controls()) {
        QWidget* w = Control(name);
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
    for (const char* name : kMainLists) {
        QTreeWidget* list = List(name);
        const std::vector<int>& widths = m_layout.columns(name);
        for (int i = 0; i < list->columnCount() && i < int(widths.size()); ++i)
            list->header()->resizeSection(i, TwipsToPixels(widths[i]));
    }
    for (const char* name : kFoldButtons)
        Control(name)->raise();
}

void frmMain::RepaintSkin()
{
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
    SetTopmost(TopTicked());
}

void frmMain::Form_Click()
{
    if (TopTicked())
        SetTopmost(true);
}

void frmMain::mousePressEvent(QMouseEvent* e)
{
    QWidget::mousePressEvent(e);
    Form_Click();
}

bool frmMain::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease) {
        auto* w = qobject_cast<QWidget*>(watched);
        auto* me = static_cast<QMouseEvent*>(e);
        if (w && w->rect().contains(me->position().toPoint())) {
            if (watched == m_imgClose && me->button() == Qt::LeftButton) {
                close();
                return true;
            }
            if (watched == Control("lblTitle"))
                Form_Click();
        }
    }
    return QWidget::eventFilter(watched, e);
}

// ---- tabs and fold buttons ------------------------------------------------------------------

void frmMain::TabStrip1_Click(int k)
{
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
    QWidget* b = Control("btnManage");
    if (MainPlugins().menus.popup)
        MainPlugins().menus.popup(*this, "mnuManage", b->mapToGlobal(QPoint(0, b->height())));
    m_tmrPos->start();
}

void frmMain::btnAbout_Click()
{
    m_tmrPos->stop();
    auto& menus = MainPlugins().menus;
    if (g_UserGrade == 0 && menus.setItemEnabled) {
        for (const char* item : {"mnuAboutBackup", "mnuAboutRestore", "mnuAboutCompact"})
            menus.setItemEnabled(item, false);
    }
    if (menus.popup)
        menus.popup(*this, "mnuAbout", QCursor::pos());
    m_tmrPos->start();
}

void frmMain::btnSet_Click()
{
    auto& windows = MainPlugins().windows;
    if (windows.settingsVisible && windows.settingsVisible())
        return;
    if (windows.showSettings)
        windows.showSettings(*this);
}

void frmMain::btnRefresh_Click()
{
    auto& panels = MainPlugins().panels;
    auto loadBar = [&](const char* bar) {
        if (panels.loadCategoryBar)
            panels.loadCategoryBar(*this, bar);
    };
    const QString& tab = m_layout.currentTab;
    if (tab == "1") {
        if (panels.loadTree)
            panels.loadTree(*this);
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
        const char* statement;
    } rows[] = {
        {"3", &g_StartLoadSimple, "picContainerSimple", "Simple", &m_SimpleBarBuilt, "select * from simple where 1=1"},
        {"4", &g_StartLoadFile, "picContainerFile", "File", &m_FileBarBuilt, "select * from file where 1=1"},
        {"5", &g_StartLoadTools, "picContainerTools", "Tools", &m_ToolsBarBuilt, "select * from tools"},
        {"6", &g_StartLoadPersonal, "picContainerPersonal", "Personal", &m_PersonalBarBuilt, "select * from personal"},
    };
    for (const auto& r : rows) {
        if (tab != r.tab)
            continue;
        const bool containerVisible = m_layout.at(r.container).visible;
        if (*r.startSetting == QLatin1String("1") || *r.built) {
            if (containerVisible)
                loadBar(r.bar);
        } else {
            loadBar(r.bar);
            *r.built = true;
        }
        if (panels.fillList)
            panels.fillList(*this, r.bar, r.statement);
        ApplyLayout();
    }
}

void frmMain::trayNotify1_DblClick()
{
    const QString modeAtEntry = g_DockMode;
    JcButton* xiFu = Button("btnXiFu");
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
        auto unCollapse = [this] {
            if (g_LeftAndRightHideMini == QLatin1String("1") && g_MainCollapsed) {
                g_MainCollapsed = false;
                ResizeTwips(g_StartMainWidth, g_StartMainHeight);
            }
        };
        if (TopTwips() < 0)
            MoveTwips(LeftTwips(), g_MainStartTopSize);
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
        MoveTwips(screenW - g_StartMainWidth - 80, g_MainStartTopSize);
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
    if (MainPlugins().menus.popup)
        MainPlugins().menus.popup(*this, "mnuTray", QCursor::pos());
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
    auto& hooks = MainPlugins().hooks;
    MainExitSteps steps;
    steps.removeWheelHook = [&] {
        if (hooks.removeWheelHook)
            hooks.removeWheelHook();
    };
    steps.hideTrayIcon = [this] { m_tray->setVisible(false); };
    steps.unhookListHeaders = [&] {
        if (hooks.unhookListHeaders)
            hooks.unhookListHeaders(*this);
    };
    steps.releasePinyin = [] {
        delete g_PYLib;
        g_PYLib = nullptr;
    };
    steps.unloadAllForms = [this] {
        m_unloading = true;
        UnloadAllForms();
    };
    if (!m_exit.Run(width() * kTwipsPerPixel, height() * kTwipsPerPixel, steps)) {
        m_imgClose->setCursor(Qt::PointingHandCursor);
        if (TopTicked())
            SetTopmost(true);
        e->ignore();
        return;
    }
    e->accept();
}
