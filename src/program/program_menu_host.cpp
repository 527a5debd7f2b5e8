/*
 * Carries out menu commands by passing them on to the running program's services. Windows open by
 * name through a table built once in the constructor, list and category work goes through
 * dataHost, and the three item and file copies each use a short-lived EntrySender. Where the main
 * window, the data host or a service tested here is absent, the command does nothing.
 */
#include "program/program_menu_host.h"

#include <QApplication>
#include <QWidget>

#include "chat/entry_sender.h"
#include "program/view_windows.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/browse/main_browse_views.h"

namespace {

// Reselect hands this name to MainList to find the list's view, so it must stay equal to the
// view's name.
QString ListObjectName(BrowseList list)
{
    switch (list) {
    case BrowseList::Query: return QStringLiteral("lvQuery");
    case BrowseList::Simple: return QStringLiteral("lvSimple");
    case BrowseList::File: return QStringLiteral("lvFile");
    case BrowseList::Tools: return QStringLiteral("lvTools");
    // Leaves the switch for the return below, so every path out of the function yields a name.
    case BrowseList::Personal: break;
    }
    return QStringLiteral("lvPersonal");
}

}  // namespace

// Empties the fields of the given list alone; what is selected in the other lists stays.
void ClearListSelection(BrowseSelection& sel, BrowseList list)
{
    switch (list) {
    case BrowseList::Query:
        sel.txtLvid.clear();
        sel.txtLvCaption.clear();
        sel.txtLvDescribe.clear();
        break;
    case BrowseList::Simple:
        sel.txtLv2id.clear();
        sel.txtLv2Caption.clear();
        break;
    case BrowseList::File:
        sel.txtLvFileid.clear();
        sel.txtLvFileName.clear();
        sel.txtLvExtName.clear();
        break;
    case BrowseList::Tools:
        sel.txtLvToolid.clear();
        sel.txtLvToolsCaption.clear();
        sel.txtLvToolsPath.clear();
        break;
    case BrowseList::Personal:
        sel.txtPersonalId.clear();
        sel.txtPersonalCaption.clear();
        sel.txtPersonalDesc.clear();
        break;
    }
}

ProgramMenuHost::ProgramMenuHost(const Services& services)
    : m_services(services), m_openers(ProgramDataWindowOpeners())
{
}

MainHost* ProgramMenuHost::Main() const
{
    return m_services.dataHost ? m_services.dataHost->Main() : nullptr;
}

bool ProgramMenuHost::OpenWindow(const QString& name)
{
    return m_openers.Open(name, m_services);
}

bool ProgramMenuHost::WindowOpen(const QString& name) const
{
    // Hidden top-level windows still appear in this list, so a window counts as open only while it
    // is visible.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == name)
            return true;
    return false;
}

void ProgramMenuHost::Reselect(BrowseList list)
{
    MainHost* main = Main();
    if (!main)
        return;
    BrowseListView* view = MainList(*main, ListObjectName(list));
    // A missing view counts as row 0, the same as a list without a current row: the fields are
    // emptied and view is not dereferenced. From row 1 on, the fields are taken again from that
    // row, so they do not keep a deleted item.
    const int row = view ? view->currentRow() : 0;
    if (row >= 1)
        SelectListItem(*m_services.run, main->Selection(), list, *view->listModel(), row);
    else
        ClearListSelection(main->Selection(), list);
}

void ProgramMenuHost::RebuildCategoryBar(CategoryBar bar, qint64 bigId)
{
    if (m_services.dataHost)
        m_services.dataHost->RebuildCategoryBar(bar, bigId);
}

void ProgramMenuHost::CopyItemPicture(const QString& key, bool asFile)
{
    // The sender takes these three by reference, so they are tested before they are dereferenced;
    // viewWindows is handed on as the pointer it is.
    if (m_services.desktop && m_services.paste && m_services.messages)
        EntrySender(*m_services.desktop, *m_services.paste, *m_services.messages, m_services.viewWindows, *m_services.config)
            .CopyItemPicture(key, asFile);
}

void ProgramMenuHost::CopyStoredFile(const QString& id, const QString& ext)
{
    if (m_services.desktop && m_services.paste && m_services.messages)
        EntrySender(*m_services.desktop, *m_services.paste, *m_services.messages, m_services.viewWindows, *m_services.config)
            .CopyStoredFile(id, ext);
}

void ProgramMenuHost::CopyFileViaShell(const QString& path)
{
    if (m_services.desktop && m_services.paste && m_services.messages)
        EntrySender(*m_services.desktop, *m_services.paste, *m_services.messages, m_services.viewWindows, *m_services.config)
            .CopyFileViaShell(path, false);
}

void ProgramMenuHost::SetClipboardText(const QString& text)
{
    if (m_services.desktop)
        m_services.desktop->SetClipboardText(text);
}
