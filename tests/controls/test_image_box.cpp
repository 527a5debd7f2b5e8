// The picture box of the knowledge windows: pictures fitted to the box, damaged files, pictures
// that declare too many pixels and files that are no regular files refused with the placeholder
// shown, one decode per load, the placeholder itself and the click.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "controls/image_box.h"
#include "test_fifo.h"
#include "test_images.h"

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
    // Loaded before the window laid the box out: a resize fits it to the new size.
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

TEST_F(ImageBoxTest, PicturesThatCannotBeShownSafelyAreRefusedBeforeDecoding)
{
    const QString fifo = dir.filePath("x.jpg");
    ASSERT_TRUE(qvtest::MakeFifo(fifo));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
    // A few hundred bytes declaring 400 megapixels; a few kilobytes declaring 4.2 gigapixels
    // (decoded, even scaled down by 8, that one takes a quarter of a gigabyte).
    const QByteArray pngBomb = qvtest::PngDeclaring({20000, 20000});
    const QByteArray jpegBomb = qvtest::JpegDeclaring({65000, 65000});
    ASSERT_LT(pngBomb.size(), 4096);
    ASSERT_LT(jpegBomb.size(), 4096);
    const struct {
        QString name;
        QString path;
        QByteArray bytes;  // LoadBytes as well when not empty
    } cases[] = {
        {"png bomb", Raw("bomb.png", pngBomb), pngBomb},
        {"jpeg bomb", Raw("bomb.jpg", jpegBomb), jpegBomb},
        {"fifo", fifo, {}},
        {"folder", dir.filePath("folder.png"), {}},
        {"device", "/dev/zero", {}},
    };
    const QString good = Picture("good.png", {50, 50}, "PNG");
    // The box leaves Qt's process-wide allocation limit at its default of 128 MB: it is the
    // limit of every other decode of the program.
    ASSERT_TRUE(box.LoadFile(good));
    box.grab();
    EXPECT_EQ(QImageReader::allocationLimit(), 128);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_TRUE(box.LoadFile(good));
        qvtest::FifoWatchdog watchdog(fifo);
        EXPECT_FALSE(box.LoadFile(c.path));
        watchdog.Done();
        ASSERT_FALSE(watchdog.hadToUnblock()) << "the box blocked on the FIFO";
        EXPECT_TRUE(ShowsPlaceholder());
        if (!c.bytes.isEmpty()) {
            ASSERT_TRUE(box.LoadFile(good));
            EXPECT_FALSE(box.LoadBytes(c.bytes));
            EXPECT_TRUE(ShowsPlaceholder());
        }
    }
}

TEST_F(ImageBoxTest, APictureIsDecodedOnceAndResizedFromMemory)
{
    const QString path = Picture("once.png", {400, 200}, "PNG");
    ASSERT_TRUE(box.LoadFile(path));
    // The file changes and then goes (a cached copy rewritten, then deleted after a save): the box
    // keeps showing what it loaded, at every size.
    QImage other(400, 200, QImage::Format_RGB32);
    other.fill(Qt::magenta);
    ASSERT_TRUE(other.save(path, "PNG"));
    for (const QSize size : {QSize(300, 300), QSize(60, 90)}) {
        box.resize(size);
        const QImage shown = box.grab().toImage();
        const QSize fitted = QSize(400, 200).scaled(size, Qt::KeepAspectRatio);
        EXPECT_EQ(box.picture().size(), fitted);
        EXPECT_EQ(shown.pixelColor(size.width() / 2, size.height() / 2), QColor(Qt::darkCyan));
        ASSERT_TRUE(QFile::remove(path) || !QFile::exists(path));
    }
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
