/*
 * Carries out the knowledge manager's loads, writes and searches. Adding and changing take the
 * same path: the form becomes a KnowledgeInput for the checks, then KnowledgeValues for the store,
 * and after the write a ManagerRow for the list and a MirroredKnowledge for the main views. A
 * failed check or a refused picture returns early, and an exception skips the patching that
 * follows it. Searches exist twice, as SQL statements and as catalogue listings, and the two forms
 * have to select the same rows.
 */
#include "knowledge/knowledge_manager_logic.h"

#include <QFileInfo>
#include <QSqlQuery>

#include "app/globals.h"
#include "app/numbered_error.h"
#include "chat/cache_files.h"
#include "data/database.h"

namespace {

// Turns 0 and negative ids into empty text, so 12 gives "12" and 0 gives "". The key check and the
// category comparison both read empty text as "no id".
QString IdText(qint64 id)
{
    return id > 0 ? QString::number(id) : QString();
}

// Leaves hasSmallCategory and chooseCategoryMessage at their defaults, so both category boxes are
// required here.
KnowledgeInput CheckInput(const KnowledgeForm& form, bool existing, qint64 id)
{
    KnowledgeInput in;
    in.existing = existing;
    // With no row loaded the id is 0 and the key empty, which makes the first check refuse the
    // change.
    in.key = existing ? IdText(id) : QString();
    in.id = id;
    in.title = form.title;
    in.description = form.description;
    in.bigCategoryIndex = form.bigCategoryIndex;
    in.smallCategoryIndex = form.smallCategoryIndex;
    return in;
}

KnowledgeValues SaveValues(const KnowledgeForm& form)
{
    KnowledgeValues v;
    v.title = form.title;
    v.description = form.description;
    // Category ids arrive as text: " 12 " is stored as 12, and empty or non-numeric text becomes
    // 0.
    v.bigCategoryId = form.bigCategoryId.trimmed().toLongLong();
    v.smallCategoryId = form.smallCategoryId.trimmed().toLongLong();
    v.common = form.common;
    return v;
}

ManagerRow ListRow(const KnowledgeForm& form, qint64 id, bool hasPicture)
{
    return MakeKnowledgeManagerRow({QString::number(id), form.title, form.description, form.bigCategoryName,
                                    form.smallCategoryName, form.common, hasPicture});
}

MirroredKnowledge Mirrored(const KnowledgeForm& form, qint64 id, bool hasPicture)
{
    MirroredKnowledge item;
    item.id = QString::number(id);
    item.title = form.title.trimmed();
    item.description = form.description.trimmed();
    item.bigCategoryId = form.bigCategoryId.trimmed();
    item.smallCategoryId = form.smallCategoryId.trimmed();
    item.common = form.common;
    item.hasPicture = hasPicture;
    return item;
}

// Keeps the sort column in one place for the three statements.
KnowledgeStatement Ordered(QString sql, QVariantList params, ListOrder order)
{
    return {AppendOrderBy(sql, QStringLiteral("serialnum"), order), std::move(params)};
}

}  // namespace

KnowledgeManagerLoad LoadKnowledgeManagerRow(qint64 id)
{
    KnowledgeManagerLoad load;
    load.row = ReadKnowledgeRow(id);
    try {
        load.stored = CacheStoredPicture(load.row);
    } catch (const DbError&) {
        // Handled first so that a database failure reaches the caller instead of ending as an
        // empty picture.
        throw;
    } catch (const NumberedError&) {
        // The copy could not be written: the row still loads, with the placeholder.
        load.stored = StoredPicture();
    }
    load.picture = LoadedPicture(load.row, load.stored);
    // IdText rather than a plain number: MirrorKnowledgeEdited compares these as text, and a "0"
    // against an empty form field would count as a move to another category.
    load.before.bigCategoryId = IdText(load.row.bigCategoryId);
    load.before.smallCategoryId = IdText(load.row.smallCategoryId);
    load.before.common = load.row.commonFlag == 1;
    return load;
}

