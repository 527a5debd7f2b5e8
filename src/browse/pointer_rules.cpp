/*
 * Answers the main window's pointer questions from the arguments alone: whether a header resize is
 * refused, whether a position counts as outside a control, which wheel code a list has and what
 * that code scrolls, and which column the title balloon reads. No state is kept, so the calls need
 * no order.
 */
#include "browse/pointer_rules.h"

#include <algorithm>
#include <array>

namespace {

template <size_t N>
bool InSet(const std::array<int, N>& set, int column)
{
    return std::find(set.begin(), set.end(), column) != set.end();
}

}  // namespace

bool IsFixedQueryColumn(int column)
{
    return InSet(std::array<int, 5>{1, 2, 4, 5, 6}, column);
}

bool IsFixedSimpleColumn(int column)
{
    return InSet(std::array<int, 2>{1, 2}, column);
}

bool IsFixedToolsColumn(int column)
{
    return InSet(std::array<int, 3>{1, 2, 4}, column);
}

bool QueryHeaderAnswer(int event, int column)
{
    return event == kHeaderBeginTrack && IsFixedQueryColumn(column);
}

bool SimpleHeaderAnswer(int event, int column)
{
    return event == kHeaderBeginTrack && IsFixedSimpleColumn(column);
}

bool ToolsHeaderAnswer(int event, int column)
{
    return event == kHeaderBeginTrack && IsFixedToolsColumn(column);
}

bool HoverOutside(HoverArea area, double x, double y, double w, double h)
{
    if (x < 60 || y < 60)
        return true;
    switch (area) {
    // The strips are measured from the control's far edges: in a list 5000 wide, x = 4700 is
    // outside because it exceeds 4640.
    case HoverArea::Tree: return x > w - 360 || y > h - 380;
    case HoverArea::List: return x > w - 360 || y > h;
    case HoverArea::Panel: return x > w || y > h;
    }
    return true;
}

int ListWheelTarget(const QString& listName)
{
    static const char* const names[] = {"lvQuery", "lvSimple", "lvFile", "lvTools", "lvPersonal"};
    // The sum works only while the list codes stay consecutive from kWheelQuery in the order of
    // names.
    for (int i = 0; i < 5; ++i)
        if (listName == QLatin1String(names[i]))
            return kWheelQuery + i;
    return 0;
}

bool WheelTargetScrollsLines(int code)
{
    return (code >= kWheelTree && code <= kWheelPersonal) || code == kWheelQuickList;
}

bool WheelTargetMovesBar(int code)
{
    return code >= kWheelBarBig && code <= kWheelBarFile;
}

std::optional<int> BalloonColumn(const std::vector<int>& columnLefts, int px)
{
    // Searching from the right finds the last match: edges 0, 50, 120 with px 50 give column 1, as
    // an equal edge does not count.
    for (int i = int(columnLefts.size()) - 1; i >= 0; --i)
        if (columnLefts[size_t(i)] < px)
            return i + 1;
    return std::nullopt;
}

bool BalloonShows(int column, int textWidthTwips, int columnWidthTwips)
{
    return column == 3 && textWidthTwips + 245 > columnWidthTwips;
}
