/*
 * Keeps the main window's controls as a table of named rectangles and recomputes them when the
 * window size, the tab or a category bar changes. The constructor fills the table and lays it out
 * once; after that, sizes enter through SetWindowSize(), and clicks through SelectTab() and
 * ClickFoldButton(). Resize() works from the outside in: panels from the window, lists from
 * panels, then fold buttons, columns and search boxes from the lists. A bar's visible flag decides
 * how much height its list gets, and a fold button's caption decides what its next click does.
 */
#include "main_logic/main_layout.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "app/globals.h"
#include "app/typed_settings.h"

const TabInfo kMainTabs[6] = {
    {"树结构", "picTree"}, {"查询", "picQuery"}, {"简洁", "picSimple"},
    {"文件", "picFile"},   {"工具", "picTools"}, {"私人", "picPersonal"},
};

// Each name needs a column vector of at least three entries from the constructor, because Resize()
// writes indexes 0 and 2 directly.
const char* const kMainLists[5] = {"lvQuery", "lvSimple", "lvFile", "lvTools", "lvPersonal"};

namespace {

// The category bars: container, inner button strip, scroll bar, panel, scroll-bar height.
struct BarInfo {
    const char* container;
    const char* strip;
    const char* scroll;
    const char* panel;
    int scrollHeight;
    int top;
};
const BarInfo kBars[6] = {
    {"picContainerBig", "picCtrlBig", "vScrollBig", "picQuery", 1095, 890},
    {"picContainerLittle", "picCtrlLittle", "vScrollLittle", "picQuery", 1100, 1845},
    {"picContainerSimple", "picCtrlSimple", "vScrollSimple", "picSimple", 1830, 450},
    {"picContainerFile", "picCtrlFile", "vScrollFile", "picFile", 1830, 450},
    {"picContainerTools", "picCtrlTools", "vScrollTools", "picTools", 1830, 450},
    {"picContainerPersonal", "picCtrlPersonal", "vScrollPersonal", "picPersonal", 1830, 450},
};

// The four panels with one bar: panel, list, search box, container, fold button, button array.
struct PanelInfo {
    const char* panel;
    const char* list;
    const char* search;
    const char* container;
    const char* foldButton;
    const char* array;
    // The number PlaceCategoryToggle() expects, one less than the tab number: picSimple is panel
    // "2" but tab 3.
    const char* panelNumber;
};
// SelectTab() indexes this table with k - 3, so the rows must follow tabs 3 to 6 of kMainTabs.
const PanelInfo kPanels[4] = {
    {"picSimple", "lvSimple", "txtSimple", "picContainerSimple", "cmdSimpleHide", "cmdSimpleType", "2"},
    {"picFile", "lvFile", "txtFile", "picContainerFile", "cmdFileHide", "cmdFileType", "3"},
    {"picTools", "lvTools", "txtTools", "picContainerTools", "cmdToolsHide", "cmdToolsType", "4"},
    {"picPersonal", "lvPersonal", "txtPersonal", "picContainerPersonal", "cmdPersonalHide", "cmdPersonalType", "5"},
};

// These captions also serve as state: the fold methods compare a button's caption with kFolded to
// choose between opening and closing.
const QString kFolded = QStringLiteral("▼");
const QString kUnfolded = QStringLiteral("▲");

}  // namespace

FontSizeRow FontSizeFor(Settings::FontSize size)
{
    switch (size) {
    case Settings::FontSize::Middle: return {12, 20, 350, 630};
    case Settings::FontSize::Big: return {15, 24, 410, 680};
    case Settings::FontSize::Small: break;
    }
    return {9, 16, 290, 570};
}

TwipSize ClampMainWindowSize(TwipSize size, int screenHeightTwips)
{
    if (size.width < 4500)
        size.width = 4500;
    if (size.width > 9000)
        size.width = 9000;
    if (size.height < 7380)
        size.height = 7380;
    // Runs after the minimum, so the screen limit wins: on a screen 7200 twips high, a height of
    // 5000 first becomes 7380 and then 6780.
    if (size.height > screenHeightTwips - 420)
        size.height = screenHeightTwips - 420;
    return size;
}

int BoundWindowTwips(int64_t twips)
{
    return int(std::clamp<int64_t>(twips, 0, kLargestWindowTwips));
}

