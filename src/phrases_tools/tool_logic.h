#pragma once
// The tools of the private database without widgets: the four writers of a tool (the manager's
// "新增" and "编辑", the New and the Edit window's "确定") as one workflow whose differences are
// data, the delete, the patches of the main views (UpdateToolRow), the file choice that fills a
// tool from a chosen file, the folder that holds a tool, and the list statements. The windows
// (frm_tools*.h) read their boxes into a ToolForm, run these under their error boundary and apply
// what they return.
//
// Every write is made before any list is touched: a statement that fails, or a row another
// workstation deleted meanwhile, leaves every list as it was. Changes and deletes patch the rows
// of the working id, never a list's selected row.
//
// Plain logic: Qt Core and Qt Sql (no widgets).
#include <QString>
#include <QVariantList>
#include <cstdint>
#include "data/database.h"
#include "browse/item_forms.h"
#include "browse/item_writes.h"
#include "browse/manager_item_list.h"

class clsPYLib;
class ListViewPatch;
class MessageBoxes;
struct MainViewSet;
namespace qv {
class Desktop;
}

// ---- texts --------------------------------------------------------------------------------------
inline const QString kToolEnterNameMessage = QStringLiteral("请输入名称!");
inline const QString kToolNameEmptyMessage = QStringLiteral("名称不能为空!");
inline const QString kToolNameExistsMessage = QStringLiteral("名称已经存在!");
inline const QString kToolEnterPathMessage = QStringLiteral("请输入工具或者文件的路径!");
inline const QString kToolPathTooLongMessage = QStringLiteral("路径不能超过250个字符!");
inline const QString kToolChooseCategoryMessage = QStringLiteral("请选择分类!");
inline const QString kToolSelectEditMessage = QStringLiteral("请选择要编辑的记录!");
inline const QString kToolSelectDeleteMessage = QStringLiteral("请选择要删除的记录!");
inline const QString kToolDeleteQuestion = QStringLiteral("您确认要删除此条记录吗?");
inline const QString kToolOpenPathEmptyMessage = QStringLiteral("请择要打开的工具或文件路径!");
inline const QString kToolGoneMessage = QStringLiteral("该记录已不存在（可能已被删除）");
inline const QString kToolChooserTitle = QStringLiteral("选择工具");
inline const QString kToolCategoryPrompt = QStringLiteral("请选择分类");

// Typing limits of the boxes (text set from code is kept whole).
inline constexpr int kToolNameMaxLength = 30;
inline constexpr int kToolViewNameMaxLength = 40;
inline constexpr int kToolPathMaxLength = 250;
inline constexpr int kToolDescMaxLength = 200;

// imgList of the tool lists: 1 a program, 2 any other file (the tool's type + 1).
inline int ToolListIcon(int type)
{
    return type + 1;
}
// The main window's lists show a tool with picture 11 + type, the quick-search bar's with 5 + type.
int ToolMainIcon(int type);
int ToolBarIcon(int type);

// ---- one tool ------------------------------------------------------------------------------------
// The edit area as the window holds it.
struct ToolForm {
    QString name;         // txtName as typed
    QString path;         // txtPath as typed
    QString description;  // txtDesc as typed
    bool isFile = false;  // chkType ticked: type 1
    int categoryIndex = 0;  // cbType's index; 0: the prompt
    QString categoryId;     // txtTypeId
    QString categoryName;   // cbType's text
};

// A tool as its lists show it.
struct ToolItem {
    qint64 id = 0;
    QString name;
    QString path;
    QString description;
    int type = 0;  // 0 program, 1 file
    QString categoryName;
};

// The manager's own list (ManagerWindow's row patches in the window).
using ToolManagerList = ManagerItemList<ToolItem>;

// ---- the four writers ----------------------------------------------------------------------------
enum class ToolWriter {
    ManagerAdd,   // frmTools "新增"
    NewConfirm,   // frmToolsNew "确定"
    ManagerEdit,  // frmTools "编辑"
    EditConfirm,  // frmToolsEdit "确定"
};

// How the writers differ.
struct ToolWriterRules {
    bool existing = false;       // changes the row of the working id (else inserts one)
    QString emptyNameMessage;    // the text for an empty name
    bool patchesOwnList = false; // the manager's own list
};
ToolWriterRules ToolWriterRulesOf(ToolWriter writer);

enum class ToolField {
    None,
    Name,
    Path,
    Category,
};

