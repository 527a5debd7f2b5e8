// The hot-key window on the test services with the recording desktop, the real main window's
// hot-key controls and config.ini in a temporary program folder: opening, the save's checks,
// pushes and writes, restore defaults, and every close handing back to the settings window.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "app/settings_file.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "platform/vk_codes.h"
#include "settings/frm_hot_key.h"
#include "hotkeys/rk_hotkey.h"
#include "test_services.h"
#include "test_support.h"
#include "test_wait.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_fixture.h"

#include "qstring_print.h"

namespace {

constexpr int F1 = qv::kVkF1;

class HotKeyWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::LoadMainSettings(ts.config);
        ts.config.SetText(SettingKey::StartHotKey, "1");
        // Every key sends an item (K1 item 1 ...): a key that sends nothing is never taken.
        for (int i = 0; i < 12; ++i)
            ts.config.SetHotKeyContent(i, QString::number(i + 1));
        main = std::make_unique<frmMain>(ts.services);
        ts.dataHost.main = main.get();
        ts.dataHost.mainHost = main.get();
        // The main window's keys: Ctrl + F1 .. Ctrl + F12, switched off as the settings window
        // leaves them.
        for (int n = 1; n <= 12; ++n)
            SetMainKey(n, F1 + n - 1, 2);
        openers.Add("frmSet", [this](const Services&) {
            settingsOpened << ts.run.setPage;
            mainEnabledAtSettings = main->isEnabled();
        });
        iniBefore = folder.read("config.ini");
    }
    void TearDown() override
    {
        delete window.data();
    }
    void SetMainKey(int n, int vk, int mods)
    {
        RKHotKey* k = main->HotKey(n);
        k->SetText(HotKeyText(vk, mods));
        k->SetMKeyCode(vk);
        k->SetModKeyCode(mods);
    }
    frmHotKey* Open()
    {
        main->setEnabled(false);
        window = frmHotKey::Show(ts.services, openers);
        return window;
    }
    // Presses a combination into the capture box of row i (0-based) as a user does.
    void Press(int i, Qt::Key key, Qt::KeyboardModifiers mods)
    {
        QLineEdit* box = window->K(i);
        Qt::KeyboardModifiers held;
        const std::pair<Qt::KeyboardModifier, Qt::Key> order[] = {{Qt::ControlModifier, Qt::Key_Control},
                                                                  {Qt::AltModifier, Qt::Key_Alt},
                                                                  {Qt::ShiftModifier, Qt::Key_Shift}};
        for (const auto& [m, k] : order)
            if (mods & m) {
                QTest::keyPress(box, k, held);
                held |= m;
            }
        QTest::keyPress(box, key, held);
        QTest::keyRelease(box, key, held);
        for (const auto& [m, k] : order)
            if (mods & m) {
                held &= ~m;
                QTest::keyRelease(box, k, held | m);
            }
    }
    QString Hot(const QString& key) const
    {
        return ReadIni("HotKey", key, "<missing>");
    }
    bool Closed() const { return window.isNull() || !window->isVisible(); }

    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    std::unique_ptr<frmMain> main;
    DataWindowOpeners openers;
    QPointer<frmHotKey> window;
    QList<int> settingsOpened;
    bool mainEnabledAtSettings = false;
    QByteArray iniBefore;
};

TEST_F(HotKeyWindowTest, OpensWithTheMainWindowsKeysAndTheModuleCopies)
{
    SetMainKey(3, 'Q', 3);  // not what config.ini holds
    ts.config.SetHotKeyContent(2, "12,7");
    ts.config.SetHotKeyCaptionFlag(2, "1");
    ts.config.SetHotKeyCaptionFlag(4, "x");  // only a hand-edited file holds this: read as 0
    ts.run.setWindowOpen = ts.run.subWindowOpen = false;
    Open();
    EXPECT_EQ(window->windowTitle(), "热键设置");
    EXPECT_EQ(window->K(2)->text(), "Ctrl + Alt + Q");
    EXPECT_EQ(window->T(2)->text(), "12,7");
    EXPECT_EQ(window->chkSendTitleAndDesc(2)->Value(), 1);
    EXPECT_EQ(window->chkSendTitleAndDesc(4)->Value(), 0);
    EXPECT_EQ(window->Rows()[2], (HotKeyRow{"Ctrl + Alt + Q", 'Q', 3, "12,7", 1}));
    EXPECT_TRUE(ts.run.setWindowOpen);
    EXPECT_TRUE(ts.run.subWindowOpen);
    EXPECT_FALSE(main->HotKey(1)->HotKeyEnabled());  // nothing is pushed before a save
}

