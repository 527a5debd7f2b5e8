// The catalogue on the large database (20,000 knowledge items with pictures, 5,000 phrases, names
// made of whole words): reading every table, and the searches of the all-kinds list for "b",
// "kdaz" and "保修" and the whole list, each beside the time the same statements take on SQLite's
// own interface in the same run (prepare, bind, step through every row reading every column).
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench_support.h"
#include "catalogue/catalogue.h"
#include "test_support.h"
#include "ui/browse/big_database.h"
#include "ui/browse/query_list.h"

namespace {

struct WordsDatabase {
    WordsDatabase()
    {
        g_DatabasePath.clear();
        g_Sort = "1";
        for (QString* s :
             {&g_QueryShowSimpleFlag, &g_QueryShowFileFlag, &g_QueryShowToolsFlag, &g_QueryShowPersonalFlag})
            *s = "1";
        FillBigDatabase(true, true);
    }
    qvtest::TempProgramFolder folder;
};

void WordsDb()
{
    static WordsDatabase db;
}

// The statements run on SQLite directly, every column of every row read as text; milliseconds.
double RawSqlMs(const QList<QueryStatement>& statements)
{
    QElapsedTimer timer;
    timer.start();
    for (const QueryStatement& s : statements) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(DbPath(s.db)).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = s.sql.toUtf8();
        sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr);
        for (int i = 0; i < s.params.size(); ++i) {
            const QVariant& p = s.params[i];
            if (p.typeId() == QMetaType::QString) {
                const QByteArray text = p.toString().toUtf8();
                sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(stmt, i + 1, p.toLongLong());
            }
        }
        size_t bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                bytes += size_t(sqlite3_column_bytes(stmt, c));
            }
        benchmark::DoNotOptimize(bytes);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

// Every table read anew.
void CatalogueLoad(benchmark::State& state)
{
    WordsDb();
    for (auto _ : state) {
        TheCatalogue().Reset();
        benchmark::DoNotOptimize(SearchCatalogue(ModeStatements(QueryMode::All)));
    }
    state.counters["tables_read"] = TheCatalogue().TableReads();
}
BENCHMARK(CatalogueLoad)->Unit(benchmark::kMillisecond)->Iterations(10);

void Measure(benchmark::State& state, const QList<QueryStatement>& statements)
{
    WordsDb();
    SearchCatalogue(statements);  // the tables read once, as after start
    size_t rows = 0;
    for (auto _ : state) {
        const CatalogueResult r = SearchCatalogue(statements);
        rows = r.refs.size();
        benchmark::DoNotOptimize(r.refs.data());
    }
    double raw = 0;
    const int rawRuns = 5;
    for (int i = 0; i < rawRuns; ++i)
        raw += RawSqlMs(statements);
    state.counters["rows"] = double(rows);
    state.counters["raw_sql_ms"] = raw / rawRuns;
}

void Search(benchmark::State& state, const char* text)
{
    g_Sort = "1";
    Measure(state, SearchStatements(QueryMode::All, QString::fromUtf8(text)));
}
BENCHMARK_CAPTURE(Search, b, "b")->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_CAPTURE(Search, kdaz, "kdaz")->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_CAPTURE(Search, 保修, "保修")->Unit(benchmark::kMillisecond)->Iterations(50);

void AllKinds(benchmark::State& state)
{
    g_Sort = "1";
    Measure(state, ModeStatements(QueryMode::All));
}
BENCHMARK(AllKinds)->Unit(benchmark::kMillisecond)->Iterations(50);

// The custom order (stable sort on a serial number) of the all-kinds search for "b".
void SearchCustomOrder(benchmark::State& state)
{
    g_Sort = "4";
    Measure(state, SearchStatements(QueryMode::All, QStringLiteral("b")));
    g_Sort = "1";
}
BENCHMARK(SearchCustomOrder)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv)
{
    return qvtest::RunOffscreenBenchmarks(argc, argv);
}
