#pragma once
// The custom sort-order editor as plain logic: the tree of scopes, the one table that maps a tree
// node and the mouse button to the scope it lists and saves, the rows of a scope, the numbering
// rules (the clipboard's number text, ordering, renumbering) and the save.
//
// A scope is one table, filtered to one category or not, with the one serial column that orders
// it. Its key (SortScopeKey) is the chosen node's key, or "R" and that key when a button other
// than the left one chose the items of a category group or of a big category:
//
//     std::optional<SortScope> s = ChooseSortScope("T5", kTreeRight);   // key "RT5"
//     QList<SortRow> rows = ReadSortRows(*s, config.Order());
//     SortNumbersRead read(rows);
//     ... the user numbers the rows ...
//     SortSaveResult r = SaveSortNumbers(s->key, rows, &read);   // the rows changed, in parts
//
// Qt Core and the database layer only.
#include <QList>
#include <QString>
#include <QVariant>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "data/database.h"

namespace qvsort {

// The mouse button last pressed on the tree: 0 none yet, 1 left, 2 right, 4 middle.
inline constexpr int kTreeNone = 0;
inline constexpr int kTreeLeft = 1;
inline constexpr int kTreeRight = 2;
inline constexpr int kTreeMiddle = 4;

struct SortScope {
    QString key;     // SortScopeKey: "I1", "T5", "RT5", "RST3", ...
    DbKind db = DbKind::Shared;
    QString table;   // the table listed and updated
    QString column;  // its serial column
    // The filter of the listed rows: column = value; no filter when filterColumn is empty.
    QString filterColumn;
    QVariant filterValue;

