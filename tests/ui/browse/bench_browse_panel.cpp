// The query panel of the real main window, shown, over a large database whose titles match like a
// real knowledge base's (big_database.h, words): 20,000 knowledge items in 200 small categories,
// 5,000 quick phrases and a few hundred other entries; once without pictures and once with 10% of
// the knowledge items carrying a 40 KB picture.
//
// Reported per keystroke, as typing gives it (the new text replaces the previous text's result):
// the time from the search box's text change to the list painted, for a broad search "b" (typed
// into the cleared box: about half the rows), four initials "kdaz" (after "kda": tens of rows) and
// a word "保修" (after "保": hundreds); the all-kinds listing (the box cleared after "b"); the
// tree's rebuild (LoadTree, painted); the process's memory after fifteen listings of everything.
// The keystrokes and the memory are measured again over the set ten times as large (255,000 rows),
// and two keystrokes that scan every row over the set forty times as large (1,020,000 rows): "q"
// typed into the empty box, and "0001" replaced by "z".
// Beside each search figure, measured in the same run: sql_ms, the program's statements for that
// text alone (sqlite3 C API: prepare, bind, step over every row), and floor_ms, a plain scan of
// the titles and initials held in a std::vector; beside the wall times, the CPU time of the
// window's keystroke (cpu_ms) and of the statements (sql_cpu_ms), which a loaded machine disturbs
// less.
//
// On an X display the windows are real (xcb): tests/run-x11.sh build/bench/ui_browse_bench_browse_panel
// Without one they are offscreen.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/globals.h"
#include "app/heap_release.h"
#include "app/paths.h"
#include "bench_support.h"
#include "data/database.h"
#include "test_services.h"
#include "test_wait.h"
#include "ui/browse/big_database.h"
#include "ui/browse/browse_panels.h"
#include "ui/browse/list_view.h"
#include "browse/query_list.h"
#include "ui/main/frm_main.h"
#include "db_settings.h"
#include "tree_nodes.h"

