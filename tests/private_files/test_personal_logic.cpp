// The private items' workflows on a fixture private database with plain-list main views and a
// plain own list: the picture rules, the four writers' checks, writes and patches (by Sort, with
// and without pictures), a row deleted behind the window's back, the delete, the statements and
// the export of every stored picture.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

#include "app/globals.h"
#include "chat/cache_files.h"
#include "data/database.h"
#include "data/pylib.h"
#include "private_files/personal_logic.h"
#include "test_images.h"
#include "test_support.h"
#include "ui/browse/fake_views.h"
#include "ui/common/plain_item_list.h"

#include "qstring_print.h"
#include "db_settings.h"

namespace {

constexpr qint64 kMb = 1024 * 1024;

using PlainPersonalList = qvtest::PlainItemList<PersonalItem>;

using fakeviews::Lines;
using fakeviews::Row;

TEST(PersonalPictureRules, ExtensionSizeAndCacheName)
{
    struct Ext {
        QString path;
        std::optional<QString> ext;
    };
    // The extension is what follows the last dot of the file name, in its own case. The dot in
    // "/my.photos/cat" belongs to the folder, so there is no extension, and ".hidden" counts as
    // all extension.
    for (const Ext& c : {Ext{"/a/cat.large.png", "png"}, Ext{"/my.photos/cat", std::nullopt}, Ext{"x.JPG", "JPG"},
                         Ext{"/a/b/.hidden", "hidden"}})
        EXPECT_EQ(PersonalPictureExtension(c.path), c.ext) << qPrintable(c.path);

    struct Size {
        qint64 bytes;
        int limit;
        bool refused;
    };
    // The size is rounded to whole megabytes, halves to the even number, and then compared with
    // the limit. 2.5 becomes 2 and passes a limit of 2, but 3.5 becomes 4 and 1.5 becomes 2, so
    // both are refused; 2.6 becomes 3 and is refused as well.
    for (const Size& c : {Size{qint64(2.5 * kMb), 2, false}, Size{qint64(2.6 * kMb), 2, true}, Size{2 * kMb, 2, false},
                          Size{qint64(3.5 * kMb), 3, true}, Size{qint64(1.5 * kMb), 1, true}, Size{0, 0, false}})
        EXPECT_EQ(PersonalPictureTooBig(c.bytes, c.limit), c.refused) << c.bytes << " / " << c.limit;

    qvtest::TempProgramFolder folder;
    // Blanks around a stored extension are dropped before the name is built from the id and the
    // extension.
    EXPECT_EQ(PersonalPictureCachePath(5, " png "), folder.file("ppic/5.png"));
    // The extension comes from the database and becomes part of a path. One that is empty, made of
    // dots, or holds a separator or a control character gives an empty path, so no file is named
    // at all.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "p\x01g"})
        EXPECT_EQ(PersonalPictureCachePath(5, QString::fromLatin1(bad)), "") << bad;
}

// The fixture holds one item without a picture and one with, shown in the main, query and bar
// lists. Several tests call SetUp() again for each case, so it has to bring tables, cache and
// these lists back to the same start. It does not touch the own list, which such tests reset
// themselves.
class PersonalLogicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_UserName = "tester";
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        g_MaxPicMB = 1;
        EnsureDatabases();
        // A case run again starts from empty tables and no cached copies.
        ExecuteSql(DbKind::Personal, "delete from personal");
        ExecuteSql(DbKind::Personal, "delete from personaltype");
        // "ppic" may be a folder of copies or, in one test, a plain file. The first call removes
        // the folder and the second the file; whichever does not apply simply fails.
        QDir(folder.file("ppic")).removeRecursively();
        QFile::remove(folder.file("ppic"));
        work = InsertRowPersonal("personaltype", {{"name", "工作"}, {"serialnum", 1}});
        home = InsertRowPersonal("personaltype", {{"name", "家庭"}, {"serialnum", 2}});
        plain = InsertRowPersonal("personal", {{"name", "Plain"}, {"description", "d1"}, {"typeid", work},
                                               {"username", "first"}});
        // The quote in this title runs through the statements of most tests, so SQL built by
        // pasting text together would fail quickly.
        withPic = InsertRowPersonal("personal", {{"name", "it's"}, {"description", "d2"}, {"typeid", home},
                                                 {"pic", jpg}, {"extname", "jpg"}, {"username", "first"}});
        views.settings = &qvtest::DbConfig();  // a new row goes where the test's Sort puts it
        views.lvPersonal = &personal;
        views.lvQuery = &query;
        views.barList = &bar;
        // Icon 7 marks an item without a picture and 8 one with; in the bar the pair is 1 and 2. A
        // change that adds or removes a picture has to switch them.
        personal.rows = {Row(Key(plain), 7, "Plain", "d1"), Row(Key(withPic), 8, "it's", "d2"), MakeCountRow(2)};
        // "W3" is a row of another kind in the shared query list, and no action on a private item
        // may disturb it.
        query.rows = {Row("W3", 7, "knowledge", "d"), Row(Key(withPic), 8, "it's", "d2"), MakeCountRow(2)};
        bar.rows = {Row(Key(withPic), 2, "it's", "d2"), Row(Key(plain), 1, "Plain", "d1")};
    }
    // Every load, save, export and query must have closed its session by the end of the test.
    void TearDown() override { EXPECT_FALSE(IsDatabaseOpen(DbKind::Personal)); }

    static QString Key(qint64 id) { return "P" + QString::number(id); }
    // The description has blanks around it by default, so a stored "about" proves the trimming.
    PersonalForm Form(const QString& title, const QString& description = " about ") const
    {
        return {title, description, 2, QString::number(home), "家庭"};
    }
    // The whole table as one string, to compare before and after. Pictures appear only by type,
    // "blob" or "null"; StoredPic() is there to compare their bytes.
    QString Table() const
    {
        QStringList t;
        for (const QSqlRecord& r : QueryRowsPersonal(
                 "select id,name,description,typeid,username,typeof(pic),extname,pycode from personal order by id"))
            for (int i = 0; i < r.count(); ++i)
                t << r.value(i).toString();
        return t.join('|');
    }
    // Gives the text "null" when the item has no picture, which keeps that apart from an empty
    // one.
    QByteArray StoredPic(qint64 id) const { return GetPicturePersonal("personal", id).value_or(QByteArray("null")); }
    QString WriteFile(const QString& name, const QByteArray& bytes) const
    {
        folder.write(name, bytes);
        return folder.file(name);
    }
    // Loading also writes the picture to the cache as ppic/<id>.<extension>, and tests rely on
    // that copy being there afterwards.
    PendingPicture Loaded(qint64 id) const { return LoadPersonalRow(id).picture; }

    qvtest::TempProgramFolder folder;
    const QByteArray jpg = qvtest::ImageBytes("JPG", Qt::red, {8, 6});
    const QByteArray png = qvtest::ImageBytes("PNG", Qt::blue, {8, 6});
    qint64 work = 0, home = 0, plain = 0, withPic = 0;
    FakeList personal{true}, query{true}, bar{false};
    MainViewSet views;
    PlainPersonalList own;
    clsPYLib pinyin;
};

