/*
 * Checks, saves, loads, lists and exports private items without touching a window's controls. A
 * save goes from the form through the check to a prepared list of column values, then into the
 * database, and only after that to the cached picture and the open lists, so a refusal or a
 * database error stops it before those are changed. Loading goes the other way and brings the
 * picture into the cache where it can. The SELECT texts and the functions that read their rows
 * agree only by column position, so they have to be changed together.
 */
#include "private_files/personal_logic.h"

#include <QSqlQuery>

#include "app/chosen_file_rules.h"
#include "app/globals.h"
#include "chat/cache_files.h"
#include "data/database.h"
#include "data/pylib.h"
#include "browse/entry_keys.h"
#include "browse/item_forms.h"
#include "browse/item_writes.h"
#include "browse/main_views.h"

namespace {

const QString kTable = QStringLiteral("personal");
// SQLite evaluates typeof(pic) for each row, so a list learns whether there is a picture (1 or 0)
// without fetching its bytes.
const QString kSelectItems =
    QStringLiteral("select id,name,description,typeof(pic)<>'null',TypeName from v_personal");

QString RowKeyOf(qint64 id)
{
    return RowKey::Personal(id).text();
}

// Trims the texts as the save does for the row, so an entry patched into a list equals the one
// ReadPersonalItem would build from the database.
PersonalItem ItemOf(const PersonalForm& form, qint64 id, bool hasPicture)
{
    PersonalItem item;
    item.id = id;
    item.title = form.title.trimmed();
    item.description = form.description.trimmed();
    item.categoryName = form.categoryName.trimmed();
    item.hasPicture = hasPicture;
    return item;
}

ListRowData MainRow(const PersonalItem& item)
{
    ListRowData row;
    row.key = RowKeyOf(item.id);
    row.icon = PersonalMainIcon(item.hasPicture);
    row.title = item.title;
    row.description = item.description;
    return row;
}

// Compares the trimmed title, the form in which names are saved. With exceptId the row itself is
// not counted, so an edit may keep its title.
bool TitleTaken(const QString& title, std::optional<qint64> exceptId)
{
    if (exceptId)
        return CountPersonal(QStringLiteral("select count(0) from personal where name=? and id<>?"),
                             {title.trimmed(), *exceptId}) > 0;
    return CountPersonal(QStringLiteral("select count(0) from personal where name=?"), {title.trimmed()}) > 0;
}

PersonalStatement Ordered(const QString& sql, QVariantList params, ListOrder order)
{
    // The order goes on last, because SQL wants it after the where clause. The params must match
    // the placeholders in number and order.
    return {AppendOrderBy(sql, QStringLiteral("serialnum"), order), std::move(params)};
}

void PersonalAdded(MainViewSet& views, const PersonalItem& item)
{
    AddPanelRow(views, BrowseList::Personal, MainRow(item));
}

void PersonalChanged(MainViewSet& views, const PersonalItem& item)
{
    UpdatePanelEntry(views, BrowseList::Personal, MainRow(item), PersonalBarIcon(item.hasPicture));
}

// The cached copy of its picture stays for later sends.
void PersonalRemoved(MainViewSet& views, qint64 id)
{
    RemoveItemFromMainViews(views, QStringLiteral("P"), QString::number(id), BrowseList::Personal);
}

}  // namespace

// Built on the first call and shared by later ones. It ties the database and the delete statement
// to the functions above that bring the open views into line after a write.
const ItemWrites<PersonalItem>& PersonalWrites()
{
    static const ItemWrites<PersonalItem> writes{.db = DbKind::Personal,
                                                 .deleteSql = QStringLiteral("delete from personal where id=?"),
                                                 .added = PersonalAdded,
                                                 .changed = PersonalChanged,
                                                 .removed = PersonalRemoved};
    return writes;
}

int PersonalMainIcon(bool hasPicture)
{
    return PictureIcon(hasPicture);
}

