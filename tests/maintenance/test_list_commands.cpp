// The commands of the tree's entries, the query list, the bar's list and the panel lists on a
// fixture database pair with plain-list views: what every delete leaves in the databases and in
// each view (count rows included), what the commands ask and log, grade 0, a failing statement,
// stale selection sources and keys that are not keys.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSqlRecord>

#include "data/database.h"
#include "knowledge/knowledge_fixture.h"
#include "maintenance/menu_command_fakes.h"
#include "browse/entry_keys.h"
#include "ui/common/recorded_message_boxes.h"
#include "shared_text.h"

namespace {

// An entry of the fixture: its database row, its tree nodes and the lists that show its row.
struct Entity {
    QString name;
    DbKind db;
    QString table;
    QStringList nodes;    // tree keys: the item node first, then a common-list node
    QString row;          // row key
    QStringList lists;    // the lists holding the row: "query", "simple", ..., "bar"
    bool common = false;  // knowledge on the common list
};

const QStringList kLists{"query", "simple", "file", "tools", "personal", "bar"};
const QString kConfirmLong = QStringLiteral("您确认要删除此条记录吗?");
const QString kConfirmShort = QStringLiteral("您确认要删除此记录吗?");
const QString kConfirmUncommon = QStringLiteral("您确认要把此条记录移出常用吗?");
const QString kNoRecord = QStringLiteral("请选择要删除的记录!");

// Sets a selection field, the bar's fields or an opener value by name.
void SetField(BrowseSelection& sel, BarSelection& bar, const QString& field, const QString& value)
{
    static const QMap<QString, QString BrowseSelection::*> kFields{
        {"txtKey", &BrowseSelection::txtKey},
        {"txtCaption", &BrowseSelection::txtCaption},
        {"txtLvid", &BrowseSelection::txtLvid},
        {"txtLvCaption", &BrowseSelection::txtLvCaption},
        {"txtLvDescribe", &BrowseSelection::txtLvDescribe},
        {"txtLv2id", &BrowseSelection::txtLv2id},
        {"txtLv2Caption", &BrowseSelection::txtLv2Caption},
        {"txtLvFileid", &BrowseSelection::txtLvFileid},
        {"txtLvFileName", &BrowseSelection::txtLvFileName},
        {"txtLvExtName", &BrowseSelection::txtLvExtName},
        {"txtLvToolid", &BrowseSelection::txtLvToolid},
        {"txtLvToolsCaption", &BrowseSelection::txtLvToolsCaption},
        {"txtLvToolsPath", &BrowseSelection::txtLvToolsPath},
        {"txtPersonalId", &BrowseSelection::txtPersonalId},
        {"txtPersonalCaption", &BrowseSelection::txtPersonalCaption},
    };
    // The opener values by the numbers the cases give them.
    static const QMap<QString, OpenFrom> kSources{{"1", OpenFrom::Own}, {"2", OpenFrom::Query}, {"3", OpenFrom::Bar}};
    static const QMap<QString, BrowsePanel> kPanels{{"1", BrowsePanel::Tree},   {"2", BrowsePanel::Query},
                                                    {"3", BrowsePanel::Simple}, {"4", BrowsePanel::File},
                                                    {"5", BrowsePanel::Tools},  {"6", BrowsePanel::Personal}};
    if (field == "source")
        sel.g_PanelItemOpenFrom = kSources.value(value, OpenFrom::None);
    else if (field == "panel")
        sel.g_CurrentPanel = kPanels.value(value, BrowsePanel::None);
    else if (field == "bar")
        bar.txtLvid = value;
    else if (field == "barDescribe")
        bar.txtLvDescribe = value;
    else if (kFields.contains(field))
        sel.*kFields.value(field) = value;
    else
        ADD_FAILURE() << "no field " << field.toStdString();
}

class ListCommandsTest : public KnowledgeDbTest {
protected:
    void SetUp() override
    {
        KnowledgeDbTest::SetUp();
        views.tree = &tree;
        views.lvQuery = &query;
        views.lvSimple = &simple;
        views.lvFile = &file;
        views.lvTools = &tools;
        views.lvPersonal = &personal;
        views.barList = &bar;
        for (int root = 1; root <= 4; ++root)
            tree.addNode({"I" + QString::number(root), "", "root", root});
        const QString big = QString::number(InsertRowShared("type", {{"name", "大"}, {"itemid", 2}}));
        const QString small = QString::number(InsertRowShared("goods", {{"name", "小"}, {"typeid", big.toLongLong()}}));
        tree.addNode({"T20" + big, "I2", "大", 5});
        tree.addNode({"G" + small, "T20" + big, "小", 6});
        AddKnowledge("k1", small, true);
        AddKnowledge("k2", small, false);
        AddType("a1", 3, 0);
        AddType("e1", 4, 1);
        AddPanelEntry("s1", DbKind::Shared, "simple", "S", "simple");
        AddPanelEntry("f1", DbKind::Shared, "file", "F", "file");
        AddPanelEntry("t1", DbKind::Personal, "tools", "L", "tools");
        AddPanelEntry("p1", DbKind::Personal, "personal", "P", "personal");
        AddPanelEntry("s2", DbKind::Shared, "simple", "S", "simple");
        for (const QString& l : kLists)
            if (l != "bar")
                List(l).rows << MakeCountRow(List(l).rows.size());
        tree0 = tree.keys();
        ASSERT_EQ(State(), Expected());
    }

