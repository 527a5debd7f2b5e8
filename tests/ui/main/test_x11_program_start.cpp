// The program itself, started as the README starts it: in a fresh program folder it writes
// config.ini and both databases and shows the main window; on a damaged database it shows the
// failure box until the user answers it, start after start; with a shared folder in config.ini it
// works with the file there.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/settings_file.h"
#include "data/database.h"
#include "other_connection.h"
#include "test_support.h"
#include "test_wait.h"
#include "x11_tools.h"

#ifndef QV_QUORVEL_EXE
#error "QV_QUORVEL_EXE names the program under test"
#endif

namespace {

QString WindowsNamed(const QString& name)
{
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--name", "^" + QRegularExpression::escape(name) + "$"});
    search.waitForFinished(qvtest::kProgramMs);
    return QString::fromUtf8(search.readAllStandardOutput()).trimmed();
}

// The visible windows of a process with this exact title, by id ("" when there is none).
QString WindowsOf(qint64 pid, const QString& name)
{
    QProcess search;
    search.start("xdotool", {"search", "--all", "--onlyvisible", "--pid", QString::number(pid), "--name",
                             "^" + QRegularExpression::escape(name) + "$"});
    search.waitForFinished(qvtest::kProgramMs);
    return QString::fromUtf8(search.readAllStandardOutput()).trimmed();
}

QString FocusedWindow()
{
    QProcess focus;
    focus.start("xdotool", {"getwindowfocus"});
    focus.waitForFinished(qvtest::kProgramMs);
    return QString::fromUtf8(focus.readAllStandardOutput()).trimmed();
}

// Starts the program on `folder` and waits until a window of it titled "Quorvel" (a box, or the
// start's waiting window) is on the screen, into *window; *window stays "" when the program ended
// first.
void StartUntilWindowOf(QProcess& program, const QString& folder, QString* window, const char* what)
{
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QV_QUORVEL_EXE, {"--folder", folder});
    ASSERT_TRUE(program.waitForStarted(qvtest::kProgramMs));
    const qint64 pid = program.processId();
    QV_WAIT_FOR(program.state() != QProcess::Running || !(*window = WindowsOf(pid, "Quorvel")).isEmpty(), what);
}

// A damaged database ends the program, but only after the user has seen why. The key that answered
// the previous start's box is still down when the next start's box takes the focus: its repeats
// must not answer the new box.
TEST(ProgramStart, DamagedDatabaseShowsTheFailureBoxUntilAnsweredStartAfterStart)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        QFile damaged(folder.filePath("corvix.dll"));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray("this is not a database file\n").repeated(100));
    }
    // Repeats start 100 ms after a key goes down, 40 a second (this test's own display).
    ASSERT_EQ(QProcess::execute("xset", {"r", "rate", "100", "40"}), 0);
    struct ReturnKey {
        bool down = false;
        bool press()
        {
            down = qvtest::Xdo({"keydown", "Return"});
            return down;
        }
        bool release()
        {
            const bool was = down;
            down = false;
            return !was || qvtest::Xdo({"keyup", "Return"});
        }
        ~ReturnKey() { release(); }
    } returnKey;

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        QProcess program;
        QString box;
        ASSERT_NO_FATAL_FAILURE(StartUntilWindowOf(program, folder.path(), &box, "the failure box on the screen"));
        ASSERT_FALSE(box.isEmpty()) << "the program ended without showing its failure box";
        const qint64 pid = program.processId();
        QV_WAIT_FOR(program.state() != QProcess::Running || FocusedWindow() == box, "the keyboard focus in the box");
        // The previous answer's key repeats into the box for this while: 10 times the repeat delay.
        EXPECT_TRUE(qvtest::StaysTrue(
            [&] { return program.state() == QProcess::Running && WindowsOf(pid, "Quorvel") == box; }, 1000))
            << "the box closed without an answer";
        ASSERT_EQ(program.state(), QProcess::Running);
        // The user lets go of the old key and presses it again: that answers the box, and the
        // program ends. The key stays down into the next start.
        ASSERT_TRUE(returnKey.release());
        ASSERT_TRUE(returnKey.press());
        QV_WAIT_FOR(program.state() == QProcess::NotRunning, "the program ended after the answer");
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
    }
}

// Starts the program on `folder` and waits until its main window is on the screen.
void StartUntilMainWindow(QProcess& program, const QString& folder)
{
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QV_QUORVEL_EXE, {"--folder", folder});
    ASSERT_TRUE(program.waitForStarted(qvtest::kProgramMs));
    QString window;
    // Each look runs xdotool, which takes a moment of its own: the wait polls, it does not nap.
    QV_WAIT_FOR(program.state() != QProcess::Running || !(window = WindowsNamed("Quorvel(Tandemyx)")).isEmpty(),
                "the main window on the screen");
    ASSERT_EQ(program.state(), QProcess::Running) << "the program ended";
    EXPECT_FALSE(window.isEmpty()) << "no main window";
}

TEST(ProgramStart, FreshProgramFolderGetsItsFilesAndTheMainWindow)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The folder holds nothing, not even the pinyin table: the one next to the program serves.

    QProcess program;
    ASSERT_NO_FATAL_FAILURE(StartUntilMainWindow(program, folder.path()));
    for (const char* file : {"config.ini", "corvix.dll", "personal.dll"})
        EXPECT_TRUE(QFile::exists(folder.filePath(file))) << file;
    QFile ini(folder.filePath("config.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().startsWith("[Set]\r\n"));
    // The libraries that only a command uses (passwords, the workbook export, the message sound)
    // are not loaded by the start.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    for (const char* library : {"libsodium", "libxlsxwriter", "libQt6Multimedia"})
        EXPECT_FALSE(mapped.contains(library)) << library << " loaded at start";

    // What the user sees: the whole screen, with the program's main window at the right; a
    // picture only when asked for.
    if (qEnvironmentVariableIsSet("QV_SHOT_DIR")) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            EXPECT_TRUE(screen->grabWindow(0).save(qvtest::ShotDir() + "/program_start_screen.png"));
        }
    }

    program.kill();
    program.waitForFinished(qvtest::kProgramMs);
}