int MainStartTop(int screenHeightTwips, int windowHeightTwips, int64_t startTop)
{
    // std::clamp needs ordered bounds, so the limit is raised to 0 when the window is taller than
    // the screen. A 7380 window on a 12000 screen may start anywhere in 0..4620.
    const int64_t lowest = std::max<int64_t>(0, int64_t(screenHeightTwips) - windowHeightTwips);
    return int(std::clamp<int64_t>(startTop, 0, lowest));
}

TwipPoint MainStartPosition(int screenWidthTwips, int screenHeightTwips, int windowWidthTwips, int windowHeightTwips,
                            int64_t startTop)
{
    // On a 28800 wide screen a 4500 wide window starts at 24220. A 28750 wide one would start at
    // -30 and is moved to 0.
    const int64_t left = int64_t(screenWidthTwips) - windowWidthTwips - 80;
    const int64_t rightmost = std::max<int64_t>(0, int64_t(screenWidthTwips) - windowWidthTwips);
    return {int(std::clamp<int64_t>(left, 0, rightmost)), MainStartTop(screenHeightTwips, windowHeightTwips, startTop)};
}

MainLayout::MainLayout(Settings& config, RunState& run) : m_config(&config), m_run(&run)
{
    // Many of the zero positions below are filled in by Resize(). Every name it touches must be
    // added before it runs, since at() throws for an unknown one.
    add("frmMain", "", {0, 0, 4500, 7380});
    add("imgLogo", "frmMain", {180, 120, 300, 300});
    add("lblTitle", "frmMain", {525, 135, 1650, 270});
    add("btnXiFu", "frmMain", {0, 10, 450, 260});
    add("imgMin", "frmMain", {0, 10, 375, 255});
    add("imgGoUp", "frmMain", {0, 10, 375, 255});
    add("imgClose", "frmMain", {0, 10, 495, 255});
    add("btnManage", "frmMain", {90, 525, 795, 330});
    add("btnSet", "frmMain", {960, 525, 795, 330});
    add("btnRefresh", "frmMain", {0, 525, 705, 330});
    add("btnAbout", "frmMain", {0, 525, 705, 330});
    add("TabStrip1", "frmMain", {60, 945, 4380, 5880});
    add("chkTop", "frmMain", {0, 1005, 675, 255});
    for (const TabInfo& tab : kMainTabs)
        add(tab.panel, "frmMain", {60, 1260, 4380, 5710}, QString(tab.panel) == "picTree");
    add("TreeView1", "picTree", {30, 30, 4360, 5660});
    add("txtName", "picQuery", {60, 60, 4260, 330});
    add("btnFull", "picQuery", {60, 480, 705, 330});
    add("btnCommon", "picQuery", {880, 480, 705, 330});
    add("btnWKnowledge", "picQuery", {1690, 480, 795, 330});
    add("btnAffairs", "picQuery", {2590, 480, 900, 330});
    add("btnExpress", "picQuery", {0, 480, 705, 330});
    add("lvQuery", "picQuery", {-15, 890, 4410, 4800});
    add("cmdQueryHide", "picQuery", {0, 0, 200, 210}, false);
    for (const PanelInfo& p : kPanels) {
        add(p.search, p.panel, {60, 60, 4260, 330});
        add(p.list, p.panel, {-15, 450, 4410, 5230});
        add(p.foldButton, p.panel, {0, 0, 200, 210});
    }
    for (const BarInfo& b : kBars) {
        add(b.container, b.panel, {60, b.top, 4260, 750}, false);
        add(b.strip, b.container, {0, 0, 4030, 360});
        add(b.scroll, b.container, {4060, 0, 210, b.scrollHeight}, false);
    }
    // A count of 1 means only the template element exists; the fold methods open a bar only when
    // the count is above 1.
    for (const char* array : {"cmdBig", "cmdLittle", "cmdSimpleType", "cmdFileType", "cmdToolsType", "cmdPersonalType"})
        m_buttonCounts[array] = 1;
    for (const char* button : {"cmdQueryHide", "cmdSimpleHide", "cmdFileHide", "cmdToolsHide", "cmdPersonalHide"})
        at(button).caption = kFolded;
    add("ProgressBar1", "frmMain", {60, 0, 4380, 75}, false);
    add("picBottom", "frmMain", {0, 0, 4320, 260});
    add("lblStatus", "picBottom", {60, 30, 4200, 210});
    add("imgLeft", "frmMain", {0, 0, 135, 7380});
    add("imgRight", "frmMain", {0, 30, 135, 7140});
    add("imgBottom", "frmMain", {0, 0, 4260, 195});
    add("imgJiao", "frmMain", {0, 0, 255, 255});
    add("picMain", "frmMain", {0, 0, 4500, 4500}, false);

    m_columns["lvQuery"] = {290, 0, 3750, 0, 0, 0};
    m_columns["lvSimple"] = {290, 0, 3750};
    m_columns["lvFile"] = {290, 0, 3750, 0};
    m_columns["lvTools"] = {290, 0, 3750, 0};
    m_columns["lvPersonal"] = {290, 0, 3750, 0};

    // Lay the window out once at its starting size so every "layout" cell holds its first value;
    // this is no resize, so nothing is remembered.
    const int32_t savedWidth = m_config->Size(SettingKey::StartMainWidth);
    const int32_t savedHeight = m_config->Size(SettingKey::StartMainHeight);
    Resize();
    // Reset so that the first real resize again skips saving the height, which ApplyStartSize()
    // relies on.
    firstResizeDone = false;
    m_config->SetSize(SettingKey::StartMainWidth, savedWidth);
    m_config->SetSize(SettingKey::StartMainHeight, savedHeight);
}