namespace {

using qvtest::StatusKb;

bool g_wrongAnswer = false;  // a benchmark's list showed other rows than its statements find

// The databases, each in a program folder of its own: the plain set with and without pictures,
// and (made when first used) the plain set ten or forty times as large (255,000 and 1,020,000 rows).
class Databases {
public:
    Databases()
    {
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        for (int i = 0; i < 2; ++i) {
            SetProgramFolder(m_dirs[i].path());
            FillBigDatabase(i == 1, true);
        }
    }
    // The program folder of a set (scale 1, 10 or 40; pictures only at scale 1).
    QString Folder(bool pictures, int scale = 1)
    {
        if (scale == 1)
            return m_dirs[pictures ? 1 : 0].path();
        std::unique_ptr<QTemporaryDir>& large = m_large[scale];
        if (!large) {
            large = std::make_unique<QTemporaryDir>();
            SetProgramFolder(large->path());
            FillBigDatabase(false, true, scale);
        }
        return large->path();
    }

private:
    QTemporaryDir m_dirs[2];
    std::map<int, std::unique_ptr<QTemporaryDir>> m_large;
};

Databases& Dbs()
{
    static Databases dbs;
    return dbs;
}

// CPU time of this process (every thread), in milliseconds: what a keystroke costs the machine,
// whatever else runs beside it.
double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The program's statements for a text run straight through SQLite's C API, on connections of
// their own to the same files.
class RawSql {
public:
    RawSql()
    {
        sqlite3_open_v2(SharedDbPath().toUtf8().constData(), &m_shared, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_open_v2(PersonalDbPath().toUtf8().constData(), &m_personal, SQLITE_OPEN_READONLY, nullptr);
    }
    ~RawSql()
    {
        sqlite3_close(m_shared);
        sqlite3_close(m_personal);
    }
    RawSql(const RawSql&) = delete;
    RawSql& operator=(const RawSql&) = delete;

    // Milliseconds for the statements of `text` in query mode `mode`; rows counts what they gave,
    // cpuMs the CPU time they took.
    double Run(const QString& text, QueryMode mode, long* rows = nullptr, double* cpuMs = nullptr)
    {
        const QString t = text.trimmed();
        const QList<QueryStatement> statements =
            t.isEmpty() ? ModeStatements(mode, EveryKindShown()) : SearchStatements(mode, t, EveryKindShown());
        long n = 0;
        QElapsedTimer clock;
        clock.start();
        const double cpu0 = ProcessCpuMs();
        for (const QueryStatement& s : statements) {
            sqlite3* db = s.db == DbKind::Personal ? m_personal : m_shared;
            const QByteArray sql = s.sql.toUtf8();
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
                std::fprintf(stderr, "raw SQL: %s\n", sqlite3_errmsg(db));
                continue;
            }
            for (int i = 0; i < s.params.size(); ++i) {
                const QVariant& v = s.params[i];
                switch (v.typeId()) {
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::Bool: sqlite3_bind_int64(stmt, i + 1, v.toLongLong()); break;
                case QMetaType::Double: sqlite3_bind_double(stmt, i + 1, v.toDouble()); break;
                default:
                    if (v.isNull()) {
                        sqlite3_bind_null(stmt, i + 1);
                    } else {
                        const QByteArray u = v.toString().toUtf8();
                        sqlite3_bind_text(stmt, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
                    }
                }
            }
            while (sqlite3_step(stmt) == SQLITE_ROW)
                ++n;
            sqlite3_finalize(stmt);
        }
        const double ms = clock.nsecsElapsed() / 1e6;
        if (cpuMs)
            *cpuMs = ProcessCpuMs() - cpu0;
        if (rows)
            *rows = n;
        return ms;
    }

private:
    sqlite3* m_shared = nullptr;
    sqlite3* m_personal = nullptr;
};

// The main window with its query tab shown, in mode "1" (all kinds, every QueryShow flag on).
class Window {
public:
    explicit Window(Databases& dbs, bool pictures, int scale = 1) : Window(dbs.Folder(pictures, scale)) {}
    explicit Window(const QString& folder)
    {
        SetProgramFolder(folder);
        qvtest::LoadBenchSettings(ts.config, "2", "1");
        for (SettingKey key : {SettingKey::StartProductKnowledge, SettingKey::StartCommon})
            ts.config.SetText(key, "1");
        w = std::make_unique<frmMain>(ts.services);
        w->Form_Load();
        w->show();
        txtName = qobject_cast<QLineEdit*>(w->Control("txtName"));
        list = w->List("lvQuery");
        panels = w->Panels();
        QObject::connect(panels, &BrowsePanels::searchFinished, [this](const QString& text) {
            ++finished;
            finishedText = text;
        });
        if (!qvtest::WaitUntil([this] { return w->isVisible() && list->isVisible(); }))
            std::abort();
    }

    // Sets the search text and returns when the list shows the whole answer for it and has been
    // painted: a large answer reaches the list a while after the search has begun (made aside,
    // its table made ready aside), so the search's end is the answer in the list, not the search
    // sent.
    void Search(const QString& text)
    {
        if (txtName->text() == text)
            return;  // the list shows that text's answer already
        const int before = finished;
        txtName->setText(text);
        if (!qvtest::WaitUntil([&] { return finished > before && finishedText == text && !panels->searchPending(); }))
            std::abort();
        list->viewport()->repaint();
    }
    long Rows() const { return list->model()->rowCount() - 1; }  // less the count row

