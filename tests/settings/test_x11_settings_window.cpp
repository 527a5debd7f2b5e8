// The settings window opened from the main window's real settings button under X with openbox,
// worked with the real pointer: a setting changed and saved with "确定" reaches config.ini and the
// module settings, and the window closes.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "controls/xp_check_box.h"
#include "maintenance/x11_menu_steps.h"
#include "settings/frm_set.h"
#include "ui/main/jc_button.h"
#include "program/view_windows.h"
#include "window_fit.h"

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

}  // namespace
