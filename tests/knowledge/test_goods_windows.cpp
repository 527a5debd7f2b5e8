// The small-category windows on a fixture database, plain views and the test services: the checks
// (blank, no big category, a name taken in another letter case or under another big category,
// an apostrophe, its own name), the move to another big category (items, tree, bars), the
// manager's delete through the knowledge category delete, and a big category gone from under
// the combo.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QSqlRecord>

#include "app/globals.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "knowledge/frm_goods.h"
#include "knowledge_fixture.h"
#include "test_services.h"
#include "browse/category_bar_layout.h"
#include "ui/common/limited_edit.h"
#include "db_settings.h"

namespace {

// Exercises the add dialog, the edit dialog and the manager window for small categories, using two
// big categories with one small category each and one knowledge item under the first. Selection
// values tell a dialog where it was opened from; the test then picks a big category, types a name
// and confirms. Results are read back from the database, the fake tree, the recorded messages and
// the recorded bar rebuilds. Rows and nodes are created in pairs in the fixture, so both sides
// must change together when a category moves or goes.
class GoodsWindowsTest : public KnowledgeDbTest {
protected:
    void SetUp() override
    {
        KnowledgeDbTest::SetUp();
        g_UserName = "tester";
        g_UserGrade = 1;
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        ts.run.queryMode = QueryMode::Knowledge;
        ts.config.SetText(SettingKey::TypeDelMode, "1");
        ts.config.SetText(SettingKey::CloseMainNewEditPrompt, "1");
        ts.config.SetText(SettingKey::MainNewAfterFlag, "1");
        ts.views.tree = &tree;
        ts.views.lvQuery = &lvQuery;
        tree.addNode({"I2", "", "知识", 2});
        // Fills both members through their addresses; the address also decides the name, so big1
        // is "甲" and big2 is "乙".
        for (qint64* big : {&big1, &big2}) {
            *big = InsertRowShared("type", {{"name", big == &big1 ? "甲" : "乙"}, {"itemid", 2}});
            tree.addNode({Big(*big), "I2", big == &big1 ? "甲" : "乙", 5});
        }
        xiao = InsertRowShared("goods", {{"name", "Xiao"}, {"typeid", big1}});
        other = InsertRowShared("goods", {{"name", "别的"}, {"typeid", big2}});
        tree.addNode({Small(xiao), Big(big1), "Xiao", 6});
        tree.addNode({Small(other), Big(big2), "别的", 6});
        // The item holds its big category as well as its small one, so a move of the small
        // category has to rewrite typeid here too.
        item = InsertRowShared("knowledge", {{"name", "条目"}, {"typeid", big1}, {"goodsid", xiao}});
        tree.addNode({"K" + QString::number(item), Small(xiao), "条目", 7});
    }
    static QString Big(qint64 id) { return "T20" + QString::number(id); }
    static QString Small(qint64 id) { return "G" + QString::number(id); }
    static QStringList Goods()
    {
        QStringList l;
        // Each line is "name/typeid". In id order the fixture's "Xiao" is first, which the rename
        // check relies on.
        for (const QSqlRecord& r : QueryRowsShared("select name, typeid from goods order by id"))
            l << r.value(0).toString() + "/" + r.value(1).toString();
        return l;
    }
    // The user picks the entry with this text.
    static void Pick(QComboBox* combo, const QString& text)
    {
        const int i = combo->findText(text);
        // A fatal failure leaves only this helper, not the calling test.
        ASSERT_GE(i, 0) << text.toStdString();
        combo->setCurrentIndex(i);
        // setCurrentIndex() does not emit activated, which Qt keeps for a user's choice, so it is
        // emitted by hand.
        emit combo->activated(i);
    }

