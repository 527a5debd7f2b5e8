// The settings window opened from the main window's real settings button under X with openbox,
// worked with the real pointer: a setting changed and saved with "确定" reaches config.ini and the
// module settings, and the window closes; it opens as well after a manager that showed a box was
// closed by the window manager.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "controls/xp_check_box.h"
#include "knowledge/frm_knowledge.h"
#include "maintenance/x11_menu_steps.h"
#include "settings/frm_set.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/main/jc_button.h"
#include "program/view_windows.h"
#include "db_settings.h"
#include "window_fit.h"
#include "lock_until_loop_turns.h"
#include "x11_box_answer.h"

namespace {

class SettingsWindowX11Test : public qvtest::X11ProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadProgramSettings());
        ts.services.settingsWindows = &settingsWindows;
        ASSERT_NO_FATAL_FAILURE(OpenMain());
    }
    void TearDown() override
    {
        steps.clear();
        ts.services.settingsWindows = nullptr;
        X11ProgramTest::TearDown();
    }
    static frmSet* ShownSet()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* set = qobject_cast<frmSet*>(top); set && set->isVisible() && set->windowHandle() &&
                                                         set->windowHandle()->isExposed() && qvtest::CaughtUpWithServer())
                return set;
        return nullptr;
    }
    void After(std::function<bool()> ready, std::function<void()> run, const char* what)
    {
        steps.push_back(std::make_unique<qvtest::Step>(std::move(ready), std::move(run), what));
    }

    ProgramSettingsWindows settingsWindows{ts.services, ProgramDataWindowOpeners()};
    std::vector<std::unique_ptr<qvtest::Step>> steps;
};

TEST_F(SettingsWindowX11Test, TheSettingsButtonOpensTheWindowAndOkSavesWhatTheUserChanged)
{
    ASSERT_EQ(ts.config.Text(SettingKey::EndNewLineOne), "1");
    XPCheckBox* endNewLine = nullptr;
    // The window runs its own loop inside the click on the button: the user's steps there.
    After([&] { return ShownSet() != nullptr; },
          [&] {
              frmSet* set = ShownSet();
              EXPECT_TRUE(settingsWindows.SettingsVisible());
              EXPECT_EQ(set->windowModality(), Qt::ApplicationModal);
              EXPECT_TRUE(ts.run.setWindowOpen);
              endNewLine = set->findChild<XPCheckBox*>("chkEndNewLineOne");
              ASSERT_TRUE(endNewLine);
              EXPECT_EQ(endNewLine->Value(), 1);
              EXPECT_TRUE(qvtest::ClickAt(endNewLine->mapToGlobal(endNewLine->glyphRect().center())));
          },
          "the settings window on the screen");
    After([&] { return endNewLine && endNewLine->Value() == 0; },
          [&] { EXPECT_TRUE(qvtest::ClickAt(ShownSet()->findChild<QWidget*>("btnComfirm"))); },
          "the box unticked by the click");

    EXPECT_TRUE(qvtest::ClickAt(w->Button("btnSet")));
    QV_WAIT_FOR(steps.back()->done() && !settingsWindows.SettingsVisible(), "the window closed by 确定");
    EXPECT_EQ(ts.messages.messages, QStringList{"设置成功!"});
    EXPECT_EQ(ts.config.Text(SettingKey::EndNewLineOne), "0");
    EXPECT_EQ(ReadIni("Set", "EndNewLineOne", "missing"), "0");
    EXPECT_FALSE(ts.run.setWindowOpen);
    EXPECT_TRUE(w->isEnabled());
}

// Each page of the settings window, shown by a real click on its page button: its check boxes and
// option buttons lie on the window's own background, their captions centred in their height.
TEST_F(SettingsWindowX11Test, EveryPageShowsItsCheckBoxesOnTheWindowsBackground)
{
    QStringList faults;
    int pagesSeen = 0;
    After([&] { return ShownSet() != nullptr; },
          [&] {
              frmSet* set = ShownSet();
              const char* buttons[] = {"btnFirst", "btnSecond", "btnThird"};
              for (int page = 1; page <= 3; ++page) {
                  ASSERT_TRUE(qvtest::ClickAt(set->findChild<QWidget*>(buttons[page - 1])));
                  if (!qvtest::WaitUntil([&] { return ts.run.setPage == page; })) {
                      ADD_FAILURE() << "page " << page << " not shown by its button";
                      continue;
                  }
                  ++pagesSeen;
                  QApplication::processEvents();
                  for (const QString& f : qvtest::CheckBoxLookFaults(set))
                      faults << QStringLiteral("page %1: ").arg(page) + f;
              }
              EXPECT_TRUE(qvtest::ClickAt(set->findChild<QWidget*>("btnCancel")));
          },
          "the settings window on the screen");

    EXPECT_TRUE(qvtest::ClickAt(w->Button("btnSet")));
    QV_WAIT_FOR(steps.back()->done() && !settingsWindows.SettingsVisible(), "the window closed by 取消");
    EXPECT_EQ(pagesSeen, 3);
    EXPECT_EQ(faults, QStringList()) << faults.join('\n').toStdString();
}

