#pragma once
// The company affairs without widgets: rows of the shared table `type` with itemid 3, each a
// title, a description and a web address that can be switched on ("启用网址", the flag). The four
// writers of an affair (the manager's "新增" and "编辑", the New and the Edit window's "确定") are
// one workflow whose differences are data; then the delete, the reads the windows load, and the
// manager's statements. The windows (frm_affairs*.h) read their boxes into an AffairForm, run
// these under their error boundary and apply what they return.
//
// An affair's keys carry its flag: the tree node "T3" flag id under "I3", the query-list row
// "C" flag id. A change finds the node and the rows by kind and id whatever flag digit they
// carry, and gives them the keys of the new flag in place.
//
// Every write is made before any view is touched, and reads and writes only rows of itemid 3: a
// refused check, a statement that fails or a row gone meanwhile leaves every view as it was.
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
struct ListRowData;

// ---- texts --------------------------------------------------------------------------------------
inline const QString kAffairEnterTitleMessage = QStringLiteral("请输入标题!");
inline const QString kAffairEnterDescribeMessage = QStringLiteral("请输入描述!");
inline const QString kAffairUrlEmptyMessage = QStringLiteral("启用网址后，网址不能为空!");
inline const QString kAffairTitleExistsMessage = QStringLiteral("此标题已经存在!");
inline const QString kAffairSelectEditMessage = QStringLiteral("请选择要编辑的记录!");
inline const QString kAffairSelectDeleteMessage = QStringLiteral("请选择要删除的记录!");
inline const QString kAffairDeleteQuestion = QStringLiteral("您确认要删除此条记录吗?");
inline const QString kAffairGoneMessage = QStringLiteral("该记录已不存在（可能已被删除）");
// The manager's flag column.
inline const QString kAffairUrlOnText = QStringLiteral("已启用");
inline const QString kAffairUrlOffText = QStringLiteral("未启用");
inline constexpr uint32_t kAffairUrlOnColorBgr = 0x008000;   // green
inline constexpr uint32_t kAffairUrlOffColorBgr = 0x0000FF;  // red

// Typing limits of the boxes (text set from code is kept whole).
inline constexpr int kAffairTitleLimit = 50;
inline constexpr int kAffairDescribeLimit = 2000;
inline constexpr int kAffairUrlLimit = 500;

inline constexpr int kAffairItemId = 3;  // itemid of the rows

// ---- one affair ---------------------------------------------------------------------------------
// The edit area as the window holds it.
struct AffairForm {
    QString title;        // txtAffairsName as typed
    QString description;  // txtAffairsDescribe as typed
    bool useUrl = false;  // chkUseUrl ticked
    QString url;          // txtAffairsUrl as typed
};

// An affair as the lists show it, texts trimmed.
struct AffairItem {
    qint64 id = 0;
    QString title;
    QString description;
    bool urlOn = false;  // the flag: the web address is switched on
    QString url;
};

// The manager's own list (ManagerWindow's row patches in the window).
using AffairManagerList = ManagerItemList<AffairItem>;

// The keys and pictures of an affair in the main views: node "T3" flag id and row "C" flag id;
// the tree's picture 9 when the address is on and not empty, else 10; the main query list's icon
// the same, the quick-search bar's 3 or 4.
QString AffairNodeKey(bool urlOn, qint64 id);
QString AffairRowKey(bool urlOn, qint64 id);
int AffairTreeImage(bool urlOn, const QString& url);
int AffairBarIcon(bool urlOn, const QString& url);
// The affair's node under "I3" and its row of the main query list (sub-items 1 to 5).
TreeNodeData AffairNode(const AffairItem& item);
ListRowData AffairQueryRow(const AffairItem& item);

// ---- the four writers ---------------------------------------------------------------------------
enum class AffairWriter {
    ManagerAdd,   // frmAffairs "新增"
    NewConfirm,   // frmAffairsNew "确定"
    ManagerEdit,  // frmAffairs "编辑"
    EditConfirm,  // frmAffairsEdit "确定"
};

struct AffairWriterRules {
    bool existing = false;        // changes the row of the working id (else inserts one)
    bool patchesOwnList = false;  // the manager's own list
};
AffairWriterRules AffairWriterRulesOf(AffairWriter writer);

enum class AffairField {
    None,
    Title,
    Description,
    Url,
};

using AffairCheck = FormCheck<AffairField>;

// The checks of a writer, in order: the working id (changes only; 0 is none)
// "请选择要编辑的记录!"; the title "请输入标题!" and the description "请输入描述!" (each empty
// when blank); "启用网址" ticked with a blank address "启用网址后，网址不能为空!"; the trimmed title
// taken by another company affair "此标题已经存在!" (bound; a change leaves out its own row;
// other kinds of `type` rows do not count). A database error throws DbError.
AffairCheck CheckAffair(AffairWriter writer, const AffairForm& form, qint64 id);

using AffairSave = TypeRowSave<AffairCheck>;

// A writer: the checks; then the insert (with username) or the update of the company affair `id`
// (exactly one row of itemid 3, username untouched; one gone meanwhile throws DbError
// kDbErrorNoRow and nothing is patched); then the views: the manager's own list (`own`, the
// manager's writers); a new affair's node as the last child of "I3", made visible; a changed
// affair's node and its rows of the main query list and the bar's list, found whatever their
// flag digit, given the new keys, texts and pictures in place. A view without the node or row
// is skipped. `own` and `views` may be null.
AffairSave SaveAffair(AffairWriter writer, const AffairForm& form, qint64 id, const clsPYLib& pinyin,
                      AffairManagerList* own, MainViewSet* views);

// The company affairs' writes (item_writes.h): the manager's "删除" (DeleteItem) deletes the row of
// itemid 3, then takes out its row of the own list, its node and its rows of the main query list
// (count row rewritten) and of the bar's list.
const ItemWrites<AffairItem>& AffairWrites();

// ---- reading ------------------------------------------------------------------------------------
// The company affair id as the Edit and View windows load it, texts trimmed (Null as ""), the
// flag as ReadAffairItem reads it. A row that is gone or not an affair: DbError kDbErrorNoRow.
AffairItem ReadAffair(qint64 id);

// ---- statements ---------------------------------------------------------------------------------
// Every affair, ordered by serialnum.
BoundStatement AffairListStatement(ListOrder order);
// "查询": the trimmed title as a literal part of the name (when not blank); with "启用网址"
// ticked the affairs whose flag is 1, and the trimmed address as a literal part of the url (when
// not blank). The description never counts.
BoundStatement AffairQueryStatement(const QString& title, bool useUrl, const QString& url, ListOrder order);
// The live search: the trimmed title as a literal part of the name, also when blank (the affairs
// with a title).
BoundStatement AffairLiveSearchStatement(const QString& title, ListOrder order);
// The same three as the list fills them from the catalogue, with the statements' rows in order.
ManagerListing AffairListListing(ListOrder order);
ManagerListing AffairQueryListing(const QString& title, bool useUrl, const QString& url, ListOrder order);
ManagerListing AffairLiveSearchListing(const QString& title, ListOrder order);
// One result row of the statements above (id, name, description, flag, url), texts trimmed; the
// flag is on unless its trimmed text is "0".
AffairItem ReadAffairItem(const QSqlQuery& query);
