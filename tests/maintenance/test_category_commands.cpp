// The category commands of the tree and the category bars on a fixture database pair with plain
// views: one table of deletes (knowledge categories from the tree and from the bars, the four
// panel kinds), each checked against the database rows, the tree, every list with its count row,
// the bar's list, the id boxes, the boxes shown and the bars rebuilt; the grade rule; a failure in
// the middle of a delete with records; and the windows the items open with the source they read.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSqlRecord>
#include <functional>
#include <vector>

#include "app/globals.h"
#include "data/database.h"
#include "knowledge/knowledge_fixture.h"
#include "maintenance/category_commands.h"
#include "maintenance/menu_command_fakes.h"
#include "ui/common/recorded_message_boxes.h"

namespace {

// The small-bar selection rule as the log shows it.
QString KeepText(LittleBarSelection keep)
{
    switch (keep) {
    case LittleBarSelection::Saved: return QStringLiteral("1");
    case LittleBarSelection::AfterDelete: return QStringLiteral("2");
    case LittleBarSelection::None: break;
    }
    return {};
}

struct FakeLittleBar : LittleTypeBar {
    bool littleBarVisible() const override { return visible; }
    void hideLittleBar() override { visible = false; }
    bool visible = true;
};

// Notes, besides the recording host's log, what the windows and bars find when they run: the
// source a category window reads its category from, and the small-bar selection rule and the
// screen-edge pause while the big or small bar is rebuilt.
struct CategoryHost : RecordingMenuHost {
    const BrowseSelection* sel = nullptr;
    const RunState* run = nullptr;
    bool OpenWindow(const QString& name) override
    {
        const bool built = RecordingMenuHost::OpenWindow(name);
        // The source as the log names it: 1 the tree, 2 the bars.
        const CategoryFrom from = sel->g_GoodsOpenFrom;
        log.last() += QStringLiteral(" from ") + (from == CategoryFrom::Tree          ? QStringLiteral("1")
                                                  : from == CategoryFrom::CategoryBar ? QStringLiteral("2")
                                                                                      : QString());
        return built;
    }
    void RebuildCategoryBar(CategoryBar bar, qint64 bigId = 0) override
    {
        RecordingMenuHost::RebuildCategoryBar(bar, bigId);
        if (bar == CategoryBar::Big || bar == CategoryBar::Little)
            log.last() += QStringLiteral(" keep ") + KeepText(run->keepLittleSelection) +
                          (run->subWindowOpen ? QStringLiteral(" paused") : QString());
    }
};

// The four panel kinds as the fixture fills them: category <L>A with records <l>1 and <l>2,
// category <L>B without records.
struct PanelFixtureKind {
    QString letter;       // "S"
    QString stem;         // "Simple"
    QString categoryTable;
    QString recordTable;
    bool shared;
    QString BrowseSelection::*box;
};

const PanelFixtureKind kPanelKinds[] = {
    {"S", "Simple", "simpletype", "simple", true, &BrowseSelection::txtSimpleTypeId},
    {"F", "File", "filetype", "file", true, &BrowseSelection::txtFileTypeId},
    {"L", "Tools", "toolstype", "tools", false, &BrowseSelection::txtToolsTypeId},
    {"P", "Personal", "personaltype", "personal", false, &BrowseSelection::txtPersonalTypeid},
};

class CategoryCommandTest : public KnowledgeDbTest {
protected:
    void SetUp() override
    {
        KnowledgeDbTest::SetUp();
        f.run.queryMode = QueryMode::Knowledge;
        f.run.subWindowOpen = false;
        host.sel = &sel;
        host.run = &f.run;
        views.tree = &tree;
        views.lvQuery = &lvQuery;
        views.lvSimple = &lists[0];
        views.lvFile = &lists[1];
        views.lvTools = &lists[2];
        views.lvPersonal = &lists[3];
        views.barList = &barList;
        views.littleBar = &littleBar;
        tree.addNode({"I1", "", "常用", 1});
        tree.addNode({"I2", "", "知识", 2});
        // Big 甲 with small 甲一 (items k1, common, and k2) and 甲二 (empty); big 乙 without small
        // categories; item k3 (common) under small 丙一 of big 丙.
        Big("甲");
        Big("乙");
        Big("丙");
        Small("甲一", "甲");
        Small("甲二", "甲");
        Small("丙一", "丙");
        Item("k1", "甲一", true);
        Item("k2", "甲一", false);
        Item("k3", "丙一", true);
        for (int k = 0; k < 4; ++k) {
            const PanelFixtureKind& p = kPanelKinds[k];
            const DbKind db = p.shared ? DbKind::Shared : DbKind::Personal;
            for (const QString& suffix : QStringList{"A", "B"})
                ids[p.letter + suffix] = Insert(db, p.categoryTable, {{"name", p.letter + suffix}});
            for (const QString& n : QStringList{"1", "2"}) {
                const QString name = p.letter.toLower() + n;
                ids[name] = Insert(db, p.recordTable, {{"name", name}, {"typeid", ids[p.letter + "A"]}});
                const ListRowData row = Row(p.letter + QString::number(ids[name]), 7, name);
                lists[k].rows << row;
                lvQuery.rows << row;
                barList.rows << row;
            }
            lists[k].rows << MakeCountRow(2);
        }
        lvQuery.rows << MakeCountRow(lvQuery.rows.size());
        sel.g_GoodsOpenFrom = CategoryFrom::Tree;
    }

