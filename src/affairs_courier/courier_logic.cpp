/*
 * Checks a courier link's form, stores it as a row of `type` with itemid 4 and keeps the main
 * views in step. SaveCourier hands the check's result and the column values to SaveTypeRow,
 * together with the view functions collected in CourierWrites. A change never touches the link's
 * flag, so keys stay valid and nodes and rows are edited in place instead of being given new keys.
 * The reads share one select text, and the listings express the statements' conditions for the
 * catalogue.
 */
#include "affairs_courier/courier_logic.h"

#include <QSqlQuery>

#include "data/database.h"
#include "data/pylib.h"
#include "browse/entry_keys.h"
#include "browse/item_writes.h"
#include "browse/main_views.h"
#include "browse/view_rows.h"

namespace {

// ReadCourierItem takes the columns by position: id, name, url. Callers append conditions to the
// open where clause.
const QString kSelectCouriers = QStringLiteral("select id,name,url from type where itemid=4");

// The row of the link in a list of the main window (mode 0) or the bar (mode 1) takes the name
// and the address; everything else of it stays.
void RewriteCourierRow(ListViewPatch* list, int16_t mode, const CourierItem& item)
{
    const int i = FindFlaggedRowIndex(list, QChar('E'), item.id, mode);
    // Index 0 means the list has no row for this link, which is normal when the list shows
    // something else.
    if (i == 0)
        return;
    // Works on a copy of the present row and writes it back, so the key and the icon survive; the
    // main list and the bar can then share this function whatever icons they use.
    ListRowData row = list->row(i);
    row.title = item.name;
    row.url = item.url;
    list->setRow(i, row);
}

void CourierAdded(MainViewSet& views, const CourierItem& item)
{
    AddEntryNode(views, CourierNode(item));
}

// The link's node takes the name and the address; its key, picture and place stay.
void CourierChanged(MainViewSet& views, const CourierItem& item)
{
    if (const int i = FindTypeNodeIndex(views.tree, kCourierItemId, item.id); i > 0) {
        TreeNodeData node = views.tree->node(i);
        node.text = item.name;
        node.tag = item.url;
        views.tree->setNode(i, node);
    }
    RewriteCourierRow(views.lvQuery, 0, item);
    RewriteCourierRow(views.barList, 1, item);
}

void CourierRemoved(MainViewSet& views, qint64 id)
{
    RemoveTypeEntry(views, kCourierItemId, QChar('E'), id);
}

}  // namespace

// One table for the whole run, made on the first call. The delete names itemid 4 as well as the
// id, so it cannot hit a row of another kind.
const ItemWrites<CourierItem>& CourierWrites()
{
    static const ItemWrites<CourierItem> writes{.db = DbKind::Shared,
                                                .deleteSql = QStringLiteral("delete from type where id=? and itemid=4"),
                                                .added = CourierAdded,
                                                .changed = CourierChanged,
                                                .removed = CourierRemoved};
    return writes;
}

TreeNodeData CourierNode(const CourierItem& item)
{
    TreeNodeData n;
    // The flag digit is fixed at 1, the value SaveCourier stores for a new link.
    n.key = NodeKey::Type(kCourierItemId, 1, item.id).text();
    n.parentKey = NodeKey::Root(kCourierItemId).text();
    n.text = item.name;
    n.image = kIconWeb;
    n.tag = item.url;
    return n;
}

// The middle value is the message for a blank address, which differs between adding and changing;
// the last says whether the manager's own list is patched.
CourierWriterRules CourierWriterRulesOf(CourierWriter writer)
{
    switch (writer) {
    case CourierWriter::ManagerAdd: return {false, kCourierEnterUrlMessage, true};
    case CourierWriter::NewConfirm: return {false, kCourierEnterUrlMessage, false};
    case CourierWriter::ManagerEdit: return {true, kCourierUrlEmptyMessage, true};
    case CourierWriter::EditConfirm: return {true, kCourierUrlEmptyMessage, false};
    }
    return {};
}

// Stops at the first failure, so a form with both boxes blank reports the name. The duplicate
// lookup needs the database and runs last, on the trimmed name that would be stored.
CourierCheck CheckCourier(CourierWriter writer, const CourierForm& form, qint64 id)
{
    const CourierWriterRules rules = CourierWriterRulesOf(writer);
    if (rules.existing && id <= 0)
        return CourierCheck::Refused(kCourierSelectEditMessage);
    const QString name = form.name.trimmed();
    if (name.isEmpty())
        return CourierCheck::Refused(kCourierEnterNameMessage, CourierField::Name);
    if (form.url.trimmed().isEmpty())
        return CourierCheck::Refused(rules.emptyUrlMessage, CourierField::Url);
    // A change excludes its own row, so link 5 can keep its name while only its address changes.
    if (TypeNameTaken(kCourierItemId, name, rules.existing ? std::optional<qint64>(id) : std::nullopt))
        return CourierCheck::Refused(kCourierNameExistsMessage);
    return {};
}

CourierSave SaveCourier(CourierWriter writer, const CourierForm& form, qint64 id, const clsPYLib& pinyin,
                        CourierManagerList* own, MainViewSet* views)
{
    const CourierWriterRules rules = CourierWriterRulesOf(writer);
    // The id is 0 here because the working id is passed to SaveTypeRow separately. The same
    // trimmed texts go into the row and the views.
    const CourierItem item{0, form.name.trimmed(), form.url.trimmed()};
    // A new link is stored switched on; a change leaves its flag as it is.
    const TypeRowWrite row{kCourierItemId,
                           {{QStringLiteral("name"), item.name},
                            {QStringLiteral("url"), item.url},
                            {QStringLiteral("pycode"), pinyin.getPYEx(item.name)}},
                           {{QStringLiteral("flag"), 1}},
                           kCourierGoneMessage};
    return SaveTypeRow(CheckCourier(writer, form, id), row, rules.existing, id, item, CourierWrites(),
                       rules.patchesOwnList ? own : nullptr, views);
}

CourierItem ReadCourierItem(const QSqlQuery& q)
{
    return {q.value(0).toLongLong(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed()};
}

// The select already limits itemid to 4, so an id that belongs to another kind of row ends in the
// same "gone" message as a deleted one.
CourierItem ReadCourier(qint64 id)
{
    return ReadItemRow(DbKind::Shared, kSelectCouriers + QStringLiteral(" and id=?"), id, kCourierGoneMessage,
                       ReadCourierItem);
}

BoundStatement CourierListStatement(ListOrder order)
{
    return {AppendOrderBy(kSelectCouriers, QStringLiteral("serialnum"), order), {}};
}

// The name condition is added even when the name is blank, so this is not the same statement as
// CourierListStatement. The name is escaped, so wildcard characters typed by the user match only
// themselves.
BoundStatement CourierQueryStatement(const QString& name, ListOrder order)
{
    return {AppendOrderBy(kSelectCouriers + QStringLiteral(" and ") + LikeContains(QStringLiteral("name")),
                          QStringLiteral("serialnum"), order),
            {EscapeLikeText(name.trimmed())}};
}

ManagerListing CourierListListing(ListOrder order)
{
    return NameListing(QueryRowKind::Express, false, QString(), order);
}

ManagerListing CourierQueryListing(const QString& name, ListOrder order)
{
    // True keeps the name condition on for a blank name too, in line with CourierQueryStatement.
    return NameListing(QueryRowKind::Express, true, name.trimmed(), order);
}
