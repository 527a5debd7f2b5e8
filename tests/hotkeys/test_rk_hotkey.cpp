// The hot-key control: capture rules, registration with its reports, and config.ini.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/globals.h"
#include "app/messages.h"
#include "app/run_state.h"
#include "app/settings_file.h"
#include "platform/key_table.h"
#include "platform/recording_desktop.h"
#include "platform/vk_codes.h"
#include "hotkeys/hotkey_capture.h"
#include "hotkeys/rk_hotkey.h"
#include "test_support.h"

#include "qstring_print.h"

namespace {

// ---- capture rules ----

struct Stroke {
    // Chooses the call: true goes to KeyDown with the shift state, false to KeyUp, which takes the
    // key alone, so the shift value of a release is not used.
    bool down;
    int vk;
    // This is the order of the incoming shift state, not that of the stored modKeyCode, where Alt
    // is 1, Ctrl 2 and Shift 4. Shift held alone therefore comes in as 1 and is kept as 4.
    int shift;  // 1 Shift, 2 Ctrl, 4 Alt
};

// Drives the capture object without a window: a list of key strokes goes in, and the text and the
// two codes are compared after the last one.
TEST(HotKeyCaptureRules, TextAndCodesAfterEachSequence)
{
    struct Case {
        const char* name;
        QList<Stroke> strokes;
        QString text;
        int keyCode;
        int modKeyCode;
    };
    const int F5 = qv::kVkF1 + 4;
    // Modifiers held without a key show as an open "Ctrl + " and fall back to "无" on release; once
    // a key has joined them the combination stays. The text names modifiers as Ctrl, Alt, Shift
    // whatever order they were pressed in: Shift, Alt, Ctrl arrive as 1, 5, 7 and still give "Ctrl
    // + Alt + Shift + F5".
    const Case cases[] = {
        {"Ctrl held", {{true, 17, 2}}, "Ctrl + ", 0, 2},
        {"Ctrl released", {{true, 17, 2}, {false, 17, 0}}, "无", 0, 0},
        {"Shift, Alt, Ctrl then F5",
         {{true, 16, 1}, {true, 18, 5}, {true, 17, 7}, {true, F5, 7}, {false, F5, 7}},
         "Ctrl + Alt + Shift + F5",
         F5,
         7},
        {"combination stays after all keys are up",
         {{true, 17, 2}, {true, 'K', 2}, {false, 'K', 2}, {false, 17, 0}},
         "Ctrl + K",
         'K',
         2},
        {"Backspace clears", {{true, 17, 2}, {true, 8, 2}, {false, 8, 2}}, "无", 0, 0},
        {"Delete clears a set key", {{true, 'K', 0}, {false, 'K', 0}, {true, 46, 0}, {false, 46, 0}}, "无", 0, 0},
        {"Page Up", {{true, 33, 4}, {false, 33, 4}}, "Alt + Page Up", 33, 1},
        {"Page Down", {{true, 34, 0}}, "Page Down", 34, 0},
        {"End", {{true, 35, 0}}, "End", 35, 0},
        {"Home", {{true, 36, 0}}, "Home", 36, 0},
        {"Insert", {{true, 45, 0}}, "Insert", 45, 0},
        {"Up arrow by scan code", {{true, 38, 2}}, "Ctrl + Num 8", 38, 2},
        {"keypad key", {{true, 0x61, 0}}, "Num 1", 0x61, 0},
        {"context-menu key changes nothing", {{true, 'K', 2}, {true, 93, 2}}, "Ctrl + K", 'K', 2},
        {"Windows key keeps earlier bits",
         {{true, 91, 0}, {true, 17, 2}, {true, 16, 1}, {true, 'A', 1}},
         "Shift + A",
         'A',
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The capture keeps state from stroke to stroke, so each case needs a new one.
        HotKeyCapture cap;
        for (const Stroke& s : c.strokes) {
            if (s.down)
                cap.KeyDown(s.vk, s.shift);
            else
                cap.KeyUp(s.vk);
        }
        EXPECT_EQ(cap.text, c.text);
        EXPECT_EQ(cap.keyCode, c.keyCode);
        EXPECT_EQ(cap.modKeyCode, c.modKeyCode);
    }
    EXPECT_EQ(HotKeyText(F5, 7), "Ctrl + Alt + Shift + F5");
    // Without a key the modifiers are not shown, unlike the open "Ctrl + " of a capture in
    // progress.
    EXPECT_EQ(HotKeyText(0, 7), "无");
}

// ---- the control ----

class HotKeyControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Messages are collected here instead of being shown, so a test can compare text and title
        // and no dialog waits for an answer.
        SetMessageHandlers({[this](const QString& text, const QString& title) {
                                messages << text;
                                titles << title;
                            },
                            {}});
        // The reporter decides which title a report gets; tests that do not set it themselves run
        // as the main window.
        run.hotKeyReporter = HotKeyReporter::MainWindow;
        g_MessageTitle.clear();
    }
    void TearDown() override
    {
        // The handler holds a pointer to this fixture, which is destroyed after the test, so it
        // must be taken out here. The title is a global and would otherwise carry over into the
        // next test.
        SetMessageHandlers({});
        g_MessageTitle.clear();
    }
    RKHotKey* Control(const char* name, int vk, int mods)
    {
        // The host owns the control and deletes it, unless a test deletes it earlier.
        auto* k = new RKHotKey(&host, &desk, &run);
        k->setObjectName(name);
        k->SetMKeyCode(vk);
        k->SetModKeyCode(mods);
        // The codes and the text are set separately and must agree, so the text is made from the
        // codes. Nothing is registered until SetHotKeyEnabled(true).
        k->SetText(HotKeyText(vk, mods));
        return k;
    }