    void AddKnowledge(const QString& name, const QString& small, bool common)
    {
        const QString id = QString::number(
            InsertRowShared("knowledge", {{"name", name}, {"goodsid", small.toLongLong()}, {"commonflag", common ? 1 : 0}}));
        Entity e{name, DbKind::Shared, "knowledge", {"K" + id}, "W" + id, {"query", "bar"}, common};
        tree.addNode({"K" + id, "G" + small, name, 7});
        if (common) {
            e.nodes << "C" + id;
            tree.addNode({"C" + id, "I1", name, 7});
        }
        Add(e);
    }
    void AddType(const QString& name, int itemId, int flag)
    {
        const QString id =
            QString::number(InsertRowShared("type", {{"name", name}, {"itemid", itemId}, {"flag", flag}}));
        const QString kf = QString::number(itemId) + QString::number(flag) + id;
        tree.addNode({"T" + kf, "I" + QString::number(itemId), name, 10});
        Add({name, DbKind::Shared, "type", {"T" + kf}, (itemId == 3 ? "C" : "E") + kf.mid(1), {"query"}});
    }
    void AddPanelEntry(const QString& name, DbKind db, const QString& table, const QString& prefix, const QString& list)
    {
        const DbValues v{{"name", name}};
        const qint64 id = db == DbKind::Shared ? InsertRowShared(table, v) : InsertRowPersonal(table, v);
        Add({name, db, table, {}, prefix + QString::number(id), {list, "query", "bar"}});
    }
    void Add(const Entity& e)
    {
        entities << e;
        for (const QString& l : e.lists)
            List(l).rows << Row(e.row, 7, e.name);
    }
    const Entity& Of(const QString& name) const
    {
        for (const Entity& e : entities)
            if (e.name == name)
                return e;
        ADD_FAILURE() << "no entity " << name.toStdString();
        return entities.first();
    }

    // The databases and views as lines: table contents, the common list, tree keys, list rows.
    QStringList State() const
    {
        QStringList s;
        auto names = [](DbKind db, const QString& table) {
            QStringList l;
            for (const QSqlRecord& r : QueryRows(db, QStringLiteral("select name from %1 where name not in ('大','小') order by id").arg(table)))
                l << r.value(0).toString();
            return table + ": " + l.join(' ');
        };
        for (const char* t : {"knowledge", "type", "simple", "file"})
            s << names(DbKind::Shared, t);
        for (const char* t : {"tools", "personal"})
            s << names(DbKind::Personal, t);
        QStringList common;
        for (const QSqlRecord& r : QueryRowsShared("select name from knowledge where commonflag=1 order by id"))
            common << r.value(0).toString();
        s << "common: " + common.join(' ');
        s << "tree: " + tree.keys().join(' ');
        for (const QString& l : kLists)
            s << l + ": " + const_cast<ListCommandsTest*>(this)->List(l).texts().join(' ');
        return s;
    }

    // The lines State() should give when the entities `gone` are deleted and those in
    // `uncommon` are off the common list.
    QStringList Expected(const QStringList& gone = {}, const QStringList& uncommon = {}) const
    {
        QStringList s;
        auto names = [&](const QString& table) {
            QStringList l;
            for (const Entity& e : entities)
                if (e.table == table && !gone.contains(e.name))
                    l << e.name;
            return table + ": " + l.join(' ');
        };
        for (const char* t : {"knowledge", "type", "simple", "file", "tools", "personal"})
            s << names(t);
        QStringList common, treeKeys = tree0;
        for (const Entity& e : entities) {
            if (e.common && !gone.contains(e.name) && !uncommon.contains(e.name))
                common << e.name;
            for (int i = 0; i < e.nodes.size(); ++i)
                if (gone.contains(e.name) || (i == 1 && uncommon.contains(e.name)))
                    treeKeys.removeAll(e.nodes.at(i));
        }
        s << "common: " + common.join(' ');
        s << "tree: " + treeKeys.join(' ');
        for (const QString& l : kLists) {
            QStringList rows;
            for (const Entity& e : entities)
                if (e.lists.contains(l) && !gone.contains(e.name))
                    rows << e.row;
            if (l != "bar")
                rows << CountRowText(rows.size());
            s << l + ": " + rows.join(' ');
        }
        return s;
    }

    FakeList& List(const QString& name)
    {
        FakeList* all[] = {&query, &simple, &file, &tools, &personal, &bar};
        return *all[kLists.indexOf(name)];
    }

    bool Run(const QString& item) { return RunListCommand(item, f.ctx); }