void MainLayout::add(const QString& name, const QString& container, TwipRect rect, bool visible)
{
    LayoutControl c;
    c.container = container;
    c.rect = rect;
    c.visible = visible;
    m_controls[name] = c;
}

LayoutControl& MainLayout::at(const QString& name)
{
    // A misspelt name throws here instead of silently creating an empty control, as operator[] on
    // the map would.
    auto it = m_controls.find(name);
    if (it == m_controls.end())
        throw std::out_of_range(("no control " + name).toStdString());
    return it->second;
}

const LayoutControl& MainLayout::at(const QString& name) const
{
    auto it = m_controls.find(name);
    if (it == m_controls.end())
        throw std::out_of_range(("no control " + name).toStdString());
    return it->second;
}

int MainLayout::buttonCount(const QString& array) const
{
    auto it = m_buttonCounts.find(array);
    return it == m_buttonCounts.end() ? 0 : it->second;
}

void MainLayout::setButtonCount(const QString& array, int count)
{
    m_buttonCounts[array] = count;
}

bool MainLayout::setWidth(const QString& name, int width)
{
    // Zero is accepted. A negative value returns before the lookup, so an unknown name does not
    // throw in that case.
    if (width < 0)
        return false;
    at(name).rect.width = width;
    return true;
}

bool MainLayout::setHeight(const QString& name, int height)
{
    if (height < 0)
        return false;
    at(name).rect.height = height;
    return true;
}

void MainLayout::SetWindowSize(int64_t requestedWidth, int64_t requestedHeight)
{
    const int width = BoundWindowTwips(requestedWidth);
    const int height = BoundWindowTwips(requestedHeight);
    if (width == m_width && height == m_height)
        return;
    // The size is stored even while collapsed, although Resize() then returns early. A caller that
    // clears collapsed without changing the size has to call Resize() itself.
    m_width = width;
    m_height = height;
    at("frmMain").rect.width = width;
    at("frmMain").rect.height = height;
    Resize();
}

void MainLayout::ApplyStartSize(int screenHeightTwips)
{
    // Width goes first: if it causes a resize, that one saves only the width, so the stored height
    // is still intact when the next line reads it. A stored 3000 x 9000 passes through 3000 x 7380
    // and 3000 x 9000 and ends at 4500 x 9000 on a tall enough screen.
    SetWindowSize(m_config->Size(SettingKey::StartMainWidth), m_height);
    SetWindowSize(m_width, m_config->Size(SettingKey::StartMainHeight));
    if (m_width < 4500)
        SetWindowSize(4500, m_height);
    if (m_width > 9000)
        SetWindowSize(9000, m_height);
    if (m_height < 7380)
        SetWindowSize(m_width, 7380);
    if (m_height > screenHeightTwips - 420)
        SetWindowSize(m_width, screenHeightTwips - 420);
}