    qvtest::TestServices ts;
    FakeTree tree;
    FakeList lvQuery{true};
    qint64 big1 = 0, big2 = 0, xiao = 0, other = 0, item = 0;
};

TEST_F(GoodsWindowsTest, NameAndBigCategoryChecks)
{
    // In the stored column, b1 and b2 stand for the ids of the two big categories, known only once
    // the rows are inserted.
    const struct {
        const char* typed;
        const char* big;  // "" leaves "请选择大类"
        bool rename;
        QString message;  // "" when accepted
        QString stored;   // the renamed or added row
    } cases[] = {
        {"   ", "甲", false, "请输入名称!", ""},
        {" 新 ", "", false, "请选择大类!", ""},
        {" xiao ", "甲", false, "此名称已经存在!", ""},  // another letter case, same big category
        {"别的", "甲", false, "此名称已经存在!", ""},    // the name of another big category's
        {"O'Neil", "乙", false, "", "O'Neil/b2"},
        {"   ", "甲", true, "请输入名称!", ""},
        {" XIAO ", "甲", true, "", "XIAO/b1"},  // its own name in another letter case
        {"别的", "甲", true, "此名称已经存在!", ""},
        {"D'Arc", "甲", true, "", "D'Arc/b1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.rename ? " rename" : " add"));
        // Removes what earlier cases added. Restoring the name below is enough for the renamed
        // row, since every rename case picks "甲", its own big category.
        ExecuteSharedSql("delete from goods where id not in (?, ?)", {xiao, other});
        ExecuteSharedSql("update goods set name='Xiao' where id=?", {xiao});
        ts.messages.messages.clear();
        const QStringList before = Goods();
        ts.dataHost.selection.g_GoodsOpenFrom = CategoryFrom::CategoryBar;
        ts.dataHost.selection.txtLittleid = QString::number(xiao);
        // Left empty so that no big category is preselected when adding; the case with an empty
        // big then reaches the check with nothing chosen.
        ts.dataHost.selection.txtBigid = "";
        // Held by the shared base type, so both dialogs go through the same steps below.
        std::unique_ptr<GoodsDialog> d;
        if (c.rename)
            d = std::make_unique<frmGoodsEdit>(ts.services);
        else
            d = std::make_unique<frmGoodsNew>(ts.services);
        d->Load();
        // Loading has to be silent, or its message would be mixed up with the one the confirmation
        // gives.
        ASSERT_EQ(ts.messages.messages, QStringList());
        if (*c.big)
            Pick(d->cbGoodsType(), c.big);
        d->txtGoodsName()->setText(c.typed);
        d->btnConfirm()->Click();
        EXPECT_EQ(ts.messages.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        QStringList expected = before;
        QString stored = c.stored;
        // With big2 stored as id 2, "O'Neil/b2" becomes "O'Neil/2".
        stored.replace("b1", QString::number(big1)).replace("b2", QString::number(big2));
        // A rename changes the first line, an add appends one, and a refused case must leave the
        // list as it was.
        if (c.message.isEmpty() && c.rename)
            expected[0] = stored;
        else if (c.message.isEmpty())
            expected << stored;
        EXPECT_EQ(Goods(), expected);
    }
}

TEST_F(GoodsWindowsTest, AddFromTheTreeGoesUnderItsBigCategory)
{
    // A small category's node and a big category's node must both lead to the same big category.
    for (const QString& key : {Small(other), Big(big2)}) {
        SCOPED_TRACE(key.toStdString());
        ts.dataHost.selection.g_GoodsOpenFrom = CategoryFrom::Tree;
        ts.dataHost.selection.txtKey = key;
        ts.dataHost.selection.txtBigid = QString::number(big2);
        ts.dataHost.rebuilt.clear();
        frmGoodsNew d(ts.services);
        d.Load();
        EXPECT_EQ(d.cbGoodsType()->currentText(), "乙");
        EXPECT_EQ(d.BigId(), QString::number(big2));
        // The key makes the name differ between the passes, as the first pass's row is still
        // stored.
        d.txtGoodsName()->setText("新" + key);
        d.btnConfirm()->Click();
        const qint64 id = QueryRowsShared("select max(id) from goods").first().value(0).toLongLong();
        EXPECT_EQ(CountShared("select count(0) from goods where id=? and typeid=? and username='tester'", {id, big2}), 1);
        const int node = FindTreeNodeIndex(Small(id), &tree);
        ASSERT_NE(node, 0);
        EXPECT_EQ(tree.node(node).parentKey, Big(big2));
        EXPECT_EQ(tree.node(node).image, 6);
        // The rebuild of the little bar carries the id of the big category that received the new
        // entry.
        EXPECT_EQ(ts.dataHost.rebuilt, (std::vector<std::pair<CategoryBar, qint64>>{{CategoryBar::Little, big2}}));
    }
}

TEST_F(GoodsWindowsTest, MovingTakesItsItemsAndNodeAlong)
{
    ts.dataHost.selection.g_GoodsOpenFrom = CategoryFrom::Tree;
    ts.dataHost.selection.txtKey = Small(xiao);
    ts.dataHost.selection.txtBigid = QString::number(big1);  // the former one is shown
    frmGoodsEdit d(ts.services);
    d.Load();
    ASSERT_EQ(d.txtGoodsName()->text(), "Xiao");
    ASSERT_EQ(d.BigId(), QString::number(big1));
    Pick(d.cbGoodsType(), "乙");
    d.txtGoodsName()->setText("小乙");
    d.btnConfirm()->Click();
    EXPECT_EQ(ts.messages.messages, QStringList());
    EXPECT_EQ(CountShared("select count(0) from goods where id=? and typeid=? and name='小乙'", {xiao, big2}), 1);
    // The item's typeid must follow its small category to the new big one.
    EXPECT_EQ(CountShared("select count(0) from knowledge where goodsid=? and typeid=?", {xiao, big2}), 1);
    const QStringList lines = TreeLines(tree);
    EXPECT_TRUE(lines.contains(QStringLiteral("%1/%2 小乙 6").arg(Big(big2), Small(xiao)))) << lines.join("\n").toStdString();
    // The small category's node keeps its key when it moves, so the item still hangs under the
    // same parent key.
    EXPECT_TRUE(lines.contains(QStringLiteral("%1/K%2 条目 7").arg(Small(xiao)).arg(item)));
    // The bar is rebuilt for the former big category, the one being shown, and not for the new
    // one.
    EXPECT_EQ(ts.dataHost.rebuilt, (std::vector<std::pair<CategoryBar, qint64>>{{CategoryBar::Little, big1}}));
}

TEST_F(GoodsWindowsTest, ManagerMovesRenamesAndDeletes)
{
    // Answers the confirmation that the delete further down asks for.
    ts.messages.answer("yes");
    frmGoods w(ts.services);
    w.Load();
    ASSERT_EQ(w.RowCount(), 2);
    emit w.RowChosen(*w.RowById(QString::number(xiao)));
    EXPECT_EQ(w.BigId(), QString::number(big1));
    // Only the big category changes here; the name stays as the chosen row filled it in.
    Pick(w.cbGoodsType(), "乙");
    w.btnGoodsEdit_Click();
    EXPECT_EQ(ts.messages.messages, QStringList{"编辑成功!"});
    EXPECT_EQ(w.RowById(QString::number(xiao))->cells, (QStringList{"Xiao", "乙"}));
    EXPECT_EQ(tree.node(FindTreeNodeIndex(Small(xiao), &tree)).parentKey, Big(big2));
    // A finished edit drops the chosen row, so the row has to be chosen again before the delete.
    EXPECT_FALSE(w.GoodsId());

    emit w.RowChosen(*w.RowById(QString::number(xiao)));
    w.btnGoodsDel_Click();
    EXPECT_EQ(ts.messages.questions.size(), 1);
    EXPECT_EQ(Goods(), QStringList{"别的/" + QString::number(big2)});
    // The fixture's one knowledge item lay under the deleted category and must go with it.
    EXPECT_EQ(CountShared("select count(0) from knowledge"), 0);
    EXPECT_EQ(FindTreeNodeIndex(Small(xiao), &tree), 0);
    EXPECT_EQ(FindTreeNodeIndex("K" + QString::number(item), &tree), 0);
    EXPECT_EQ(w.RowCount(), 1);
    EXPECT_EQ(w.cbGoodsType()->currentIndex(), 0);
}

TEST_F(GoodsWindowsTest, BigCategoryGoneFromUnderTheComboLeavesNoId)
{
    frmGoods w(ts.services);
    w.Load();
    Pick(w.cbGoodsType(), "甲");
    ASSERT_EQ(w.BigId(), QString::number(big1));
    // Deleted behind the window's back, so the combo still offers "甲".
    ExecuteSharedSql("delete from type where id=?", {big1});
    // Moves away and back so that "甲" is looked up anew. Just one message may result, as "乙" still
    // exists.
    Pick(w.cbGoodsType(), "乙");
    Pick(w.cbGoodsType(), "甲");
    ASSERT_EQ(ts.messages.messages.size(), 1);
    EXPECT_TRUE(ts.messages.messages.first().startsWith("错误号为：")) << ts.messages.messages.first().toStdString();
    // The id of "乙", picked in between, must not linger, or the add below would file the new row
    // under the wrong big category.
    EXPECT_EQ(w.BigId(), "");
    w.txtGoodsName()->setText("孤儿");
    w.btnGoodsadd_Click();
    // With no id the add stops at the usual check, and no row is stored.
    EXPECT_EQ(ts.messages.messages.last(), "请选择大类!");
    EXPECT_EQ(CountShared("select count(0) from goods where name='孤儿'"), 0);
}

}  // namespace