    FakeTree tree;
    FakeList query{true}, simple{true}, file{true}, tools{true}, personal{true}, bar{false};
    MainViewSet views;
    QList<Entity> entities;
    QStringList tree0;
    BrowseSelection sel;
    qvui::RecordedMessageBoxes boxes;
    RecordingMenuHost host;
    MenuContextFixture f{sel, boxes, host, &views};
};

// ---- deletes ----

enum KeyOf { kRowKey, kItemNode, kCommonNode };

// A command run on an entry: the menu item, the selection field the menu was prepared from, the
// entry whose key (its row's or one of its nodes') the field holds, and the selection source.
struct EntryCommand {
    const char* item;
    const char* field;
    const char* entity;
    KeyOf key;
    OpenFrom source;
};

struct DeleteCase {
    const char* name;
    const char* item;
    const char* field;   // the selection field the menu was prepared from
    const char* entity;  // whose key it holds
    KeyOf key;
    OpenFrom source;  // g_PanelItemOpenFrom
    QStringList gone, uncommon;
    QString question;
    QString reselect;  // the host's one log line, "" for none
};
void PrintTo(const DeleteCase& c, std::ostream* os)
{
    *os << c.name;
}

const DeleteCase kDeletes[] = {
    {"TreeKnowledge", "mnuRightDel", "txtKey", "k1", kItemNode, OpenFrom::Own, {"k1"}, {}, kConfirmLong, ""},
    {"QueryKnowledge", "mnuRightQueryDel", "txtLvid", "k1", kRowKey, OpenFrom::Query, {"k1"}, {}, kConfirmLong, "reselect Query"},
    {"TreeCommonEntry", "mnuRightDel", "txtKey", "k1", kCommonNode, OpenFrom::Own, {}, {"k1"}, kConfirmUncommon, ""},
    {"TreeAffair", "mnuRightDel", "txtKey", "a1", kItemNode, OpenFrom::Own, {"a1"}, {}, kConfirmLong, ""},
    {"QueryAffair", "mnuRightQueryDel", "txtLvid", "a1", kRowKey, OpenFrom::Query, {"a1"}, {}, kConfirmLong, "reselect Query"},
    {"TreeCourier", "mnuRightDel", "txtKey", "e1", kItemNode, OpenFrom::Own, {"e1"}, {}, kConfirmLong, ""},
    {"QueryCourier", "mnuRightQueryDel", "txtLvid", "e1", kRowKey, OpenFrom::Query, {"e1"}, {}, kConfirmLong, "reselect Query"},
    {"PanelPhrase", "mnuSimpleDel", "txtLv2id", "s1", kRowKey, OpenFrom::Own, {"s1"}, {}, kConfirmShort, "reselect Simple"},
    {"QueryPhrase", "mnuSimpleDel", "txtLvid", "s1", kRowKey, OpenFrom::Query, {"s1"}, {}, kConfirmShort, "reselect Query"},
    {"PanelTool", "mnuToolsPlusDel", "txtLvToolid", "t1", kRowKey, OpenFrom::Own, {"t1"}, {}, kConfirmLong, "reselect Tools"},
    {"QueryTool", "mnuToolsPlusDel", "txtLvid", "t1", kRowKey, OpenFrom::Query, {"t1"}, {}, kConfirmLong, "reselect Query"},
    {"PanelPrivate", "mnuPersonalDel", "txtPersonalId", "p1", kRowKey, OpenFrom::Own, {"p1"}, {}, kConfirmShort,
     "reselect Personal"},
    {"QueryPrivate", "mnuPersonalDel", "txtLvid", "p1", kRowKey, OpenFrom::Query, {"p1"}, {}, kConfirmShort, "reselect Query"},
    {"PanelFile", "mnuRightFileDel", "txtLvFileid", "f1", kRowKey, OpenFrom::Own, {"f1"}, {}, kConfirmLong, "reselect File"},
    {"QueryFile", "mnuRightFileDel", "txtLvid", "f1", kRowKey, OpenFrom::Query, {"f1"}, {}, kConfirmLong, "reselect Query"},
};

class DeleteTable : public ListCommandsTest, public ::testing::WithParamInterface<std::tuple<DeleteCase, bool>> {};

// The caption field beside each key field, which holds the title of the row selected.
QString TitleField(const QString& keyField)
{
    static const QMap<QString, QString> kTitles{{"txtLvid", "txtLvCaption"},          {"txtLv2id", "txtLv2Caption"},
                                                {"txtLvFileid", "txtLvFileName"},     {"txtLvToolid", "txtLvToolsCaption"},
                                                {"txtPersonalId", "txtPersonalCaption"}, {"txtKey", "txtCaption"}};
    return kTitles.value(keyField);
}

// "yes" deletes the row in its database and takes every node and row of the entry out of the
// views (count rows rewritten); "no" changes nothing. The question names, on a line of its own,
// the title of the entry it deletes (a tree node's as the tree shows it). A list delete then takes
// the list's selection again; nothing else reaches the desktop.
TEST_P(DeleteTable, DeletesOnYesAndPatchesEveryView)
{
    const auto& [c, yes] = GetParam();
    const Entity& e = Of(c.entity);
    const QString key = QStringLiteral(" %1 ").arg(c.key == kRowKey ? e.row : e.nodes.at(c.key - 1));
    SetField(sel, f.barFields, c.field, key);
    // A tree node's title comes from the tree, not from a caption an earlier selection left.
    SetField(sel, f.barFields, TitleField(c.field), c.key == kRowKey ? " " + e.name + " " : QStringLiteral("其他"));
    sel.g_PanelItemOpenFrom = c.source;
    boxes.answer(yes ? "yes" : "no");

    ASSERT_TRUE(Run(c.item));

    EXPECT_EQ(f.txtKey, key);
    // Taking an entry off the common list deletes nothing: its question stays as it is.
    EXPECT_EQ(boxes.questions, QStringList{c.key == kCommonNode ? c.question : c.question + "\r\n" + e.name});
    EXPECT_EQ(boxes.messages, QStringList{});
    EXPECT_EQ(State(), yes ? Expected(c.gone, c.uncommon) : Expected());
    EXPECT_EQ(host.log, c.reselect.isEmpty() ? QStringList{} : QStringList{c.reselect});
}

INSTANTIATE_TEST_SUITE_P(ListCommands, DeleteTable, ::testing::Combine(::testing::ValuesIn(kDeletes), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Yes" : "No");
                         });

// An entry whose tree nodes are gone already (a colleague's change, a reload) still leaves the
// query list and the bar's list.
TEST_F(ListCommandsTest, MissingTreeNodesAreSkippedAndTheListsStillPatched)
{
    for (const char* name : {"k1", "a1"})
        for (const QString& node : Of(name).nodes)
            ASSERT_TRUE(RemoveTreeNode(&tree, node));
    tree0 = tree.keys();
    sel.g_PanelItemOpenFrom = OpenFrom::Query;
    for (const char* name : {"k1", "a1"}) {
        sel.txtLvid = Of(name).row;
        boxes.answer("yes");
        ASSERT_TRUE(Run("mnuRightQueryDel"));
    }
    // A knowledge item without a common-list node, from the tree.
    sel.txtKey = Of("k2").nodes.first();
    boxes.answer("yes");
    ASSERT_TRUE(Run("mnuRightDel"));

    EXPECT_EQ(boxes.messages, QStringList{});
    EXPECT_EQ(State(), Expected({"k1", "a1", "k2"}));
}

// A statement that fails rolls its change back: database and views stay as they were, the error
// is shown in the error format and the list's selection is left alone.
TEST_F(ListCommandsTest, FailingStatementLeavesDatabaseAndViewsAsTheyWere)
{
    for (const char* t : {"delete on knowledge", "update on knowledge", "delete on type", "delete on simple",
                          "delete on file"})
        ExecuteSharedSql(QStringLiteral("create trigger \"refuse %1\" before %1 begin select raise(abort,'refused'); end")
                             .arg(t));
    ExecuteSql(DbKind::Personal, "create trigger refuse before delete on tools begin select raise(abort,'refused'); end");
    const EntryCommand cases[] = {
        {"mnuRightDel", "txtKey", "k1", kItemNode, OpenFrom::Own},
        {"mnuRightQueryDel", "txtLvid", "k1", kRowKey, OpenFrom::Query},
        {"mnuRightDel", "txtKey", "k1", kCommonNode, OpenFrom::Own},
        {"mnuRightSendCommon", "txtKey", "k2", kItemNode, OpenFrom::Own},
        {"mnuRightDel", "txtKey", "a1", kItemNode, OpenFrom::Own},
        {"mnuRightQueryDel", "txtLvid", "e1", kRowKey, OpenFrom::Query},
        {"mnuSimpleDel", "txtLv2id", "s1", kRowKey, OpenFrom::Own},
        {"mnuRightFileDel", "txtLvid", "f1", kRowKey, OpenFrom::Query},
        {"mnuToolsPlusDel", "txtLvToolid", "t1", kRowKey, OpenFrom::Own},
    };
    const QRegularExpression errorFormat(QStringLiteral("^错误号为：-?\\d+\r\n错误描述为：.*refused"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.entity);
        const Entity& e = Of(c.entity);
        SetField(sel, f.barFields, c.field, c.key == kRowKey ? e.row : e.nodes.at(c.key - 1));
        sel.g_PanelItemOpenFrom = c.source;
        boxes.answer("yes");
        boxes.messages.clear();
        host.log.clear();

        ASSERT_TRUE(Run(c.item));

        ASSERT_EQ(boxes.messages.size(), 1);
        EXPECT_TRUE(errorFormat.match(boxes.messages.first()).hasMatch()) << boxes.messages.first().toStdString();
        EXPECT_EQ(State(), Expected());
        EXPECT_EQ(host.log, QStringList{});
    }
}

// An entry another workstation deleted after the list showed it: the delete says so in the
// sentence a send says it with, and its nodes and rows leave the views all the same.
TEST_F(ListCommandsTest, AnEntryDeletedElsewhereIsSaidGone)
{
    const EntryCommand cases[] = {
        {"mnuRightDel", "txtKey", "k1", kItemNode, OpenFrom::Own},
        {"mnuRightQueryDel", "txtLvid", "k2", kRowKey, OpenFrom::Query},
        {"mnuRightDel", "txtKey", "a1", kItemNode, OpenFrom::Own},
        {"mnuRightQueryDel", "txtLvid", "e1", kRowKey, OpenFrom::Query},
        {"mnuSimpleDel", "txtLv2id", "s1", kRowKey, OpenFrom::Own},
        {"mnuToolsPlusDel", "txtLvToolid", "t1", kRowKey, OpenFrom::Own},
    };
    QStringList gone;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.entity);
        const Entity& e = Of(c.entity);
        const QString sql = QStringLiteral("delete from %1 where name=?").arg(e.table);
        ASSERT_EQ(ExecuteSql(e.db, sql, {e.name}), 1);
        SetField(sel, f.barFields, c.field, c.key == kRowKey ? e.row : e.nodes.at(c.key - 1));
        sel.g_PanelItemOpenFrom = c.source;
        boxes.answer("yes");
        boxes.messages.clear();

