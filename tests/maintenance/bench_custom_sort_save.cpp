// 自定义排序 on a small category of a million items (default; another count as the first argument)
// beside a teammate's program that commits one small write every 100 ms and waits up to 1 s for the
// file (qvtest::TeammateWriter), each figure beside its floor measured in the same run:
//   - the click on the category (its rows read and listed) against the scope's statement stepped
//     through in SQLite's own interface on a connection of its own;
//   - the save after a renumbering (every row's number changed) and after 1,000 numbers were
//     changed by hand, against the same UPDATEs of the changed rows, prepared once, in one
//     transaction on a copy of the file (the log's triggers included), the C library keeping the
//     memory freed meanwhile as the save keeps it.
// The C library's bounds for large blocks are set as the program sets them (KeepLargeBlocksApart).
// Goals: the list within 2x its floor, each save within 2x its floor, the window's thread never
// more than 100 ms without a turn of its loop, no write of the teammate's refused. A figure past
// its goal prints MISSED.
// Run: build/bench/maintenance_bench_custom_sort_save [rows]
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

#include "app/globals.h"
#include "app/heap_release.h"
#include "busy_writer.h"
#include "data/database.h"
#include "db_settings.h"
#include "loop_stall.h"
#include "maintenance/custom_sort_logic.h"
#include "maintenance/frm_custom_sort.h"
#include "test_services.h"
#include "test_support.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"

namespace {

constexpr double kStallGoalMs = 100;
constexpr double kFloorFactor = 2;

struct StageFigures {
    double ms = 0;
    double stallMs = 0;
    int refused = 0;
    int tries = 0;
};

// Runs `work` beside the teammate's writer.
StageFigures Stage(const std::function<void()>& work)
{
    StageFigures f;
    qvtest::TeammateWriter writer(SharedDbPath());
    writer.WaitTries(2);
    QElapsedTimer t;
    t.start();
    f.stallMs = qvtest::LongestStallMs(work);
    f.ms = double(t.elapsed());
    writer.WaitTries(2);
    f.refused = writer.refused();
    f.tries = writer.tries();
    return f;
}

bool Report(const char* name, const StageFigures& f, double floorMs)
{
    const bool met = f.ms <= kFloorFactor * floorMs && f.stallMs <= kStallGoalMs && f.refused == 0;
    std::printf("%-34s %8.0f ms (floor %6.0f ms, %.2fx; goal <= %.0fx)  window's longest stall %5.0f ms "
                "(goal <= %.0f)  refused %d of %d (goal 0)%s\n",
                name, f.ms, floorMs, floorMs > 0 ? f.ms / floorMs : 0.0, kFloorFactor, f.stallMs, kStallGoalMs,
                f.refused, f.tries, met ? "" : "  MISSED");
    std::fflush(stdout);
    return met;
}

sqlite3* OpenRaw(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 60000);
    return db;
}

// The scope's statement stepped through, every column read as text.
double RawListMs(const qvsort::SortScope& scope)
{
    const BoundStatement st = scope.ListStatement(qvtest::DbOrder());
    sqlite3* db = OpenRaw(SharedDbPath());
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, st.sql.toUtf8().constData(), -1, &stmt, nullptr);
    sqlite3_bind_int64(stmt, 1, st.params.value(0).toLongLong());
    qint64 bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        for (int c = 0; c < 3; ++c)
            bytes += sqlite3_column_bytes(stmt, c) + (sqlite3_column_text(stmt, c) ? 1 : 0);
    sqlite3_finalize(stmt);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    sqlite3_close_v2(db);
    return bytes > 0 ? ms : 0;
}