TEST_F(HotKeyWindowTest, CaptureBoxesFollowTheCaptureRules)
{
    Open();
    Press(0, Qt::Key_F5, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(window->K(0)->text(), "Ctrl + Alt + Shift + F5");
    EXPECT_EQ(window->Rows()[0].modKeyCode, 7);
    EXPECT_EQ(window->Rows()[0].keyCode, F1 + 4);
    QTest::keyPress(window->K(1), Qt::Key_Control);
    EXPECT_EQ(window->K(1)->text(), "Ctrl + ");
    QTest::keyRelease(window->K(1), Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(window->K(1)->text(), "无");
    QTest::keyClicks(window->K(2), "ab");
    EXPECT_EQ(window->K(2)->text(), "B");
}

TEST_F(HotKeyWindowTest, AFailedCheckNamesItsRowAndChangesNothing)
{
    struct Case {
        const char* name;
        QList<std::tuple<int, int, int>> keys;  // row 1..12, vk, mods
        QString message;
        int focus;  // 0-based
    };
    const Case cases[] = {
        {"row 4 unset, row 7 incomplete", {{4, 0, 0}}, "K4热键未设置！", 3},
        {"rows 2 and 9 equal", {{2, F1 + 8, 2}}, "不能重复设置热键！", 8},
        {"Ctrl+Alt+F3", {{3, F1 + 2, 3}}, "K3热键不能使用Ctrl + Alt + F3，此组合键被系统用于切换终端！", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [n, vk, mods] : c.keys)
            SetMainKey(n, vk, mods);
        Open();
        if (QString(c.name).contains("incomplete"))
            QTest::keyPress(window->K(6), Qt::Key_Control);  // "Ctrl + " held
        ts.messages.messages.clear();
        window->btnSave_Click();
        EXPECT_EQ(ts.messages.messages, QStringList{c.message});
        EXPECT_EQ(window->focusWidget(), window->K(c.focus));
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(ts.desktop.Calls("RegisterHotKey").isEmpty());
        EXPECT_EQ(folder.read("config.ini"), iniBefore);
        EXPECT_TRUE(settingsOpened.isEmpty());
        delete window.data();
        for (int n = 1; n <= 12; ++n)
            SetMainKey(n, F1 + n - 1, 2);
    }
}

TEST_F(HotKeyWindowTest, SaveRegistersWritesTheSectionAndTheCopiesThenHandsBack)
{
    int pressed = 0;
    QObject::connect(main->HotKey(1), &RKHotKey::HotKeyPressed, [&] { ++pressed; });
    Open();
    Press(0, Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    window->T(0)->setText("12,7");
    window->chkSendTitleAndDesc(0)->setValue(1);
    window->btnSave_Click();

    EXPECT_EQ(ts.messages.messages, QStringList{"保存成功！"});
    EXPECT_EQ(ts.run.hotKeyReporter, HotKeyReporter::HotKeyWindow);
    // The registrations match the saved rows.
    for (int n = 1; n <= 12; ++n)
        EXPECT_TRUE(main->HotKey(n)->HotKeyEnabled()) << n;
    EXPECT_TRUE(ts.desktop.PressHotKey(F1 + 4, 6));
    EXPECT_FALSE(ts.desktop.PressHotKey(F1, 2));
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(main->HotKey(1)->Text(), "Ctrl + Shift + F5");
    // [HotKey] holds its 60 keys; every other line of the file is kept.
    EXPECT_EQ(Hot("K1"), "Ctrl + Shift + F5");
    EXPECT_EQ(Hot("K1KeyCode"), "116");
    EXPECT_EQ(Hot("K1ModKeyCode"), "6");
    EXPECT_EQ(Hot("K1SendContent"), "12,7");
    EXPECT_EQ(Hot("K1CaptionDescFlag"), "1");
    EXPECT_EQ(Hot("K12"), "Ctrl + F12");
    const QByteArray after = folder.read("config.ini");
    EXPECT_EQ(after.count("\r\nK"), 60 - 11);  // the default file spells ModKeyCode with "k"
    EXPECT_TRUE(after.startsWith(iniBefore.left(iniBefore.indexOf("[HotKey]"))));
    EXPECT_EQ(ts.config.HotKeyContent(0), "12,7");
    EXPECT_EQ(ts.config.HotKeyCaptionFlag(0), "1");
    EXPECT_EQ(ts.config.HotKeyCaptionFlag(1), "0");
    // Closed: the settings window on page 2, the main window still disabled under it.
    ASSERT_TRUE(qvtest::WaitUntil([&] { return window.isNull(); })) << "the window is deleted";
    EXPECT_EQ(settingsOpened, QList<int>{2});
    EXPECT_FALSE(mainEnabledAtSettings);
}

TEST_F(HotKeyWindowTest, AClashStopsTheSaveAndASecondSaveRegistersWhatItShows)
{
    ts.desktop.AddForeignHotKey(F1 + 4, 2);  // Ctrl + F5 (row 5) is held by another program
    Open();
    Press(0, Qt::Key_F9, Qt::AltModifier);  // row 1 changed before the first save
    window->btnSave_Click();
    EXPECT_EQ(ts.messages.messages, QStringList{"K5热键冲突，请换一个热键。"});
    EXPECT_EQ(window->K(4)->text(), "无");
    EXPECT_EQ(window->focusWidget(), window->K(4));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(folder.read("config.ini"), iniBefore);
    EXPECT_EQ(ts.config.HotKeyContent(0), "1");
    EXPECT_TRUE(main->HotKey(4)->HotKeyEnabled());  // rows before the clash stay pushed
    EXPECT_FALSE(main->HotKey(6)->HotKeyEnabled());

    // Row 1 changed again after the clash, row 5 given a free combination.
    Press(0, Qt::Key_F10, Qt::AltModifier);
    Press(4, Qt::Key_F5, Qt::AltModifier);
    ts.messages.messages.clear();
    window->btnSave_Click();
    EXPECT_EQ(ts.messages.messages, QStringList{"保存成功！"});
    EXPECT_EQ(Hot("K1"), "Alt + F10");
    EXPECT_TRUE(ts.desktop.PressHotKey(F1 + 9, 1)) << "row 1 fires with what was saved";
    EXPECT_FALSE(ts.desktop.PressHotKey(F1 + 8, 1)) << "the first save's combination is gone";
    EXPECT_TRUE(ts.desktop.PressHotKey(F1 + 4, 1));
}

// A row takes its key only while it sends something: given an item, its key is taken at the save;
// its item cleared, the key is let go; a row without an item takes nothing, and a combination
// another program holds does not stop the save there.
TEST_F(HotKeyWindowTest, ARowTakesItsKeyOnlyWhileItSendsSomething)
{
    const auto taken = [&] {
        QList<int> on;
        for (int n = 1; n <= 12; ++n)
            if (main->HotKey(n)->HotKeyEnabled())
                on << n;
        return on;
    };
    for (int i = 0; i < 12; ++i)
        ts.config.SetHotKeyContent(i, i == 1 ? "4" : "");
    main->EnableHotKeys();  // as a start with StartHotKey "1"
    EXPECT_EQ(taken(), QList<int>{2});
    EXPECT_FALSE(ts.desktop.PressHotKey(F1, 2));
    main->DisableHotKeys();  // as the settings window's "设置热键"

    ts.desktop.AddForeignHotKey(F1 + 4, 2);  // Ctrl + F5 of row 5, which sends nothing
    Open();
    window->T(2)->setText("9");  // row 3 given an item
    window->T(1)->setText("");   // row 2's cleared
    ts.messages.messages.clear();
    window->btnSave_Click();
    EXPECT_EQ(ts.messages.messages, QStringList{"保存成功！"});
    EXPECT_EQ(window->K(4)->text(), "Ctrl + F5");
    EXPECT_EQ(Hot("K5"), "Ctrl + F5");
    ASSERT_TRUE(qvtest::WaitUntil([&] { return window.isNull(); })) << "the window is deleted";
    EXPECT_EQ(taken(), QList<int>{3});
    EXPECT_TRUE(ts.desktop.PressHotKey(F1 + 2, 2));
    EXPECT_FALSE(ts.desktop.PressHotKey(F1 + 1, 2));
}

TEST_F(HotKeyWindowTest, WithoutStartHotKeyOnlyThisSavesRegistrationsCanStopIt)
{
    // Row 5's control clashed at an earlier switch-on.
    ts.desktop.AddForeignHotKey(F1 + 4, 2);
    main->HotKey(5)->SetHotKeyEnabled(true);
    ASSERT_TRUE(main->HotKey(5)->HotKeyClash());
    SetMainKey(5, F1 + 4, 1);
    ts.config.SetText(SettingKey::StartHotKey, "0");
    const int registers = int(ts.desktop.Calls("RegisterHotKey").size());
    ts.messages.messages.clear();
    Open();
    window->btnSave_Click();
    EXPECT_EQ(ts.messages.messages, QStringList{"保存成功！"});
    EXPECT_EQ(Hot("K5"), "Alt + F5");
    EXPECT_EQ(ts.desktop.Calls("RegisterHotKey").size(), registers);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return window.isNull(); })) << "the window is deleted";
    EXPECT_FALSE(main->HotKey(1)->HotKeyEnabled());  // the close switches nothing on either
    EXPECT_EQ(settingsOpened, QList<int>{2});
}

