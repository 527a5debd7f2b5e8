// The program itself, started as the README starts it, in a fresh program folder: it writes
// config.ini and both databases and shows the main window.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "test_support.h"
#include "test_wait.h"

#ifndef QV_QUORVEL_EXE
#error "QV_QUORVEL_EXE names the program under test"
#endif

namespace {

QString WindowsNamed(const QString& name)
{
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--name", "^" + QRegularExpression::escape(name) + "$"});
    search.waitForFinished(5000);
    return QString::fromUtf8(search.readAllStandardOutput()).trimmed();
}

TEST(ProgramStart, FreshProgramFolderGetsItsFilesAndTheMainWindow)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The folder holds nothing, not even the pinyin table: the one next to the program serves.

    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QV_QUORVEL_EXE, {"--folder", folder.path()});
    ASSERT_TRUE(program.waitForStarted(10000));

    QString window;
    // Each look runs xdotool, which takes a moment of its own: the wait polls, it does not nap.
    QV_WAIT_FOR(program.state() != QProcess::Running || !(window = WindowsNamed("Quorvel(Tandemyx)")).isEmpty(),
                "the main window on the screen");
    ASSERT_EQ(program.state(), QProcess::Running) << "the program ended";
    EXPECT_FALSE(window.isEmpty()) << "no main window";
    for (const char* file : {"config.ini", "corvix.dll", "personal.dll"})
        EXPECT_TRUE(QFile::exists(folder.filePath(file))) << file;
    QFile ini(folder.filePath("config.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().startsWith("[Set]\r\n"));

    // What the user sees: the whole screen, with the program's main window at the right; a
    // picture only when asked for.
    if (qEnvironmentVariableIsSet("QV_SHOT_DIR")) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            EXPECT_TRUE(screen->grabWindow(0).save(qvtest::ShotDir() + "/program_start_screen.png"));
        }
    }

    program.kill();
    program.waitForFinished(5000);
}

}  // namespace
