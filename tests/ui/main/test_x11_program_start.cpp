// The program itself, started as the README starts it, in a fresh program folder: it writes
// config.ini and both databases and shows the main window.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "test_support.h"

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
    QElapsedTimer clock;
    clock.start();
    while (window.isEmpty() && clock.elapsed() < 20000 && program.state() == QProcess::Running) {
        QTest::qWait(200);
        window = WindowsNamed("Quorvel(Tandemyx)");
    }
    EXPECT_FALSE(window.isEmpty()) << "no main window";
    for (const char* file : {"config.ini", "corvix.dll", "personal.dll"})
        EXPECT_TRUE(QFile::exists(folder.filePath(file))) << file;
    QFile ini(folder.filePath("config.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().startsWith("[Set]\r\n"));

    // What the user sees: the whole screen, with the program's main window at the right.
    QTest::qWait(500);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(qvtest::ShotDir() + "/program_start_screen.png");

    program.kill();
    program.waitForFinished(5000);
}

} // namespace
