#include "knowledge/knowledge_store.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <optional>

#include "app/chosen_file.h"
#include "app/picture_budget.h"
#include "app/globals.h"
#include "app/wait_aside.h"
#include "chat/cache_files.h"
#include "data/database.h"
#include "data/own_connection.h"
#include "data/pylib.h"

namespace {

const QString kKnowledgeTable = QStringLiteral("knowledge");

qint64 IdOrZero(const QVariant& v)
{
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : 0;
}

// The columns every save writes, in the order the windows write them, with the picture's pair
// between typeid and goodsid.
DbValues RowValues(const KnowledgeValues& fields, const clsPYLib& pinyin, const DbValues& picture)
{
    const QString title = fields.title.trimmed();
    DbValues values{{QStringLiteral("name"), title},
                    {QStringLiteral("description"), fields.description.trimmed()},
                    {QStringLiteral("typeid"), fields.bigCategoryId}};
    values.append(picture);
    values.append({QStringLiteral("goodsid"), fields.smallCategoryId});
    values.append({QStringLiteral("commonflag"), fields.common ? 1 : 0});
    values.append({QStringLiteral("pycode"), pinyin.getPYEx(title)});
    return values;
}

}  // namespace

bool KnowledgeTitleTaken(const QString& title, std::optional<qint64> exceptId)
{
    // The name has no index: the count reads the whole table, in short parts, on a connection and a
    // thread of its own, while the window goes on answering. It reads the file as committed now (a
    // title another workstation saved a moment ago counts), and the file's format stays as other
    // programs made it.
    const QString table = QStringLiteral("knowledge");
    if (exceptId)
        return CountAside(DbKind::Shared, table, QStringLiteral("name=? and id<>?"), {title.trimmed(), *exceptId}) > 0;
    return CountAside(DbKind::Shared, table, QStringLiteral("name=?"), {title.trimmed()}) > 0;
}

KnowledgeCheck ValidateKnowledge(const KnowledgeInput& input)
{
    const KnowledgeCheck check = CheckKnowledgeInput(input);
    if (!check.ok)
        return check;
    if (KnowledgeTitleTaken(input.title, input.existing ? std::optional<qint64>(input.id) : std::nullopt))
        return KnowledgeCheck::Fail(kKnowledgeTitleExistsMessage, KnowledgeField::None);
    return KnowledgeCheck::Pass();
}

namespace {

ChosenPictureBytes ReadChosen(const QString& path, const std::optional<QString>& extension, int maxMb)
{
    const QString trimmed = path.trimmed();
    if (!extension)
        throw KnowledgeError(kKnowledgeErrorNoExtension, QStringLiteral("图片文件名没有扩展名：") + trimmed);
    ChosenPictureBytes result;
    ChosenFileRead read = ReadChosenFile(trimmed, LargestPictureBytes(maxMb));
    switch (read.status) {
    case ChosenFileStatus::TooBig: result.refusal = PictureRefusal::TooBig; return result;
    case ChosenFileStatus::NotFound: throw KnowledgeError(kKnowledgeErrorFileNotFound, read.error);
    case ChosenFileStatus::NotReadable: throw KnowledgeError(kKnowledgeErrorFileAccess, read.error);
    case ChosenFileStatus::Ok: break;
    }
    // The bytes stored are checked as the choice checked the file: it may have been replaced since.
    if (!ChosenPictureUsable(read.bytes)) {
        result.refusal = PictureRefusal::NotPicture;
        return result;
    }
    result.bytes = std::move(read.bytes);
    result.extname = *extension;
    return result;
}

}  // namespace

ChosenPictureBytes ReadChosenPicture(const QString& path, int maxMb)
{
    return ReadChosen(path, PictureExtension(path.trimmed()), maxMb);
}

ChosenPictureBytes ReadChosenPicture(const PictureStore& store, const QString& path)
{
    return ReadChosen(path, store.ChosenExtension(path.trimmed()), store.limitMb());
}

