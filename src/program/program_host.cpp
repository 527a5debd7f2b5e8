/*
 * Answers what the data windows ask about the main window and the quick-search bar. Main-window
 * answers come from the pointer set by SetMainWindow and are null or 0 until then; bar answers
 * come from the tracker and are null while it has no bar, so callers must test them.
 */
#include "program/program_host.h"

#include "bar/frm_query.h"
#include "bar/query_bar_tracker.h"
#include "browse/category_bar_layout.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_category_bars.h"

MainHost* ProgramDataWindowHost::Main()
{
    return m_main;
}

QWidget* ProgramDataWindowHost::MainWindow()
{
    return m_main;
}

int ProgramDataWindowHost::MainHeightTwips()
{
    return m_main ? m_main->HeightTwips() : 0;
}

QWidget* ProgramDataWindowHost::Bar()
{
    return m_tracker.HasBar() ? &m_tracker.Bar() : nullptr;
}

BrowseSelection* ProgramDataWindowHost::MainSelection()
{
    return m_main ? &m_main->Selection() : nullptr;
}

const BarSelection* ProgramDataWindowHost::BarFields()
{
    return m_tracker.HasBar() ? &m_tracker.Bar().Fields() : nullptr;
}

void ProgramDataWindowHost::RebuildCategoryBar(CategoryBar bar, qint64 bigId)
{
    // Both are needed: m_bars does the loading and the main window is what it loads into.
    if (!m_main || !m_bars)
        return;
    switch (bar) {
    case CategoryBar::Big: m_bars->LoadBigType(*m_main); break;
    case CategoryBar::Little: m_bars->LoadLittleType(*m_main, bigId); break;
    case CategoryBar::Simple:
    case CategoryBar::File:
    case CategoryBar::Tools:
    case CategoryBar::Personal: m_bars->LoadPanelBar(*m_main, bar); break;
    }
}
