// The knowledge New and Edit windows on a fixture database with real picture files, the recording
// desktop, recorded message boxes, a fake file chooser and plain-list main views: preselection
// from the tree node, the checks and their order, adding twice, the settings after an add,
// pictures (chosen, refused by size at choice and at save, kept, replaced, removed, viewed), the
// cached copy, a row gone at load or before the save, the mirroring into tree and lists, and the
// edit window opened from the quick-search bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QSqlRecord>
#include <QTimer>
#include <functional>

#include "app/globals.h"
#include "app/twips.h"
#include "controls/image_box.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "knowledge/frm_knowledge_edit.h"
#include "knowledge/frm_knowledge_new.h"
#include "knowledge/knowledge_fixture.h"
#include "other_connection.h"
#include "test_services.h"
#include "test_support.h"
#include "ui/browse/fake_views.h"
#include "ui/common/data_window_openers.h"
#include "ui/common/limited_edit.h"

namespace {

// Finds a row by its key and flattens it to "icon title description", as in "8 Apple fruit". The
// two-argument arg() fills title and description in one pass, so a "%3" inside a title would stay
// as it is. An empty description leaves no blank at the end, because the line is trimmed.
QString RowLine(const FakeList& list, const QString& key)
{
    for (const auto& r : list.rows)
        if (r.key == key)
            return QStringLiteral("%1 %2 %3").arg(r.icon).arg(r.title, r.description).trimmed();
    // A missing row gives a text of its own, so a failed comparison shows that the key was absent
    // rather than that the row had other texts.
    return QStringLiteral("(none)");
}

// Two big categories of knowledge, three small ones; item "Apple" with a jpg picture, common, and
// item "Plain" without one. The tree, the main query list and the bar's list show both items.
class KnowledgeWindowsTest : public KnowledgeDbTest {
protected:
    // Sets the globals and settings, lets the base class do its own setup, then inserts the rows,
    // and last builds the views from the new ids. That last order matters: the keys of nodes and
    // list rows contain ids that exist only after the inserts.
    void SetUp() override
    {
        // New stores this name in the username column. Apple's row carries "old" instead, so a
        // test can tell whether an edit touched the column.
        g_UserName = "tester";
        // The picture limit in megabytes. The size test takes its byte limit from
        // LargestPictureBytes(1) and expects "1M" in the message, so it must change along with
        // this value.
        g_MaxPicMB = 1;
        // "0" lets the success messages appear; tests that expect a silent save set it to "1".
        ts.config.SetText(SettingKey::CloseMainNewEditPrompt, "0");
        // "1" makes New close after an add; "0" leaves it open and emptied for the next item.
        ts.config.SetText(SettingKey::MainNewAfterFlag, "1");
        ts.run.subWindowOpen = false;
        ts.run.bottomEditForm = 0;
        KnowledgeDbTest::SetUp();
        // The small categories below store the ids of these rows, so the big categories have to be
        // inserted first.
        digital = InsertRowShared("type", {{"name", "数码"}, {"itemid", 2}});
        home = InsertRowShared("type", {{"name", "家电"}, {"itemid", 2}});
        phone = InsertRowShared("goods", {{"name", "手机"}, {"typeid", digital}});
        camera = InsertRowShared("goods", {{"name", "相机"}, {"typeid", digital}});
        fridge = InsertRowShared("goods", {{"name", "冰箱"}, {"typeid", home}});
        // The common flag gives this item two nodes in the tree: one under the common root and one
        // under its small category.
        apple = InsertRowShared("knowledge", {{"name", "Apple"},
                                              {"description", "fruit"},
                                              {"typeid", digital},
                                              {"goodsid", phone},
                                              {"commonflag", 1},
                                              {"username", "old"},
                                              {"extname", "jpg"},
                                              {"pic", jpg}});
        // No picture and not common, so it has a single node and the icons for items without a
        // picture. The edit tests also use its name as a title already taken.
        plain = InsertRowShared("knowledge", {{"name", "Plain"},
                                              {"description", "no picture"},
                                              {"typeid", home},
                                              {"goodsid", fridge},
                                              {"commonflag", 0}});
        // A key is one letter followed by a row id: C for a common item, T for a big category, G
        // for a small one, K for an item in its category and W for a list row. The roots I1 and I2
        // are fixed.
        const QString a = QString::number(apple), p = QString::number(plain);
        // Each node gives key, parent key, text, image and description, ten nodes in all. Image 8
        // marks an item with a picture and 7 one without; the tests compare these numbers after a
        // save.
        tree.nodes = {{"I1", "", QStringLiteral("常用列表"), 1, ""},
                      {"C" + a, "I1", "Apple", 8, "fruit"},
                      {"I2", "", QStringLiteral("产品知识"), 2, ""},
                      {"T" + QString::number(digital), "I2", QStringLiteral("数码"), 5, ""},
                      {"G" + QString::number(phone), "T" + QString::number(digital), QStringLiteral("手机"), 6, ""},
                      {"K" + a, "G" + QString::number(phone), "Apple", 8, "fruit"},
                      {"G" + QString::number(camera), "T" + QString::number(digital), QStringLiteral("相机"), 6, ""},
                      {"T" + QString::number(home), "I2", QStringLiteral("家电"), 5, ""},
                      {"G" + QString::number(fridge), "T" + QString::number(home), QStringLiteral("冰箱"), 6, ""},
                      {"K" + p, "G" + QString::number(fridge), "Plain", 7, "no picture"}};
        // This list uses the tree's icon numbers, 8 and 7, and ends in a count row, so two items
        // make three rows.
        mainList.rows = {Row("W" + a, 8, "Apple", "fruit"), Row("W" + p, 7, "Plain", "no picture"), MakeCountRow(2)};
        // The bar's list has its own icons, 2 with a picture and 1 without, and no count row. One
        // save must therefore put different numbers into the two lists.
        barList.rows = {Row("W" + a, 2, "Apple", "fruit"), Row("W" + p, 1, "Plain", "no picture")};
        // The views are reached through plain pointers to members of the fixture. The windows are
        // locals of the test bodies, so they are gone before the views are.
        ts.views.tree = &tree;
        ts.views.lvQuery = &mainList;
        ts.views.barList = &barList;
        main.setObjectName("frmMain");
        main.setGeometry(500, 20, 250, 400);
        bar.setObjectName("frmQuery");
        bar.setGeometry(200, 540, 300, 40);
        // Only the main window is set here; the bar is handed over by OpenEdit when the source is
        // the bar.
        ts.dataHost.main = &main;
    }