    qvtest::TestServices ts;
    std::unique_ptr<frmMain> w;
    QLineEdit* txtName = nullptr;
    BrowseListView* list = nullptr;
    BrowsePanels* panels = nullptr;
    int finished = 0;  // searches whose answer the list shows
    QString finishedText;
};

// The same-run figures beside a timed text: the raw statements and the in-memory floor; windowCpuMs
// is the window's CPU time for the text (0: not measured).
// The figures are only worth reading when the list showed the right answer: the rows shown
// (`shownRows`) must be the rows the statements find, or the benchmark fails.
void Beside(benchmark::State& state, const QString& text, QueryMode mode, long shownRows, double windowMs,
            double windowCpuMs = 0)
{
    RawSql raw;
    const qvtest::ScanFloor floor = ListedRowsFloor();
    double sql = 0, sqlCpu = 0;
    long sqlRows = 0, scanRows = 0;
    const int runs = 5;
    for (int i = 0; i < runs; ++i) {
        double cpu = 0;
        sql += raw.Run(text, mode, &sqlRows, &cpu);
        sqlCpu += cpu;
    }
    const double scan = floor.Fastest(text, runs, &scanRows);
    state.counters["sql_ms"] = sql / runs;
    state.counters["floor_ms"] = scan;
    state.counters["floor_rows"] = double(scanRows);
    state.counters["sql_rows"] = double(sqlRows);
    state.counters["rows"] = double(shownRows);
    const QString what = QStringLiteral("%1 \"%2\", %3 rows")
                             .arg(text.isEmpty() ? QStringLiteral("everything listed") : QStringLiteral("keystroke"))
                             .arg(text)
                             .arg(floor.Size());
    if (!qvtest::CheckAnswer(shownRows == sqlRows, what,
                             QStringLiteral("the list shows %1 rows, the statements find %2").arg(shownRows).arg(sqlRows))) {
        state.SkipWithError("the list shows other rows than its statements find");
        g_wrongAnswer = true;
    }
    // Goal: the keystroke, from the text's change to the list painted, within twice the floor.
    qvtest::ReportRatio(what, windowMs, scan, 2.0, "ms");
    if (sql > 0)
        state.counters["x_sql"] = windowMs / (sql / runs);
    if (windowCpuMs > 0) {
        state.counters["cpu_ms"] = windowCpuMs;
        state.counters["sql_cpu_ms"] = sqlCpu / runs;
        if (sqlCpu > 0)
            state.counters["x_sql_cpu"] = windowCpuMs / (sqlCpu / runs);
    }
}

// One keystroke as typing gives it: from `before`'s result to `text`'s, timed from the change to
// the paint; beside the wall time (the median, which a loaded machine disturbs less than the
// mean), the process's CPU time for it (what the keystroke costs when the machine is shared).
void Keystroke(benchmark::State& state, const char* before, const char* text, bool pictures, int scale)
{
    Window win(Dbs(), pictures, scale);
    const QString b = QString::fromUtf8(before), t = QString::fromUtf8(text);
    double cpu = 0;
    std::vector<double> times;
    for (auto _ : state) {
        win.Search(b);
        QElapsedTimer clock;
        clock.start();
        const double cpu0 = ProcessCpuMs();
        win.Search(t);
        cpu += ProcessCpuMs() - cpu0;
        const double ms = clock.nsecsElapsed() / 1e6;
        times.push_back(ms);
        state.SetIterationTime(ms / 1e3);
    }
    std::sort(times.begin(), times.end());
    const double n = double(state.iterations());
    Beside(state, t, win.ts.run.queryMode, win.Rows(), times.empty() ? -1 : times[times.size() / 2], cpu / n);
}
BENCHMARK_CAPTURE(Keystroke, b, "", "b", false, 1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK_CAPTURE(Keystroke, kdaz, "kda", "kdaz", false, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);
BENCHMARK_CAPTURE(Keystroke, 保修, "保", "保修", false, 1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK_CAPTURE(Keystroke, b_pictures, "", "b", true, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);
BENCHMARK_CAPTURE(Keystroke, kdaz_pictures, "kda", "kdaz", true, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);
BENCHMARK_CAPTURE(Keystroke, 保修_pictures, "保", "保修", true, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);
BENCHMARK_CAPTURE(Keystroke, b_255k, "", "b", false, 10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(Keystroke, kdaz_255k, "kda", "kdaz", false, 10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK_CAPTURE(Keystroke, 保修_255k, "保", "保修", false, 10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
// A keystroke that scans every row of a million: the first letter typed into the empty box (the
// list of every entry replaced by its hits), and a text replaced by another that no earlier
// search holds.
BENCHMARK_CAPTURE(Keystroke, q_1M, "", "q", false, 40)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK_CAPTURE(Keystroke, 0001_to_z_1M, "0001", "z", false, 40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

// The box cleared after "b": every entry of every kind.
void AllKinds(benchmark::State& state, bool pictures)
{
    Window win(Dbs(), pictures);
    double total = 0;
    for (auto _ : state) {
        win.Search(QStringLiteral("b"));
        QElapsedTimer clock;
        clock.start();
        win.Search(QString());
        const double ms = clock.nsecsElapsed() / 1e6;
        total += ms;
        state.SetIterationTime(ms / 1e3);
    }
    Beside(state, QString(), win.ts.run.queryMode, win.Rows(), total / double(state.iterations()));
}
BENCHMARK_CAPTURE(AllKinds, plain, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_CAPTURE(AllKinds, pictures, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// The floor of the memory figure: this program run again with kTitleListFolder set to the program
// folder shows a plain Qt list of the titles the all-kinds listing shows, and prints its resident
// memory in MB.
constexpr char kTitleListFolder[] = "QV_BENCH_TITLE_LIST";

int ShowTitleList(const QString& folder)
{
    SetProgramFolder(folder);
    QListWidget list;
    const char* const shared[] = {"select name from knowledge", "select name from type where itemid in (3,4)",
                                  "select name from simple", "select name from file"};
    const char* const personal[] = {"select name from tools", "select name from personal"};
    QStringList titles;
    for (const char* sql : shared)
        for (const QSqlRecord& r : QueryRowsShared(QString::fromLatin1(sql)))
            titles << r.value(0).toString();
    for (const char* sql : personal)
        for (const QSqlRecord& r : QueryRows(DbKind::Personal, QString::fromLatin1(sql)))
            titles << r.value(0).toString();
    list.addItems(titles);
    titles.clear();
    list.show();
    list.repaint();
    QCoreApplication::processEvents();
    std::printf("%.2f\n", StatusKb("VmRSS:") / 1024.0);
    return 0;
}

// The resident memory after the first and the fifteenth listing of everything (each after a "b"),
// in a run of this program of its own (so that what other benchmarks left does not count), read
// once the program has handed back the freed heap it releases when idle; beside it the same right
// after the fifteenth listing, before that release: the child prints "<first> <fifteenth> <peak>
// <heap in use> <heap free but held> <fifteenth before the idle release>" in MB.
constexpr char kListingsFolder[] = "QV_BENCH_LISTINGS";

int ShowListings(const QString& folder)
{
    Window win(folder);
    double first = 0;
    for (int i = 1; i <= 15; ++i) {
        win.Search(QStringLiteral("b"));
        win.Search(QString());
        if (i == 1) {
            if (!qvtest::WaitUntil([] { return !HeapReleasePending(); }, 4 * kHeapReleaseIdleMs + qvtest::kWaitMs))
                std::abort();
            first = StatusKb("VmRSS:") / 1024.0;
        }
    }
    const double busy = StatusKb("VmRSS:") / 1024.0;
    if (!qvtest::WaitUntil([] { return !HeapReleasePending(); }, 4 * kHeapReleaseIdleMs + qvtest::kWaitMs))
        std::abort();
    const struct mallinfo2 heap = mallinfo2();
    std::printf("%.2f %.2f %.2f %.2f %.2f %.2f\n", first, StatusKb("VmRSS:") / 1024.0, StatusKb("VmHWM:") / 1024.0,
                double(heap.uordblks + heap.hblkhd) / 1048576.0, double(heap.fordblks) / 1048576.0, busy);
    return 0;
}

// The output of this program run again with `variable` set to `folder`.
QByteArray RunChild(const char* variable, const QString& folder)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(variable), folder);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForFinished(-1))
        return {};
    return child.readAllStandardOutput().trimmed();
}

// The resident memory after the first and the fifteenth listing of everything, what it grew by in
// between (a list that keeps what it replaced grows), and beside it the floor: a plain Qt list of
// the same titles in a process of its own. Both listings' figures are read once the program has
// handed back what it frees when idle; rss_15th_busy_MB is the fifteenth's right after the fill.
void Memory(benchmark::State& state, int scale)
{
    const QString folder = Dbs().Folder(false, scale);
    double first = 0, last = 0, peak = 0, heapUsed = 0, heapFree = 0, busy = 0;
    for (auto _ : state) {
        const QList<QByteArray> figures = RunChild(kListingsFolder, folder).split(' ');
        first = figures.value(0).toDouble();
        last = figures.value(1).toDouble();
        peak = figures.value(2).toDouble();
        heapUsed = figures.value(3).toDouble();
        heapFree = figures.value(4).toDouble();
        busy = figures.value(5).toDouble();
    }
    const double floor = RunChild(kTitleListFolder, folder).toDouble();
    state.counters["rss_first_MB"] = first;
    state.counters["rss_15th_MB"] = last;
    state.counters["rss_15th_busy_MB"] = busy;
    state.counters["growth_MB"] = last - first;
    state.counters["peak_MB"] = peak;
    state.counters["heap_used_MB"] = heapUsed;
    state.counters["heap_free_MB"] = heapFree;
    state.counters["floor_MB"] = floor;
    if (floor > 0)
        state.counters["x_floor"] = last / floor;
    qvtest::ReportRatio(QStringLiteral("%1 rows: memory after 15 listings, floor a Qt list of the titles").arg(25500 * scale),
                        last > 0 ? last : -1, floor, 1.15, "MB");
}
BENCHMARK_CAPTURE(Memory, 25k, 1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Memory, 255k, 10)->Unit(benchmark::kMillisecond)->Iterations(1);

// LoadTree: the statements, the tree widget's refill and its paint.
void TreeBuild(benchmark::State& state, bool pictures)
{
    Window win(Dbs(), pictures);
    auto* tree = win.w->TreeView1();
    double worstMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        win.panels->LoadTree();
        tree->viewport()->repaint();
        worstMs = std::max(worstMs, double(clock.nsecsElapsed()) / 1e6);
    }
    // Every knowledge item is a node of the tree (and its common ones once more under 常用列表).
    const int nodes = int(qvtest::AllKeys(tree).size());
    const long items = long(CountShared("select count(0) from knowledge"));
    state.counters["nodes"] = nodes;
    if (!qvtest::CheckAnswer(nodes > items, QStringLiteral("LoadTree"),
                             QStringLiteral("%1 nodes for %2 knowledge items").arg(nodes).arg(items))) {
        state.SkipWithError("the tree holds fewer nodes than knowledge items");
        g_wrongAnswer = true;
    }
    qvtest::ReportGoal(QStringLiteral("LoadTree, the window held (worst)"), worstMs, 100, "ms");
}
BENCHMARK_CAPTURE(TreeBuild, plain, false)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(TreeBuild, pictures, true)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kTitleListFolder)) {
        QApplication app(argc, argv);
        return ShowTitleList(qEnvironmentVariable(kTitleListFolder));
    }
    if (qEnvironmentVariableIsSet(kListingsFolder)) {
        QApplication app(argc, argv);
        return ShowListings(qEnvironmentVariable(kListingsFolder));
    }
    const int result = qvtest::RunBenchmarks(argc, argv);
    if (g_wrongAnswer)
        std::fprintf(stderr, "FAILED: a list showed other rows than its statements find\n");
    return result != 0 || g_wrongAnswer ? 1 : 0;
}
