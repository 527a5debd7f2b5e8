// The knowledge manager on the large database (20,000 items in 200 small categories, every tenth
// with a 40 KB picture), offscreen: opening frmKnowledge to its filled, painted list, one
// keystroke of the live search (a broad text and a narrow one), the export of every picture into
// an empty cache folder, and the process's memory growth over the window's opening (what the open
// window keeps, and the peak while it opens).
//
// Beside the opening, from the same run: panel_fill_ms, a panel list of the same size filled with
// the same rows as the main window fills its lists (the catalogue's listing set into the list,
// painted); fill_floor_ms, the same rows set from memory as rows of the list's own, painted; and
// catalogue_ms, the catalogue's listing alone; ratio = the opening / panel_fill_ms. Beside a
// keystroke: floor_ms, the catalogue's search of the same text; ratio = the keystroke / floor_ms.
//
// Goals: opening under 100 ms (and a small multiple of panel_fill_ms, which the window's own
// controls and categories add to), a broad keystroke under 16 ms, memory growth under 30 MB.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>
#include <QTest>
#include <benchmark/benchmark.h>
#include <memory>

#include "app/globals.h"
#include "bench_support.h"
#include "catalogue/catalogue.h"
#include "chat/cache_files.h"
#include "data/database.h"
#include "controls/xp_check_box.h"
#include "knowledge/frm_knowledge.h"
#include "many_rows.h"
#include "test_services.h"
#include "test_wait.h"
#include "ui/browse/big_database.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/common/limited_edit.h"

namespace {

using qvtest::ResetPeak;
using qvtest::StatusKb;

BigDatabase& DbWithPictures()
{
    static BigDatabase db(true);
    return db;
}

qvtest::TestServices& Services()
{
    static qvtest::TestServices ts;
    return ts;
}

// The catalogue's knowledge rows for `text` (every row when empty), in the order of the Sort setting: what the
// panel lists are made from. Its time in ms, the mean of `runs`.
double CatalogueMs(const QString& text, int runs, size_t* rows)
{
    CatalogueQuery q;
    q.kind = QueryRowKind::Knowledge;
    q.search = !text.isEmpty();
    q.text = text;
    q.order = Services().config.Order();
    TheCatalogue().Search({q});  // the tables read once, as the running program holds them
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < runs; ++i)
        *rows = TheCatalogue().Search({q}).refs.size();
    return t.nsecsElapsed() / 1e6 / runs;
}

// The rows of a list set from memory into a list of the same size, painted. Its time in ms.
double FillFromMemoryMs(BrowseListView* shown, int runs)
{
    QList<ListRowData> rows;
    BrowseListModel* model = shown->listModel();
    for (int i = 1; i <= model->rowCount(); ++i)
        rows.append(model->row(i));
    QWidget window;
    window.resize(shown->window()->size());
    BrowseListView* list = CreateManagerList(&window, KnowledgeManagerColumns(), {1, 2, 4, 7}, {});
    list->setGeometry(shown->geometry());
    window.show();
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < runs; ++i) {
        list->listModel()->setRows(rows);
        QCoreApplication::processEvents();
        list->viewport()->repaint();
    }
    return t.nsecsElapsed() / 1e6 / runs;
}

// A panel list the size of `shown` filled as the main window fills its lists: the catalogue's
// rows of every knowledge item set into it, painted. Its time in ms.
double PanelFillMs(BrowseListView* shown, int runs)
{
    QWidget window;
    window.resize(shown->window()->size());
    BrowseListView* list = CreateBrowseList(&window, QStringLiteral("lvQuery"),
                                            {QString(), QString(), QStringLiteral("标题"), QString()}, {});
    list->setGeometry(shown->geometry());
    for (int c = 0; c < 4; ++c)
        list->header()->resizeSection(c, c == 0 ? 19 : (c == 2 ? shown->width() - 40 : 0));
    window.show();
    QCoreApplication::processEvents();
    CatalogueQuery q;
    q.kind = QueryRowKind::Knowledge;
    q.order = Services().config.Order();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < runs; ++i) {
        list->listModel()->setResult(TheCatalogue().Search({q}));
        QCoreApplication::processEvents();
        list->viewport()->repaint();
    }
    return t.nsecsElapsed() / 1e6 / runs;
}

// The window opened as the menu opens it, without its modal loop: loaded, shown and painted.
std::unique_ptr<frmKnowledge> OpenManager()
{
    return qvtest::OpenPainted<frmKnowledge>(Services().services);
}