    // Reads the stored row straight from the database, so a check does not depend on what a window
    // shows. For a missing id it returns an empty record, whose values all read as null or empty.
    static QSqlRecord DbRow(qint64 id)
    {
        const QList<QSqlRecord> rows = QueryRowsShared(
            "select name,description,typeid,goodsid,commonflag,username,pic,extname from knowledge where id=?", {id});
        return rows.isEmpty() ? QSqlRecord() : rows.first();
    }
    static int Count() { return CountShared("select count(0) from knowledge"); }

    // Selects a node and loads the window without waiting for it to close, so the test can drive
    // it. The caller owns the window and can still read its fields and InsertedId() after it has
    // closed. The key is set first because the preselection depends on it.
    std::unique_ptr<frmKnowledgeNew> OpenNew(const QString& key)
    {
        ts.dataHost.selection.txtKey = key;
        auto w = std::make_unique<frmKnowledgeNew>(ts.services);
        w->Load();
        return w;
    }
    // Opened from the tree, the main query list or the bar.
    std::unique_ptr<frmKnowledgeEdit> OpenEdit(OpenFrom source, const QString& key)
    {
        // The source decides which field holds the key: txtKey for the tree, txtLvid for the main
        // query list, and the bar's own txtLvid otherwise. Setting the key in another field would
        // leave the window without its selection.
        ts.dataHost.selection.g_TreeItemOpenFrom = source;
        if (source == OpenFrom::Own)
            ts.dataHost.selection.txtKey = key;
        else if (source == OpenFrom::Query)
            ts.dataHost.selection.txtLvid = key;
        else {
            ts.dataHost.bar = &bar;
            ts.dataHost.barFields.txtLvid = key;
        }
        auto w = std::make_unique<frmKnowledgeEdit>(ts.services);
        w->Load();
        return w;
    }
    // Overwrites title and description as given, blanks included, and leaves categories, common
    // flag and picture alone. Trimming is left to the save, which the tests check in the stored
    // row.
    static void Fill(KnowledgeEditWindow& w, const QString& title, const QString& description)
    {
        w.fields().txtCaption()->setText(title);
        w.fields().txtDescribe()->setPlainText(description);
    }
    // Selects by the names shown in the boxes. An empty small name leaves the small category
    // unchosen, which the check-order test relies on.
    static void Choose(KnowledgeEditWindow& w, const QString& big, const QString& small)
    {
        w.fields().SelectByNames(big, small);
    }

