#include "chat/remove_entries.h"

#include "ui/browse/main_views.h"

void RemoveItemFromMainViews(MainViewSet& views, const QString& prefix, const QString& id, BrowseList panelList)
{
    const QString key = prefix + id;
    if (panelList != BrowseList::Query)
        RemoveListRow(views.list(panelList), key);
    RemoveListRow(views.lvQuery, key);
    RemoveListRow(views.barList, key);
}
