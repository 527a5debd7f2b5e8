// The company affairs' and courier links' workflows on a fixture shared database with plain-list
// main views and plain own lists: keys and pictures by flag and address, the checks on trimmed
// texts, the writes limited to the rows of their own kind, and the patches that find a node or a
// row whatever its flag digit and skip what is not there.
#include <gtest/gtest.h>

#include "affairs_courier/affairs_logic.h"
#include "affairs_courier/courier_logic.h"
#include "affairs_fixture.h"
#include "data/pylib.h"
#include "browse/main_views.h"
#include "ui/common/plain_item_list.h"
#include "db_settings.h"

namespace {

using qvtest::Lines;

template <typename Item>
using PlainList = qvtest::PlainItemList<Item>;

// Adds the managers' own lists and a form builder to the seeded database. Tests pass an own list
// to a save or delete, or nullptr where there is none.
class AffairsLogicTest : public qvtest::AffairsDbTest {
protected:
    // The default description is not blank, so a test about titles or addresses does not stop at
    // the description check.
    AffairForm Form(const QString& title, bool useUrl = false, const QString& url = QString(),
                    const QString& description = "说明") const
    {
        return {title, description, useUrl, url};
    }
    PlainList<AffairItem> ownAffairs;
    PlainList<CourierItem> ownLinks;
    clsPYLib pinyin;
};

TEST(AffairKeys, KeyAndPicturesFollowTheFlagAndTheAddress)
{
    // The key takes its digit from the flag alone: id 25 gives "T3125" when on, even with a blank
    // address. The pictures need both the flag and a non-blank address, so on with "   " still
    // shows 10 in the tree and 4 in the bar.
    struct Case {
        bool urlOn;
        const char* url;
        const char* nodeKey;
        const char* rowKey;
        int treeImage;
        int barIcon;
    } cases[] = {
        {true, "www.example.com", "T3125", "C125", 9, 3},
        {true, "", "T3125", "C125", 10, 4},
        {true, "   ", "T3125", "C125", 10, 4},
        {false, "www.example.com", "T3025", "C025", 10, 4},
        {false, "", "T3025", "C025", 10, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AffairNodeKey(c.urlOn, 25), c.nodeKey);
        EXPECT_EQ(AffairRowKey(c.urlOn, 25), c.rowKey);
        EXPECT_EQ(AffairTreeImage(c.urlOn, c.url), c.treeImage) << c.urlOn << c.url;
        EXPECT_EQ(AffairBarIcon(c.urlOn, c.url), c.barIcon) << c.urlOn << c.url;
    }
}

TEST_F(AffairsLogicTest, ChecksInOrderOnTrimmedTextsWithinTheAffairsOnly)
{
    // Taken before any check runs, to prove at the end that checking writes nothing.
    const QStringList before = Table();
    // Several forms have two faults, which fixes the order of the checks: a blank title is
    // reported before a blank address, and so is a blank description. A duplicate title sets no
    // focus field.
    struct Case {
        AffairWriter writer;
        qint64 id;
        AffairForm form;
        const char* message;  // "" passes
        AffairField focus;
    } cases[] = {
        {AffairWriter::EditConfirm, 0, Form("x"), "请选择要编辑的记录!", AffairField::None},
        {AffairWriter::NewConfirm, 0, Form("  ", true, ""), "请输入标题!", AffairField::Title},
        {AffairWriter::ManagerAdd, 0, Form("x", true, "", " \t"), "请输入描述!", AffairField::Description},
        {AffairWriter::ManagerAdd, 0, Form("x", true, "   "), "启用网址后，网址不能为空!", AffairField::Url},
        {AffairWriter::NewConfirm, 0, Form(" 请假 "), "此标题已经存在!", AffairField::None},
        {AffairWriter::ManagerEdit, affairOn, Form("请假"), "此标题已经存在!", AffairField::None},
        {AffairWriter::EditConfirm, affairOff, Form("请假"), "", AffairField::None},  // its own title
        // A big category or a courier link of that title does not count.
        {AffairWriter::NewConfirm, 0, Form("大类"), "", AffairField::None},
        {AffairWriter::NewConfirm, 0, Form("顺丰"), "", AffairField::None},
        {AffairWriter::NewConfirm, 0, Form("it's 100%_"), "", AffairField::None},
        {AffairWriter::NewConfirm, 0, Form("x", false, "   "), "", AffairField::None},  // no address needed
    };
    for (const Case& c : cases) {
        const AffairCheck check = CheckAffair(c.writer, c.form, c.id);
        // An empty message and ok have to agree, so a failed check cannot come back without a
        // text.
        EXPECT_EQ(check.ok, QString(c.message).isEmpty()) << c.form.title.toStdString();
        EXPECT_EQ(check.message, QString(c.message)) << c.form.title.toStdString();
        EXPECT_EQ(check.focus, c.focus) << c.form.title.toStdString();
    }
    EXPECT_EQ(Table(), before);
}

TEST_F(AffairsLogicTest, AddStoresTrimmedAndHangsTheNodeUnderI3VisibleWithoutListRows)
{
    // Runs under both sort settings, because the new node and the new own-list row are expected at
    // the end in either case.
    for (const char* sort : {"1", "2"}) {
        qvtest::DbConfig().SetText(SettingKey::Sort, sort);
        const QString title = QString("新 %1").arg(sort);
        // Title and address are passed with blanks around them; the stored row and the node below
        // must hold them without.
        const AffairSave on = SaveAffair(AffairWriter::ManagerAdd, Form(" " + title + " ", true, " www.example.com/a "),
                                         0, pinyin, &ownAffairs, &views);
        ASSERT_TRUE(on.written());
        // Table is ordered by id, so its last line is the new row. It carries itemid 3 and the
        // current user "tester".
        EXPECT_EQ(Table().last(), QString("%1 %2|说明|1|www.example.com/a|3|tester").arg(on.id).arg(title));
        EXPECT_EQ(Lines(tree).last(), QString("T31%1 I3 %2 9 www.example.com/a").arg(on.id).arg(title));
        EXPECT_EQ(tree.madeVisible.last(), QString("T31%1").arg(on.id));
        EXPECT_EQ(ownAffairs.rows.last().id, on.id);
        EXPECT_TRUE(ownAffairs.rows.last().urlOn);
    }
    // The address is kept when it is off; the node is then an affair shown in its view window.
    const AffairSave off = SaveAffair(AffairWriter::NewConfirm, Form("关", false, "www.example.com/b"), 0, pinyin,
                                      &ownAffairs, &views);
    ASSERT_TRUE(off.written());
    // With the flag off the key digit is 0 and the picture 10, although the node's tag still holds
    // the address.
    EXPECT_EQ(Lines(tree).last(), QString("T30%1 I3 关 10 www.example.com/b").arg(off.id));
    EXPECT_EQ(Stored(off.id).value("flag").toInt(), 0);
    // The two rows come from the two ManagerAdd calls of the loop; NewConfirm adds none even
    // though the list was passed to it.
    EXPECT_EQ(ownAffairs.rows.size(), 2);  // the New window has no own list
    // The new affairs come after the courier links' root in the tree's order, but under "I3".
    EXPECT_EQ(query.rows.size(), 5);
    // Both lists keep their seeded size: an add reaches the tree but not the query list or the
    // bar.
    EXPECT_EQ(bar.rows.size(), 2);
}

TEST_F(AffairsLogicTest, EditSwitchesTheFlagBothWaysAndRekeysNodeAndRowsInPlace)
{
    // The cases run in sequence on the same data, each starting from what the one before left.
    // affairOff goes on and then off again, affairOn off and then on.
    struct Case {
        qint64 id;
        bool useUrl;
        const char* url;
        const char* node;
        const char* queryRow;
        const char* barRow;  // "" when the bar does not hold it
    } cases[] = {
        {affairOff, true, " www.example.com/x ", "T31%1 I3 甲 9 www.example.com/x", "C1%1 9 甲|乙|1|www.example.com/x",
         "C1%1 3 甲|乙|1|www.example.com/x"},
        {affairOff, false, "www.example.com/x", "T30%1 I3 甲 10 www.example.com/x", "C0%1 10 甲|乙|0|www.example.com/x",
         "C0%1 4 甲|乙|0|www.example.com/x"},
        {affairOn, false, "", "T30%1 I3 甲2 10 ", "C0%1 10 甲2|乙|0|", ""},
        {affairOn, true, "https://example.com", "T31%1 I3 甲2 9 https://example.com", "C1%1 9 甲2|乙|1|https://example.com",
         ""},
    };
    for (const Case& c : cases) {
        const QString title = c.id == affairOff ? "甲" : "甲2";
        // Both places are 1-based and looked up before the save, when the key still has its old
        // flag digit. Reading the same places afterwards shows that the entry was rekeyed where it
        // stood, not removed and appended.
        const int nodePlace = FindTypeNodeIndex(&tree, 3, c.id);
        const int rowPlace = FindFlaggedRowIndex(&query, QChar('C'), c.id, 0);
        const AffairSave s =
            SaveAffair(AffairWriter::EditConfirm, Form(title, c.useUrl, c.url, " 乙 "), c.id, pinyin, nullptr, &views);
        ASSERT_TRUE(s.written());
        // For example, the first case turns "T30" plus the id into "T31" plus the same id, with
        // picture 9 and the trimmed address as tag.
        EXPECT_EQ(Lines(tree).at(nodePlace - 1), QString(c.node).arg(c.id));
        EXPECT_EQ(Lines(query).at(rowPlace - 1), QString(c.queryRow).arg(c.id));
        // The bar was seeded with affairOff at index 1 and without affairOn, so the affairOn cases
        // have no bar row to compare.
        if (*c.barRow) {
            EXPECT_EQ(Lines(bar).at(1), QString(c.barRow).arg(c.id));
        }
        const QSqlRecord r = Stored(c.id);
        EXPECT_EQ(r.value("flag").toInt(), c.useUrl ? 1 : 0);
        EXPECT_EQ(r.value("url").toString(), QString(c.url).trimmed());
        // An edit keeps the user who added the row, although the current user is "tester".
        EXPECT_EQ(r.value("username").toString(), "first");
        EXPECT_EQ(r.value("itemid").toInt(), 3);
    }
    // Changing rows leaves the count at four.
    EXPECT_EQ(query.rows.last().title, "数量：4");
    EXPECT_EQ(Lines(bar).at(0), QString("E0%1 4 圆通||0|yt.example.com").arg(linkOff));
}

TEST_F(AffairsLogicTest, ManagerEditPatchesTheOwnListAndSkipsWhatTheViewsLack)
{
    // The own list starts with the affair under its old title and flag, so the save has a row to
    // patch.
    ownAffairs.rows = {{affairOff, "请假", "流程", false, "www.example.com/leave"}};
    // Another query mode: the main query list shows no affairs; the node was removed meanwhile.
    query.rows = {MakeCountRow(0)};
    RemoveTreeNode(&tree, Key("T30", affairOff));
    // Taken after the node is removed, so the later comparison fails if the save puts the node
    // back.
    const QStringList treeBefore = Lines(tree);
    const AffairSave s = SaveAffair(AffairWriter::ManagerEdit, Form("请假二", true, "www.example.com"), affairOff,
                                    pinyin, &ownAffairs, &views);
    ASSERT_TRUE(s.written());
    EXPECT_EQ(ownAffairs.rows.at(0).title, "请假二");
    EXPECT_TRUE(ownAffairs.rows.at(0).urlOn);
    EXPECT_EQ(Lines(tree), treeBefore);
    EXPECT_EQ(Lines(query), QStringList{"数量：0"});
    // The bar still holds the affair and is patched even though the tree and the query list lack
    // it: flag 1 gives the key "C1" and, with an address, icon 3.
    EXPECT_EQ(Lines(bar).at(1), QString("C1%1 3 请假二|说明|1|www.example.com").arg(affairOff));
    EXPECT_EQ(Stored(affairOff).value("name").toString(), "请假二");
}

// A row gone meanwhile, or an id that names a row of another kind (a stale key), is an error:
// nothing is written, nothing patched.
TEST_F(AffairsLogicTest, EditOfAGoneRowOrAnotherKindsRowWritesAndPatchesNothing)
{
    // Deletes straight from the table, so the tree and the lists still show the affair, as they
    // would after another program removed it.
    ExecuteSharedSql("delete from type where id=?", {affairOn});
    const QStringList table = Table(), treeBefore = Lines(tree), queryBefore = Lines(query);
    // One id without a row, one of a category and one of a courier link; all three have to fail
    // with the same error number.
    for (qint64 id : {affairOn, big, linkOn}) {
        try {
            SaveAffair(AffairWriter::EditConfirm, Form("新"), id, pinyin, &ownAffairs, &views);
            // Without this line a save that throws nothing would pass unnoticed.
            ADD_FAILURE() << "no error for " << id;
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), kDbErrorNoRow);
        }
    }
    EXPECT_EQ(Table(), table);
    EXPECT_EQ(Lines(tree), treeBefore);
    EXPECT_EQ(Lines(query), queryBefore);
    EXPECT_TRUE(ownAffairs.rows.isEmpty());
    // Reading is limited to affairs in the same way as writing.
    EXPECT_THROW(ReadAffair(big), DbError);
    EXPECT_THROW(ReadAffair(linkOn), DbError);
    // The stored description has blanks around it and comes back trimmed.
    const AffairItem read = ReadAffair(affairOff);
    EXPECT_EQ(read.title, "请假");
    EXPECT_EQ(read.description, "流程");
    EXPECT_FALSE(read.urlOn);
}