TEST_F(PersonalLogicTest, EachWriterChecksInOrderAndStoresNothingWhenRefused)
{
    PersonalForm noCategory = Form("NoCat");
    // Index 0 means that no category is chosen, even though the form still carries an id and a
    // name.
    noCategory.categoryIndex = 0;
    struct Case {
        const char* what;
        PersonalWriter writer;
        PersonalForm form;
        qint64 id;
        QString message;
        KnowledgeField focus;
    };
    // The order of the checks matters to the message. A manager edit with nothing loaded asks for
    // a record even though the title is blank too, and " it's " is trimmed before it is compared
    // with the stored titles.
    const QList<Case> cases = {
        {"manager add, blank title", PersonalWriter::ManagerAdd, Form("  \t"), 0, "请输入标题!", KnowledgeField::Title},
        {"New, blank description", PersonalWriter::NewConfirm, Form("T", "   "), 0, "请输入描述!",
         KnowledgeField::Description},
        {"New, no category", PersonalWriter::NewConfirm, noCategory, 0, "请选择分类!", KnowledgeField::BigCategory},
        {"New, a title with a quote taken", PersonalWriter::NewConfirm, Form(" it's "), 0, "此标题已经存在!",
         KnowledgeField::None},
        {"manager edit, nothing loaded", PersonalWriter::ManagerEdit, Form(" "), 0, "请选择要编辑的记录!",
         KnowledgeField::None},
        {"Edit, another item's title", PersonalWriter::EditConfirm, Form("Plain"), withPic, "此标题已经存在!",
         KnowledgeField::None},
    };
    const QString before = Table();
    for (const Case& c : cases) {
        // SavePersonal() takes no id of its own: the record to change travels inside the loaded
        // picture. An empty picture therefore means that nothing is loaded.
        const PendingPicture picture = c.id ? Loaded(c.id) : PendingPicture();
        const PersonalSave saved = SavePersonal(c.writer, c.form, picture, pinyin, &own, &views);
        EXPECT_FALSE(saved.written()) << c.what;
        EXPECT_EQ(saved.check.message, c.message) << c.what;
        EXPECT_EQ(saved.check.focus, c.focus) << c.what;
    }
    // A refusal must come before any write, so the table and both lists are the same as before the
    // six attempts.
    EXPECT_EQ(Table(), before);
    EXPECT_TRUE(own.rows.isEmpty());
    EXPECT_EQ(personal.rows.size(), 3);
}