int PersonalBarIcon(bool hasPicture)
{
    return hasPicture ? 2 : 1;
}

std::optional<QString> PersonalPictureExtension(const QString& path)
{
    return PersonalPictureStore().ChosenExtension(path);
}

bool PersonalPictureTooBig(qint64 bytes, int maxMb)
{
    return TooBigForLimit(bytes, maxMb);
}

QString PersonalPictureCachePath(qint64 id, const QString& extname)
{
    return StoredPictureCachePath(PersonalPictureStore(), id, extname);
}

// The braces fill the members of PersonalWriterRules by position, so the values here must follow
// any change in the order of that struct. A writer that no case names gets the defaults.
PersonalWriterRules PersonalWriterRulesOf(PersonalWriter writer)
{
    switch (writer) {
    case PersonalWriter::ManagerAdd: return {false, true, true};
    case PersonalWriter::NewConfirm: return {false, true, false};
    case PersonalWriter::ManagerEdit: return {true, false, true};
    case PersonalWriter::EditConfirm: return {true, true, false};
    }
    return {};
}

// Tests the form first and asks the database about the title only when that passes, so the first
// rule that fails is the one reported.
KnowledgeCheck CheckPersonal(PersonalWriter writer, const PersonalForm& form, qint64 id)
{
    const PersonalWriterRules rules = PersonalWriterRulesOf(writer);
    KnowledgeInput in;
    in.existing = rules.existing;
    // An existing item passes its id as text, 12 as "12"; a new item, or an id of 0 or less,
    // passes an empty key.
    in.key = rules.existing && id > 0 ? QString::number(id) : QString();
    in.id = id;
    in.title = form.title;
    in.description = form.description;
    in.bigCategoryIndex = form.categoryIndex;
    in.chooseCategoryMessage = kPersonalChooseCategoryMessage;
    in.hasSmallCategory = false;
    const KnowledgeCheck check = CheckKnowledgeInput(in);
    if (!check.ok)
        return check;
    if (TitleTaken(form.title, rules.existing ? std::optional<qint64>(id) : std::nullopt))
        return KnowledgeCheck::Fail(kKnowledgeTitleExistsMessage, KnowledgeField::None);
    return KnowledgeCheck::Pass();
}

