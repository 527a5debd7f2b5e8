// Start-up in fresh, read-only, missing and section-less program folders; the exit question and
// the window size it writes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <sys/wait.h>
#include <unistd.h>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "app/messages.h"
#include "app/paths.h"
#include "app/run_state.h"
#include "app/settings_file.h"
#include "ordinary_user.h"
#include "test_support.h"
#include "main_logic/main_exit.h"
#include "main_logic/startup_sequence.h"

namespace {

// Records the program's messages and answers its questions.
class BoxRecorder : public MessageBoxes {
public:
    // Registers this object as the receiver of the program's messages and questions, so it has to
    // be created before the code under test runs. The destructor installs empty handlers rather
    // than the previous ones, so two recorders must not overlap.
    explicit BoxRecorder(QString answer = "no") : m_answer(std::move(answer)) { SetMessageHandlers(*this); }
    ~BoxRecorder() override { SetMessageHandlers(MessageHandlers{}); }
    void Message(const QString& text, const QString&) override
    {
        messages << text;
        // The setting is read while the message is being shown, not after the run, because the
        // start-up may load another value later. Tests that leave config null record the texts
        // only.
        if (config)
            soundAtMessage << config->Text(SettingKey::MessageSound);
    }
    QString Confirm(const QString& text) override
    {
        questions << text;
        // Runs after the question is recorded and before the answer is returned, so a test can
        // look at the program's state while the question is still open.
        if (onQuestion)
            onQuestion();
        return m_answer;
    }
    QStringList messages;
    const Settings* config = nullptr;  // the settings the boxes play by
    QStringList soundAtMessage;        // their MessageSound when each message was shown
    QStringList questions;
    std::function<void()> onQuestion;

private:
    QString m_answer;
};

// Stands in for the services the start-up calls, and counts the calls. The lambdas capture this
// object and the services point at its settings and run state, so it must outlive the run and stay
// where it is.
struct StartupCalls {
    int chatTable = 0;
    int databases = 0;
    bool firstStart = false;     // as the databases were opened
    bool databasesOpen = true;   // what their opening answers (false: the user ended the program)
    // A copy of the setting taken inside the callback. It shows whether the settings were already
    // loaded when the table was built, which a look after the run could not tell.
    QString xiFuQQAtChatTable;
    Settings config;
    RunState run;
    // The start-up must set "0" itself before its first message.
    StartupCalls() { config.SetText(SettingKey::MessageSound, "1"); }
    StartupServices services()
    {
        StartupServices s;
        s.buildChatWindowTable = [this] {
            ++chatTable;
            xiFuQQAtChatTable = config.Text(SettingKey::XiFuQQ);
        };
        s.settings = &config;
        run.mainShown = true;  // as if a main window had been shown: the start-up clears it
        s.run = &run;
        s.createMissingDatabases = [this](bool first) {
            ++databases;
            firstStart = first;
            return databasesOpen;
        };
        return s;
    }
};

// Puts in values that neither the default file nor the fallback defaults yield, so a test can tell
// a setting that was read from one left alone. The globals outlive a single test and are cleared
// for the same reason.
void ResetSettings(Settings& config)
{
    config.SetText(SettingKey::StartHotKey, "unset");
    config.SetSize(SettingKey::StartMainHeight, -1);
    g_UserName.clear();
    g_UpdateFlag.clear();
    g_IniPath.clear();
}

TEST(Startup, FirstStartWritesTheDefaultFileAndTakesItsValues)
{
    qvtest::TempProgramFolder folder;
    BoxRecorder boxes;
    StartupCalls calls;
    ResetSettings(calls.config);

    ASSERT_EQ(RunStartupSequence(calls.services()), StartupResult::Ready);
    EXPECT_TRUE(QFile::exists(folder.file("config.ini")));
    EXPECT_TRUE(boxes.messages.isEmpty());
    EXPECT_EQ(g_IniPath, folder.file("config.ini"));
    // "0" and 9450 come from the default file just written. A file without these keys gives "1"
    // and 7380 instead, so these values prove that the new file was read back.
    EXPECT_EQ(calls.config.Text(SettingKey::StartHotKey), "0");
    EXPECT_EQ(calls.config.Size(SettingKey::StartMainHeight), 9450);
    EXPECT_EQ(calls.config.Size(SettingKey::MainStartTopSize), 360);
    EXPECT_EQ(calls.chatTable, 1);
    // Already loaded when the table was built: the settings are read before that step.
    EXPECT_EQ(calls.xiFuQQAtChatTable, "1");
    EXPECT_EQ(calls.databases, 1);
    EXPECT_TRUE(calls.firstStart);
    EXPECT_EQ(g_CurrentVersion, "2.0.1");
    EXPECT_EQ(g_AppVersion, "2.0");
    EXPECT_FALSE(calls.run.mainShown);
    EXPECT_EQ(g_UserName, OperatingSystemUserName());
    // Without this check the comparison above would also pass if both names were empty.
    EXPECT_FALSE(g_UserName.isEmpty());
    EXPECT_EQ(g_UserGrade, 1);
    EXPECT_EQ(g_UpdateFlag, "0");
    EXPECT_EQ(g_NewestVersion, g_CurrentVersion);
    EXPECT_GT(g_MaxPicMB, 0);
    EXPECT_GT(g_MaxFileMB, 0);
    EXPECT_TRUE(g_FeedbackUrl.endsWith("/suggest.aspx"));
}

TEST(Startup, FileWithoutSectionsGivesTheMissingDefaultsAndIsNotRewritten)
{
    qvtest::TempProgramFolder folder;
    BoxRecorder boxes;
    StartupCalls calls;
    ResetSettings(calls.config);
    folder.write("config.ini", "; nothing here\r\n");
    // Starts from the usual values and replaces just two, so the name and grade checked at the end
    // can only come from the argument.
    StartupValues given = GivenStartupValues();
    given.userName = "kefu01";
    given.userGrade = 0;

    ASSERT_EQ(RunStartupSequence(calls.services(), given), StartupResult::Ready);
    EXPECT_EQ(calls.databases, 1);
    EXPECT_FALSE(calls.firstStart) << "a folder with config.ini has started before";
    // Compared byte for byte, line ending included: missing keys are filled in memory and not
    // added to the file.
    EXPECT_EQ(folder.read("config.ini"), QByteArray("; nothing here\r\n"));
    EXPECT_EQ(calls.config.Text(SettingKey::StartHotKey), "1");
    EXPECT_EQ(calls.config.Size(SettingKey::StartMainHeight), 7380);
    EXPECT_EQ(g_UserName, "kefu01");
    EXPECT_EQ(g_UserGrade, 0);
}

// The user ends the program while the start waits for a database another workstation holds.
TEST(Startup, EndingTheProgramWhileTheDatabasesAreAwaitedQuits)
{
    qvtest::TempProgramFolder folder;
    BoxRecorder boxes;
    StartupCalls calls;
    // Makes the database callback answer false, which the start-up must turn into Quit without
    // showing a message.
    calls.databasesOpen = false;
    EXPECT_EQ(RunStartupSequence(calls.services()), StartupResult::Quit);
    EXPECT_EQ(calls.databases, 1);
    EXPECT_TRUE(boxes.messages.isEmpty());
}

// Runs the start-up in a program folder that cannot hold config.ini and checks that it shows
// "配置文件不存在！", reads no setting, builds nothing and asks to end. Returns a failure text
// ("" when all holds).
QString StartInFolderThatCannotHoldTheFile(const QString& programFolder)
{
    BoxRecorder boxes;
    StartupCalls calls;
    boxes.config = &calls.config;
    ResetSettings(calls.config);
    // Failures are gathered as text instead of being asserted here, so the outcome can be handed
    // back through AsOrdinaryUser and checked by the calling test.
    QStringList failures;
    if (RunStartupSequence(calls.services()) != StartupResult::ConfigMissing)
        failures << "start-up went on";
    if (boxes.messages != QStringList{"配置文件不存在！"})
        failures << "messages: " + boxes.messages.join("|");
    // No settings file is read yet, so the box plays sound.wav: MessageSound's default "0".
    if (boxes.soundAtMessage != QStringList{"0"})
        failures << "MessageSound at the message: " + boxes.soundAtMessage.join("|");
    if (QFile::exists(programFolder + "/config.ini"))
        failures << "config.ini was written";
    // Relies on ResetSettings having run before the start-up: the marker values and the empty path
    // must all still be there.
    if (calls.config.Text(SettingKey::StartHotKey) != "unset" || calls.config.Size(SettingKey::StartMainHeight) != -1 ||
        !g_IniPath.isEmpty())
        failures << "settings were read";
    if (calls.chatTable != 0 || calls.databases != 0)
        failures << "chat table or databases were built";
    return failures.join("; ");
}

TEST(Startup, ReadOnlyProgramFolderEndsAfterTheMessage)
{
    qvtest::TempProgramFolder folder;
    // Read and enter for everyone, write for no one.
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // root writes into read-only folders: the start-up runs as an ordinary user.
    const QString failure = qvtest::AsOrdinaryUser([&] { return StartInFolderThatCannotHoldTheFile(folder.path()); });
    // EXPECT rather than ASSERT, so that a failure still reaches the next line, which gives the
    // owner write permission back before the folder object goes out of scope.
    EXPECT_TRUE(failure.isEmpty()) << qPrintable(failure);
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(Startup, MissingProgramFolderEndsAfterTheMessage)
{
    qvtest::TempProgramFolder folder;
    // Points the program at a subfolder that is never created, so here the file cannot be written
    // because its folder is absent, not because of permissions.
    SetProgramFolder(folder.path() + "/not-there");
    const QString failure = StartInFolderThatCannotHoldTheFile(folder.path() + "/not-there");
    EXPECT_TRUE(failure.isEmpty()) << qPrintable(failure);
}

// Gives each exit test its own folder with a default config.ini and teardown steps that only log
// their names, so the order of the steps can be compared as a list.
class MainExitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteDefaultConfig("config.ini");
        SetIniPath("config.ini");
        // Taken after the default file is written, as the reference for what the exit flow
        // changed.
        before = folder.read("config.ini");
        steps.removeWheelHook = [this] { order << "wheel"; };
        steps.hideTrayIcon = [this] { order << "tray"; };
        steps.unhookListHeaders = [this] { order << "headers"; };
        steps.releasePinyin = [this] { order << "pinyin"; };
        // Logs the size the file holds at the moment of unloading. Were the size written later,
        // the entry would read 4500x9450 instead of the new size.
        steps.unloadAllForms = [this] {
            order << "unload:" + ReadIni("Set", "StartMainWidth", "") + "x" + ReadIni("Set", "StartMainHeight", "");
        };
    }
    qvtest::TempProgramFolder folder;
    QByteArray before;
    QStringList order;
    MainExitSteps steps;
    IniSettingsStore settings;
    MainExit exitFlow;
};