std::vector<SkinPiece> MainSkinPieces(int W, int H, int PW, int PH)
{
    // The order matters: the top strip reaches W - 1320 but the top right corner begins at W -
    // 1600, so the corner, painted later, covers the 280 twips they share. The strips stretch a
    // slice 120 wide, and the sides stretch a slice 280 high between 950 and H - 280.
    return {
        {{280, 0, W - 1600, 950}, {280, 0, 120, 950}},
        {{280, H - 970, W - 560, 970}, {280, PH - 950, 120, 950}},
        {{0, 0, 280, 950}, {0, 0, 280, 950}},
        {{W - 1600, 0, 1600, 950}, {PW - 1600, 0, 1600, 950}},
        {{0, 950, 280, H - 1230}, {0, 950, 280, 280}},
        {{W - 280, 950, 280, H - 1230}, {PW - 280, 950, 280, 280}},
        {{0, H - 280, 280, 280}, {0, PH - 280, 280, 280}},
        {{W - 280, H - 280, 280, 280}, {PW - 280, PH - 280, 280, 280}},
    };
}

void MainLayout::Resize()
{
    // Returning here also skips the settings at the end, so the width of the collapsed strip is
    // not saved as the start width.
    if (collapsed)
        return;
    const int W = m_width;
    const int H = m_height;

    // Title bar.
    for (const char* name : {"btnXiFu", "imgMin", "imgGoUp", "imgClose"})
        at(name).rect.top = 10;
    at("btnXiFu").rect.left = W - 1980;
    at("imgMin").rect.left = W - 1280;
    at("imgGoUp").rect.left = W - 910;
    at("imgClose").rect.left = W - 530;

    // Grips.
    at("imgBottom").rect.top = H - at("imgBottom").rect.height;
    setWidth("imgBottom", W - 240);
    at("imgLeft").rect.left = 0;
    setHeight("imgLeft", H);
    at("imgRight").rect.left = W - at("imgRight").rect.width;
    setHeight("imgRight", H - 240);
    at("imgJiao").rect.left = W - at("imgJiao").rect.width;
    at("imgJiao").rect.top = H - at("imgJiao").rect.height;

    // The skin is painted by the window from MainSkinPieces().

    setWidth("TabStrip1", W - 120);

    for (const TabInfo& tab : kMainTabs) {
        LayoutControl& p = at(tab.panel);
        p.rect.left = 60;
        p.rect.top = 1260;
        setWidth(tab.panel, W - 120);
        // At the starting height this gives 7380 - 1260 - 260 - 150 = 5710. Panels come first
        // because the lists and bars below are measured from them.
        setHeight(tab.panel, H - p.rect.top - at("picBottom").rect.height - 150);
    }

    setWidth("TreeView1", at("picTree").rect.width - 20);
    setWidth("lvQuery", at("picQuery").rect.width + 30);
    for (const PanelInfo& p : kPanels)
        setWidth(p.list, at(p.panel).rect.width + 30);
    setHeight("TreeView1", at("picTree").rect.height - 50);

    // The query list under its two bars.
    {
        const LayoutControl& big = at("picContainerBig");
        const LayoutControl& little = at("picContainerLittle");
        const int q = at("picQuery").rect.height;
        // The 910 is the list's starting top of 890 plus 20 left free below. In a panel 5710 high
        // the list gets 4800; a visible big bar 750 high moves it to 890 + 750 + 30 = 1670 and
        // shrinks it to 4020, so both cases end at 5690.
        if (!big.visible && !little.visible) {
            setHeight("lvQuery", q - 910);
        } else {
            if (big.visible) {
                at("lvQuery").rect.top = big.rect.bottom() + 30;
                setHeight("lvQuery", q - big.rect.height - 30 - 910);
            }
            if (little.visible) {
                at("lvQuery").rect.top = little.rect.bottom() + 30;
                setHeight("lvQuery", q - big.rect.height - 50 - little.rect.height - 30 - 910);
            }
        }
    }
    for (const PanelInfo& p : kPanels) {
        const LayoutControl& c = at(p.container);
        const int ph = at(p.panel).rect.height;
        if (!c.visible) {
            // Only the height changes here. The top moves back up where a bar closes, in
            // foldPanelBar(), and again in SelectTab().
            setHeight(p.list, ph - 480);
        } else {
            at(p.list).rect.top = c.rect.bottom() + 30;
            setHeight(p.list, ph - c.rect.height - 30 - 480);
        }
    }

    // The fold buttons are placed from the lists' rectangles, so this has to follow the sizing
    // above.
    PlaceCategoryToggle("1", "lvQuery");
    PlaceCategoryToggle("2", "lvSimple");
    PlaceCategoryToggle("3", "lvFile");
    PlaceCategoryToggle("4", "lvTools");
    PlaceCategoryToggle("5", "lvPersonal");

    for (const char* list : kMainLists)
        m_columns[list][0] = iconColumnWidth;
    for (const char* list : kMainLists) {
        // On a very narrow window the remainder is negative and the column keeps its previous
        // width.
        const int w = at(list).rect.width - titleColumnReserve;
        if (w >= 0)
            m_columns[list][2] = w;
    }

    setWidth("txtName", at("lvQuery").rect.width - 150);
    for (const PanelInfo& p : kPanels)
        setWidth(p.search, at(p.list).rect.width - 150);

    // At W = 4500 btnAbout lands at 3695 and btnRefresh at 2890, which leaves 100 twips between
    // them and 100 at the right edge.
    at("btnRefresh").rect.left = W - at("btnRefresh").rect.width - at("btnAbout").rect.width - 200;
    at("btnAbout").rect.left = W - at("btnAbout").rect.width - 100;
    at("chkTop").rect.left = W - at("chkTop").rect.width - 80;
    // Taken in the query panel's coordinates although computed from the window width.
    at("btnExpress").rect.left = W - at("btnExpress").rect.width - 180;

    at("picBottom").rect.left = (W - at("picBottom").rect.width) / 2;
    at("picBottom").rect.top = H - at("picBottom").rect.height - 50;
    at("ProgressBar1").rect.top = at("picBottom").rect.top - 80;

    for (const BarInfo& b : kBars) {
        // Each step needs the one before: a panel 4380 wide gives a container of 4260, a strip of
        // 4030 and a scroll bar at 4060.
        setWidth(b.container, at(b.panel).rect.width - 120);
        setWidth(b.strip, at(b.container).rect.width - 230);
        at(b.scroll).rect.left = at(b.strip).rect.right() + 30;
    }

    m_config->SetSize(SettingKey::StartMainWidth, W);
    // The height is skipped once, since the first resize at start-up can still carry the default
    // height instead of the stored one.
    if (firstResizeDone)
        m_config->SetSize(SettingKey::StartMainHeight, H);
    else
        firstResizeDone = true;
}