    static qint64 Insert(DbKind db, const QString& table, const DbValues& values)
    {
        return db == DbKind::Shared ? InsertRowShared(table, values) : InsertRowPersonal(table, values);
    }
    void Big(const QString& name)
    {
        ids[name] = InsertRowShared("type", {{"name", name}, {"itemid", 2}});
        tree.addNode({Key("T20:" + name), "I2", name, 5});
    }
    void Small(const QString& name, const QString& big)
    {
        ids[name] = InsertRowShared("goods", {{"name", name}, {"typeid", ids[big]}});
        tree.addNode({Key("G:" + name), Key("T20:" + big), name, 6});
    }
    void Item(const QString& name, const QString& small, bool common)
    {
        ids[name] = InsertRowShared("knowledge", {{"name", name}, {"goodsid", ids[small]}, {"commonflag", common ? 1 : 0}});
        tree.addNode({Key("K:" + name), Key("G:" + small), name, 7});
        if (common)
            tree.addNode({Key("C:" + name), "I1", name, 7});
        lvQuery.rows << Row(Key("W:" + name), 7, name);
        barList.rows << Row(Key("W:" + name), 1, name);
    }

    // "prefix:name" is the prefix followed by the fixture's id of `name`; any other text stays.
    QString Key(const QString& text) const
    {
        const qsizetype colon = text.indexOf(':');
        return colon < 0 ? text : text.left(colon) + QString::number(ids.value(text.mid(colon + 1)));
    }
    // An id box's text as the name of the category it holds, for the kinds' categories.
    QString BoxText(const QString& box, const QStringList& names) const
    {
        for (const QString& n : names)
            if (box == QString::number(ids.value(n)))
                return n;
        return box;
    }

    // Everything the commands may change, one labelled line per part.
    QStringList State() const
    {
        auto names = [](DbKind db, const QString& table) {
            QStringList l;
            for (const QSqlRecord& r : QueryRows(db, QStringLiteral("select name from %1 order by id").arg(table)))
                l << r.value(0).toString();
            return l.join(' ');
        };
        auto titles = [](const FakeList& list) {
            QStringList l;
            for (const auto& r : list.rows)
                l << r.title;
            return l.join(' ');
        };
        QStringList nodes;
        for (const auto& n : tree.nodes)
            nodes << n.text;
        QStringList s{"type: " + names(DbKind::Shared, "type"), "goods: " + names(DbKind::Shared, "goods"),
                      "knowledge: " + names(DbKind::Shared, "knowledge")};
        for (int k = 0; k < 4; ++k) {
            const PanelFixtureKind& p = kPanelKinds[k];
            const DbKind db = p.shared ? DbKind::Shared : DbKind::Personal;
            s << p.categoryTable + ": " + names(db, p.categoryTable) << p.recordTable + ": " + names(db, p.recordTable)
              << p.recordTable + " list: " + titles(lists[k]);
        }
        QStringList boxes{BoxText(sel.txtBigid, {"甲", "乙", "丙"}), BoxText(sel.txtLittleid, {"甲一", "甲二", "丙一"})};
        for (const PanelFixtureKind& p : kPanelKinds)
            boxes << BoxText(sel.*p.box, {p.letter + "A", p.letter + "B"});
        QStringList log;
        for (QString line : host.log) {
            if (line.startsWith("bar Little "))
                for (const QString& big : QStringList{"甲", "乙", "丙"})
                    line.replace("bar Little " + QString::number(ids.value(big)) + " ", "bar Little " + big + " ");
            log << line;
        }
        s << "tree: " + nodes.join(' ') << "query: " + titles(lvQuery) << "bar: " + titles(barList)
          << "boxes: " + boxes.join(',') << QStringLiteral("little bar: ") + (littleBar.visible ? "shown" : "hidden")
          << QStringLiteral("sub window: ") + (f.run.subWindowOpen ? "open" : "closed") << "log: " + log.join(" | ")
          << "asked: " + boxesShown.questions.join(" | ") << "told: " + boxesShown.messages.join(" | ");
        return s;
    }