TEST_F(PersonalLogicTest, AnAddStoresTheRowAndPlacesItInThePrivateListBySort)
{
    struct Case {
        const char* sort;
        PersonalWriter writer;
        bool picture;
        int at;  // index of the new row in lvPersonal
    };
    // "at" is where the new row must appear: under Sort "1" at index 2, after the two items and
    // before the count row; under "2" and "4" at the top.
    for (const Case& c : {Case{"1", PersonalWriter::ManagerAdd, true, 2}, Case{"2", PersonalWriter::NewConfirm, false, 0},
                          Case{"4", PersonalWriter::ManagerAdd, false, 0}}) {
        SetUp();
        own.rows.clear();
        // Has to follow SetUp(), which puts Sort back to "1".
        qvtest::DbConfig().SetText(SettingKey::Sort, c.sort);
        PendingPicture picture;
        if (c.picture)
            picture.Choose(WriteFile("photo.v2.png", png));
        const PersonalSave saved =
            SavePersonal(c.writer, Form(" O'Brien 's "), picture, pinyin, &own, &views);
        ASSERT_TRUE(saved.written()) << c.sort;
        const QSqlRecord r = QueryRowsPersonal("select name,description,typeid,username,extname,pycode from personal "
                                               "where id=?",
                                               {saved.id})
                                 .value(0);
        // Only the outer blanks go; the quote and the blank before the "'s" stay.
        EXPECT_EQ(r.value(0).toString(), "O'Brien 's");
        EXPECT_EQ(r.value(1).toString(), "about");
        EXPECT_EQ(r.value(2).toLongLong(), home);
        EXPECT_EQ(r.value(3).toString(), "tester");
        // "photo.v2.png" gives "png", since the last dot decides.
        EXPECT_EQ(r.value(4).toString(), c.picture ? "png" : "");
        EXPECT_EQ(StoredPic(saved.id), c.picture ? png : QByteArray("null"));
        EXPECT_EQ(personal.rows.at(c.at).key, Key(saved.id)) << c.sort;
        EXPECT_EQ(personal.rows.at(c.at).icon, c.picture ? 8 : 7);
        EXPECT_EQ(personal.rows.last().title, "数量：3");
        EXPECT_EQ(query.rows.size(), 3);  // an add leaves the query list and the bar alone
        EXPECT_EQ(bar.rows.size(), 2);
        // The manager shows its own list and gets the new row there. The New window's save leaves
        // that list alone even when one is passed.
        EXPECT_EQ(own.rows.size(), c.writer == PersonalWriter::ManagerAdd ? 1 : 0);
    }
}

