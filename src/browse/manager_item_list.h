#pragma once
// A manager's own list as an item kind's workflows patch it: one row per item, found by the item's
// id (Item has `id`: a whole number, or its text). The manager window implements it over its rows
// (ManagerItemRows in manager_window.h); tests implement it over plain lists.
#include <QtGlobal>
#include <type_traits>

template <typename Item>
class ManagerItemList {
public:
    using Id = std::remove_cvref_t<decltype(Item::id)>;
    // How an id is passed: a number by value, a text by reference.
    using IdArg = std::conditional_t<std::is_arithmetic_v<Id>, Id, const Id&>;

    virtual ~ManagerItemList() = default;
    // A new row, placed by the Sort setting and scrolled into view; the count rewritten.
    virtual void AddRow(const Item& item) = 0;
    // The row of item.id takes the item; false when it is not listed.
    virtual bool UpdateRow(const Item& item) = 0;
    // Removes the row of this id; the count rewritten. False when it is not listed.
    virtual bool RemoveRow(IdArg id) = 0;

    // The row of an item a writer has just saved: changed when the writer changed an item that
    // was there before (`existing`), else added.
    void SavedRow(const Item& item, bool existing)
    {
        if (existing)
            UpdateRow(item);
        else
            AddRow(item);
    }
};
