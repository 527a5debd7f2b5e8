// Program entry: parses the command line (--folder names another program folder), installs the
// program's message boxes and the system message box, runs the start-up and shows frmMain.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <cstdio>
#include <cstdlib>

#include "app/paths.h"
#include "app/system_hooks.h"
#include "chat/chat_window_table.h"
#include "data/database.h"
#include "platform/desktop.h"
#include "platform/x11_desktop.h"
#include "ui/browse/browse_panels.h"
#include "ui/common/message_boxes.h"
#include "ui/main/frm_main.h"
#include "ui/main/startup_sequence.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("quorvel");
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption folderOption(QStringList{"d", "folder"}, "Use <dir> as the program folder.", "dir");
    parser.addOption(folderOption);
    parser.process(app);
    if (parser.isSet(folderOption))
        SetProgramFolder(QDir(parser.value(folderOption)).absolutePath());

    // The plain system message box, and ending the program at once (a database that cannot be
    // opened, a restored database).
    SetSystemMessageHandler(ShowSystemMessageBox);
    SetEndProgramHandler([](int code) {
        // At once and without running destructors while windows are still open.
        std::fflush(nullptr);
        std::_Exit(code);
    });
    InstallMessageBoxes();

    // The desktop: the X display the program runs on.
    qv::X11Desktop desktop;
    if (desktop.IsConnected())
        qv::SetCurrentDesktop(&desktop);

    StartupServices services;
    services.buildChatWindowTable = BuildChatWindowTable;
    services.createMissingDatabases = EnsureDatabases;
    if (RunStartupSequence(services) != StartupResult::Ready)
        return 1;

    InstallBrowsePanels();
    frmMain mainWindow;
    mainWindow.Form_Load();
    mainWindow.show();
    const int code = app.exec();
    qv::SetCurrentDesktop(nullptr);
    return code;
}
