// The big-category windows on a fixture database, plain views and the test services: the name
// checks (blank, apostrophe, another letter case, own name, a type row of another kind), the tree
// node and the big bar after add and rename, the Edit dialog's id from the tree or the bar, and
// the manager's delete through the knowledge category delete (grade 0 refused).
#include <gtest/gtest.h>

#include <QSqlRecord>

#include "app/globals.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "knowledge/frm_goods_type.h"
#include "knowledge_fixture.h"
#include "test_services.h"
#include "browse/category_bar_layout.h"
#include "ui/common/limited_edit.h"
#include "db_settings.h"

namespace {

// Runs the manager window and its edit dialog on rows that the fixture stores in temporary
// databases, with the same categories mirrored by hand as nodes of a fake tree. The tests set the
// selection and the user's grade, load a window, type into it and press its buttons. They then
// compare what was stored, which messages were recorded, how the tree changed and which bars were
// asked to rebuild. The services and the tree live for a whole test, so a loop over several cases
// has to clear or restore what the last pass left.
class GoodsTypeWindowsTest : public KnowledgeDbTest {
protected:
    void SetUp() override
    {
        // Goes first, since the inserts below need the databases it creates.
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
        abc = InsertRowShared("type", {{"name", "ABC"}, {"itemid", 2}});
        // A type row with another itemid. It gets no tree node, and Big() leaves it out because it
        // reads itemid 2 only.
        other = InsertRowShared("type", {{"name", "外类"}, {"itemid", 1}});
        // The key is "T20" followed by the row id, so id 7 gives "T207". NodeText() looks nodes up
        // by the same form.
        tree.addNode({"T20" + QString::number(abc), "I2", "ABC", 5});
        small = InsertRowShared("goods", {{"name", "小"}, {"typeid", abc}});
        tree.addNode({"G" + QString::number(small), "T20" + QString::number(abc), "小", 6});
    }
    static QStringList Big()
    {
        // Ordered by id, so a row just added comes last and the expected lists can be written in
        // insertion order.
        QStringList names;
        for (const QSqlRecord& r : QueryRowsShared("select name from type where itemid=2 order by id"))
            names << r.value(0).toString();
        return names;
    }
    QString NodeText(qint64 id) const
    {
        // Index 0 means no such node. The empty text returned then is what the delete test reads
        // as "gone"; a found node reads like "I2 ABC 5".
        const int i = FindTreeNodeIndex("T20" + QString::number(id), &tree);
        return i ? QStringLiteral("%1 %2 %3").arg(tree.node(i).parentKey, tree.node(i).text).arg(tree.node(i).image)
                 : QString();
    }