KnowledgeManagerSave AddKnowledgeItem(const KnowledgeForm& form, const PendingPicture& picture, const clsPYLib& pinyin,
                                      KnowledgeManagerList& list, MainViewSet* views)
{
    KnowledgeManagerSave result;
    result.check = ValidateKnowledge(CheckInput(form, false, 0));
    if (!result.check.ok)
        return result;
    const KnowledgeSaveResult saved = InsertKnowledge(SaveValues(form), picture, pinyin);
    result.pictureRefusal = saved.pictureRefusal;
    // The result still has id 0 at this point, so written() is false and neither list nor views
    // are patched.
    if (saved.pictureRefusal != PictureRefusal::None)
        return result;
    result.id = saved.id;
    result.hasPicture = saved.hasPicture;
    // The row and the mirrored item need the id that the insert has just returned.
    list.AddRow(ListRow(form, saved.id, saved.hasPicture));
    if (views)
        MirrorKnowledgeAdded(*views, Mirrored(form, saved.id, saved.hasPicture));
    return result;
}

KnowledgeManagerSave ChangeKnowledgeItem(const KnowledgeForm& form, const PendingPicture& picture,
                                         const KnowledgeBefore& before, const clsPYLib& pinyin,
                                         KnowledgeManagerList& list, MainViewSet* views)
{
    KnowledgeManagerSave result;
    // The id comes from the picture state made at loading, so the row written and the picture kept
    // belong together.
    const qint64 id = picture.itemId();
    result.check = ValidateKnowledge(CheckInput(form, true, id));
    if (!result.check.ok)
        return result;
    const KnowledgeSaveResult saved = UpdateKnowledge(SaveValues(form), picture, pinyin);
    result.pictureRefusal = saved.pictureRefusal;
    if (saved.pictureRefusal != PictureRefusal::None)
        return result;
    result.id = saved.id;
    result.hasPicture = saved.hasPicture;
    list.UpdateRowById(QString::number(id), ListRow(form, id, saved.hasPicture));
    if (views)
        MirrorKnowledgeEdited(*views, Mirrored(form, id, saved.hasPicture), before);
    return result;
}

// The caller passes commonBefore because the flag can no longer be read from the row once it is
// deleted.
void DeleteKnowledgeItem(qint64 id, bool commonBefore, KnowledgeManagerList& list, MainViewSet* views)
{
    ExecuteSharedSql(QStringLiteral("delete from knowledge where id=?"), {id});
    const QString key = QString::number(id);
    list.RemoveRowById(key);
    if (views)
        MirrorKnowledgeDeleted(*views, key, commonBefore);
}

bool SwitchKnowledgeCommon(qint64 id, KnowledgeManagerList& list, MainViewSet* views)
{
    const QString key = QString::number(id);
    // A row missing from the list writes nothing and returns false, the same value as for a flag
    // just cleared.
    std::optional<ManagerRow> row = list.RowById(key);
    if (!row)
        return false;
    // The new flag is the opposite of the cell: "是" leads to 0, any other text to 1.
    const bool common = row->cell(kKnowledgeCommonSubItem) != QStringLiteral("是");
    bool hasPicture = false;
    {
        DbSession session = OpenSharedDb();
        // The update and the picture test share one transaction, so hasPicture describes the very
        // row that was changed. The block ends the session before the list and views are touched.
        session.beginWriteTransaction();
        if (session.updateRow(QStringLiteral("knowledge"), id, {{QStringLiteral("commonflag"), common ? 1 : 0}}) != 1)
            throw DbError(kDbErrorNoRow, QStringLiteral("该记录已不存在（可能已被删除）"));
        // The comparison yields 1 for any value other than NULL, an empty blob included, without
        // fetching the picture itself.
        hasPicture = session.scalarText(QStringLiteral("select typeof(pic)<>'null' from knowledge where id=?"), {id})
                         .toInt() != 0;
        session.commit();
    }
    // Only this cell changes; the others go back into the list as they were read.
    SetKnowledgeCommonCell(*row, common);
    list.UpdateRowById(key, *row);
    if (views)
        MirrorCommonFlag(*views, key, row->cell(2).trimmed(), row->cell(3).trimmed(), common, hasPicture);
    return common;
}

