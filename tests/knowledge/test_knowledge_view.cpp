// frmKnowledgeView on a fixture database with real picture files, the recording desktop and
// recorded message boxes: the item by both key sources, its cached picture, the copy buttons,
// "查看", a damaged picture file and a row that is gone.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTest>

#include "app/globals.h"
#include "controls/image_box.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "knowledge/frm_knowledge_view.h"
#include "knowledge/knowledge_fields.h"
#include "knowledge/knowledge_fixture.h"
#include "test_services.h"
#include "test_support.h"
#include "ui/common/limited_edit.h"
#include "ui/common/picture_area.h"

namespace {

// Drives the knowledge view window through a fixed world: SetUp fills the shared database with a
// jpg item, a png item, one without picture and one whose picture bytes are no image. Select then
// plays the main window by writing the item's key into the shared selection, and Open builds and
// loads a window from it, so the selection has to be set before Open. What the window does outside
// itself is read back from the recorders in ts: messages, desktop calls, clipboard and the
// sub-window flag. Those recorders live for the whole test, so a test that opens several windows
// or looks at one click clears them first.
class KnowledgeViewTest : public KnowledgeDbTest {
protected:
    void SetUp() override
    {
        ts.run.subWindowOpen = false;
        KnowledgeDbTest::SetUp();
        // The rows go in from the outside inwards: the goods row needs the id of its type, and
        // each knowledge row needs both ids.
        big = InsertRowShared("type", {{"name", "数码"}, {"itemid", 2}});
        small = InsertRowShared("goods", {{"name", "相机"}, {"typeid", big}});
        // The spaces around title and description are deliberate: the tests expect "快门" and
        // "按一半对焦", so they also prove that the window trims what it shows and copies.
        jpgItem = InsertRowShared("knowledge", {{"name", "  快门  "},
                                                {"description", "  按一半对焦  "},
                                                {"typeid", big},
                                                {"goodsid", small},
                                                {"extname", "jpg"},
                                                {"pic", jpg}});
        pngItem = InsertRowShared("knowledge", {{"name", "镜头"},
                                                {"description", "定焦"},
                                                {"typeid", big},
                                                {"goodsid", small},
                                                {"extname", "png"},
                                                {"pic", png}});
        plainItem = InsertRowShared("knowledge", {{"name", "It's plain"}, {"typeid", big}, {"goodsid", small}});
        // The row has a picture and a jpg extension, but the bytes cannot be decoded, which
        // separates "has a picture" from "can show it".
        damagedItem = InsertRowShared("knowledge", {{"name", "坏图"},
                                                    {"typeid", big},
                                                    {"goodsid", small},
                                                    {"extname", "jpg"},
                                                    {"pic", QByteArray("no picture here")}});
        main.setObjectName("frmMain");
        chkTop = new QCheckBox(&main);
        chkTop->setObjectName("chkTop");
        main.setGeometry(500, 20, 250, 400);
        ts.dataHost.main = &main;
        // Default selection for tests that make none of their own: key "K" plus the id, taken from
        // the tree.
        Select(OpenFrom::Own, "K", jpgItem);
    }
    // Runs after the test body has returned, when the windows it held in local pointers are
    // already destroyed; a shared connection still open at this point fails the test.
    void TearDown() override { EXPECT_FALSE(IsDatabaseOpen(DbKind::Shared)); }

    // The main window's selection names the item: from the tree its txtKey, from lvQuery its txtLvid.
    void Select(OpenFrom source, const QString& letter, qint64 id)
    {
        // Only the key belonging to the source is written and the other keeps its old value. After
        // SetUp, txtKey therefore still names jpgItem when a test selects another item through
        // txtLvid.
        BrowseSelection& sel = ts.dataHost.selection;
        sel.g_TreeItemOpenFrom = source;
        (source == OpenFrom::Own ? sel.txtKey : sel.txtLvid) = letter + QString::number(id);
    }
    // The caller owns the window. Closing it does not destroy it, so its state can still be asked
    // for after close() or after a copy button has closed it.
    std::unique_ptr<frmKnowledgeView> Open()
    {
        auto w = std::make_unique<frmKnowledgeView>(ts.services);
        w->Load();
        return w;
    }
    static QString Caption(const frmKnowledgeView& w) { return w.fields().txtCaption()->text(); }
    static QString Description(const frmKnowledgeView& w) { return w.fields().txtDescribe()->toPlainText(); }

