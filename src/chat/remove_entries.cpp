/*
 * Builds row keys by putting the prefix before each id, then removes those rows from the panel,
 * query and bar lists; a single id takes the same road.
 */
#include "chat/remove_entries.h"

#include "ui/browse/main_views.h"

void RemoveItemFromMainViews(MainViewSet& views, const QString& prefix, const QString& id, BrowseList panelList)
{
    RemoveItemsFromMainViews(views, prefix, QStringList{id}, panelList);
}

void RemoveItemsFromMainViews(MainViewSet& views, const QString& prefix, const QStringList& ids, BrowseList panelList)
{
    QStringList keys;
    keys.reserve(ids.size());
    for (const QString& id : ids)
        keys << prefix + id;
    // Query needs no panel step, because lvQuery is handled below on every call.
    if (panelList != BrowseList::Query)
        RemoveListRows(views.list(panelList), keys);
    RemoveListRows(views.lvQuery, keys);
    RemoveListRows(views.barList, keys);
}
