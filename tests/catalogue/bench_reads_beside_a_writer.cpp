// Another workstation's writes beside this program's reads of a large shared file: a writer on a
// connection of its own commits one small write every 100 ms and waits up to 1 s for a lock (the
// program's own wait at work), while the program reads the file; the figure is how many of the
// writer's commits were refused, and the longest one waited, per stage:
//   - the catalogue's read of the knowledge table where a snapshot asks for it, and ahead;
//   - the first look at the common items (a column without an index);
//   - a save's title check, counted in parts;
//   - a backup of the file, copied under its read and written to disk after it;
// beside the same reads made the way one statement over the whole table makes them (the table's
// count, the whole table in one statement, a title check's count, the view of the export ordered
// by serialnum), each in one read; and a window's wait for the table read aside (a manager's
// opening). Run: build/bench/catalogue_bench_reads_beside_a_writer [rows] [wait] (default 1,000,000;
// with "wait", only the window's wait, three times).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <sqlite3.h>
#include <thread>

#include "busy_writer.h"
#include "catalogue/catalogue.h"
#include "data/backup.h"
#include "data/busy_wait.h"
#include "data/database.h"
#include "data/own_connection.h"
#include "db_settings.h"
#include "test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs `stage` beside the writer and prints what the writer met.
void Stage(const char* name, const QByteArray& file, const std::function<void()>& stage)
{
    TheCatalogue().Reset();
    QElapsedTimer t;
    t.start();
    int commits = 0, refused = 0;
    double longest = 0;
    {
        qvtest::TeammateWriter writer(QFile::decodeName(file));
        // A few of the writer's tries before the stage and after it, so that it meets the stage
        // from its start to its end.
        const auto twoMoreTries = [&writer] { writer.WaitTries(2); };
        twoMoreTries();
        try {
            stage();
        } catch (const DbError& e) {
            std::printf("  (%s failed: %s)\n", name, qPrintable(e.message()));
        }
        twoMoreTries();
        commits = writer.commits();
        refused = writer.refused();
        longest = writer.longestWaitMs();
    }
    std::printf("%-52s %6lld ms  writes refused %d of %d, longest wait %.0f ms\n", name, t.elapsed(), refused,
                commits + refused, longest);
    std::fflush(stdout);
}

// Statements each run to its end, all in one read transaction, as the reads of whole tables in
// one read are made.
void WholeStatement(const QByteArray& file, std::initializer_list<const char*> statements)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    SetBusyWait(db, 1000);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const char* sql : statements) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            (void)sqlite3_column_text(s, 1);
        sqlite3_finalize(s);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    qvtest::TempProgramFolder folder;
    qvtest::DbConfig().SetText(SettingKey::Sort, "4");
    EnsureDatabases();
    ExecuteSharedSql("insert into simple (name) values ('计数')");
    // Knowledge items with a title, initials and a description of a common length, one in fifty
    // common, in 500 small categories.
    ExecuteSharedSql(
        "insert into knowledge (name,pycode,description,typeid,goodsid,commonflag,serialnum) "
        "select '条目' || x, 'TM', printf('%.*c', 120, 'x'), 1 + x % 50, 1 + x % 500, x % 50 = 0, x % 1000 "
        "from (with recursive n(x) as (select 1 union all select x + 1 from n where x < ?) select x from n)",
        {rows});
    const QByteArray file = QFile::encodeName(SharedDbPath());
    std::printf("%d knowledge items, %lld MB\n", rows, QFileInfo(SharedDbPath()).size() >> 20);

    // A window's wait for the table (a manager's opening): asks every 10 ms until it is ready, then
    // takes it; the parts read show how many reads it took (a read is rows / 5000 parts).
    const auto windowsWait = [&] {
        std::atomic<int> parts{0};
        g_catalogueReadPartEnded = [&parts](CatalogueTable t) { parts += t == CatalogueTable::Knowledge; };
        Stage("catalogue: a window's wait for the table, then its snapshot", file, [] {
            QElapsedTimer w;
            w.start();
            int polls = 0;
            while (!TheCatalogue().ReadyOrReadAhead({CatalogueTable::Knowledge}, -1)) {
                ++polls;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            const qint64 ready = w.elapsed();
            TheCatalogue().Snapshot({CatalogueTable::Knowledge});
            std::printf("  ready after %lld ms (%d asks), taken after %lld ms\n", ready, polls, w.elapsed());
        });
        TheCatalogue().Reset();  // stops a read still running
        g_catalogueReadPartEnded = {};
        std::printf("  parts read %d (one read: %d)\n", parts.load(), rows / 5000 + 1);
    };
    if (argc > 2 && QByteArray(argv[2]) == "wait") {
        for (int i = 0; i < 3; ++i)
            windowsWait();
        return 0;
    }
    std::printf("-- one statement in one read --\n");
    Stage("count(*) of the table", file, [&] { WholeStatement(file, {"select count(*), 0 from knowledge"}); });
    Stage("count(*) and the table's columns (a catalogue read)", file, [&] {
        WholeStatement(file, {"select count(*), 0 from knowledge",
                              "select id,name,pycode,typeid,goodsid,commonflag,serialnum,usetime from knowledge"});
    });
    Stage("the common items in one statement", file,
          [&] { WholeStatement(file, {"select id,name from knowledge where commonflag=1"}); });
    Stage("the view's count and its rows ordered (an export)", file, [&] {
        WholeStatement(file, {"select count(0), 0 from v_knowledge",
                              "select name,description from v_knowledge order by serialnum"});
    });
    Stage("a title check in one statement", file,
          [&] { WholeStatement(file, {"select count(0), 0 from knowledge where name='条目0'"}); });
    Stage("every knowledge item by the view (the hot-key picker)", file,
          [&] { WholeStatement(file, {"select id,name,TypeName,goodsname,commonflag from v_knowledge order by serialnum"}); });

    std::printf("-- the program's reads --\n");
    windowsWait();
    Stage("catalogue: the table read where a snapshot asks", file,
          [] { TheCatalogue().Snapshot({CatalogueTable::Knowledge}); });
    Stage("catalogue: the table read ahead", file, [] {
        TheCatalogue().ReadAhead(CatalogueTable::Knowledge);
        while (TheCatalogue().ReadingAhead(CatalogueTable::Knowledge))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    Stage("catalogue: the common items' first look", file,
          [] { TheCatalogue().RowsWhere(CatalogueTable::Knowledge, Catalogue::Column::CommonFlag, {1}); });
    Stage("a save's title check (in parts)", file, [] {
        CountAside(DbKind::Shared, QStringLiteral("knowledge"), QStringLiteral("name=?"), {QStringLiteral("条目0")});
    });
    QTemporaryDir out;
    Stage("a backup, copied under its read and written to disk after it", file,
          [&] { BackupDatabase(DbKind::Shared, out.filePath("backup.dll")); });
    return 0;
}
