#pragma once
// Deleting a category of a panel kind (quick phrases, stored files, tools, private items) by
// TypeDelMode (Settings::CategoryDeleteMode), as the kind's manager and the category bar's menu
// both do it:
// - "0": a category that still holds records is refused (the kind's "delete the records first"
//   text); otherwise one question, then the count is taken again and the category deleted in one
//   transaction, so a record filed while the question was open refuses the delete.
// - "1": one question (the kind's "records go with it" text), then the records and the category
//   are deleted in one transaction; only after the commit do the records' rows leave the panel
//   list, the main query list (each with its count row) and the quick-search bar's list.
// - any other value: nothing is asked and nothing deleted.
// After a delete the id box is emptied when asked and the kind's bar is rebuilt. A failing
// statement rolls back and throws DbError; no view, id box or bar changes then.
#include "app/typed_settings.h"
#include "categories/category_store.h"

class DataWindowHost;

CategoryDeleteResult DeletePanelCategory(const CategoryKind& kind, qint64 id, Settings::CategoryDelete mode,
                                         const CategoryDeleteDialogue& dialogue, const CategoryDeleteViews& views);

// Rebuilds the kind's bar through `rebuild` unless the kind's bar shows only with knowledge in the
// query panel (the run's query mode Knowledge) and the panel shows something else (or there is no run).
void RebuildKindBar(const CategoryKind& kind, const std::function<void(CategoryBar, qint64)>& rebuild,
                    const RunState* run);

// The outcome steps of a delete started in a window of the main window's family: the main views,
// the main window's selection fields and its bars as the window's host reaches them, and the
// run's shared state (each null when there is none).
CategoryDeleteViews HostDeleteViews(MainViewSet* views, DataWindowHost* host, RunState* run);
