#pragma once
// The stored documents (table `file` of the shared database) without widgets: the title and the
// extension a chosen file gives, the size rule, the chooser's filters, the name of a document's
// copy in the folder "file", the four writers of a document (the manager's "新增" and "编辑", the
// New and the Edit window's "确定") as one workflow whose differences are data, the delete, the
// export of every document, the reads the windows load and the list statements. The windows
// (frm_file*.h) read their boxes into a FileForm, run these under their error boundary and apply
// what they return.
//
// A document is stored whole: the chosen file is measured when it is chosen and again while it is
// read at the save (the read stops at the limit), so a file that grew or was replaced since is
// refused with the size message and nothing is written. Every write is made before any list is
// touched: a refused check, a file that cannot be read, a statement that fails or a row another
// workstation deleted meanwhile leaves every list and the cached copies as they were. Changes and
// deletes act on the id of the record that was loaded.
//
// Copies and exports go into the folder "file" under the program folder, named by the title's
// part before its first "." and the extension (cache_files.h): always one name directly in the
// folder, never written over.
//
// Plain logic: Qt Core and Qt Sql (no widgets).
#include <QString>
#include <QStringList>
#include <QVariantList>
#include "data/database.h"
#include "browse/item_forms.h"
#include "browse/item_writes.h"
#include "browse/manager_item_list.h"

class clsPYLib;
class QSqlQuery;
struct MainViewSet;

// ---- texts --------------------------------------------------------------------------------------
inline const QString kFileChooseFileMessage = QStringLiteral("请选择文件!");
inline const QString kFileEnterNameMessage = QStringLiteral("请输入名称!");
inline const QString kFileNameExistsMessage = QStringLiteral("名称已经存在!");
inline const QString kFileChooseCategoryMessage = QStringLiteral("请选择分类!");
inline const QString kFileSelectEditMessage = QStringLiteral("请选择要编辑的记录!");
inline const QString kFileSelectDeleteMessage = QStringLiteral("请选择要删除的记录!");
inline const QString kFileDeleteQuestion = QStringLiteral("您确认要删除此条记录吗?");
inline const QString kFileEmptyMessage = QStringLiteral("文件内容不能为空！");
inline const QString kFileNothingToExportMessage = QStringLiteral("没有要导出的文件！");
inline const QString kFileCloseBeforeAddMessage = QStringLiteral("请先关闭此文件后再新增！");
inline const QString kFileCloseBeforeEditMessage = QStringLiteral("请先关闭此文件后再编辑！");
inline const QString kFileGoneMessage = QStringLiteral("该记录已不存在（可能已被删除）");
inline const QString kFileCategoryPrompt = QStringLiteral("请选择分类");
inline const QString kFileChooserTitle = QStringLiteral("选择文件");
// What the extension label shows for a document without an extension.
inline const QString kFileNoExtension = QStringLiteral("无");

// Typing limits of the boxes (text set from code is kept whole).
inline constexpr int kFileNameMaxLength = 30;
inline constexpr int kFileDescMaxLength = 200;

// imgList of the manager's list: every row shows picture 2.
inline constexpr int kFileListIcon = 2;
// The main window's lists show a stored file with icon 12, the quick-search bar's with 6.
int FileMainIcon();
int FileBarIcon();

// ---- a chosen file ------------------------------------------------------------------------------
// The title and extension a chosen file gives. The file name is QFileInfo::fileName of the path
// (a "\" is an ordinary character), cut at its dots: the extension is the text between the first
// and the second "." (after the first when there is only one); the title is the text before the
// first ".", followed by "." and the extension when withExtension (the box "扩展名"). A name
// without a "." is the title whole, without an extension, ticked or not.
struct FileTitle {
    QString title;
    QString extension;  // "" for none
    // The extension label's text: the extension, or "无" for none.
    QString label() const { return extension.isEmpty() ? kFileNoExtension : extension; }
};
FileTitle FileTitleFromPath(const QString& path, bool withExtension);

// The size rule: 0 bytes first, then the size in whole megabytes (a half to the even neighbour)
// against g_MaxFileMB.
enum class FileSize {
    Ok,
    Empty,   // "文件内容不能为空！"
    TooBig,  // "文件不能大于" n "M！"
};
FileSize CheckFileSize(qint64 bytes, int maxMb);
// The message of a refusal ("" for Ok).
QString FileSizeMessage(FileSize size, int maxMb);

// "选择...": what a path from the chooser fills in. An empty path: nothing chosen (the focus goes
// to the name box). A path that names no file throws NumberedError 53, one that names no regular
// file NumberedError 75 (the window reports them, nothing changes); a file of a refused size gives
// its FileSize and nothing else.
struct FileChoice {
    bool chosen = false;
    FileSize size = FileSize::Ok;
    QString path;  // the chosen path, whole
    FileTitle title;
};
FileChoice ChooseDocument(const QString& path, bool withExtension, int maxMb);

// The chooser's filters in Qt's form, in order: every file ("*", names without a dot too), Word,
// Excel, PPT, CAD, two of pictures, text and programs, each with the program's text for it and
// its extensions in any letter case. The first is chosen when the chooser opens.
QStringList FileChooserFilters();
QString FileChooserFilter();  // joined by ";;"

// ---- the copy in the folder "file" --------------------------------------------------------------
// The path of a document's copy: the stem of the trimmed title (before its first "."), "." and
// the extension ("无" and "" meaning none: the stem alone). "" when no name can be made.
QString StoredFileCopyPath(const QString& title, const QString& extension);

