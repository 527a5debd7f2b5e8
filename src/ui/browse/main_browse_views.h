#pragma once
// The main window's browsing views as the parts that plug into it reach them: its five lists and
// the panels at work. They belong to this layer, so the main window's interface below
// (MainHost, ui/common/services.h) does not name them; the main window implements both.
#include <QString>

#include "ui/common/services.h"

class BrowseListView;
class BrowsePanels;

class MainBrowseViews {
public:
    virtual ~MainBrowseViews() = default;
    // lvQuery, lvSimple, lvFile, lvTools, lvPersonal; nullptr for another name.
    virtual BrowseListView* List(const QString& objectName) const = 0;
    // The tree and the query panel at work; nullptr until the set-up.
    virtual BrowsePanels* Panels() const = 0;
};

// The list or the panels of a main window; nullptr when it has none (or no such list).
inline BrowseListView* MainList(MainHost& window, const QString& objectName)
{
    const MainBrowseViews* views = dynamic_cast<const MainBrowseViews*>(&window);
    return views ? views->List(objectName) : nullptr;
}
inline BrowsePanels* MainPanels(MainHost& window)
{
    const MainBrowseViews* views = dynamic_cast<const MainBrowseViews*>(&window);
    return views ? views->Panels() : nullptr;
}
