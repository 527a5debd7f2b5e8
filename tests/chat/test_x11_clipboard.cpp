// What the clipboard offers to another program: text, a picture, a file copy.
#include <gtest/gtest.h>

#include <QColor>
#include <QTemporaryDir>

#include "platform/x11_desktop.h"
#include "test_x11_standin.h"

namespace {

// Sets text, an image and a file list on one desktop object in turn, reading each back by format
// name before the next is set.
TEST(X11Clipboard, AnotherProgramReadsTextPictureAndFileCopy)
{
    qv::X11Desktop desktop;
    ASSERT_TRUE(desktop.IsConnected());

    desktop.SetClipboardText(QStringLiteral("快递单号 123 😀"));
    auto text = standin::ReadClipboardElsewhere({"text/plain"});
    ASSERT_TRUE(text.finished);
    EXPECT_EQ(QString::fromUtf8(text.data.value("text/plain")), QStringLiteral("快递单号 123 😀"));

    QImage picture(6, 4, QImage::Format_ARGB32);
    picture.fill(QColor(200, 30, 40));
    desktop.SetClipboardImage(picture);
    auto image = standin::ReadClipboardElsewhere({});
    ASSERT_TRUE(image.finished);
    EXPECT_TRUE(image.formats.contains("image/png")) << image.formats.join(',').toStdString();
    // Width, height, then the colour as alpha, red, green, blue in hex: 200, 30, 40 gives c8, 1e,
    // 28 after an opaque ff.
    EXPECT_EQ(image.pixel, "6 4 ffc81e28");

    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/报价 单.xlsx");
    desktop.SetClipboardFiles({file});
    auto files = standin::ReadClipboardElsewhere({"text/uri-list", "x-special/gnome-copied-files"});
    ASSERT_TRUE(files.finished);
    const QByteArray url = QUrl::fromLocalFile(file).toEncoded();
    // Makes sure the space in the name really exercises percent-encoding.
    EXPECT_TRUE(url.contains("%20"));
    // Trimmed because text/uri-list ends each line with a line break.
    EXPECT_EQ(files.data.value("text/uri-list").trimmed(), url);
    // Compared untrimmed, so a trailing newline after the URL would fail.
    EXPECT_EQ(files.data.value("x-special/gnome-copied-files"), "copy\n" + url);
}

}  // namespace