StoredPicturesExport ExportStoredPictures(const PictureStore& store)
{
    // The whole run, which grows with the rows and the pictures, is made on a thread of its own
    // while the window paints and answers (the user's input waits).
    return WaitAside([&store] {
        StoredPicturesExport result;
        // Ids and extensions first, in short parts that let other workstations' commits through;
        // each picture is then streamed on its own, only for a missing copy.
        QList<std::pair<qint64, QString>> rows;
        ReadRowsInParts(store.db, store.table, {QStringLiteral("id"), store.extensionColumn},
                        QStringLiteral("typeof(%1)<>'null'").arg(store.pictureColumn), {},
                        [&rows](const QVariantList& r) {
                            rows.append({r.value(0).toLongLong(),
                                         r.value(1).typeId() == QMetaType::QByteArray
                                             ? QString::fromUtf8(r.value(1).toByteArray())
                                             : r.value(1).toString()});
                        });
        std::sort(rows.begin(), rows.end());
        // One connection for every picture, each read on its own. A copy is a cache file, never
        // flushed to the disk one by one: it is compared with its row before any use, and written
        // again when it differs (a copy cut short by a crash included).
        std::optional<StoredBlobReader> reader;
        for (const auto& [id, extname] : std::as_const(rows)) {
            ++result.pictures;
            const QString path = StoredPictureCachePath(store, id, extname);
            if (path.isEmpty() || QFileInfo::exists(path))
                continue;
            if (!reader)
                reader.emplace(store.db, store.table, store.pictureColumn, CurrentDbBusyTimeouts().atWorkMs);
            const std::optional<StoredBlob> blob = reader->open(id);
            if (!blob || blob->size() == 0)
                continue;
            QString error;
            switch (CreateCacheFile(path, BlobSource(*blob), &error)) {
            case NewCacheFile::Written:
            case NewCacheFile::AlreadyThere: ++result.written; break;
            case NewCacheFile::HeldByOther: break;  // another program's file came meanwhile: kept
            case NewCacheFile::Failed: throw NumberedError(kPictureCacheWriteError, error);
            }
        }
        return result;
    });
}

KnowledgeSaveResult InsertKnowledge(const KnowledgeValues& fields, const PendingPicture& picture,
                                    const clsPYLib& pinyin)
{
    KnowledgeSaveResult result;
    DbValues pictureValues;
    if (picture.pending() == PendingPicture::Pending::Replace) {
        ChosenPictureBytes chosen = ReadChosenPicture(picture.chosenPath(), g_MaxPicMB);
        if (chosen.refusal != PictureRefusal::None) {
            result.pictureRefusal = chosen.refusal;
            return result;
        }
        pictureValues = {{QStringLiteral("pic"), chosen.bytes}, {QStringLiteral("extname"), chosen.extname}};
        result.hasPicture = true;
    } else if (!picture.isNewItem() && picture.pending() == PendingPicture::Pending::Keep && picture.hasStored()) {
        // The picture shown is the stored one of another row: the new item takes it from the
        // database, whatever became of its cached copy.
        const std::optional<QByteArray> stored = GetPictureShared(kKnowledgeTable, picture.itemId());
        if (!stored)
            throw DbError(kDbErrorNoRow, QStringLiteral("显示的图片已不存在（可能已被删除）"));
        pictureValues = {{QStringLiteral("pic"), *stored}, {QStringLiteral("extname"), picture.storedExtname()}};
        result.hasPicture = true;
    }
    DbValues values = RowValues(fields, pinyin, pictureValues);
    values.append({QStringLiteral("username"), g_UserName});
    DbSession session = OpenSharedDb();
    session.beginWriteTransaction();
    result.id = session.insertRow(kKnowledgeTable, values);
    // The commit waits for the reads of other connections (the table being read aside at a start)
    // and for the disk: the window answers meanwhile, and the user's input waits for the save.
    session.commitAside(false);
    return result;
}