    // The untouched state with the lines of `changed` (label -> text after ": ") replaced.
    QStringList Expected(const QMap<QString, QString>& changed) const
    {
        QStringList s = untouched;
        for (QString& line : s) {
            const QString label = line.left(line.indexOf(": "));
            if (changed.contains(label))
                line = label + ": " + changed.value(label);
        }
        return s;
    }

    // Runs `item` with TypeDelMode `mode`, the questions answered `answer`.
    bool Run(const QString& item, const QString& mode, const QString& answer = "no", int grade = 1)
    {
        if (untouched.isEmpty())
            untouched = State();
        f.ctx.categoryDelete = CategoryDeleteFor(mode);
        f.ctx.userGrade = grade;
        boxesShown.answer(answer);
        return RunMenuCommand(item, f.ctx);
    }

    FakeTree tree;
    FakeList lvQuery{true};
    FakeList lists[4]{FakeList(true), FakeList(true), FakeList(true), FakeList(true)};
    FakeList barList{false};
    FakeLittleBar littleBar;
    MainViewSet views;
    BrowseSelection sel;
    CategoryHost host;
    qvui::RecordedMessageBoxes boxesShown;
    MenuContextFixture f{sel, boxesShown, host, &views};
    QMap<QString, qint64> ids;
    QStringList untouched;
};

// ---- the deletes ----

struct DeleteCase {
    QString what;
    QString item;
    QString mode;
    QString answer;
    // The selection before the command, "prefix:name" for a fixture id: the tree's key, the big
    // and small bars' id boxes, the panel bar's id box (of the item's kind).
    QString key;
    QString bigBox;
    QString littleBox;
    QString panelBox;
    QMap<QString, QString> changed;
};

void PrintTo(const DeleteCase& c, std::ostream* os)
{
    *os << c.what.toStdString();
}

const QString kSmallAsk0 = "您确认要删除此小类吗?";
const QString kSmallAsk1 = "此小类下的所有记录将被一起删除,\r\n您确定要删除此小类吗?";
const QString kBigAsk0 = "您确认要删除此大类吗?";
const QString kBigAsk1 = "此大类下的所有小类包括知识将被\r\n一起删除,您确定要删除此大类吗?";
const QString kPanelAsk0 = "您确认要删除此分类吗?";
const QString kPanelAsk1 = "此分类下的所有的记录将被\r\n一起删除,您确定要删除此分类吗?";

std::vector<DeleteCase> KnowledgeCases()
{
    const QString rest = "s1 s2 f1 f2 l1 l2 p1 p2";
    return {
        {"small 0 with items, tree", "mnuRightGoodsDel", "0", "yes", "G:甲一", ":甲", "", "",
         {{"told", "请先删除此小类下的所有记录!"}}},
        {"small 0 empty, tree", "mnuRightGoodsDel", "0", "yes", "G:甲二", ":甲", "", "",
         {{"goods", "甲一 丙一"}, {"tree", "常用 知识 甲 乙 丙 甲一 丙一 k1 k1 k2 k3 k3"}, {"asked", kSmallAsk0},
          {"log", "bar Little 甲 keep 2"}}},
        {"small 0 empty, tree, no", "mnuRightGoodsDel", "0", "no", "G:甲二", ":甲", "", "", {{"asked", kSmallAsk0}}},
        {"small 1, tree", "mnuRightGoodsDel", "1", "yes", "G:甲一", ":甲", "", "",
         {{"goods", "甲二 丙一"},
          {"knowledge", "k3"},
          {"tree", "常用 知识 甲 乙 丙 甲二 丙一 k3 k3"},
          {"query", "k3 " + rest + " 数量：9"},
          {"bar", "k3 " + rest},
          {"asked", kSmallAsk1},
          {"log", "bar Little 甲 keep 2"}}},
        {"small 1, tree, no", "mnuRightGoodsDel", "1", "no", "G:甲一", ":甲", "", "", {{"asked", kSmallAsk1}}},
        {"small 2, tree", "mnuRightGoodsDel", "2", "yes", "G:甲一", ":甲", "", "", {}},
        {"small, tree on a big category", "mnuRightGoodsDel", "1", "yes", "T20:甲", ":甲", "", "", {}},
        {"small, tree key without a number", "mnuRightGoodsDel", "1", "yes", "Gx", ":甲", "", "",
         {{"told", "请选择要删除的小类!"}}},
        // From the bar the category's own node goes, not the tree's selected one (丙一).
        {"small 0 empty, bar", "mnuLvLittleTypeDel", "0", "yes", "G:丙一", ":甲", ":甲二", "",
         {{"goods", "甲一 丙一"},
          {"tree", "常用 知识 甲 乙 丙 甲一 丙一 k1 k1 k2 k3 k3"},
          {"boxes", "甲,甲二,,,,"},
          {"asked", kSmallAsk0},
          {"log", "bar Little 甲 keep 2"}}},
        {"small 1, bar, other big shown", "mnuLvLittleTypeDel", "1", "yes", "G:甲一", ":甲", ":丙一", "",
         {{"goods", "甲一 甲二"},
          {"knowledge", "k1 k2"},
          {"tree", "常用 知识 甲 乙 丙 甲一 甲二 k1 k1 k2"},
          {"query", "k1 k2 " + rest + " 数量：10"},
          {"bar", "k1 k2 " + rest},
          {"boxes", "甲,丙一,,,,"},
          {"asked", kSmallAsk1}}},
        {"small, bar box empty", "mnuLvLittleTypeDel", "1", "yes", "G:甲一", ":甲", "", "",
         {{"told", "请选择要删除的小类!"}}},
        {"small, bar box not a number", "mnuLvLittleTypeDel", "1", "yes", "G:甲一", ":甲", "2 or 1=1", "",
         {{"boxes", "甲,2 or 1=1,,,,"}, {"told", "请选择要删除的小类!"}}},
        {"small, bar category gone", "mnuLvLittleTypeDel", "1", "yes", "G:甲一", ":甲", "999", "",
         {{"boxes", "甲,999,,,,"},
          {"told", FormatErrorMessage(kDbErrorNoRow, "该小类已不存在（可能已被删除）")}}},
        {"big 0 with small ones, tree", "mnuRightGoodsTypeDel", "0", "yes", "T20:甲", ":甲", "", "",
         {{"told", "请先删除此大类下所有小类!"}}},
        {"big 0 empty, tree", "mnuRightGoodsTypeDel", "0", "yes", "T20:乙", ":甲", "", "",
         {{"type", "甲 丙"}, {"tree", "常用 知识 甲 丙 甲一 甲二 丙一 k1 k1 k2 k3 k3"}, {"asked", kBigAsk0},
          {"log", "bar Big keep 1 paused"}}},
        {"big 1, tree", "mnuRightGoodsTypeDel", "1", "yes", "T20:甲", ":甲", "", "",
         {{"type", "乙 丙"},
          {"goods", "丙一"},
          {"knowledge", "k3"},
          {"tree", "常用 知识 乙 丙 丙一 k3 k3"},
          {"query", "k3 " + rest + " 数量：9"},
          {"bar", "k3 " + rest},
          {"little bar", "hidden"},
          {"asked", kBigAsk1},
          {"log", "bar Big keep 1 paused"}}},
        {"big 1, tree, no", "mnuRightGoodsTypeDel", "1", "no", "T20:甲", ":甲", "", "", {{"asked", kBigAsk1}}},
        {"big 2, tree", "mnuRightGoodsTypeDel", "2", "yes", "T20:甲", ":甲", "", "", {}},
        {"big, tree on the knowledge root", "mnuRightGoodsTypeDel", "1", "yes", "I2", ":甲", "", "", {}},
        {"big 0 empty, bar", "mnuLvBigTypeDel", "0", "yes", "G:甲一", ":乙", "", "",
         {{"type", "甲 丙"},
          {"tree", "常用 知识 甲 丙 甲一 甲二 丙一 k1 k1 k2 k3 k3"},
          {"boxes", "乙,,,,,"},
          {"asked", kBigAsk0},
          {"log", "bar Big keep 1 paused"},
          {"little bar", "hidden"}}},
        {"big 1, bar", "mnuLvBigTypeDel", "1", "yes", "T20:甲", ":丙", "", "",
         {{"type", "甲 乙"},
          {"goods", "甲一 甲二"},
          {"knowledge", "k1 k2"},
          {"tree", "常用 知识 甲 乙 甲一 甲二 k1 k1 k2"},
          {"query", "k1 k2 " + rest + " 数量：10"},
          {"bar", "k1 k2 " + rest},
          {"boxes", "丙,,,,,"},
          {"little bar", "hidden"},
          {"asked", kBigAsk1},
          {"log", "bar Big keep 1 paused"}}},
        {"big, bar box empty", "mnuLvBigTypeDel", "1", "yes", "T20:甲", "", "", "",
         {{"boxes", ",,,,,"}, {"told", "请选择要删除的大类!"}}},
        {"big, bar box not a number", "mnuLvBigTypeDel", "1", "yes", "T20:甲", "-1", "", "",
         {{"boxes", "-1,,,,,"}, {"told", "请选择要删除的大类!"}}},
    };
}

// Per panel kind: mode "0" with records and empty, mode "1" answered yes and no, mode "2", and
// id boxes that name no category.
std::vector<DeleteCase> PanelCases()
{
    std::vector<DeleteCase> cases;
    for (int k = 0; k < 4; ++k) {
        const PanelFixtureKind& p = kPanelKinds[k];
        const QString l = p.letter.toLower();
        const QString item = "mnu" + p.stem + "TypeDel";
        auto boxes = [&](const QString& value) {
            QStringList b{"甲", "", "", "", "", ""};
            b[2 + k] = value;
            return b.join(',');
        };
        // The query list and the bar's list without this kind's two records.
        QStringList others;
        for (const PanelFixtureKind& o : kPanelKinds)
            if (o.letter != p.letter)
                others << o.letter.toLower() + "1" << o.letter.toLower() + "2";
        const QString kept = "k1 k2 k3 " + others.join(' ');
        auto add = [&](const QString& what, const QString& mode, const QString& answer, const QString& box,
                       QMap<QString, QString> changed) {
            if (!changed.contains("boxes"))
                changed["boxes"] = boxes(box.startsWith(':') ? box.mid(1) : box);
            cases.push_back({p.stem + " " + what, item, mode, answer, "G:甲一", ":甲", "", box, changed});
        };
        add("0 with records", "0", "yes", ":" + p.letter + "A", {{"told", "请先删除此分类下所有的记录!"}});
        add("0 empty", "0", "yes", ":" + p.letter + "B",
            {{p.categoryTable, p.letter + "A"},
             {"boxes", boxes("")},
             {"asked", kPanelAsk0},
             {"log", "bar " + p.stem}});
        add("0 empty, no", "0", "no", ":" + p.letter + "B", {{"asked", kPanelAsk0}});
        add("1", "1", "yes", ":" + p.letter + "A",
            {{p.categoryTable, p.letter + "B"},
             {p.recordTable, ""},
             {p.recordTable + " list", "数量：0"},
             {"query", kept + " 数量：9"},
             {"bar", kept},
             {"boxes", boxes("")},
             {"asked", kPanelAsk1},
             {"log", "bar " + p.stem}});
        add("1, no", "1", "no", ":" + p.letter + "A", {{"asked", kPanelAsk1}});
        add("2", "2", "yes", ":" + p.letter + "A", {});
        add("box empty", "1", "yes", "", {});
        add("box not a number", "1", "yes", "1x", {});
    }
    return cases;
}

class CategoryDeletes : public CategoryCommandTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(CategoryDeletes, LeaveDatabaseViewsAndBars)
{
    const DeleteCase& c = GetParam();
    sel.txtKey = Key(c.key);
    sel.txtBigid = Key(c.bigBox);
    sel.txtLittleid = Key(c.littleBox);
    for (const PanelFixtureKind& p : kPanelKinds)
        if (c.item.startsWith("mnu" + p.stem + "Type"))
            sel.*p.box = Key(c.panelBox);
    untouched = State();
    ASSERT_TRUE(Run(c.item, c.mode, c.answer));
    QMap<QString, QString> changed = c.changed;
    if (!changed.contains("boxes"))
        changed["boxes"] = untouched.filter(QRegularExpression("^boxes: ")).first().mid(7);
    EXPECT_EQ(State(), Expected(changed));
}

INSTANTIATE_TEST_SUITE_P(Knowledge, CategoryDeletes, ::testing::ValuesIn(KnowledgeCases()));
INSTANTIATE_TEST_SUITE_P(Panels, CategoryDeletes, ::testing::ValuesIn(PanelCases()));

// A statement failing in the middle of a delete with records (a trigger refuses the category's
// row): the records deleted before come back, and no view, id box or bar changes; the error is
// shown in the error format.
TEST_F(CategoryCommandTest, FailureInTheMiddleLeavesEverythingAsItWas)
{
    ExecuteSharedSql("create trigger keep_goods before delete on goods begin select raise(abort, 'kept'); end");
    ExecuteSharedSql("create trigger keep_type before delete on type begin select raise(abort, 'kept'); end");
    for (const PanelFixtureKind& p : kPanelKinds)
        ExecuteSql(p.shared ? DbKind::Shared : DbKind::Personal,
                   QStringLiteral("create trigger keep_%1 before delete on %1 begin select raise(abort, 'kept'); end")
                       .arg(p.categoryTable));
    struct Case {
        QString item;
        QString question;
    };
    std::vector<Case> cases{{"mnuRightGoodsDel", kSmallAsk1}, {"mnuLvBigTypeDel", kBigAsk1}};
    sel.txtKey = Key("G:甲一");
    sel.txtBigid = Key(":甲");
    for (const PanelFixtureKind& p : kPanelKinds) {
        cases.push_back({"mnu" + p.stem + "TypeDel", kPanelAsk1});
        sel.*p.box = Key(":" + p.letter + "A");
    }
    untouched = State();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        boxesShown.questions.clear();
        boxesShown.messages.clear();
        ASSERT_TRUE(Run(c.item, "1", "yes"));
        ASSERT_EQ(boxesShown.messages.size(), 1);
        EXPECT_TRUE(boxesShown.messages.first().startsWith("错误号为：")) << boxesShown.messages.first().toStdString();
        EXPECT_TRUE(boxesShown.messages.first().contains("kept"));
        EXPECT_EQ(State(), Expected({{"asked", c.question}, {"told", boxesShown.messages.first()}}));
    }
}

