// Program entry: parses the command line (--folder names another program folder), makes the
// program's services (desktop, message boxes, sound, folder picker, pinyin table, paste queue,
// settings file, main views, the menu form), installs the system message box, runs the start-up and shows
// frmMain with those services.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/heap_release.h"
#include "app/messages.h"
#include "app/paths.h"
#include "app/qt_texts.h"
#include "app/run_state.h"
#include "app/settings_file.h"
#include "app/system_hooks.h"
#include "app/typed_settings.h"
#include "bar/frm_query.h"
#include "bar/query_bar_tracker.h"
#include "browse/main_views.h"
#include "browse/tree_model.h"
#include "chat/chat_window_table.h"
#include "chat/paste_sequence.h"
#include "data/database.h"
#include "data/pylib.h"
#include "main_logic/startup_sequence.h"
#include "maintenance/frm_skin_menu.h"
#include "platform/x11_desktop.h"
#include "program/program_host.h"
#include "program/program_menu_host.h"
#include "program/start_databases.h"
#include "program/view_windows.h"
#include "settings/frm_login.h"
#include "settings/frm_set.h"
#include "ui/common/guarded_application.h"
#include "ui/common/message_boxes.h"
#include "ui/common/services.h"
#include "ui/common/wheel_filter.h"
#include "ui/common/file_pickers.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_auto_hide.h"
#include "ui/main/main_category_bars.h"
#include "ui/main/main_hooks.h"
#include "ui/main/main_sending.h"

int main(int argc, char** argv)
{
    KeepLargeBlocksApart();
    // Before the application object, which reads the system's locale.
    UseChineseLocale();
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName("quorvel");
    // Qt's own dialogs, menus and buttons in Chinese, like every window of the program.
    const QtChineseTexts qtTexts;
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

    // The objects behind the services; they live until the program ends.
    qv::X11Desktop desktop;  // the X display the program runs on
    qvui::SoundEffectPlayer sound;
    const qvui::MainWindowTopCheck topCheck;
    Settings config;  // the settings of config.ini, read at start-up
    RunState run;
    qvui::ProgramMessageBoxes messageBoxes(qvui::BoxSupport{&sound, &topCheck, &config, &run});
    qvui::DialogFolderPicker folderPicker;
    qvui::DialogFilePicker filePicker;
    clsPYLib pinyin;
    IniSettingsStore settings;
    PasteQueue paste(desktop, config);
    MainViewSet views;
    views.settings = &config;  // a new row goes where Sort puts it
    MouseWheelHook wheel;
    MainListHeaderHooks listHeaders;
    MainCategoryBars categoryBars(run, config);
    MainAutoHide autoHide(config, run);  // the main window's tmrPos tick

    Services services;
    services.desktop = &desktop;
    services.messages = &messageBoxes;
    services.sound = &sound;
    services.folderPicker = &folderPicker;
    services.filePicker = &filePicker;
    services.pinyin = &pinyin;
    services.paste = &paste;
    services.settings = &settings;
    services.config = &config;
    services.run = &run;
    services.topCheck = &topCheck;
    services.views = &views;
    services.wheel = &wheel;
    services.listHeaders = &listHeaders;
    services.categoryBars = &categoryBars;
    ProgramViewWindows viewWindows(services);  // before the sending, which opens them
    services.viewWindows = &viewWindows;
    ProgramSettingsWindows settingsWindows(services, ProgramDataWindowOpeners());  // frmSet
    services.settingsWindows = &settingsWindows;
    MainEntrySending sending(services);
    services.sending = &sending;
    services.screenEdge = &autoHide;
    QueryBarTracker tracker(services);  // tmrQuery's tick; loads the quick-search bar at its first tick
    services.tracker = &tracker;
    ProgramDataWindowHost dataHost(tracker, &categoryBars);  // the main window is added once it exists
    services.dataHost = &dataHost;
    // The menu form: every popup menu of the main window, its panels, bars, tray icon and the
    // quick-search bar, with the commands behind the items.
    ProgramMenuHost menuHost(services);
    frmSkinMenu skinMenu(services, &menuHost);
    services.menus = &skinMenu;

    // Logic without a window at hand (the database layer, the selection procedures) reports
    // through the same boxes.
    SetMessageHandlers(messageBoxes);

    StartupServices startup;
    startup.buildChatWindowTable = [&config] { BuildChatWindowTable(config); };
    // The settings are read by now: the database layer is handed the shared file's folder before
    // its first open (the settings window hands over a new one when it saves it).
    startup.createMissingDatabases = [&config](bool firstStart) {
        SetSharedDbFolder(config.Text(SettingKey::DatabasePath));
        return OpenDatabasesAtStart(firstStart ? FolderStart::First : FolderStart::Again);
    };
    startup.settings = &config;
    switch (RunStartupSequence(startup)) {
    case StartupResult::Ready: break;
    case StartupResult::Quit: return 0;
    case StartupResult::ConfigMissing: return 1;
    }
    // The current user: the operating-system account while Users is empty, else who signs in.
    if (!SignInAtStart(services, GivenStartupValues()))
        return 0;

    // Before the event loop nothing stands behind what runs here: a failure is reported here, once.
    // The tree's first rows are read while the main window is made; should that read not start,
    // the tree reads them itself later.
    RunReportingErrors([] { PrefetchKnowledgeTreeStart(); });
    std::unique_ptr<frmMain> mainWindow;
    // From here the program ends only through the main window's exit (its load turns off Qt's
    // quit when the last window closes; the exit quits the loop). A main window that cannot be
    // made or started ends the start.
    if (!RunReportingErrors([&] {
            mainWindow = std::make_unique<frmMain>(services);
            dataHost.SetMainWindow(mainWindow.get());
            mainWindow->Start();
        })) {
        EndProgram(1);
        return 1;
    }
    const int code = app.exec();
    SetMessageHandlers(MessageHandlers{});
    // Everything that must outlast the process is kept by now: the settings are written as they
    // change, the quit ran the work the sends left (their use counters written) and no database
    // connection stays open between events. The windows and the catalogue still hold every entry
    // (up to a million and more): taking them apart one by one would keep the process running
    // for seconds after the exit, so it ends at once.
    EndProgram(code);
    return code;
}