    qvtest::TestServices ts;
    FakeTree tree;
    FakeList mainList{true};
    FakeList barList{false};
    QWidget main;
    QWidget bar;
    // The ids stay 0 until SetUp has inserted the rows; they differ in meaning by table, so a
    // digital id is not comparable with an apple id.
    qint64 digital = 0, home = 0, phone = 0, camera = 0, fridge = 0, apple = 0, plain = 0;
};

// ---- the chooser's filters ----------------------------------------------------------------------

TEST(PictureChooserFilter, MatchesThePictureExtensionsInAnyLetterCase)
{
    // "my.photos.jpg" shows that an earlier dot does no harm, and the mixed cases that each letter
    // is matched on its own.
    for (const char* name : {"cat.jpg", "cat.JPG", "cat.Jpeg", "cat.gif", "cat.BMP", "cat.pNg", "my.photos.jpg"})
        EXPECT_TRUE(FilterMatches(PictureChooserFilter(), QString::fromLatin1(name))) << name;
    // "jpg" fails for want of a dot, and "cat.jpgx" because the pattern has to reach the end of
    // the name.
    for (const char* name : {"cat.txt", "cat.jpgx", "cat", "jpg", "cat.tiff"})
        EXPECT_FALSE(FilterMatches(PictureChooserFilter(), QString::fromLatin1(name))) << name;
    // jpg and jpeg first, then gif, bmp and png.
    const QStringList groups = PictureChooserFilter().split(";;");
    // An assertion, since the lines below index both groups and would read past the end of a
    // shorter list.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_TRUE(groups[0].startsWith(QStringLiteral("图片文件")));
    // Each letter is spelled as a pair of both cases, so the pattern accepts "Jpeg" even where
    // file names are matched case-sensitively.
    EXPECT_TRUE(groups[0].contains("[jJ][pP][eE][gG]"));
    EXPECT_TRUE(groups[1].contains("[pP][nN][gG]"));
}

// ---- New ----------------------------------------------------------------------------------------

TEST_F(KnowledgeWindowsTest, NewPreselectsFromTheSelectedNode)
{
    // A small category or an item leads to both categories. The common root and its items set only
    // the common flag, and a big category node sets nothing, although it names a big category.
    const struct {
        const char* name;
        QString key;
        QString big, small;  // the texts the boxes show
        bool smallEnabled;
        int common;
    } cases[] = {
        {"small category", "G" + QString::number(camera), "数码", "相机", true, 0},
        {"item: its categories, not its common flag", "K" + QString::number(apple), "数码", "手机", true, 0},
        {"common root", "I1", "请选择大类", "请选择小类", false, 1},
        {"common item", "C" + QString::number(apple), "请选择大类", "请选择小类", false, 1},
        {"big category node", "T" + QString::number(digital), "请选择大类", "请选择小类", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder lives as long as the test, so without this a message of one case would fail
        // the next.
        ts.messages.messages.clear();
        auto w = OpenNew(c.key);
        EXPECT_EQ(w->fields().cbGoodsType()->currentText(), c.big);
        EXPECT_EQ(w->fields().cbGoods()->currentText(), c.small);
        // The small box is usable only in the cases where a big category is selected.
        EXPECT_EQ(w->fields().cbGoods()->isEnabled(), c.smallEnabled);
        EXPECT_EQ(w->fields().chkCommon()->Value(), c.common);
        EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join('|').toStdString();
        // Loading raises the flag and closing lowers it; the explicit close below is what lets the
        // second half be checked in each case.
        EXPECT_TRUE(ts.run.subWindowOpen);
        w->close();
        EXPECT_FALSE(ts.run.subWindowOpen);
    }
    // The ids behind the boxes of a small-category node.
    auto w = OpenNew("G" + QString::number(camera));
    // The ids are kept as decimal text beside the boxes. Checking them shows that the right rows
    // were found, not just rows with the right names.
    EXPECT_EQ(w->fields().categoryIds().txtGoodsTypeid, QString::number(digital));
    EXPECT_EQ(w->fields().categoryIds().txtGoodsid, QString::number(camera));
}

// A node whose small category or item was deleted elsewhere since the tree showed it: one
// sentence says so, and no window opens.
TEST_F(KnowledgeWindowsTest, NewForANodeGoneMeanwhileSaysSoAndOpensNoWindow)
{
    // No fixture row has the id 99999, so the lookup comes back empty. The letter decides the
    // sentence: G speaks of the category, K of the record.
    const struct {
        QString key;
        QString said;
    } cases[] = {
        {"G99999", QStringLiteral("所选分类已不存在（可能已被删除）")},
        {"K99999", QStringLiteral("该记录已不存在（可能已被删除）")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        ts.messages.messages.clear();
        auto w = OpenNew(c.key);
        EXPECT_EQ(ts.messages.messages, QStringList{c.said});
        // The object exists even though loading stopped, so its state can be asked. The flag must
        // stay down too, as there is no window on screen whose closing would lower it.
        EXPECT_FALSE(w->isVisible());
        EXPECT_FALSE(w->IsLoaded());
        EXPECT_FALSE(ts.run.subWindowOpen);
    }
}

// The order is title, description, big category, small category, and last the search for the same
// title. Each refusal gives exactly one message, so the first failed check ends the save.
TEST_F(KnowledgeWindowsTest, NewRefusesInTheCheckOrderAndWritesNothing)
{
    // Each case passes the checks before the one it aims at. The last one compares " aPPLE " with
    // the stored "Apple", which lies under other categories: blanks at the ends, letter case and
    // category make no difference to a duplicate.
    const struct {
        const char* name;
        QString title, description;
        bool big, small;
        QString message;
        const char* focus;  // objectName of the box with the focus; nullptr: unchanged
    } cases[] = {
        {"empty title", "", "d", true, true, "请输入标题!", "txtCaption"},
        {"title of blanks", "   ", "d", true, true, "请输入标题!", "txtCaption"},
        {"description of blanks, title empty: the title first", "", "  ", true, true, "请输入标题!", "txtCaption"},
        {"description of blanks", "t", " \n ", true, true, "请输入描述!", "txtDescribe"},
        {"no big category", "t", "d", false, false, "请选择大类!", "cbGoodsType"},
        {"no small category", "t", "d", true, false, "请选择小类!", "cbGoods"},
        {"another item's title in another category and case", " aPPLE ", "d", true, true, "此标题已经存在!", nullptr},
    };
    const int before = Count();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ts.messages.messages.clear();
        // The common root preselects no category, so the flags of the case alone decide what is
        // chosen.
        auto w = OpenNew("I1");
        Fill(*w, c.title, c.description);
        if (c.big)
            Choose(*w, "家电", c.small ? "冰箱" : "");
        // Starts the focus on a box that no check moves it to. A move then shows, and the
        // duplicate title, which moves nothing, leaves it here.
        w->fields().btnCancel()->setFocus();
        w->ConfirmClick();
        EXPECT_EQ(ts.messages.messages, QStringList{c.message});
        // focusWidget() gives the child last focused within this window, so the check works even
        // when the window is not the active one.
        const QString focused = w->focusWidget() ? w->focusWidget()->objectName() : QString();
        EXPECT_EQ(focused, c.focus ? QString::fromLatin1(c.focus) : QStringLiteral("btnCancel"));
        EXPECT_TRUE(w->isVisible()) << "a refused check leaves the window open";
        EXPECT_EQ(Count(), before);
    }
    // The ten nodes of SetUp: a refused save adds nothing to the tree either.
    EXPECT_EQ(tree.nodes.size(), 10);
}

TEST_F(KnowledgeWindowsTest, NewAddsTwiceInTheSameCategoriesAndSilentlyWithPromptOff)
{
    // Both settings are turned round from SetUp, so the window stays open after an add and reports
    // no success.
    ts.config.SetText(SettingKey::MainNewAfterFlag, "0");
    ts.config.SetText(SettingKey::CloseMainNewEditPrompt, "1");
    auto w = OpenNew("G" + QString::number(camera));
    Fill(*w, "  It's new  ", " first ");
    w->ConfirmClick();
    // Kept now, because the second add replaces the value that InsertedId() returns.
    const qint64 first = w->InsertedId();
    ASSERT_GT(first, plain);
    EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join('|').toStdString();
    const QSqlRecord r = DbRow(first);
    EXPECT_EQ(r.value("name").toString(), "It's new") << "the apostrophe is stored as typed, trimmed";
    EXPECT_EQ(r.value("description").toString(), "first");
    EXPECT_EQ(r.value("typeid").toLongLong(), digital);
    EXPECT_EQ(r.value("goodsid").toLongLong(), camera);
    // Opened from a small category, so the common flag was never ticked.
    EXPECT_EQ(r.value("commonflag").toInt(), 0);
    EXPECT_EQ(r.value("username").toString(), "tester");
    EXPECT_TRUE(r.value("pic").isNull());
    // Open and emptied for the next item; the categories and "常用" stay.
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->fields().txtCaption()->text().isEmpty());
    EXPECT_TRUE(w->fields().txtDescribe()->toPlainText().isEmpty());
    // The cursor waits in the title, so the next item can be typed at once.
    EXPECT_EQ(w->focusWidget(), w->fields().txtCaption());
    EXPECT_EQ(w->fields().cbGoods()->currentText(), QStringLiteral("相机"));

    // The same title again is refused; a new one goes into the same categories.
    Fill(*w, "It's new", "second");
    w->ConfirmClick();
    // The list holds this one message alone, which also confirms that the first add was silent.
    EXPECT_EQ(ts.messages.messages, QStringList{QStringLiteral("此标题已经存在!")});
    Fill(*w, "Second", "second");
    w->ConfirmClick();
    const qint64 second = w->InsertedId();
    EXPECT_GT(second, first);
    EXPECT_EQ(DbRow(second).value("goodsid").toLongLong(), camera);

    const QString g = "G" + QString::number(camera);
    // TreeLines writes a node as "parent/key text image description". Both items hang under the
    // camera category with image 7, having no picture.
    EXPECT_TRUE(TreeLines(tree).contains(QStringLiteral("%1/K%2 It's new 7 first").arg(g).arg(first)));
    EXPECT_TRUE(TreeLines(tree).contains(QStringLiteral("%1/K%2 Second 7 second").arg(g).arg(second)));
    // Still the two items and the count row of SetUp.
    EXPECT_EQ(mainList.rows.size(), 3) << "the query lists get no row";
    EXPECT_EQ(barList.rows.size(), 2);
}

// The save waits aside for the file (here its commit, written once the row is inserted, behind
// another connection's read, which a timer of the window's thread ends), and the window answers its
// events meanwhile: 确定 and 取消 are off and a close (the window manager's, say) is refused until
// the save has ended, so nothing closes or saves the window again in the middle of it.
TEST_F(KnowledgeWindowsTest, WhileASaveWaitsForTheFileItsButtonsAndItsCloseAreOff)
{
    auto w = OpenNew("G" + QString::number(camera));
    w->show();
    Fill(*w, "Waiting", "for the file");
    // A second connection to the same database file, so that its open read can hold up the
    // window's commit.
    qvtest::OtherConnection other(SharedDbPath());
    ASSERT_TRUE(other.ok());
    // The transaction keeps the read of the next statement open until COMMIT. Without it the read
    // would end with the statement and hold up nothing.
    ASSERT_EQ(other.run("BEGIN"), "");
    ASSERT_EQ(other.run("select count(0) from knowledge"), "");
    QWidget* confirm = w->findChild<QWidget*>("btnConfirm");
    QWidget* cancel = w->findChild<QWidget*>("btnCancel");
    ASSERT_TRUE(confirm && cancel);
    // The last two start at their failing values, so a tick that never gets to its checks cannot
    // pass the test.
    bool ran = false, buttonsOn = true, closed = true;
    // Taken before the save, so that a changed count tells the timer that the row has been
    // inserted and the commit comes next.
    const uint64_t writes = DbWriteCount(DbKind::Shared);
    {
        // The inner scope destroys the timer as soon as the save returns, so no later tick can run
        // the checks against a window at rest.
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (ran || DbWriteCount(DbKind::Shared) == writes)
                return;  // the title check, or the row not inserted yet
            // Set before anything else, so a further tick returns at once and the checks and the
            // COMMIT happen once.
            ran = true;
            buttonsOn = confirm->isEnabled() || cancel->isEnabled();
            // A refused close leaves the window visible, which the next line reads.
            w->close();
            closed = !w->isVisible();
            // Comes last, because ending the read lets the save finish; the checks above must see
            // the window while it is still waiting.
            other.run("COMMIT");
        });
        tick.start();
        // Returns only when the save has ended. The ticks run inside this call, as the window
        // handles its events while it waits.
        w->ConfirmClick();
    }
    // If no tick reached its checks, the read is ended here, so that the transaction does not stay
    // open through the queries below.
    if (!ran)
        other.run("COMMIT");
    EXPECT_TRUE(ran) << "the window's thread handled no event during the save";
    EXPECT_FALSE(buttonsOn);
    EXPECT_FALSE(closed);
    EXPECT_EQ(ts.messages.messages, QStringList{QStringLiteral("新增成功!")});
    // Exactly one row: the close attempted in the middle neither lost the save nor repeated it.
    EXPECT_EQ(CountShared("select count(0) from knowledge where name=?", {"Waiting"}), 1);
    EXPECT_TRUE(confirm->isEnabled());
}

