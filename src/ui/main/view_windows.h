#pragma once
// The program's view windows: what a pick in the main window opens when DbClickChat is "0", and
// the opening functions the menu commands use. Each window opens modally without an owner and
// the call returns when it has closed.
#include "app/services.h"

// frmKnowledgeView and frmSimpleView, on the program's services.
void OpenKnowledgeView(const Services& services);
void OpenSimpleView(const Services& services);

class ProgramViewWindows : public EntryViewWindows {
public:
    explicit ProgramViewWindows(const Services& services) : m_services(services) {}
    // "frmKnowledgeView" and "frmSimpleView" open their windows; the other view windows
    // (frmFileView, frmPersonalView, frmAffairsView, frmExpressView) are not part of the program
    // yet and open nothing.
    void OpenView(const QString& window) override;

private:
    const Services& m_services;
};