// Mode "0": a record filed in the category while the question is open refuses the delete (the
// count is taken again in the delete's transaction); the category, its bar and id box stay.
TEST_F(CategoryCommandTest, RecordFiledWhileAskingRefusesTheDelete)
{
    struct FilingBoxes : qvui::RecordedMessageBoxes {
        std::function<void()> whileAsking;
        QString Confirm(const QString& text) override
        {
            RecordedMessageBoxes::Confirm(text);
            whileAsking();
            return QStringLiteral("yes");
        }
    } boxes;
    MenuContextFixture filing(sel, boxes, host, &views);
    for (const PanelFixtureKind& p : kPanelKinds) {
        SCOPED_TRACE(p.stem.toStdString());
        const DbKind db = p.shared ? DbKind::Shared : DbKind::Personal;
        const QString category = QString::number(ids[p.letter + "B"]);
        sel.*p.box = category;
        boxes.whileAsking = [&] { Insert(db, p.recordTable, {{"name", "late"}, {"typeid", ids[p.letter + "B"]}}); };
        boxes.messages.clear();
        ASSERT_TRUE(RunMenuCommand("mnu" + p.stem + "TypeDel", filing.ctx));
        EXPECT_EQ(boxes.messages, QStringList{"请先删除此分类下所有的记录!"});
        EXPECT_EQ(QueryRows(db, "select name from " + p.categoryTable + " where id=?", {category.toLongLong()}).size(), 1);
        EXPECT_EQ(sel.*p.box, category);
    }
    EXPECT_TRUE(host.log.isEmpty());
}

