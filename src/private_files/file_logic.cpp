/*
 * Moves documents between a chosen path, the edit form, the table "file", the main window's lists
 * and the copies on disk. A save goes one way: the checks, the whole read of the chosen file, the
 * insert or update, the old copies, and the lists last, so a failure at one stage leaves the later
 * ones untouched. The four writers share that path and differ only by the flags of
 * FileWriterRulesOf. Reading back rests on one select list, which the window's loads and the list
 * statements share. The export goes its own way, listing the names first and then streaming one
 * document at a time.
 */
#include "private_files/file_logic.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cerrno>

#include "app/chosen_file.h"
#include "app/chosen_file_rules.h"
#include "app/file_error_text.h"
#include "app/globals.h"
#include "chat/cache_files.h"
#include "data/database.h"
#include "data/own_connection.h"
#include "data/pylib.h"
#include "browse/entry_keys.h"
#include "browse/item_writes.h"
#include "browse/main_views.h"

namespace {

const QString kTable = QStringLiteral("file");
// ReadFileRow and ReadFileItem take these columns by position, 0 for id up to 4 for extname, so a
// column moved or inserted here must be moved in both.
const QString kSelectItems = QStringLiteral("select id,name,filedesc,TypeName,extname from v_file");

QString RowKeyOf(qint64 id)
{
    return RowKey::File(id).text();
}

QString StoredExtension(const QString& label)
{
    // "无" is only what the label shows for none and must not reach the row: "docx" is stored as it
    // is, "无" as empty text.
    const QString ext = label.trimmed();
    return ext == kFileNoExtension ? QString("") : ext;
}

FileItem ItemOf(const FileForm& form, qint64 id)
{
    FileItem item = CategorisedItemOf<FileItem>(form, id);
    item.extension = StoredExtension(form.extensionLabel);
    return item;
}

// The second text of a main list row is the extension; the document's own description is not shown
// there.
ListRowData MainRow(const FileItem& item)
{
    ListRowData row;
    row.key = RowKeyOf(item.id);
    row.icon = FileMainIcon();
    row.title = item.name;
    row.description = item.extension;
    return row;
}

// The chosen file's bytes for the save, or why there are none.
QByteArray ReadDocument(const QString& path, FileRead& outcome)
{
    // The limit is turned into a byte count here and given to the read, because the file may have
    // grown since ChooseDocument measured it.
    ChosenFileRead read = ReadChosenFile(path, LargestBytesWithin(g_MaxFileMB));
    switch (read.status) {
    case ChosenFileStatus::TooBig: outcome = FileRead::TooBig; return {};
    case ChosenFileStatus::NotReadable: outcome = FileRead::Unreadable; return {};
    // Only a vanished file throws. The other failures come back through outcome with empty bytes,
    // so the caller has to look at outcome and not at the returned array.
    case ChosenFileStatus::NotFound: throw NumberedError(kChosenFileNotFound, read.error);
    case ChosenFileStatus::Ok: break;
    }
    // A file emptied since the choice still reads without error, so it is told apart here by its
    // length and the save stops instead of storing nothing.
    outcome = read.bytes.isEmpty() ? FileRead::Empty : FileRead::Read;
    return std::move(read.bytes);
}

void FileAdded(MainViewSet& views, const FileItem& item)
{
    AddPanelRow(views, BrowseList::File, MainRow(item));
}

void FileChanged(MainViewSet& views, const FileItem& item)
{
    // Two icons are needed because a change also reaches the quick-search bar: the row carries the
    // main lists' icon and the bar's is passed beside it.
    UpdatePanelEntry(views, BrowseList::File, MainRow(item), FileBarIcon());
}

void FileRemoved(MainViewSet& views, qint64 id)
{
    RemoveItemFromMainViews(views, QStringLiteral("F"), QString::number(id), BrowseList::File);
}

}  // namespace

const ItemWrites<FileItem>& FileWrites()
{
    // Saves and deletes share this one description: SaveFile hands it to PatchSavedItem, the
    // manager's delete to DeleteItem. It is built at the first call and lives until the program
    // ends, so the reference can be kept.
    static const ItemWrites<FileItem> writes{.db = DbKind::Shared,
                                             .deleteSql = QStringLiteral("delete from file where id=?"),
                                             .added = FileAdded,
                                             .changed = FileChanged,
                                             .removed = FileRemoved};
    return writes;
}

