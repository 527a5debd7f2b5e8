#pragma once
// Taking a deleted entry's rows out of the main views at once, without refilling them.
#include <QString>
#include <QStringList>

#include "ui/browse/selection.h"

struct MainViewSet;

// Removes the row prefix+id ("S" phrase, "L" tool, "P" private item, "F" stored file) from the
// main window's panel list `panelList`, from its query list (each then gets its count row
// rewritten) and from the quick-search bar's list. A list without the row is left unchanged.
void RemoveItemFromMainViews(MainViewSet& views, const QString& prefix, const QString& id, BrowseList panelList);
// The same for many entries of one kind at once (a category deleted with its records): each list's
// rows found before any goes, its count row rewritten once.
void RemoveItemsFromMainViews(MainViewSet& views, const QString& prefix, const QStringList& ids, BrowseList panelList);
