// The picture box of the knowledge windows: files decoded at the box's size, damaged files refused
// with the placeholder shown, the placeholder itself and the click.
#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "controls/image_box.h"

namespace {

// A 1 x 1 GIF (Qt reads GIF but does not write it).
const QByteArray kGif = QByteArray::fromHex(
    "47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");

class ImageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { box.resize(100, 100); }
    QString Picture(const QString& name, QSize size, const char* format)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(img.save(path, format));
        return path;
    }
    QString Raw(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    bool ShowsPlaceholder() const
    {
        return !box.showsLoadedPicture() && box.picture().cacheKey() == box.placeholder().cacheKey();
    }

    QTemporaryDir dir;
    AlphaImageBox box;
};

TEST_F(ImageBoxTest, FilesAreDecodedScaledToTheBox)
{
    const struct {
        QString path;
        QSize shown;
    } cases[] = {
        {Picture("wide.jpg", {400, 300}, "JPG"), {100, 75}},
        {Picture("tall.png", {200, 800}, "PNG"), {25, 100}},
        {Picture("small.bmp", {40, 20}, "BMP"), {100, 50}},
        {Raw("one.gif", kGif), {100, 100}},
        {Picture("named-wrong.gif", {300, 300}, "PNG"), {100, 100}},  // the content decides
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ASSERT_TRUE(box.LoadFile(c.path));
        EXPECT_TRUE(box.showsLoadedPicture());
        EXPECT_EQ(box.picture().size(), c.shown);
    }
    // Loaded before the window laid the box out: a resize decodes it again at the new size.
    ASSERT_TRUE(box.LoadFile(cases[0].path));
    box.resize(200, 240);
    box.grab();  // paints once
    EXPECT_EQ(box.picture().size(), QSize(200, 150));
}

TEST_F(ImageBoxTest, AnUnreadableFileShowsThePlaceholder)
{
    const QByteArray jpgStart = QByteArray::fromHex("ffd8ffe000104a464946");
    const QStringList bad{Raw("damaged.jpg", "this is not a picture"), Raw("empty.png", {}),
                          Raw("head-only.jpg", jpgStart), dir.filePath("missing.jpg")};
    for (const QString& path : bad) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(box.LoadFile(Picture("good.jpg", {50, 50}, "JPG")));
        EXPECT_FALSE(box.LoadFile(path));
        EXPECT_TRUE(ShowsPlaceholder());
    }
    EXPECT_FALSE(box.LoadBytes("junk"));
    EXPECT_TRUE(ShowsPlaceholder());
}

TEST_F(ImageBoxTest, BytesPlaceholderAndClick)
{
    QFile f(Picture("m.png", {60, 30}, "PNG"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(box.LoadBytes(f.readAll()));
    EXPECT_EQ(box.picture().size(), QSize(100, 50));

    // The placeholder: the drawn one until the window hands its own.
    EXPECT_FALSE(AlphaImageBox::DefaultPlaceholder().isNull());
    QPixmap own(16, 16);
    own.fill(Qt::yellow);
    box.SetPlaceholder(own);
    EXPECT_TRUE(box.showsLoadedPicture());  // setting it does not hide a loaded picture
    box.ShowPicture(QPixmap());
    EXPECT_TRUE(ShowsPlaceholder());
    EXPECT_EQ(box.picture().cacheKey(), own.cacheKey());

    QSignalSpy clicks(&box, &AlphaImageBox::clicked);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseClick(&box, Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_EQ(clicks.count(), 1);
}

}  // namespace