        ASSERT_TRUE(Run(c.item));

        gone << e.name;
        EXPECT_EQ(boxes.messages, QStringList{QStringLiteral("该记录已不存在（可能已被删除）")});
        EXPECT_EQ(State(), Expected(gone));
    }
}

// ---- putting an item on the common list ----

TEST_F(ListCommandsTest, SendCommonWritesTheFlagThenAddsTheNodeOnce)
{
    const Entity& k2 = Of("k2");
    const QString common = "C" + k2.row.mid(1);
    sel.txtKey = k2.nodes.first();
    sel.txtCaption = " k2 ";
    sel.txtIcon = "8";
    sel.txtTag = " 说明 ";

    ASSERT_TRUE(Run("mnuRightSendCommon"));
    EXPECT_EQ(qvtest::SharedText("select commonflag from knowledge where name='k2'"), "1");
    EXPECT_EQ(TreeLines(tree).last(), QStringLiteral("I1/%1 k2 8 说明").arg(common));
    EXPECT_EQ(tree.madeVisible, QStringList{common});

    // Already there (for k2 now, for k1 from the start): a message, no second node.
    for (const char* name : {"k2", "k1"}) {
        boxes.messages.clear();
        sel.txtKey = Of(name).nodes.first();
        const QStringList before = tree.keys();
        ASSERT_TRUE(Run("mnuRightSendCommon"));
        EXPECT_EQ(boxes.messages, QStringList{"已在常用列表!"});
        EXPECT_EQ(tree.keys(), before);
    }
    EXPECT_EQ(boxes.questions, QStringList{});
}