TEST_F(PersonalLogicTest, TheManagersAddCopiesThePictureOfTheRowItShows)
{
    // No file is chosen here. The add takes over the picture of the loaded item, so the new record
    // must get its own copy of the same bytes.
    const PersonalSave saved = SavePersonal(PersonalWriter::ManagerAdd, Form("Copy"), Loaded(withPic), pinyin, &own, &views);
    ASSERT_TRUE(saved.written());
    EXPECT_TRUE(saved.hasPicture);
    EXPECT_EQ(StoredPic(saved.id), jpg);
}

TEST_F(PersonalLogicTest, AChangeRewritesTheItemsRowsAndDropsItsCachedCopy)
{
    struct Case {
        const char* what;
        PersonalWriter writer;
        int pictureStep;  // 0 untouched, 1 a new png chosen, 2 cleared
        QString username;
        QString typeofPic;
        int mainIcon, barIcon;
    };
    // The manager's edit keeps the stored user "first", while the Edit window writes the current
    // one.
    for (const Case& c : {Case{"manager, picture kept", PersonalWriter::ManagerEdit, 0, "first", "blob", 8, 2},
                          Case{"Edit, new picture", PersonalWriter::EditConfirm, 1, "tester", "blob", 8, 2},
                          Case{"Edit, cleared", PersonalWriter::EditConfirm, 2, "tester", "null", 7, 1}}) {
        // The case before has changed the record, so each one starts from fresh rows, and then
        // from an own list holding just this item.
        SetUp();
        own.rows = {PersonalItem{withPic, "it's", "d2", "家庭", true}};
        PendingPicture picture = Loaded(withPic);
        const QString cached = folder.file(QString("ppic/%1.jpg").arg(withPic));
        // Makes sure that the load has written the copy; otherwise its absence after the save
        // would prove nothing.
        ASSERT_TRUE(QFileInfo::exists(cached)) << c.what;
        if (c.pictureStep == 1)
            picture.Choose(WriteFile("new.png", png));
        if (c.pictureStep == 2)
            picture.Clear();
        // The title is the item's own apart from the blanks, so the duplicate check has to leave
        // the edited record out.
        const PersonalSave saved = SavePersonal(c.writer, Form(" it's "), picture, pinyin, &own, &views);
        ASSERT_TRUE(saved.written()) << c.what;  // its own title is no duplicate
        const QSqlRecord r =
            QueryRowsPersonal("select username,typeof(pic),extname from personal where id=?", {withPic}).value(0);
        EXPECT_EQ(r.value(0).toString(), c.username) << c.what;
        EXPECT_EQ(r.value(1).toString(), c.typeofPic) << c.what;
        // The copy goes in all three cases, even when the picture was kept.
        EXPECT_FALSE(QFileInfo::exists(cached)) << c.what;
        const QString line = QString("%1 %2 it's about").arg(Key(withPic)).arg(c.mainIcon);
        EXPECT_EQ(Lines(personal).at(1), line) << c.what;
        EXPECT_EQ(Lines(query).at(1), line) << c.what;
        EXPECT_EQ(Lines(bar).at(0), QString("%1 %2 it's about").arg(Key(withPic)).arg(c.barIcon)) << c.what;
        // Only the manager's writer patches the own list; after a save from the Edit window the
        // row there still reads "d2".
        EXPECT_EQ(own.rows.at(0).description, c.writer == PersonalWriter::ManagerEdit ? "about" : "d2") << c.what;
    }
}