// ---- one document -------------------------------------------------------------------------------
// The edit area as the window holds it.
struct FileForm {
    QString name;                   // txtName as typed
    QString path;                   // txtPath: the chosen file, "" for none
    QString extensionLabel;         // lblExtName's caption ("无" for none)
    QString description;            // txtDesc as typed
    int categoryIndex = 0;          // cbType's index; 0: the prompt
    QString categoryId;             // txtTypeId
    QString categoryName;           // cbType's text
    bool needsNewDocument = false;  // txtFlag "1": a change must bring a newly chosen file
};

// A document as the lists show it.
struct FileItem {
    qint64 id = 0;
    QString name;
    QString description;
    QString categoryName;
    QString extension;  // as stored ("" for none)
};

// The manager's own list (ManagerWindow's row patches in the window).
using FileManagerList = ManagerItemList<FileItem>;

enum class FileWriter {
    ManagerAdd,   // frmFile "新增"
    NewConfirm,   // frmFileNew "确定"
    ManagerEdit,  // frmFile "编辑"
    EditConfirm,  // frmFileEdit "确定"
};

// How the writers differ.
struct FileWriterRules {
    bool existing = false;        // changes the row of the working id (else inserts one)
    bool patchesOwnList = false;  // the manager's own list
};
FileWriterRules FileWriterRulesOf(FileWriter writer);

enum class FileField {
    None,
    Name,
    Category,
};

using FileCheck = FormCheck<FileField>;

// The checks of a writer, in order. An add: no file chosen "请选择文件!"; the trimmed name empty
// "请输入名称!"; the name taken "名称已经存在!"; no category "请选择分类!". A change: no working id
// (0) "请选择要编辑的记录!"; needsNewDocument without a chosen file "请选择文件!"; the name; the
// name taken by another record; the category. The name is bound. A database error throws DbError.
FileCheck CheckFile(FileWriter writer, const FileForm& form, qint64 id);

// What became of the chosen file at the save.
enum class FileRead {
    None,        // no file chosen (a change keeps the stored document)
    Read,        // read whole and stored
    Empty,       // it is empty now: "文件内容不能为空！", nothing written
    TooBig,      // it grew past the limit: the size message, nothing written
    Unreadable,  // it is there but cannot be read: "请先关闭此文件后再新增！"/"…编辑！", nothing written
};

struct FileSave {
    FileCheck check;
    FileRead read = FileRead::None;
    qint64 id = 0;  // the row written
    bool written() const { return check.ok && id > 0; }
};

// The name of the record when it was loaded, which named its copy in "file" (a change deletes that copy).
struct FileCopyName {
    QString title;
    QString extension;  // "无" or "" for none
};

// A writer: the checks; then the chosen file read (regular files only, the read stopping at the
// limit; a file gone since the choice throws NumberedError 53 with the system's reason, before
// anything is written); then the insert (name, file, extname, filedesc, pycode, typeid, username)
// or the update of row `id` (exactly one row, else DbError kDbErrorNoRow and nothing else
// happens; `file` only with a chosen file, username untouched) after which the record's copy is
// deleted: the one of the names a copy of it takes (StoredFileCopyCandidate over `loaded`) that held
// its stored bytes before the change; then the lists: the manager's own list (`own`), the main file list (a new
// row by the Sort setting with its count row, or the row rewritten) and, for a change, the main
// query list and the bar's list (icons 12 and 6). `own` and `views` may be null.
FileSave SaveFile(FileWriter writer, const FileForm& form, qint64 id, const FileCopyName& loaded,
                  const clsPYLib& pinyin, FileManagerList* own, MainViewSet* views);
// The message for a FileRead that stopped the save ("" for None and Read).
QString FileReadMessage(FileWriter writer, FileRead read, int maxMb);

// The stored files' writes (item_writes.h): the manager's "删除" (DeleteItem) deletes the row, then
// its row in the own list and the rows "F" id of the main views (RemoveItemFromMainViews).
const ItemWrites<FileItem>& FileWrites();

// ---- reading ------------------------------------------------------------------------------------
// One row of v_file as the Edit and View windows load it, texts as stored ("" for Null), without
// the document's bytes. A row that is gone: DbError kDbErrorNoRow.
FileItem ReadFileRow(qint64 id);

// ---- statements ---------------------------------------------------------------------------------
using FileStatement = BoundStatement;
// Every record, ordered by serialnum.
FileStatement FileListStatement(ListOrder order);
// "查询": the records whose name holds the trimmed text literally (every record for an empty
// text), ordered by serialnum.
FileStatement FileQueryStatement(const QString& name, ListOrder order);
// One result row of the statements above (id, name, filedesc, TypeName, extname), texts trimmed.
FileItem ReadFileItem(const QSqlQuery& query);

// ---- "导出所有文件" ----------------------------------------------------------------------------
struct FileExport {
    int exported = 0;     // documents whose file in "file" holds their bytes (written now or before)
    int notExported = 0;  // documents whose name is taken by other content, or gives no name
};
// Every stored document (Null ones skipped) into "file", one after another, each streamed from the
// database in chunks; nothing there is ever written over. A write that fails throws
// NumberedError 75 (what was exported before stays).
FileExport ExportStoredFiles();
// "已导出" n "个文件!", a line break, "(目录" the folder "/)", and, when some were not exported, a
// line saying how many; "没有要导出的文件！" when there was nothing to export.
QString FileExportMessage(const FileExport& result);
