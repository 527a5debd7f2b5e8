#pragma once
// The host of the data windows: what the managers, New, Edit and View windows and the category
// deletes need of the main window and the quick-search bar. The program implements it (with the
// main window itself on top, ui/common/services.h); tests hand a fake.
#include <QtGlobal>

class QWidget;
struct BrowseSelection;
struct BarSelection;
enum class CategoryBar;

// What the data windows (managers, New, Edit and View windows) need of the main window and the
// quick-search bar: anchors for placement, the enabled state, and the selections they read
// their key from.
class DataWindowHost {
public:
    virtual ~DataWindowHost() = default;
    virtual QWidget* MainWindow() = 0;             // the main window; null while there is none
    virtual int MainHeightTwips() = 0;             // its current height
    virtual QWidget* Bar() = 0;                    // frmQuery; null until the bar exists
    virtual BrowseSelection* MainSelection() = 0;  // the main window's selection fields and sources
    virtual const BarSelection* BarFields() = 0;   // frmQuery's selection; null without a bar
    // Rebuilds one of the main window's category bars after a window changed its categories:
    // the big bar (LoadBigType), the small bar of big category `bigId` (LoadLittleType), or the
    // bar of the panel "Simple", "Tools", "Personal" or "File" (LoadPanelBar). Whether the big
    // bar is shown at all is the query mode's (the run's query mode Knowledge): callers check it
    // as their steps say. Nothing without a main window.
    virtual void RebuildCategoryBar(CategoryBar bar, qint64 bigId = 0) = 0;
};