TEST_F(PersonalLogicTest, AChangeOfAVanishedRowOrAnUnreadablePictureWritesAndPatchesNothing)
{
    struct Case {
        const char* what;
        std::function<void(PendingPicture&)> step;
    };
    // The steps read withPic when they run and not when the list is built, so they use the id that
    // the latest SetUp() has given.
    const QList<Case> cases = {
        {"row deleted meanwhile", [&](PendingPicture&) { ExecuteSql(DbKind::Personal, "delete from personal where id=?", {withPic}); }},
        {"chosen picture without a dot", [&](PendingPicture& p) { p.Choose(WriteFile("nodot", png)); }},
        {"chosen picture gone", [&](PendingPicture& p) { p.Choose(folder.file("missing.png")); }},
    };
    for (const Case& c : cases) {
        SetUp();
        PendingPicture p = Loaded(withPic);
        c.step(p);
        // Taken after the step, so that the row deleted by the test itself is not counted as a
        // change made by the save.
        const QString before = Table();
        const QStringList lists = Lines(personal) + Lines(query) + Lines(bar);
        // These failures arrive as an exception, unlike the refusals of the checks, which come
        // back in the result. It must be thrown before anything is written or patched.
        EXPECT_THROW(SavePersonal(PersonalWriter::EditConfirm, Form("Renamed"), p, pinyin, &own, &views), NumberedError)
            << c.what;
        EXPECT_EQ(Table(), before) << c.what;
        EXPECT_EQ(Lines(personal) + Lines(query) + Lines(bar), lists) << c.what;
        // With the row still there, the failed save must also leave the cached copy of the old
        // picture. For the deleted row the copy is not checked.
        if (std::string(c.what) != "row deleted meanwhile") {
            EXPECT_TRUE(QFileInfo::exists(folder.file(QString("ppic/%1.jpg").arg(withPic)))) << c.what;
        }
    }
    // A chosen file that grew past the limit since it was chosen is refused at the read.
    SetUp();
    PendingPicture p = Loaded(withPic);
    // 1.6 MB rounds to 2 and exceeds the limit of 1. Choose() accepts the path without complaint;
    // the size is judged when the save reads the file, and it comes back as a refusal rather than
    // an exception.
    p.Choose(WriteFile("big.png", QByteArray(int(1.6 * kMb), 'x')));
    const QString before = Table();
    const PersonalSave saved = SavePersonal(PersonalWriter::EditConfirm, Form("Renamed"), p, pinyin, &own, &views);
    EXPECT_EQ(saved.pictureRefusal, PictureRefusal::TooBig);
    EXPECT_EQ(Table(), before);
}

TEST_F(PersonalLogicTest, AStoredPictureThatCouldNotBeCachedIsKeptByTheNextChange)
{
    // "ppic" is a file: no copy can be written there.
    folder.write("ppic", "not a folder");
    const PersonalLoad load = LoadPersonalRow(withPic);
    // The window has no picture to show, yet the record does have one. The save must tell this
    // apart from a cleared picture, or changing only the description would wipe the stored bytes.
    EXPECT_FALSE(load.stored.hasPicture());
    EXPECT_EQ(load.picture.shownPath(), "");
    const PersonalSave saved = SavePersonal(PersonalWriter::ManagerEdit, Form("it's"), load.picture, pinyin, &own, &views);
    ASSERT_TRUE(saved.written());
    EXPECT_TRUE(saved.hasPicture);
    EXPECT_EQ(StoredPic(withPic), jpg);
}

TEST_F(PersonalLogicTest, ALinkAtTheCacheNameIsNeitherFollowedNorReplaced)
{
    QDir().mkpath(folder.file("ppic"));
    folder.write("outside.jpg", "keep me");
    const QString cached = folder.file(QString("ppic/%1.jpg").arg(withPic));
    // The link sits exactly where the copy of this picture would go. Writing through it would
    // overwrite outside.jpg, and putting a file in its place would remove the link; both the load
    // and the export must do neither.
    ASSERT_TRUE(QFile::link(folder.file("outside.jpg"), cached));
    const PersonalLoad load = LoadPersonalRow(withPic);
    EXPECT_FALSE(load.stored.hasPicture());
    EXPECT_EQ(folder.read("outside.jpg"), "keep me");
    EXPECT_TRUE(QFileInfo(cached).isSymLink());
    // The picture is skipped and not counted as written.
    EXPECT_EQ(ExportPersonalPictures().written, 0);
    EXPECT_EQ(folder.read("outside.jpg"), "keep me");
}

