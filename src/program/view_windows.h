#pragma once
// The program's data windows by name (the opener table the menu commands use), and the view
// windows a pick in the main window opens when DbClickChat is "0". Each window opens modally
// without an owner and the call returns when it has closed.
#include "chat/entry_sender.h"
#include "ui/common/data_window_openers.h"
#include "ui/common/services.h"

// The program's opener table: the knowledge, phrase and tool windows by name.
DataWindowOpeners ProgramDataWindowOpeners();

class ProgramViewWindows : public EntryViewWindows {
public:
    explicit ProgramViewWindows(const Services& services)
        : m_services(services), m_openers(ProgramDataWindowOpeners())
    {
    }
    // Opens the named window from the opener table; a window the program does not have yet
    // (frmFileView, frmPersonalView, frmAffairsView, frmExpressView) opens nothing.
    void OpenView(const QString& window) override;

private:
    const Services& m_services;
    const DataWindowOpeners m_openers;
};