// DatabasePath names the folder of the shared file: the program starts on the file there and makes
// no new one in its own folder (it would, were the setting not heard), also when a line above it
// is neither a section nor a key.
TEST(ProgramStart, TheSharedFileIsTheOneInTheFolderTheSettingsName)
{
    QTemporaryDir shared;
    ASSERT_TRUE(shared.isValid());
    {
        qvtest::TempProgramFolder maker;
        EnsureDatabases();
        ASSERT_TRUE(QFile::copy(maker.file("corvix.dll"), shared.filePath("corvix.dll")));
    }
    qvtest::TempProgramFolder folder;
    WriteDefaultConfig("config.ini");
    const QString ini = folder.file("config.ini");
    QByteArray text;
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        text = f.readAll();
    }
    ASSERT_TRUE(text.contains("\r\nDatabasePath=\r\n"));
    text.replace("\r\nDatabasePath=\r\n",
                 "\r\n[[[broken section\r\nDatabasePath=" + QFile::encodeName(shared.path()) + "\r\n");
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(text), text.size());
    }

    QProcess program;
    ASSERT_NO_FATAL_FAILURE(StartUntilMainWindow(program, folder.path()));
    EXPECT_FALSE(QFile::exists(folder.file("corvix.dll"))) << "a new shared file in the program folder";
    EXPECT_TRUE(QFile::exists(folder.file("personal.dll")));
    program.kill();
    program.waitForFinished(qvtest::kProgramMs);
}

// A program folder that has started before (it holds config.ini) and lacks the shared file gets no
// new empty one: the start says the file is missing and ends once the user has read it.
TEST(ProgramStart, AFolderThatStartedBeforeGetsNoNewSharedFile)
{
    qvtest::TempProgramFolder folder;
    WriteDefaultConfig("config.ini");
    QProcess program;
    QString box;
    ASSERT_NO_FATAL_FAILURE(StartUntilWindowOf(program, folder.path(), &box, "the failure box on the screen"));
    ASSERT_FALSE(box.isEmpty()) << "the program ended without showing its failure box";
    EXPECT_TRUE(WindowsNamed("Quorvel(Tandemyx)").isEmpty()) << "a main window";
    EXPECT_FALSE(QFile::exists(folder.file("corvix.dll"))) << "a new shared file in the program folder";
    QV_WAIT_FOR(program.state() != QProcess::Running || FocusedWindow() == box, "the keyboard focus in the box");
    ASSERT_TRUE(qvtest::Xdo({"key", "Return"}));
    QV_WAIT_FOR(program.state() == QProcess::NotRunning, "the program ended after the answer");
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_FALSE(QFile::exists(folder.file("corvix.dll")));
}

// Another workstation holds the shared file while the program starts: the start waits in a window
// of its own, not a box that ends it, and goes on by itself once the file is free; or the user
// ends the program there with 退出.
TEST(ProgramStart, AStartBesideAHeldSharedFileWaitsUntilItIsFreeOrTheUserQuits)
{
    qvtest::TempProgramFolder folder;
    EnsureDatabases();
    WriteDefaultConfig("config.ini");
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "退出" : "the file let go");
        auto holder = std::make_unique<qvtest::OtherConnection>(folder.file("corvix.dll"));
        ASSERT_EQ(holder->run("BEGIN EXCLUSIVE"), "");
        QProcess program;
        QString waiting;
        ASSERT_NO_FATAL_FAILURE(
            StartUntilWindowOf(program, folder.path(), &waiting, "the waiting window on the screen"));
        ASSERT_EQ(program.state(), QProcess::Running);
        const qint64 pid = program.processId();
        if (quit) {
            // The pointer on 退出 (btnQuit at 1900, 1170 twips, 1000 x 375, 15 twips a pixel).
            QProcess where;
            where.start("xdotool", {"getwindowgeometry", "--shell", waiting});
            ASSERT_TRUE(where.waitForFinished(qvtest::kProgramMs));
            int x = -1, y = -1;
            for (const QString& line : QString::fromUtf8(where.readAllStandardOutput()).split('\n')) {
                if (line.startsWith("X="))
                    x = line.mid(2).toInt();
                if (line.startsWith("Y="))
                    y = line.mid(2).toInt();
            }
            ASSERT_GE(x, 0);
            ASSERT_TRUE(qvtest::ClickAt(QPoint(x + (1900 + 500) / 15, y + (1170 + 187) / 15)));
            QV_WAIT_FOR(program.state() == QProcess::NotRunning, "the program ended by 退出");
            EXPECT_EQ(program.exitCode(), 0);
        } else {
            EXPECT_TRUE(WindowsNamed("Quorvel(Tandemyx)").isEmpty()) << "a main window on a held file";
            holder.reset();
            QString main;
            QV_WAIT_FOR(program.state() != QProcess::Running || !(main = WindowsNamed("Quorvel(Tandemyx)")).isEmpty(),
                        "the main window once the file is free");
            EXPECT_FALSE(main.isEmpty()) << "the program ended";
            EXPECT_TRUE(WindowsOf(pid, "Quorvel").isEmpty()) << "the waiting window stayed";
            program.kill();
            program.waitForFinished(qvtest::kProgramMs);
        }
    }
}

}  // namespace