TEST_F(AffairsLogicTest, DeleteRemovesRowNodeAndRowsOfEitherFlagAndRewritesTheCount)
{
    ownAffairs.rows = {{affairOff, "请假", "流程", false, ""}, {affairOn, "报销", "单据", true, ""}};
    // One affair has flag 0 and the other flag 1, so the node and rows must be found under both
    // digits.
    DeleteItem(AffairWrites(), affairOff, &ownAffairs, &views);
    DeleteItem(AffairWrites(), affairOn, &ownAffairs, &views);
    // The id exists but belongs to a category; the delete is expected to leave its row and node in
    // place without an error.
    DeleteItem(AffairWrites(), big, &ownAffairs, &views);  // not an affair: stays
    EXPECT_TRUE(Stored(affairOff).isEmpty());
    EXPECT_TRUE(Stored(affairOn).isEmpty());
    EXPECT_FALSE(Stored(big).isEmpty());
    EXPECT_TRUE(ownAffairs.rows.isEmpty());
    // The root "I3" stays after its last child is gone.
    EXPECT_EQ(tree.keys(), (QStringList{"I2", Key("T20", big), "I3", "I4", Key("T41", linkOn), Key("T40", linkOff)}));
    // Two of the four rows were affairs, so the count row falls from four to two.
    EXPECT_EQ(query.texts(), (QStringList{Key("E1", linkOn), Key("E0", linkOff), "数量：2"}));
    EXPECT_EQ(bar.texts(), QStringList{Key("E0", linkOff)});
}

