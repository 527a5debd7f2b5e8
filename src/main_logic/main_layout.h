#pragma once
// The main window's geometry as plain twip arithmetic. MainLayout holds every placed control of
// frmMain by its objectName (position and size in twips relative to its container, visibility,
// caption and back colour where the layout sets them) and the column widths of the five lists.
// The window applies the model to its widgets at 15 twips per pixel; nothing here needs a widget.
//
// Who changes what: Resize() is the window's resize event; SelectTab() and the Fold*() methods are
// the tab strip's and the fold buttons' clicks; PlaceCategoryToggle() puts a fold button at its
// list's corner. The category-bar builders of the browsing panels set their container's height and
// visibility, the list's Top and Height and the button count through at()/setButtonCount() and then
// ask the window to apply the model.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <vector>

#include "app/run_state.h"
#include "app/twips.h"
#include "app/typed_settings.h"

struct TwipRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool operator==(const TwipRect&) const = default;
};

struct LayoutControl {
    QString container;  // objectName of the container, "frmMain" for the window itself
    TwipRect rect;
    bool visible = true;
    QString caption;         // only for controls whose caption the layout or the clicks set
    int64_t backColor = -1;  // &HBBGGRR, -1 for the control's own colour
};

// The twelve rows of the size table of MainFontSize.
struct FontSizeRow {
    int pointSize;
    int iconSize;            // pixels, width and height
    int iconColumnWidth;     // twips: column 1 of the five lists
    int titleColumnReserve;  // twips: list width minus this is column 3
};
// The row of a font size (Settings::MainFontSize).
FontSizeRow FontSizeFor(Settings::FontSize size);

// The size clamps of the set-up and the grips: width 4500..9000, height 7380..screen height - 420
// (the upper height rule wins on a screen lower than 7800 twips).
struct TwipSize {
    int width = 0;
    int height = 0;
    bool operator==(const TwipSize&) const = default;
};
TwipSize ClampMainWindowSize(TwipSize size, int screenHeightTwips);

// The largest size a window can take (Qt's limit of 16777215 pixels, in twips). Stored sizes are
// brought into 0..this before the layout computes with them, so no step can overflow.
inline constexpr int kLargestWindowTwips = 16777215 * kTwipsPerPixel;
int BoundWindowTwips(int64_t twips);

struct TwipPoint {
    int left = 0;
    int top = 0;
    bool operator==(const TwipPoint&) const = default;
};
// The floating main window's top from MainStartTopSize, kept on the screen: at least 0 and at most
// the screen height minus the window's height (0 when the window is taller than the screen), so a
// stored value far above or below the screen cannot hide the title bar.
int MainStartTop(int screenHeightTwips, int windowHeightTwips, int64_t startTop);
// Where the floating main window starts (and where the tray brings a docked one back): its right
// edge 80 twips short of the screen's right edge, its top from MainStartTop; a window wider than
// the screen allows keeps its left edge on the screen.
TwipPoint MainStartPosition(int screenWidthTwips, int screenHeightTwips, int windowWidthTwips, int windowHeightTwips,
                            int64_t startTop);

// The eight pieces of the skin picture (PW x PH twips) painted onto a W x H main window, in
// painting order: destination and source rectangles; a larger destination stretches the piece.
struct SkinPiece {
    TwipRect dest;
    TwipRect src;
};
std::vector<SkinPiece> MainSkinPieces(int W, int H, int PW, int PH);

// The six tabs in their order: caption and panel.
struct TabInfo {
    const char* caption;
    const char* panel;
};
extern const TabInfo kMainTabs[6];
// The five lists in layout order: lvQuery, lvSimple, lvFile, lvTools, lvPersonal.
extern const char* const kMainLists[5];

class MainLayout {
public:
    // Every control where the window design puts it, for a 4500 x 7380 window. The window's size
    // is remembered in `config`'s StartMainWidth and StartMainHeight, which outlives the layout.
    // run: the run's shared state, whose query mode the query panel's fold button follows and the
    // first selection of the query tab sets.
    explicit MainLayout(Settings& config, RunState& run);

    int width() const { return m_width; }
    int height() const { return m_height; }

    bool has(const QString& name) const { return m_controls.count(name) != 0; }
    LayoutControl& at(const QString& name);
    const LayoutControl& at(const QString& name) const;
    const std::map<QString, LayoutControl>& controls() const { return m_controls; }

    // Column widths (twips) of a list, column 1 first.
    std::vector<int>& columns(const QString& list) { return m_columns.at(list); }
    const std::vector<int>& columns(const QString& list) const { return m_columns.at(list); }

    // Number of buttons in a category-button array, its hidden template element 0 included.
    int buttonCount(const QString& array) const;
    void setButtonCount(const QString& array, int count);

    // From ApplyFontSize: the widths the resize gives columns 1 and 3.
    int iconColumnWidth = 290;
    int titleColumnReserve = 570;
    // False until the first resize; from the second resize on the height is remembered.
    bool firstResizeDone = false;
    // "1".."6" after the first tab selection, empty before.
    QString currentTab;
    bool queryTabVisited = false;
    // The window is collapsed to its strip at the left or right screen edge: a resize then lays
    // nothing out.
    bool collapsed = false;
    // The user folded the category bar of that panel away (its fold button, kept for the run).
    bool simpleBarCollapsed = false;
    bool fileBarCollapsed = false;
    bool toolsBarCollapsed = false;
    bool personalBarCollapsed = false;

    // A height or width that would come out negative is refused and the control keeps its value,
    // as a control refuses such a size; returns whether the value was taken.
    bool setWidth(const QString& name, int width);
    bool setHeight(const QString& name, int height);

    // The window's size changes. Runs the resize layout only when the size really changed
    // (a window that is given its own size raises no resize). Each value is first brought into
    // 0..kLargestWindowTwips.
    void SetWindowSize(int64_t width, int64_t height);
    // The window's resize event: lays out every control for the current size, writes
    // StartMainWidth and (from the second resize on) StartMainHeight; does nothing while
    // the window is collapsed.
    void Resize();

    // The set-up's first step: start size from StartMainWidth/StartMainHeight, then the clamps,
    // each change a resize of its own as the window raises them. Any stored value, also one far
    // outside the clamps, ends at the clamped size.
    void ApplyStartSize(int screenHeightTwips);

    // Puts the fold button of panel "1".."5" at the top-right corner of its list and sets its arrow
    // from its bar's visibility; "1" (cmdQueryHide) is visible only in query mode Knowledge.
    void PlaceCategoryToggle(const QString& panel, const QString& list);

    // The tab strip's click on tab k (1..6). Returns true when this was the first selection of
    // the query tab (query mode "1" and the filter colours were set).
    bool SelectTab(int k);
    // The fold buttons' clicks.
    void ClickFoldButton(const QString& button);

private:
    void add(const QString& name, const QString& container, TwipRect rect, bool visible = true);
    void foldPanelBar(const QString& container, const QString& array, const QString& list, const QString& panel,
                      bool& collapsedFlag, const QString& panelNumber, const QString& button, int reserve);
    void foldQueryBars();

    Settings* m_config;
    RunState* m_run;
    int m_width = 4500;
    int m_height = 7380;
    std::map<QString, LayoutControl> m_controls;
    std::map<QString, std::vector<int>> m_columns;
    std::map<QString, int> m_buttonCounts;
};
