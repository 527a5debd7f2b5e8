#pragma once
// Taking a deleted entry's rows out of the main views at once, without refilling them.
#include <QString>

#include "ui/browse/selection.h"

struct MainViewSet;

// Removes the row prefix+id ("S" phrase, "L" tool, "P" private item, "F" stored file) from the
// main window's panel list `panelList`, from its query list (each then gets its count row
// rewritten) and from the quick-search bar's list. A list without the row is left unchanged.
void RemoveItemFromMainViews(MainViewSet& views, const QString& prefix, const QString& id, BrowseList panelList);
