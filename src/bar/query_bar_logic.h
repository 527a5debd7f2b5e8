#pragma once
// The quick-search bar's arithmetic and rules without its window: its sizes by MainFontSize, the
// layout of its controls after a resize, which columns are fixed, the search statements and rows,
// when the result list opens and closes, the states of its popup menu and the copy of a row into
// its selection fields. All sizes are in twips.
#include <QList>
#include <QRect>
#include <QString>
#include <optional>

#include "app/typed_settings.h"
#include "browse/menu_states.h"
#include "browse/query_list.h"
#include "browse/selection.h"
#include "browse/view_rows.h"

// Design values of frmQuery.
namespace querybar {
constexpr int kDesignWidth = 8685;  // client area
constexpr int kDesignHeight = 2220;
constexpr int kListHeight = 1800;  // lvQuery
constexpr int kListTop = 405;
constexpr int kListLeft = 20;
constexpr int kPicQueryLeft = 620;
constexpr int kPicQueryTop = 20;
constexpr int kLabelTop = 50;  // lblQuery
// The bar with only its search row: the full height (kDesignHeight) less the list and 10 twips.
constexpr int kSearchRowHeight = kDesignHeight - kListHeight - 10;
// What the open list adds to the bar's height.
constexpr int kListGrow = kListHeight + 10;
}  // namespace querybar

// The bar's sizes for the main font size (QueryBarSizesFor): "small", "middle", "big"; any other
// text as "small".
struct QueryBarSizes {
    int fontPoints;  // the window's and the list's font
    int iconPixels;  // imgList's icons, square
    int iconColumn;  // the icon column, twips
    bool operator==(const QueryBarSizes&) const = default;
};
QueryBarSizes QueryBarSizesFor(Settings::FontSize size);

// The Resize arithmetic for a window width.
struct QueryBarLayout {
    int picQueryWidth, lvQueryWidth, column1Width, column3Width, txtNameWidth, txtPromptWidth;
    bool operator==(const QueryBarLayout&) const = default;
};
QueryBarLayout QueryBarResize(int windowWidth, int iconColumn);

// Columns 1, 2, 4, 5 and 6 (1-based) cannot be resized; only "标题" (3) can.
bool IsFixedResultColumn(int column);
// lvQuery_HeaderEvent: refuses (true) only the start of a resize (4) of a fixed column.
bool QueryBarHeaderEvent(int event, int column);

// The hover's outside test (twips, relative to the list): outside when x or y is under 60 or
// beyond the list's width or height. Inside, the wheel scrolls the list without the focus.
bool BarListPointInside(int x, int y, int listWidth, int listHeight);

// The title tooltip: a title whose width in the bar's font plus 245 twips exceeds its column.
bool TitleNeedsTooltip(int textWidth, int columnWidth);

// The statements of a search for the text (trimmed; bound and matched as the main window's
// search box matches it): knowledge items always, then quick phrases, stored files, tools and
// private items as their QueryShow*Flag in `settings` allows.
QList<QueryStatement> BarSearchStatements(const QString& text, const Settings& settings);
// Their rows from the catalogue (no count row: the bar's list has none; it shows the main
// window's pictures 7..12 as its 1..6: kBarIconFold). Throws DbError when a table cannot be read.
CatalogueResult BarSearchResult(const QString& text, const Settings& settings);
constexpr int kBarIconFold = 6;

// What the search does with the list after refilling it (the untrimmed text, the new rows, the
// list's visibility): Open grows the bar by the list's height plus 10 twips, Close shrinks it.
enum class BarListChange {
    Keep,
    Open,
    Close
};
BarListChange BarListAfterSearch(const QString& untrimmedText, int rows, bool listVisible);

// The side of the search row the open list takes: under it, unless the grown bar would then reach
// past the bottom of the screen's work area (where the window manager would push it up over the
// chat window) and there is more room above the row than under it. The row itself stays where
// the tracker placed it either way. All in twips, screen coordinates.
bool BarListOpensAbove(int rowTop, int areaTop, int areaBottom);
// The search row's place (twips, screen coordinates) for the one the tracker asks for beside the
// chat window: whole inside the work area of the chat window's screen. Where there is no room
// under the chat window (a chat window reaching the bottom of the work area, as a maximised one
// does) the row sits on the work area's bottom edge, over the chat window's lowest part; the
// window manager would otherwise push all but a sliver of it off the screen. A row wider than
// the work area is cut to its width. An empty area leaves the row as asked.
QRect BarRowInWorkArea(const QRect& row, const QRect& area);
// The vertical places of the bar's parts with the list open on that side: how far the search
// row's controls sit below their design places, and the list's top.
struct BarListSideLayout {
    int rowShift, listTop;
    bool operator==(const BarListSideLayout&) const = default;
};
BarListSideLayout BarListSide(bool above);

// The items of mnuRightBottomQuery as the bar sets them before popping it up. An unset value
// leaves the item as it was.
struct BarMenuStates {
    std::optional<QString> copyCaption;
    bool separatorVisible = false, copyVisible = false, copyFileVisible = false;
    std::optional<bool> copyEnabled, copyFileEnabled;
    bool editEnabled = true;
    bool operator==(const BarMenuStates&) const = default;
};
// kind: the first letter of the row's key ("W", "S", "F", "L", "P"); grade: g_UserGrade;
// hasPicture: the entry's picture is not Null (asked only for "W" and "P").
BarMenuStates BarPopupStates(QChar kind, int grade, bool hasPicture);
// The same states as a setup of the menu form's mnuRightBottomQuery (Edit always shown).
MenuSetup BarListMenuSetup(const BarMenuStates& states);

// SelectResultItem: copies row (sub-items 1, 2, 3) into the fields and sets both selection
// sources of the main window's selection to "3", only when no edit window from the bar is open
// (the run's bottomEditForm 0) and there is a selected row (null: none, which changes nothing). True when
// it copied.
bool SelectResultItem(const RunState& run, BarSelection& fields, BrowseSelection& sources, const ListRowData* selected);
