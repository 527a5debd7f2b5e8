// Deleting a big knowledge category with everything under it (TypeDelMode "1") through its tree
// menu item, on a knowledge base of 20,000 items in 4 big categories of 50 small ones each: the
// deleted category holds 5,000 items, every 50th of them also common. The main query list is a
// real list model showing all 20,000 items and the tree a real tree widget with every node. Timed
// from the answer "yes" to the patched views: the delete's transaction, the items' rows and common
// nodes taken out, the category's node removed, the big bar rebuilt (a recording host).
//
// Goal: under 1 s.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "app/globals.h"
#include "app/paths.h"
#include "bench_support.h"
#include "busy_writer.h"
#include "catalogue/catalogue.h"
#include "knowledge/knowledge_category_delete.h"
#include "data/database.h"
#include "maintenance/menu_command_fakes.h"
#include "test_support.h"
#include "ui/browse/knowledge_tree.h"
#include "ui/browse/list_model.h"
#include "ui/common/recorded_message_boxes.h"
#include "tree_nodes.h"

namespace {

constexpr int kBig = 4;
constexpr int kSmallPerBig = 50;
constexpr int kItemsPerSmall = 100;

struct Fixture {
    qvtest::TempProgramFolder folder;
    QList<TreeNodeData> nodes;
    QList<ListRowData> rows;
    QString firstBigKey;
    QString savedDb;

    Fixture()
    {
        EnsureDatabases();
        nodes << TreeNodeData{"I1", "", "常用列表", 1} << TreeNodeData{"I2", "", "产品知识", 2};
        QList<TreeNodeData> common;
        DbSession db = OpenSharedDb();
        db.beginTransaction();
        int item = 0;
        for (int b = 0; b < kBig; ++b) {
            const qint64 big = db.insertRow("type", {{"name", QString("大类%1").arg(b)}, {"itemid", 2}});
            const QString bigKey = "T20" + QString::number(big);
            if (b == 0)
                firstBigKey = bigKey;
            nodes << TreeNodeData{bigKey, "I2", QString("大类%1").arg(b), 5};
            for (int g = 0; g < kSmallPerBig; ++g) {
                const qint64 goods =
                    db.insertRow("goods", {{"name", QString("小类%1-%2").arg(b).arg(g)}, {"typeid", big}});
                const QString goodsKey = "G" + QString::number(goods);
                nodes << TreeNodeData{goodsKey, bigKey, QString("小类%1-%2").arg(b).arg(g), 6};
                for (int k = 0; k < kItemsPerSmall; ++k, ++item) {
                    const QString name = QString("知识%1").arg(item);
                    const bool isCommon = item % 50 == 0;
                    const qint64 id = db.insertRow("knowledge", {{"name", name},
                                                                 {"description", QString("回复 %1").arg(item)},
                                                                 {"typeid", big},
                                                                 {"goodsid", goods},
                                                                 {"commonflag", isCommon ? 1 : 0}});
                    const QString n = QString::number(id);
                    nodes << TreeNodeData{"K" + n, goodsKey, name, 7};
                    if (isCommon)
                        common << TreeNodeData{"C" + n, "I1", name, 7};
                    ListRowData r;
                    r.key = "W" + n;
                    r.icon = 7;
                    r.title = name;
                    rows << r;
                }
            }
        }
        db.commit();
        db.close();
        nodes << common;
        rows << MakeCountRow(int(rows.size()));
        savedDb = folder.file("saved.dll");
        QFile::copy(SharedDbPath(), savedDb);
    }

