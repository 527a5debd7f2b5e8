#pragma once
// A manager's own list as an item kind's workflows patch it: one row per item, found by the item's
// whole-number id (Item has `qint64 id`). The manager window implements it over its rows
// (ManagerItemRows in manager_window.h); tests implement it over plain lists.
#include <QtGlobal>

template <typename Item>
class ManagerItemList {
public:
    virtual ~ManagerItemList() = default;
    // A new row, placed by the Sort setting and scrolled into view; the count rewritten.
    virtual void AddRow(const Item& item) = 0;
    // The row of item.id takes the item; false when it is not listed.
    virtual bool UpdateRow(const Item& item) = 0;
    // Removes the row of this id; the count rewritten. False when it is not listed.
    virtual bool RemoveRow(qint64 id) = 0;
};
