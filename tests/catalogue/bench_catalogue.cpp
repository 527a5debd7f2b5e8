// The catalogue on the large database (20,000 knowledge items with pictures, 5,000 phrases, names
// made of whole words): reading every table, and the searches of the all-kinds list for "b",
// "kdaz" and "保修" and the whole list, each beside the time the same statements take on SQLite's
// own interface in the same run (prepare, bind, step through every row reading every column); and
// the scan of a search over a million rows in memory, as read and after a patch of one row.
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <vector>

#include "app/paths.h"
#include "bench_goals.h"
#include "bench_support.h"
#include "catalogue/catalogue.h"
#include "test_support.h"
#include "ui/browse/big_database.h"
#include "browse/query_list.h"
#include "db_settings.h"

namespace {

struct WordsDatabase {
    WordsDatabase()
    {
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        FillBigDatabase(true, true);
    }
    qvtest::TempProgramFolder folder;
};

// The same database as an older file has it: the knowledge table's picture before the columns a
// search reads (a catalogue reads by column name, so only its reading of the table may differ).
struct OldLayoutDatabase {
    OldLayoutDatabase()
    {
        const QString newFolder = ProgramFolder();
        for (const char* f : {"corvix.dll", "personal.dll"})
            QFile::copy(newFolder + "/" + f, dir.path() + "/" + f);
        SetProgramFolder(dir.path());
        DbSession db = OpenSharedDb();
        db.beginTransaction();
        db.exec(QStringLiteral(
            "create table knowledge_old(id INTEGER PRIMARY KEY AUTOINCREMENT, pic BLOB, extname TEXT DEFAULT '',"
            " description TEXT DEFAULT '', name TEXT COLLATE NOCASE DEFAULT '', typeid INTEGER DEFAULT 0,"
            " goodsid INTEGER DEFAULT 0, commonflag INTEGER NOT NULL DEFAULT 0, pycode TEXT DEFAULT '',"
            " serialnum INTEGER NOT NULL DEFAULT 0, bigserialnum INTEGER NOT NULL DEFAULT 0,"
            " littleserialnum INTEGER NOT NULL DEFAULT 0, commonserialnum INTEGER NOT NULL DEFAULT 0,"
            " username TEXT DEFAULT '', usetime INTEGER NOT NULL DEFAULT 0)"));
        db.exec(QStringLiteral(
            "insert into knowledge_old(id,pic,extname,description,name,typeid,goodsid,commonflag,pycode,serialnum,"
            "bigserialnum,littleserialnum,commonserialnum,username,usetime) select id,pic,extname,description,name,"
            "typeid,goodsid,commonflag,pycode,serialnum,bigserialnum,littleserialnum,commonserialnum,username,usetime"
            " from knowledge"));
        db.exec(QStringLiteral("drop view v_knowledge"));
        db.exec(QStringLiteral("drop table knowledge"));
        db.exec(QStringLiteral("alter table knowledge_old rename to knowledge"));
        db.exec(QStringLiteral(
            "create view v_knowledge as SELECT knowledge.*, type.name AS TypeName, goods.name AS goodsname FROM"
            " knowledge LEFT JOIN type ON type.id = knowledge.typeid LEFT JOIN goods ON goods.id = knowledge.goodsid"));
        db.commit();
        db.close();
        SetProgramFolder(newFolder);
    }
    QTemporaryDir dir;
};

// The program folder of the new file (false) or of the older one (true), made on first use.
void WordsDb(bool oldLayout = false)
{
    static WordsDatabase db;
    static QString newFolder = ProgramFolder();
    if (!oldLayout) {
        SetProgramFolder(newFolder);
        return;
    }
    static OldLayoutDatabase old;
    SetProgramFolder(old.dir.path());
}

// The statements run on SQLite directly, every column of every row read as text; milliseconds.
// `rows` gets the rows they gave.
double RawSqlMs(const QList<QueryStatement>& statements, long* rows = nullptr)
{
    long n = 0;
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
        while (sqlite3_step(stmt) == SQLITE_ROW && ++n)
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                bytes += size_t(sqlite3_column_bytes(stmt, c));
            }
        benchmark::DoNotOptimize(bytes);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
    if (rows)
        *rows = n;
    return double(timer.nsecsElapsed()) / 1e6;
}