TEST_F(KnowledgeWindowsTest, NewWithAPictureStoresItMirrorsImage8AndCloses)
{
    // The folder name has a dot of its own and the extension is in capitals. The stored extname
    // must come from the last dot and keep its case: "JPG", not "photos/Cat.JPG" or "jpg".
    const QString file = WritePicture("my.photos/Cat.JPG", jpg);
    ts.filePicker.chosen = file;
    // The common root ticks the common flag but chooses no category, so the test picks both
    // itself.
    auto w = OpenNew("I1");
    Fill(*w, "Cat", "a cat");
    Choose(*w, "家电", "冰箱");
    // The fake chooser answers with the path set above, so no dialog appears; it records title and
    // filter for the two checks that follow.
    w->pictureArea().PictureClick();
    EXPECT_EQ(ts.filePicker.titles, QStringList{QStringLiteral("打开")});
    EXPECT_EQ(ts.filePicker.filters, QStringList{PictureChooserFilter()});
    EXPECT_TRUE(w->pictureArea().imgPhoto()->showsLoadedPicture());
    w->ConfirmClick();
    EXPECT_EQ(ts.messages.messages, QStringList{QStringLiteral("新增成功!")});
    EXPECT_FALSE(w->isVisible()) << "MainNewAfterFlag 1 closes the window";
    const qint64 id = w->InsertedId();
    const QSqlRecord r = DbRow(id);
    // The file's bytes are stored unchanged, not decoded and encoded again.
    EXPECT_EQ(r.value("pic").toByteArray(), jpg);
    EXPECT_EQ(r.value("extname").toString(), "JPG");
    EXPECT_EQ(r.value("commonflag").toInt(), 1);
    // A common item is added twice, under the common root and under its small category, both with
    // image 8 for the picture.
    const QStringList lines = TreeLines(tree);
    EXPECT_TRUE(lines.contains(QStringLiteral("I1/C%1 Cat 8 a cat").arg(id)));
    EXPECT_TRUE(lines.contains(QStringLiteral("G%1/K%2 Cat 8 a cat").arg(fridge).arg(id)));
    EXPECT_TRUE(w->fields().btnConfirm()->isEnabled()) << "the buttons are on again after the save";
}

