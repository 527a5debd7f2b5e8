/*
 * Maps numbered sub-items onto a row's named fields, with those above 5 kept in a list that grows
 * on demand; the title's colour is stored apart from the other cells' colours.
 */
#include "browse/view_rows.h"

#include "browse/entry_keys.h"

QString ListRowData::subItem(int n) const
{
    switch (n) {
    case 1: return key;
    case 2: return title;
    case 3: return description;
    case 4: return flag;
    case 5: return url;
    // Past the end of `more`, value() gives an empty string, so reading never grows the list.
    default: return n > 5 ? more.value(n - 6) : QString();
    }
}

void ListRowData::setSubItem(int n, const QString& text)
{
    switch (n) {
    case 1: key = text; return;
    case 2: title = text; return;
    case 3: description = text; return;
    case 4: flag = text; return;
    case 5: url = text; return;
    default:
        if (n <= 5)
            return;
        // Setting sub-item 8 on an empty `more` appends three strings, then fills index 2; 6 and 7
        // stay empty.
        while (more.size() < n - 5)
            more.append(QString());
        more[n - 6] = text;
    }
}

std::optional<uint32_t> ListRowData::subItemColor(int n) const
{
    if (n == 2)
        return hasTitleColor ? std::optional<uint32_t>(titleColorBgr) : std::nullopt;
    for (const ListCellColor& c : cellColors)
        if (c.subItem == n)
            return c.bgr;
    return std::nullopt;
}

void ListRowData::setSubItemColor(int n, uint32_t bgr)
{
    if (n == 2) {
        titleColorBgr = bgr;
        hasTitleColor = true;
        return;
    }
    // Overwriting keeps one entry per sub-item; subItemColor returns the first match, so an
    // appended duplicate would be ignored.
    for (ListCellColor& c : cellColors)
        if (c.subItem == n) {
            c.bgr = bgr;
            return;
        }
    cellColors.append({n, bgr});
}

ListRowData MakeCountRow(int entryRows)
{
    ListRowData row;
    row.title = CountRowText(entryRows);
    row.titleColorBgr = kCountRowColorBgr;
    row.hasTitleColor = true;
    row.isCountRow = true;
    return row;
}
