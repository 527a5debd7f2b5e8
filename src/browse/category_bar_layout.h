#pragma once
// The category button bars as arithmetic: where each button of a bar goes, how high the bar and
// its inner panel grow, when the scroll bar shows, where the list below the bar goes, which
// category a rebuild selects again, and the shortened caption of a long name. Everything is in
// twips; the text width of a caption is handed in (the main window measures it in its own font),
// so the figures can be checked without a window.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Text width in twips of a caption in the main window's font.
using TextWidthTwips = std::function<int(const QString&)>;

// The six bars, in the order of the main window's bar arrays.
enum class CategoryBar {
    Big = 0,
    Little = 1,
    Simple = 2,
    File = 3,
    Tools = 4,
    Personal = 5
};
inline constexpr int kCategoryBarCount = 6;

// Which growth rule a bar follows: the four panel bars, the big bar (inner panel 50 higher) and
// the small bar (inner panel 50 higher, 80 instead of 70 for the rows after its second while its
// container grows).
enum class BarGrowth {
    Panel,
    Big,
    Little
};
BarGrowth GrowthOf(CategoryBar bar);

// Figures of the bars' design.
inline constexpr int kBarButtonHeight = 330;     // the template button's height
inline constexpr int kBarButtonMaxWidth = 1890;  // a wider name is shortened
inline constexpr int kBarCaptionCut = 1440;      // the shortened caption's prefix passes this
inline constexpr int kBarButtonGap = 90;         // between two buttons of a row
inline constexpr int kBarRowGap = 70;            // between two rows
inline constexpr int kBarStartHeight = 360;      // container and inner panel of a one-row bar
// Height of each bar's scroll bar, which is the height limit of its container.
int BarScrollHeight(CategoryBar bar);

// EllipsizeCaption: the shortest prefix (from the first character) wider than 1440 twips,
// followed by "..."; the whole text followed by "..." when no prefix is that wide.
QString EllipsizeCaption(const QString& name, const TextWidthTwips& width);

struct BarButtonPlace {
    QString caption;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = kBarButtonHeight;
};

struct BarLayout {
    std::vector<BarButtonPlace> buttons;  // button i + 1 of the bar (element 0 is the template)
    int panelHeight = kBarStartHeight;    // the inner panel picCtrl...
    int containerHeight = kBarStartHeight;
    bool scrollShown = false;
};

// Lays out the buttons of one build in the order of `names`. innerWidth: the inner panel's width;
// scrollHeight: the bar's scroll bar height (its limit). Running width and height are 32-bit, so
// a bar of hundreds of rows keeps growing correctly.
BarLayout LayoutCategoryBar(BarGrowth growth, const QStringList& names, const TextWidthTwips& width, int innerWidth,
                            int scrollHeight);

// The top of the inner panel for a scroll bar at `value` (0..100): -((H - A) / 100 * V), in single
// precision as the scroll handler computes it, rounded to whole twips.
int BarPanelTop(int panelHeight, int scrollBarHeight, int value);

// Where the list below a bar goes. A height that stays as it is: nullopt.
struct ListPlace {
    int top = 0;
    std::optional<int> height;
};
// A panel bar: with no category (count 0), built and shown, or built but folded.
ListPlace PanelListPlace(bool hasCategories, bool folded, int containerTop, int containerHeight, int panelHeight);
// lvQuery below the big bar: no big category; the big bar alone; the big and the small bar.
ListPlace QueryListBelowNoBars(int bigTop, int queryPanelHeight);
ListPlace QueryListBelowBig(int bigTop, int bigHeight, int queryPanelHeight);
// The quick path of LoadBigType with the small bar holding buttons (littleTop as it stands).
ListPlace QueryListBelowBothShown(int bigHeight, int littleTop, int littleHeight, int queryPanelHeight);
// A build of the small bar: it sits 50 below the big bar.
int LittleBarTop(int bigTop, int bigHeight);
ListPlace QueryListBelowLittleBuilt(int bigHeight, int littleTop, int littleHeight, int queryPanelHeight);

// The marker saved before a bar is cleared: the last non-empty marker of its buttons, else "".
QString SavedBarMarker(const QStringList& markers);

// What a highlighter does with its id box's text and the marker it is given: nothing at all when
// the id box is empty (no button is coloured); otherwise every button takes its normal look but
// the one whose tag equals the marker exactly, which is selected and clicked.
struct HighlightPlan {
    bool colour = false;  // the buttons are coloured at all
    int selected = -1;    // 0-based index of the button to select and click, -1 none
};
HighlightPlan PlanHighlight(const QString& idBoxText, const QString& marker, const QStringList& tags);

// Whether LoadBigType rebuilds (and which one-shot requests it consumes) or only shows the bars.
struct BigBarGate {
    bool rebuild = false;
    bool consumeReload = false;    // m_ReloadBigBar back to false
    bool consumeRelayout = false;  // the run's barRelayout back to false
};
BigBarGate DecideBigBarBuild(bool reloadBigBar, bool barRelayout, bool subWindowOpen, int bigButtons);

// Colours of the bars' buttons (BGR as the drawn button takes them).
struct BarColours {
    uint32_t selected;     // BackColor, MouseDownColor, MouseOnColor, Style3DColor1 of the selected button
    uint32_t normal;       // BackColor, MouseDownColor, Style3DColor1 of the others
    uint32_t normalHover;  // MouseOnColor of the others
};
BarColours ColoursOf(CategoryBar bar);

// The scroll bar's value after a wheel notch (delta +120 up: -20; -120 down: +20), kept in 0..100.
int BarValueAfterNotch(int value, int notchSign);
