#pragma once
#include <utility>
#include <vector>
// A Services object made of fakes for tests of windows: a RecordingDesktop, recorded message
// boxes (which also answer ShowProgramMessage and AskConfirmation while they live), a recording
// sound player, fake folder and file pickers, a pinyin table, a paste queue on the recording desktop, the
// settings file at g_IniPath and the typed settings, the run state, the lookup of the main window's
// always-on-top box and a set of main views, and a data-window host whose main window, bar and
// selections a test sets. The parts that plug in stay null unless a test sets them. As the program
// does at start, the database layer is handed the typed settings' shared folder; while the object
// lives its settings are those qvtest::DbConfig() answers (db_settings.h).
//
//     qvtest::TestServices ts;
//     frmMain w(ts.services);
#include "app/run_state.h"
#include "app/settings_file.h"
#include "app/typed_settings.h"
#include "bar/query_bar_logic.h"
#include "browse/category_bar_layout.h"
#include "browse/main_views.h"
#include "browse/selection.h"
#include "chat/paste_sequence.h"
#include "data/database.h"
#include "data/pylib.h"
#include "db_settings.h"
#include "platform/recording_desktop.h"
#include "test_fakes.h"
#include "ui/common/message_boxes.h"
#include "ui/common/recorded_message_boxes.h"
#include "ui/common/services.h"

namespace qvtest {

// The data windows' host: the widgets and selections a test hands it (main and bar may be null).
struct FakeDataWindowHost : ProgramWindowHost {
    QWidget* main = nullptr;
    MainHost* mainHost = nullptr;  // the main window's interface, when a test has one
    int mainHeightTwips = 7380;
    QWidget* bar = nullptr;
    BrowseSelection selection;
    BarSelection barFields;
    bool hasBar = false;  // BarFields answers only with a bar

    MainHost* Main() override { return mainHost; }
    QWidget* MainWindow() override { return main; }
    int MainHeightTwips() override { return mainHeightTwips; }
    QWidget* Bar() override { return bar; }
    BrowseSelection* MainSelection() override { return &selection; }
    const BarSelection* BarFields() override { return hasBar || bar ? &barFields : nullptr; }
    // The category bars rebuilt, in order: the bar and the big category's id.
    void RebuildCategoryBar(CategoryBar which, qint64 bigId = 0) override { rebuilt.push_back({which, bigId}); }
    std::vector<std::pair<CategoryBar, qint64>> rebuilt;
};

struct TestServices {
    explicit TestServices(QStringList answers = {}) : messages(std::move(answers))
    {
        services.desktop = &desktop;
        services.messages = &messages;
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
        views.settings = &config;
        services.dataHost = &dataHost;
        // As the program does at start: the database layer finds the shared file by these settings.
        SetSharedDbFolder(config.Text(SettingKey::DatabasePath));
        TheDbConfigHeld().live = &config;
    }
    ~TestServices()
    {
        if (TheDbConfigHeld().live == &config)
            TheDbConfigHeld().live = nullptr;
    }
    TestServices(const TestServices&) = delete;
    TestServices& operator=(const TestServices&) = delete;

    qv::RecordingDesktop desktop;
    qvui::RecordedMessageBoxes messages;
    RecordingSoundPlayer sound;
    FakeFolderPicker folderPicker;
    FakeFilePicker filePicker;
    clsPYLib pinyin;
    IniSettingsStore settings;
    Settings config;
    RunState run;
    PasteQueue paste{desktop, config};
    qvui::MainWindowTopCheck topCheck;
    MainViewSet views;
    FakeDataWindowHost dataHost;

    Services services;
};

}  // namespace qvtest