void Open(benchmark::State& state)
{
    DbWithPictures();
    Services().config.SetText(SettingKey::Sort, "1");
    OpenManager().reset();  // the first opening builds what every later one shares
    const long beforeKb = StatusKb("VmRSS:");
    ResetPeak();
    long openKb = 0;
    int rows = 0;
    double totalMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        std::unique_ptr<frmKnowledge> w = OpenManager();
        totalMs += t.nsecsElapsed() / 1e6;
        rows = w->RowCount();
        if (openKb == 0)
            openKb = StatusKb("VmRSS:");
        state.PauseTiming();
        w.reset();
        Services().run.subWindowOpen = false;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["kept_MB"] = (openKb - beforeKb) / 1024.0;
    state.counters["peak_MB"] = (StatusKb("VmHWM:") - beforeKb) / 1024.0;
    std::unique_ptr<frmKnowledge> w = OpenManager();
    const double panelMs = PanelFillMs(w->ListView1(), 10);
    size_t catalogueRows = 0;
    state.counters["panel_fill_ms"] = panelMs;
    state.counters["fill_floor_ms"] = FillFromMemoryMs(w->ListView1(), 10);
    state.counters["catalogue_ms"] = CatalogueMs(QString(), 10, &catalogueRows);
    state.counters["catalogue_rows"] = double(catalogueRows);
    state.counters["ratio"] = totalMs / state.iterations() / panelMs;
    w.reset();
    Services().run.subWindowOpen = false;
}
BENCHMARK(Open)->Unit(benchmark::kMillisecond)->Iterations(10);

// The opening after a knowledge item was deleted in the main window (through the database layer,
// as the tree's and the lists' menus delete): what the program holds is brought up to its own
// change, not read again, and a large table's copy is made aside as soon as the commit is
// recorded. Each run deletes twice: once the opening follows when the window's thread has been
// idle until the catalogue's work aside ended (a user's move to the menu takes longer than
// that), once it follows at once. Beside them, fresh_ms: the opening with nothing changed; ratio =
// the opening after the delete and the idle time / fresh_ms (goal: at most 1.5); at_once_ratio =
// the opening straight after the delete / fresh_ms. The argument: the knowledge rows the table is
// grown to first (the last benchmark of the file, so that the others keep their data set).
void OpenAfterOwnDelete(benchmark::State& state)
{
    DbWithPictures();
    Services().config.SetText(SettingKey::Sort, "1");
    int64_t missing = state.range(0);
    {
        DbSession s = OpenSharedDb();
        QSqlQuery count = s.exec(QStringLiteral("select count(*) from knowledge"));
        missing -= count.next() ? count.value(0).toLongLong() : 0;
    }
    if (missing > 0)
        qvtest::InsertNamedRows(DbKind::Shared, "knowledge", QStringLiteral("添"), int(missing));
    OpenManager().reset();
    QList<qint64> spare;
    for (int i = 0; i < 2 * int(state.max_iterations); ++i)
        spare << InsertRowShared("knowledge", {{"name", QString("删%1").arg(i)}});
    const auto deleteOne = [&] {
        DbSession s = OpenSharedDb();
        s.beginTransaction();
        s.exec(QStringLiteral("delete from knowledge where id=?"), {spare.takeFirst()});
        s.commit();
    };
    const auto timedOpening = [&] {
        QElapsedTimer t;
        t.start();
        std::unique_ptr<frmKnowledge> w = OpenManager();
        const double ms = t.nsecsElapsed() / 1e6;
        state.PauseTiming();
        w.reset();
        Services().run.subWindowOpen = false;
        QCoreApplication::processEvents();
        state.ResumeTiming();
        return ms;
    };
    double totalMs = 0;
    double atOnceMs = 0;
    double freshMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QElapsedTimer fresh;
        fresh.start();
        OpenManager().reset();
        freshMs += fresh.nsecsElapsed() / 1e6;
        Services().run.subWindowOpen = false;
        deleteOne();
        QCoreApplication::processEvents();
        qvtest::WaitUntil([] { return !TheCatalogue().ReadingAhead(); }, -1);
        state.ResumeTiming();
        totalMs += timedOpening();
        state.PauseTiming();
        deleteOne();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        atOnceMs += timedOpening();
    }
    state.counters["fresh_ms"] = freshMs / state.iterations();
    state.counters["ratio"] = totalMs / freshMs;
    state.counters["at_once_ratio"] = atOnceMs / freshMs;
    state.counters["rows"] =
        double(TheCatalogue().Snapshot({CatalogueTable::Knowledge})->table(CatalogueTable::Knowledge).size());
}

