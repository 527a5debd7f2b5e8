#pragma once
// The private knowledge items without widgets: the rules of a chosen picture (extension, size),
// the cache name of a stored picture, the four writers of an item (the manager's "新增" and
// "编辑", the New and the Edit window's "确定") as one workflow whose differences are data, the
// delete, the reads the windows load, the list statements and "生成所有图片". The windows
// (frm_personal*.h) read their boxes into a PersonalForm, run these under their error boundary
// and apply what they return.
//
// The private items are knowledge items with one category box, in the private database: the
// checks, the picture state (PendingPicture over PersonalPictureStore()), the read of a chosen
// file and the export are the knowledge items' own, given the private store.
//
// Every write is made before any list is touched: a refused check, a statement that fails or a
// row another workstation deleted meanwhile leaves every list, the cached copies and the picture
// as they were. Changes and deletes act on the id of the row that was loaded, never on a list's
// selected row.
//
// Plain logic: Qt Core and Qt Sql (no widgets).
#include <QString>
#include <QVariantList>
#include <optional>

#include "browse/catalogue_format.h"
#include "data/database.h"
#include "chat/picture_store.h"
#include "knowledge/knowledge_rules.h"
#include "knowledge/knowledge_store.h"
#include "browse/item_writes.h"
#include "browse/manager_item_list.h"

class clsPYLib;
class QSqlQuery;
struct MainViewSet;

// ---- texts --------------------------------------------------------------------------------------
inline const QString kPersonalChooseCategoryMessage = QStringLiteral("请选择分类!");
inline const QString kPersonalSelectDeleteMessage = QStringLiteral("请选择要删除的记录!");
inline const QString kPersonalDeleteQuestion = QStringLiteral("您确认要删除此条记录吗?");
inline const QString kPersonalCategoryPrompt = QStringLiteral("请选择分类");
inline const QString kPersonalNoPicturesMessage = QStringLiteral("没有要生成的图片！");
inline const QString kPersonalGoneMessage = QStringLiteral("该记录已不存在（可能已被删除）");

// Typing limits of the boxes (text set from code is kept whole).
inline constexpr int kPersonalCaptionLimit = 50;
inline constexpr int kPersonalDescribeLimit = 1000;

// imgList of the manager's list: 1 text only, 2 with a picture.
inline int PersonalListIcon(bool hasPicture)
{
    return hasPicture ? 2 : 1;
}
// The main window's lists show a private item with icon 8 (picture) or 7, the bar's list 2 or 1.
int PersonalMainIcon(bool hasPicture);
int PersonalBarIcon(bool hasPicture);

// ---- pictures -----------------------------------------------------------------------------------
// The extension of a chosen picture: the text after the last "." of its file name (folders never
// contribute); none without a ".".
std::optional<QString> PersonalPictureExtension(const QString& path);
// Whether a chosen picture of this many bytes is refused under g_MaxPicMB = maxMb: its size in
// megabytes rounded to a whole number, a half to the even neighbour, above the limit.
bool PersonalPictureTooBig(qint64 bytes, int maxMb);
// The cache path of a stored picture: "ppic/<id>.<trimmed extname>" under the program folder; ""
// when the extname may build no file name.
QString PersonalPictureCachePath(qint64 id, const QString& extname);

// ---- one item -----------------------------------------------------------------------------------
// The edit area as the window holds it.
struct PersonalForm {
    QString title;            // txtCaption as typed
    QString description;      // txtDescribe as typed
    int categoryIndex = 0;    // cbType's index; 0: the prompt
    QString categoryId;       // txtPersonalTypeid
    QString categoryName;     // cbType's text
};

// An item as the lists show it.
struct PersonalItem {
    qint64 id = 0;
    QString title;
    QString description;
    QString categoryName;
    bool hasPicture = false;
};

// The manager's own list (ManagerWindow's row patches in the window).
using PersonalManagerList = ManagerItemList<PersonalItem>;

// ---- the four writers ---------------------------------------------------------------------------
enum class PersonalWriter {
    ManagerAdd,   // frmPersonal "新增"
    NewConfirm,   // frmPersonalNew "确定"
    ManagerEdit,  // frmPersonal "编辑"
    EditConfirm,  // frmPersonalEdit "确定"
};

// How the writers differ.
struct PersonalWriterRules {
    bool existing = false;        // changes the row of the working id (else inserts one)
    bool writesUsername = false;  // username = g_UserName (the inserts and the Edit window)
    bool patchesOwnList = false;  // the manager's own list
};
PersonalWriterRules PersonalWriterRulesOf(PersonalWriter writer);

