// frmToolsView on a real X display: a real click on "复制文件" leaves the tool's file on the
// clipboard as a file copy that another program reads (text/uri-list and
// x-special/gnome-copied-files), and nothing is typed anywhere.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QFile>
#include <QTest>
#include <QUrl>

#include "app/globals.h"
#include "chat/test_x11_standin.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "phrases_tools/frm_tools_view.h"
#include "platform/x11_desktop.h"
#include "test_services.h"
#include "test_support.h"
#include "test_wait.h"
#include "x11_tools.h"

namespace {

// The clipboard is checked twice: in this process through Qt, then from outside, since on X11 the
// owner of a selection hands its data over only on request.
TEST(X11ToolView, ARealClickOnCopyFileLeavesAFileCopyAnotherProgramReads)
{
    qvtest::TempProgramFolder folder;
    EnsureDatabases();
    QDir().mkpath(folder.file("soft tools"));
    // The space and the Chinese characters make the path differ from its URL form, so an unencoded
    // path on the clipboard would fail the comparison below.
    const QString file = folder.file("soft tools/安装 程序.sh");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
    }
    const qint64 category = InsertRowPersonal("toolstype", {{"name", "系统"}});
    const qint64 id = InsertRowPersonal("tools", {{"name", "安装"}, {"path", file}, {"typeid", category}});

    qv::X11Desktop desktop;
    ASSERT_TRUE(desktop.IsConnected());
    qvtest::TestServices ts;
    ts.services.desktop = &desktop;
    ts.dataHost.selection.g_PanelItemOpenFrom = OpenFrom::Own;
    // The window's constructor takes only the services, so the tool is named here, before Load:
    // row id 1 gives the key "L1".
    ts.dataHost.selection.txtLvToolid = "L" + QString::number(id);

    frmToolsView view(ts.services);
    view.Load();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, qvtest::kWaitMs));
    // Plain text replaces any earlier file copy, which would otherwise end the wait below before
    // the click had any effect.
    desktop.SetClipboardText(QStringLiteral("before"));
    const auto holdsFiles = [] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasUrls();
    };
    ASSERT_FALSE(holdsFiles());
    ASSERT_TRUE(qvtest::ClickAt(view.btnCopyFile()));
    // A message ends the wait too, so a refused copy need not run into the timeout.
    QV_WAIT_FOR(holdsFiles() || !ts.messages.messages.isEmpty(), "the click's file copy on the clipboard");

    const auto files = standin::ReadClipboardElsewhere({"text/uri-list", "x-special/gnome-copied-files"});
    ASSERT_TRUE(files.finished);
    const QByteArray url = QUrl::fromLocalFile(file).toEncoded();
    // Lines of text/uri-list end in CRLF, hence trimmed(); the GNOME form is compared exactly,
    // "copy", a newline and the URL with nothing after it.
    EXPECT_EQ(files.data.value("text/uri-list").trimmed(), url);
    EXPECT_EQ(files.data.value("x-special/gnome-copied-files"), "copy\n" + url);
    EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join('|').toStdString();
    EXPECT_TRUE(view.isVisible()) << "the window stays open";
    view.close();
}

}  // namespace
