/*
 * Checks an affair's form, writes it as a row of `type` and turns affairs into the nodes and rows
 * of the main views. SaveAffair builds the column values and gives them, with the result of
 * CheckAffair, to SaveTypeRow; the functions collected in AffairWrites bring the main views up to
 * date. For reading, each statement has a listing that applies the same conditions to catalogue
 * entries, so a condition changed in one must be changed in the other. The four writers share this
 * path and differ only by their AffairWriterRules.
 */
#include "affairs_courier/affairs_logic.h"

#include <QSqlQuery>

#include "data/database.h"
#include "data/pylib.h"
#include "browse/entry_keys.h"
#include "browse/item_writes.h"
#include "browse/main_views.h"
#include "browse/view_rows.h"

namespace {

// The quick-search bar has picture numbers of its own, apart from kIconWeb and kIconAffair.
constexpr int kBarIconOn = 3;
constexpr int kBarIconOff = 4;

// ReadAffairItem reads these columns by position, so their order must match it. The text ends
// inside the where clause, which lets callers append further " and ..." conditions.
const QString kSelectAffairs = QStringLiteral("select id,name,description,flag,url from type where itemid=3");

// Trims exactly as SaveAffair does for the stored columns, so the views show the text the table
// holds.
AffairItem ItemOf(const AffairForm& form, qint64 id)
{
    return {id, form.title.trimmed(), form.description.trimmed(), form.useUrl, form.url.trimmed()};
}

// Anything but "0" counts as on: a Null or empty flag is on, and so is 2, while " 0 " is off.
bool FlagOn(const QVariant& flag)
{
    return flag.toString().trimmed() != QLatin1String("0");
}

void AffairAdded(MainViewSet& views, const AffairItem& item)
{
    AddEntryNode(views, AffairNode(item));
}

// The key contains the flag, so switching the address on or off changes it. The node and rows are
// therefore looked up by id, and the key found there is replaced by the new one. An index of 0
// means not found, and that view is left alone.
void AffairChanged(MainViewSet& views, const AffairItem& item)
{
    if (const int i = FindTypeNodeIndex(views.tree, kAffairItemId, item.id); i > 0)
        RekeyTreeNode(views.tree, views.tree->node(i).key, AffairNode(item));
    const ListRowData row = AffairQueryRow(item);
    if (const int i = FindFlaggedRowIndex(views.lvQuery, QChar('C'), item.id, 0); i > 0)
        RewriteEntryRow(views.lvQuery, views.lvQuery->row(i).key, row, row.icon);
    // The bar shows the same row data as the main query list, but with its own icon in place of
    // row.icon.
    if (const int i = FindFlaggedRowIndex(views.barList, QChar('C'), item.id, 1); i > 0)
        RewriteEntryRow(views.barList, views.barList->row(i).key, row, AffairBarIcon(item.urlOn, item.url));
}

void AffairRemoved(MainViewSet& views, qint64 id)
{
    RemoveTypeEntry(views, kAffairItemId, QChar('C'), id);
}

}  // namespace

// Built on the first call and kept for the whole run, so the returned reference stays valid. The
// itemid in the delete keeps a row of another kind with the same id from being removed.
const ItemWrites<AffairItem>& AffairWrites()
{
    static const ItemWrites<AffairItem> writes{.db = DbKind::Shared,
                                               .deleteSql = QStringLiteral("delete from type where id=? and itemid=3"),
                                               .added = AffairAdded,
                                               .changed = AffairChanged,
                                               .removed = AffairRemoved};
    return writes;
}

QString AffairNodeKey(bool urlOn, qint64 id)
{
    return NodeKey::Type(kAffairItemId, urlOn ? 1 : 0, id).text();
}

QString AffairRowKey(bool urlOn, qint64 id)
{
    return RowKey::Affair(urlOn ? 1 : 0, id).text();
}

// An address that is switched on but blank gets the plain picture. AffairBarIcon makes the same
// test, and the two must agree or the tree and the bar would show different states.
int AffairTreeImage(bool urlOn, const QString& url)
{
    return urlOn && !url.trimmed().isEmpty() ? kIconWeb : kIconAffair;
}

int AffairBarIcon(bool urlOn, const QString& url)
{
    return urlOn && !url.trimmed().isEmpty() ? kBarIconOn : kBarIconOff;
}

TreeNodeData AffairNode(const AffairItem& item)
{
    TreeNodeData n;
    n.key = AffairNodeKey(item.urlOn, item.id);
    n.parentKey = NodeKey::Root(kAffairItemId).text();
    n.text = item.title;
    n.image = AffairTreeImage(item.urlOn, item.url);
    // The address is kept here even when it is switched off; the key and the picture carry the
    // switch.
    n.tag = item.url;
    return n;
}

ListRowData AffairQueryRow(const AffairItem& item)
{
    ListRowData r;
    r.key = AffairRowKey(item.urlOn, item.id);
    r.icon = AffairTreeImage(item.urlOn, item.url);
    r.title = item.title;
    r.description = item.description;
    r.flag = item.urlOn ? QStringLiteral("1") : QStringLiteral("0");
    r.url = item.url;
    return r;
}

AffairWriterRules AffairWriterRulesOf(AffairWriter writer)
{
    switch (writer) {
    case AffairWriter::ManagerAdd: return {false, true};
    case AffairWriter::NewConfirm: return {false, false};
    case AffairWriter::ManagerEdit: return {true, true};
    case AffairWriter::EditConfirm: return {true, false};
    }
    // A value outside the enum gets the default rules: an insert that leaves the manager's list
    // alone.
    return {};
}