// The UPDATEs of the rows whose number differs from the file's, prepared once, in one transaction
// on a copy of the file.
double RawSaveMs(const QString& copy, const QList<qvsort::SortRow>& rows, int* changed)
{
    sqlite3* db = OpenRaw(copy);
    std::vector<std::pair<qint64, qint64>> writes;
    {
        QHash<qint64, qint64> stored;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "select id, littleserialnum from knowledge", -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            stored.insert(sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1));
        sqlite3_finalize(s);
        for (const qvsort::SortRow& r : rows)
            if (stored.value(r.id.toLongLong(), -1) != r.number.toLongLong())
                writes.push_back({r.id.toLongLong(), r.number.toLongLong()});
        std::sort(writes.begin(), writes.end());
    }
    QElapsedTimer t;
    t.start();
    // Freed memory kept meanwhile, as the save keeps it: without, the C library hands back the
    // page cache of the b-tree SQLite makes for each row's entry in the log of changed rows, and
    // takes it again for the next row, which is no part of the statements' cost.
    WarmHeapBlock::InHeap([&] {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* u = nullptr;
        sqlite3_prepare_v2(db, "update knowledge set littleserialnum=? where id=?", -1, &u, nullptr);
        for (const auto& [id, number] : writes) {
            sqlite3_bind_int64(u, 1, number);
            sqlite3_bind_int64(u, 2, id);
            sqlite3_step(u);
            sqlite3_reset(u);
        }
        sqlite3_finalize(u);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    });
    const double ms = double(t.nsecsElapsed()) / 1e6;
    sqlite3_close_v2(db);
    *changed = int(writes.size());
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    KeepLargeBlocksApart();  // as the program does
    const int rows = argc > 1 ? QString(argv[1]).toInt() : 1000000;
    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    qvtest::DbConfig().SetText(SettingKey::Sort, "4");
    ts.config.SetText(SettingKey::Sort, "4");
    EnsureDatabases();
    qint64 small = 0;
    {
        DbSession db = OpenSharedDb();
        db.beginTransaction();
        const qint64 big = db.insertRow("type", {{"name", "大类"}, {"itemid", 2}});
        small = db.insertRow("goods", {{"name", "小类"}, {"typeid", big}});
        // Numbered 2, 4, 6, ...: a renumbering changes every row.
        db.exec("insert into knowledge (name, description, typeid, goodsid, littleserialnum) "
                "select '知识' || x, '回复 ' || x, ?, ?, 2 * x from (with recursive n(x) as "
                "(select 1 union all select x + 1 from n where x < ?) select x from n)",
                {big, small, rows});
        db.commit();
    }
    const QString node = QString("G%1").arg(small);
    const qvsort::SortScope scope = *qvsort::ChooseSortScope(node, qvsort::kTreeLeft);
    const QString copy = folder.file("copy.dll");
    bool met = true;

    frmCustomSort w(ts.services);
    w.Load();
    const double listFloor = RawListMs(scope);
    const StageFigures list = Stage([&] { w.TreeView1_NodeClick(node); });
    met = Report("list of the category", list, listFloor) && met;
    if (w.ListView1()->listModel()->rowCount() != rows) {
        std::printf("  listed %d rows, not %d  MISSED\n", w.ListView1()->listModel()->rowCount(), rows);
        met = false;
    }

    const auto save = [&](const char* name) {
        QFile::remove(copy);
        QFile::copy(SharedDbPath(), copy);
        int changed = 0;
        const double floor = RawSaveMs(copy, w.Rows(), &changed);
        ts.messages.messages.clear();
        const StageFigures f = Stage([&] { w.btnSave_Click(); });
        std::printf("  %d rows changed\n", changed);
        met = Report(name, f, floor) && met;
        if (ts.messages.messages != QStringList{"保存成功!"}) {
            std::printf("  the save said %s  MISSED\n", qPrintable(ts.messages.messages.join(" | ")));
            met = false;
        }
        QFile::remove(copy);
    };
    w.ListView1_ColumnClick(3);  // renumbered 1..n
    save("save after a renumbering");
    BrowseListModel* model = w.ListView1()->listModel();
    for (int i = 1; i <= std::min(rows, 1000); ++i) {
        ListRowData r = model->row(i * (rows / std::min(rows, 1000)));
        r.setSubItem(3, QString::number(7 + i));
        model->setRow(i * (rows / std::min(rows, 1000)), r);
    }
    save("save of 1,000 numbers changed");
    const int wrong = CountShared("select count(0) from knowledge where goodsid=? and littleserialnum is null", {small});
    if (wrong != 0) {
        std::printf("  %d rows without a number  MISSED\n", wrong);
        met = false;
    }
    w.close();
    std::printf("%s\n", met ? "all goals met" : "MISSED");
    return 0;
}