// A refused check or picture comes back in the result, while a database failure leaves as an
// exception, so callers have to handle both. For an existing item the id comes from picture and
// not from the form; the picture must therefore have been loaded for the row being edited.
PersonalSave SavePersonal(PersonalWriter writer, const PersonalForm& form, const PendingPicture& picture,
                          const clsPYLib& pinyin, PersonalManagerList* own, MainViewSet* views)
{
    const PersonalWriterRules rules = PersonalWriterRulesOf(writer);
    const PictureStore store = PersonalPictureStore();
    PersonalSave result;
    const qint64 id = rules.existing ? picture.itemId() : 0;
    result.check = CheckPersonal(writer, form, id);
    if (!result.check.ok)
        return result;

    // The picture's pair, read before anything is written.
    DbValues pictureValues;
    // While pictureValues stays empty the write does not mention pic and extname: an update then
    // keeps what the row has, and an insert leaves them at their defaults. hasPicture only feeds
    // the result and the lists, so each branch has to keep it in step with the row.
    bool hasPicture = false;
    if (picture.pending() == PendingPicture::Pending::Replace) {
        ChosenPictureBytes chosen = ReadChosenPicture(store, picture.chosenPath());
        if (chosen.refusal != PictureRefusal::None) {
            result.pictureRefusal = chosen.refusal;
            return result;
        }
        pictureValues = {{QStringLiteral("pic"), chosen.bytes}, {QStringLiteral("extname"), chosen.extname}};
        hasPicture = true;
    } else if (picture.pending() == PendingPicture::Pending::Remove) {
        // The empty QVariant is written as NULL, which typeof(pic) reports as 'null', so the row
        // then counts as having no picture. A new row has nothing to clear.
        if (rules.existing)
            pictureValues = {{QStringLiteral("pic"), QVariant()}, {QStringLiteral("extname"), QString("")}};
    } else if (picture.hasStored()) {
        hasPicture = true;
        if (!rules.existing) {
            // The area shows another row's stored picture: the new item takes it from the
            // database, whatever became of its cached copy.
            const std::optional<QByteArray> stored = GetPicturePersonal(kTable, picture.itemId());
            // Stops the save rather than adding the item without the picture that is on show.
            if (!stored)
                throw DbError(kDbErrorNoRow, QStringLiteral("显示的图片已不存在（可能已被删除）"));
            pictureValues = {{QStringLiteral("pic"), *stored}, {QStringLiteral("extname"), picture.storedExtname()}};
        }
    }

    const QString title = form.title.trimmed();
    DbValues values{{QStringLiteral("name"), title}, {QStringLiteral("description"), form.description.trimmed()}};
    values.append(pictureValues);
    // Derived from the trimmed title in each save, so it follows a changed title.
    values.append({QStringLiteral("pycode"), pinyin.getPYEx(title)});
    values.append({QStringLiteral("typeid"), form.categoryId.trimmed().toLongLong()});
    // Without this pair an update keeps the username the row already has.
    if (rules.writesUsername)
        values.append({QStringLiteral("username"), g_UserName});

    if (rules.existing) {
        // No row can be meant by such an id, so it ends like a row that has vanished, before the
        // database is opened.
        if (id <= 0)
            throw DbError(kDbErrorNoRow, kPersonalGoneMessage);
        {
            // The block ends the session before the cache and the views are touched.
            DbSession session = OpenPersonalDb();
            session.beginWriteTransaction();
            // An update that matches no row is not an SQL error; the count is what shows that the
            // row was deleted meanwhile, so anything but 1 stops before the commit.
            if (session.updateRow(kTable, id, values) != 1)
                throw DbError(kDbErrorNoRow, kPersonalGoneMessage);
            session.commit();
        }
        result.id = id;
        // The next use writes the stored picture afresh.
        if (picture.hasStored())
            DeleteCacheFile(PersonalPictureCachePath(id, picture.storedExtname()));
    } else {
        result.id = InsertRowPersonal(kTable, values);
    }
    result.hasPicture = hasPicture;

    // Reached only after the write has succeeded, so the views are not given an unsaved item. The
    // own list is passed on only for writers whose rules ask for it.
    PatchSavedItem(PersonalWrites(), ItemOf(form, result.id, hasPicture), rules.existing,
                   rules.patchesOwnList ? own : nullptr, views);
    return result;
}

PersonalRow ReadPersonalRow(qint64 id)
{
    // The lambda below reads by these positions. It takes extname only when there is a picture, so
    // the field stays empty otherwise.
    const QString sql = QStringLiteral(
        "select id,name,description,typeid,TypeName,typeof(pic)<>'null',extname from v_personal where id=?");
    return ReadItemRow(DbKind::Personal, sql, id, kPersonalGoneMessage, [](const QSqlQuery& r) {
        PersonalRow row;
        row.id = r.value(0).toLongLong();
        row.title = r.value(1).toString();
        row.description = r.value(2).toString();
        row.categoryId = r.value(3).toLongLong();
        row.categoryName = r.value(4).toString();
        row.hasPicture = r.value(5).toInt() != 0;
        if (row.hasPicture)
            row.extname = r.value(6).toString();
        return row;
    });
}

