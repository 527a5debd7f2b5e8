// The knowledge manager's ListView1 filled from the large database (20,000 knowledge items, every
// tenth with a 40 KB picture), shown offscreen: the time from running the statement to the list
// painted, and the process's memory growth over the empty list (what the filled list keeps, and
// the peak while it is refilled). For comparison, the same fill from "select *", which reads
// every picture; and the fill from the catalogue, as the knowledge manager fills its list.
#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>

#include "app/globals.h"
#include "bench_support.h"
#include "data/database.h"
#include "ui/browse/big_database.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/managers/manager_list.h"
#include "db_settings.h"

namespace {

using qvtest::ResetPeak;
using qvtest::StatusKb;

BigDatabase& DbWithPictures()
{
    static BigDatabase db(true);
    return db;
}

ManagerRow ReadSelectAllRow(const QSqlQuery& q)
{
    const QSqlRecord r = q.record();
    return MakeKnowledgeManagerRow(
        {q.value(r.indexOf("id")).toString(), q.value(r.indexOf("name")).toString(),
         q.value(r.indexOf("description")).toString(), q.value(r.indexOf("TypeName")).toString(),
         q.value(r.indexOf("goodsname")).toString(), q.value(r.indexOf("commonflag")).toInt() != 0,
         !q.value(r.indexOf("pic")).isNull()});
}

// The knowledge manager's list in `window`, shown at the manager's size.
BrowseListView* ShownKnowledgeList(QWidget& window)
{
    window.resize(520, 600);
    BrowseListView* list = CreateManagerList(&window, KnowledgeManagerColumns(), {1, 2, 4, 7}, {});
    list->setGeometry(0, 0, 520, 600);
    window.show();
    QCoreApplication::processEvents();
    return list;
}

void Fill(benchmark::State& state, bool selectAll)
{
    DbWithPictures();
    qvtest::DbConfig().SetText(SettingKey::Sort, "4");
    const QString sql =
        AppendOrderBy(selectAll ? QStringLiteral("select * from v_knowledge") : KnowledgeManagerSelect(), "serialnum",
                      qvtest::DbOrder());
    const ManagerRowReader read =
        selectAll ? ManagerRowReader(ReadSelectAllRow) : ManagerRowReader(ReadKnowledgeManagerRow);
    QWidget window;
    BrowseListView* list = ShownKnowledgeList(window);

    const long emptyKb = StatusKb("VmRSS:");
    ResetPeak();
    int rows = 0;
    long filledKb = 0;
    for (auto _ : state) {
        rows = FillManagerList(list->listModel(), DbKind::Shared, sql, {}, read);
        QCoreApplication::processEvents();
        list->viewport()->repaint();
        if (filledKb == 0)
            filledKb = StatusKb("VmRSS:");
    }
    state.counters["rows"] = rows;
    state.counters["kept_MB"] = (filledKb - emptyKb) / 1024.0;
    state.counters["peak_MB"] = (StatusKb("VmHWM:") - emptyKb) / 1024.0;
}
BENCHMARK_CAPTURE(Fill, knowledge, false)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same list filled as the knowledge manager fills it: the catalogue's rows in the manager's
// cells, painted (the tables read once before, as the running program holds them).
void FillFromCatalogue(benchmark::State& state)
{
    DbWithPictures();
    qvtest::DbConfig().SetText(SettingKey::Sort, "4");
    QWidget window;
    BrowseListView* list = ShownKnowledgeList(window);
    ManagerListing listing;
    listing.query.kind = QueryRowKind::Knowledge;
    listing.query.order = qvtest::DbConfig().Order();
    FillManagerList(list->listModel(), listing, KnowledgeManagerFormat);

    const long emptyKb = StatusKb("VmRSS:");
    ResetPeak();
    int rows = 0;
    for (auto _ : state) {
        rows = FillManagerList(list->listModel(), listing, KnowledgeManagerFormat);
        QCoreApplication::processEvents();
        list->viewport()->repaint();
    }
    state.counters["rows"] = rows;
    state.counters["peak_MB"] = (StatusKb("VmHWM:") - emptyKb) / 1024.0;
}
BENCHMARK(FillFromCatalogue)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(Fill, select_all_for_comparison, true)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    return qvtest::RunOffscreenBenchmarks(argc, argv);
}