TEST_F(PersonalLogicTest, ADeleteTakesTheRowOutOfEveryListThatShowsIt)
{
    own.rows = {PersonalItem{plain, "Plain", "d1", "工作", false}, PersonalItem{withPic, "it's", "d2", "家庭", true}};
    // The main and query lists lose the row and their counts are set anew, with "W3" still in
    // place; the bar just loses the row.
    DeleteItem(PersonalWrites(), withPic, &own, &views);
    EXPECT_EQ(CountPersonal("select count(0) from personal where id=?", {withPic}), 0);
    EXPECT_EQ(own.rows.size(), 1);
    EXPECT_EQ(personal.texts(), (QStringList{Key(plain), "数量：1"}));
    EXPECT_EQ(query.texts(), (QStringList{"W3", "数量：1"}));
    EXPECT_EQ(bar.texts(), (QStringList{Key(plain)}));
}

TEST_F(PersonalLogicTest, StatementsMatchTitlesLiterallyAndByCategory)
{
    // A title with a percent sign, the SQL wildcard, shows whether search text is taken literally.
    InsertRowPersonal("personal", {{"name", "100% sure"}, {"description", "x"}, {"typeid", work}});
    // Runs the statement with its bound parameters and collects the titles in the order returned,
    // so the comparisons check sorting as well as matching.
    auto titles = [](const PersonalStatement& s) {
        QStringList t;
        DbSession session = OpenPersonalDb();
        QSqlQuery q = session.exec(s.sql, s.params);
        while (q.next())
            t << ReadPersonalItem(q).title;
        return t;
    };
    qvtest::DbConfig().SetText(SettingKey::Sort, "2");
    EXPECT_EQ(titles(PersonalListStatement(qvtest::DbOrder())), (QStringList{"100% sure", "it's", "Plain"}));
    // The search text is trimmed to "%" and finds only the title that contains that character. As
    // a wildcard it would return all three items.
    EXPECT_EQ(titles(PersonalQueryStatement(" % ", "", qvtest::DbOrder())), QStringList{"100% sure"});
    EXPECT_EQ(titles(PersonalQueryStatement("'", "", qvtest::DbOrder())), QStringList{"it's"});
    // A blank title sets no condition, so the category alone decides.
    EXPECT_EQ(titles(PersonalQueryStatement("   ", QString::number(work), qvtest::DbOrder())),
              (QStringList{"100% sure", "Plain"}));
    // "100% sure" also contains an "s" but belongs to the other category, so title and category
    // must both hold.
    EXPECT_EQ(titles(PersonalQueryStatement("s", QString::number(home), qvtest::DbOrder())), QStringList{"it's"});
    EXPECT_EQ(titles(PersonalLiveSearchStatement("", qvtest::DbOrder())).size(), 3);
}

TEST_F(PersonalLogicTest, TheExportWritesEachMissingCopyOnceAndCountsEveryPicture)
{
    const qint64 second = InsertRowPersonal("personal", {{"name", "png"}, {"pic", png}, {"extname", "png"}, {"typeid", work}});
    StoredPicturesExport first = ExportPersonalPictures();
    // The item without a picture is not counted, which leaves the fixture's jpg and the png added
    // here.
    EXPECT_EQ(first.pictures, 2);
    EXPECT_EQ(first.written, 2);
    EXPECT_EQ(folder.read(QString("ppic/%1.png").arg(second)), png);
    const StoredPicturesExport again = ExportPersonalPictures();
    EXPECT_EQ(again.pictures, 2);
    // Both copies exist by now, so nothing is written, but the number of pictures stays 2.
    EXPECT_EQ(again.written, 0);
    // The message reports the pictures and not the files written, so a repeated export still says
    // 2. An empty result has its own text.
    EXPECT_EQ(PersonalExportMessage(again),
              "已生成2张图片!\r\n(目录" + CacheFolderPath(CacheFolder::PersonalPictures) + "/)");
    EXPECT_EQ(PersonalExportMessage({}), "没有要生成的图片！");
}

}  // namespace
