// The knowledge manager's workflows on a fixture shared database with real pictures, a plain list
// in the manager list's place and plain-list main views: the checks, adding with the picture the
// edit area shows, changing and deleting by the loaded row, the "常用" cell, rows changed behind
// the window's back (through a connection of their own), the statements and the export.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <atomic>
#include <chrono>
#include <thread>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "app/globals.h"
#include "data/database.h"
#include "data/own_connection.h"
#include "test_wait.h"
#include "data/pylib.h"
#include "knowledge/knowledge_fixture.h"
#include "knowledge/knowledge_manager_logic.h"
#include "ui/browse/fake_views.h"
#include "orphan_rows.h"
#include "db_settings.h"
#include "shared_text.h"

namespace {

// The manager's list as plain rows; new rows are appended.
class PlainManagerList : public KnowledgeManagerList {
public:
    // The tests seed, index and compare this list directly, so position counts: SetUp puts Apple
    // at 0 and Plain at 1, and an added item is found at `rows.last()`.
    QList<ManagerRow> rows;
    void AddRow(const ManagerRow& row) override { rows.append(row); }
    // Replaces the first row with this key as a whole and in its place, so the order stays. An
    // unknown key gives false and leaves the list as it was.
    bool UpdateRowById(const QString& id, const ManagerRow& row) override
    {
        for (auto& r : rows)
            if (r.key == id) {
                r = row;
                return true;
            }
        return false;
    }
    bool RemoveRowById(const QString& id) override
    {
        // `removeIf` returns how many rows went, so 0 becomes false and tells the caller that no
        // row had the key.
        return rows.removeIf([&](const ManagerRow& r) { return r.key == id; }) > 0;
    }
    // Hands out a copy: changing the result does not change the list, and it stays valid after the
    // row is replaced or removed.
    std::optional<ManagerRow> RowById(const QString& id) const override
    {
        for (const auto& r : rows)
            if (r.key == id)
                return r;
        return std::nullopt;
    }
};

// Runs a statement on a connection of its own, as another workstation would.
void ExecuteElsewhere(const QString& sql)
{
    const QString name = QStringLiteral("elsewhere");
    {
        // The inner block ends the life of the query and the handle before `removeDatabase` runs.
        // Qt warns that a connection is still in use when a handle outlives that call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(SharedDbPath());
        // An ASSERT leaves only this helper, which must therefore return void. The calling test
        // carries on, already marked as failed.
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
    // Frees the fixed name, so the next call can register a new connection under it; some tests
    // call this helper twice.
    QSqlDatabase::removeDatabase(name);
}

// Holds two items in one small category: Apple is common and has a jpg, Plain is neither common
// nor pictured. The database rows, the manager list and the tree are set up to agree, so a test
// can check that a workflow changes all three together, or none of them when it fails.
class KnowledgeManagerLogicTest : public KnowledgeDbTest {
protected:
    void SetUp() override
    {
        g_UserName = "tester";
        g_MaxPicMB = 1;
        KnowledgeDbTest::SetUp();
        // Parents go in before children: the small category needs the id of the big one, and both
        // items need the ids of the two categories.
        digital = InsertRowShared("type", {{"name", "数码"}, {"itemid", 2}});
        phone = InsertRowShared("goods", {{"name", "手机"}, {"typeid", digital}});
        apple = InsertRowShared("knowledge", {{"name", "Apple"}, {"description", "fruit"}, {"typeid", digital},
                                              {"goodsid", phone}, {"commonflag", 1}, {"extname", "jpg"}, {"pic", jpg}});
        plain = InsertRowShared("knowledge", {{"name", "Plain"}, {"description", "text"}, {"typeid", digital},
                                              {"goodsid", phone}, {"commonflag", 0}});
        // Node keys are a letter and a row id: "G" for the small category, "K" for an item under
        // it, "C" for the same item under the common node "I1". Apple is common and so has both a
        // "K" and a "C" node; Plain starts with its "K" node only.
        const QString a = QString::number(apple), p = QString::number(plain), g = "G" + QString::number(phone);
        tree.nodes = {{"I1", "", "common", 1, ""},       {"C" + a, "I1", "Apple", 8, "fruit"},
                      {g, "", "手机", 6, ""},            {"K" + a, g, "Apple", 8, "fruit"},
                      {"K" + p, g, "Plain", 7, "text"}};
        // The set keeps plain pointers to members of this fixture, so they stay valid for the
        // whole test.
        views.tree = &tree;
        views.lvQuery = &mainList;
        views.barList = &barList;
        list.rows = {MakeKnowledgeManagerRow({a, "Apple", "fruit", "数码", "手机", true, true}),
                     MakeKnowledgeManagerRow({p, "Plain", "text", "数码", "手机", false, false})};
    }

    // Gives a form that breaks no category check: both combo indexes are 1, and a test sets one to
    // 0 to stand for nothing chosen. The common flag is false, so a test that changes Apple and
    // wants it to stay common must set the flag itself.
    KnowledgeForm Form(const QString& title, const QString& description = QStringLiteral("d")) const
    {
        return {title, description, 1, 1, QString::number(digital), QString::number(phone), "数码", "手机", false};
    }
    // The text "(none)" stands in when no picture comes back, so one comparison tells a missing
    // picture from the fixture's bytes.
    QByteArray StoredPicture(qint64 id) const { return GetPictureShared("knowledge", id).value_or("(none)"); }
    // Ordered by id, so the joined names can be compared before and after a step without depending
    // on the order SQLite happens to return.
    QString Names() const
    {
        QStringList n;
        for (const QSqlRecord& r : QueryRowsShared("select name from knowledge order by id"))
            n << r.value(0).toString();
        return n.join(',');
    }

    qint64 digital = 0, phone = 0, apple = 0, plain = 0;
    FakeTree tree;
    FakeList mainList{true};
    FakeList barList{false};
    MainViewSet views;
    PlainManagerList list;
    clsPYLib pinyin;
};

TEST_F(KnowledgeManagerLogicTest, ChecksRefuseInOrderOnTheTrimmedTextAndBindTheTitle)
{
    struct Case {
        const char* name;
        KnowledgeForm form;
        QString message;  // "" when the item is added
    };
    // Each refused form breaks a single rule and is otherwise complete, so the message shows which
    // check spoke. "New" can be used again and again because none of the forms with that title is
    // stored.
    KnowledgeForm noBig = Form("New");
    noBig.bigCategoryIndex = 0;
    KnowledgeForm noSmall = Form("New");
    noSmall.smallCategoryIndex = 0;
    const QList<Case> cases = {
        {"blank title", Form("   "), kKnowledgeEnterTitleMessage},
        {"blank description", Form("New", " \n "), kKnowledgeEnterDescriptionMessage},
        {"no big category", noBig, kKnowledgeChooseBigMessage},
        {"no small category", noSmall, kKnowledgeChooseSmallMessage},
        {"taken in another letter case", Form(" apple "), kKnowledgeTitleExistsMessage},
        {"apostrophe", Form("O'Neil's"), ""},
        {"like characters", Form("100%_x"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = Names();
        const KnowledgeManagerSave saved = AddKnowledgeItem(c.form, PendingPicture(), pinyin, list, &views);
        // A passed check gives a null QString, which Qt treats as equal to the empty message in
        // the table, so one comparison covers accepted and refused cases.
        EXPECT_EQ(saved.check.ok ? QString() : saved.check.message, c.message);
        if (c.message.isEmpty()) {
            ASSERT_TRUE(saved.written());
            // An apostrophe pasted into the SQL text would end the literal early. Reading the name
            // back by the returned id shows that the trimmed title was stored character for
            // character.
            EXPECT_EQ(qvtest::SharedText("select name from knowledge where id=?", {saved.id}), c.form.title.trimmed());
            EXPECT_EQ(list.rows.last().key, QString::number(saved.id));
        } else {
            EXPECT_EQ(Names(), before);
        }
    }
}

TEST_F(KnowledgeManagerLogicTest, ChangeKeepsItsOwnTitleAndPatchesTheLoadedRowOnly)
{
    // `ChangeKnowledgeItem` is given no id of its own. Which row it writes follows from the
    // picture state and the `before` values returned by this load, so the two must come from the
    // same load.
    const KnowledgeManagerLoad load = LoadKnowledgeManagerRow(plain);
    KnowledgeForm form = Form("plain", "changed");  // its own title in another letter case
    const KnowledgeManagerSave saved = ChangeKnowledgeItem(form, load.picture, load.before, pinyin, list, &views);
    ASSERT_TRUE(saved.written());
    // Cell 2 is the title and cell 3 the description. The title now reads "plain" as typed, so the
    // duplicate check must leave out the row being changed.
    EXPECT_EQ(list.rows.at(1).cell(2), "plain");
    EXPECT_EQ(list.rows.at(1).cell(3), "changed");
    EXPECT_EQ(list.rows.at(0).cell(2), "Apple");
    // Apple's picture is compared too, so an update reaching more than the loaded row would show
    // here.
    EXPECT_EQ(StoredPicture(apple), jpg);

    // Another item's title is refused.
    EXPECT_EQ(ChangeKnowledgeItem(Form("APPLE"), load.picture, load.before, pinyin, list, &views).check.message,
              kKnowledgeTitleExistsMessage);
}

TEST_F(KnowledgeManagerLogicTest, ARowDeletedElsewhereIsReportedOnChangeAndNothingIsPatched)
{
    // The load has to come before the delete, so the change starts from values that were true when
    // they were read.
    const KnowledgeManagerLoad load = LoadKnowledgeManagerRow(apple);
    ExecuteElsewhere(QStringLiteral("delete from knowledge where id=%1").arg(apple));
    // Full copies of the list and the tree, taken before the attempt, let the checks below catch a
    // change to any row or node and not just to Apple's.
    const QList<ManagerRow> rowsBefore = list.rows;
    const QStringList treeBefore = TreeLines(tree);
    // A try block instead of EXPECT_THROW, because the error number matters: it must say that no
    // row was there, not that some other database error occurred.
    try {
        ChangeKnowledgeItem(Form("Apple", "new"), load.picture, load.before, pinyin, list, &views);
        FAIL() << "the change of a row that is gone went through";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), kDbErrorNoRow);
    }
    EXPECT_EQ(list.rows, rowsBefore);
    EXPECT_EQ(TreeLines(tree), treeBefore);
    // Only Plain is left: the failed change must not bring the deleted row back by inserting it.
    EXPECT_EQ(CountShared("select count(0) from knowledge"), 1);
}

TEST_F(KnowledgeManagerLogicTest, APictureChosenForOneRowNeverReachesAnother)
{
    KnowledgeManagerLoad first = LoadKnowledgeManagerRow(plain);
    // The choice lives in `first.picture` alone and nothing is saved yet, so Plain's row stays
    // without a picture unless that object is handed to a save.
    first.picture.Choose(WritePicture("chosen/cat.png", png));
    // Another row is loaded before the change: its own state replaces the first one whole.
    const KnowledgeManagerLoad second = LoadKnowledgeManagerRow(apple);
    KnowledgeForm form = Form("Apple", "fruit");
    // Apple is stored as common while `Form` says false. Setting the flag keeps the change to
    // nothing but the picture question.
    form.common = true;
    ASSERT_TRUE(ChangeKnowledgeItem(form, second.picture, second.before, pinyin, list, &views).written());
    EXPECT_EQ(StoredPicture(apple), jpg);
    EXPECT_EQ(StoredPicture(plain), "(none)");
}

TEST_F(KnowledgeManagerLogicTest, AddAfterAChangeThatKeptThePictureTakesItFromTheDatabase)
{
    const KnowledgeManagerLoad load = LoadKnowledgeManagerRow(apple);
    // Loading has written a copy of the stored picture to the cache. This must hold first, or the
    // missing file after the change would prove nothing.
    ASSERT_TRUE(QFile::exists(CachePath(apple, "jpg")));
    KnowledgeForm form = Form("Apple", "fruit");
    form.common = true;
    ASSERT_TRUE(ChangeKnowledgeItem(form, load.picture, load.before, pinyin, list, &views).written());
    ASSERT_FALSE(QFile::exists(CachePath(apple, "jpg")));  // the change removed the copy the box shows

    // `load.picture` is still the state from before the change and names Apple's stored picture.
    // Its cached file is gone, so the bytes for "Pear" have to come from Apple's row.
    const KnowledgeManagerSave added = AddKnowledgeItem(Form("Pear"), load.picture, pinyin, list, &views);
    ASSERT_TRUE(added.written());
    EXPECT_TRUE(added.hasPicture);
    EXPECT_EQ(StoredPicture(added.id), jpg);
    EXPECT_EQ(qvtest::SharedText("select extname from knowledge where id=?", {added.id}), "jpg");
    EXPECT_EQ(list.rows.last().icon, kKnowledgePictureIcon);

    // After "清除" the new item has none.
    PendingPicture cleared = load.picture;
    // Clears a copy, so the state loaded for Apple stays whole.
    cleared.Clear();
    const KnowledgeManagerSave bare = AddKnowledgeItem(Form("Plum"), cleared, pinyin, list, &views);
    ASSERT_TRUE(bare.written());
    EXPECT_EQ(StoredPicture(bare.id), "(none)");
}

TEST_F(KnowledgeManagerLogicTest, ALoadThatCannotCacheThePictureStillLoadsTheRowWithThePlaceholder)
{
    // A plain file now occupies the name of the cache folder, so no picture can be written beneath
    // it.
    folder.write("pic", "a file where the folder should be");
    const KnowledgeManagerLoad load = LoadKnowledgeManagerRow(apple);
    EXPECT_EQ(load.row.title, "Apple");
    // `stored` describes what can be shown and has no picture here, while `picture` still knows
    // that the row has one and is not set to write. The two must stay apart, or a failed cache
    // copy would look like an item without a picture.
    EXPECT_FALSE(load.stored.hasPicture());
    EXPECT_EQ(load.picture.itemId(), apple);
    EXPECT_TRUE(load.picture.hasStored());
    EXPECT_FALSE(load.picture.writesPicture());

    ExecuteElsewhere(QStringLiteral("delete from knowledge where id=%1").arg(plain));
    // A row that is gone is a different matter from a picture that cannot be cached: there is
    // nothing to load, so the call throws.
    EXPECT_THROW(LoadKnowledgeManagerRow(plain), DbError);
}

TEST_F(KnowledgeManagerLogicTest, CommonCellWritesFirstAndAFailedUpdateChangesNothing)
{
    // Plain: "否" -> "是"; its node comes without a picture image, from the stored row.
    EXPECT_TRUE(SwitchKnowledgeCommon(plain, list, &views));
    EXPECT_EQ(list.rows.at(1).cell(kKnowledgeCommonSubItem), "是");
    EXPECT_EQ(list.rows.at(1).colors.value(kKnowledgeCommonSubItem), kCommonYesColorBgr);
    EXPECT_EQ(CountShared("select commonflag from knowledge where id=?", {plain}), 1);
    // A tree line reads parent, key, text, icon and tip. With an id of 2 it would be "I1/C2 Plain
    // 7 text": the switch has given Plain its missing node under the common group.
    EXPECT_TRUE(TreeLines(tree).contains(QStringLiteral("I1/C%1 Plain 7 text").arg(plain)));

    // Apple: the update fails, nothing changes anywhere.
    ExecuteElsewhere(QStringLiteral("create trigger refuse before update of commonflag on knowledge "
                                    "when old.id=%1 begin select raise(abort,'refused'); end")
                         .arg(apple));
    // The trigger aborts an update of `commonflag` on Apple's row alone, so the failure comes from
    // the write itself while the row is still there. List and tree may only follow a write that
    // succeeded.
    const QList<ManagerRow> rowsBefore = list.rows;
    const QStringList treeBefore = TreeLines(tree);
    EXPECT_THROW(SwitchKnowledgeCommon(apple, list, &views), DbError);
    EXPECT_EQ(list.rows, rowsBefore);
    EXPECT_EQ(TreeLines(tree), treeBefore);
    EXPECT_EQ(CountShared("select commonflag from knowledge where id=?", {apple}), 1);

    // A row deleted elsewhere: reported, nothing changes.
    ExecuteElsewhere(QStringLiteral("delete from knowledge where id=%1").arg(plain));
    EXPECT_THROW(SwitchKnowledgeCommon(plain, list, &views), DbError);
    // The cell keeps the "是" of the first switch, because the failed second one must not turn it
    // back.
    EXPECT_EQ(list.rows.at(1).cell(kKnowledgeCommonSubItem), "是");
}

TEST_F(KnowledgeManagerLogicTest, DeleteRemovesTheLoadedRowAndItsNodes)
{
    const KnowledgeManagerLoad load = LoadKnowledgeManagerRow(apple);
    // Apple was loaded as common, so its node under the common group has to go together with the
    // one under its category.
    DeleteKnowledgeItem(apple, load.before.common, list, &views);
    EXPECT_EQ(CountShared("select count(0) from knowledge where id=?", {apple}), 0);
    ASSERT_EQ(list.rows.size(), 1);
    EXPECT_EQ(list.rows.at(0).key, QString::number(plain));
    EXPECT_FALSE(tree.keys().contains("K" + QString::number(apple)));
    EXPECT_FALSE(tree.keys().contains("C" + QString::number(apple)));
}

TEST_F(KnowledgeManagerLogicTest, StatementsBindTheirTextsAndConditions)
{
    // A second small category under the same big one separates the two filters: the big category
    // finds all three items, the first small one only Apple and Plain.
    const qint64 other = InsertRowShared("goods", {{"name", "相机"}, {"typeid", digital}});
    InsertRowShared("knowledge", {{"name", "O'Neil 100%"}, {"description", "q"}, {"typeid", digital},
                                  {"goodsid", other}, {"commonflag", 0}});
    // Column 1 of every statement's result is the title. The titles are sorted, so these cases
    // check which rows are found and leave their order to the listing test below.
    auto titles = [](const KnowledgeStatement& s) {
        QStringList t;
        for (const QSqlRecord& r : QueryRowsShared(s.sql, s.params))
            t << r.value(1).toString();
        t.sort();
        return t.join(',');
    };
    const QString d = QString::number(digital), p = QString::number(phone);
    struct Case {
        const char* name;
        KnowledgeStatement statement;
        QString titles;
    };
    // " o'n " finds "O'Neil 100%" once trimmed and compared without letter case. "_" finds
    // nothing, though as a wildcard it would match every name. " PL " finds Plain, and also Apple,
    // which holds "pl" in the middle.
    const QList<Case> cases = {
        {"all", KnowledgeListStatement(qvtest::DbOrder()), "Apple,O'Neil 100%,Plain"},
        {"apostrophe", KnowledgeQueryStatement(" o'n ", "", "", false, qvtest::DbOrder()), "O'Neil 100%"},
        {"percent is literal", KnowledgeQueryStatement("0%", "", "", false, qvtest::DbOrder()), "O'Neil 100%"},
        {"underscore is literal", KnowledgeLiveSearchStatement("_", qvtest::DbOrder()), ""},
        {"big category only", KnowledgeQueryStatement("", d, "", false, qvtest::DbOrder()), "Apple,O'Neil 100%,Plain"},
        {"small category", KnowledgeQueryStatement("", d, p, false, qvtest::DbOrder()), "Apple,Plain"},
        {"common", KnowledgeQueryStatement("", "", "", true, qvtest::DbOrder()), "Apple"},
        {"live search ignores the rest", KnowledgeLiveSearchStatement(" PL ", qvtest::DbOrder()), "Apple,Plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(titles(c.statement), c.titles);
    }
}

// The list filled from the catalogue shows the statements' rows, cell for cell and in order, under
// every Sort value: padded and Null names, initials that hold the text when the name does not,
// categories missing or of another kind, a small category without a big one, "常用" stored as
// 2, text and a real, ties in every ordering column.
TEST_F(KnowledgeManagerLogicTest, ListingsGiveTheStatementsRowsInOrder)
{
    // This category has `itemid` 3 where the fixture's has 2, which makes it the one of another
    // kind; the item "Pear 100%" is placed in it.
    const qint64 affair = InsertRowShared("type", {{"name", " 公告 "}, {"itemid", 3}});
    const qint64 camera = InsertRowShared("goods", {{"name", " 相机 "}, {"typeid", digital}});
    struct Item {
        // Variants let one column hold a Null, a number and a text in turn, which SQLite accepts,
        // so both ways of listing must read odd values alike.
        QVariant name, pycode, typeId, goodsId, common, serial, useTime;
    };
    // Each serial number and each use time occurs twice among these six, so neither column alone
    // settles the order. The ids 777 and 999 stand for categories without a row, and "plx" occurs
    // only in the initials of the item whose name is Null.
    const QList<Item> items = {
        {" Apricot ", "apz", digital, camera, 2, 3, 5},
        {QVariant(), "plx", digital, phone, 0, 1, 5},
        {"Pear 100%", "lp", affair, 999, "1", 3, 0},
        {"a_b", QVariant(), 777, QVariant(), "x", 1, 7},
        {"APPLE pie", "ap", digital, QVariant(), 0.5, 2, 7},
        {"", "ap", QVariant(), camera, 1, 2, 0},
    };
    for (const Item& i : items)  // one of them in a small category that is gone
        qvtest::InsertOrphanRow(DbKind::Shared, "knowledge",
                                {{"name", i.name}, {"pycode", i.pycode}, {"typeid", i.typeId}, {"goodsid", i.goodsId},
                                 {"commonflag", i.common}, {"serialnum", i.serial}, {"usetime", i.useTime}});
    ExecuteSharedSql("update knowledge set description=' padded ' where name='Plain'");

    // Every cell with its colour, and the icon.
    const auto Line = [](const ListRowData& row) {
        const ManagerRow r = ManagerRow::FromListRow(row, int(KnowledgeManagerColumns().size()) - 2);
        QStringList colors;
        for (auto it = r.colors.cbegin(); it != r.colors.cend(); ++it)
            colors << QStringLiteral("%1:%2").arg(it.key()).arg(it.value(), 0, 16);
        // Sorted so that the text does not depend on the order in which the container gives its
        // entries.
        colors.sort();
        return r.key + '|' + r.cells.join('|') + '|' + colors.join(',') + '#' + QString::number(r.icon);
    };
    const auto sqlRows = [&](const KnowledgeStatement& s) {
        QStringList lines;
        // Declared before the query, so it is destroyed after it and the connection outlasts the
        // reading of the rows.
        DbSession session(DbKind::Shared);
        QSqlQuery q = session.exec(s.sql, s.params);
        while (q.next())
            lines << Line(ReadKnowledgeManagerRow(q).ToListRow());
        return lines;
    };
    const auto catalogueRows = [&](const ManagerListing& l) {
        QStringList lines;
        // The refs mean something only together with the snapshot in the same result, so every
        // lookup below takes both from here.
        const CatalogueResult result = SearchManagerListing(l);
        const std::shared_ptr<const CatalogueRowFormat> format = KnowledgeManagerFormat();
        for (const CatalogueRef ref : result.refs) {
            // The full row includes the description in cell 3. The cell-by-cell comparison below
            // leaves that one out, since it covers only cells painted without a read.
            const ListRowData row = format->fullRow(*result.snapshot, ref);
            lines << Line(row);
            // The cells painted without a read are the same as the full row's.
            for (int sub : {1, 2, 4, 5, 6})
                EXPECT_EQ(format->cell(*result.snapshot, ref, sub), row.subItem(sub)) << sub;
            EXPECT_EQ(format->color(*result.snapshot, ref, 6), row.subItemColor(6));
            EXPECT_EQ(format->icon(*result.snapshot, ref), row.icon);
        }
        return lines;
    };
    const QString d = QString::number(digital), p = QString::number(phone), c = QString::number(camera);
    for (const char* sort : {"1", "2", "3", "4", "x"}) {
        // Set before the cases are built, because `DbOrder()` is called while they are; each pass
        // therefore makes its statements and listings anew. "x" is no number, so both sides must
        // also agree on what an unusable value means.
        qvtest::DbConfig().SetText(SettingKey::Sort, sort);
        struct Case {
            QString what;
            KnowledgeStatement statement;
            ManagerListing listing;
        };
        // The statement and the listing of a case must get the same arguments, or comparing them
        // says nothing.
        QList<Case> cases = {
            {"all", KnowledgeListStatement(qvtest::DbOrder()), KnowledgeListListing(qvtest::DbOrder())},
            {"query nothing", KnowledgeQueryStatement("  ", "", "", false, qvtest::DbOrder()),
             KnowledgeQueryListing("  ", "", "", false, qvtest::DbOrder())},
            {"query big", KnowledgeQueryStatement("", d, "", false, qvtest::DbOrder()),
             KnowledgeQueryListing("", d, "", false, qvtest::DbOrder())},
            {"query small", KnowledgeQueryStatement("", "", c, false, qvtest::DbOrder()),
             KnowledgeQueryListing("", "", c, false, qvtest::DbOrder())},
            {"query title big small common", KnowledgeQueryStatement(" A ", d, p, true, qvtest::DbOrder()),
             KnowledgeQueryListing(" A ", d, p, true, qvtest::DbOrder())},
            {"query common", KnowledgeQueryStatement("", "", "", true, qvtest::DbOrder()),
             KnowledgeQueryListing("", "", "", true, qvtest::DbOrder())},
            {"query title common", KnowledgeQueryStatement("ap", "", "", true, qvtest::DbOrder()),
             KnowledgeQueryListing("ap", "", "", true, qvtest::DbOrder())},
        };
        // Adds twelve live searches to the seven cases above, 19 for each Sort value and 95 in
        // all. Among them are blank text, both letter cases, the wildcards "%" and "_" and a
        // backslash, which a LIKE pattern may treat specially.
        for (const char* text : {"", " ", "a", "AP", "ap", "plx", "p", "100%", "_", "%", "\\", "Pear 1"})
            cases << Case{QStringLiteral("live [%1]").arg(text), KnowledgeLiveSearchStatement(text, qvtest::DbOrder()),
                          KnowledgeLiveSearchListing(text, qvtest::DbOrder())};
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string("Sort ") + sort + ", " + k.what.toStdString());
            // The lists are compared line by line, so a missing row, an extra one or two rows
            // swapped all fail.
            EXPECT_EQ(catalogueRows(k.listing), sqlRows(k.statement));
        }
    }
}

TEST_F(KnowledgeManagerLogicTest, ExportCountsEveryPictureAndWritesOnlyMissingCopies)
{
    // Five items in the end, of which only Apple and this one have a picture; this one has no copy
    // in the folder yet.
    const qint64 second = InsertRowShared("knowledge", {{"name", "Second"}, {"description", "x"}, {"typeid", digital},
                                                        {"goodsid", phone}, {"extname", "png"}, {"pic", png}});
    for (const char* name : {"Third", "Fourth"})
        InsertRowShared("knowledge", {{"name", name}, {"description", "x"}, {"typeid", digital}, {"goodsid", phone}});
    // The text is no picture, so it shows that an existing file is kept for being there, whatever
    // it holds, and any overwriting would be seen below.
    WritePicture(QStringLiteral("pic/%1.jpg").arg(apple), "kept as it is");

    // The run goes on a thread of its own: the window's thread handles a call queued to it
    // while the pictures are looked for.
    std::atomic<bool> handled{false}, handledDuringRun{false};
    // The hook queues a call for the window's thread and then waits for it. If that thread were
    // blocked until the export ended, the call could not run during the wait and
    // `handledDuringRun` would stay false. The flags are atomic because two threads use them.
    g_rowsInPartsPartEnded = [&] {
        QMetaObject::invokeMethod(qApp, [&] { handled = true; }, Qt::QueuedConnection);
        if (qvtest::WaitHoldingEvents([&] { return handled.load(); }))
            handledDuringRun = true;
    };
    const KnowledgeExport result = ExportKnowledgePictures();
    // The hook refers to local variables of this test, so it must be emptied before they go out of
    // scope; a later run would otherwise call into dead references.
    g_rowsInPartsPartEnded = {};
    EXPECT_TRUE(handledDuringRun) << "the window's thread stood still through the run";
    // Two pictures are counted, Apple's and Second's, but only Second's is written, since Apple's
    // copy already exists.
    EXPECT_EQ(result.pictures, 2);
    EXPECT_EQ(result.written, 1);
    EXPECT_EQ(folder.read(QStringLiteral("pic/%1.jpg").arg(apple)), "kept as it is");
    EXPECT_EQ(folder.read(QStringLiteral("pic/%1.png").arg(second)), png);
    // The message gives the number of pictures found, 2, and not the 1 file written.
    EXPECT_TRUE(KnowledgeExportMessage(result).startsWith(QStringLiteral("已生成2张图片!\r\n (目录")));
    // An empty result counts zero pictures and gets a message of its own instead of "0".
    EXPECT_EQ(KnowledgeExportMessage({}), kKnowledgeNoPicturesMessage);
}

}  // namespace