    // "select id,name,<column> [as serialnum] from <table> [where <filter>=?]" with the ordering
    // clause of `order` (the Sort setting's) for the serial column.
    BoundStatement ListStatement(ListOrder order) const;
    // "update <table> set <column>=?1 where id=?2 and <column> is not ?1": the number, then the
    // id (a row that holds the number already is left as it is).
    QString UpdateStatement() const;
    bool operator==(const SortScope&) const = default;
};

// The scope a node chosen with that button (kTree*) lists. Nothing for a key that names no node
// of the tree ("X1", "T", "Tx", "ST", "S5").
std::optional<SortScope> ChooseSortScope(const QString& nodeKey, int treeButton);
// The scope a scope key names (as ChooseSortScope gave it). Nothing for any other text.
std::optional<SortScope> SortScopeOfKey(const QString& scopeKey);

// ---- the tree ----
struct SortTreeNode {
    QString key;     // the node's key, as ChooseSortScope reads it
    QString parent;  // "" for a root
    QString text;    // the row's name, trimmed ("" for Null)
    int icon = 0;    // imgList index 1..10; 0 none
    bool operator==(const SortTreeNode&) const = default;
};
// The tree icons, imgList indexes.
inline constexpr int kIconBig = 5;
inline constexpr int kIconSmall = 6;
inline constexpr int kIconSimple = 7;
inline constexpr int kIconFile = 8;
inline constexpr int kIconTools = 9;
inline constexpr int kIconPersonal = 10;

// Appends the nodes of the tree to `nodes` in order: the item rows in id order (only "I2" with
// children: its big categories, each with its small categories), then the groups "S", "F" (shared
// database), "L" and "P" (private database) with their categories. Categories come in the order
// of the Sort setting for serialnum. Throws DbError; the nodes read before the error stay in
// `nodes`, and no database is left open.
void LoadSortTreeNodes(QList<SortTreeNode>& nodes, ListOrder order);

// ---- the rows of a scope ----
struct SortRow {
    QString id;      // the "编号" cell
    QString name;    // the "名称" cell: trimmed, "" for Null
    QString number;  // the "序号" cell
    bool operator==(const SortRow&) const = default;
};
// The rows the scope lists, in the order of its statement. Throws DbError.
QList<SortRow> ReadSortRows(const SortScope& scope, ListOrder order);
class SortRowsRead;
// The same rows as they were read, with the numbers a save compares the cells with and the widest
// "序号" cell: what the window's list is made of, without a list of the rows in between (a scope
// may hold a million). Throws DbError.
SortRowsRead ReadSortRowsInOrder(const SortScope& scope, ListOrder order);

// ---- numbering ----
// The clipboard text that carries a picked number: "pelqo" followed by the number.
QString SortNumberText(const QString& number);
// The number a clipboard text carries: the trimmed text without its marker "pelqo" (possibly
// empty); nothing when the trimmed text does not begin with the marker.
std::optional<QString> NumberOfSortText(const QString& clipboardText);

// The list's own ordering: the "编号" column compares ids as whole numbers, "名称" compares the
// names as texts. The order of rows that compare equal is kept.
enum class SortColumn {
    Id,
    Name
};
void OrderSortRows(QList<SortRow>& rows, SortColumn column, bool ascending);
// The rows from top to bottom take the numbers 1, 2, 3, ...
void RenumberSortRows(QList<SortRow>& rows);
// Every row takes the number 0.
void ClearSortNumbers(QList<SortRow>& rows);

// A "序号" cell as the number it stores: a whole number from 0 to 2,147,483,647 written in the
// digits 0-9 only (surrounding blanks allowed); nothing for any other text.
std::optional<qint32> SortNumberOf(const QString& cell);

// ---- saving ----
// The numbers of a scope's rows as they were read from the file (or last saved there), by id:
// what a save compares the cells with, so that it writes only the rows whose number changed.
// Some 16 bytes a row.
class SortNumbersRead {
public:
    struct Number {
        qint64 id;
        qint64 number;  // -1: no number
    };
    SortNumbersRead() = default;
    explicit SortNumbersRead(const QList<SortRow>& rows);
    // The ids and numbers as read, in any order.
    explicit SortNumbersRead(std::vector<Number> numbers);
    // The number the row of this id held; nothing for a row not read, or whose cell held no number.
    std::optional<qint32> Of(qint64 id) const;
    // The row of this id holds `number` from now on; false (nothing changed) for a row not read.
    bool Set(qint64 id, qint32 number);
    qsizetype size() const { return qsizetype(m_numbers.size()); }

private:
    std::vector<Number> m_numbers;  // by id
};

// A scope's rows as ReadSortRowsInOrder read them.
class SortRowsRead {
public:
    qsizetype size() const;
    // Hands each row over in the order of the scope's statement, moved out of the read (once).
    template <class Take>
    void TakeRows(Take&& take)
    {
        for (const quint32 i : m_order)
            take(std::move(m_rows[i]));
        std::deque<SortRow>().swap(m_rows);
        std::vector<quint32>().swap(m_order);
    }
    SortNumbersRead numbers;  // the numbers as read
    qsizetype widestNumber = 0;  // the widest "序号" cell, in characters

private:
    friend SortRowsRead ReadSortRowsInOrder(const SortScope& scope, ListOrder order);
    std::deque<SortRow> m_rows;  // in the order read
    std::vector<quint32> m_order;  // the statement's order: indexes into m_rows
};

struct SortSaveResult {
    int badRow = 0;  // 1-based row whose "序号" cell is no number (nothing written); 0 none
    int written = 0;  // rows whose number changed in the file
};
// The text naming a refused row for the message box.
QString BadSortNumberText(int row, const SortRow& bad);
// Checks every "序号" cell first; when one is no number, its row is returned and nothing is
// written. Otherwise writes the number of each row whose number differs from `read` (every row
// without it) into the scope's serial column with bound values, by id, one statement prepared
// once. The writes run on a connection and a thread of their own (the window's thread meanwhile
// paints and answers, the user's input waits) in parts, each a transaction of its own that holds
// the file's write lock for some 40 ms and changes at most 5,000 rows, so that other
// workstations' commits get through between two parts and take each part in from the log of
// changed rows. A teammate reading between two parts may see the numbers half saved, never a row
// lost or doubled. After an error (DbError thrown) the parts committed before it stay and the
// failing part is rolled back; `read` is left as it was. On success `read` (when given) holds the
// numbers saved. A scope key that names no scope throws DbError(kDbErrorBadName).
SortSaveResult SaveSortNumbers(const QString& scopeKey, const QList<SortRow>& rows, SortNumbersRead* read = nullptr);
// Called on the saving thread after each part of SaveSortNumbers is committed, with the file let
// go (tests).
extern std::function<void()> g_sortSavePartEnded;

}  // namespace qvsort