TEST_F(KnowledgeWindowsTest, PictureSizeIsCheckedAtChoiceAndAgainAtSave)
{
    const qint64 limit = LargestPictureBytes(1);
    // The padding below is limit minus the picture's size, which has to be positive.
    ASSERT_GT(limit, jpg.size());
    // Padded with zero bytes to exactly the limit, the largest size still accepted.
    const QString fits = WritePicture("fits.jpg", jpg + QByteArray(limit - jpg.size(), '\0'));
    // One byte over the limit. The content is no picture at all, yet the one message is about the
    // size.
    const QString big = WritePicture("big.png", QByteArray(limit + 1, '\0'));

    auto w = OpenNew("G" + QString::number(fridge));
    Fill(*w, "Pic", "d");
    ts.filePicker.chosen = big;
    w->pictureArea().PictureClick();
    EXPECT_EQ(ts.messages.messages, QStringList{QStringLiteral("图片不能大于1M！")});
    // A refused choice leaves the window as it was: nothing to write and nothing shown.
    EXPECT_FALSE(w->pictureArea().picture().writesPicture());
    EXPECT_FALSE(w->pictureArea().imgPhoto()->showsLoadedPicture());
    ts.filePicker.chosen = "";  // a cancel changes nothing
    w->pictureArea().PictureClick();
    EXPECT_FALSE(w->pictureArea().picture().writesPicture());

    ts.messages.messages.clear();
    ts.filePicker.chosen = fits;
    w->pictureArea().PictureClick();
    EXPECT_TRUE(ts.messages.messages.isEmpty());
    // The window remembers the path, and the save looks at the file again, which is why a later
    // change to the file matters.
    EXPECT_EQ(w->pictureArea().picture().chosenPath(), fits);
    // The file grows past the limit after it was chosen: the save refuses it the same way.
    {
        // The scope closes the file, and so writes out the two bytes, before the save measures it
        // at limit + 2.
        QFile f(fits);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(QByteArray(2, '\0'));
    }
    const int before = Count();
    w->ConfirmClick();
    EXPECT_EQ(ts.messages.messages, QStringList{QStringLiteral("图片不能大于1M！")});
    EXPECT_EQ(Count(), before);
    EXPECT_TRUE(w->isVisible());
    // A refusal after the buttons were switched off must switch them on again, or the open window
    // could not be used.
    EXPECT_TRUE(w->fields().btnConfirm()->isEnabled());

    // A file without "." in its name cannot be stored: the picture handlers' error text.
    ts.messages.messages.clear();
    ts.filePicker.chosen = WritePicture("noext", jpg);
    w->pictureArea().PictureClick();
    w->ConfirmClick();
    // One message for choice and save together; the assertion also guards the index in the next
    // line.
    ASSERT_EQ(ts.messages.messages.size(), 1);
    EXPECT_TRUE(ts.messages.messages[0].startsWith(QStringLiteral("错误号为：9")));
    EXPECT_EQ(Count(), before);
    EXPECT_TRUE(w->fields().btnConfirm()->isEnabled());
    EXPECT_TRUE(w->fields().btnCancel()->isEnabled());
}

TEST_F(KnowledgeWindowsTest, ViewOpensTheChosenFileAndDropsTheAboveState)
{
    qvtest::FixedTopCheck top;
    top.ticked = true;
    // Set before the window is opened, since the window takes its topmost state from the check
    // while loading. The object is declared before the window and so outlives it.
    ts.services.topCheck = &top;
    auto w = OpenNew("I1");
    ASSERT_TRUE(w->IsTopmost()) << "chkTop ticked";
    // The recorded desktop calls name a window by its id, so the expected line needs it as text.
    const QString id = QString::number(w->winId());
    w->pictureArea().ViewClick();  // nothing chosen: nothing opens, the state goes all the same
    EXPECT_TRUE(ts.desktop.Calls("OpenDocument").isEmpty());
    EXPECT_EQ(ts.desktop.Calls("SetWindowAbove").last(), "SetWindowAbove " + id + " 0");
    EXPECT_FALSE(w->IsTopmost());
    ts.filePicker.chosen = WritePicture("a.png", png);
    w->pictureArea().PictureClick();
    w->pictureArea().ViewClick();
    // The chosen file itself is opened, at its own path and not through a copy.
    EXPECT_EQ(ts.desktop.Calls("OpenDocument"), QStringList{"OpenDocument " + folder.file("a.png")});
    EXPECT_TRUE(w->isVisible());
}

// ---- Edit ---------------------------------------------------------------------------------------

