#pragma once
// The categories of the quick phrases, tools, private items and stored files: one table of
// categories (id, name, username, serialnum) per kind, whose records name their category in
// `typeid`. A category kind is a row of data (CategoryKind); the category windows
// (category_windows.h) and this store act on any kind by its row.
//
// Every value is bound. The table names come only from a kind row and are checked against the
// database's format before a statement is built (DbError kDbErrorBadName otherwise), so a name
// with an apostrophe, "%" or "_" is stored and found as typed.
#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

#include "data/database.h"
#include "browse/category_bar_layout.h"
#include "browse/selection.h"

// Where a kind's categories and records live.
struct CategoryTables {
    DbKind db = DbKind::Shared;
    QString categoryTable;  // "simpletype"
    QString recordTable;    // "simple"; its column typeid holds the category id
    // A category table shared with other kinds: this kind's rows carry this itemid (the knowledge
    // base's big categories are the rows of type with itemid 2). Lists, checks and reads see only
    // those rows; an insert writes it.
    std::optional<int> itemId = std::nullopt;
};

// The texts a kind's windows show where the kinds differ.
struct CategoryTexts {
    QString selectToEdit = QStringLiteral("请选择要编辑的分类!");
    QString selectToDelete = QStringLiteral("请选择要删除的分类!");
    QString deleteRecordsFirst = QStringLiteral("请先删除此分类下所有的记录!");
    QString confirmDelete = QStringLiteral("您确认要删除此分类吗?");
    QString confirmDeleteWithRecords = QStringLiteral("此分类下的所有的记录将被\r\n一起删除,您确定要删除此分类吗?");
};

// A kind whose categories are nodes of the main tree: key prefix & id, under parentKey, image.
struct CategoryNode {
    QString keyPrefix;  // "T20"
    QString parentKey;  // "I2"
    int image = 0;
};

// One kind of category and everything its windows need to know of it.
struct CategoryKind {
    CategoryTables tables;
    QString recordKeyPrefix;  // the records' key in the main views: "S", "L", "P", "F"
    BrowseList panelList = BrowseList::Simple;  // the main window's panel list of the records
    CategoryBar bar = CategoryBar::Simple;      // the main window's bar of these categories
    QString managerWindow;                      // "frmSimpleType"
    QString newWindow;                          // "frmSimpleTypeNew"
    QString editWindow;                         // "frmSimpleTypeEdit"
    // The main window's category id box the Edit dialog reads (txtSimpleTypeId ...).
    QString BrowseSelection::*categoryIdBox = &BrowseSelection::txtSimpleTypeId;
    int nameLimit = 20;  // characters the name box takes
    CategoryTexts texts = {};
    // Set for a kind shown in the main tree: adds and renames patch its node; the Edit dialog
    // opened from the tree (g_GoodsOpenFrom Tree) reads its id from the tree's txtKey.
    std::optional<CategoryNode> node = std::nullopt;
    // The bar is shown only while the query panel shows knowledge (the run's query mode Knowledge): rebuilt only then.
    bool barInKnowledgeModeOnly = false;
    // A name of blanks is refused ("请输入名称!") instead of stored empty.
    bool refuseBlankName = false;
    // A rename writes the renaming user into username as well (the private categories).
    bool renameWritesUser = false;
};

// A list statement with its bound values.
using CategoryStatement = BoundStatement;

// ---- lists ----
// Every category ("id", "name"), in the order of the Sort setting for the column serialnum.
CategoryStatement CategoryListStatement(const CategoryTables& t, ListOrder order);
// The categories whose name contains `text` literally ("%" and "_" match themselves), same order.
// An empty text lists every category.
CategoryStatement CategoryQueryStatement(const CategoryTables& t, const QString& text, ListOrder order);

// ---- checks and reads ----
// Whether a category has exactly this name (as the name column compares), other than exceptId.
bool CategoryNameTaken(const CategoryTables& t, const QString& name, std::optional<qint64> exceptId = std::nullopt);
// The trimmed name of the category ("" for Null); DbError kDbErrorNoRow when it is gone.
QString LoadCategoryName(const CategoryTables& t, qint64 id);
// The number of records of the category and their ids (in id order).
int CountCategoryRecords(const CategoryTables& t, qint64 id);
QList<qint64> CategoryRecordIds(const CategoryTables& t, qint64 id);

// ---- writes ----
// Adds a category with this name and user; returns its id (the insert's own).
qint64 InsertCategory(const CategoryTables& t, const QString& name, const QString& userName);
// Gives the category this name (and, when given, the renaming user in username); DbError
// kDbErrorNoRow when it is gone (nothing written).
void RenameCategory(const CategoryTables& t, qint64 id, const QString& name,
                    const std::optional<QString>& userName = std::nullopt);
// Deletes the category when it holds no records, the count and the delete in one transaction, so
// a record filed meanwhile keeps its category. False (nothing deleted) when it holds records.
bool DeleteEmptyCategory(const CategoryTables& t, qint64 id);
// Deletes the category and its records in one transaction: all or nothing. Returns the ids of
// the records deleted.
QList<qint64> DeleteCategoryWithRecords(const CategoryTables& t, qint64 id);

// ---- what every category delete shares (category_delete.h, knowledge_category_delete.h) ----
struct MainViewSet;
struct RunState;

// The caller's question box (true for "yes") and message box.
struct CategoryDeleteDialogue {
    std::function<bool(const QString&)> confirm;
    std::function<void(const QString&)> message;
};

enum class CategoryDeleteResult {
    NotAllowed,    // the user's grade may not delete it: nothing asked
    Refused,       // mode "0" and children: the message was shown
    Declined,      // the answer was "no"
    NothingAsked,  // a mode other than "0" and "1"
    Deleted
};

// Where a delete shows its outcome once the database has committed it. Every member may be left
// empty; that step is skipped then.
struct CategoryDeleteViews {
    MainViewSet* views = nullptr;
    // The main window's selection fields: the bars' id boxes (txtBigid names the big category the
    // bars show).
    BrowseSelection* selection = nullptr;
    // The bar's id box of the deleted category is emptied before its bar is rebuilt (a delete
    // started from the bar).
    bool emptyIdBox = false;
    // Rebuilds a bar of the main window: the big bar, the small bar of a big category, a panel bar.
    std::function<void(CategoryBar, qint64)> rebuildBar;
    // The run's shared state: how the small bar selects after the rebuild (null: left as it is).
    RunState* run = nullptr;
};
