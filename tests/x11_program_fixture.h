#pragma once
// The program on a real X display with openbox, for the tests of data windows opened from the
// quick-search bar: the real main window on the X11 desktop with the tracker, the wheel hook and a
// data-window host over the main window and the tracker's bar. The chat windows are WeChat and QQ
// and the bar shows under them, so a stand-in chat window (chat/test_x11_standin.h) brings it up.
//
//     class MyTest : public qvtest::X11ProgramTest {};   // SetUp opens the main window
//
// A test that needs rows or settings of its own before the main window loads overrides SetUp:
//     ASSERT_NO_FATAL_FAILURE(LoadProgramSettings()); ...; ASSERT_NO_FATAL_FAILURE(OpenMain());
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <memory>
#include <optional>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "chat/chat_window_table.h"
#include "bar/frm_query.h"
#include "bar/query_bar_tracker.h"
#include "data/database.h"
#include "platform/x11_desktop.h"
#include "test_services.h"
#include "test_support.h"
#include "ui/common/wheel_filter.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_category_bars.h"
#include "ui/main/main_fixture.h"
#include "program/program_host.h"
#include "x11_tools.h"

namespace qvtest {

// The data windows' host over the real main window and the tracker's bar. The bar's selection is
// the bar's own unless a test names one in `barFields` as a click on a row would.
class BarDataHost : public ProgramDataWindowHost {
public:
    BarDataHost(frmMain& main, QueryBarTracker& tracker, MainCategoryBars* bars = nullptr)
        : ProgramDataWindowHost(tracker, bars)
    {
        SetMainWindow(&main);
    }
    const BarSelection* BarFields() override
    {
        if (!tracker().HasBar())
            return nullptr;
        return barFields ? &*barFields : &tracker().Bar().Fields();
    }
    std::optional<BarSelection> barFields;
};

class X11ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadProgramSettings());
        ASSERT_NO_FATAL_FAILURE(OpenMain());
    }
    // A test's own data windows go first: `member.reset(); X11ProgramTest::TearDown();`.
    void TearDown() override
    {
        w.reset();
        ts.run.docked = false;
        ts.config.SetText(SettingKey::XiFuQQ, "0");
        ts.config.SetText(SettingKey::XiFuWeiXin, "0");
        BuildChatWindowTable(ts.config);
    }
    // The default settings with the bar shown under the chat windows, undocked, chkTop clear, and
    // empty databases.
    void LoadProgramSettings()
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        LoadUndockedSettings(ts.config);
        ts.config.SetText(SettingKey::QueryBarShowFlag, "1");
        ts.config.SetText(SettingKey::XiFuQQ, "1");
        ts.config.SetText(SettingKey::XiFuWeiXin, "1");
        BuildChatWindowTable(ts.config);
        EnsureDatabases();
    }
    // The main window on the X11 desktop, loaded and shown at (900, 50).
    void OpenMain()
    {
        ts.services.desktop = &desktop;
        ts.services.tracker = &tracker;
        ts.services.wheel = &wheel;
        ts.desktop.trayAvailable = false;
        if (categoryBars)
            ts.services.categoryBars = categoryBars;
        w = std::make_unique<frmMain>(ts.services);
        host = std::make_unique<BarDataHost>(*w, tracker, categoryBars);
        ts.services.dataHost = host.get();
        w->Form_Load();
        w->move(900, 50);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get(), qvtest::kWaitMs));
    }
    // Waits until the tracker shows its bar under the chat window and the program has the bar where
    // the window manager put it: a window placed from the bar's geometry before that lands beside it.
    //     ASSERT_NO_FATAL_FAILURE(WaitForBar());
    void WaitForBar()
    {
        QV_WAIT_FOR(tracker.HasBar() && tracker.Bar().isVisible(), "the bar under the chat window");
        QWidget& bar = tracker.Bar();
        QV_WAIT_FOR(InPlace(bar), "the bar where the window manager put it");
    }
    // True when the program has the window's frame where the X server has it, with every notice of
    // an earlier place handled.
    bool InPlace(QWidget& window)
    {
        const QRect server = Frame(window.winId());
        return CaughtUpWithServer() && !server.isEmpty() && server == window.frameGeometry();
    }
    // True when the program has the window's client area where the X server has it, with every
    // notice of an earlier place handled. For a window that the window manager frames where the
    // program put it (a dialog it does not move), Qt's widget may keep the frame it had before the
    // frame came (none) until the window next moves or changes its size, so that InPlace never
    // holds; the client area is right as soon as the program has heard from the server.
    bool ClientInPlace(QWidget& window)
    {
        QRect frame, client;
        return CaughtUpWithServer() && desktop.WindowRect(window.winId(), &frame, &client) && !client.isEmpty() &&
               client == window.geometry();
    }
    // A window's frame as the window manager has it, empty when it has none.
    QRect Frame(qv::WindowId id)
    {
        QRect frame, client;
        return desktop.WindowRect(id, &frame, &client) ? frame : QRect();
    }

    TempProgramFolder folder;
    TestServices ts;
    qv::X11Desktop desktop;
    MouseWheelHook wheel;
    QueryBarTracker tracker{ts.services};
    std::unique_ptr<frmMain> w;
    std::unique_ptr<BarDataHost> host;
    // The main window's category bars, when a test sets them before OpenMain: the main window
    // builds its bars with them and the host rebuilds them after a data window's change.
    MainCategoryBars* categoryBars = nullptr;
};

}  // namespace qvtest