    // The order matters: members are destroyed from the last to the first, so the host and the
    // controls in it go while the desktop and the run state they point to still exist.
    qv::RecordingDesktop desk;
    RunState run;
    QWidget host;
    QStringList messages, titles;
};

TEST_F(HotKeyControl, TypingInTheBoxCapturesAndSwitchesTheKeyOff)
{
    RKHotKey* k = Control("K1", 'Q', 3);
    // Switched on first, so that the test can see typing switch it off.
    k->SetHotKeyEnabled(true);
    ASSERT_TRUE(k->HotKeyEnabled());
    QLineEdit* box = host.findChild<QLineEdit*>("txtHotKey");
    ASSERT_TRUE(box);
    // Qt on X11 reports a modifier key's own press without its bit.
    QTest::keyPress(box, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(box->text(), "Ctrl + ");
    EXPECT_FALSE(k->HotKeyEnabled());
    // The first key press gives the old combination back, since the box no longer shows it.
    EXPECT_EQ(desk.Calls("UnregisterHotKey").size(), 1);
    QTest::keyPress(box, Qt::Key_Shift, Qt::ControlModifier);
    QTest::keyPress(box, Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(box->text(), "Ctrl + Shift + F5");
    // The releases come in reverse order, and none of them may clear the finished combination.
    QTest::keyRelease(box, Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyRelease(box, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyRelease(box, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(k->Text(), "Ctrl + Shift + F5");
    EXPECT_EQ(k->KeyCode(), qv::kVkF1 + 4);
    // Ctrl 2 + Shift 4.
    EXPECT_EQ(k->ModKeyCode(), 6);
    // Typed characters never enter the box.
    QTest::keyClicks(box, "ab");
    // Each letter is captured as a key of its own and replaces the one before, so "ab" leaves "B"
    // and not two characters.
    EXPECT_EQ(k->Text(), "B");
    // Ctrl alone falls back to "无" on release.
    QTest::keyPress(box, Qt::Key_Control, Qt::NoModifier);
    QTest::keyRelease(box, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(k->Text(), "无");
    EXPECT_EQ(k->KeyCode(), 0);
    EXPECT_EQ(k->ModKeyCode(), 0);
    // The box offers no context menu, so its text cannot be changed by a menu's paste either.
    EXPECT_EQ(box->contextMenuPolicy(), Qt::NoContextMenu);
}

TEST_F(HotKeyControl, KeyAndMouseEventsReachTheHostAndAKeyDownHandlerMayChangeTheKey)
{
    RKHotKey* k = Control("K2", 0, 0);
    QLineEdit* box = k->txtHotKey();
    // A directly connected handler turns F5 into F6: the box captures F6.
    QStringList keys;
    // The arguments are references into the control's own call, so a change made here is what the
    // box captures. That works only while the handler runs directly, not queued. The key is noted
    // before the change, so the list below shows 116 (F5) although the box ends with F6 (117).
    QObject::connect(k, &RKHotKey::KeyDown, [&](int& vk, int& shift) {
        keys << QStringLiteral("down %1 %2").arg(vk).arg(shift);
        if (vk == qv::kVkF1 + 4)
            vk = qv::kVkF1 + 5;
    });
    QObject::connect(k, &RKHotKey::KeyUp,
                     [&](int& vk, int& shift) { keys << QStringLiteral("up %1 %2").arg(vk).arg(shift); });
    QTest::keyPress(box, Qt::Key_F5, Qt::ControlModifier);
    QTest::keyRelease(box, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(k->Text(), "Ctrl + F6");
    EXPECT_EQ(k->KeyCode(), qv::kVkF1 + 5);
    // QTest presses and releases Ctrl around F5.
    EXPECT_EQ(keys, QStringList({"down 17 2", "down 116 2", "up 116 2", "up 17 0"}));
    // The context-menu key raises nothing.
    QTest::keyPress(box, Qt::Key_Menu);
    // Still the four entries from before.
    EXPECT_EQ(keys.size(), 4);

    // Mouse events: button, shift state and the position in twips; a release is also a click.
    QStringList mouse;
    // Makes one recorder for each signal. The label is captured by value, because the returned
    // lambda outlives this call; the list is captured by reference, so that the signals share one
    // sequence and their order can be compared.
    auto record = [&](const char* what) {
        return [&mouse, what](int button, int shift, float x, float y) {
            mouse << QStringLiteral("%1 %2 %3 %4 %5").arg(what).arg(button).arg(shift).arg(x).arg(y);
        };
    };
    QObject::connect(k, &RKHotKey::MouseDown, record("down"));
    QObject::connect(k, &RKHotKey::MouseUp, record("up"));
    QObject::connect(k, &RKHotKey::Click, [&] { mouse << "click"; });
    QTest::mousePress(box, Qt::RightButton, Qt::ShiftModifier, QPoint(4, 2));
    QTest::mouseRelease(box, Qt::RightButton, Qt::ShiftModifier, QPoint(4, 2));
    // Button 2 is the right one and shift state 1 is Shift. The point (4, 2) in pixels becomes
    // (60, 30), at 15 twips to the pixel. The click comes after the release, for the right button
    // too.
    EXPECT_EQ(mouse, QStringList({"down 2 1 60 30", "up 2 1 60 30", "click"}));
}

TEST_F(HotKeyControl, CaptureBoxPropertiesStartAtTheirDefaults)
{
    RKHotKey* k = Control("K3", 0, 0);
    QLineEdit* box = k->txtHotKey();
    EXPECT_EQ(k->BackColor(), 0x80000005u);
    EXPECT_EQ(k->ForeColor(), 0x80000008u);
    EXPECT_EQ(k->BorderStyle(), 1);
    EXPECT_EQ(k->Appearance(), 1);
    EXPECT_TRUE(k->BoxEnabled());
    EXPECT_TRUE(k->ToolTipText().isEmpty());
    EXPECT_EQ(k->INIFileName(), "set.ini");
    EXPECT_EQ(k->SettingLocation(), 0);
    EXPECT_EQ(k->RegKeyName(), "RKHotKey");

    // The bytes run blue, green, red: FF, D1, AD turn into QColor(0xAD, 0xD1, 0xFF). The second
    // colour, 0x000000FF, is therefore red and not blue.
    k->SetBackColor(0x00FFD1AD);  // &HBBGGRR
    k->SetForeColor(0x000000FF);
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(0xAD, 0xD1, 0xFF));
    EXPECT_EQ(box->palette().color(QPalette::Text), QColor(0xFF, 0, 0));
    k->SetBorderStyle(0);
    EXPECT_FALSE(box->hasFrame());
    // Only the edit box inside is disabled.
    k->SetBoxEnabled(false);
    EXPECT_FALSE(box->isEnabled());
    EXPECT_TRUE(k->isEnabled());  // the control itself stays enabled
    QFont font = box->font();
    // A size different from the present one, so that the comparison cannot pass on an unchanged
    // font.
    font.setPointSize(font.pointSize() + 3);
    k->SetBoxFont(font);
    EXPECT_EQ(k->BoxFont(), font);
    EXPECT_EQ(box->font(), font);
    k->SetToolTipText("F1");
    EXPECT_EQ(box->toolTip(), "F1");
}

TEST_F(HotKeyControl, RegistrationRegistersOnceAndRaisesHotKeyPressed)
{
    RKHotKey* k = Control("K4", 'Q', 3);
    int pressed = 0;
    QObject::connect(k, &RKHotKey::HotKeyPressed, [&] { ++pressed; });
    k->SetHotKeyEnabled(true);
    // Switching on a key that is already on must not register it again; the desktop's log below
    // has one entry. In it 81 is Q, and 3 is Alt 1 + Ctrl 2.
    k->SetHotKeyEnabled(true);
    EXPECT_EQ(desk.Calls("RegisterHotKey"), QStringList{"RegisterHotKey 81 3"});
    EXPECT_TRUE(desk.PressHotKey('Q', 3));
    EXPECT_EQ(pressed, 1);
    // New codes take effect only when the key is switched off and on again.
    k->SetMKeyCode('W');
    // The desktop still holds Q, although the control's code is already W.
    EXPECT_TRUE(desk.PressHotKey('Q', 3));
    k->SetHotKeyEnabled(false);
    // The second call finds the key off and gives nothing back, so one unregistration is logged.
    k->SetHotKeyEnabled(false);
    EXPECT_EQ(desk.Calls("UnregisterHotKey").size(), 1);
    EXPECT_FALSE(desk.PressHotKey('Q', 3));
    k->SetHotKeyEnabled(true);
    EXPECT_TRUE(desk.PressHotKey('W', 3));
    // Q twice and W once; the press of Q while the key was off reached nobody.
    EXPECT_EQ(pressed, 3);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(HotKeyControl, ClashesAndMissingKeysAreReported)
{
    struct Case {
        HotKeyReporter owner;
        QString titleBefore;
        QString titleShown;
        QString titleAfter;
    };
    // Only the main window puts its own title on a report and clears the global afterwards. For
    // the settings window and for nobody the title in force is used and left as it was. The
    // message itself is shown in all four cases.
    const Case cases[] = {
        {HotKeyReporter::MainWindow, "旧标题", "Quorvel提示", ""},
        {HotKeyReporter::Settings, "旧标题", "旧标题", "旧标题"},
        {HotKeyReporter::HotKeyWindow, "", "", ""},
        {HotKeyReporter::Nobody, "旧标题", "旧标题", "旧标题"},
    };
    // Added once, before the loop: the foreign key stays taken through all the cases.
    desk.AddForeignHotKey('E', 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.owner));
        // The lists grow with each report, so they are emptied to compare the reports of one case
        // alone.
        messages.clear();
        titles.clear();
        run.hotKeyReporter = c.owner;
        g_MessageTitle = c.titleBefore;
        RKHotKey* first = Control("K1", 'R', 2);
        RKHotKey* second = Control("K2", 'R', 2);   // the same combination in our own program
        RKHotKey* foreign = Control("K3", 'E', 2);  // held by another program
        // The order decides who wins: the first control gets Ctrl + R, and the second, asking for
        // the same, is the one that clashes.
        first->SetHotKeyEnabled(true);
        second->SetHotKeyEnabled(true);
        foreign->SetHotKeyEnabled(true);
        EXPECT_TRUE(first->HotKeyEnabled());
        // A report names the control by its object name, which is why Control() sets one.
        EXPECT_EQ(messages, QStringList({"K2热键冲突，请换一个热键。", "K3热键冲突，请换一个热键。"}));
        EXPECT_EQ(titles, QStringList({c.titleShown, c.titleShown}));
        EXPECT_EQ(g_MessageTitle, c.titleAfter);
        // A clash also wipes the key: text and codes go back to unset, so the refused combination
        // is not kept in the control.
        for (RKHotKey* k : {second, foreign}) {
            EXPECT_FALSE(k->HotKeyEnabled());
            EXPECT_TRUE(k->HotKeyClash());
            EXPECT_EQ(k->Text(), "无");
            EXPECT_EQ(k->KeyCode(), 0);
            EXPECT_EQ(k->ModKeyCode(), 0);
        }
        // Without this the next case's first control would itself clash on Ctrl + R.
        delete first;  // gives its key back
        delete second;
        delete foreign;
    }
    messages.clear();
    RKHotKey* none = Control("K7", 0, 0);
    none->SetHotKeyEnabled(true);
    EXPECT_EQ(messages, QStringList{"K7未设置热键！"});
    EXPECT_FALSE(none->HotKeyEnabled());
    // A key that was never set is reported with its own message and is not marked as a clash.
    EXPECT_FALSE(none->HotKeyClash());
}

TEST_F(HotKeyControl, CtrlAltFunctionKeysAreRefusedLikeAClash)
{
    // The X server takes Ctrl+Alt+F1..F12 to switch the virtual terminal: they would never fire.
    RKHotKey* vt = Control("K5", qv::kVkF1 + 4, 3);
    // The same F5 with Shift added (3 + 4 = 7) is not one of the terminal keys, so it must
    // register as usual.
    RKHotKey* withShift = Control("K6", qv::kVkF1 + 4, 7);
    RKHotKey* f12 = Control("K8", qv::kVkF1 + 11, 3);
    vt->SetHotKeyEnabled(true);
    withShift->SetHotKeyEnabled(true);
    f12->SetHotKeyEnabled(true);
    EXPECT_EQ(messages, QStringList({"K5热键不能使用Ctrl + Alt + F5，此组合键被系统用于切换终端！",
                                     "K8热键不能使用Ctrl + Alt + F12，此组合键被系统用于切换终端！"}));
    // Refused before the desktop is asked: only the Shift variant was registered.
    EXPECT_EQ(desk.Calls("RegisterHotKey"), QStringList{QStringLiteral("RegisterHotKey %1 7").arg(qv::kVkF1 + 4)});
    EXPECT_EQ(titles, QStringList({"Quorvel提示", "Quorvel提示"}));
    EXPECT_EQ(g_MessageTitle, "");
    // Refused keys end in the same state as a clash with another program: off, marked and unset.
    for (RKHotKey* k : {vt, f12}) {
        EXPECT_FALSE(k->HotKeyEnabled());
        EXPECT_TRUE(k->HotKeyClash());
        EXPECT_EQ(k->Text(), "无");
        EXPECT_EQ(k->KeyCode(), 0);
        EXPECT_EQ(k->ModKeyCode(), 0);
    }
    EXPECT_TRUE(withShift->HotKeyEnabled());
    EXPECT_FALSE(withShift->HotKeyClash());
}

TEST_F(HotKeyControl, EveryKeyOfTheTableIsCapturedSavedAndRegistered)
{
    // Every key the box can take, with Ctrl: the text it shows, the code it keeps, the same
    // after a round through [HotKey], and the code it registers.
    qvtest::TempProgramFolder folder;
    // The section starts empty. From the second key on it holds K1 as the round before saved it,
    // so the capture must replace a loaded key as well.
    folder.write("config.ini", "[HotKey]\r\n");
    int tried = 0;
    for (const qv::KeyRow& row : qv::KeyTable()) {
        // Left out are rows without a name or a Qt key, and the keys that cannot be captured as a
        // key: modifiers only add their bit, Backspace and Delete clear the box, and the
        // context-menu key is ignored.
        if (!row.name || !*row.name || !row.qtKey || qv::VkModifierBit(row.vk) || row.vk == qv::kVkBack ||
            row.vk == qv::kVkDelete || row.vk == qv::kVkApps)
            continue;
        SCOPED_TRACE(row.name);
        ++tried;
        RKHotKey k(nullptr, &desk);
        k.setObjectName("K1");
        k.SetINIFileName("config.ini");
        k.LoadSettings();
        // Keypad keys share Qt key values with the main keys, so the keypad modifier has to come
        // along to tell them apart.
        const Qt::KeyboardModifiers mods = Qt::ControlModifier | (row.keypad ? Qt::KeypadModifier : Qt::NoModifier);
        QTest::keyPress(k.txtHotKey(), Qt::Key(row.qtKey), mods);
        QTest::keyRelease(k.txtHotKey(), Qt::Key(row.qtKey), mods);
        EXPECT_EQ(k.Text(), HotKeyText(row.vk, 2));
        EXPECT_EQ(k.KeyCode(), row.vk);
        EXPECT_EQ(k.ModKeyCode(), 2);
        k.SaveSettings();

        // A second control with the same object name reads what the first one saved, so the
        // comparison goes through the file and not through memory.
        RKHotKey again(nullptr, &desk);
        again.setObjectName("K1");
        again.SetINIFileName("config.ini");
        again.LoadSettings();
        EXPECT_EQ(again.Text(), k.Text());
        EXPECT_EQ(again.KeyCode(), row.vk);
        EXPECT_EQ(again.ModKeyCode(), 2);
        // Emptied so that the log holds only this key's registration.
        desk.log.clear();
        again.SetHotKeyEnabled(true);
        EXPECT_EQ(desk.Calls("RegisterHotKey"), QStringList{QStringLiteral("RegisterHotKey %1 2").arg(row.vk)});
        EXPECT_TRUE(again.HotKeyEnabled());
    }
    // Guards the loop itself: should the conditions above skip too much, the test would otherwise
    // pass with little or nothing tried.
    EXPECT_GT(tried, 100);  // letters, digits, F1..F24, the number pad, navigation, punctuation
    // A message here would mean that one of the keys was refused or clashed; the texts are printed
    // to show which.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(',').toStdString();
}

TEST_F(HotKeyControl, ReadsAndWritesItsSectionOfConfigIni)
{
    qvtest::TempProgramFolder folder;
    // The first entry is written "k2" in lower case but is read by the control named K2: key names
    // match in any case.
    folder.write("config.ini", "[Set]\r\nStartHotKey=1\r\n[HotKey]\r\nk2=Ctrl + Alt + Q\r\nK2KeyCode=81\r\n"
                               "K2ModKeyCode=3\r\nK3=Alt + X\r\nK3KeyCode=abc\r\nK3ModKeyCode=1\r\n");
    struct Case {
        const char* name;
        QString text;
        int key;
        int mod;
    };
    const Case cases[] = {
        {"K2", "Ctrl + Alt + Q", 81, 3},
        {"K3", "Alt + X", 0, 1},  // a code that is no number reads as 0
        {"K9", "无", 0, 0},       // no keys at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RKHotKey k(nullptr, &desk);
        k.setObjectName(c.name);
        // The file can be named only before the settings are loaded. After LoadSettings another
        // name is refused with false, and the values read stay as they are.
        ASSERT_TRUE(k.SetINIFileName("config.ini"));
        k.LoadSettings();
        EXPECT_FALSE(k.SetINIFileName("other.ini"));
        EXPECT_EQ(k.Text(), c.text);
        EXPECT_EQ(k.KeyCode(), c.key);
        EXPECT_EQ(k.ModKeyCode(), c.mod);
    }
    RKHotKey k(nullptr, &desk);
    k.setObjectName("K9");
    k.SetINIFileName("config.ini");
    k.LoadSettings();
    // K9 has no keys in the file yet, so saving has to add them to the section and not only
    // replace values.
    QTest::keyPress(k.txtHotKey(), Qt::Key_Shift, Qt::NoModifier);
    QTest::keyPress(k.txtHotKey(), Qt::Key_F12, Qt::ShiftModifier);
    k.SaveSettings();
    EXPECT_EQ(ReadIni("HotKey", "K9", ""), "Shift + F12");
    // 123 is F12 (112 + 11), and the 4 below is Shift in the stored order.
    EXPECT_EQ(ReadIni("HotKey", "K9KeyCode", ""), "123");
    EXPECT_EQ(ReadIni("HotKey", "K9ModKeyCode", ""), "4");
    // Saving the hot key leaves the other section of the file untouched.
    EXPECT_EQ(ReadIni("Set", "StartHotKey", ""), "1");
}

}  // namespace