// Grade 0 may not add, change or delete shared categories or add entries to them: every such item
// shows the refusal and changes nothing. Tool and private categories stay open.
TEST_F(CategoryCommandTest, GradeZeroRefusedForSharedCategoriesOnly)
{
    struct Case {
        QString item;
        QString done;  // with grade 0: the window opened or the question asked; "" refused
    };
    const Case cases[] = {
        {"mnuRightGoodsAdd", ""},
        {"mnuRightGoodsEdit", ""},
        {"mnuRightGoodsDel", ""},
        {"mnuRightGoodsTypeAddGoods", ""},
        {"mnuRightGoodsTypeAdd", ""},
        {"mnuRightGoodsTypeEdit", ""},
        {"mnuRightGoodsTypeDel", ""},
        {"mnuLvBigTypeNewLittle", ""},
        {"mnuLvBigTypeNew", ""},
        {"mnuLvBigTypeEdit", ""},
        {"mnuLvBigTypeDel", ""},
        {"mnuLvLittleTypeNew", ""},
        {"mnuLvLittleTypeEdit", ""},
        {"mnuLvLittleTypeDel", ""},
        {"mnuSimpleTypeNewSimple", ""},
        {"mnuSimpleTypeNew", ""},
        {"mnuSimpleTypeEdit", ""},
        {"mnuSimpleTypeDel", ""},
        {"mnuFileTypeNewFile", ""},
        {"mnuFileTypeNew", ""},
        {"mnuFileTypeEdit", ""},
        {"mnuFileTypeDel", ""},
        {"mnuToolsTypeNewTools", "open frmToolsNew from 1"},
        {"mnuToolsTypeNew", "open frmToolsTypeNew from 1"},
        {"mnuToolsTypeEdit", "open frmToolsTypeEdit from 1"},
        {"mnuToolsTypeDel", kPanelAsk0},
        {"mnuPersonalTypeNewPersonal", "open frmPersonalNew from 1"},
        {"mnuPersonalTypeNew", "open frmPersonalTypeNew from 1"},
        {"mnuPersonalTypeEdit", "open frmPersonalTypeEdit from 1"},
        {"mnuPersonalTypeDel", kPanelAsk0},
    };
    sel.txtBigid = Key(":乙");
    sel.txtLittleid = Key(":甲二");
    for (const PanelFixtureKind& p : kPanelKinds)
        sel.*p.box = Key(":" + p.letter + "B");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        sel.txtKey = Key(c.item.startsWith("mnuRightGoodsType") ? "T20:乙" : "G:甲二");
        host.log.clear();
        boxesShown.questions.clear();
        boxesShown.messages.clear();
        untouched = State();
        ASSERT_TRUE(Run(c.item, "0", "no", 0));
        if (c.done.isEmpty())
            EXPECT_EQ(State(), Expected({{"told", NoRightText()}}));
        else if (c.done.startsWith("open "))
            EXPECT_EQ(State(), Expected({{"log", c.done}}));
        else
            EXPECT_EQ(State(), Expected({{"asked", c.done}}));
    }
}