void MainLayout::PlaceCategoryToggle(const QString& panel, const QString& list)
{
    QString button;
    QString container;
    // The query panel has two bars and therefore no row in kPanels; its arrow follows the big bar
    // alone.
    if (panel == "1") {
        button = "cmdQueryHide";
        container = "picContainerBig";
    } else {
        for (const PanelInfo& p : kPanels)
            if (panel == p.panelNumber) {
                button = p.foldButton;
                container = p.container;
            }
    }
    if (button.isEmpty())
        return;
    LayoutControl& b = at(button);
    const LayoutControl& l = at(list);
    if (panel == "1")
        b.visible = m_run->queryMode == QueryMode::Knowledge;
    b.rect.top = l.rect.top + 30;
    // The list must already be in its final place: lvSimple at -15, 450 with width 4410 puts the
    // button at 3795, 480.
    b.rect.left = l.rect.left + l.rect.width - 600;
    // Replaces the caption a fold click has just set. If the bar has no real buttons and stayed
    // hidden, the arrow returns to kFolded and the next click tries to open it again.
    b.caption = at(container).visible ? kUnfolded : kFolded;
}

bool MainLayout::SelectTab(int k)
{
    if (k < 1 || k > 6)
        return false;
    for (int i = 0; i < 6; ++i)
        at(kMainTabs[i].panel).visible = (i + 1 == k);
    currentTab = QString::number(k);
    bool firstQueryVisit = false;
    if (k == 2) {
        // The mode has to be set before PlaceCategoryToggle() below, which reads it to decide
        // whether the fold button shows. Later visits leave mode and colours as they are.
        if (!queryTabVisited) {
            m_run->queryMode = QueryMode::All;
            at("btnFull").backColor = 0x80C0FF;
            for (const char* b : {"btnCommon", "btnWKnowledge", "btnAffairs", "btnExpress"})
                at(b).backColor = 0xFFD1AD;
            queryTabVisited = true;
            firstQueryVisit = true;
        }
        PlaceCategoryToggle("1", "lvQuery");
    } else if (k >= 3) {
        const PanelInfo& p = kPanels[k - 3];
        PlaceCategoryToggle(p.panelNumber, p.list);
        const LayoutControl& c = at(p.container);
        const int ph = at(p.panel).rect.height;
        // Refits the list to the bar's present state. Unlike Resize(), this also moves the list up
        // into the bar's place when the bar is hidden.
        if (!c.visible) {
            at(p.list).rect.top = c.rect.top;
            setHeight(p.list, ph - 480);
        } else {
            at(p.list).rect.top = c.rect.bottom() + 30;
            setHeight(p.list, ph - c.rect.height - 30 - 480);
        }
    }
    return firstQueryVisit;
}

