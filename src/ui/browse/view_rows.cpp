/*
 * Maps a row's fields to numbered sub-item texts and builds the uncounted row that closes a list.
 */
#include "ui/browse/view_rows.h"

#include "ui/browse/entry_keys.h"

QString ListRowData::subItem(int n) const
{
    switch (n) {
    case 1: return key;
    case 2: return title;
    case 3: return description;
    case 4: return flag;
    case 5: return url;
    // Other numbers, 0 included, give an empty text.
    default: return {};
    }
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
