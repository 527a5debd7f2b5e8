#include "affairs_courier/courier_logic.h"

#include <QSqlQuery>

#include "app/globals.h"
#include "data/database.h"
#include "data/pylib.h"
#include "browse/entry_keys.h"
#include "browse/item_writes.h"
#include "browse/main_views.h"
#include "browse/view_rows.h"

namespace {

const QString kSelectCouriers = QStringLiteral("select id,name,url from type where itemid=4");

CourierCheck RefuseCourier(const QString& message, CourierField focus = CourierField::None)
{
    return {false, message, focus};
}

// The row of the link in a list of the main window (mode 0) or the bar (mode 1) takes the name
// and the address; everything else of it stays.
void RewriteCourierRow(ListViewPatch* list, int16_t mode, const CourierItem& item)
{
    const int i = FindFlaggedRowIndex(list, QChar('E'), item.id, mode);
    if (i == 0)
        return;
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

const ItemWrites<CourierItem>& CourierWrites()
{
    static const ItemWrites<CourierItem> writes{DbKind::Shared,
                                                QStringLiteral("delete from type where id=? and itemid=4"),
                                                CourierAdded, CourierChanged, CourierRemoved};
    return writes;
}

TreeNodeData CourierNode(const CourierItem& item)
{
    TreeNodeData n;
    n.key = NodeKey::Type(kCourierItemId, 1, item.id).text();
    n.parentKey = NodeKey::Root(kCourierItemId).text();
    n.text = item.name;
    n.image = kIconWeb;
    n.tag = item.url;
    return n;
}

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

CourierCheck CheckCourier(CourierWriter writer, const CourierForm& form, qint64 id)
{
    const CourierWriterRules rules = CourierWriterRulesOf(writer);
    if (rules.existing && id <= 0)
        return RefuseCourier(kCourierSelectEditMessage);
    const QString name = form.name.trimmed();
    if (name.isEmpty())
        return RefuseCourier(kCourierEnterNameMessage, CourierField::Name);
    if (form.url.trimmed().isEmpty())
        return RefuseCourier(rules.emptyUrlMessage, CourierField::Url);
    const int taken =
        rules.existing
            ? CountShared(QStringLiteral("select count(0) from type where name=? and itemid=4 and id<>?"), {name, id})
            : CountShared(QStringLiteral("select count(0) from type where name=? and itemid=4"), {name});
    if (taken > 0)
        return RefuseCourier(kCourierNameExistsMessage);
    return {};
}

CourierSave SaveCourier(CourierWriter writer, const CourierForm& form, qint64 id, const clsPYLib& pinyin,
                        CourierManagerList* own, MainViewSet* views)
{
    const CourierWriterRules rules = CourierWriterRulesOf(writer);
    CourierSave result;
    result.check = CheckCourier(writer, form, id);
    if (!result.check.ok)
        return result;

    const CourierItem item{0, form.name.trimmed(), form.url.trimmed()};
    if (rules.existing) {
        const int changed =
            ExecuteSharedSql(QStringLiteral("update type set name=?,url=?,pycode=? where id=? and itemid=4"),
                             {item.name, item.url, pinyin.getPYEx(item.name), id});
        if (changed != 1)
            throw DbError(kDbErrorNoRow, kCourierGoneMessage);
        result.id = id;
    } else {
        result.id = InsertRowShared(QStringLiteral("type"), {{QStringLiteral("name"), item.name},
                                                             {QStringLiteral("url"), item.url},
                                                             {QStringLiteral("flag"), 1},
                                                             {QStringLiteral("pycode"), pinyin.getPYEx(item.name)},
                                                             {QStringLiteral("itemid"), kCourierItemId},
                                                             {QStringLiteral("username"), g_UserName}});
    }

    PatchSavedItem(CourierWrites(), CourierItem{result.id, item.name, item.url}, rules.existing,
                   rules.patchesOwnList ? own : nullptr, views);
    return result;
}

CourierItem ReadCourierItem(const QSqlQuery& q)
{
    return {q.value(0).toLongLong(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed()};
}

CourierItem ReadCourier(qint64 id)
{
    DbSession session = OpenSharedDb();
    QSqlQuery q = session.exec(kSelectCouriers + QStringLiteral(" and id=?"), {id});
    if (!q.next())
        throw DbError(kDbErrorNoRow, kCourierGoneMessage);
    return ReadCourierItem(q);
}

BoundStatement CourierListStatement(ListOrder order)
{
    return {AppendOrderBy(kSelectCouriers, QStringLiteral("serialnum"), order), {}};
}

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
    return NameListing(QueryRowKind::Express, true, name.trimmed(), order);
}
