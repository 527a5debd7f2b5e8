#pragma once
// The courier links without widgets: rows of the shared table `type` with itemid 4, each a name
// and a web address. The four writers of a link (the manager's "新增" and "编辑", the New and the
// Edit window's "确定") are one workflow whose differences are data; then the delete, the reads
// the windows load, and the manager's statements.
//
// A link's keys carry its flag digit: the tree node "T4" flag id under "I4", the query-list row
// "E" flag id. The windows write flag 1 ("T41" id, "E1" id), but a link stored with flag 0 is
// found as well: a change or a delete finds the node and the rows by kind and id whatever their
// flag digit.
//
// Every write is made before any view is touched, and reads and writes only rows of itemid 4.
//
// Plain logic: Qt Core and Qt Sql (no widgets).
#include <QString>

#include "data/database.h"
#include "browse/catalogue_format.h"
#include "browse/item_writes.h"
#include "browse/manager_item_list.h"
#include "affairs_courier/type_rows.h"

class clsPYLib;
class QSqlQuery;
struct MainViewSet;
struct TreeNodeData;

// ---- texts --------------------------------------------------------------------------------------
inline const QString kCourierEnterNameMessage = QStringLiteral("请输入名称!");
inline const QString kCourierEnterUrlMessage = QStringLiteral("请输入网址!");
inline const QString kCourierUrlEmptyMessage = QStringLiteral("网址不能为空!");
inline const QString kCourierNameExistsMessage = QStringLiteral("此名称已经存在!");
inline const QString kCourierSelectEditMessage = QStringLiteral("请选择要编辑的记录!");
inline const QString kCourierSelectDeleteMessage = QStringLiteral("请选择要删除的记录!");
inline const QString kCourierDeleteQuestion = QStringLiteral("您确认要删除此条记录吗?");
inline const QString kCourierGoneMessage = QStringLiteral("该记录已不存在（可能已被删除）");

// Typing limits of the boxes (text set from code is kept whole): the manager's address box takes
// 500 characters, the New and Edit windows' 250.
inline constexpr int kCourierNameLimit = 20;
inline constexpr int kCourierManagerUrlLimit = 500;
inline constexpr int kCourierDialogUrlLimit = 250;

inline constexpr int kCourierItemId = 4;  // itemid of the rows

// ---- one link -----------------------------------------------------------------------------------
struct CourierForm {
    QString name;  // txtExpressName as typed
    QString url;   // txtExpressUrl as typed
};

struct CourierItem {
    qint64 id = 0;
    QString name;
    QString url;
};

using CourierManagerList = ManagerItemList<CourierItem>;

// A new link's node: "T41" id under "I4", the name, picture 9, the address as tag.
TreeNodeData CourierNode(const CourierItem& item);

// ---- the four writers ---------------------------------------------------------------------------
enum class CourierWriter {
    ManagerAdd,   // frmExpress "新增"
    NewConfirm,   // frmExpressNew "确定"
    ManagerEdit,  // frmExpress "编辑"
    EditConfirm,  // frmExpressEdit "确定"
};

struct CourierWriterRules {
    bool existing = false;        // changes the row of the working id (else inserts one)
    QString emptyUrlMessage;      // the text for an empty address
    bool patchesOwnList = false;  // the manager's own list
};
CourierWriterRules CourierWriterRulesOf(CourierWriter writer);

enum class CourierField {
    None,
    Name,
    Url,
};

using CourierCheck = FormCheck<CourierField>;

// The checks of a writer, in order: the working id (changes only; 0 is none)
// "请选择要编辑的记录!"; the name "请输入名称!" and the address (the writer's text), each empty
// when blank; the trimmed name taken by another courier link "此名称已经存在!" (bound; a change
// leaves out its own row; other kinds of `type` rows do not count). A database error throws
// DbError.
CourierCheck CheckCourier(CourierWriter writer, const CourierForm& form, qint64 id);

using CourierSave = TypeRowSave<CourierCheck>;

// A writer: the checks; then the insert (flag 1, username) or the update of the courier link
// `id` (name, url and pycode of exactly one row of itemid 4; flag and username stay; one gone
// meanwhile throws DbError kDbErrorNoRow and nothing is patched); then the views: the manager's
// own list (`own`, the manager's writers); a new link's node as the last child of "I4", made
// visible; a changed link's node (text and tag; key and picture stay) and its rows of the main
// query list and the bar's list (name and address; key, icon, description and flag stay), found
// whatever their flag digit. A view without the node or row is skipped.
CourierSave SaveCourier(CourierWriter writer, const CourierForm& form, qint64 id, const clsPYLib& pinyin,
                        CourierManagerList* own, MainViewSet* views);

// The courier links' writes (item_writes.h): the manager's "删除" (DeleteItem) deletes the row of
// itemid 4, then takes out its row of the own list, its node and its rows of the main query list
// (count row rewritten) and of the bar's list.
const ItemWrites<CourierItem>& CourierWrites();

// ---- reading ------------------------------------------------------------------------------------
// The courier link id, texts trimmed (Null as ""), the address whole. A row that is gone or not
// a courier link: DbError kDbErrorNoRow.
CourierItem ReadCourier(qint64 id);

// ---- statements ---------------------------------------------------------------------------------
// Every link, ordered by serialnum.
BoundStatement CourierListStatement(ListOrder order);
// "查询": the trimmed name as a literal part of the name, also when blank (the links with a name).
BoundStatement CourierQueryStatement(const QString& name, ListOrder order);
// The same two as the list fills them from the catalogue, with the statements' rows in order.
ManagerListing CourierListListing(ListOrder order);
ManagerListing CourierQueryListing(const QString& name, ListOrder order);
// One result row of the statements above (id, name, url), texts trimmed.
CourierItem ReadCourierItem(const QSqlQuery& query);