// The main window with the program's menus and boxes as well: the knowledge manager from 管理 →
// 知识库, its title check's box answered, the manager closed by the window manager (Alt+F4, as its
// close button), then 设置.
class SettingsAfterManagerX11 : public qvtest::MenuX11Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadProgramSettings());
        ts.config.SetText(SettingKey::QueryBarShowFlag, "0");
        ts.run.subWindowOpen = false;
        g_UserGrade = 1;
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        const qint64 big = InsertRowShared("type", {{"name", "数码"}, {"itemid", 2}, {"flag", 0}});
        const qint64 small = InsertRowShared("goods", {{"name", "手机"}, {"typeid", big}});
        item = InsertRowShared("knowledge",
                               {{"name", "保修"}, {"description", "一年"}, {"typeid", big}, {"goodsid", small}});
        ts.services.settingsWindows = &settingsWindows;
        ts.services.messages = &boxes;
        WireMenus();
        ASSERT_NO_FATAL_FAILURE(OpenMain());
        QV_WAIT_FOR(InPlace(*w), "the main window where the window manager put it");
    }
    void TearDown() override
    {
        ts.services.settingsWindows = nullptr;
        ts.services.messages = &ts.messages;
        MenuX11Test::TearDown();
    }
    static frmSet* ShownSet()
    {
        frmSet* set = Shown<frmSet>();
        return set && qvtest::CaughtUpWithServer() ? set : nullptr;
    }

    ProgramSettingsWindows settingsWindows{ts.services, ProgramDataWindowOpeners()};
    qvui::ProgramMessageBoxes boxes{{&ts.sound, &ts.topCheck, nullptr, &ts.run}};
    qint64 item = 0;
};

// The window manager asked to close a window, as its close button or a task bar does
// (_NET_CLOSE_WINDOW: openbox sends the window WM_DELETE_WINDOW).
void CloseByWindowManager(quint64 window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    ASSERT_TRUE(c);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = xcb_window_t(window);
    e.type = qvtest::Atom(c, "_NET_CLOSE_WINDOW");
    e.data.data32[0] = XCB_CURRENT_TIME;
    e.data.data32[1] = 2;  // from a pager, as a user's request
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(c);
}