// Reads the row, then tries to have its picture in the cache. The two can fail separately: a
// database error goes to the caller, while a copy that cannot be written costs only the display of
// the picture.
PersonalLoad LoadPersonalRow(qint64 id)
{
    PersonalLoad load;
    load.row = ReadPersonalRow(id);
    try {
        load.stored = CacheStoredPicture(PersonalPictureStore(), id, load.row.hasPicture, load.row.extname);
    } catch (const DbError&) {
        // Listed first so that a database error is not treated as a failed copy below.
        throw;
    } catch (const NumberedError&) {
        // The copy could not be written: the row still loads, with the placeholder.
        load.stored = StoredPicture();
    }
    // The flag and the extname come from the row, not from the cached copy, so a failed copy does
    // not turn the item into one without a picture.
    load.picture = PendingPicture::Loaded(id, load.row.hasPicture, load.row.extname, load.stored.cachedPath);
    return load;
}

PersonalStatement PersonalListStatement(ListOrder order)
{
    return Ordered(kSelectItems, {}, order);
}

PersonalStatement PersonalQueryStatement(const QString& title, const QString& categoryId, ListOrder order)
{
    // The condition 1=1 is true for each row and lets either filter be added with " and ",
    // whichever is present. Title " tax " with category "3" gives the name condition and then
    // typeid=?, with the parameters in the same order: the text made from "tax", then 3. With both
    // blank the whole list comes back.
    QString sql = kSelectItems + QStringLiteral(" where 1=1");
    QVariantList params;
    if (!title.trimmed().isEmpty()) {
        sql += QStringLiteral(" and ") + LikeContains(QStringLiteral("name"));
        params << EscapeLikeText(title.trimmed());
    }
    if (!categoryId.trimmed().isEmpty()) {
        sql += QStringLiteral(" and typeid=?");
        params << categoryId.trimmed().toLongLong();
    }
    return Ordered(sql, params, order);
}

PersonalStatement PersonalLiveSearchStatement(const QString& title, ListOrder order)
{
    // Passes no category, so the search runs over all of them.
    return PersonalQueryStatement(title, QString(), order);
}

// Fits rows of kSelectItems only: position 3 is the picture test and 4 the category name, whereas
// the statement in ReadPersonalRow has the category id at 3.
PersonalItem ReadPersonalItem(const QSqlQuery& q)
{
    PersonalItem item;
    item.id = q.value(0).toLongLong();
    item.title = q.value(1).toString().trimmed();
    item.description = q.value(2).toString().trimmed();
    item.hasPicture = q.value(3).toInt() != 0;
    item.categoryName = q.value(4).toString().trimmed();
    return item;
}

StoredPicturesExport ExportPersonalPictures()
{
    return ExportStoredPictures(PersonalPictureStore());
}

QString PersonalExportMessage(const StoredPicturesExport& result)
{
    // An export without pictures gets its own message and names no folder. Otherwise the count
    // comes first, so 3 pictures begin with "已生成3张图片!", and the folder follows on a second line.
    if (result.pictures <= 0)
        return kPersonalNoPicturesMessage;
    return QStringLiteral("已生成") + QString::number(result.pictures) + QStringLiteral("张图片!\r\n(目录") +
           CacheFolderPath(CacheFolder::PersonalPictures) + QStringLiteral("/)");
}

ManagerListing PersonalListListing(ListOrder order)
{
    return NameListing(QueryRowKind::Personal, false, QString(), order);
}

// The listing counterpart of PersonalQueryStatement with the same two optional filters: a title of
// blanks alone switches the name filter off, and a blank categoryId leaves the category unset.
ManagerListing PersonalQueryListing(const QString& title, const QString& categoryId, ListOrder order)
{
    ManagerListing listing = NameListing(QueryRowKind::Personal, !title.trimmed().isEmpty(), title, order);
    if (!categoryId.trimmed().isEmpty()) {
        // The two belong together: the filter names the kind of restriction, and categoryId holds
        // its number, "3" becoming 3.
        listing.query.filter = CatalogueQuery::Filter::TypeId;
        listing.query.categoryId = categoryId.trimmed().toLongLong();
    }
    return listing;
}

ManagerListing PersonalLiveSearchListing(const QString& title, ListOrder order)
{
    return PersonalQueryListing(title, QString(), order);
}
