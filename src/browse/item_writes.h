#pragma once
// What the writers of an item kind share around their own statements: after a save or a delete,
// the rows that show the item are patched in place, in the manager's own list
// (manager_item_list.h) and in the main views (main_views.h). A kind describes itself once, by its
// database, its delete and its patches of the main views:
//
//     const ItemWrites<ToolItem>& ToolWrites()
//     {
//         static const ItemWrites<ToolItem> writes{.db = DbKind::Personal,
//                                                  .deleteSql = QStringLiteral("delete from tools where id=?"),
//                                                  .added = ToolAdded,
//                                                  .changed = ToolChanged,
//                                                  .removed = ToolRemoved};
//         return writes;
//     }
//
// (the three patches have one type: naming each keeps `added` and `changed` from trading places),
// its save ends with PatchSavedItem, and its manager's "删除" runs DeleteItem.
#include <QString>
#include <type_traits>

#include "browse/main_views.h"
#include "browse/manager_item_list.h"
#include "data/database.h"

template <typename Item>
struct ItemWrites {
    DbKind db = DbKind::Shared;
    QString deleteSql;  // deletes the item whose id is its one bound value
    // The main views after a save added `item`, after a save changed it, and after the delete of
    // `id`. Each skips a view that is not there and a node or row the view does not hold.
    void (*added)(MainViewSet& views, const Item& item) = nullptr;
    void (*changed)(MainViewSet& views, const Item& item) = nullptr;
    void (*removed)(MainViewSet& views, qint64 id) = nullptr;
};

// After a writer saved `item`: its row of the manager's own list (`own`, null for a writer that
// leaves the list alone), changed when the writer changed an item that was there (`existing`),
// else added; then the main views (`views` may be null).
template <typename Item>
void PatchSavedItem(const ItemWrites<Item>& kind, const Item& item, bool existing,
                    std::type_identity_t<ManagerItemList<Item>>* own, MainViewSet* views)
{
    if (own)
        own->SavedRow(item, existing);
    if (views)
        (existing ? kind.changed : kind.added)(*views, item);
}

// A manager's "删除" of the item `id`: the delete (throws DbError when it fails, and then nothing
// else changes), then its row of the own list and its nodes and rows of the main views. `own` and
// `views` may be null.
template <typename Item>
void DeleteItem(const ItemWrites<Item>& kind, qint64 id, std::type_identity_t<ManagerItemList<Item>>* own,
                MainViewSet* views)
{
    ExecuteSql(kind.db, kind.deleteSql, {id});
    if (own)
        own->RemoveRow(id);
    if (views)
        kind.removed(*views, id);
}