KnowledgeSaveResult UpdateKnowledge(const KnowledgeValues& fields, const PendingPicture& picture,
                                    const clsPYLib& pinyin)
{
    KnowledgeSaveResult result;
    const qint64 id = picture.itemId();
    if (id <= 0)
        throw DbError(kDbErrorNoRow, QStringLiteral("没有要编辑的记录"));
    DbValues pictureValues;
    result.hasPicture = picture.hasPictureAfterSave();
    if (picture.writesPicture()) {
        if (picture.pending() == PendingPicture::Pending::Replace) {
            ChosenPictureBytes chosen = ReadChosenPicture(picture.chosenPath(), g_MaxPicMB);
            if (chosen.refusal != PictureRefusal::None) {
                result.pictureRefusal = chosen.refusal;
                result.hasPicture = picture.hasStored();
                return result;
            }
            pictureValues = {{QStringLiteral("pic"), chosen.bytes}, {QStringLiteral("extname"), chosen.extname}};
        } else {
            pictureValues = {{QStringLiteral("pic"), QVariant()}, {QStringLiteral("extname"), QString("")}};
        }
    }
    const DbValues values = RowValues(fields, pinyin, pictureValues);
    {
        DbSession session = OpenSharedDb();
        session.beginWriteTransaction();
        const int changed = session.updateRow(kKnowledgeTable, id, values);
        if (changed != 1)
            throw DbError(kDbErrorNoRow, QStringLiteral("该记录已不存在（可能已被删除）"));
        session.commitAside(false);
    }
    result.id = id;
    if (picture.hasStored())
        DeleteCacheFile(KnowledgePictureCachePath(id, picture.storedExtname()));
    return result;
}

KnowledgeRow ReadKnowledgeRow(qint64 id)
{
    const QString sql = QStringLiteral(
        "select id,name,description,typeid,goodsid,TypeName,goodsname,commonflag,"
        "pic is not null,extname,length(pic) from v_knowledge where id=?");
    const QList<QSqlRecord> rows = QueryRowsShared(sql, {id});
    if (rows.isEmpty())
        throw DbError(kDbErrorNoRow, QStringLiteral("该记录已不存在（可能已被删除）"), sql);
    const QSqlRecord& r = rows.first();
    KnowledgeRow row;
    row.id = IdOrZero(r.value(0));
    row.title = r.value(1).toString();
    row.description = r.value(2).toString();
    row.bigCategoryId = IdOrZero(r.value(3));
    row.smallCategoryId = IdOrZero(r.value(4));
    row.bigCategoryName = r.value(5).toString();
    row.smallCategoryName = r.value(6).toString();
    row.commonFlag = r.value(7).toInt();
    row.hasPicture = r.value(8).toInt() != 0;
    if (row.hasPicture) {
        row.extname = r.value(9).toString();
        row.pictureSize = r.value(10).toLongLong();
    }
    return row;
}

KnowledgeCategoryNames ReadSmallCategoryNames(qint64 goodsId)
{
    const QString sql = QStringLiteral("select name as goodsname,typename from v_goods where id=?");
    const QList<QSqlRecord> rows = QueryRowsShared(sql, {goodsId});
    if (rows.isEmpty())
        throw DbError(kDbErrorNoRow, QStringLiteral("该分类已不存在（可能已被删除）"), sql);
    return {rows.first().value(1).toString(), rows.first().value(0).toString()};
}

QString KnowledgePictureCachePath(qint64 id, const QString& extname)
{
    return StoredPictureCachePath(KnowledgePictureStore(), id, extname);
}

StoredPicture CacheStoredPicture(const KnowledgeRow& row)
{
    return CacheStoredPicture(KnowledgePictureStore(), row.id, row.hasPicture, row.extname);
}

PendingPicture LoadedPicture(const KnowledgeRow& row, const StoredPicture& stored)
{
    return PendingPicture::Loaded(row.id, row.hasPicture, row.extname, stored.cachedPath);
}