// The windows the items open, and where the small- and big-category windows take their category
// from while open: the tree's items from the tree ("1", also when a bar's menu emptied the value
// before), the bars' items from the bars ("2", also after a tree selection set the tree). The value
// comes back when the window closes. Tree items open only for a key of their kind.
TEST_F(CategoryCommandTest, ItemsOpenTheirWindowsWithTheirSource)
{
    struct Case {
        QString item;
        QString key;
        CategoryFrom before;  // g_GoodsOpenFrom before the command
        QString opened;  // the host's log; "" nothing
    };
    const Case cases[] = {
        {"mnuRightGoodsAdd", "G:甲一", CategoryFrom::Tree, "open frmGoodsNew from 1"},
        {"mnuRightGoodsAdd", "G:甲一", CategoryFrom::None, "open frmGoodsNew from 1"},
        {"mnuRightGoodsAdd", "T20:甲", CategoryFrom::Tree, ""},
        {"mnuRightGoodsEdit", "G:甲一", CategoryFrom::None, "open frmGoodsEdit from 1"},
        {"mnuRightGoodsEdit", "K:k1", CategoryFrom::Tree, ""},
        {"mnuRightGoodsTypeAddGoods", "T20:甲", CategoryFrom::None, "open frmGoodsNew from 1"},
        {"mnuRightGoodsTypeAddGoods", "G:甲一", CategoryFrom::Tree, ""},
        {"mnuRightGoodsTypeAdd", "I2", CategoryFrom::Tree, "open frmGoodsTypeNew from 1"},
        {"mnuRightGoodsTypeAdd", "T20:甲", CategoryFrom::Tree, "open frmGoodsTypeNew from 1"},
        {"mnuRightGoodsTypeAdd", "I1", CategoryFrom::Tree, ""},
        {"mnuRightGoodsTypeEdit", "T20:甲", CategoryFrom::None, "open frmGoodsTypeEdit from 1"},
        {"mnuRightGoodsTypeEdit", "I2", CategoryFrom::Tree, ""},
        {"mnuLvBigTypeNewLittle", "G:甲一", CategoryFrom::Tree, "open frmGoodsNew from 2"},
        {"mnuLvBigTypeNew", "G:甲一", CategoryFrom::Tree, "open frmGoodsTypeNew from 2"},
        {"mnuLvBigTypeEdit", "G:甲一", CategoryFrom::Tree, "open frmGoodsTypeEdit from 2"},
        {"mnuLvLittleTypeNew", "G:甲一", CategoryFrom::Tree, "open frmGoodsNew from 2"},
        {"mnuLvLittleTypeEdit", "G:甲一", CategoryFrom::Tree, "open frmGoodsEdit from 2"},
        {"mnuSimpleTypeNewSimple", "", CategoryFrom::Tree, "open frmSimpleNew from 1"},
        {"mnuSimpleTypeNew", "", CategoryFrom::Tree, "open frmSimpleTypeNew from 1"},
        {"mnuSimpleTypeEdit", "", CategoryFrom::Tree, "open frmSimpleTypeEdit from 1"},
        {"mnuFileTypeNewFile", "", CategoryFrom::Tree, "open frmFileNew from 1"},
        {"mnuFileTypeNew", "", CategoryFrom::Tree, "open frmFileTypeNew from 1"},
        {"mnuFileTypeEdit", "", CategoryFrom::Tree, "open frmFileTypeEdit from 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.item + " " + c.key).toStdString());
        sel.txtKey = Key(c.key);
        sel.g_GoodsOpenFrom = c.before;
        host.log.clear();
        ASSERT_TRUE(Run(c.item, "1"));
        EXPECT_EQ(host.log, c.opened.isEmpty() ? QStringList() : QStringList{c.opened});
        EXPECT_EQ(sel.g_GoodsOpenFrom, c.before);
        EXPECT_TRUE(boxesShown.messages.isEmpty());
    }
    EXPECT_FALSE(RunCategoryCommand("mnuRightDel", f.ctx));
    EXPECT_FALSE(RunCategoryCommand("mnuSimpleTypeDelete", f.ctx));
}

TEST_F(CategoryCommandTest, GetBigIdReadsTheSmallCategorysBigOne)
{
    EXPECT_EQ(getBigId(QString::number(ids["丙一"])), QString::number(ids["丙"]));
    for (const QString& missing : QStringList{"999", "", "1 or 1=1"})
        EXPECT_THROW(getBigId(missing), DbError) << missing.toStdString();
}

}  // namespace