    qvtest::TestServices ts;
    QWidget main;
    QCheckBox* chkTop = nullptr;
    qint64 big = 0, small = 0, jpgItem = 0, pngItem = 0, plainItem = 0, damagedItem = 0;
};

TEST_F(KnowledgeViewTest, ShowsTheItemOfEitherSourceAndCachesItsPicture)
{
    struct Case {
        OpenFrom source;
        const char* letter;
    };
    // The letter in front of the id varies while the id stays the same: K and C both come through
    // txtKey, W through txtLvid, and all three must lead to the same item.
    for (const Case& c : {Case{OpenFrom::Own, "K"}, Case{OpenFrom::Own, "C"}, Case{OpenFrom::Query, "W"}}) {
        SCOPED_TRACE(std::to_string(int(c.source)) + " " + c.letter);
        // Without this, the second and third rounds would find the file left by the first, and the
        // check that loading writes it would prove nothing.
        QFile::remove(CachePath(jpgItem, "jpg"));
        // Empties both keys, so the Query round cannot succeed by way of the txtKey left from the
        // round before.
        ts.dataHost.selection = {};
        Select(c.source, c.letter, jpgItem);
        auto w = Open();
        EXPECT_EQ(Caption(*w), "快门");
        EXPECT_EQ(Description(*w), "按一半对焦");
        EXPECT_EQ(w->fields().cbGoodsType()->currentText(), "数码");
        EXPECT_EQ(w->fields().cbGoods()->currentText(), "相机");
        EXPECT_FALSE(w->fields().cbGoodsType()->isEnabled());
        EXPECT_FALSE(w->fields().cbGoods()->isEnabled());
        EXPECT_EQ(w->PicPath(), CachePath(jpgItem, "jpg"));
        EXPECT_EQ(folder.read("pic/" + QString::number(jpgItem) + ".jpg"), jpg) << "the cache file is written at load";
        EXPECT_TRUE(w->pictureArea().imgPhoto()->showsLoadedPicture());
        EXPECT_FALSE(w->fields().btnCopyPic()->isHidden());
        EXPECT_TRUE(ts.messages.messages.isEmpty());
        EXPECT_TRUE(ts.run.subWindowOpen);
        w->close();
        // Closing forgets the picture path and gives the sub-window flag back, though the object
        // itself still exists.
        EXPECT_TRUE(w->PicPath().isEmpty());
        EXPECT_FALSE(ts.run.subWindowOpen);
    }

    // A cache file of the same length with other bytes (another workstation's picture) is not
    // shown: the stored picture is written over it.
    const QByteArray other = ImageBytes("JPG", Qt::green);
    // Equal length is the point of this case: a comparison of sizes alone would take the green
    // picture for the stored one, so only a comparison of the bytes can notice it.
    ASSERT_EQ(other.size(), jpg.size());
    folder.write("pic/" + QString::number(jpgItem) + ".jpg", other);
    // The selection is still that of the last round, so this window shows jpgItem through txtLvid.
    auto w = Open();
    EXPECT_EQ(folder.read("pic/" + QString::number(jpgItem) + ".jpg"), jpg);
    EXPECT_TRUE(w->pictureArea().imgPhoto()->showsLoadedPicture());
}

TEST_F(KnowledgeViewTest, AnItemWithoutPictureHasNoCopyPictureAndViewOnlyDropsTopmost)
{
    // Set before Open, because the window is expected to be topmost as soon as it has loaded.
    chkTop->setChecked(true);
    Select(OpenFrom::Query, "W", plainItem);
    auto w = Open();
    EXPECT_EQ(Caption(*w), "It's plain");
    EXPECT_EQ(Description(*w), "") << "a Null description shows empty";
    EXPECT_TRUE(w->fields().btnCopyPic()->isHidden());
    EXPECT_FALSE(w->pictureArea().imgPhoto()->showsLoadedPicture());
    EXPECT_TRUE(w->IsTopmost());

    // Drops whatever loading has logged, so that the calls found below come from the click.
    ts.desktop.log.clear();
    QTest::mouseClick(w->fields().lblView(), Qt::LeftButton);
    EXPECT_TRUE(ts.desktop.Calls("OpenDocument").isEmpty());
    // Comparing with a list of one entry also fixes the number of calls; the trailing 0 is the
    // state after topmost is dropped.
    EXPECT_EQ(ts.desktop.Calls("SetWindowAbove"), QStringList{QString("SetWindowAbove %1 0").arg(w->winId())});
    EXPECT_FALSE(w->IsTopmost());
    EXPECT_TRUE(w->isVisible()) << "dropping topmost leaves the window where it is";

    // The description is empty: its button does nothing; title and description give the title
    // and a line break.
    emit w->fields().btnCopyDescribe()->Click();
    EXPECT_TRUE(ts.messages.messages.isEmpty());
    EXPECT_EQ(ts.desktop.clipboardKind, "");
    EXPECT_TRUE(w->IsLoaded());
    emit w->fields().btnCopyCaptionDescribe()->Click();
    EXPECT_EQ(ts.desktop.clipboardKind, "text");
    // The line break stays although nothing follows it: title, "\r\n", then the empty description.
    EXPECT_EQ(ts.desktop.clipboardText, "It's plain\r\n");
    EXPECT_EQ(ts.messages.messages, QStringList{"复制标题和描述复制成功!"});
    EXPECT_FALSE(w->IsLoaded()) << "a copy closes the window";
}

TEST_F(KnowledgeViewTest, ViewOpensTheCachedFileThenDropsTopmost)
{
    auto w = Open();
    ts.desktop.log.clear();
    w->pictureArea().ViewClick();
    EXPECT_EQ(ts.desktop.Calls("OpenDocument"), QStringList{"OpenDocument " + CachePath(jpgItem, "jpg")});
    EXPECT_EQ(ts.desktop.Calls("SetWindowAbove"), QStringList{QString("SetWindowAbove %1 0").arg(w->winId())});
    // Viewing leaves the window loaded, unlike a successful copy, which closes it.
    EXPECT_TRUE(w->IsLoaded());
}

TEST_F(KnowledgeViewTest, CopyButtonsPutTheirFieldOnTheClipboardAndClose)
{
    struct Case {
        // A pointer to the accessor and not to a button, since each round opens a new window with
        // buttons of its own.
        XPCmdButton* (KnowledgeFields::*button)() const;
        const char* kind;
        QString text;
        const char* message;
    };
    const Case cases[] = {
        {&KnowledgeFields::btnCopyCaption, "text", "快门", "标题复制成功!"},
        {&KnowledgeFields::btnCopyDescribe, "text", "按一半对焦", "描述复制成功!"},
        {&KnowledgeFields::btnCopyCaptionDescribe, "text", "快门\r\n按一半对焦", "复制标题和描述复制成功!"},
        {&KnowledgeFields::btnCopyPic, "image", "", "图片复制成功!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Message list and clipboard kind outlive the window; a leftover "text" would let the next
        // text round pass without any copy, and an old message would make the list one too long.
        ts.messages.messages.clear();
        ts.desktop.clipboardKind.clear();
        auto w = Open();
        // The parentheses around the member access are required, because a call binds tighter than
        // the .* operator. The signal is emitted directly, without a mouse event.
        emit(w->fields().*c.button)()->Click();
        EXPECT_EQ(ts.desktop.clipboardKind, c.kind);
        if (QString(c.kind) == "text") {
            EXPECT_EQ(ts.desktop.clipboardText, c.text);
        } else {
            // The jpg item goes onto the clipboard as decoded pixels, 8 by 6, with no file beside
            // it.
            EXPECT_EQ(ts.desktop.clipboardImage.size(), QSize(8, 6)) << "the picture, not a file";
            EXPECT_TRUE(ts.desktop.clipboardFiles.isEmpty());
        }
        EXPECT_EQ(ts.messages.messages, QStringList{QString::fromUtf8(c.message)});
        EXPECT_FALSE(w->IsLoaded());
    }
}

TEST_F(KnowledgeViewTest, APngPictureIsCopiedAsTheCachedFile)
{
    Select(OpenFrom::Own, "K", pngItem);
    auto w = Open();
    emit w->fields().btnCopyPic()->Click();
    // Unlike the jpg item, a png is handed over as a file, so its cached copy has to be named
    // exactly by id and extension.
    EXPECT_EQ(ts.desktop.clipboardKind, "files");
    EXPECT_EQ(ts.desktop.clipboardFiles, QStringList{CachePath(pngItem, "png")});
    EXPECT_EQ(ts.messages.messages, QStringList{"图片复制成功!"});
    EXPECT_FALSE(w->IsLoaded());
}

TEST_F(KnowledgeViewTest, ADamagedPictureFileGivesAMessageAndNothingOnTheClipboard)
{
    Select(OpenFrom::Own, "K", damagedItem);
    auto w = Open();
    EXPECT_FALSE(w->pictureArea().imgPhoto()->showsLoadedPicture()) << "the placeholder instead";
    // The button is offered because the row holds a picture, even though the placeholder is
    // showing; the failure appears only on the click. ASSERT stops here, as the rest depends on
    // that button.
    ASSERT_FALSE(w->fields().btnCopyPic()->isHidden());
    emit w->fields().btnCopyPic()->Click();
    EXPECT_EQ(ts.desktop.clipboardKind, "");
    EXPECT_EQ(ts.messages.messages, QStringList{kKnowledgeViewPictureUnreadableMessage});
    EXPECT_TRUE(w->IsLoaded()) << "the window stays open";
}

TEST_F(KnowledgeViewTest, ARowThatIsGoneLeavesTheWindowEmptyAfterTheErrorMessage)
{
    // Deleted before the window opens, while the selection still names the row, as when somebody
    // else removes an item that is still listed.
    ExecuteSharedSql("delete from knowledge where id=?", {jpgItem});
    auto w = Open();
    ASSERT_EQ(ts.messages.messages.size(), 1);
    // Only the fixed beginning is compared; what follows it depends on the error.
    EXPECT_TRUE(ts.messages.messages.first().startsWith("错误号为：")) << ts.messages.messages.first().toStdString();
    EXPECT_EQ(Caption(*w), "");
    EXPECT_EQ(Description(*w), "");
    EXPECT_EQ(w->fields().cbGoodsType()->currentIndex(), 0);
    EXPECT_TRUE(w->fields().btnCopyPic()->isHidden());
    // The failed read does not abort loading: the window stays open and still counts as the open
    // sub-window.
    EXPECT_TRUE(w->IsLoaded());
    EXPECT_TRUE(ts.run.subWindowOpen);

    // An empty key: an empty window without a message.
    ts.messages.messages.clear();
    // The source is still the tree, so clearing txtKey alone leaves the window without an item. An
    // empty key is no error, whereas a key whose row is missing is reported.
    ts.dataHost.selection.txtKey.clear();
    auto empty = Open();
    EXPECT_TRUE(ts.messages.messages.isEmpty());
    EXPECT_EQ(Caption(*empty), "");
    EXPECT_TRUE(empty->fields().btnCopyPic()->isHidden());
}

}  // namespace