int FileMainIcon()
{
    return kIconFile;
}

int FileBarIcon()
{
    return 6;
}

FileTitle FileTitleFromPath(const QString& path, bool withExtension)
{
    // The name exactly as the file system has it (blanks included).
    const QString name = QFileInfo(path).fileName();
    FileTitle t;
    const qsizetype first = name.indexOf(QLatin1Char('.'));
    if (first < 0) {
        t.title = name;
        return t;
    }
    const qsizetype second = name.indexOf(QLatin1Char('.'), first + 1);
    // For "plan.v2.docx" the dots are at 4 and 7, so the extension is the 2 characters "v2" and
    // the title "plan", or "plan.v2" with the extension; "docx" is dropped. With a single dot the
    // length -1 takes the rest, and "plan." gives an empty extension.
    t.extension = name.mid(first + 1, second < 0 ? -1 : second - first - 1);
    t.title = withExtension ? name.left(first) + QLatin1Char('.') + t.extension : name.left(first);
    return t;
}

FileSize CheckFileSize(qint64 bytes, int maxMb)
{
    // Emptiness is tested before the limit, so an empty file gets its own message whatever maxMb
    // is.
    if (bytes <= 0)
        return FileSize::Empty;
    return TooBigForLimit(bytes, maxMb) ? FileSize::TooBig : FileSize::Ok;
}

QString FileSizeMessage(FileSize size, int maxMb)
{
    switch (size) {
    case FileSize::Empty: return kFileEmptyMessage;
    case FileSize::TooBig: return TooBigMessage(kFileTooBigText, maxMb);
    case FileSize::Ok: break;
    }
    return {};
}

FileChoice ChooseDocument(const QString& path, bool withExtension, int maxMb)
{
    FileChoice c;
    if (path.isEmpty())
        return c;
    const QFileInfo info(path);
    // isFile is false for a missing path as well, so existence has to be asked first; otherwise a
    // missing file would be reported with the access error.
    if (!info.exists())
        throw NumberedError(kChosenFileNotFound, FileErrorDescription(ENOENT, path));
    if (!info.isFile())
        throw NumberedError(kChosenFileAccess,
                            info.isDir() ? FileErrorDescription(EISDIR, path) : NotAPlainFileDescription(path));
    // Set before the size is checked, so the caller can tell a refused file (chosen, size not Ok,
    // path empty) from a chooser closed without a choice (not chosen).
    c.chosen = true;
    c.size = CheckFileSize(info.size(), maxMb);
    if (c.size != FileSize::Ok)
        return c;
    c.path = path;
    c.title = FileTitleFromPath(path, withExtension);
    return c;
}

QStringList FileChooserFilters()
{
    auto group = [](const char* label, QStringList extensions) {
        return AnyCaseFilter(QString::fromUtf8(label), extensions);
    };
    // Qt takes the pattern from the last parentheses; the "(*.*)" before them is only shown.
    return {QStringLiteral("所有文件(*.*) (*)"),
            group("Word文件(*.docx;*.doc)", {"docx", "doc"}),
            group("Excel文件(*.xlsx;*.xls)", {"xlsx", "xls"}),
            group("PPT文件(*.pptx;*.ppt)", {"pptx", "ppt"}),
            group("CAD文件(*.dwg;*.dxf)", {"dwg", "dxf"}),
            group("图片文件(*.jpg;*.jpeg)", {"jpg", "jpeg"}),
            group("图片文件(*.gif;*.bmp;*.png)", {"gif", "bmp", "png"}),
            group("文本文件(*.txt)", {"txt"}),
            group("可执行文件(*.exe)", {"exe"})};
}

QString FileChooserFilter()
{
    return FileChooserFilters().join(QStringLiteral(";;"));
}

QString StoredFileCopyPath(const QString& title, const QString& extension)
{
    return StoredFileCachePath(title.trimmed(), extension.trimmed());
}

FileWriterRules FileWriterRulesOf(FileWriter writer)
{
    // The pairs are existing, then patchesOwnList. The confirm writers belong to windows without a
    // list, so SaveFile gives PatchSavedItem no own list for them.
    switch (writer) {
    case FileWriter::ManagerAdd: return {false, true};
    case FileWriter::NewConfirm: return {false, false};
    case FileWriter::ManagerEdit: return {true, true};
    case FileWriter::EditConfirm: return {true, false};
    }
    return {};
}