    qvtest::TestServices ts;
    FakeTree tree;
    FakeList lvQuery{true};
    qint64 abc = 0, other = 0, small = 0;
};

TEST_F(GoodsTypeWindowsTest, NameChecksOnAddAndRename)
{
    const struct {
        const char* typed;
        bool rename;
        QString message;  // "" when accepted
        QStringList stored;
    } cases[] = {
        {"   ", false, "请输入名称!", {"ABC"}},
        {"", true, "请输入名称!", {"ABC"}},
        {" abc ", false, "此名称已经存在!", {"ABC"}},
        {"外类", false, "", {"ABC", "外类"}},  // a type row of another kind is no duplicate
        {"O'Neil", false, "", {"ABC", "O'Neil"}},
        {" abc ", true, "", {"abc"}},  // its own name in another letter case
        {"D'Arc", true, "", {"D'Arc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Undoes the previous case: added rows go and the first row gets its name back. The itemid
        // condition spares the row of the other kind, which the "外类" case needs.
        ExecuteSharedSql("delete from type where itemid=2 and id<>?", {abc});
        ExecuteSharedSql("update type set name='ABC' where id=?", {abc});
        ts.messages.messages.clear();
        frmGoodsType w(ts.services);
        w.Load();
        if (c.rename) {
            // The edit dialog finds its row through the selection, so this must be set before
            // Load().
            ts.dataHost.selection.txtBigid = QString::number(abc);
            frmGoodsTypeEdit d(ts.services);
            d.Load();
            ASSERT_EQ(d.txtName()->text(), "ABC");
            d.txtName()->setText(c.typed);
            d.btnConfirm()->Click();
        } else {
            w.txtName()->setText(c.typed);
            w.btnNew()->Click();
        }
        EXPECT_EQ(ts.messages.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // Names are stored trimmed: " abc " typed over "ABC" leaves exactly "abc".
        EXPECT_EQ(Big(), c.stored);
    }
}

// The tree is patched in both query modes; the bar is rebuilt in knowledge mode alone.
TEST_F(GoodsTypeWindowsTest, AddAndRenamePatchTreeAndBarOnlyForKnowledge)
{
    for (const QString mode : {"3", "1"}) {
        SCOPED_TRACE(qPrintable(mode));
        ts.run.queryMode = mode == "3" ? QueryMode::Knowledge : QueryMode::All;
        ts.dataHost.rebuilt.clear();
        frmGoodsType w(ts.services);
        w.Load();
        // The mode ends the name because the first pass's row stays stored; without it the second
        // add would meet a duplicate.
        w.txtName()->setText(" 新大类" + mode);
        w.btnNew()->Click();
        const qint64 id = QueryRowsShared("select max(id) from type").first().value(0).toLongLong();
        EXPECT_EQ(NodeText(id), "I2 新大类" + mode + " 5");
        EXPECT_EQ(CountShared("select count(0) from type where id=? and itemid=2 and username='tester'", {id}), 1);
        // Renamed from the tree's node.
        ts.dataHost.selection.g_GoodsOpenFrom = CategoryFrom::Tree;
        ts.dataHost.selection.txtKey = "T20" + QString::number(id);
        // Deliberately a different category from txtKey. Opened from the tree, the dialog has to
        // follow the key, and the check on ABC's node below shows that this one was not renamed.
        ts.dataHost.selection.txtBigid = QString::number(abc);
        frmGoodsTypeEdit d(ts.services);
        d.Load();
        d.txtName()->setText("改名" + mode);
        d.btnConfirm()->Click();
        EXPECT_EQ(NodeText(id), "I2 改名" + mode + " 5");
        EXPECT_EQ(NodeText(abc), "I2 ABC 5");
        // One rebuild for the add and one for the rename.
        const std::vector<std::pair<CategoryBar, qint64>> twice{{CategoryBar::Big, 0}, {CategoryBar::Big, 0}};
        EXPECT_EQ(ts.dataHost.rebuilt, mode == "3" ? twice : decltype(twice){});
    }
}

TEST_F(GoodsTypeWindowsTest, ManagerDeletesWithChildrenAndRefusesGradeZero)
{
    // Grade 0 runs first because its refusal leaves the rows in place for grade 1 to delete.
    for (const int grade : {0, 1}) {
        SCOPED_TRACE(grade);
        g_UserGrade = int16_t(grade);
        ts.messages.questions.clear();
        ts.messages.answer("yes");
        frmGoodsType w(ts.services);
        w.Load();
        w.txtName()->setText("ABC");
        w.btnQuery()->Click();
        // Must hold before RowById() is dereferenced below.
        ASSERT_EQ(w.RowCount(), 1);
        // A row chosen as a click does; the delete button is off for grade 0, the command refuses.
        emit w.RowChosen(*w.RowById(QString::number(abc)));
        w.btnDel_Click();
        const bool deleted = grade != 0;
        // The refusal comes before the confirmation, so grade 0 is asked nothing.
        EXPECT_EQ(ts.messages.questions.size(), deleted ? 1 : 0);
        EXPECT_EQ(Big(), deleted ? QStringList() : QStringList{"ABC"});
        // The fixture stores a single small category, under ABC, so a count of 0 proves it went
        // along.
        EXPECT_EQ(CountShared("select count(0) from goods"), deleted ? 0 : 1);
        EXPECT_EQ(NodeText(abc).isEmpty(), deleted);
        EXPECT_EQ(FindTreeNodeIndex("G" + QString::number(small), &tree) == 0, deleted);
        EXPECT_EQ(w.RowCount(), deleted ? 0 : 1);
    }
}

}  // namespace
