#pragma once
// The start's opening of the two database files (EnsureDatabases). While another workstation keeps
// a file locked longer than a colleague's commit (an import, a compaction), the start does not give
// up: it waits aside, in a small window of its own (frmStartWait) that says so and offers "退出",
// and goes on by itself once the file is free.
#include <QDialog>
#include <QString>

#include "controls/dialog_frame.h"
#include "data/database.h"

// The window's line while the shared file is held, and while the private one is.
inline const QString kSharedDbBusyText = QStringLiteral("另一台电脑正在使用共享数据库，正在等待…");
inline const QString kPersonalDbBusyText = QStringLiteral("另一个程序正在使用私人数据库，正在等待…");

// The waiting window: its line lblWait, its button btnQuit "退出". "退出", Esc and the close image
// all ask to end the program.
class frmStartWait : public PlacedDialog<QDialog> {
    Q_OBJECT
public:
    frmStartWait();
    // The line for the file of this kind.
    void ShowWaitingFor(DbKind kind);
    bool QuitAsked() const { return m_quit; }
    void reject() override;

private:
    bool m_quit = false;
};

// Opens both files as EnsureDatabases does with `start`, waiting as above for a file that is held.
// True once both are open; false when the user chose to end the program meanwhile. A file that
// cannot be opened for another reason ends the program as EnsureDatabases reports it.
bool OpenDatabasesAtStart(FolderStart start);
