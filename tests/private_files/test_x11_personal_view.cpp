// frmPersonalView on a real X display: a real click on "复制图片" puts the item's picture (a PNG)
// on the clipboard as a picture that another program reads back pixel for pixel.
#include <gtest/gtest.h>

#include <QColor>
#include <QTest>

#include "app/globals.h"
#include "chat/test_x11_standin.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "platform/x11_desktop.h"
#include "private_files/frm_personal_view.h"
#include "test_images.h"
#include "test_services.h"
#include "test_support.h"
#include "test_wait.h"
#include "x11_tools.h"

namespace {

// The picture goes in as a database row and comes out through the clipboard: the row is stored
// first, the window loads it by the id in the shared selection, and the pixels are compared only
// after the click's message has arrived.
TEST(X11PersonalView, ARealClickOnCopyPictureLeavesThePictureForAnotherProgram)
{
    qvtest::TempProgramFolder folder;
    EnsureDatabases();
    const QColor colour(10, 200, 30);
    const qint64 category = InsertRowPersonal("personaltype", {{"name", "图片"}});
    // PNG is lossless, so the colour can be compared exactly; unequal sides would show width and
    // height swapped.
    const qint64 id = InsertRowPersonal("personal", {{"name", "截图"}, {"description", "d"}, {"typeid", category},
                                                     {"pic", qvtest::ImageBytes("PNG", colour, {9, 7})},
                                                     {"extname", "png"}});

    qv::X11Desktop desktop;
    ASSERT_TRUE(desktop.IsConnected());
    qvtest::TestServices ts;
    ts.services.desktop = &desktop;
    ts.dataHost.selection.g_PanelItemOpenFrom = OpenFrom::Own;
    // The row id follows a "P", so row 1 is selected as "P1".
    ts.dataHost.selection.txtPersonalId = "P" + QString::number(id);

    frmPersonalView view(ts.services);
    view.Load();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, qvtest::kWaitMs));
    // Text put there first means a picture found later cannot be left over from before the click.
    desktop.SetClipboardText(QStringLiteral("before"));
    ASSERT_TRUE(qvtest::ClickAt(view.fields().btnCopyPic()));
    QV_WAIT_FOR(!ts.messages.messages.isEmpty(), "the copy's message");
    EXPECT_EQ(ts.messages.messages, QStringList{"图片复制成功!"});
    EXPECT_FALSE(view.isVisible());

    const auto read = standin::ReadClipboardElsewhere({});
    ASSERT_TRUE(read.finished);
    EXPECT_TRUE(read.formats.contains("image/png")) << read.formats.join(',').toStdString();
    EXPECT_FALSE(read.formats.contains("text/uri-list")) << "a picture, not a file copy";
    // Width, height, then the opaque colour as hex ARGB: "9 7 ff0ac81e" for 10, 200, 30.
    EXPECT_EQ(read.pixel, QString("9 7 ") + QString::number(colour.rgb(), 16));
}

}  // namespace
