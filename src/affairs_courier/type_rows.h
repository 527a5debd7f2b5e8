#pragma once
// What the writers of the company affairs (itemid 3) and the courier links (itemid 4) share: both
// are rows of the shared table `type`, told apart by their item kind. A writer checks its form
// (a name taken is looked for among the rows of its own kind only), writes its row, then patches
// the lists; a refused check writes nothing and a row gone meanwhile patches nothing.
//
// Plain logic: Qt Core and Qt Sql (no widgets).
#include <QString>
#include <optional>
#include <type_traits>
#include <utility>

#include "browse/item_forms.h"
#include "browse/item_writes.h"
#include "browse/manager_item_list.h"
#include "data/database.h"

// Whether a row of `itemKind` other than `exceptId` (a change leaves out its own row; nullopt for
// a new row) already has the name, compared as given (bound). A database error throws DbError.
bool TypeNameTaken(int itemKind, const QString& name, std::optional<qint64> exceptId);

// One writer's row of `type`: `values` for the insert and the update alike, `insertOnly` for the
// insert alone (which also takes the item kind and the user name; the update leaves the user name
// as it is).
struct TypeRowWrite {
    int itemKind = 0;
    DbValues values;
    DbValues insertOnly;
    QString goneMessage;  // the DbError's text when the row to change is gone
};

// What a writer's save returns: its checks' verdict and the row written.
template <typename Check>
struct TypeRowSave {
    Check check;
    qint64 id = 0;  // the row written
    bool written() const { return check.ok && id > 0; }
};

// The update of the row `id` of the kind (`existing`: exactly one row, else DbError kDbErrorNoRow
// with the write's gone text) or the insert of a new one: the id written.
qint64 WriteTypeRow(const TypeRowWrite& write, bool existing, qint64 id);

// A writer's save: a refused `check` returns at once; otherwise the row (WriteTypeRow), then the
// lists (PatchSavedItem) with `item` given the id written.
template <typename Check, typename Item>
TypeRowSave<Check> SaveTypeRow(Check check, const TypeRowWrite& write, bool existing, qint64 id, Item item,
                               const ItemWrites<Item>& kind, std::type_identity_t<ManagerItemList<Item>>* own,
                               MainViewSet* views)
{
    TypeRowSave<Check> result{std::move(check)};
    if (!result.check.ok)
        return result;
    result.id = WriteTypeRow(write, existing, id);
    item.id = result.id;
    PatchSavedItem(kind, item, existing, own, views);
    return result;
}