TEST_F(MainExitTest, AnsweringNoChangesNothing)
{
    BoxRecorder boxes("no");
    // Starts false, so the test also fails if the question is never asked.
    bool exitingDuringQuestion = false;
    boxes.onQuestion = [&] { exitingDuringQuestion = exitFlow.exiting(); };

    EXPECT_FALSE(exitFlow.Run(6000, 9000, steps, boxes, settings));
    EXPECT_EQ(boxes.questions, QStringList{"您确认要退出吗？"});
    // The exiting flag is already up while the question is open, and a "no" takes it down again.
    EXPECT_TRUE(exitingDuringQuestion);
    EXPECT_FALSE(exitFlow.exiting());
    EXPECT_TRUE(order.isEmpty());
    EXPECT_EQ(folder.read("config.ini"), before);
}

TEST_F(MainExitTest, AnsweringYesTearsDownAndWritesTheSizeBeforeUnloading)
{
    BoxRecorder boxes("yes");
    EXPECT_TRUE(exitFlow.Run(6000, 9000, steps, boxes, settings));
    EXPECT_TRUE(exitFlow.exiting());
    // One comparison covers which steps ran, their order, and that the new size was in the file
    // before the forms were unloaded.
    EXPECT_EQ(order, (QStringList{"wheel", "tray", "headers", "pinyin", "unload:6000x9000"}));
    // Only the two size lines changed.
    QString text = QString::fromUtf8(folder.read("config.ini"));
    // Builds the expected file from the earlier contents by swapping the default 4500 and 9450 for
    // the new size, so a change to any other line makes the comparison fail.
    QString expected = QString::fromUtf8(before)
                           .replace("StartMainWidth=4500", "StartMainWidth=6000")
                           .replace("StartMainHeight=9450", "StartMainHeight=9000");
    EXPECT_EQ(text, expected);
}

}  // namespace
