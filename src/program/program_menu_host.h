#pragma once
// What the menu commands reach of the running program: the data windows through the opener
// table, the main window's lists and category bars, the clipboard copies of EntrySender and the
// clipboard through the desktop. Nothing here synthesises input: after a delete a list's
// selection fields are taken again from its current row, or emptied when it has none.
#include "maintenance/menu_commands.h"
#include "ui/common/data_window_openers.h"
#include "ui/common/services.h"

class ProgramMenuHost : public MenuCommandHost {
public:
    // services must outlive the host; the main window is services.dataHost's.
    explicit ProgramMenuHost(const Services& services);

    bool OpenWindow(const QString& name) override;
    // A visible top-level window with that objectName.
    bool WindowOpen(const QString& name) const override;
    void Reselect(BrowseList list) override;
    void RebuildCategoryBar(CategoryBar bar, qint64 bigId = 0) override;
    void CopyItemPicture(const QString& key, bool asFile) override;
    void CopyStoredFile(const QString& id, const QString& ext) override;
    void CopyFileViaShell(const QString& path) override;
    void SetClipboardText(const QString& text) override;

private:
    MainHost* Main() const;

    const Services& m_services;
    const DataWindowOpeners m_openers;
};

// The selection fields of one list emptied (txtLvid, txtLvCaption, txtLvDescribe for the query
// list; txtLv2id, txtLv2Caption for the phrases; ...).
void ClearListSelection(BrowseSelection& sel, BrowseList list);
