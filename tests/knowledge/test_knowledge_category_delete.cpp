// Deleting big and small knowledge categories by TypeDelMode on a fixture database with plain-list
// views: what stays in the database and the views for each mode and answer, a failure in the middle
// of a delete with children, a child added while the question is open, and the bars afterwards.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QTimer>
#include <QSqlRecord>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "app/globals.h"
#include "busy_writer.h"
#include "catalogue/catalogue.h"
#include "data/database.h"
#include "data/own_connection.h"
#include "knowledge/goods_store.h"
#include "knowledge/knowledge_category_delete.h"
#include "knowledge_fixture.h"
#include "lock_until_loop_turns.h"
#include "maintenance/file_steps.h"
#include "browse/category_bar_layout.h"
#include "test_services.h"
#include "test_wait.h"

namespace {

// TypeDelMode as config.ini gives it, read as the program reads it.
Settings::CategoryDelete ModeOf(const QString& typeDelMode)
{
    Settings settings;
    settings.SetText(SettingKey::TypeDelMode, typeDelMode);
    return settings.CategoryDeleteMode();
}

// A bar that records its hiding.
struct FakeLittleBar : LittleTypeBar {
    bool littleBarVisible() const override { return visible; }
    void hideLittleBar() override { visible = false; }
    bool visible = true;
};

class CategoryDeleteTest : public KnowledgeDbTest {
protected:
    void SetUp() override
    {
        KnowledgeDbTest::SetUp();
        ts.run.queryMode = QueryMode::Knowledge;
        ts.views.tree = &tree;
        ts.views.lvQuery = &lvQuery;
        ts.views.barList = &barList;
        ts.views.littleBar = &littleBar;
        tree.addNode({"I1", "", "常用", 1});
        tree.addNode({"I2", "", "知识", 2});
        // Big "甲" with small "甲一" (items "k1" common and "k2") and "甲二" (empty); big "乙"
        // without small categories; item "k3" under small "丙一" of big "丙".
        ids["甲"] = Big("甲");
        ids["乙"] = Big("乙");
        ids["丙"] = Big("丙");
        ids["甲一"] = Small("甲一", "甲");
        ids["甲二"] = Small("甲二", "甲");
        ids["丙一"] = Small("丙一", "丙");
        ids["k1"] = Item("k1", "甲一", true);
        ids["k2"] = Item("k2", "甲一", false);
        ids["k3"] = Item("k3", "丙一", true);
        lvQuery.rows << MakeCountRow(lvQuery.rows.size());
    }

    qint64 Big(const QString& name)
    {
        const qint64 id = InsertRowShared("type", {{"name", name}, {"itemid", 2}});
        tree.addNode({"T20" + QString::number(id), "I2", name, 5});
        return id;
    }
    qint64 Small(const QString& name, const QString& big)
    {
        const qint64 id = InsertRowShared("goods", {{"name", name}, {"typeid", ids[big]}});
        tree.addNode({"G" + QString::number(id), "T20" + QString::number(ids[big]), name, 6});
        return id;
    }
    qint64 Item(const QString& title, const QString& small, bool common)
    {
        const qint64 id =
            InsertRowShared("knowledge", {{"name", title}, {"goodsid", ids[small]}, {"commonflag", common ? 1 : 0}});
        const QString n = QString::number(id);
        tree.addNode({"K" + n, "G" + QString::number(ids[small]), title, 7});
        if (common)
            tree.addNode({"C" + n, "I1", title, 7});
        lvQuery.rows << Row("W" + n, 7, title);
        barList.rows << Row("W" + n, 1, title);
        return id;
    }

    // The names left in the database and the texts left in the views.
    QStringList State() const
    {
        auto names = [](const char* table) {
            QStringList l;
            for (const QSqlRecord& r : QueryRowsShared(QStringLiteral("select name from %1 order by id").arg(table)))
                l << r.value(0).toString();
            return l.join(' ');
        };
        QStringList t;
        for (const auto& n : tree.nodes)
            t << n.text;
        QStringList q;
        for (const auto& r : lvQuery.rows)
            q << r.title;
        QStringList b;
        for (const auto& r : barList.rows)
            b << r.title;
        return {"type: " + names("type"), "goods: " + names("goods"), "knowledge: " + names("knowledge"),
                "tree: " + t.join(' '), "query: " + q.join(' '), "bar: " + b.join(' ')};
    }