TEST_F(AffairsLogicTest, SearchesBindTheirTextsAndKeepTheirMeaning)
{
    // The quote in the name and the percent sign and underscore in the texts would break the
    // statement or act as wildcards if they were not bound and escaped.
    const qint64 quote = InsertRowShared("type", {{"name", "it's 50%"}, {"description", "d"}, {"flag", 1},
                                                  {"url", "http://a.example.com/x_y"}, {"itemid", 3}});
    // A null name separates the list and query statements, which return this row, from the live
    // search, which leaves it out even for an empty text.
    const qint64 nameless = InsertRowShared("type", {{"name", QVariant()}, {"description", "d"}, {"flag", 1}, {"itemid", 3}});
    // Reads the id from the first column and keeps the row order, so the comparisons cover the
    // sorting as well as the matches.
    const auto ids = [](const BoundStatement& s) {
        QList<qint64> out;
        for (const QSqlRecord& r : QueryRowsShared(s.sql, s.params))
            out << r.value(0).toLongLong();
        return out;
    };
    // With the second argument false the address text is ignored, so "no such" still finds all
    // four; with true only rows with flag 1 remain. Wildcards count as plain characters: "x%y"
    // would otherwise match "x_y", and "5_%" would match "50%".
    struct Case {
        BoundStatement statement;
        QList<qint64> ids;
    } cases[] = {
        {AffairListStatement(qvtest::DbOrder()), {affairOff, affairOn, quote, nameless}},
        {AffairQueryStatement("", false, "no such", qvtest::DbOrder()), {affairOff, affairOn, quote, nameless}},
        {AffairQueryStatement("  ", true, "", qvtest::DbOrder()), {affairOn, quote, nameless}},
        {AffairQueryStatement(" it's ", false, "", qvtest::DbOrder()), {quote}},
        {AffairQueryStatement("", true, "x_y", qvtest::DbOrder()), {quote}},
        {AffairQueryStatement("", true, "x%y", qvtest::DbOrder()), {}},
        {AffairQueryStatement("请假", true, "", qvtest::DbOrder()), {}},
        {AffairLiveSearchStatement("", qvtest::DbOrder()), {affairOff, affairOn, quote}},  // the affairs with a title
        {AffairLiveSearchStatement("50%", qvtest::DbOrder()), {quote}},
        {AffairLiveSearchStatement("5_%", qvtest::DbOrder()), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(c.statement), c.ids) << c.statement.sql.toStdString();
}

// ---- courier links ----

TEST_F(AffairsLogicTest, CourierChecksInOrderOnTrimmedTextsWithinTheLinksOnly)
{
    // A blank address has two messages, one for adding and another for both ways of editing. Names
    // are compared among links only, so the title of an affair or a category is free, and a link
    // may keep its own name.
    struct Case {
        CourierWriter writer;
        qint64 id;
        CourierForm form;
        const char* message;
        CourierField focus;
    } cases[] = {
        {CourierWriter::EditConfirm, 0, {"x", "u"}, "请选择要编辑的记录!", CourierField::None},
        {CourierWriter::NewConfirm, 0, {" ", ""}, "请输入名称!", CourierField::Name},
        {CourierWriter::ManagerAdd, 0, {"x", "  "}, "请输入网址!", CourierField::Url},
        {CourierWriter::ManagerEdit, linkOn, {"x", " "}, "网址不能为空!", CourierField::Url},
        {CourierWriter::EditConfirm, linkOn, {"x", ""}, "网址不能为空!", CourierField::Url},
        {CourierWriter::NewConfirm, 0, {" 圆通 ", "u"}, "此名称已经存在!", CourierField::None},
        {CourierWriter::EditConfirm, linkOn, {"圆通", "u"}, "此名称已经存在!", CourierField::None},
        {CourierWriter::EditConfirm, linkOn, {"顺丰", "u"}, "", CourierField::None},
        {CourierWriter::NewConfirm, 0, {"请假", "u"}, "", CourierField::None},
        {CourierWriter::NewConfirm, 0, {"大类", "u"}, "", CourierField::None},
        {CourierWriter::NewConfirm, 0, {"o'neil", "u"}, "", CourierField::None},
    };
    for (const Case& c : cases) {
        const CourierCheck check = CheckCourier(c.writer, c.form, c.id);
        EXPECT_EQ(check.message, QString(c.message)) << c.form.name.toStdString();
        EXPECT_EQ(check.focus, c.focus) << c.form.name.toStdString();
    }
}

TEST_F(AffairsLogicTest, CourierAddAndEditOfEitherFlagPatchNodeAndRows)
{
    const CourierSave added = SaveCourier(CourierWriter::ManagerAdd, {" 中通 ", " zt.example.com "}, 0, pinyin,
                                          &ownLinks, &views);
    ASSERT_TRUE(added.written());
    // A link has no description, hence the two bars side by side. A new one is stored with flag 1.
    EXPECT_EQ(Table().last(), QString("%1 中通||1|zt.example.com|4|tester").arg(added.id));
    EXPECT_EQ(Lines(tree).last(), QString("T41%1 I4 中通 9 zt.example.com").arg(added.id));
    EXPECT_EQ(tree.madeVisible, QStringList{QString("T41%1").arg(added.id)});
    EXPECT_EQ(ownLinks.rows.size(), 1);
    // As with affairs, the new link is not put into the query list, which keeps four rows and its
    // count row.
    EXPECT_EQ(query.rows.size(), 5);

    // A flag-0 link is found and changed like any other: node text and tag, rows name and address.
    const QString url(500, QChar('a'));
    // The address is 500 characters long with a blank at each end, so the save must trim it
    // without shortening it.
    const CourierSave edited =
        SaveCourier(CourierWriter::EditConfirm, {"圆通快递", " " + url + " "}, linkOff, pinyin, nullptr, &views);
    ASSERT_TRUE(edited.written());
    // Index 7 is the seeded place of this node; the link added above stands after it. Picture 9
    // stays although the flag is 0.
    EXPECT_EQ(Lines(tree).at(7), QString("T40%1 I4 圆通快递 9 %2").arg(linkOff).arg(url));
    EXPECT_EQ(Lines(query).at(3), QString("E0%1 4 圆通快递||0|%2").arg(linkOff).arg(url));
    EXPECT_EQ(Lines(bar).at(0), QString("E0%1 4 圆通快递||0|%2").arg(linkOff).arg(url));
    const QSqlRecord r = Stored(linkOff);
    EXPECT_EQ(r.value("url").toString(), url);  // whole, not cut to a box's limit
    // A link's edit changes name and address but not the flag, so the keys "T40" and "E0" stay
    // valid.
    EXPECT_EQ(r.value("flag").toInt(), 0);
    EXPECT_EQ(r.value("username").toString(), "first");
    EXPECT_EQ(ReadCourier(linkOff).url, url);

    // Missing node and rows are skipped; the own list follows.
    ownLinks.rows = {{linkOn, "顺丰", ""}};
    // Now the query list has no link rows, and the next line removes the node, so only the own
    // list is left to follow the edit.
    query.rows = {MakeCountRow(0)};
    RemoveTreeNode(&tree, Key("T41", linkOn));
    ASSERT_TRUE(SaveCourier(CourierWriter::ManagerEdit, {"顺丰速运", "sf"}, linkOn, pinyin, &ownLinks, &views).written());
    EXPECT_EQ(ownLinks.rows.at(0).name, "顺丰速运");
    EXPECT_EQ(Lines(query), QStringList{"数量：0"});
}

TEST_F(AffairsLogicTest, CourierEditOfAnotherKindOrGoneRowAndDeleteOfEitherFlag)
{
    const QStringList table = Table();
    // An affair, a category and an id that has no row; each must throw before the table is
    // changed.
    for (qint64 id : {affairOn, big, qint64(9999)})
        EXPECT_THROW(SaveCourier(CourierWriter::EditConfirm, {"新", "u"}, id, pinyin, nullptr, &views), DbError);
    EXPECT_EQ(Table(), table);
    EXPECT_THROW(ReadCourier(affairOn), DbError);

    // The own list may be nullptr. The first link has flag 0 and the second flag 1, so both key
    // digits are covered.
    DeleteItem(CourierWrites(), linkOff, nullptr, &views);
    DeleteItem(CourierWrites(), linkOn, nullptr, &views);
    DeleteItem(CourierWrites(), affairOn, nullptr, &views);  // not a link: stays
    EXPECT_FALSE(Stored(affairOn).isEmpty());
    EXPECT_TRUE(Stored(linkOff).isEmpty());
    // The affair passed to the link delete keeps its node, and the root "I4" stays without
    // children.
    EXPECT_EQ(tree.keys(), (QStringList{"I2", Key("T20", big), "I3", Key("T30", affairOff), Key("T31", affairOn), "I4"}));
    EXPECT_EQ(query.texts(), (QStringList{Key("C0", affairOff), Key("C1", affairOn), "数量：2"}));
    EXPECT_EQ(bar.texts(), QStringList{Key("C0", affairOff)});

    // Reads the name from the second column, in row order.
    const auto names = [](const BoundStatement& s) {
        QStringList out;
        for (const QSqlRecord& r : QueryRowsShared(s.sql, s.params))
            out << r.value(1).toString();
        return out;
    };
    // Both seeded links are deleted by now, so these two are the whole list. The search for "a_"
    // must find "a_b" alone; as a wildcard the underscore would let "axb" through as well.
    InsertRowShared("type", {{"name", "a_b"}, {"url", "u"}, {"flag", 1}, {"itemid", 4}});
    InsertRowShared("type", {{"name", "axb"}, {"url", "u"}, {"flag", 1}, {"itemid", 4}});
    EXPECT_EQ(names(CourierListStatement(qvtest::DbOrder())), (QStringList{"a_b", "axb"}));
    EXPECT_EQ(names(CourierQueryStatement(" a_ ", qvtest::DbOrder())), QStringList{"a_b"});
    // The affair of this title is still stored, so the empty result shows that the search stays
    // within the links.
    EXPECT_EQ(names(CourierQueryStatement("请假", qvtest::DbOrder())), QStringList{});
}

}  // namespace
