#include "ui/main/frm_main.h"

#include "chat/paste_sequence.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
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
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "browse/category_bar_layout.h"
#include "browse/main_views.h"
#include "ui/browse/panel_lists.h"
#include "ui/browse/pointer_hover.h"
#include "browse/pointer_rules.h"
#include "ui/common/message_boxes.h"
#include "ui/common/close_switch.h"
#include "ui/main/jc_button.h"
#include "controls/kind_pictures.h"
#include "ui/main/main_pictures.h"
#include "ui/main/main_title_bar.h"
#include "ui/main/main_toolbar.h"
#include "ui/main/main_window_parts.h"
#include "browse/query_list.h"

using mainwin::DesignFont;
using mainwin::kModeButtons;
using mainwin::PxRect;

// What the browsing panels need of the main window, and the small-category bar for the patches
// of other windows.
class frmMain::PanelHost : public BrowsePanelHost, public LittleTypeBar {
public:
    explicit PanelHost(frmMain& w) : m_w(w) {}

    void colourModeButtons(QueryMode mode) override
    {
        for (int i = 0; i < 5; ++i) {
            const uint32_t colour = int(mode) == i + 1 ? kModeButtonCurrentBgr : kModeButtonOtherBgr;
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
        // The query list is filled after this whatever the bar's read gives.
        if (CategoryBars* bars = m_w.m_services.categoryBars)
            RunReportingErrors([&] { bars->LoadCategoryBar(m_w, QStringLiteral("Big")); });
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
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_services(services),
      m_layout(*services.config, *services.run), m_placement(*this, *services.run)
{
    Q_ASSERT(m_services.desktop && m_services.messages && m_services.settings && m_services.pinyin && m_services.run);
    setObjectName("frmMain");
    setWindowTitle(Caption());
    setWindowIcon(mainpic::TrayIcon());
    m_skin = mainpic::SkinPicture();
    m_formFont = DesignFont();
    m_panelHost = std::make_unique<PanelHost>(*this);
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        m_keyboardReturn = std::make_unique<qvui::KeyboardReturn>(*m_services.desktop);
    // Moves over the window body without a button reset the title-bar pictures.
    setMouseTracking(true);
    createControls();
    ApplyLayout();
}

frmMain::~frmMain()
{
    // Hidden while its members live: a list hidden with the window may lay out its rows, and asks
    // the window's icon list for their pictures (the base class would hide it after the members
    // are gone).
    hide();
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
    for (int i = 0; i < int(m_hotKeys.size()); ++i)
        SwitchOnForContent(*m_hotKeys[size_t(i)], m_services.config->HotKeyContent(i));
}

QIcon frmMain::imgList(int index) const
{
    if (index < 1 || index > int(m_imgList.size()))
        return {};
    return m_imgList[index - 1];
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
    if (m_layout.collapsed) {
        // The strip shows picMini's picture only, over the whole window, cut to its rounded
        // shape by the colour key as the skin's corners are.
        const QPixmap strip = m_titleBar->picMini()->pixmap();
        if (strip.isNull())
            clearMask();
        else
            setMask(mainpic::KeyMask(strip.toImage()));
        m_backgroundTwips = QSize();
        m_titleBar->CoverWindow();
        update();
        return;
    }
    const int W = m_layout.width();
    const int H = m_layout.height();
    // The start lays the window out and then shows it, which resizes it to the same size: the
    // frame and its mask are made once for a size.
    if (m_backgroundTwips == QSize(W, H)) {
        update();
        return;
    }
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
    m_backgroundTwips = QSize(W, H);
    // The colour key: every magenta pixel of the painted frame is cut out of the window. The
    // frame is opaque 32-bit, so its pixels are compared as they are (QPixmap's own mask function
    // first converts the whole picture, on Qt's worker threads).
    setMask(mainpic::KeyMask(bg.toImage()));
    update();
}

void frmMain::resizeEvent(QResizeEvent* e)
try {
    QWidget::resizeEvent(e);
    if (m_placement.ResizedLate())
        return;
    const int W = width() * kTwipsPerPixel;
    const int H = height() * kTwipsPerPixel;
    if (TwipsToPixels(m_layout.width()) != width() || TwipsToPixels(m_layout.height()) != height())
        m_layout.SetWindowSize(W, H);
    ApplyLayout();
    RepaintSkin();
} catch (...) {
    ReportAtEdge();
}

void frmMain::paintEvent(QPaintEvent*)
try {
    QPainter p(this);
    if (!m_background.isNull())
        p.drawPixmap(0, 0, m_background);
    // The window is on screen (not painted off screen before it shows): the start's steps left
    // for later follow once this paint is done.
    if (!m_startLoads.empty() && !m_startLoadsQueued && isVisible()) {
        m_startLoadsQueued = true;
        m_tmrStartLoads->start(0);
    }
} catch (...) {
    ReportAtEdge();
}

// ---- always on top ---------------------------------------------------------------------------

const TitleButtons& frmMain::TitleButtonState() const
{
    return m_titleBar->ButtonState();
}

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

void frmMain::btnManage_Click()
{
    m_toolbar->ManageClick();
}

void frmMain::btnSet_Click()
{
    m_toolbar->SetClick();
}

void frmMain::btnAbout_Click()
{
    m_toolbar->AboutClick();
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
try {
    QWidget::mousePressEvent(e);
    // The window body itself (not a panel whose press came up to the window) starts a drag.
    // (A press on lblTitle or lblStatus comes up here too; the label's own handler took it.)
    m_placement.BodyPress(childAt(e->position().toPoint()) == nullptr, e->globalPosition().toPoint());
    Form_Click();
} catch (...) {
    ReportAtEdge();
}

void frmMain::keyPressEvent(QKeyEvent* e)
try {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_services.sending) {
        // The repeats of Return held down send nothing (the send's turn tells a press of the same
        // row made while its send waited or pasted).
        if ((!m_services.paste || !m_services.paste->IsKeyRepeat(*e)) && TakeShownHighlight())
            m_services.sending->EnterPressed(*this, quint32(e->timestamp()));
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
} catch (...) {
    ReportAtEdge();
}

bool frmMain::TakeShownHighlight()
{
    const int tab = m_layout.currentTab.toInt() - 1;
    if (tab < 0 || tab >= int(m_panels.size()) || !m_panels[size_t(tab)]->isVisible() || !m_browse)
        return false;
    QAbstractItemView* view = tab == 0 ? static_cast<QAbstractItemView*>(m_tree) : m_lists[size_t(tab - 1)];
    const QModelIndex current = view ? view->currentIndex() : QModelIndex();
    if (!view || !view->isVisible() || !current.isValid() || !view->selectionModel()->isSelected(current))
        return false;
    static const BrowsePanel panels[6] = {BrowsePanel::Tree, BrowsePanel::Query, BrowsePanel::Simple,
                                          BrowsePanel::File, BrowsePanel::Tools, BrowsePanel::Personal};
    const BrowsePanel panel = panels[tab];
    const BrowseSelection& s = m_selection;
    // The selection follows the highlight as a click on it would, when it was last made elsewhere
    // (another tab, or a row a refill has since taken away).
    if (tab == 0) {
        const QModelIndex node = m_tree->currentIndex();
        if (!node.isValid())
            return false;
        // By its key alone: the node's description is the send's to read (aside, waiting for
        // another workstation's lock as long as a send waits), not this key press's.
        if (s.g_CurrentPanel != panel || s.txtKey != TreeNodeKey(node))
            m_browse->TreeView1_NodeClick(node);
    } else {
        // Rows of an earlier search than the text typed since are not the answer Enter sends from.
        if (m_lists[size_t(tab - 1)]->RowsBehind())
            return false;
        const int row = current.row() + 1;
        const QString key = m_lists[size_t(tab - 1)]->listModel()->cellText(row, 1);
        const QString* taken[5] = {&s.txtLvid, &s.txtLv2id, &s.txtLvFileid, &s.txtLvToolid, &s.txtPersonalId};
        if (s.g_CurrentPanel != panel || *taken[tab - 1] != key) {
            if (tab == 1)
                m_browse->lvQuery_ItemClick(row);
            else if (m_panelLists)
                m_panelLists->lv_ItemClick(tab - 2, row);
        }
    }
    return s.g_CurrentPanel == panel;
}

void frmMain::mouseMoveEvent(QMouseEvent* e)
try {
    QWidget::mouseMoveEvent(e);
    if (m_placement.BodyMove(int(e->buttons()), e->globalPosition().toPoint()))
        return;
    if (childAt(e->position().toPoint()) == nullptr)
        m_titleBar->BodyMove();
} catch (...) {
    ReportAtEdge();
}

bool frmMain::eventFilter(QObject* watched, QEvent* e)
try {
    if (gripEvent(watched, e))
        return true;
    if ((watched == m_titleBar->lblTitle() || watched == m_lblStatus) && m_placement.LabelEvent(e))
        return true;
    return QWidget::eventFilter(watched, e);
} catch (...) {
    ReportAtEdge();
    return {};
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
    h.config = m_services.config;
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

// ---- exit ------------------------------------------------------------------------------------

void frmMain::closeEvent(QCloseEvent* e)
try {
    if (m_unloading) {
        e->accept();
        return;
    }
    m_titleBar->imgClose()->setCursor(Qt::ArrowCursor);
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
    const int exitWidth = m_layout.collapsed ? m_services.config->Size(SettingKey::StartMainWidth) : WidthTwips();
    const int exitHeight = m_layout.collapsed ? m_services.config->Size(SettingKey::StartMainHeight) : HeightTwips();
    if (!m_exit.Run(exitWidth, exitHeight, steps, *m_services.messages, *m_services.settings)) {
        m_titleBar->imgClose()->setCursor(Qt::PointingHandCursor);
        if (TopTicked())
            SetTopmost(true);
        e->ignore();
        return;
    }
    e->accept();
} catch (...) {
    ReportAtEdge();
}