KnowledgeStatement KnowledgeQueryStatement(const QString& title, const QString& bigCategoryId,
                                           const QString& smallCategoryId, bool common, ListOrder order)
{
    // The always-true condition lets every filter below start with " and ". Parameters must be
    // appended in the order of their placeholders: title "a" with big category 3 binds "a", then
    // 3.
    QString sql = KnowledgeManagerSelect() + QStringLiteral(" where 1=1");
    QVariantList params;
    if (!title.trimmed().isEmpty()) {
        sql += QStringLiteral(" and ") + LikeContains(QStringLiteral("name"));
        params << EscapeLikeText(title.trimmed());
    }
    if (!bigCategoryId.trimmed().isEmpty()) {
        sql += QStringLiteral(" and typeid=?");
        params << bigCategoryId.trimmed().toLongLong();
    }
    if (!smallCategoryId.trimmed().isEmpty()) {
        sql += QStringLiteral(" and goodsid=?");
        params << smallCategoryId.trimmed().toLongLong();
    }
    // An unticked box adds no condition, so common and other items both appear.
    if (common)
        sql += QStringLiteral(" and commonflag=1");
    return Ordered(sql, params, order);
}

// Unlike the query, this keeps the name condition even when the title is empty.
KnowledgeStatement KnowledgeLiveSearchStatement(const QString& title, ListOrder order)
{
    return Ordered(KnowledgeManagerSelect() + QStringLiteral(" where ") + LikeContains(QStringLiteral("name")),
                   {EscapeLikeText(title.trimmed())}, order);
}

KnowledgeStatement KnowledgeListStatement(ListOrder order)
{
    return Ordered(KnowledgeManagerSelect(), {}, order);
}

// Title and big category go into the catalogue query; small category and common flag are tested on
// each entry through keep. A filter changed here must change in KnowledgeQueryStatement too.
ManagerListing KnowledgeQueryListing(const QString& title, const QString& bigCategoryId, const QString& smallCategoryId,
                                     bool common, ListOrder order)
{
    const QString text = title.trimmed();
    ManagerListing listing = NameListing(QueryRowKind::Knowledge, !text.isEmpty(), text, order);
    if (!bigCategoryId.trimmed().isEmpty()) {
        listing.query.filter = CatalogueQuery::Filter::TypeId;
        listing.query.categoryId = bigCategoryId.trimmed().toLongLong();
    }
    const bool bySmall = !smallCategoryId.trimmed().isEmpty();
    const int64_t small = smallCategoryId.trimmed().toLongLong();
    // Captured by value, because the listing carries the function out of this scope.
    if (bySmall || common)
        listing.keep = [bySmall, small, common](const CatalogueEntry& e) {
            // A filter that is off passes every entry: with only common set, the first half is
            // true and the flag alone decides.
            return (!bySmall || e.goodsId.equalsInteger(small)) && (!common || e.flag.equalsInteger(1));
        };
    return listing;
}

ManagerListing KnowledgeLiveSearchListing(const QString& title, ListOrder order)
{
    // An empty title is searched as the statement's pattern "%%" is: every row with a name.
    return NameListing(QueryRowKind::Knowledge, true, title, order);
}

ManagerListing KnowledgeListListing(ListOrder order)
{
    return NameListing(QueryRowKind::Knowledge, false, QString(), order);
}

KnowledgeExport ExportKnowledgePictures()
{
    return ExportStoredPictures(KnowledgePictureStore());
}

QString KnowledgeExportMessage(const KnowledgeExport& result)
{
    if (result.pictures <= 0)
        return kKnowledgeNoPicturesMessage;
    return QStringLiteral("已生成") + QString::number(result.pictures) + QStringLiteral("张图片!\r\n (目录") +
           CacheFolderPath(CacheFolder::Pictures) + QStringLiteral("/)");
}