// An item deleted elsewhere meanwhile gets no common node; its common node taken off the list
// goes. Both say it is gone.
TEST_F(ListCommandsTest, CommonListChangesOfAnItemDeletedElsewhereSayItIsGone)
{
    ASSERT_EQ(ExecuteSharedSql("delete from knowledge where name in ('k1','k2')"), 2);
    const QStringList before = tree.keys();
    sel.txtKey = Of("k2").nodes.first();
    sel.txtCaption = "k2";
    ASSERT_TRUE(Run("mnuRightSendCommon"));
    EXPECT_EQ(tree.keys(), before);
    EXPECT_EQ(boxes.messages, QStringList{QStringLiteral("该记录已不存在（可能已被删除）")});

    boxes.messages.clear();
    boxes.answer("yes");
    sel.txtKey = Of("k1").nodes.at(1);
    ASSERT_TRUE(Run("mnuRightDel"));
    EXPECT_FALSE(tree.keys().contains(Of("k1").nodes.at(1)));
    EXPECT_TRUE(tree.keys().contains(Of("k1").nodes.at(0)));
    EXPECT_EQ(boxes.messages, QStringList{QStringLiteral("该记录已不存在（可能已被删除）")});
}

// ---- grade 0 ----

// Commands on shared material refuse an ordinary user even when called without their (greyed)
// menu item; private material, views and copies stay open.
TEST_F(ListCommandsTest, GradeZeroIsRefusedSharedChangesOnly)
{
    f.ctx.userGrade = 0;
    sel.txtKey = Of("k2").nodes.first();
    sel.txtLvid = Of("k1").row;
    sel.txtLv2id = Of("s1").row;
    sel.txtLvFileid = Of("f1").row;
    sel.txtLvToolid = Of("t1").row;
    sel.txtPersonalId = Of("p1").row;
    sel.g_PanelItemOpenFrom = OpenFrom::Own;
    sel.g_CurrentPanel = BrowsePanel::Personal;
    f.barFields.txtLvid = Of("s1").row;
    boxes.answer("yes");
    for (const char* item :
         {"mnuRightAdd", "mnuRightEdit", "mnuRightDel", "mnuRightSendCommon", "mnuRightQueryEdit", "mnuRightQueryDel",
          "mnuRightBottomQueryEdit", "mnuSimpleNewType", "mnuSimpleNew", "mnuSimpleEdit", "mnuSimpleDel",
          "mnuRightFileNewType", "mnuRightFileNew", "mnuRightFileEdit", "mnuRightFileDel"}) {
        SCOPED_TRACE(item);
        boxes.messages.clear();
        ASSERT_TRUE(Run(item));
        EXPECT_EQ(boxes.messages, QStringList{NoRightText()});
        EXPECT_EQ(host.log, QStringList{});
    }
    EXPECT_EQ(boxes.questions, QStringList{});
    EXPECT_EQ(State(), Expected());

    boxes.messages.clear();
    f.barFields.txtLvid = Of("p1").row;
    for (const char* item :
         {"mnuToolsPlusNewType", "mnuToolsPlusNew", "mnuToolsPlusEdit", "mnuPersonalNewType", "mnuPersonalNew",
          "mnuPersonalEdit", "mnuPersonalView", "mnuPersonalCopyPic", "mnuRightBottomQueryEdit", "mnuRightView",
          "mnuRightCopyPic", "mnuSimpleView", "mnuSimpleCopy", "mnuRightFileCopyFile", "mnuToolsPlusDel"})
        ASSERT_TRUE(Run(item)) << item;
    EXPECT_EQ(boxes.messages, QStringList{});
    EXPECT_EQ(host.log, (QStringList{"open frmToolsTypeNew",
                                     "open frmToolsNew",
                                     "open frmToolsEdit",
                                     "open frmPersonalTypeNew",
                                     "open frmPersonalNew",
                                     "open frmPersonalEdit",
                                     "open frmPersonalView",
                                     "picture " + Of("p1").row + " picture",
                                     "open frmPersonalEdit",
                                     "open frmKnowledgeView",
                                     "picture " + Of("k2").nodes.first() + " picture",
                                     "open frmSimpleView",
                                     "text ",
                                     "stored " + Of("f1").row.mid(1) + " ",
                                     "reselect Tools"}));
    EXPECT_EQ(State(), Expected({"t1"}));
}