// Every table read anew, from the new file and from the older one.
void CatalogueLoad(benchmark::State& state, bool oldLayout)
{
    WordsDb(oldLayout);
    for (auto _ : state) {
        TheCatalogue().Reset();
        benchmark::DoNotOptimize(SearchCatalogue(ModeStatements(QueryMode::All, EveryKindShown())));
    }
    state.counters["tables_read"] = TheCatalogue().TableReads();
}
BENCHMARK_CAPTURE(CatalogueLoad, new_file, false)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(CatalogueLoad, older_file, true)->Unit(benchmark::kMillisecond)->Iterations(10);

// A search's figures: its median beside the raw statements and the floor of the scan (a plain loop
// doing the same case-folded name-or-initials match over the same rows) for `text`; the rows it
// finds must be the rows the statements give. Goal: within twice the floor.
void Measure(benchmark::State& state, const char* name, const QList<QueryStatement>& statements, const QString& text,
             bool oldLayout = false)
{
    WordsDb(oldLayout);
    SearchCatalogue(statements);  // the tables read once, as after start
    size_t rows = 0;
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const CatalogueResult r = SearchCatalogue(statements);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        rows = r.refs.size();
        benchmark::DoNotOptimize(r.refs.data());
    }
    double raw = 0;
    long rawRows = 0;
    const int rawRuns = 5;
    for (int i = 0; i < rawRuns; ++i)
        raw += RawSqlMs(statements, &rawRows);
    long floorRows = 0;
    const double floor = ListedRowsFloor().Fastest(text, rawRuns, &floorRows);
    state.counters["rows"] = double(rows);
    state.counters["raw_sql_ms"] = raw / rawRuns;
    state.counters["floor_ms"] = floor;
    state.counters["floor_rows"] = double(floorRows);
    const QString what = QStringLiteral("%1 \"%2\"%3").arg(name).arg(text).arg(oldLayout ? ", older file" : "");
    if (!qvtest::CheckAnswer(long(rows) == rawRows, what,
                             QStringLiteral("%1 rows found, the statements give %2").arg(rows).arg(rawRows)))
        state.SkipWithError("other rows than the statements give");
    std::sort(times.begin(), times.end());
    qvtest::ReportRatio(what + QStringLiteral(" (median)"), times.empty() ? -1 : times[times.size() / 2], floor, 2.0,
                        "ms");
}

void Search(benchmark::State& state, const char* text)
{
    qvtest::DbConfig().SetText(SettingKey::Sort, "1");
    Measure(state, "search", SearchStatements(QueryMode::All, QString::fromUtf8(text), EveryKindShown()),
            QString::fromUtf8(text));
}
BENCHMARK_CAPTURE(Search, b, "b")->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_CAPTURE(Search, kdaz, "kdaz")->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_CAPTURE(Search, 保修, "保修")->Unit(benchmark::kMillisecond)->Iterations(50);

// The same searches on the older file.
void SearchOlderFile(benchmark::State& state, const char* text)
{
    qvtest::DbConfig().SetText(SettingKey::Sort, "1");
    Measure(state, "search", SearchStatements(QueryMode::All, QString::fromUtf8(text), EveryKindShown()),
            QString::fromUtf8(text), true);
}
BENCHMARK_CAPTURE(SearchOlderFile, b, "b")->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_CAPTURE(SearchOlderFile, kdaz, "kdaz")->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_CAPTURE(SearchOlderFile, 保修, "保修")->Unit(benchmark::kMillisecond)->Iterations(50);