TEST_F(KnowledgeWindowsTest, EditLoadsTheItemAndCachesItsPictureOnce)
{
    // The same item reached in two ways. The second round finds the cached picture of the first
    // already in place and must give the same result.
    for (const OpenFrom source : {OpenFrom::Own, OpenFrom::Query}) {
        SCOPED_TRACE(int(source));
        const QString key = (source == OpenFrom::Own ? "C" : "W") + QString::number(apple);
        auto w = OpenEdit(source, key);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("知识库-编辑"));
        EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join('|').toStdString();
        EXPECT_EQ(w->fields().txtCaption()->text(), "Apple");
        // Behind the last of the five letters of "Apple", ready for typing on.
        EXPECT_EQ(w->fields().txtCaption()->cursorPosition(), 5);
        EXPECT_EQ(w->fields().txtDescribe()->toPlainText(), "fruit");
        EXPECT_EQ(w->fields().cbGoodsType()->currentText(), QStringLiteral("数码"));
        EXPECT_EQ(w->fields().cbGoods()->currentText(), QStringLiteral("手机"));
        EXPECT_EQ(w->fields().chkCommon()->Value(), 1);
        // The cached copy is named after the row id and the stored extension, so each item has its
        // own file in the pic folder.
        EXPECT_EQ(w->pictureArea().picture().cachedPath(), CachePath(apple, "jpg"));
        EXPECT_TRUE(w->pictureArea().imgPhoto()->showsLoadedPicture());
        EXPECT_EQ(folder.read(QStringLiteral("pic/%1.jpg").arg(apple)), jpg);
        EXPECT_TRUE(ts.run.subWindowOpen);
        w->close();
        EXPECT_FALSE(ts.run.subWindowOpen);
    }
    // Another letter loads nothing, and "确定" then stops at the title.
    auto w = OpenEdit(OpenFrom::Own, "G" + QString::number(phone));
    EXPECT_TRUE(w->fields().txtCaption()->text().isEmpty());
    w->ConfirmClick();
    EXPECT_EQ(ts.messages.messages, QStringList{QStringLiteral("请输入标题!")});
    // The assignment below opens the next window before it destroys this one, so this one is
    // closed first.
    w->close();
    ts.messages.messages.clear();
    // No selection: "确定" asks for one.
    w = OpenEdit(OpenFrom::Own, "");
    // The title is empty here too, so the message shows that the selection is checked before the
    // title.
    w->ConfirmClick();
    EXPECT_EQ(ts.messages.messages, QStringList{QStringLiteral("请选择要编辑的记录!")});
}

TEST_F(KnowledgeWindowsTest, EditRewritesACachedCopyOfTheSameLengthWithOtherBytesBeforeShowingIt)
{
    QByteArray other = jpg;
    // Flipping bits with a nonzero mask always changes the byte, while the length stays the same.
    // Comparing sizes alone would take this file for a good copy.
    other[other.size() / 2] = char(other[other.size() / 2] ^ 0x5A);
    // Placed where the window keeps its cached copy, before the window opens.
    WritePicture(QStringLiteral("pic/%1.jpg").arg(apple), other);
    auto w = OpenEdit(OpenFrom::Own, "K" + QString::number(apple));
    EXPECT_EQ(folder.read(QStringLiteral("pic/%1.jpg").arg(apple)), jpg);
    EXPECT_EQ(w->pictureArea().picture().shownPath(), CachePath(apple, "jpg"));
    EXPECT_TRUE(w->pictureArea().imgPhoto()->showsLoadedPicture());
}

TEST_F(KnowledgeWindowsTest, EditKeepsItsOwnTitleButNotAnothers)
{
    auto w = OpenEdit(OpenFrom::Own, "K" + QString::number(apple));
    // Trimmed and without regard to case this is "Plain", the title of the other item.
    w->fields().txtCaption()->setText("plain ");
    w->ConfirmClick();
    EXPECT_EQ(ts.messages.messages, QStringList{QStringLiteral("此标题已经存在!")});
    EXPECT_TRUE(w->isVisible());
    ts.messages.messages.clear();
    // Trimmed it equals the item's own stored title. The search for duplicates has to leave out
    // the row being edited, or no item could be saved under its old name.
    w->fields().txtCaption()->setText(" Apple ");
    w->ConfirmClick();
    EXPECT_EQ(ts.messages.messages, QStringList{QStringLiteral("编辑成功!")});
    EXPECT_FALSE(w->isVisible());
}