    // The database as filled (the shared database is closed between iterations).
    void RestoreDb() const
    {
        QFile::remove(SharedDbPath());
        QFile::copy(savedDb, SharedDbPath());
    }
};

void DeleteBigCategoryFromTree(benchmark::State& state)
{
    static Fixture fixture;
    KnowledgeTree treeWidget;
    KnowledgeTreePatch tree(&treeWidget, {});
    BrowseListModel lvQuery({"", "编号", "标题", "描述", "标记", "网址"}, {}, true);
    MainViewSet views;
    views.tree = &tree;
    views.lvQuery = &lvQuery;
    BrowseSelection sel;
    RecordingMenuHost host;
    qvui::RecordedMessageBoxes boxes;
    MenuContextFixture f(sel, boxes, host, &views);
    f.run.queryMode = QueryMode::Knowledge;
    f.ctx.categoryDelete = Settings::CategoryDelete::WithRecords;
    int rowsLeft = 0;
    int nodesLeft = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fixture.RestoreDb();
        FillKnowledgeTree(&treeWidget, fixture.nodes, {});
        lvQuery.setRows(fixture.rows);
        sel.txtKey = fixture.firstBigKey;
        boxes.answer("yes");
        state.ResumeTiming();
        RunMenuCommand("mnuRightGoodsTypeDel", f.ctx);
        state.PauseTiming();
        rowsLeft = lvQuery.rowCount() - 1;
        nodesLeft = tree.nodeCount();
        if (!boxes.messages.isEmpty() || rowsLeft != 15000)
            state.SkipWithError("the delete did not happen");
        state.ResumeTiming();
    }
    state.counters["rows_left"] = rowsLeft;
    state.counters["nodes_left"] = nodesLeft;
}
BENCHMARK(DeleteBigCategoryFromTree)->Unit(benchmark::kMillisecond)->Iterations(5);

// The longest time the window's loop went without a turn while one lives: a 2 ms timer's gaps.
class TurnWatch {
public:
    TurnWatch()
    {
        m_tick.setInterval(2);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { note(); });
        m_tick.start();
        m_since.start();
    }
    double longestMs()
    {
        note();
        return double(m_longestNs) / 1e6;
    }

private:
    void note()
    {
        m_longestNs = std::max(m_longestNs, m_since.nsecsElapsed());
        m_since.restart();
    }
    QTimer m_tick;
    QElapsedTimer m_since;
    qint64 m_longestNs = 0;
};

