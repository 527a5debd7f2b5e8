#pragma once
// What the data windows see of the main window and the quick-search bar in the running program:
// the main window (once it exists), the tracker's bar, their selections, and the category bars
// they rebuild after a change.
#include "ui/common/services.h"

class MainCategoryBars;
class frmMain;
class QueryBarTracker;

class ProgramDataWindowHost : public ProgramWindowHost {
public:
    // `bars` may be null (a program without category bars rebuilds nothing).
    ProgramDataWindowHost(QueryBarTracker& tracker, MainCategoryBars* bars) : m_tracker(tracker), m_bars(bars) {}
    void SetMainWindow(frmMain* main) { m_main = main; }

    MainHost* Main() override;
    QWidget* MainWindow() override;
    int MainHeightTwips() override;
    QWidget* Bar() override;
    BrowseSelection* MainSelection() override;
    const BarSelection* BarFields() override;
    void RebuildCategoryBar(CategoryBar bar, qint64 bigId = 0) override;

protected:
    QueryBarTracker& tracker() const { return m_tracker; }

private:
    QueryBarTracker& m_tracker;
    MainCategoryBars* m_bars;
    frmMain* m_main = nullptr;
};