TEST_F(KnowledgeWindowsTest, EditPictureKeepReplaceRemoveAndTheCacheGoesAfterTheUpdate)
{
    // Another extension than the stored one, in a folder with a dot in its name, so extname must
    // change to "png" and come from the file name.
    const QString newPicture = WritePicture("shots.d/new.png", png);
    // Each case names an action on the picture, then the expected column values, the row in each
    // list and the image of the node. Only "remove" ends with the icons for no picture: 7, 1 and
    // 7.
    const struct {
        const char* name;
        std::function<void(frmKnowledgeEdit&)> act;
        QVariant pic;  // invalid: Null
        QString extname;
        QString mainRow, barRow;
        int nodeImage;
    } cases[] = {
        {"keep", [](frmKnowledgeEdit&) {}, jpg, "jpg", "8 Apple2 fruit", "2 Apple2 fruit", 8},
        {"replace",
         [&](frmKnowledgeEdit& w) {
             ts.filePicker.chosen = newPicture;
             w.pictureArea().PictureClick();
         },
         png, "png", "8 Apple2 fruit", "2 Apple2 fruit", 8},
        {"remove", [](frmKnowledgeEdit& w) { w.pictureArea().ClearClick(); }, QVariant(), "", "7 Apple2 fruit", "1 Apple2 fruit", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The round before changed title, picture and extension, so the row is put back. Tree and
        // lists keep what they were given, so "remove" has to turn their icons from 8 and 2 to 7
        // and 1.
        ExecuteSharedSql("update knowledge set name='Apple',pic=?,extname='jpg' where id=?", {jpg, apple});
        ts.config.SetText(SettingKey::CloseMainNewEditPrompt, "1");
        auto w = OpenEdit(OpenFrom::Query, "W" + QString::number(apple));
        // Loading wrote the cached copy. Without this check, its absence after the save would
        // prove nothing.
        ASSERT_TRUE(QFileInfo::exists(CachePath(apple, "jpg")));
        c.act(*w);
        w->fields().txtCaption()->setText(" Apple2 ");
        w->ConfirmClick();
        EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join('|').toStdString();
        EXPECT_FALSE(w->isVisible());
        const QSqlRecord r = DbRow(apple);
        EXPECT_EQ(r.value("name").toString(), "Apple2");
        EXPECT_EQ(r.value("username").toString(), "old") << "the update leaves the user";
        // Null and an empty value both read as an empty byte array, so Null needs a check of its
        // own.
        if (c.pic.isValid())
            EXPECT_EQ(r.value("pic").toByteArray(), c.pic.toByteArray());
        else
            EXPECT_TRUE(r.value("pic").isNull());
        EXPECT_EQ(r.value("extname").toString(), c.extname);
        // This holds for "keep" as well: the copy goes although the picture stays, and the next
        // opening writes it again.
        EXPECT_FALSE(QFileInfo::exists(CachePath(apple, "jpg"))) << "the cached copy is gone after the update";
        EXPECT_EQ(RowLine(mainList, "W" + QString::number(apple)), c.mainRow);
        EXPECT_EQ(RowLine(barList, "W" + QString::number(apple)), c.barRow);
        EXPECT_TRUE(
            TreeLines(tree).contains(QStringLiteral("G%1/K%2 Apple2 %3 fruit").arg(phone).arg(apple).arg(c.nodeImage)));
    }
}

TEST_F(KnowledgeWindowsTest, EditClearThenViewStillOpensTheCachedCopy)
{
    auto w = OpenEdit(OpenFrom::Own, "K" + QString::number(apple));
    // Clearing empties the box and marks the picture for removal at the save; the row and the
    // cached file are untouched until then.
    w->pictureArea().ClearClick();
    EXPECT_FALSE(w->pictureArea().imgPhoto()->showsLoadedPicture());
    w->pictureArea().ViewClick();
    EXPECT_EQ(ts.desktop.Calls("OpenDocument"), QStringList{"OpenDocument " + CachePath(apple, "jpg")});
    EXPECT_EQ(ts.desktop.Calls("SetWindowAbove").last(), QStringLiteral("SetWindowAbove %1 0").arg(w->winId()));
    // "清除" on an item without a picture still writes Null and "".
    w->close();
    // The leftover extension makes the write visible: if clearing were skipped for an item without
    // a picture, "old" would still be there.
    ExecuteSharedSql("update knowledge set extname='old' where id=?", {plain});
    w = OpenEdit(OpenFrom::Own, "K" + QString::number(plain));
    w->pictureArea().ClearClick();
    w->ConfirmClick();
    EXPECT_EQ(DbRow(plain).value("extname").toString(), "");
}

TEST_F(KnowledgeWindowsTest, EditMovesAndUnticksCommonInTheTree)
{
    auto w = OpenEdit(OpenFrom::Own, "K" + QString::number(apple));
    // Moves the item from one big category to another, so typeid and goodsid both have to change.
    Choose(*w, "家电", "冰箱");
    w->fields().chkCommon()->setValue(0);
    w->fields().txtDescribe()->setPlainText("  moved  ");
    w->ConfirmClick();
    const QStringList lines = TreeLines(tree);
    // Searched in the joined lines, so the key is found wherever it stands.
    EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("C%1").arg(apple))) << "unticked: the common node goes";
    // The node hangs under the new category and keeps image 8, as the picture was not touched.
    EXPECT_TRUE(lines.contains(QStringLiteral("G%1/K%2 Apple 8 moved").arg(fridge).arg(apple)));
    EXPECT_EQ(RowLine(mainList, "W" + QString::number(apple)), "8 Apple moved");
    const QSqlRecord r = DbRow(apple);
    EXPECT_EQ(r.value("typeid").toLongLong(), home);
    EXPECT_EQ(r.value("goodsid").toLongLong(), fridge);
    EXPECT_EQ(r.value("commonflag").toInt(), 0);
}

TEST_F(KnowledgeWindowsTest, EditOfARowGoneSaysSoOrPatchesNothing)
{
    // Gone before the window opens, from the tree and from the bar: one sentence, and no window
    // (an empty edit window would read as a row to fill in).
    ExecuteSharedSql("delete from knowledge where id=?", {plain});
    // The tree uses the K key and the bar the W key, and each takes its own path through OpenEdit.
    for (const auto& [from, letter] : {std::pair{OpenFrom::Own, "K"}, std::pair{OpenFrom::Bar, "W"}}) {
        ts.messages.messages.clear();
        auto gone = OpenEdit(from, QString::fromLatin1(letter) + QString::number(plain));
        EXPECT_EQ(ts.messages.messages, QStringList{QStringLiteral("该记录已不存在（可能已被删除）")});
        EXPECT_FALSE(gone->isVisible()) << "a window opened on a row that is gone";
        EXPECT_FALSE(gone->IsLoaded());
    }

    // Gone while the window is open: the save reports it and patches nothing.
    ts.messages.messages.clear();
    const QStringList treeBefore = TreeLines(tree);
    // The row still exists here, so loading succeeds; it is deleted only behind the open window.
    auto w = OpenEdit(OpenFrom::Bar, "W" + QString::number(apple));
    ExecuteSharedSql("delete from knowledge where id=?", {apple});
    w->fields().txtCaption()->setText("Gone");
    w->ConfirmClick();
    ASSERT_EQ(ts.messages.messages.size(), 1);
    // Only the start of the error text is compared, so the test does not depend on the number and
    // wording that follow.
    EXPECT_TRUE(ts.messages.messages[0].startsWith(QStringLiteral("错误号为：")));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(TreeLines(tree), treeBefore);
    // The old texts and icon remain: the views are changed only after the update has succeeded.
    EXPECT_EQ(RowLine(barList, "W" + QString::number(apple)), "2 Apple fruit");
    // Both items were deleted, so a single row here would mean that the save had inserted one.
    EXPECT_EQ(Count(), 0);
}