TEST_F(SettingsAfterManagerX11, SettingsOpenAfterAManagerClosedByTheWindowManager)
{
    // 新增 with the title of the item there: the title check (a count of the whole table, aside)
    // says so in a box. The manager is closed by the window manager once the box is answered
    // (Alt+F4 to it, active again); or its close button is pressed while the box stands over it
    // (the close is not for it then: pressed again after the box); or while the check still
    // waits for the file (another workstation's lock, as a check over a large table takes its
    // time): the manager closes once the check has ended, without the box; or while the check
    // waits for a lock that outlasts its wait: the box reports the lock, and once it is answered
    // the manager closes.
    enum class When { AfterBox, WhileBox, WhileChecking, WhileCheckingLocked };
    for (const When when : {When::AfterBox, When::WhileBox, When::WhileChecking, When::WhileCheckingLocked}) {
        SCOPED_TRACE(int(when));
        steps.clear();
        frmKnowledge* manager = nullptr;
        std::unique_ptr<qvtest::BoxAnswer> titleBox;
        std::unique_ptr<qvtest::LockUntilLoopTurns> lock;
        bool closeSent = false;
        auto box = [] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == "frmMessage" && top->isVisible() && top->windowHandle()->isExposed())
                    return top;
            return static_cast<QWidget*>(nullptr);
        };
        auto then = [this](std::function<bool()> ready, std::function<void()> run, const char* what) {
            steps.push_back(std::make_unique<qvtest::Step>(std::move(ready), std::move(run), what));
        };
        then([this] { return Showing("mnuManage"); }, [this] { PickItem("mnuManageKnowledge"); }, "the menu 管理");
        then(
            [&] {
                manager = Shown<frmKnowledge>();
                return manager && manager->RowById(QString::number(item)) && InPlace(*manager);
            },
            [&] {
                // The item loaded by a click on its row, then 新增 with its title.
                BrowseListView* list = manager->ListView1();
                const QRect row = list->visualRect(list->listModel()->index(0, 2));
                EXPECT_TRUE(Click(list->viewport()->mapToGlobal(row.center()), 1));
                then(
                    [&] { return manager->LoadedId() == item; },
                    [&] {
                        if (when == When::AfterBox)
                            titleBox = std::make_unique<qvtest::BoxAnswer>(desktop, "frmMessage");
                        if (when == When::WhileChecking || when == When::WhileCheckingLocked)
                            lock = std::make_unique<qvtest::LockUntilLoopTurns>(false);
                        if (when == When::WhileCheckingLocked) {
                            // A new title: the save goes on to its write, which meets the lock.
                            manager->findChild<QLineEdit*>("txtCaption")->setText(QStringLiteral("新的标题"));
                            SetDbBusyTimeouts({CurrentDbBusyTimeouts().atStartMs, 300});
                        }
                        EXPECT_TRUE(ClickOn(manager->findChild<QWidget*>("btnKnowledgeAdd")));
                    },
                    "the item loaded by the click");
                switch (when) {
                case When::AfterBox:
                    then(
                        [&] {
                            // Looked at from the start, before the step above has made the answer.
                            return titleBox && titleBox->answered() && manager->isActiveWindow() &&
                                   desktop.IsWindowActive(manager->winId());
                        },
                        [&] { closeSent = qvtest::Xdo({"key", "--clearmodifiers", "alt+F4"}); },
                        "the box answered, the manager active again");
                    break;
                case When::WhileBox:
                    then([&] { return box() && desktop.IsWindowActive(box()->winId()); },
                         [&] {
                             CloseByWindowManager(manager->winId());
                             EXPECT_TRUE(qvtest::CaughtUpWithWindowManager() && qvtest::CaughtUpWithServer());
                             titleBox = std::make_unique<qvtest::BoxAnswer>(desktop, "frmMessage");
                         },
                         "the title check's box");
                    then(
                        [&] {
                            return titleBox && titleBox->answered() && Shown<frmKnowledge>() == manager &&
                                   InPlace(*manager);
                        },
                        [&] {
                            CloseByWindowManager(manager->winId());
                            closeSent = true;
                        },
                        "the manager still open after the box");
                    break;
                case When::WhileChecking:
                    then([&] { return !manager->findChild<QWidget*>("btnKnowledgeAdd")->isEnabled(); },
                         [&] {
                             CloseByWindowManager(manager->winId());
                             closeSent = qvtest::CaughtUpWithWindowManager() && qvtest::CaughtUpWithServer();
                             // A box that comes all the same is answered, so that the test ends.
                             titleBox = std::make_unique<qvtest::BoxAnswer>(desktop, "frmMessage");
                             lock->Release();
                         },
                         "the buttons off while the check waits");
                    // Should the manager stay open, the wait fails and closes it.
                    then([] { return !Shown<frmKnowledge>(); }, [] {}, "the manager closed after the check");
                    break;
                case When::WhileCheckingLocked:
                    then([&] { return !manager->findChild<QWidget*>("btnKnowledgeAdd")->isEnabled(); },
                         [&] {
                             // The wait lets no input of the user's in: the window manager's close
                             // stays in the queue until the box that reports the lock turns the loop.
                             CloseByWindowManager(manager->winId());
                             closeSent = qvtest::CaughtUpWithWindowManager(QEventLoop::ExcludeUserInputEvents);
                             titleBox = std::make_unique<qvtest::BoxAnswer>(desktop, "frmMessage");
                         },
                         "the buttons off while the check waits for the lock");
                    then([&] { return titleBox && titleBox->answered(); }, [&] { lock->Release(); },
                         "the box that reports the lock");
                    then([] { return !Shown<frmKnowledge>(); }, [] {}, "the manager closed after the box");
                    break;
                }
            },
            "the knowledge manager with its list");
        ASSERT_TRUE(ClickOn(w->Button("btnManage")));
        QV_WAIT_FOR(closeSent && AllClosed() && !Shown<frmKnowledge>() && !box() && steps.back()->done(),
                    "the manager closed by the window manager");
        if (when == When::WhileCheckingLocked) {
            ASSERT_TRUE(titleBox);
            EXPECT_TRUE(titleBox->text().contains(QStringLiteral("数据库已被锁定"))) << titleBox->text().toStdString();
        } else if (when == When::WhileChecking) {
            EXPECT_FALSE(titleBox->answered()) << "a box after the close: " << titleBox->text().toStdString();
        } else {
            ASSERT_TRUE(titleBox);
            EXPECT_EQ(titleBox->text(), "此标题已经存在!");
        }
        lock.reset();

        // 设置 opens its window, which 取消 closes.
        then([] { return ShownSet() != nullptr; },
             [this] { EXPECT_TRUE(ClickOn(ShownSet()->findChild<QWidget*>("btnCancel"))); },
             "the settings window opened by 设置");
        ASSERT_TRUE(ClickOn(w->Button("btnSet")));
        QV_WAIT_FOR(steps.back()->done() && !settingsWindows.SettingsVisible(), "the settings window closed by 取消");
        EXPECT_TRUE(w->isEnabled());
        steps.clear();
    }
}

}  // namespace