// One keystroke typed after `before` with "查询" ticked: the search for the new text has run
// and the list is painted.
void LiveSearchKey(benchmark::State& state, const char* before, char key)
{
    DbWithPictures();
    Services().config.SetText(SettingKey::Sort, "1");
    std::unique_ptr<frmKnowledge> w = OpenManager();
    w->findChild<XPCheckBox*>("chkQuery")->setValue(1);
    LimitedLineEdit* title = w->fields().txtCaption();
    title->setFocus();
    int rows = 0;
    double totalMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        title->setText(QString::fromLatin1(before));  // the window's own change searches nothing
        title->end(false);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        QTest::keyClick(title, key);
        QCoreApplication::processEvents();  // the coalescing timer runs the search
        w->ListView1()->viewport()->repaint();
        totalMs += t.nsecsElapsed() / 1e6;
        rows = w->RowCount();
    }
    state.counters["rows"] = rows;
    size_t floorRows = 0;
    const double floorMs = CatalogueMs(QString::fromLatin1(before) + QLatin1Char(key), 20, &floorRows);
    state.counters["floor_ms"] = floorMs;
    state.counters["floor_rows"] = double(floorRows);
    state.counters["ratio"] = totalMs / state.iterations() / floorMs;
    w.reset();
    Services().run.subWindowOpen = false;
}
BENCHMARK_CAPTURE(LiveSearchKey, broad, "", '1')->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(LiveSearchKey, narrow, "12", '3')->Unit(benchmark::kMillisecond)->Iterations(20);

// "生成所有图片" into an empty cache folder: every picture read and written.
void ExportAll(benchmark::State& state)
{
    DbWithPictures();
    KnowledgeExport result;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(CacheFolderPath(CacheFolder::Pictures)).removeRecursively();
        QDir().mkpath(CacheFolderPath(CacheFolder::Pictures));
        state.ResumeTiming();
        result = ExportKnowledgePictures();
    }
    state.counters["pictures"] = result.pictures;
    state.counters["written"] = result.written;
}
BENCHMARK(ExportAll)->Unit(benchmark::kMillisecond)->Iterations(5);

// "生成所有图片" into an empty cache folder beside its floor from the same run: the same pictures
// read with one statement on one connection and each written to a file of its own in an empty
// folder, as a short script does it. Goal: at most 1.5 times the floor.
void ExportAllBesideFloor(benchmark::State& state)
{
    DbWithPictures();
    const QString floorFolder = CacheFolderPath(CacheFolder::Pictures) + QStringLiteral("-floor");
    double floorMs = 0, exportMs = 0;
    int floorFiles = 0;
    KnowledgeExport result;
    for (auto _ : state) {
        for (const QString& folder : {floorFolder, CacheFolderPath(CacheFolder::Pictures)}) {
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
        }
        QElapsedTimer t;
        t.start();
        floorFiles = 0;
        for (const QSqlRecord& r : QueryRowsShared("select id, extname, pic from knowledge where typeof(pic)<>'null'")) {
            QFile out(floorFolder + QLatin1Char('/') + r.value(0).toString() + QLatin1Char('.') + r.value(1).toString());
            if (out.open(QIODevice::WriteOnly) && out.write(r.value(2).toByteArray()) > 0)
                ++floorFiles;
        }
        floorMs += double(t.nsecsElapsed()) / 1e6;
        t.start();
        result = ExportKnowledgePictures();
        exportMs += double(t.nsecsElapsed()) / 1e6;
    }
    floorMs /= double(state.iterations());
    exportMs /= double(state.iterations());
    QDir(floorFolder).removeRecursively();
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = exportMs / floorMs;
    std::printf("生成所有图片: %d pictures written in %.0f ms, the floor (%d written by one statement) %.0f ms: "
                "%.2fx (goal 1.5x)%s\n",
                result.written, exportMs, floorFiles, floorMs, exportMs / floorMs,
                exportMs > 1.5 * floorMs ? "  MISSED" : "");
    std::fflush(stdout);
    if (result.written != floorFiles)
        state.SkipWithError("not every picture was written");
}
BENCHMARK(ExportAllBesideFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same once every copy is there: every picture counted, none read.
void ExportNoneMissing(benchmark::State& state)
{
    DbWithPictures();
    ExportKnowledgePictures();
    KnowledgeExport result;
    for (auto _ : state)
        result = ExportKnowledgePictures();
    state.counters["pictures"] = result.pictures;
    state.counters["written"] = result.written;
}
BENCHMARK(ExportNoneMissing)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(OpenAfterOwnDelete)->Arg(0)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    return qvtest::RunOffscreenBenchmarks(argc, argv);
}
