/*
 * Deletes one category after asking the user, then brings the open views into line with the
 * database. The mode decides whether a category that still has records is refused or deleted
 * together with them. Refused, declined and unasked deletions return before any view is touched.
 */
#include "categories/category_delete.h"

#include "app/globals.h"
#include "app/run_state.h"
#include "browse/main_views.h"
#include "window_rules/data_window_host.h"

void RebuildKindBar(const CategoryKind& kind, const std::function<void(CategoryBar, qint64)>& rebuild,
                    const RunState* run)
{
    const bool knowledgeShown = run && run->queryMode == QueryMode::Knowledge;
    // Calling an empty std::function would throw, so it is tested first. A null run counts as
    // knowledge mode not shown.
    if (!rebuild || (kind.barInKnowledgeModeOnly && !knowledgeShown))
        return;
    rebuild(kind.bar, 0);
}

CategoryDeleteViews HostDeleteViews(MainViewSet* views, DataWindowHost* host, RunState* run)
{
    CategoryDeleteViews v;
    v.views = views;
    v.run = run;
    if (host) {
        v.selection = host->MainSelection();
        // The lambda keeps the bare host pointer, so the host must outlive the returned views.
        // Without a host, rebuildBar stays empty and RebuildKindBar does nothing.
        v.rebuildBar = [host](CategoryBar bar, qint64 bigId) { host->RebuildCategoryBar(bar, bigId); };
    }
    return v;
}

CategoryDeleteResult DeletePanelCategory(const CategoryKind& kind, qint64 id, Settings::CategoryDelete mode,
                                         const CategoryDeleteDialogue& dialogue, const CategoryDeleteViews& views)
{
    QList<qint64> records;
    if (mode == Settings::CategoryDelete::RefuseWhileFilled) {
        if (CountCategoryRecords(kind.tables, id) > 0) {
            dialogue.message(kind.texts.deleteRecordsFirst);
            return CategoryDeleteResult::Refused;
        }
        if (!dialogue.confirm(kind.texts.confirmDelete))
            return CategoryDeleteResult::Declined;
        // The count above was taken before the question, so the deletion's own result decides
        // here, and false gives the same refusal.
        if (!DeleteEmptyCategory(kind.tables, id)) {
            dialogue.message(kind.texts.deleteRecordsFirst);
            return CategoryDeleteResult::Refused;
        }
    } else if (mode == Settings::CategoryDelete::WithRecords) {
        if (!dialogue.confirm(kind.texts.confirmDeleteWithRecords))
            return CategoryDeleteResult::Declined;
        records = DeleteCategoryWithRecords(kind.tables, id);
    } else {
        return CategoryDeleteResult::NothingAsked;
    }
    // The database has committed: now the views follow.
    if (views.views) {
        // After RefuseWhileFilled this list is empty, yet the views are still called with the
        // kind's panelList.
        QStringList ids;
        ids.reserve(records.size());
        for (qint64 record : records)
            ids << QString::number(record);
        RemoveItemsFromMainViews(*views.views, kind.recordKeyPrefix, ids, kind.panelList);
    }
    if (views.emptyIdBox && views.selection)
        (views.selection->*kind.categoryIdBox).clear();
    RebuildKindBar(kind, views.rebuildBar, views.run);
    return CategoryDeleteResult::Deleted;
}