FileCheck CheckFile(FileWriter writer, const FileForm& form, qint64 id)
{
    const FileWriterRules rules = FileWriterRulesOf(writer);
    const bool chosen = !form.path.isEmpty();
    // A change may come without a file, since the stored document is then kept; only
    // needsNewDocument makes one compulsory. An add has nothing stored to fall back on and always
    // needs one.
    if (rules.existing) {
        if (id <= 0)
            return FileCheck::Refused(kFileSelectEditMessage);
        if (form.needsNewDocument && !chosen)
            return FileCheck::Refused(kFileChooseFileMessage, FileField::Name);
    } else if (!chosen) {
        return FileCheck::Refused(kFileChooseFileMessage, FileField::Name);
    }
    const QString name = form.name.trimmed();
    if (name.isEmpty())
        return FileCheck::Refused(kFileEnterNameMessage, FileField::Name);
    // A change leaves its own row out of the count, otherwise saving a record under its unchanged
    // name would be refused as taken.
    const int taken = rules.existing
                          ? CountShared(QStringLiteral("select count(0) from file where name=? and id<>?"), {name, id})
                          : CountShared(QStringLiteral("select count(0) from file where name=?"), {name});
    if (taken > 0)
        return FileCheck::Refused(kFileNameExistsMessage);
    // Index 0 is the prompt, and a combo box without a selection has -1; both are refused.
    if (form.categoryIndex <= 0)
        return FileCheck::Refused(kFileChooseCategoryMessage, FileField::Category);
    return {};
}

FileSave SaveFile(FileWriter writer, const FileForm& form, qint64 id, const FileCopyName& loaded,
                  const clsPYLib& pinyin, FileManagerList* own, MainViewSet* views)
{
    const FileWriterRules rules = FileWriterRulesOf(writer);
    FileSave result;
    result.check = CheckFile(writer, form, id);
    if (!result.check.ok)
        return result;

    // The document, read whole before anything is written.
    QByteArray document;
    if (!form.path.isEmpty()) {
        document = ReadDocument(form.path, result.read);
        if (result.read != FileRead::Read)
            return result;
    }

    const QString name = form.name.trimmed();
    DbValues values{{QStringLiteral("name"), name}};
    // The column is named only when a document was read, so an update without a chosen file leaves
    // the stored bytes alone. An insert always has it, because CheckFile refuses an add without a
    // path.
    if (result.read == FileRead::Read)
        values.append({QStringLiteral("file"), document});
    values.append({QStringLiteral("extname"), StoredExtension(form.extensionLabel)});
    values.append({QStringLiteral("filedesc"), form.description.trimmed()});
    // Derived from the trimmed name at every save, so it follows a rename.
    values.append({QStringLiteral("pycode"), pinyin.getPYEx(name)});
    values.append({QStringLiteral("typeid"), form.categoryId.trimmed().toLongLong()});

    if (rules.existing) {
        // The record's copy in "file" as it is before the change: the name it was given that holds
        // the stored bytes (a file of other bytes at one of its names is another document's, or
        // what "导出所有文件" wrote, and stays).
        const QString title = loaded.title.trimmed();
        const QString extension = loaded.extension.trimmed();
        // Searched before the update, because a copy is recognised by the bytes the row holds, and
        // the update may replace them. The names come from loaded, not from the form, where the
        // user may have typed a new one.
        const QString copy = FindStoredCacheCopy(
            [&](int attempt) { return StoredFileCopyCandidate(title, extension, id, attempt); },
            kStoredFileCopyAttempts, DbKind::Shared, kTable, QStringLiteral("file"), id);
        // Any count but one means the record is gone; throwing here comes before the copies are
        // deleted and the lists patched.
        if (UpdateRowShared(kTable, id, values) != 1)
            throw DbError(kDbErrorNoRow, kFileGoneMessage);
        result.id = id;
        // The next copy writes the new name and content; so does the next send, in the document's
        // own folder.
        DeleteCacheFile(copy);
        DeleteCacheFile(StoredFileSendPath(title, extension, id));
    } else {
        // Written at the insert only, so a later change by another user keeps the name of the one
        // who added the document.
        values.append({QStringLiteral("username"), g_UserName});
        result.id = InsertRowShared(kTable, values);
    }
    document = QByteArray();

    // The item is built after the write because a new row has its id only now.
    PatchSavedItem(FileWrites(), ItemOf(form, result.id), rules.existing, rules.patchesOwnList ? own : nullptr, views);
    return result;
}