    CategoryDeleteResult Delete(KnowledgeCategoryLevel level, const QString& name, const QString& mode, bool yes,
                                int grade = 1, const QString& bigOfSmall = {})
    {
        const CategoryDeleteDialogue dialogue{[&](const QString& q) {
                                                  asked << q;
                                                  return yes;
                                              },
                                              [&](const QString& m) { told << m; }};
        const QString big = bigOfSmall.isEmpty() ? QString() : QString::number(ids[bigOfSmall]);
        return DeleteKnowledgeCategory({level, ids[name], big, {}}, ModeOf(mode), grade, dialogue, &ts.views,
                                       &ts.dataHost, &ts.run);
    }

    qvtest::TestServices ts;
    FakeTree tree;
    FakeList lvQuery{true};
    FakeList barList{false};
    FakeLittleBar littleBar;
    QMap<QString, qint64> ids;
    QStringList asked, told;
};

const QStringList kUntouched{"type: 甲 乙 丙",
                             "goods: 甲一 甲二 丙一",
                             "knowledge: k1 k2 k3",
                             "tree: 常用 知识 甲 乙 丙 甲一 甲二 丙一 k1 k1 k2 k3 k3",
                             "query: k1 k2 k3 数量：3",
                             "bar: k1 k2 k3"};

using Level = KnowledgeCategoryLevel;
using Result = CategoryDeleteResult;

struct DeleteCase {
    const char* what;
    Level level;
    QString name;
    QString mode;
    bool yes;
    int grade;
    Result result;
    QString question;  // "" when none is asked
    QString message;   // "" when none is shown
    QStringList state;
};

const QStringList kBigGone{"type: 乙 丙", "goods: 丙一", "knowledge: k3", "tree: 常用 知识 乙 丙 丙一 k3 k3", "query: k3 数量：1",
                          "bar: k3"};
const QStringList kEmptyBigGone{"type: 甲 丙",
                                "goods: 甲一 甲二 丙一",
                                "knowledge: k1 k2 k3",
                                "tree: 常用 知识 甲 丙 甲一 甲二 丙一 k1 k1 k2 k3 k3",
                                "query: k1 k2 k3 数量：3",
                                "bar: k1 k2 k3"};
const QStringList kSmallGone{"type: 甲 乙 丙",         "goods: 甲二 丙一",     "knowledge: k3",
                             "tree: 常用 知识 甲 乙 丙 甲二 丙一 k3 k3", "query: k3 数量：1", "bar: k3"};
const QStringList kEmptySmallGone{"type: 甲 乙 丙",
                                  "goods: 甲一 丙一",
                                  "knowledge: k1 k2 k3",
                                  "tree: 常用 知识 甲 乙 丙 甲一 丙一 k1 k1 k2 k3 k3",
                                  "query: k1 k2 k3 数量：3",
                                  "bar: k1 k2 k3"};

const DeleteCase kCases[] = {
    {"big 0 with small ones", Level::Big, "甲", "0", true, 1, Result::Refused, "", "请先删除此大类下所有的小类!",
     kUntouched},
    {"big 0 empty yes", Level::Big, "乙", "0", true, 1, Result::Deleted, "您确认要删除此大类吗?", "", kEmptyBigGone},
    {"big 0 empty no", Level::Big, "乙", "0", false, 1, Result::Declined, "您确认要删除此大类吗?", "", kUntouched},
    {"big 1 yes", Level::Big, "甲", "1", true, 1, Result::Deleted,
     "此大类下的所有的小类包括记录将被\r\n一起删除,您确定要删除此大类吗?", "", kBigGone},
    {"big 1 empty yes", Level::Big, "乙", "1", true, 1, Result::Deleted,
     "此大类下的所有的小类包括记录将被\r\n一起删除,您确定要删除此大类吗?", "", kEmptyBigGone},
    {"big 1 no", Level::Big, "甲", "1", false, 1, Result::Declined,
     "此大类下的所有的小类包括记录将被\r\n一起删除,您确定要删除此大类吗?", "", kUntouched},
    {"big 2", Level::Big, "甲", "2", true, 1, Result::NothingAsked, "", "", kUntouched},
    {"big grade 0", Level::Big, "乙", "1", true, 0, Result::NotAllowed, "", "", kUntouched},
    {"small 0 with items", Level::Small, "甲一", "0", true, 1, Result::Refused, "", "请先删除此小类下的所有记录!",
     kUntouched},
    {"small 0 empty yes", Level::Small, "甲二", "0", true, 1, Result::Deleted, "您确认要删除此小类吗?", "",
     kEmptySmallGone},
    {"small 0 empty no", Level::Small, "甲二", "0", false, 1, Result::Declined, "您确认要删除此小类吗?", "", kUntouched},
    {"small 1 yes", Level::Small, "甲一", "1", true, 1, Result::Deleted,
     "此小类下的所有记录将被一起删除,\r\n您确定要删除此小类吗?", "", kSmallGone},
    {"small 1 grade 0", Level::Small, "甲一", "1", true, 0, Result::Deleted,
     "此小类下的所有记录将被一起删除,\r\n您确定要删除此小类吗?", "", kSmallGone},
    {"small 1 no", Level::Small, "甲一", "1", false, 1, Result::Declined,
     "此小类下的所有记录将被一起删除,\r\n您确定要删除此小类吗?", "", kUntouched},
    {"small 2", Level::Small, "甲一", "2", true, 1, Result::NothingAsked, "", "", kUntouched},
};

void PrintTo(const DeleteCase& c, std::ostream* os)
{
    *os << c.what;
}

class CategoryDeleteByMode : public CategoryDeleteTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(CategoryDeleteByMode, LeavesDatabaseAndViews)
{
    const DeleteCase& c = GetParam();
    SCOPED_TRACE(c.what);
    ASSERT_EQ(State(), kUntouched);
    EXPECT_EQ(Delete(c.level, c.name, c.mode, c.yes, c.grade), c.result);
    EXPECT_EQ(asked, c.question.isEmpty() ? QStringList() : QStringList{c.question});
    EXPECT_EQ(told, c.message.isEmpty() ? QStringList() : QStringList{c.message});
    EXPECT_EQ(State(), c.state);
}

INSTANTIATE_TEST_SUITE_P(Cases, CategoryDeleteByMode, ::testing::ValuesIn(kCases));

// A statement failing in the middle of a delete with children: the items already deleted come
// back, the views and bars stay as they were, and the failure reaches the caller.
TEST_F(CategoryDeleteTest, FailureInTheMiddleChangesNothing)
{
    ExecuteSharedSql("create trigger refuse_goods_delete before delete on goods begin select raise(abort, 'kept'); end");
    for (Level level : {Level::Big, Level::Small}) {
        SCOPED_TRACE(level == Level::Big ? "big" : "small");
        EXPECT_THROW(Delete(level, level == Level::Big ? "甲" : "甲一", "1", true, 1, "甲"), DbError);
        EXPECT_EQ(State(), kUntouched);
        EXPECT_TRUE(ts.dataHost.rebuilt.empty());
        EXPECT_TRUE(littleBar.visible);
    }
}

// A category of many items is deleted aside, in parts: between two of them another
// workstation's commit, waiting for no lock, gets through and the window's thread handles what
// is queued to it. Afterwards the category, its small categories and every item are gone, the rest
// is kept and the views patched.
TEST_F(CategoryDeleteTest, AFullCategoryGoesAsideInPartsThatLetOthersIn)
{
    ExecuteSharedSql("insert into knowledge (name, goodsid) select 'm' || x, ? from (with recursive n(x) as "
                     "(select 1 union all select x + 1 from n where x < 45000) select x from n)",
                     {ids["甲二"]});
    std::atomic<int> commits{0}, refused{0};
    std::atomic<bool> handled{false}, handledDuringDelete{false};
    g_ownWriteCommitted = [&] {
        if (commits++ != 0)
            return;
        if (!qvtest::CommitWithoutWaiting(SharedDbPath(), "两段之间"))
            ++refused;
        QMetaObject::invokeMethod(qApp, [&] { handled = true; }, Qt::QueuedConnection);
        handledDuringDelete = qvtest::WaitHoldingEvents([&] { return handled.load(); });
    };
    EXPECT_EQ(Delete(Level::Big, "甲", "1", true), Result::Deleted);
    g_ownWriteCommitted = {};
    EXPECT_GE(commits.load(), 3);
    EXPECT_TRUE(handledDuringDelete) << "the window's thread stood still through the delete";
    EXPECT_EQ(refused.load(), 0);
    EXPECT_EQ(CountShared("select count(0) from simple where name='两段之间'"), 1);
    EXPECT_EQ(State(), kBigGone);
}

// The parts of a big delete are taken in by another workstation's program from the file's log of
// changed rows: a teammate's catalogue of the items that looks after every second part (beside
// another connection's commit, so that only the log tells it which rows changed) finds no more
// rows named than it reads back by id, never reads the table whole again, and ends holding the
// items the file holds.
TEST_F(CategoryDeleteTest, TeammatesTakeEachPartInFromTheLog)
{
    ExecuteSharedSql("insert into knowledge (name, goodsid) select 'm' || x, ? from (with recursive n(x) as "
                     "(select 1 union all select x + 1 from n where x < 25000) select x from n)",
                     {ids["甲二"]});
    Catalogue teammate;
    teammate.Snapshot({CatalogueTable::Knowledge});
    const int reads = teammate.TableReadsHere(CatalogueTable::Knowledge);
    int commits = 0, looks = 0;
    g_ownWriteCommitted = [&] {
        if (++commits % 2 != 0)
            return;
        ASSERT_TRUE(qvtest::CommitWithoutWaiting(SharedDbPath(), "另一个程序"));
        teammate.Snapshot({CatalogueTable::Knowledge});
        ++looks;
    };
    EXPECT_EQ(Delete(Level::Big, "甲", "1", true), Result::Deleted);
    g_ownWriteCommitted = {};
    EXPECT_GE(looks, 2);
    EXPECT_EQ(teammate.TableReadsHere(CatalogueTable::Knowledge), reads) << "a part was read as the whole table";
    EXPECT_EQ(teammate.Snapshot({CatalogueTable::Knowledge})->table(CatalogueTable::Knowledge).size(), 1u);
    EXPECT_EQ(State(), kBigGone);
}

// A small category added under an empty big category while the question is open refuses the
// delete; so does an item filed under an empty small category.
TEST_F(CategoryDeleteTest, ChildAddedWhileAskingRefuses)
{
    struct Case {
        Level level;
        QString name;
        QString sql;
        QString refusal;
    } cases[] = {
        {Level::Big, "乙", "insert into goods(name, typeid) values('乙一', ?)", "请先删除此大类下所有的小类!"},
        {Level::Small, "甲二", "insert into knowledge(name, goodsid) values('k4', ?)", "请先删除此小类下的所有记录!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.name));
        told.clear();
        const CategoryDeleteDialogue dialogue{[&](const QString&) {
                                                  ExecuteSharedSql(c.sql, {ids[c.name]});
                                                  return true;
                                              },
                                              [&](const QString& m) { told << m; }};
        EXPECT_EQ(DeleteKnowledgeCategory({c.level, ids[c.name], {}, {}}, Settings::CategoryDelete::RefuseWhileFilled,
                                          1, dialogue, &ts.views, &ts.dataHost, &ts.run),
                  Result::Refused);
        EXPECT_EQ(told, QStringList{c.refusal});
        EXPECT_EQ(CountShared(c.level == Level::Big ? "select count(0) from type where id=?"
                                                    : "select count(0) from goods where id=?",
                              {ids[c.name]}),
                  1);
    }
}

// Beside a teammate's write under way (its write lock held until the window's loop turns), every
// delete and the small category's save wait for the lock aside and go through: none reads first
// and is then refused the write at once ("database is locked").
TEST_F(CategoryDeleteTest, DeletesAndSavesWaitAsideForATeammatesWrite)
{
    using Held = qvtest::LockUntilLoopTurns::Held;
    struct Case {
        const char* what;
        std::function<void()> write;
        QString gone;  // "table:name" no longer stored afterwards
    };
    const Case cases[] = {
        {"small 1", [&] { EXPECT_EQ(Delete(Level::Small, "甲一", "1", true, 1, "甲"), Result::Deleted); },
         "knowledge:k1"},
        {"small 0 empty", [&] { EXPECT_EQ(Delete(Level::Small, "甲二", "0", true, 1, "甲"), Result::Deleted); },
         "goods:甲二"},
        {"big 0 empty", [&] { EXPECT_EQ(Delete(Level::Big, "乙", "0", true), Result::Deleted); }, "type:乙"},
        {"small saved under another big", [&] { EXPECT_EQ(SaveGoods(ids["丙一"], "丙二", ids["甲"]), ids["丙"]); },
         "goods:丙一"},
        {"big 1 with the small moved there", [&] { EXPECT_EQ(Delete(Level::Big, "甲", "1", true), Result::Deleted); },
         "knowledge:k3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qvtest::LockUntilLoopTurns teammate(true, Held::WriteLock);
        ASSERT_TRUE(teammate.locked());
        EXPECT_NO_THROW(c.write());
        EXPECT_TRUE(teammate.released()) << "the write lock was not waited for aside";
        const QStringList gone = c.gone.split(':');
        EXPECT_EQ(CountShared(QStringLiteral("select count(0) from %1 where name=?").arg(gone[0]), {gone[1]}), 0);
    }
}

// A delete with its items (mode "1") takes the write lock before it reads what it deletes: beside a
// teammate's write under way it waits for that lock aside and goes through once the teammate is
// done. A part that read first would be refused the step up to the write lock at once ("database
// is locked"): SQLite lets no connection that holds a read wait for it. The teammate lets go only
// once the delete has been refused the lock (from then on it waits, or it has failed).
TEST_F(CategoryDeleteTest, ADeleteWithItsItemsTakesTheWriteLockBeforeItReads)
{
    static std::atomic<int> refused;
    qvtest::InstallFileSteps(nullptr);
    qvtest::SetLockWatch([](int level, int rc) {
        if (level == SQLITE_LOCK_RESERVED && rc == SQLITE_BUSY)
            ++refused;
    });
    const auto restore = qScopeGuard([] { qvtest::RemoveFileSteps(); });
    const struct {
        const char* what;
        Level level;
        const char* name;
        const char* item;  // an item it holds
    } cases[] = {{"small", Level::Small, "甲一", "k1"}, {"big", Level::Big, "丙", "k3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        refused = 0;
        qvtest::LockUntilLoopTurns teammate(false, qvtest::LockUntilLoopTurns::Held::WriteLock);
        ASSERT_TRUE(teammate.locked());
        QTimer letGo;
        letGo.setInterval(1);
        QObject::connect(&letGo, &QTimer::timeout, [&] {
            if (refused > 0)
                teammate.Release();
        });
        letGo.start();
        EXPECT_NO_THROW(EXPECT_EQ(Delete(c.level, QString::fromUtf8(c.name), "1", true, 1, "甲"), Result::Deleted));
        EXPECT_GT(refused.load(), 0) << "the teammate's lock was never met";
        EXPECT_TRUE(teammate.released());
        EXPECT_EQ(CountShared("select count(0) from knowledge where name=?", {QString::fromUtf8(c.item)}), 0);
    }
}

// The bars after a delete: the big bar is rebuilt while the query panel shows knowledge, the small
// bar is hidden when it showed the deleted big category, and rebuilt after a small category went
// only when the main window shows that small category's big category. No delete, no bar.
struct BarCase {
    const char* what;
    QueryMode queryMode;
    QString shownBig;
    Level level;
    QString name;
    QString mode;
    std::vector<CategoryBar> rebuilt;
    bool littleVisible;
};

const BarCase kBarCases[] = {
    {"big shown", QueryMode::Knowledge, "甲", Level::Big, "甲", "1", {CategoryBar::Big}, false},
    {"other big shown", QueryMode::Knowledge, "丙", Level::Big, "甲", "1", {CategoryBar::Big}, true},
    {"other panel", QueryMode::All, "甲", Level::Big, "乙", "0", {}, true},
    {"nothing deleted", QueryMode::Knowledge, "甲", Level::Big, "甲", "2", {}, true},
    {"small of shown big", QueryMode::Knowledge, "甲", Level::Small, "甲一", "1", {CategoryBar::Little}, true},
    {"small of other big", QueryMode::Knowledge, "丙", Level::Small, "甲一", "1", {}, true},
    {"small, other panel", QueryMode::All, "甲", Level::Small, "甲二", "0", {}, true},
};

void PrintTo(const BarCase& c, std::ostream* os)
{
    *os << c.what;
}

class CategoryDeleteBars : public CategoryDeleteTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(CategoryDeleteBars, RebuiltOrHidden)
{
    const BarCase& c = GetParam();
    SCOPED_TRACE(c.what);
    ts.run.queryMode = c.queryMode;
    ts.dataHost.selection.txtBigid = QString::number(ids[c.shownBig]);
    Delete(c.level, c.name, c.mode, true, 1, "甲");
    std::vector<std::pair<CategoryBar, qint64>> expected;
    for (CategoryBar bar : c.rebuilt)
        expected.push_back({bar, bar == CategoryBar::Little ? ids["甲"] : 0});
    EXPECT_EQ(ts.dataHost.rebuilt, expected);
    EXPECT_EQ(littleBar.visible, c.littleVisible);
}

INSTANTIATE_TEST_SUITE_P(Cases, CategoryDeleteBars, ::testing::ValuesIn(kBarCases));

}  // namespace
