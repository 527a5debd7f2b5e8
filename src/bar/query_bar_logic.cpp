/*
 * Works out the quick-search bar's geometry, search and menu decisions as plain values, so the
 * window only has to apply them. A text becomes statements, then catalogue rows, and the row count
 * and the list's visibility decide whether the list opens or closes. Opening then depends on two
 * steps that must agree: the side chosen from the work area, and the vertical offsets for that
 * side. The functions keep no state between calls; only the copy of a selected row writes into
 * objects the caller passes in.
 */
#include "bar/query_bar_logic.h"

#include "app/run_state.h"
#include "browse/selection.h"
#include "ui/common/window_placement.h"

QueryBarSizes QueryBarSizesFor(Settings::FontSize size)
{
    switch (size) {
    case Settings::FontSize::Middle: return {12, 20, 350};
    case Settings::FontSize::Big: return {15, 24, 410};
    case Settings::FontSize::Small: break;
    }
    // Small leaves the switch by break, so it shares this return with any value outside the three
    // cases.
    return {10, 18, 310};
}

QueryBarLayout QueryBarResize(int windowWidth, int iconColumn)
{
    QueryBarLayout l;
    l.picQueryWidth = windowWidth - querybar::kPicQueryLeft - 10;
    l.lvQueryWidth = windowWidth - 30;
    l.column1Width = iconColumn;
    // The third column takes what the icon column and a fixed 280 twips leave. For a window 8685
    // wide and an icon column of 310, the list is 8655 and this column 8065.
    l.column3Width = l.lvQueryWidth - l.column1Width - 280;
    l.txtNameWidth = l.picQueryWidth - 80;
    l.txtPromptWidth = l.txtNameWidth;
    return l;
}

bool IsFixedResultColumn(int column)
{
    return column == 1 || column == 2 || column == 4 || column == 5 || column == 6;
}

bool QueryBarHeaderEvent(int event, int column)
{
    return event == 4 && IsFixedResultColumn(column);
}

bool BarListPointInside(int x, int y, int listWidth, int listHeight)
{
    // The limits themselves count as inside: x = 60 and x = listWidth both pass, 59 does not.
    return !(x < 60 || y < 60 || x > listWidth || y > listHeight);
}

bool TitleNeedsTooltip(int textWidth, int columnWidth)
{
    return textWidth + 245 > columnWidth;
}

QList<QueryStatement> BarSearchStatements(const QString& text, const Settings& settings)
{
    // The all-kinds search of the main window without its company affairs and courier links.
    QList<QueryStatement> list;
    // Filtering the finished list keeps the order in which the main window's search gives its
    // statements.
    for (const QueryStatement& s : SearchStatements(QueryMode::All, text, settings))
        if (s.kind != QueryRowKind::Affair && s.kind != QueryRowKind::Express)
            list << s;
    return list;
}

CatalogueResult BarSearchResult(const QString& text, const Settings& settings)
{
    return SearchCatalogue(BarSearchStatements(text, settings));
}

BarListChange BarListAfterSearch(const QString& untrimmedText, int rows, bool listVisible)
{
    // Only a truly empty text closes the list. A text of spaces goes on to the row test below,
    // which can open the list but not close it, so a search without rows leaves an open list open.
    if (untrimmedText.isEmpty())
        return listVisible ? BarListChange::Close : BarListChange::Keep;
    return rows > 0 && !listVisible ? BarListChange::Open : BarListChange::Keep;
}

bool BarListOpensAbove(int rowTop, int areaTop, int areaBottom)
{
    using namespace querybar;
    const int rowBottom = rowTop + kSearchRowHeight;
    // With the row 410 high and the list adding 1810, a row at 9000 in an area from 0 to 11000
    // ends at 9410 and would grow to 11220. It does not fit, and 9000 above beats 1590 below, so
    // the list goes above. Equal room keeps it below.
    if (rowBottom + kListGrow <= areaBottom)
        return false;
    return rowTop - areaTop > areaBottom - rowBottom;
}

QRect BarRowInWorkArea(const QRect& row, const QRect& area)
{
    if (area.isEmpty())
        return row;
    // Only the width is cut; the row keeps its height, and the placing must use the cut size.
    const QSize size(qMin(row.width(), area.width()), row.height());
    return QRect(qvui::KeepOnScreen(row.topLeft(), size, area), size);
}

BarListSideLayout BarListSide(bool above)
{
    using namespace querybar;
    // Above: the design's layout turned upside down, the list's margin to the bar's edge kept.
    if (above)
        return {kListGrow, kDesignHeight - kListTop - kListHeight};
    return {0, kListTop};
}

BarMenuStates BarPopupStates(QChar kind, int grade, bool hasPicture)
{
    BarMenuStates m;
    const bool gradeAllowsEdit = grade != 0;
    switch (kind.unicode()) {
    case 'F':
    case 'L':
        m.copyCaption = QStringLiteral("复制文件");
        m.separatorVisible = m.copyVisible = true;
        m.copyEnabled = true;
        // Grade 0 blocks editing for F, S and W rows, while L and P rows stay editable at any
        // grade. Other kinds keep the default, which is enabled.
        m.editEnabled = kind == QLatin1Char('L') || gradeAllowsEdit;
        break;
    case 'S': m.editEnabled = gradeAllowsEdit; break;
    case 'W':
    case 'P':
        m.copyCaption = QStringLiteral("复制图片");
        m.separatorVisible = m.copyVisible = m.copyFileVisible = true;
        m.copyEnabled = m.copyFileEnabled = hasPicture;
        m.editEnabled = kind == QLatin1Char('P') || gradeAllowsEdit;
        break;
    default: break;
    }
    return m;
}

MenuSetup BarListMenuSetup(const BarMenuStates& s)
{
    MenuSetup setup;
    setup.menu = QStringLiteral("mnuRightBottomQuery");
    setup.changes.append({QStringLiteral("mnuRightBottomQueryEdit"), true, s.editEnabled, {}});
    setup.changes.append({QStringLiteral("mnuRightBottomQuery_separator1"), s.separatorVisible, {}, {}});
    setup.changes.append({QStringLiteral("mnuRightBottomQueryCopy"), s.copyVisible, s.copyEnabled, s.copyCaption});
    setup.changes.append({QStringLiteral("mnuRightBottomQueryCopyFile"), s.copyFileVisible, s.copyFileEnabled, {}});
    return setup;
}

bool SelectResultItem(const RunState& run, BarSelection& fields, BrowseSelection& sources, const ListRowData* selected)
{
    // Both conditions are tested before the first write, so a refusal leaves the fields and both
    // sources untouched.
    if (run.bottomEditForm != 0 || !selected)
        return false;
    fields.txtLvid = selected->subItem(1);
    fields.txtLvCaption = selected->subItem(2);
    fields.txtLvDescribe = selected->subItem(3);
    sources.g_TreeItemOpenFrom = OpenFrom::Bar;
    sources.g_PanelItemOpenFrom = OpenFrom::Bar;
    return true;
}
