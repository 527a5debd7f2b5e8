// The custom sort-order editor on 20,000 phrases: filling its list with all of them (a right click
// on the phrase group: the statement, the rows and the list model), and saving the numbers of all
// rows after a renumbering (every cell checked, one transaction).
//
// Goal: the save below 1 s.
#include <QFile>
#include <benchmark/benchmark.h>

#include "app/globals.h"
#include "bench_support.h"
#include "data/database.h"
#include "maintenance/frm_custom_sort.h"
#include "test_services.h"
#include "test_support.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "db_settings.h"

namespace {

constexpr int kPhrases = 20000;

struct Fixture {
    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;

    Fixture()
    {
        qvtest::DbConfig().SetText(SettingKey::Sort, "4");
        EnsureDatabases();
        DbSession db = OpenSharedDb();
        db.beginTransaction();
        for (int i = 0; i < kPhrases; ++i)
            db.exec("insert into simple (name,serialnum) values (?,?)", {QString("短语%1").arg(i), kPhrases - i});
        db.commit();
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void FillSortListOfAllPhrases(benchmark::State& state)
{
    Fixture& f = Shared();
    frmCustomSort w(f.ts.services);
    w.Load();
    for (auto _ : state) {
        state.PauseTiming();
        w.TreeView1_NodeClick("I1");  // another scope first: the next fill starts from a short list
        state.ResumeTiming();
        w.TreeView1_NodeClick("S");  // no press on the tree yet: all phrases
        if (w.ListView1()->listModel()->rowCount() != kPhrases)
            state.SkipWithError("the phrases were not listed");
    }
    w.close();
}
BENCHMARK(FillSortListOfAllPhrases)->Unit(benchmark::kMillisecond)->Iterations(5);

void SaveNumbersOfAllPhrases(benchmark::State& state)
{
    Fixture& f = Shared();
    frmCustomSort w(f.ts.services);
    w.Load();
    w.TreeView1_NodeClick("S");
    w.ListView1_ColumnClick(3);  // numbered 1..n
    for (auto _ : state) {
        state.PauseTiming();
        f.ts.messages.messages.clear();
        state.ResumeTiming();
        w.btnSave_Click();
        if (f.ts.messages.messages != QStringList{"保存成功!"})
            state.SkipWithError("the save did not succeed");
    }
    w.close();
}
BENCHMARK(SaveNumbersOfAllPhrases)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    return qvtest::RunOffscreenBenchmarks(argc, argv);
}