// A big category of 400,000 items (4,000 small categories of 100) deleted with its items
// (TypeDelMode "1") on a shared file of a million, every category of the tree open and every 50th
// item also under 常用列表, beside a teammate's program that commits one small write every 100 ms
// with a 1 s wait and another that keeps its catalogue of the knowledge items and searches during
// the delete: the window's longest turn (a timer's gaps), the writes refused, and how long the
// teammate's searches took to have the rows as the file holds them, each time it looked (every
// 300 ms) beside one search made once 2 s into the delete, after it had not looked since before it.
// Goals: the window 100 ms, no write refused, each of the teammate's searches 1 s.
void DeleteLargeCategoryBesideTeammates(benchmark::State& state)
{
    constexpr int kItems = 1000000, kDeleted = 400000, kPerSmall = 100;
    qvtest::TempProgramFolder folder;
    EnsureDatabases();
    qint64 big = 0;
    QList<TreeNodeData> nodes;
    {
        DbSession db = OpenSharedDb();
        db.beginTransaction();
        big = db.insertRow("type", {{"name", "手机数码"}, {"itemid", 2}});
        const qint64 other = db.insertRow("type", {{"name", "家用电器"}, {"itemid", 2}});
        const qint64 firstGoods = db.scalarText("select coalesce(max(id), 0) + 1 from goods").toLongLong();
        db.exec("insert into goods (id, name, typeid) select ? + x, '小类' || x, case when x < ? then ? else ? end "
                "from (with recursive n(x) as (select 0 union all select x + 1 from n where x + 1 < ?) select x from n)",
                {firstGoods, kDeleted / kPerSmall, big, other, kItems / kPerSmall});
        const qint64 firstItem = db.scalarText("select coalesce(max(id), 0) + 1 from knowledge").toLongLong();
        db.exec("insert into knowledge (id, name, description, typeid, goodsid, commonflag) select ? + x, '知识' || x, "
                "'回复 ' || x, case when x < ? then ? else ? end, ? + x / ?, x % 50 = 0 from (with recursive n(x) as "
                "(select 0 union all select x + 1 from n where x + 1 < ?) select x from n)",
                {firstItem, kDeleted, big, other, firstGoods, kPerSmall, kItems});
        db.commit();
        nodes << TreeNodeData{"I1", "", "常用列表", 1, {}, true};
        for (int x = 0; x < kItems; x += 50)
            nodes << TreeNodeData{"C" + QString::number(firstItem + x), "I1", "知识" + QString::number(x), 7};
        nodes << TreeNodeData{"I2", "", "产品知识", 2, {}, true};
        for (qint64 t : {big, other})
            nodes << TreeNodeData{"T20" + QString::number(t), "I2", t == big ? "手机数码" : "家用电器", 5, {}, true};
        for (int g = 0; g < kItems / kPerSmall; ++g) {
            const QString goods = "G" + QString::number(firstGoods + g);
            nodes << TreeNodeData{goods, "T20" + QString::number(g < kDeleted / kPerSmall ? big : other),
                                  "小类" + QString::number(g), 6, {}, true};
            for (int k = 0; k < kPerSmall; ++k) {
                const int x = g * kPerSmall + k;
                nodes << TreeNodeData{"K" + QString::number(firstItem + x), goods, "知识" + QString::number(x), 7};
            }
        }
    }
    KnowledgeTree treeWidget;
    treeWidget.resize(260, 700);
    treeWidget.show();
    FillKnowledgeTree(&treeWidget, nodes, {});
    nodes.clear();
    QCoreApplication::processEvents();
    qvtest::NodeRect(&treeWidget, qvtest::TopLevel(&treeWidget, 0));  // laid out, as the window's tree is
    KnowledgeTreePatch tree(&treeWidget, {});
    BrowseListModel lvQuery({"", "编号", "标题", "描述", "标记", "网址"}, {}, true);
    lvQuery.setRows({MakeCountRow(0)});
    MainViewSet views;
    views.tree = &tree;
    views.lvQuery = &lvQuery;
    const int nodesBefore = tree.nodeCount();

    // The teammate's program: this benchmark run again as one (TeammateMain), on the same folder.
    QProcess teammate;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QV_BENCH_TEAMMATE", folder.path());
    teammate.setProcessEnvironment(env);
    teammate.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    teammate.start(QCoreApplication::applicationFilePath(), {});
    const auto line = [&teammate](int ms) {
        QElapsedTimer t;
        t.start();
        while (!teammate.canReadLine() && t.elapsed() < ms)
            teammate.waitForReadyRead(100);
        return QString::fromUtf8(teammate.readLine()).trimmed();
    };
    if (line(600000) != "READY")
        state.SkipWithError("the teammate's program did not read the items");
    const CategoryDeleteDialogue yes{[](const QString&) { return true; }, [](const QString&) {}};
    double longestTurnMs = 0, wholeMs = 0, idleTurnMs = 0;
    int refused = 0, tries = 0;
    for (auto _ : state) {
        qvtest::TeammateWriter writer(SharedDbPath());
        writer.WaitTries(2);
        // The floor of the window's longest turn on this machine now: the same timer's longest gap
        // over 3 s of the window doing nothing beside the same writer.
        {
            TurnWatch idleTurns;
            QElapsedTimer idle;
            idle.start();
            while (idle.elapsed() < 3000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            idleTurnMs = idleTurns.longestMs();
        }
        TurnWatch turns;
        QElapsedTimer whole;
        whole.start();
        teammate.write("GO\n");
        teammate.waitForBytesWritten();
        try {
            DeleteKnowledgeCategory({KnowledgeCategoryLevel::Big, big, {}, {}}, Settings::CategoryDelete::WithRecords,
                                    1, yes, &views, nullptr, nullptr);
        } catch (const std::exception& e) {
            std::printf("  the delete failed: %s\n", e.what());
        }
        // The turns after it, until the window has laid out and painted what the delete changed.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        longestTurnMs = turns.longestMs();
        wholeMs = double(whole.nsecsElapsed()) / 1e6;
        teammate.write("END\n");
        teammate.waitForBytesWritten();
        writer.WaitTries(2);
        refused = writer.refused();
        tries = writer.tries();
    }
    // What the teammate's program met: "<looks> <worst look ms> <the late look's ms>".
    const QStringList met = line(600000).split(' ');
    teammate.waitForFinished();
    const size_t looks = met.size() == 3 ? met[0].toULong() : 0;
    const double worstLook = met.size() == 3 ? met[1].toDouble() : -1, lateLookMs = met.size() == 3 ? met[2].toDouble() : -1;
    // The floor of the window's longest turn: the tree's rows laid out once, as any removal from it has them.
    QElapsedTimer layout;
    layout.start();
    treeWidget.doItemsLayout();
    const double layoutMs = double(layout.nsecsElapsed()) / 1e6;
    state.counters["longest_turn_ms"] = longestTurnMs;
    state.counters["refused"] = refused;
    state.counters["layout_floor_ms"] = layoutMs;
    state.counters["idle_turn_ms"] = idleTurnMs;
    std::printf("a category of %d items deleted beside teammates, %.1f s: the window's longest turn %.0f ms (goal 100)%s; "
                "floors: the tree's rows laid out once %.0f ms, the longest turn of the window idle %.0f ms; writes refused %d of %d (goal 0)%s; the teammate's searches, "
                "looking every 300 ms: %zu, worst %.0f ms (goal 1000)%s; one made 2 s into the delete: %.0f ms (goal "
                "1000)%s; nodes %d -> %d, items left %d\n",
                kDeleted, wholeMs / 1000, longestTurnMs, longestTurnMs > 100 ? "  MISSED" : "", layoutMs, idleTurnMs, refused, tries,
                refused > 0 ? "  MISSED" : "", looks, worstLook, worstLook > 1000 ? "  MISSED" : "", lateLookMs,
                lateLookMs > 1000 ? "  MISSED" : "", nodesBefore, tree.nodeCount(),
                CountShared("select count(0) from knowledge"));
    std::fflush(stdout);
    if (CountShared("select count(0) from knowledge") != kItems - kDeleted || tree.nodeCount() >= nodesBefore)
        state.SkipWithError("the delete did not happen");
}
BENCHMARK(DeleteLargeCategoryBesideTeammates)->Unit(benchmark::kMillisecond)->Iterations(1);

// The teammate's program of DeleteLargeCategoryBesideTeammates, on the folder QV_BENCH_TEAMMATE
// names: two catalogues of the knowledge items read, "READY"; from "GO" (the delete begins) one
// brings its items up to the file every 300 ms and the other once, 2 s after "GO", each as a
// search of the program does; at "END" the
// number of looks, the worst look's and the late look's milliseconds.
int TeammateMain(const QString& folderPath)
{
    SetProgramFolder(folderPath);
    Catalogue following, late;
    following.Snapshot({CatalogueTable::Knowledge});
    late.Snapshot({CatalogueTable::Knowledge});
    std::printf("READY\n");
    std::fflush(stdout);
    std::atomic<bool> ended{false};
    char text[64] = {};
    if (!std::fgets(text, sizeof text, stdin))
        return 1;
    std::thread end([&] {
        char more[64] = {};
        while (std::fgets(more, sizeof more, stdin) && QByteArray(more).trimmed() != "END") {
        }
        ended = true;
    });
    QElapsedTimer since;
    since.start();
    int looks = 0;
    double worst = 0, lateMs = -1;
    // As a search of the program: the window waits (asking a moment apart) until the items are
    // there without a read of its own, then takes them.
    const auto look = [](Catalogue& c) {
        QElapsedTimer t;
        t.start();
        try {
            while (!c.ReadyOrReadAhead({CatalogueTable::Knowledge}, -1))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            c.Snapshot({CatalogueTable::Knowledge});
        } catch (...) {
        }
        return double(t.nsecsElapsed()) / 1e6;
    };
    while (!ended) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        worst = std::max(worst, look(following));
        ++looks;
        if (lateMs < 0 && since.elapsed() > 2000)
            lateMs = look(late);
    }
    end.join();
    std::printf("%d %.0f %.0f\n", looks, worst, lateMs);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("QV_BENCH_TEAMMATE")) {
        QCoreApplication app(argc, argv);
        return TeammateMain(qEnvironmentVariable("QV_BENCH_TEAMMATE"));
    }
    return qvtest::RunBenchmarks(argc, argv);
}