void AllKinds(benchmark::State& state)
{
    qvtest::DbConfig().SetText(SettingKey::Sort, "1");
    Measure(state, "every kind listed", ModeStatements(QueryMode::All, EveryKindShown()), QString());
}
BENCHMARK(AllKinds)->Unit(benchmark::kMillisecond)->Iterations(50);

// The custom order (stable sort on a serial number) of the all-kinds search for "b".
void SearchCustomOrder(benchmark::State& state)
{
    qvtest::DbConfig().SetText(SettingKey::Sort, "4");
    Measure(state, "search in the custom order", SearchStatements(QueryMode::All, QStringLiteral("b"), EveryKindShown()),
            QStringLiteral("b"));
    qvtest::DbConfig().SetText(SettingKey::Sort, "1");
}
BENCHMARK(SearchCustomOrder)->Unit(benchmark::kMillisecond)->Iterations(50);

// The scan of a search over a million knowledge rows held in memory (texts shared as a read
// shares them), for a text one row in a hundred has (10,000 hits): the rows as read (one block,
// read in place) and after a patch of one row (read through the table's pointers into the blocks
// it shares). Beside it the floor: a plain loop doing the same case-folded name-or-initials match
// over the same texts; the hits must be the floor's. Goal: within twice the floor.
void ScanMillionRows(benchmark::State& state, bool patched)
{
    static qvtest::ScanFloor floor;
    static const std::shared_ptr<const CatalogueRows> read = [] {
        std::vector<CatalogueEntry> rows(1000000);
        CatalogueTableTexts texts;
        texts.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i].id = int64_t(i) + 1;
            CatalogueEntryTexts t;
            t.name = t.nameFolded = QStringLiteral("知识条目 %1 保修说明").arg(i);
            t.pycodeFolded = QStringLiteral("zstm%1").arg(i % 997);
            floor.Add(t.nameFolded, t.pycodeFolded);
            texts.add(t, rows[i]);
        }
        texts.share(rows);
        return CatalogueRows::Make(std::move(rows));
    }();
    std::shared_ptr<const CatalogueRows> table = read;
    if (patched) {
        CatalogueEntry changed = (*read)[500025];  // a row the text finds
        changed.setName(QStringLiteral("改"));
        table = CatalogueRows::Patched(*read, {changed.id}, {changed});
    }
    auto snapshot = std::make_shared<CatalogueSnapshot>();
    snapshot->m_tables[int(CatalogueTable::Knowledge)] = table;
    CatalogueQuery q;
    q.search = true;
    q.text = QStringLiteral("25 保修");
    size_t hits = 0;
    std::vector<double> times;
    for (auto _ : state) {
        CatalogueSearchPlan plan;
        plan.queries = {q};
        plan.snapshot = snapshot;
        plan.from = {nullptr};
        QElapsedTimer clock;
        clock.start();
        Catalogue::RunSearch(plan);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        hits = plan.result.refs.size();
        benchmark::DoNotOptimize(plan.result.refs.data());
    }
    long floorHits = 0;
    const double floorMs = floor.Fastest(q.text, 5, &floorHits);
    // The patched row (number 500,025) no longer matches.
    const long expected = floorHits - (patched ? 1 : 0);
    state.counters["hits"] = double(hits);
    state.counters["floor_ms"] = floorMs;
    const QString what = QStringLiteral("a million rows scanned for \"%1\"%2").arg(q.text).arg(patched ? ", patched" : "");
    if (!qvtest::CheckAnswer(long(hits) == expected, what, QStringLiteral("%1 hits, %2 expected").arg(hits).arg(expected)))
        state.SkipWithError("other hits than the floor's");
    std::sort(times.begin(), times.end());
    qvtest::ReportRatio(what + QStringLiteral(" (median)"), times.empty() ? -1 : times[times.size() / 2], floorMs, 2.0, "ms");
}
BENCHMARK_CAPTURE(ScanMillionRows, as_read, false)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(ScanMillionRows, patched, true)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv)
{
    return qvtest::RunOffscreenBenchmarks(argc, argv);
}