// The first failing check decides the message, and the lookup in the database comes last, so an
// incomplete form is refused without it.
AffairCheck CheckAffair(AffairWriter writer, const AffairForm& form, qint64 id)
{
    const AffairWriterRules rules = AffairWriterRulesOf(writer);
    if (rules.existing && id <= 0)
        return AffairCheck::Refused(kAffairSelectEditMessage);
    const QString title = form.title.trimmed();
    if (title.isEmpty())
        return AffairCheck::Refused(kAffairEnterTitleMessage, AffairField::Title);
    if (form.description.trimmed().isEmpty())
        return AffairCheck::Refused(kAffairEnterDescribeMessage, AffairField::Description);
    // With the box unticked a blank address is accepted, and a filled one is still stored for
    // later use.
    if (form.useUrl && form.url.trimmed().isEmpty())
        return AffairCheck::Refused(kAffairUrlEmptyMessage, AffairField::Url);
    // A change leaves out its own id, so saving affair 7 with its title unchanged is not refused
    // as a duplicate. An insert has no row to leave out.
    if (TypeNameTaken(kAffairItemId, title, rules.existing ? std::optional<qint64>(id) : std::nullopt))
        return AffairCheck::Refused(kAffairTitleExistsMessage);
    return {};
}

AffairSave SaveAffair(AffairWriter writer, const AffairForm& form, qint64 id, const clsPYLib& pinyin,
                      AffairManagerList* own, MainViewSet* views)
{
    const AffairWriterRules rules = AffairWriterRulesOf(writer);
    // The trimmed title feeds both the name and its pycode, which keeps the two columns in step.
    const QString title = form.title.trimmed();
    const TypeRowWrite row{kAffairItemId,
                           {{QStringLiteral("name"), title},
                            {QStringLiteral("description"), form.description.trimmed()},
                            {QStringLiteral("url"), form.url.trimmed()},
                            {QStringLiteral("flag"), form.useUrl ? 1 : 0},
                            {QStringLiteral("pycode"), pinyin.getPYEx(title)}},
                           {},
                           kAffairGoneMessage};
    return SaveTypeRow(CheckAffair(writer, form, id), row, rules.existing, id, ItemOf(form, 0), AffairWrites(),
                       rules.patchesOwnList ? own : nullptr, views);
}

AffairItem ReadAffairItem(const QSqlQuery& q)
{
    AffairItem item;
    item.id = q.value(0).toLongLong();
    item.title = q.value(1).toString().trimmed();
    item.description = q.value(2).toString().trimmed();
    item.urlOn = FlagOn(q.value(3));
    item.url = q.value(4).toString().trimmed();
    return item;
}

AffairItem ReadAffair(qint64 id)
{
    return ReadItemRow(DbKind::Shared, kSelectAffairs + QStringLiteral(" and id=?"), id, kAffairGoneMessage,
                       ReadAffairItem);
}

BoundStatement AffairListStatement(ListOrder order)
{
    return {AppendOrderBy(kSelectAffairs, QStringLiteral("serialnum"), order), {}};
}

BoundStatement AffairQueryStatement(const QString& title, bool useUrl, const QString& url, ListOrder order)
{
    QString sql = kSelectAffairs;
    // Values are added in the order their conditions join the text, because they are bound by
    // position. A title and a ticked address give two values, title first; with the box unticked
    // the address is ignored.
    QVariantList params;
    if (!title.trimmed().isEmpty()) {
        sql += QStringLiteral(" and ") + LikeContains(QStringLiteral("name"));
        params << EscapeLikeText(title.trimmed());
    }
    if (useUrl) {
        sql += QStringLiteral(" and flag=1");
        if (!url.trimmed().isEmpty()) {
            sql += QStringLiteral(" and ") + LikeContains(QStringLiteral("url"));
            params << EscapeLikeText(url.trimmed());
        }
    }
    return {AppendOrderBy(sql, QStringLiteral("serialnum"), order), params};
}

// The name condition stays in place even for a blank title, unlike in AffairQueryStatement.
BoundStatement AffairLiveSearchStatement(const QString& title, ListOrder order)
{
    return {AppendOrderBy(kSelectAffairs + QStringLiteral(" and ") + LikeContains(QStringLiteral("name")),
                          QStringLiteral("serialnum"), order),
            {EscapeLikeText(title.trimmed())}};
}

ManagerListing AffairListListing(ListOrder order)
{
    return NameListing(QueryRowKind::Affair, false, QString(), order);
}

ManagerListing AffairQueryListing(const QString& title, bool useUrl, const QString& url, ListOrder order)
{
    // The second argument switches the name condition on, matching the blank test in
    // AffairQueryStatement.
    ManagerListing listing = NameListing(QueryRowKind::Affair, !title.trimmed().isEmpty(), title.trimmed(), order);
    if (useUrl) {
        const QString part = url.trimmed();
        // The trimmed address is captured by value because the listing outlives this call. The
        // flag must equal 1, as in the statement.
        listing.keep = [part](const CatalogueEntry& e) {
            return e.flag.equalsInteger(1) && (part.isEmpty() || LikeContainsText(e.url(), part));
        };
    }
    return listing;
}

ManagerListing AffairLiveSearchListing(const QString& title, ListOrder order)
{
    return NameListing(QueryRowKind::Affair, true, title.trimmed(), order);
}
