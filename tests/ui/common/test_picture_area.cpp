// The picture area over a second store: the private items' pictures in the private database and
// the folder "ppic", with the extension after the last dot; a store's own limit and refusal text;
// a cached copy that does not hold the stored bytes is rewritten before it is shown.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "app/chosen_file_rules.h"
#include "app/globals.h"
#include "controls/image_box.h"
#include "data/database.h"
#include "test_images.h"
#include "test_services.h"
#include "test_support.h"
#include "ui/common/data_window.h"
#include "ui/common/picture_area.h"

namespace {

class PictureAreaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_MaxPicMB = 1;
        EnsureDatabases();
        item = InsertRowPersonal("personal", {{"name", "私人"}, {"extname", "png"}, {"pic", png}});
    }
    QString Write(const QString& name, const QByteArray& bytes) const
    {
        folder.write(name, bytes);
        return folder.file(name);
    }

    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    const QByteArray png = qvtest::ImageBytes("PNG", Qt::blue, {8, 6});
    qint64 item = 0;
};

TEST_F(PictureAreaTest, APrivateItemsPictureIsCachedInPpicAndViewed)
{
    DataWindow w(ts.services, QStringLiteral("frmPersonalEdit"));
    PictureArea area(&w, PersonalPictureStore(), PictureArea::Choice::Allowed);
    // A copy of the same length with other bytes (left by an older picture) is not shown.
    QByteArray other = png;
    other[other.size() / 2] = char(other[other.size() / 2] ^ 0x5A);
    const QString cached = Write(QStringLiteral("ppic/%1.png").arg(item), other);

    area.ShowStored(item, true, QStringLiteral(" png "));
    EXPECT_EQ(area.picture().cachedPath(), cached);
    EXPECT_EQ(folder.read(QStringLiteral("ppic/%1.png").arg(item)), png);
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("pic/%1.png").arg(item))));
    EXPECT_TRUE(area.imgPhoto()->showsLoadedPicture());

    area.ClearClick();
    EXPECT_FALSE(area.imgPhoto()->showsLoadedPicture());
    area.ViewClick();  // after "清除" the cached copy still opens
    EXPECT_EQ(ts.desktop.Calls("OpenDocument"), QStringList{"OpenDocument " + cached});
    EXPECT_FALSE(w.IsTopmost());
    EXPECT_TRUE(ts.messages.messages.isEmpty());

    // A desktop with no program for pictures: "查看" says so instead of doing nothing.
    ts.desktop.openDocumentResult = false;
    area.ViewClick();
    EXPECT_EQ(ts.messages.messages, QStringList{kNoPictureViewerMessage});
    EXPECT_EQ(kNoPictureViewerMessage, QStringLiteral("没有可以打开此图片的程序！"));
}

TEST_F(PictureAreaTest, AChoiceIsMeasuredByTheStoresLimitAndRefusedWithItsText)
{
    DataWindow w(ts.services, QStringLiteral("frmPersonalNew"));
    PictureStore store = PersonalPictureStore();
    store.limitMb = [] { return 0; };
    store.tooBigText = kFileTooBigText;
    PictureArea area(&w, store, PictureArea::Choice::Allowed);
    area.Reset();

    ts.filePicker.chosen = Write("big.photo.png", QByteArray(LargestBytesWithin(0) + 1, '\0'));
    area.PictureClick();
    EXPECT_EQ(ts.messages.messages, QStringList{QStringLiteral("文件不能大于0M！")});
    EXPECT_FALSE(area.picture().writesPicture());

    ts.messages.messages.clear();
    ts.filePicker.chosen = Write("cat.photo.png", png);
    area.PictureClick();
    EXPECT_TRUE(ts.messages.messages.isEmpty());
    EXPECT_EQ(ts.filePicker.filters, (QStringList{PictureChooserFilter(), PictureChooserFilter()}));
    EXPECT_EQ(area.picture().chosenPath(), ts.filePicker.chosen);
    EXPECT_TRUE(area.imgPhoto()->showsLoadedPicture());
    // The private items take the text after the last dot, the knowledge items the second piece.
    EXPECT_EQ(store.ChosenExtension(ts.filePicker.chosen), QString("png"));
    EXPECT_EQ(KnowledgePictureStore().ChosenExtension(ts.filePicker.chosen), QString("photo"));
}

// A file the box cannot show is not taken: no picture at all, or a few bytes declaring a picture
// far beyond the pixel budget. The message says so and the picture shown before stays.
TEST_F(PictureAreaTest, AChosenFileTheBoxCannotShowIsRefusedAndThePictureShownStays)
{
    DataWindow w(ts.services, QStringLiteral("frmPersonalEdit"));
    PictureArea area(&w, PersonalPictureStore(), PictureArea::Choice::Allowed);
    area.ShowStored(item, true, QStringLiteral("png"));
    ASSERT_TRUE(area.imgPhoto()->showsLoadedPicture());
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"text.png", QByteArray("no picture here")},
        {"bomb.png", qvtest::PngDeclaring({20000, 20000})},
        {"bomb.jpg", qvtest::JpegDeclaring({65000, 65000})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ts.messages.messages.clear();
        ts.filePicker.chosen = Write(QString::fromLatin1(c.name), c.bytes);
        area.PictureClick();
        EXPECT_EQ(ts.messages.messages, QStringList{kChosenPictureUnreadableMessage});
        EXPECT_FALSE(area.picture().writesPicture());
        EXPECT_TRUE(area.imgPhoto()->showsLoadedPicture()) << "the stored picture is still shown";
    }
}

TEST_F(PictureAreaTest, AViewOnlyAreaIgnoresAClickOnItsBox)
{
    DataWindow w(ts.services, QStringLiteral("frmPersonalView"));
    PictureArea area(&w, PersonalPictureStore(), PictureArea::Choice::None);
    ts.filePicker.chosen = Write("cat.png", png);
    emit area.imgPhoto()->clicked();
    EXPECT_TRUE(ts.filePicker.titles.isEmpty());
    EXPECT_FALSE(area.picture().writesPicture());
}

}  // namespace
