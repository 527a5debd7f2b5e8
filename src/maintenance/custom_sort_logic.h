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
//     ... the user numbers the rows ...
//     SortSaveResult r = SaveSortNumbers(s->key, rows);   // all rows or none
//
// Qt Core and the database layer only.
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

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
    // "update <table> set <column>=? where id=?": the number, then the id.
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
struct SortSaveResult {
    int badRow = 0;  // 1-based row whose "序号" cell is no number (nothing written); 0 none
    int written = 0;  // rows written
};
// The text naming a refused row for the message box.
QString BadSortNumberText(int row, const SortRow& bad);
// Checks every "序号" cell first; when one is no number, its row is returned and nothing is
// written. Otherwise writes the number of every row into the scope's serial column in one
// transaction with bound values: all rows or, after an error, none (DbError thrown). A scope key
// that names no scope throws DbError(kDbErrorBadName).
SortSaveResult SaveSortNumbers(const QString& scopeKey, const QList<SortRow>& rows);

}  // namespace qvsort
