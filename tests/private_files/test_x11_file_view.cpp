// frmFileView on a real X display: a real click on "复制文件" writes the stored document into the
// folder "file" and leaves that file on the clipboard as a file copy that another program reads
// (text/uri-list and x-special/gnome-copied-files); the file holds the stored bytes and the window
// stays open.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "app/globals.h"
#include "chat/test_x11_standin.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "platform/x11_desktop.h"
#include "private_files/frm_file_view.h"
#include "test_services.h"
#include "test_support.h"
#include "test_wait.h"
#include "x11_tools.h"

namespace {

TEST(X11FileView, ARealClickOnCopyFileLeavesTheStoredDocumentAsAFileCopyAnotherProgramReads)
{
    qvtest::TempProgramFolder folder;
    EnsureDatabases();
    QByteArray bytes;
    for (int i = 0; i < 3 * 256; ++i)
        bytes.append(char(i % 256));
    const qint64 category = InsertRowShared("filetype", {{"name", "报价"}});
    const qint64 id = InsertRowShared(
        "file", {{"name", "报价 单.2019"}, {"file", bytes}, {"extname", "xlsx"}, {"typeid", category}});

    qv::X11Desktop desktop;
    ASSERT_TRUE(desktop.IsConnected());
    qvtest::TestServices ts;
    ts.services.desktop = &desktop;
    ts.dataHost.selection.g_PanelItemOpenFrom = OpenFrom::Own;
    ts.dataHost.selection.txtLvFileid = "F" + QString::number(id);

    frmFileView view(ts.services);
    view.Load();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, qvtest::kWaitMs));
    desktop.SetClipboardText(QStringLiteral("before"));
    const auto holdsFiles = [] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasUrls();
    };
    ASSERT_FALSE(holdsFiles());
    ASSERT_TRUE(qvtest::ClickAt(view.btnCopyFile()));
    QV_WAIT_FOR(holdsFiles() || !ts.messages.messages.isEmpty(), "the click's file copy on the clipboard");

    const QString copy = folder.file("file/报价 单.xlsx");
    const auto files = standin::ReadClipboardElsewhere({"text/uri-list", "x-special/gnome-copied-files"});
    ASSERT_TRUE(files.finished);
    const QByteArray url = QUrl::fromLocalFile(copy).toEncoded();
    EXPECT_EQ(files.data.value("text/uri-list").trimmed(), url);
    EXPECT_EQ(files.data.value("x-special/gnome-copied-files"), "copy\n" + url);
    EXPECT_EQ(folder.read("file/报价 单.xlsx"), bytes);
    EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join('|').toStdString();
    EXPECT_TRUE(view.isVisible()) << "the window stays open";
    view.close();
}

}  // namespace