// ---- selections the commands must not act on ----

// With a selection source other than the panel list or the query list, the key fields hold an
// earlier selection: the entry commands of the panel menus do nothing at all.
TEST_F(ListCommandsTest, StaleSelectionSourceDoesNothing)
{
    sel.txtLv2id = sel.txtLv2Caption = Of("s1").row;
    sel.txtLvFileid = Of("f1").row;
    sel.txtLvToolid = Of("t1").row;
    sel.txtLvToolsPath = "/bin/true";
    sel.txtPersonalId = Of("p1").row;
    sel.txtLvid = sel.txtLvCaption = Of("s2").row;
    for (const OpenFrom source : {OpenFrom::Bar, OpenFrom::None}) {
        sel.g_PanelItemOpenFrom = source;
        for (const char* item : {"mnuSimpleView", "mnuSimpleCopy", "mnuSimpleEdit", "mnuSimpleDel", "mnuRightFileView",
                                 "mnuRightFileCopyFile", "mnuRightFileEdit", "mnuRightFileDel", "mnuToolsPlusView",
                                 "mnuToolsPlusCopyFile", "mnuToolsPlusEdit", "mnuToolsPlusDel", "mnuPersonalView",
                                 "mnuPersonalEdit", "mnuPersonalDel"}) {
            SCOPED_TRACE(std::string(item) + " source " + std::to_string(int(source)));
            f.txtKey = "earlier";
            boxes.answer("yes");
            ASSERT_TRUE(Run(item));
            EXPECT_EQ(f.txtKey, "earlier");
        }
    }
    EXPECT_EQ(boxes.questions, QStringList{});
    EXPECT_EQ(boxes.messages, QStringList{});
    EXPECT_EQ(host.log, QStringList{});
    EXPECT_EQ(State(), Expected());
}