using ToolCheck = FormCheck<ToolField>;

// The checks of a writer, in order, on the trimmed texts: the working id (changes only; 0 is none)
// "请选择要编辑的记录!"; the name empty (the writer's text); the name taken by another tool
// "名称已经存在!" (a change leaves out its own row); the path empty "请输入工具或者文件的路径!";
// the path longer than 250 characters "路径不能超过250个字符!"; no category "请选择分类!". The
// name is bound. A database error throws DbError.
ToolCheck CheckTool(ToolWriter writer, const ToolForm& form, qint64 id);

struct ToolSave {
    ToolCheck check;
    qint64 id = 0;  // the row written
    bool written() const { return check.ok && id > 0; }
};

// A writer: the checks, then the insert (with username) or the update of the row `id` (exactly
// one row, username untouched; a row gone meanwhile throws DbError kDbErrorNoRow and nothing is
// patched), then the lists: the manager's own list (`own`, the manager's writers), the main tools
// list (a new row by the Sort setting and its count row, or the row patched), and for a change
// the main query list and the bar's list (UpdateToolRow). `own` and `views` may be null.
ToolSave SaveTool(ToolWriter writer, const ToolForm& form, qint64 id, const clsPYLib& pinyin, ToolManagerList* own,
                  MainViewSet* views);

// The tools' writes (item_writes.h): the manager's "删除" (DeleteItem) deletes the row, then its
// row in the own list and the rows "L" id of the main views (RemoveItemFromMainViews).
const ItemWrites<ToolItem>& ToolWrites();

// The row "L" id of a main-window list (mode 0: the count row left out) or of the bar's list
// (mode 1: every row) takes the picture, the name and the path (sub-items 2 and 3); its other
// cells stay. False when the list does not hold it.
bool UpdateToolRow(ListViewPatch* list, qint64 id, int picture, int16_t mode, const QString& name,
                   const QString& path);

// A tool read by id from v_tools, the texts trimmed (Null as ""); a category whose row is gone
// gives an empty category name. A row that is gone: DbError kDbErrorNoRow.
ToolItem ReadTool(qint64 id);

// ---- statements -----------------------------------------------------------------------------------
using ToolStatement = BoundStatement;
// Every tool, ordered by serialnum.
ToolStatement ToolListStatement(ListOrder order);
// "查询": the tools whose name holds the trimmed text literally (every tool for an empty text).
ToolStatement ToolQueryStatement(const QString& name, ListOrder order);
// The select list of the statements above, read by ReadToolItem (id, name, path, tooldesc, type,
// TypeName).
ToolItem ReadToolItem(const class QSqlQuery& query);

// ---- the file choice -------------------------------------------------------------------------------
// The chooser's filters (Qt's form) and the one preselected: the executables, the scripts, and
// every file, shown as "所有文件(*.*)" but matching "*" (also names without a dot, as programs here
// have).
QString ToolChooserFilter();
QString ToolChooserSelectedFilter();

struct ToolFileChoice {
    bool chosen = false;  // false: the chooser was cancelled (the focus goes to the name box)
    QString name;         // for the name box
    QString path;         // for the path box: the chosen path, whole
    QString extension;
    bool isFile = false;  // for chkType: false for a program
};
// What a chosen path fills in. F is the file name (after the last "/"), F1 and F2 its first and
// second "."-separated pieces: the name F1, or F1 "." F2 with the extension box ticked; the
// extension F2. A name without "." or starting with "." gives the whole name and no extension. A
// program: an executable extension (IsExecutableExt, exact case), or a regular file the user may
// execute. An empty path: not chosen.
ToolFileChoice ToolFileFromPath(const QString& chosenPath, bool withExtension);

// ---- the folder opening ------------------------------------------------------------------------------
// The folder of a path: every "/"-separated piece but the last, each followed by "/":
// "/opt/soft/setup.sh" "/opt/soft/", "/opt/soft" "/opt/", "/opt/soft/" "/opt/soft/"; "" without "/".
QString ToolFolderOf(const QString& path);

// "打开路径": an empty path box "请择要打开的工具或文件路径!"; a path without "/" or whose folder
// is not there "路径或文件名错误！"; otherwise the folder opens in the desktop's file manager
// (nothing is started). A relative path is taken from the program folder. True when the folder
// was handed to the desktop.
bool OpenToolFolder(qv::Desktop& desktop, MessageBoxes& messages, const QString& pathBox);