QString FileReadMessage(FileWriter writer, FileRead read, int maxMb)
{
    switch (read) {
    case FileRead::Empty: return kFileEmptyMessage;
    case FileRead::TooBig: return TooBigMessage(kFileTooBigText, maxMb);
    case FileRead::Unreadable:
        // The same failure has two texts, since the user is told to close the file and then repeat
        // either the add or the edit.
        return FileWriterRulesOf(writer).existing ? kFileCloseBeforeEditMessage : kFileCloseBeforeAddMessage;
    case FileRead::None:
    case FileRead::Read: break;
    }
    return {};
}

FileItem ReadFileRow(qint64 id)
{
    return ReadItemRow(DbKind::Shared, kSelectItems + QStringLiteral(" where id=?"), id, kFileGoneMessage,
                       [](const QSqlQuery& r) {
                           FileItem item;
                           item.id = r.value(0).toLongLong();
                           item.name = r.value(1).toString();
                           item.description = r.value(2).toString();
                           item.categoryName = r.value(3).toString();
                           item.extension = r.value(4).toString();
                           return item;
                       });
}

FileStatement FileListStatement(ListOrder order)
{
    // An empty name makes the search match every record, so the full list and "查询" share one
    // builder and one column order.
    return NameSearchStatement(kSelectItems, QString(), order);
}

FileStatement FileQueryStatement(const QString& name, ListOrder order)
{
    return NameSearchStatement(kSelectItems, name, order);
}

FileItem ReadFileItem(const QSqlQuery& q)
{
    FileItem item;
    item.id = q.value(0).toLongLong();
    item.name = q.value(1).toString().trimmed();
    item.description = q.value(2).toString().trimmed();
    item.categoryName = q.value(3).toString().trimmed();
    item.extension = q.value(4).toString().trimmed();
    return item;
}

FileExport ExportStoredFiles()
{
    FileExport result;
    // Names and extensions first; each document is then streamed on its own.
    const QList<QSqlRecord> rows =
        QueryRowsShared(QStringLiteral("select id,name,extname from file where typeof(file)<>'null' order by id"));
    for (const QSqlRecord& r : rows) {
        const qint64 id = r.value(0).toLongLong();
        const QString path = StoredFileCopyPath(r.value(1).toString(), r.value(2).toString());
        if (path.isEmpty()) {
            ++result.notExported;
            continue;
        }
        const std::optional<StoredBlob> blob = StoredBlob::Open(DbKind::Shared, kTable, QStringLiteral("file"), id,
                                                                CurrentDbBusyTimeouts().atWorkMs);
        if (!blob)
            continue;  // deleted, or emptied to Null, meanwhile
        const StoredBlob& b = *blob;
        // The source reads through a reference to the open blob, so the blob must outlive
        // CreateCacheFile; both stay within one pass of the loop.
        const ChunkSource source{b.size(), [&b](qint64 offset, char* into, qint64 n, QString* e) {
                                     return b.read(offset, into, n, e);
                                 }};
        QString error;
        switch (CreateCacheFile(path, source, &error)) {
        case NewCacheFile::Written:
        case NewCacheFile::AlreadyThere: ++result.exported; break;
        case NewCacheFile::HeldByOther: ++result.notExported; break;
        // Throwing ends the whole export, so the documents after this one are not tried and the
        // counts so far are not returned.
        case NewCacheFile::Failed: throw NumberedError(kChosenFileAccess, error);
        }
    }
    return result;
}

QString FileExportMessage(const FileExport& result)
{
    // Both counts must be 0 here. With 0 exported and 2 refused there were documents, and the text
    // below reports 0 and then the 2.
    if (result.exported <= 0 && result.notExported <= 0)
        return kFileNothingToExportMessage;
    QString text = QStringLiteral("已导出") + QString::number(result.exported) + QStringLiteral("个文件!\r\n(目录") +
                   CacheFolderPath(CacheFolder::Files) + QStringLiteral("/)");
    if (result.notExported > 0)
        text += QStringLiteral("\r\n另有") + QString::number(result.notExported) +
                QStringLiteral("个文件未导出（目录中已有同名的其他文件或文件名无效）!");
    return text;
}