// Toggles one panel's bar, choosing the direction from the button's caption. With a panel of 5710,
// a bar of 750 at 450 and a reserve of 480, opening moves the list from top 450, height 5230 to
// top 1230, height 4450. collapsedFlag is updated even when the array has no real buttons and
// nothing moves.
void MainLayout::foldPanelBar(const QString& container, const QString& array, const QString& list, const QString& panel,
                              bool& collapsedFlag, const QString& panelNumber, const QString& button, int reserve)
{
    LayoutControl& c = at(container);
    const int ph = at(panel).rect.height;
    if (at(button).caption == kFolded) {
        at(button).caption = kUnfolded;
        if (buttonCount(array) > 1) {
            c.visible = true;
            at(list).rect.top = c.rect.bottom() + 30;
            setHeight(list, ph - c.rect.height - 30 - reserve);
        }
        collapsedFlag = false;
    } else {
        at(button).caption = kFolded;
        if (buttonCount(array) > 1) {
            c.visible = false;
            at(list).rect.top = c.rect.top;
            setHeight(list, ph - 480);
        }
        collapsedFlag = true;
    }
    PlaceCategoryToggle(panelNumber, list);
}

void MainLayout::foldQueryBars()
{
    // The fold button is visible only in this mode, so a click in another mode is ignored.
    if (m_run->queryMode != QueryMode::Knowledge)
        return;
    LayoutControl& big = at("picContainerBig");
    LayoutControl& little = at("picContainerLittle");
    const int q = at("picQuery").rect.height;
    LayoutControl& button = at("cmdQueryHide");
    if (button.caption == kFolded) {
        button.caption = kUnfolded;
        if (buttonCount("cmdBig") > 1) {
            big.visible = true;
            at("lvQuery").rect.top = big.rect.bottom() + 30;
            setHeight("lvQuery", q - big.rect.height - 30 - 910);
        }
        // Comes after the big bar because its result must win: the little bar starts lower in the
        // panel, and the list goes under the lower one.
        if (buttonCount("cmdLittle") > 1) {
            little.visible = true;
            at("lvQuery").rect.top = little.rect.bottom() + 30;
            setHeight("lvQuery", q - big.rect.height - 30 - little.rect.height - 30 - 910);
        }
    } else {
        button.caption = kFolded;
        if (buttonCount("cmdBig") > 1)
            big.visible = false;
        if (buttonCount("cmdLittle") > 1)
            little.visible = false;
        // The list takes the big bar's place even if only the little bar was open.
        at("lvQuery").rect.top = big.rect.top;
        setHeight("lvQuery", q - 910);
    }
    PlaceCategoryToggle("1", "lvQuery");
}

void MainLayout::ClickFoldButton(const QString& button)
{
    // The last argument is subtracted only when a bar opens; closing uses 480 for each panel. The
    // flag goes in by reference so that the shared method records the choice per panel. Other
    // names are ignored.
    if (button == "cmdQueryHide")
        foldQueryBars();
    else if (button == "cmdSimpleHide")
        foldPanelBar("picContainerSimple", "cmdSimpleType", "lvSimple", "picSimple", simpleBarCollapsed, "2", button,
                     480);
    else if (button == "cmdFileHide")
        foldPanelBar("picContainerFile", "cmdFileType", "lvFile", "picFile", fileBarCollapsed, "3", button, 500);
    else if (button == "cmdToolsHide")
        foldPanelBar("picContainerTools", "cmdToolsType", "lvTools", "picTools", toolsBarCollapsed, "4", button, 500);
    else if (button == "cmdPersonalHide")
        foldPanelBar("picContainerPersonal", "cmdPersonalType", "lvPersonal", "picPersonal", personalBarCollapsed,
                     "5", button, 500);
}
