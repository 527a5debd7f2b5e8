#pragma once
// A manager's own list over a plain list of items, for the tests of the item kinds' workflows.
#include <QList>

#include "browse/manager_item_list.h"

namespace qvtest {

template <typename Item>
class PlainItemList : public ManagerItemList<Item> {
public:
    QList<Item> rows;
    void AddRow(const Item& item) override { rows.append(item); }
    bool UpdateRow(const Item& item) override
    {
        for (auto& r : rows)
            if (r.id == item.id) {
                r = item;
                return true;
            }
        return false;
    }
    bool RemoveRow(qint64 id) override
    {
        return rows.removeIf([&](const Item& r) { return r.id == id; }) > 0;
    }
};

}  // namespace qvtest
