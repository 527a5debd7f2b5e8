#pragma once
// The knowledge manager's workflows, without widgets: loading a row, adding, changing and deleting
// an item, switching its "常用" cell, the statements of the query and of the live search, and the
// export of every stored picture. The window (frm_knowledge.h) reads its boxes into a
// KnowledgeForm, runs these under its error boundary and applies what they return.
//
// Every write is made before any view is touched: a statement that fails (a DbError, a row gone
// meanwhile) leaves the manager's list and the main views as they were. The list and the main
// views are patched by the id of the row that was loaded, never by the list's selected row, which
// a right click or the keyboard moves without loading.
#include <QString>
#include <QVariantList>
#include <optional>

#include "chat/picture_store.h"
#include "knowledge/knowledge_mirror.h"
#include "knowledge/knowledge_rules.h"
#include "knowledge/knowledge_store.h"
#include "ui/managers/manager_list.h"

class clsPYLib;
struct MainViewSet;

// The manager's list as the workflows patch it: whole rows by their key (the manager window itself).
using KnowledgeManagerList = ManagerRowList;

// ---- loading a row ------------------------------------------------------------------------------
// Everything the edit area shows of one row, read before any box changes.
struct KnowledgeManagerLoad {
    KnowledgeRow row;
    PendingPicture picture;  // the row's picture state: nothing chosen, the stored picture kept
    StoredPicture stored;    // what the picture box shows; nothing when the copy could not be made
    KnowledgeBefore before;  // categories and common flag as loaded
};

// Reads row `id` of v_knowledge and makes its stored picture ready (the cached copy in "pic", or
// the bytes when its extname may build no file name). A copy that cannot be written still loads
// the row, with the placeholder: the stored picture stays as it is at the next change. A row that
// is gone or a database error: DbError, nothing read.
KnowledgeManagerLoad LoadKnowledgeManagerRow(qint64 id);

// ---- the edit area ------------------------------------------------------------------------------
// The edit area's boxes as the window holds them.
struct KnowledgeForm {
    QString title;        // txtCaption as typed
    QString description;  // txtDescribe as typed
    int bigCategoryIndex = 0;    // cbGoodsType's index; 0: the prompt
    int smallCategoryIndex = 0;  // cbGoods's index; 0: the prompt
    QString bigCategoryId;       // txtGoodsTypeid
    QString smallCategoryId;     // txtGoodsid
    QString bigCategoryName;     // the entries shown
    QString smallCategoryName;
    bool common = false;  // chkCommon
};

// What an add or a change did: refused by a check (its message and focus), refused because the
// chosen picture grew past the limit or is no picture any more, or written (the row's id and whether it has a picture now).
struct KnowledgeManagerSave {
    KnowledgeCheck check;
    PictureRefusal pictureRefusal = PictureRefusal::None;
    qint64 id = 0;
    bool hasPicture = false;
    bool written() const { return check.ok && pictureRefusal == PictureRefusal::None && id > 0; }
};

// "新增": the checks (a new item), the insert with the picture the area shows (the chosen file, or
// the stored picture of the row the area was loaded with, read from the database), a new list row
// and the item mirrored into the main views (views may be null).
KnowledgeManagerSave AddKnowledgeItem(const KnowledgeForm& form, const PendingPicture& picture, const clsPYLib& pinyin,
                                      KnowledgeManagerList& list, MainViewSet* views);

// "编辑" of the loaded row (`picture.itemId()`): the checks (its own title kept), the update (exactly
// one row; one deleted meanwhile throws DbError kDbErrorNoRow and nothing is patched), its list row
// rewritten and the change mirrored with the values as loaded (`before`).
KnowledgeManagerSave ChangeKnowledgeItem(const KnowledgeForm& form, const PendingPicture& picture,
                                         const KnowledgeBefore& before, const clsPYLib& pinyin,
                                         KnowledgeManagerList& list, MainViewSet* views);

// "删除" of the loaded row: the delete, then its list row and its place in the main views.
void DeleteKnowledgeItem(qint64 id, bool commonBefore, KnowledgeManagerList& list, MainViewSet* views);

// The "常用" cell of row `id`: the flag the cell does not show is written (exactly one row, else
// DbError kDbErrorNoRow), then the cell and the common node follow; whether the item has a picture
// is read with the update from the stored row. The new flag. On an error nothing changes.
bool SwitchKnowledgeCommon(qint64 id, KnowledgeManagerList& list, MainViewSet* views);

// ---- statements ---------------------------------------------------------------------------------
struct KnowledgeStatement {
    QString sql;
    QVariantList params;
};
// "查询": the trimmed title as a literal part of the name (when not empty), the big and small
// category ids (when chosen), the common flag (when ticked); ordered by serialnum.
KnowledgeStatement KnowledgeQueryStatement(const QString& title, const QString& bigCategoryId,
                                           const QString& smallCategoryId, bool common, ListOrder order);
// The live search: the trimmed title alone, ordered by serialnum.
KnowledgeStatement KnowledgeLiveSearchStatement(const QString& title, ListOrder order);
// Opening: every item, ordered by serialnum.
KnowledgeStatement KnowledgeListStatement(ListOrder order);

// The same three as the list fills them from the catalogue, with the statements' rows in their
// order; the list shows them in KnowledgeManagerFormat().
ManagerListing KnowledgeQueryListing(const QString& title, const QString& bigCategoryId, const QString& smallCategoryId,
                                     bool common, ListOrder order);
ManagerListing KnowledgeLiveSearchListing(const QString& title, ListOrder order);
ManagerListing KnowledgeListListing(ListOrder order);

// ---- "生成所有图片" ---------------------------------------------------------------------------
using KnowledgeExport = StoredPicturesExport;
// ExportStoredPictures over the knowledge items' store (the "pic" folder).
KnowledgeExport ExportKnowledgePictures();
// The message after an export: "已生成N张图片!" and the folder, or "没有要生成的图片！".
QString KnowledgeExportMessage(const KnowledgeExport& result);
inline const QString kKnowledgeNoPicturesMessage = QStringLiteral("没有要生成的图片！");