// The checks of a writer, in order: the working id (changes only; 0 is none)
// "请选择要编辑的记录!"; the title "请输入标题!" and the description "请输入描述!" (each empty
// when blank, as no text at all); no category "请选择分类!"; the trimmed title taken by another
// item "此标题已经存在!" (a change leaves out its own row; the title is bound). A database error
// throws DbError.
KnowledgeCheck CheckPersonal(PersonalWriter writer, const PersonalForm& form, qint64 id);

struct PersonalSave {
    KnowledgeCheck check;
    // The chosen picture grew past the limit or is no picture any more: nothing was written.
    PictureRefusal pictureRefusal = PictureRefusal::None;
    qint64 id = 0;               // the row written
    bool hasPicture = false;     // whether the item has a picture now (the icons)
    bool written() const { return check.ok && pictureRefusal == PictureRefusal::None && id > 0; }
};

// A writer: the checks; then the chosen picture read (ReadChosenPicture over the private store:
// the extension after the last ".", the size measured again while it is read, the read stopping
// at the limit; no "." or an unreadable file throws KnowledgeError before anything is written);
// then the insert (with username; a picture state loaded with another row gives the new item the
// picture it shows, read from the database) or the update of row `picture.itemId()` (exactly one
// row, else DbError kDbErrorNoRow and nothing else happens; pic and extname only after a choice
// or "清除" for this row; username by the writer), after which the cached copy named by the id and
// the extname as loaded is deleted; then the lists: the manager's own list (`own`), the main
// private list (a new row by the Sort setting with its count row, or the row rewritten) and, for
// a change, the main query list and the bar's list (icons 8/7 and 2/1). `own` and `views` may be
// null.
PersonalSave SavePersonal(PersonalWriter writer, const PersonalForm& form, const PendingPicture& picture,
                          const clsPYLib& pinyin, PersonalManagerList* own, MainViewSet* views);

// The private items' writes (item_writes.h): the manager's "删除" (DeleteItem) deletes the row, then
// its row in the own list and the rows "P" id of the main views (RemoveItemFromMainViews). The
// cached copy stays for later sends.
const ItemWrites<PersonalItem>& PersonalWrites();

// ---- reading ------------------------------------------------------------------------------------
// One row of v_personal as the windows load it, texts as stored ("" for Null), without the
// picture's bytes.
struct PersonalRow {
    qint64 id = 0;
    QString title;
    QString description;
    qint64 categoryId = 0;
    QString categoryName;  // "" when the category is gone
    bool hasPicture = false;
    QString extname;  // "" without a picture
};
// A row that is gone: DbError kDbErrorNoRow.
PersonalRow ReadPersonalRow(qint64 id);

// Everything the manager's edit area shows of one row, read before any box changes.
struct PersonalLoad {
    PersonalRow row;
    PendingPicture picture;  // nothing chosen, the stored picture kept
    StoredPicture stored;    // what the picture box shows; nothing when the copy could not be made
};
// Reads the row and makes its stored picture ready. A copy that cannot be written still loads the
// row with the placeholder; its stored picture then stays as it is at the next change.
PersonalLoad LoadPersonalRow(qint64 id);

// ---- statements ---------------------------------------------------------------------------------
using PersonalStatement = BoundStatement;
// Every item, ordered by serialnum.
PersonalStatement PersonalListStatement(ListOrder order);
// "查询": the trimmed title as a literal part of the name (when not blank) and the category id
// (when chosen), ordered by serialnum.
PersonalStatement PersonalQueryStatement(const QString& title, const QString& categoryId, ListOrder order);
// The live search: the trimmed title alone (every item when blank).
PersonalStatement PersonalLiveSearchStatement(const QString& title, ListOrder order);
// The same three as the list fills them from the catalogue, with the statements' rows in order.
ManagerListing PersonalListListing(ListOrder order);
ManagerListing PersonalQueryListing(const QString& title, const QString& categoryId, ListOrder order);
ManagerListing PersonalLiveSearchListing(const QString& title, ListOrder order);
// One result row of the statements above (id, name, description, whether a picture is stored,
// TypeName), texts trimmed.
PersonalItem ReadPersonalItem(const QSqlQuery& query);

// ---- "生成所有图片" ---------------------------------------------------------------------------
StoredPicturesExport ExportPersonalPictures();
// "已生成N张图片!", a line break and "(目录<ppic folder>/)", or "没有要生成的图片！".
QString PersonalExportMessage(const StoredPicturesExport& result);
