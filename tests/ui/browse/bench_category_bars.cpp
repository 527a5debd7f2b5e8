// The category bars and the panel lists in the main window on a large database: one keystroke in
// txtSimple over 5,000 phrases (the list refilled and painted; aim 16 ms), a rebuild of a bar of
// 200 categories, and a click on a big category with 50 small categories and 2,000 items (the
// small bar rebuilt, the query list refilled).
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

#include "app/globals.h"
#include "app/paths.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "bench_support.h"
#include "controls/xbutton.h"
#include "data/database.h"
#include "test_services.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_category_bars.h"

namespace {

// Drives one real frmMain offscreen and times what its lists and category bars do. A single
// Fixture fills databases under a temporary folder, then builds, loads and shows the window. The
// benchmarks reach it through F() before their timed loops, so the setup is not measured. They
// share the window and its state, so the text or tab one leaves is where the next begins. main
// drops the fixture while the QApplication still exists.
class Fixture {
public:
    Fixture()
    {
        SetProgramFolder(m_dir.path());
        qvtest::LoadBenchSettings(ts.config, "3", "0");
        ts.config.SetText(SettingKey::StartLoadSimple, "1");
        EnsureDatabases();
        {
            // The block ends the session, after its commit, before the window is built. One
            // transaction holds all 7,251 inserts, which would otherwise each commit on their own.
            DbSession db = OpenSharedDb();
            db.beginTransaction();
            QList<qint64> types;
            for (int t = 0; t < 200; ++t)
                types << db.insertRow("simpletype", {{"name", QString("分类%1").arg(t)}, {"serialnum", t}});
            static const QString words = QStringLiteral("您好保修退货发票快递尺码颜色安装售后价格优惠");
            for (int i = 0; i < 5000; ++i) {
                QString name;
                // The step of 3 spreads the characters over the 22 of words: phrase 0 takes
                // positions 0, 3, 6, 9, 12 and 15 and becomes 您修发递颜装0.
                for (int k = 0; k < 6; ++k)
                    name += words[(i * 7 + k * 3) % words.size()];
                db.insertRow("simple", {{"name", name + QString::number(i)},
                                        {"pycode", QString("NH%1").arg(i)},
                                        {"typeid", types[i % 200]},
                                        {"serialnum", i}});
            }
            big = db.insertRow("type", {{"name", "大类"}, {"itemid", 2}});
            for (int g = 0; g < 50; ++g) {
                const qint64 goods = db.insertRow("goods", {{"name", QString("小类%1").arg(g)}, {"typeid", big}});
                for (int k = 0; k < 40; ++k)
                    db.exec("insert into knowledge (name,description,pycode,typeid,goodsid) values (?,?,?,?,?)",
                            {QString("知识%1-%2").arg(g).arg(k), "回复", "ZS", big, goods});
            }
            db.commit();
        }
        // Set before frmMain is constructed from these services.
        ts.services.categoryBars = &bars;
        w = std::make_unique<frmMain>(ts.services);
        w->Form_Load();
        w->show();
        txtSimple = qobject_cast<QLineEdit*>(w->Control("txtSimple"));
        lvSimple = w->List("lvSimple");
    }

    // Members are destroyed in reverse order, so the window goes before the bars and services it
    // uses, and the folder goes last.
    QTemporaryDir m_dir;
    qint64 big = 0;
    qvtest::TestServices ts;
    MainCategoryBars bars{ts.run, ts.config};
    std::unique_ptr<frmMain> w;
    QLineEdit* txtSimple = nullptr;
    BrowseListView* lvSimple = nullptr;
};

// Made by the first benchmark, and ended by main while the application still runs: a window
// destroyed after it (at the program's exit) crashes.
std::unique_ptr<Fixture> g_fixture;

Fixture& F()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void SearchKeystroke(benchmark::State& state, const char* a, const char* b)
{
    Fixture& f = F();
    bool flip = false;
    for (auto _ : state) {
        // QLineEdit emits textChanged only when the text differs, so the two texts alternate, b
        // first.
        f.txtSimple->setText(QString::fromUtf8(flip ? a : b));
        // repaint() paints at once, which keeps the painting inside the measured time.
        f.lvSimple->viewport()->repaint();
        flip = !flip;
    }
    // Counts the rows for a, the text set by the twentieth and last iteration.
    state.counters["rows"] = f.lvSimple->listModel()->rowCount() - 1;
}
BENCHMARK_CAPTURE(SearchKeystroke, broad, "保", "保修")->Unit(benchmark::kMillisecond)->Iterations(20);
// Of the codes NH0 to NH4999, 111 begin with NH12 and 11 with NH123.
BENCHMARK_CAPTURE(SearchKeystroke, narrow, "NH12", "NH123")->Unit(benchmark::kMillisecond)->Iterations(20);
// Every phrase (the box emptied) and back to one.
BENCHMARK_CAPTURE(SearchKeystroke, all_and_one, "", "NH4999")->Unit(benchmark::kMillisecond)->Iterations(20);

void RebuildBar200(benchmark::State& state)
{
    Fixture& f = F();
    for (auto _ : state) {
        f.bars.LoadCategoryBar(*f.w, "Simple");
        // No event loop runs between iterations, so objects given to deleteLater would pile up;
        // their deletion is timed too.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["buttons"] = f.bars.Buttons(CategoryBar::Simple).size();
}
BENCHMARK(RebuildBar200)->Unit(benchmark::kMillisecond)->Iterations(10);

void BigCategoryClick(benchmark::State& state)
{
    Fixture& f = F();
    f.w->TabStrip1_Click(2);
    f.w->Selection().txtBigid.clear();
    f.w->setReloadBigBar(true);
    f.bars.LoadBigType(*f.w);
    for (auto _ : state) {
        f.bars.ButtonClick(*f.w, CategoryBar::Big, 1);
        f.w->List("lvQuery")->viewport()->repaint();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["small"] = f.bars.Buttons(CategoryBar::Little).size();
    state.counters["rows"] = f.w->List("lvQuery")->listModel()->rowCount() - 1;
}
BENCHMARK(BigCategoryClick)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture.reset();
    return 0;
}
