// Browsing on a large database: 20,000 knowledge items in 200 small categories (20 big ones),
// 5,000 quick phrases and a few hundred other entries. Measures LoadTree (reading the tree and
// filling the tree widget) and one keystroke in the search box (the statements of the current
// mode and refilling lvQuery), for a search that matches much and one that matches little.
#include <QApplication>
#include <QRandomGenerator>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include "app/globals.h"
#include "data/database.h"
#include "test_support.h"
#include "ui/browse/browse_views.h"
#include "ui/browse/query_list.h"
#include "ui/browse/tree_model.h"

namespace {

// A name of a few syllables; its "pinyin" code is made of the latin letters drawn with it.
std::pair<QString, QString> RandomName(QRandomGenerator& rng, int i)
{
    static const QString syllables = QStringLiteral("保修退货发票快递尺码颜色安装售后价格优惠活动说明冰箱空调洗衣");
    static const QString codes = QStringLiteral("BXTHFPKDCMYSAZSHJGYHHDSMBXKTXY");
    QString name, code;
    const int n = 2 + int(rng.bounded(5));
    for (int k = 0; k < n; ++k) {
        const int s = int(rng.bounded(syllables.size()));
        name += syllables[s];
        code += codes[s];
    }
    name += QString::number(i);
    code += QString::number(i);
    return {name, code};
}

class BigDatabase {
public:
    BigDatabase()
    {
        g_DatabasePath.clear();
        g_Sort = "1";
        for (QString* s : {&g_QueryShowSimpleFlag, &g_QueryShowFileFlag, &g_QueryShowToolsFlag,
                           &g_QueryShowPersonalFlag, &g_StartProductKnowledge, &g_StartCommon})
            *s = "1";
        EnsureDatabases();
        QRandomGenerator rng(42);
        DbSession db = OpenSharedDb();
        db.beginTransaction();
        int item = 0;
        for (int b = 0; b < 20; ++b) {
            const qint64 big = db.insertRow("type", {{"name", QString("大类%1").arg(b)}, {"itemid", 2}});
            for (int g = 0; g < 10; ++g) {
                const qint64 goods =
                    db.insertRow("goods", {{"name", QString("小类%1-%2").arg(b).arg(g)}, {"typeid", big}});
                for (int k = 0; k < 100; ++k, ++item) {
                    auto [name, code] = RandomName(rng, item);
                    db.exec("insert into knowledge (name,description,pycode,typeid,goodsid,commonflag,serialnum,"
                            "bigserialnum,littleserialnum) values (?,?,?,?,?,?,?,?,?)",
                            {name, QString("回复内容 %1").arg(item).repeated(4), code, big, goods,
                             item % 50 == 0 ? 1 : 0, item, item, k});
                }
            }
        }
        for (int i = 0; i < 100; ++i) {
            db.insertRow("type",
                         {{"name", QString("事务%1").arg(i)}, {"itemid", 3}, {"flag", i % 2}, {"pycode", "SW"}});
            db.insertRow("type", {{"name", QString("快递%1").arg(i)}, {"itemid", 4}, {"flag", 1}, {"pycode", "KD"}});
        }
        for (int i = 0; i < 5000; ++i) {
            auto [name, code] = RandomName(rng, i);
            db.exec("insert into simple (name,pycode,serialnum) values (?,?,?)", {name, code, i});
        }
        for (int i = 0; i < 100; ++i)
            db.insertRow("file", {{"name", QString("文件%1").arg(i)}, {"extname", "pdf"}, {"pycode", "WJ"}});
        db.commit();
        db.close();
        DbSession p = OpenPersonalDb();
        p.beginTransaction();
        for (int i = 0; i < 100; ++i) {
            p.insertRow("tools", {{"name", QString("工具%1").arg(i)}, {"path", "/bin/true"}, {"pycode", "GJ"}});
            p.insertRow("personal", {{"name", QString("私人%1").arg(i)}, {"pycode", "SR"}});
        }
        p.commit();
    }

private:
    qvtest::TempProgramFolder m_folder;
};

BigDatabase& Db()
{
    static BigDatabase db;
    return db;
}

void LoadTree(benchmark::State& state)
{
    Db();
    QTreeWidget tree;
    int nodes = 0;
    for (auto _ : state) {
        const auto data = BuildKnowledgeTree();
        FillTreeWidget(&tree, data, {});
        nodes = data.size();
    }
    state.counters["nodes"] = nodes;
}
BENCHMARK(LoadTree)->Unit(benchmark::kMillisecond)->Iterations(10);

void LoadTreeDataOnly(benchmark::State& state)
{
    Db();
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildKnowledgeTree());
}
BENCHMARK(LoadTreeDataOnly)->Unit(benchmark::kMillisecond)->Iterations(10);

// One keystroke of the search box in mode "1" (all kinds): statements, rows, list refill.
void SearchKeystroke(benchmark::State& state, const char* text)
{
    Db();
    BrowseListModel list({"", "编号", "标题", "描述", "标记", "网址"}, {}, true);
    int rows = 0;
    for (auto _ : state) {
        list.setRows(BuildQueryRows(SearchStatements(QueryMode::All, QString::fromUtf8(text))));
        rows = list.rowCount() - 1;
    }
    state.counters["rows"] = rows;
}
BENCHMARK_CAPTURE(SearchKeystroke, broad_B, "B")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(SearchKeystroke, narrow_BX12, "BX12")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(SearchKeystroke, chinese_保修, "保修")->Unit(benchmark::kMillisecond)->Iterations(10);

// The mode button "全部" without search text: every entry.
void FullQuery(benchmark::State& state)
{
    Db();
    BrowseListModel list({"", "编号", "标题", "描述", "标记", "网址"}, {}, true);
    for (auto _ : state)
        list.setRows(BuildQueryRows(ModeStatements(QueryMode::All)));
}
BENCHMARK(FullQuery)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