TEST_F(HotKeyWindowTest, AFileThatCannotBeWrittenIsReportedAndTheWindowStays)
{
    QDir(folder.path()).mkdir("locked");
    SetIniPath("locked");  // a folder where the file should be
    Open();
    window->T(2)->setText("5");
    window->btnSave_Click();
    ASSERT_EQ(ts.messages.messages.size(), 1);
    EXPECT_TRUE(ts.messages.messages[0].startsWith("错误号为：75\r\n错误描述为：")) << ts.messages.messages[0].toStdString();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(ts.config.HotKeyContent(2), "3");
    EXPECT_TRUE(settingsOpened.isEmpty());
}

TEST_F(HotKeyWindowTest, RestoreDefaultsIsSavedAsShown)
{
    Open();
    window->T(3)->setText("9");
    window->chkSendTitleAndDesc(3)->setValue(1);
    window->btnRestoreDefault_Click();
    EXPECT_EQ(window->Rows()[11], (HotKeyRow{"F12", 123, 0, "", 0}));
    EXPECT_EQ(window->Rows()[3], (HotKeyRow{"F4", 115, 0, "", 0}));
    EXPECT_EQ(window->focusWidget(), window->K(0));
    EXPECT_EQ(folder.read("config.ini"), iniBefore);  // nothing written until "保存"
    window->btnSave_Click();
    EXPECT_EQ(Hot("K12"), "F12");
    EXPECT_EQ(Hot("K12KeyCode"), "123");
    EXPECT_EQ(Hot("K12ModKeyCode"), "0");
}

TEST_F(HotKeyWindowTest, CancelSwitchesTheKeysOnAndReopensTheSettingsWindow)
{
    Open();
    Press(0, Qt::Key_F9, Qt::AltModifier);  // discarded
    window->findChild<XPCmdButton*>("btnCancel")->Click();
    ASSERT_TRUE(qvtest::WaitUntil([&] { return window.isNull(); })) << "the window is deleted";
    for (int n = 1; n <= 12; ++n)
        EXPECT_TRUE(main->HotKey(n)->HotKeyEnabled()) << n;
    EXPECT_EQ(main->HotKey(1)->Text(), "Ctrl + F1");
    EXPECT_FALSE(main->isEnabled());  // until the settings window closes
    EXPECT_EQ(settingsOpened, QList<int>{2});
    EXPECT_EQ(folder.read("config.ini"), iniBefore);
}

}  // namespace
