// The sign-in at the program's start, as a user meets it on a real X display with openbox: the
// program itself is started again and again in a folder whose database holds accounts, and each
// time the user-name drop-down opened with the real pointer must open under its box, and the box of
// a wrong password over the dialog, wherever the window manager put the dialog. The program's
// idea of where its dialog stands decides where those pop-ups go: a start on which it never learns
// the dialog's real place shows them at the screen's corner.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRect>
#include <QRegularExpression>

#include "app/globals.h"
#include "data/database.h"
#include "settings/user_accounts.h"
#include "test_support.h"
#include "test_wait.h"
#include "x11_tools.h"

#ifndef QV_QUORVEL_EXE
#error "QV_QUORVEL_EXE names the program under test"
#endif

namespace {

using qvtest::N;
using qvtest::Xdo;

QString XdoOutput(const QStringList& args)
{
    QProcess p;
    p.start("xdotool", args);
    p.waitForFinished(qvtest::kProgramMs);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The visible windows of a process (all of them, or those with this exact title), by id.
QStringList WindowsOf(qint64 pid, const QString& name = {})
{
    QStringList args{"search", "--all", "--onlyvisible", "--pid", N(int(pid))};
    args << "--name" << (name.isEmpty() ? QString(".*") : "^" + QRegularExpression::escape(name) + "$");
    return XdoOutput(args).split('\n', Qt::SkipEmptyParts);
}

// A window's place on the screen as the X server has it (its own area, without a frame): empty
// when it cannot be read.
QRect ScreenRect(const QString& id)
{
    const QString out = XdoOutput({"getwindowgeometry", "--shell", id});
    int x = 0, y = 0, w = 0, h = 0, found = 0;
    for (const QString& line : out.split('\n')) {
        const QStringList kv = line.split('=');
        if (kv.size() != 2)
            continue;
        const int v = kv[1].toInt();
        if (kv[0] == "X")
            x = v, ++found;
        else if (kv[0] == "Y")
            y = v, ++found;
        else if (kv[0] == "WIDTH")
            w = v, ++found;
        else if (kv[0] == "HEIGHT")
            h = v, ++found;
    }
    return found == 4 ? QRect(x, y, w, h) : QRect();
}

// The one visible window of the process that is none of `known`, "" while there is none or more.
QString NewWindow(qint64 pid, const QStringList& known)
{
    QStringList fresh;
    for (const QString& id : WindowsOf(pid))
        if (!known.contains(id))
            fresh << id;
    return fresh.size() == 1 ? fresh[0] : QString();
}

// Twips to pixels as the dialog lays out its controls (15 twips a pixel).
QRect Px(int left, int top, int width, int height)
{
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

class SignInStartX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureDatabases();
        g_UserGrade = 1;
        ASSERT_EQ(AddUserAccount("管理员", "admin", true, true), AccountResult::Done);
        ASSERT_EQ(AddUserAccount("客服小王", "kf", false, false), AccountResult::Done);
    }
    qvtest::TempProgramFolder folder;
};

TEST_F(SignInStartX11, ThePopUpsOpenAtTheDialogStartAfterStart)
{
    // Where the dialog has its name box and its password box (twips).
    const QRect nameBox = Px(960, 480, 2250, 330);
    const QRect passwordBox = Px(960, 930, 2250, 330);
    for (int start = 1; start <= 20; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QV_QUORVEL_EXE, {"--folder", folder.path()});
        ASSERT_TRUE(program.waitForStarted(qvtest::kProgramMs));
        struct Ender {
            QProcess& p;
            ~Ender()
            {
                p.kill();
                p.waitForFinished(qvtest::kProgramMs);
            }
        } ender{program};
        const qint64 pid = program.processId();

        QStringList dialogs;
        QV_WAIT_FOR(program.state() != QProcess::Running || (dialogs = WindowsOf(pid, "用户登录")).size() == 1,
                    "the sign-in dialog on the screen");
        ASSERT_EQ(program.state(), QProcess::Running);
        const QString dialog = dialogs[0];
        QRect at;
        QV_WAIT_FOR(!(at = ScreenRect(dialog)).isEmpty(), "the dialog's place");

        // The drop-down, opened by a click on the name box where the screen shows it.
        const QRect name = nameBox.translated(at.topLeft());
        ASSERT_TRUE(qvtest::ClickAt(name.center()));
        QString popup;
        QV_WAIT_FOR(!(popup = NewWindow(pid, {dialog})).isEmpty(), "the user-name drop-down");
        QRect list;
        QV_WAIT_FOR(!(list = ScreenRect(popup)).isEmpty(), "the drop-down's place");
        EXPECT_LE(std::abs(list.left() - name.left()), 4) << "drop-down at " << list.x() << "," << list.y()
                                                          << ", name box at " << name.x() << "," << name.y();
        EXPECT_TRUE(list.top() <= name.bottom() + 4 && list.bottom() >= name.top())
            << "drop-down at " << list.x() << "," << list.y() << ", name box at " << name.x() << "," << name.y();
        ASSERT_TRUE(Xdo({"key", "Escape"}));
        QV_WAIT_FOR(WindowsOf(pid).size() == 1, "the drop-down closed");

        // A wrong password: the box stands over the dialog, its middle on it.
        ASSERT_TRUE(qvtest::ClickAt(passwordBox.translated(at.topLeft()).center()));
        ASSERT_TRUE(Xdo({"type", "--delay", "20", "wrong"}));
        ASSERT_TRUE(Xdo({"key", "Return"}));
        QString box;
        QV_WAIT_FOR(!(box = NewWindow(pid, {dialog})).isEmpty(), "the box of a wrong password");
        QRect shown;
        QV_WAIT_FOR(!(shown = ScreenRect(box)).isEmpty(), "the box's place");
        EXPECT_TRUE(at.contains(shown.center()))
            << "box at " << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height()
            << ", dialog at " << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
        if (HasFailure())
            return;
    }
}

}  // namespace