// Keys that are not keys of the command's kind delete nothing and ask nothing; a key without its
// id asks the user to choose a record.
TEST_F(ListCommandsTest, KeysThatAreNotKeysDeleteNothing)
{
    const struct {
        const char* item;
        const char* field;
        const char* key;
        OpenFrom source;
        QStringList messages, log;
    } cases[] = {
        {"mnuRightQueryDel", "txtLvid", "W", OpenFrom::Query, {kNoRecord}, {}},
        {"mnuRightQueryDel", "txtLvid", "C0", OpenFrom::Query, {kNoRecord}, {}},
        {"mnuRightQueryDel", "txtLvid", "W1 or 1=1", OpenFrom::Query, {}, {"reselect Query"}},
        {"mnuRightQueryDel", "txtLvid", "E1x", OpenFrom::Query, {}, {"reselect Query"}},
        {"mnuRightDel", "txtKey", "K", OpenFrom::Own, {kNoRecord}, {}},
        {"mnuRightDel", "txtKey", "T30", OpenFrom::Own, {kNoRecord}, {}},
        {"mnuRightDel", "txtKey", "K1;", OpenFrom::Own, {}, {}},
        {"mnuRightDel", "txtKey", "T3a1", OpenFrom::Own, {}, {}},
        {"mnuRightDel", "txtKey", "C-1", OpenFrom::Own, {}, {}},
        {"mnuSimpleDel", "txtLv2id", "S", OpenFrom::Own, {kNoRecord}, {}},
        {"mnuSimpleDel", "txtLv2id", "S0x1", OpenFrom::Own, {}, {"reselect Simple"}},
        {"mnuSimpleDel", "txtLvid", "W1", OpenFrom::Query, {}, {"reselect Query"}},
        {"mnuRightFileDel", "txtLvid", "F1.5", OpenFrom::Query, {}, {"reselect Query"}},
        {"mnuPersonalDel", "txtPersonalId", "P+1", OpenFrom::Own, {}, {"reselect Personal"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.key);
        SetField(sel, f.barFields, c.field, c.key);
        sel.g_PanelItemOpenFrom = c.source;
        boxes.messages.clear();
        host.log.clear();
        boxes.answer("yes");
        ASSERT_TRUE(Run(c.item));
        EXPECT_EQ(boxes.questions, QStringList{});
        EXPECT_EQ(boxes.messages, c.messages);
        EXPECT_EQ(host.log, c.log);
    }
    EXPECT_EQ(State(), Expected());
}

// ---- windows and copies ----

struct DispatchCase {
    const char* item;
    QList<std::pair<QString, QString>> fields;
    QStringList log;
    QString txtKey;  // what the menu form's txtKey holds afterwards
    const char* openAlready = "";
};

// Which window each item opens and which copy it asks for, by the kind of the key and the
// selection source; edit windows already open are not opened again.
TEST(ListCommandDispatch, WindowsAndCopiesByKind)
{
    const DispatchCase cases[] = {
        {"mnuRightView", {{"txtKey", "C5"}}, {"open frmKnowledgeView"}, "C5"},
        {"mnuRightView", {{"txtKey", "T305"}}, {"open frmAffairsView"}, "T305"},
        {"mnuRightView", {{"txtKey", "T417"}}, {"open frmExpressView"}, "T417"},
        {"mnuRightCopyPic", {{"txtKey", "C5"}}, {"picture C5 picture"}, "C5"},
        {"mnuRightCopyPicFile", {{"txtKey", "K5"}}, {"picture K5 file"}, "K5"},
        {"mnuRightCopyPic", {{"txtKey", "G5"}}, {}, "G5"},
        {"mnuRightAdd", {{"txtKey", "I1"}}, {"open frmKnowledgeNew"}, "I1"},
        {"mnuRightAdd", {{"txtKey", "G5"}}, {"open frmKnowledgeNew"}, "G5"},
        {"mnuRightAdd", {{"txtKey", "I3"}}, {"open frmAffairsNew"}, "I3"},
        {"mnuRightAdd", {{"txtKey", "T417"}}, {"open frmExpressNew"}, "T417"},
        {"mnuRightAdd", {{"txtKey", "I2"}}, {}, "I2"},
        {"mnuRightEdit", {{"txtKey", "K5"}}, {"open frmKnowledgeEdit"}, "K5"},
        {"mnuRightEdit", {{"txtKey", "K5"}}, {}, "K5", "frmKnowledgeEdit"},
        {"mnuRightEdit", {{"txtKey", "T305"}}, {"open frmAffairsEdit"}, "T305"},
        {"mnuRightQueryView", {{"txtLvid", "W5"}}, {"open frmKnowledgeView"}, "W5"},
        {"mnuRightQueryView", {{"txtLvid", "E15"}}, {"open frmExpressView"}, "E15"},
        {"mnuRightQueryCopyPic", {{"txtLvid", "W5"}}, {"picture W5 picture"}, "W5"},
        {"mnuRightQueryCopyPicFile", {{"txtLvid", "W5"}}, {"picture W5 file"}, "W5"},
        {"mnuRightQueryEdit", {{"txtLvid", "C05"}}, {"open frmAffairsEdit"}, "C05"},
        {"mnuRightQueryEdit", {{"txtLvid", "E15"}}, {"open frmExpressEdit"}, "E15"},
        {"mnuRightQueryEdit", {{"txtLvid", "W5"}}, {"open frmKnowledgeEdit"}, "W5"},
        {"mnuRightBottomQueryEdit", {{"bar", "S5"}}, {"open frmSimpleEdit"}, "S5"},
        {"mnuRightBottomQueryEdit", {{"bar", "F5"}}, {"open frmFileEdit"}, "F5"},
        {"mnuRightBottomQueryEdit", {{"bar", "L5"}}, {"open frmToolsEdit"}, "L5"},
        {"mnuRightBottomQueryEdit", {{"bar", "P5"}}, {"open frmPersonalEdit"}, "P5"},
        {"mnuRightBottomQueryEdit", {{"bar", "W5"}}, {}, "W5", "frmKnowledgeEdit"},
        {"mnuRightBottomQueryCopy", {{"bar", "L5"}, {"barDescribe", " /opt/tool "}}, {"shell /opt/tool"}, "L5"},
        {"mnuRightBottomQueryCopy", {{"bar", "F5"}, {"barDescribe", "doc"}}, {"stored 5 doc"}, "F5"},
        {"mnuRightBottomQueryCopy", {{"bar", "W5"}}, {"picture W5 picture"}, "W5"},
        {"mnuRightBottomQueryCopy", {{"bar", "P5"}}, {"picture P5 picture"}, "P5"},
        {"mnuRightBottomQueryCopy", {{"bar", "S5"}}, {}, "S5"},
        {"mnuRightBottomQueryCopyFile", {{"bar", "P5"}}, {"picture P5 file"}, "P5"},
        {"mnuRightBottomQueryCopyFile", {{"bar", "F5"}}, {}, "F5"},
        {"mnuSimpleCopy", {{"source", "1"}, {"txtLv2Caption", " 你好 "}}, {"text  你好 "}, ""},
        {"mnuSimpleCopy", {{"source", "2"}, {"txtLvCaption", "谢谢"}}, {"text 谢谢"}, ""},
        {"mnuToolsPlusCopyFile", {{"source", "2"}, {"txtLvid", "L5"}, {"txtLvDescribe", " /bin/x "}}, {"shell /bin/x"},
         "L5"},
        {"mnuToolsPlusCopyFile", {{"source", "1"}, {"txtLvToolid", "L5"}, {"txtLvToolsPath", "/bin/y"}},
         {"shell /bin/y"}, "L5"},
        {"mnuRightFileCopyFile", {{"source", "1"}, {"txtLvFileid", "F5"}, {"txtLvExtName", "无"}}, {"stored 5 无"}, "F5"},
        {"mnuRightFileCopyFile", {{"source", "2"}, {"txtLvid", "F6"}, {"txtLvDescribe", "txt"}}, {"stored 6 txt"}, "F6"},
        {"mnuPersonalCopyPic", {{"panel", "6"}, {"txtPersonalId", "P5"}}, {"picture P5 picture"}, "P5"},
        {"mnuPersonalCopyPicFile", {{"panel", "2"}, {"txtLvid", "P6"}}, {"picture P6 file"}, "P6"},
        {"mnuPersonalCopyPic", {{"panel", "3"}, {"txtPersonalId", "P5"}}, {}, ""},
        {"mnuSimpleView", {{"source", "1"}, {"txtLv2id", "S5"}}, {"open frmSimpleView"}, "S5"},
        {"mnuRightFileView", {{"source", "2"}, {"txtLvid", "F5"}}, {"open frmFileView"}, "F5"},
        {"mnuToolsPlusEdit", {{"source", "2"}, {"txtLvid", "L5"}}, {"open frmToolsEdit"}, "L5"},
        {"mnuPersonalEdit", {{"source", "1"}, {"txtPersonalId", "P5"}}, {}, "P5", "frmPersonalEdit"},
        // New windows take their category themselves, whatever the selection.
        {"mnuSimpleNewType", {{"source", "3"}}, {"open frmSimpleTypeNew"}, ""},
        {"mnuRightFileNew", {}, {"open frmFileNew"}, ""},
        {"mnuToolsPlusNewType", {}, {"open frmToolsTypeNew"}, ""},
        {"mnuPersonalNew", {}, {"open frmPersonalNew"}, ""},
    };
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + (c.fields.isEmpty() ? QString() : c.fields.first().second).toStdString());
        BrowseSelection sel;
        qvui::RecordedMessageBoxes boxes;
        RecordingMenuHost host;
        if (*c.openAlready)
            host.windowsOpen << c.openAlready;
        MenuContextFixture f(sel, boxes, host);
        for (const auto& [field, value] : c.fields)
            SetField(sel, f.barFields, field, value);
        ASSERT_TRUE(RunListCommand(c.item, f.ctx));
        EXPECT_EQ(host.log, c.log);
        EXPECT_EQ(f.txtKey, c.txtKey);
        EXPECT_EQ(boxes.messages, QStringList{});
    }
}

// The category items and the other menus belong to other commands.
TEST(ListCommandDispatch, OtherItemsAreNotListCommands)
{
    BrowseSelection sel;
    sel.txtKey = "G5";
    qvui::RecordedMessageBoxes boxes;
    RecordingMenuHost host;
    MenuContextFixture f(sel, boxes, host);
    for (const char* item : {"mnuRightGoodsAdd", "mnuRightGoodsEdit", "mnuRightGoodsDel", "mnuRightGoodsTypeDel",
                             "mnuSimpleTypeNew", "mnuSimpleTypeDel", "mnuToolsTypeNewTools", "mnuPersonalTypeEdit",
                             "mnuFileTypeDel", "mnuLvBigTypeDel", "mnuManageType", "mnuTrayExit", ""})
        EXPECT_FALSE(RunListCommand(item, f.ctx)) << item;
    EXPECT_EQ(host.log, QStringList{});
    EXPECT_EQ(f.txtKey, "");
}

}  // namespace
