#pragma once
// What the pointer does to the main window's views apart from selecting: the header answers that
// keep fixed columns from being resized, the areas inside which the tree, the lists and the
// category panels take the mouse wheel, the wheel target of each view, and the column under the
// pointer that the title balloon of the lists reads. Plain rules: the widgets apply them.
#include <QString>
#include <optional>
#include <vector>

// ---- column headers ----
// The header events a window is offered: 1 section clicked, 2 right click on the header,
// 3 divider double-clicked, 4 begin of a column resize, 5 end of a resize, 6 column changing,
// 7 column changed, 8 begin of a column drag, 9 end of a column drag.
enum HeaderEvent {
    kHeaderClick = 1,
    kHeaderRightClick = 2,
    kHeaderDividerDblClick = 3,
    kHeaderBeginTrack = 4,
    kHeaderEndTrack = 5,
    kHeaderItemChanging = 6,
    kHeaderItemChanged = 7,
    kHeaderBeginDrag = 8,
    kHeaderEndDrag = 9,
};

// Membership of the main window's fixed columns (1-based header positions).
bool IsFixedQueryColumn(int column);   // 1, 2, 4, 5, 6
bool IsFixedSimpleColumn(int column);  // 1, 2
bool IsFixedToolsColumn(int column);   // 1, 2, 4
// The answer of lvQuery_HeaderEvent and its twins: true (the action does not happen) exactly for
// the begin of a resize of a fixed column.
bool QueryHeaderAnswer(int event, int column);
bool SimpleHeaderAnswer(int event, int column);
bool ToolsHeaderAnswer(int event, int column);

// ---- hover areas (twips, relative to the control; w and h its own size) ----
enum class HoverArea {
    Tree,
    List,
    Panel
};
// True when the pointer counts as outside the control's area: near the left and top edges, over
// the scroll bar strip at the right and (tree) the bottom. A Leave of the control counts as
// outside as well.
bool HoverOutside(HoverArea area, double x, double y, double w, double h);

// Wheel targets of the main window's views (and the quick-search bar's list).
enum WheelTargetCode {
    kWheelTree = 1,
    kWheelQuery = 2,
    kWheelSimple = 3,
    kWheelFile = 4,
    kWheelTools = 5,
    kWheelPersonal = 6,
    kWheelBarBig = 7,
    kWheelBarLittle = 8,
    kWheelBarSimple = 9,
    kWheelBarTools = 10,
    kWheelBarPersonal = 11,
    kWheelBarFile = 12,
    kWheelQuickList = 13,
};
// The code of a main list by objectName ("lvQuery" 2 .. "lvPersonal" 6), 0 for any other name.
int ListWheelTarget(const QString& listName);
// Code 1..6 and 13 scroll by lines, 7..12 move a bar's scroll bar.
bool WheelTargetScrollsLines(int code);
bool WheelTargetMovesBar(int code);

// ---- the title balloon of the lists ----
// The column (1-based) under the pointer at pixel px, from the columns' left edges in pixels in
// display order: the last column whose left edge is less than px; nullopt when none is.
std::optional<int> BalloonColumn(const std::vector<int>& columnLefts, int px);
// The balloon shows the cell's full text when the column is the title column (3) and the text's
// width in the window's font, in twips, + 245 is more than the column's width in twips.
bool BalloonShows(int column, int textWidthTwips, int columnWidthTwips);
