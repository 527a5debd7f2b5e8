#pragma once
// Category combo boxes filled from and matched against the databases. The statements are the
// category store's (categories/combo_store.h): table and column names come from code and are
// checked against the schema; values in where clauses are bound ("?" + params).
//
// Defined inline here: the functions need Qt Widgets, which the plain libraries do not link, so
// each window that uses them compiles them with its own Widgets dependency.
#include <QComboBox>
#include <QSignalBlocker>
#include <QString>
#include <QVariantList>
#include <cstdint>

#include "app/messages.h"
#include "categories/combo_store.h"
#include "data/database.h"

// Clears the combo box, adds firstEntry ("请选择分类", "请选择大类", "请选择小类"), then the column of
// every row of "select column from table" + where (for example " where itemid=?" with params {2},
// or empty), in `order` (AppendOrderBy(..., "serialnum", order)), and selects entry 0:
// currentIndexChanged is emitted once, after the last entry was added. Null gives "".
inline void FillComboShared(const QString& firstEntry, const QString& column, const QString& table, QComboBox* combo,
                            ListOrder order, const QString& where = {}, const QVariantList& params = {});
inline void FillComboPersonal(const QString& firstEntry, const QString& column, const QString& table, QComboBox* combo,
                              ListOrder order, const QString& where = {}, const QVariantList& params = {});
inline void FillCombo(DbKind kind, const QString& firstEntry, const QString& column, const QString& table,
                      QComboBox* combo, ListOrder order, const QString& where = {}, const QVariantList& params = {});

// The id, as text, of the first row of table whose column equals the selected entry (letter case
// ignored for names) + extra (for example " and itemid=?" with params {2}). "" without opening the
// database when the leading entry (index 0) or nothing is selected. No such row: DbError
// kDbErrorNoRow.
inline QString LookupComboIdShared(const QString& column, const QString& table, QComboBox* combo,
                                   const QString& extra = {}, const QVariantList& params = {});
inline QString LookupComboIdPersonal(const QString& column, const QString& table, QComboBox* combo,
                                     const QString& extra = {}, const QVariantList& params = {});
inline QString LookupComboId(DbKind kind, const QString& column, const QString& table, QComboBox* combo,
                             const QString& extra = {}, const QVariantList& params = {});

// The id a save stores for the category a box shows: `kept` (what the box's choice read) when it
// holds one or the box shows its leading entry; otherwise the id read again now. The choice's read
// can fail (another workstation held the file), and choosing the same entry again changes nothing,
// so a box may show a category whose id was never read. A category that is no longer there:
// DbError kDbErrorCategoryGone; any other failure (a lock) goes to the caller as it is.
inline QString ShownCategoryId(DbKind kind, const QString& kept, const QString& column, const QString& table,
                               QComboBox* combo, const QString& extra = {}, const QVariantList& params = {});

// Reads "select column as TypeName from source where id=?" (source a table or view, for example
// name of simpletype or typename of v_simple), trims it ("" for Null or for a row that is gone, as
// when another workstation deleted it meanwhile) and selects the entry with that text
// (SelectComboItemByText). Reports its own errors in the program's message box
// (FormatErrorMessage) and returns; a missing row is no error.
inline void SelectComboByIdShared(qint64 id, const QString& column, const QString& source, QComboBox* combo);
inline void SelectComboByIdPersonal(qint64 id, const QString& column, const QString& source, QComboBox* combo);
inline void SelectComboById(DbKind kind, qint64 id, const QString& column, const QString& source, QComboBox* combo);

// Selects the first entry whose text equals text exactly (letter case counts); when none does,
// the selection stays as it was.
inline void SelectComboItemByText(QComboBox* combo, const QString& text);

inline void FillCombo(DbKind kind, const QString& firstEntry, const QString& column, const QString& table,
                      QComboBox* combo, ListOrder order, const QString& where, const QVariantList& params)
{
    const QString sql = CategoryNamesSql(kind, column, table, where, order);
    {
        // Filled silently, so that the selection of entry 0 below is signalled once, with every
        // entry in place.
        const QSignalBlocker quiet(combo);
        combo->clear();
        combo->addItem(firstEntry);
        combo->addItems(ReadCategoryNames(kind, sql, params));
        combo->setCurrentIndex(-1);
    }
    combo->setCurrentIndex(0);
}

inline void FillComboShared(const QString& firstEntry, const QString& column, const QString& table, QComboBox* combo,
                            ListOrder order, const QString& where, const QVariantList& params)
{
    FillCombo(DbKind::Shared, firstEntry, column, table, combo, order, where, params);
}

inline void FillComboPersonal(const QString& firstEntry, const QString& column, const QString& table, QComboBox* combo,
                              ListOrder order, const QString& where, const QVariantList& params)
{
    FillCombo(DbKind::Personal, firstEntry, column, table, combo, order, where, params);
}

inline QString LookupComboId(DbKind kind, const QString& column, const QString& table, QComboBox* combo,
                             const QString& extra, const QVariantList& params)
{
    if (combo->currentIndex() <= 0)
        return QString("");
    return LookupCategoryId(kind, column, table, combo->currentText(), extra, params);
}

inline QString LookupComboIdShared(const QString& column, const QString& table, QComboBox* combo, const QString& extra,
                                   const QVariantList& params)
{
    return LookupComboId(DbKind::Shared, column, table, combo, extra, params);
}

inline QString LookupComboIdPersonal(const QString& column, const QString& table, QComboBox* combo,
                                     const QString& extra, const QVariantList& params)
{
    return LookupComboId(DbKind::Personal, column, table, combo, extra, params);
}

inline QString ShownCategoryId(DbKind kind, const QString& kept, const QString& column, const QString& table,
                               QComboBox* combo, const QString& extra, const QVariantList& params)
{
    if (!kept.trimmed().isEmpty() || combo->currentIndex() <= 0)
        return kept;
    try {
        return LookupComboId(kind, column, table, combo, extra, params);
    } catch (const DbError& e) {
        if (e.number() == kDbErrorNoRow)
            throw DbError(kDbErrorCategoryGone, kCategoryGoneMessage, e.sql());
        throw;
    }
}

inline void SelectComboById(DbKind kind, qint64 id, const QString& column, const QString& source, QComboBox* combo)
{
    QString text;
    try {
        text = ReadCategoryName(kind, id, column, source);
    } catch (const DbError& e) {
        ShowProgramMessage(e.message());
        return;
    }
    SelectComboItemByText(combo, text);
}

inline void SelectComboByIdShared(qint64 id, const QString& column, const QString& source, QComboBox* combo)
{
    SelectComboById(DbKind::Shared, id, column, source, combo);
}

inline void SelectComboByIdPersonal(qint64 id, const QString& column, const QString& source, QComboBox* combo)
{
    SelectComboById(DbKind::Personal, id, column, source, combo);
}

inline void SelectComboItemByText(QComboBox* combo, const QString& text)
{
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i) == text) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}