TEST_F(KnowledgeWindowsTest, EditOpenedFromTheBarIsTheShortBarWindow)
{
    // Both hosts are shown and usable, so the checks below can see the edit window disable them.
    main.show();
    bar.show();
    ts.run.subWindowOpen = false;
    auto w = OpenEdit(OpenFrom::Bar, "W" + QString::number(apple));
    EXPECT_EQ(w->LoadMode(), qvdw::Mode::Bar);
    // A twip is 1/1440 inch, so 4800 twips come to 320 pixels at 96 dpi.
    EXPECT_EQ(w->height(), TwipsToPixels(4800));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("知识库-底部查询-编辑"));
    EXPECT_EQ(w->lblTitle()->text(), QStringLiteral("知识库-编辑"));
    // A window from the bar raises this flag and leaves subWindowOpen alone, unlike one opened
    // from the tree or the main list.
    EXPECT_EQ(ts.run.bottomEditForm, 1);
    EXPECT_FALSE(ts.run.subWindowOpen);
    // With both hosts disabled, no other window can be opened from them until this one closes.
    EXPECT_FALSE(main.isEnabled());
    EXPECT_FALSE(bar.isEnabled());
    EXPECT_TRUE(w->IsTopmost()) << "above others with chkTop clear";
    // The buttons sit 90 twips below the shortened frame, inside the window.
    const KnowledgeEditLayout l = KnowledgeEditLayoutFor(KnowledgeEditDesignLayout(), 4800);
    // The expected place comes from the layout function, given the same height of 4800 twips.
    EXPECT_EQ(w->fields().btnConfirm()->geometry(), TwipsRectToPixels(l.btnConfirm));
    EXPECT_LE(w->fields().btnConfirm()->geometry().bottom(), w->height());
    EXPECT_EQ(w->fields().txtCaption()->text(), "Apple");

    w->fields().txtDescribe()->setPlainText("from the bar");
    w->ConfirmClick();
    EXPECT_EQ(ts.messages.messages, QStringList{QStringLiteral("编辑成功!")});
    // One save reaches both lists, and each keeps its own icon number for a picture, 2 here and 8
    // in the main list.
    EXPECT_EQ(RowLine(barList, "W" + QString::number(apple)), "2 Apple from the bar");
    EXPECT_EQ(RowLine(mainList, "W" + QString::number(apple)), "8 Apple from the bar");
    EXPECT_FALSE(w->isVisible());
    // Closing undoes what loading did: the flag goes back to 0 and both hosts are enabled again.
    EXPECT_EQ(ts.run.bottomEditForm, 0);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(bar.isEnabled());
    EXPECT_FALSE(ts.run.subWindowOpen);
}

TEST_F(KnowledgeWindowsTest, EditShowsAPictureWhoseExtnameIsNoPlainNameFromMemory)
{
    // Used in a file name, this extension would lead out of the pic folder, so no cached copy may
    // be written for the item.
    ExecuteSharedSql("update knowledge set extname='../../x' where id=?", {apple});
    auto w = OpenEdit(OpenFrom::Own, "K" + QString::number(apple));
    EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join('|').toStdString();
    EXPECT_TRUE(w->pictureArea().imgPhoto()->showsLoadedPicture()) << "shown from the stored bytes";
    EXPECT_TRUE(w->pictureArea().picture().cachedPath().isEmpty());
    // The pic folder may be absent or empty; either way nothing was cached.
    EXPECT_FALSE(QDir(folder.file("pic")).exists() && !QDir(folder.file("pic")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder.file("x")));
    w->pictureArea().ViewClick();  // no file to open
    EXPECT_TRUE(ts.desktop.Calls("OpenDocument").isEmpty());
    // Saving keeps the stored picture: icon 8 stays.
    w->ConfirmClick();
    // Without a cached file or a chosen one the picture counts as kept, so the save must not
    // overwrite the stored bytes.
    EXPECT_EQ(DbRow(apple).value("pic").toByteArray(), jpg);
    EXPECT_EQ(RowLine(mainList, "W" + QString::number(apple)), "8 Apple fruit");
}

TEST_F(KnowledgeWindowsTest, OpeningFunctionsReturnWhenTheWindowHasClosed)
{
    const struct {
        const char* window;
        std::function<void()> open;
    } cases[] = {
        {"frmKnowledgeNew", [this] { OpenDataWindow<frmKnowledgeNew>(ts.services); }},
        {"frmKnowledgeEdit", [this] { OpenDataWindow<frmKnowledgeEdit>(ts.services); }},
    };
    // One selection serves both windows: New takes the categories of the item, Edit the item
    // itself.
    ts.dataHost.selection.g_TreeItemOpenFrom = OpenFrom::Own;
    ts.dataHost.selection.txtKey = "K" + QString::number(apple);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        bool wasOpen = false;
        // Queued before the window opens, because c.open() does not return until the window has
        // closed. The timer fires in the event loop that runs inside that call.
        QTimer::singleShot(0, [&] {
            // The opening function hands out no pointer, so the window is looked up by object
            // name. Requiring it to be visible also shows that it really opened.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == QString::fromLatin1(c.window) && top->isVisible()) {
                    // Read before the close, which lowers the flag.
                    wasOpen = ts.run.subWindowOpen;
                    top->close();
                }
        });
        c.open();
        // Stays false if no matching window was found, so a call that returns without opening
        // anything fails here.
        EXPECT_TRUE(wasOpen);
        EXPECT_FALSE(ts.run.subWindowOpen);
    }
}

}  // namespace
