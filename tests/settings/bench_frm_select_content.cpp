// The content picker on the large database (20,000 knowledge items, every tenth with a 40 KB
// picture), offscreen: opening it to its filled, painted list, and one keystroke in the title box
// (a broad text and a narrow one) until the list is refilled and painted.
//
// Besides, the longest time the window's thread keeps from its events while the picker opens on a
// large folder (tools/big_folder.py: 200,000 and 1,000,000 knowledge items), the first opening
// (the program holds no rows yet) and a second one. QV_BENCH_STALL_STACKS=1 prints where the
// window's thread was in its longest stalls (stall_stacks.h).
//
// Goals: a keystroke under 50 ms; the window's thread answers within 100 ms at 200,000 rows and
// within 250 ms at 1,000,000.
// Seen at load 30-47 (first and second opening): 0.9-1.3 s at 200,000 and 6.4-17.5 s at 1,000,000
// while every row was made into the list's texts; with the list formatting the rows it shows,
// 40-151 ms and 0.30-0.54 s, most of it the list view laying out its million rows (Qt's own).
// At 1,000,000, load 14-28: 436-606 ms (first) and 296-847 ms (second) while the view's table of
// rows was written in fresh memory; with that memory made ready aside, 51-165 ms and 34-179 ms.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>

#include "app/globals.h"
#include "app/heap_release.h"
#include "bench_big_folder.h"
#include "bench_support.h"
#include "catalogue/catalogue.h"
#include "settings/frm_select_content.h"
#include "stall_stacks.h"
#include "test_services.h"
#include "ui/browse/big_database.h"

namespace {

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

QLineEdit& Target()
{
    static QLineEdit box;
    box.setText("12,7,19999");
    return box;
}

std::unique_ptr<frmSelectContent> OpenPicker()
{
    return qvtest::OpenPainted<frmSelectContent>(Services().services, &Target());
}

void Open(benchmark::State& state)
{
    DbWithPictures();
    Services().config.SetText(SettingKey::Sort, "1");
    Services().config.SetText(SettingKey::DefaultShowHotKeyContent, "1");
    OpenPicker().reset();
    int rows = 0;
    for (auto _ : state) {
        std::unique_ptr<frmSelectContent> w = OpenPicker();
        rows = w->Model()->rowCount();
        state.PauseTiming();
        w.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(Open)->Unit(benchmark::kMillisecond)->Iterations(10);

void TitleKey(benchmark::State& state, const char* before, char key)
{
    DbWithPictures();
    Services().config.SetText(SettingKey::Sort, "1");
    Services().config.SetText(SettingKey::DefaultShowHotKeyContent, "1");
    std::unique_ptr<frmSelectContent> w = OpenPicker();
    QLineEdit* title = w->txtTitle();
    title->setFocus();
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            const QSignalBlocker quiet(title);
            title->setText(QString::fromLatin1(before));
        }
        title->end(false);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QTest::keyClick(title, key);
        QCoreApplication::processEvents();
        w->ListView1()->viewport()->repaint();
        rows = w->Model()->rowCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK_CAPTURE(TitleKey, broad, "", 'b')->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(TitleKey, narrow, "12", '3')->Unit(benchmark::kMillisecond)->Iterations(20);

// Opens the picker on a large folder, timing the window's thread from the opening until the filled
// list is painted: the first opening reads the rows, the second takes those the program holds.
void OpenOnALargeFolder(benchmark::State& state)
{
    const qvtest::BigFolderRun run(state, int(state.range(0)));
    if (!run)
        return;
    qvtest::TestServices ts;
    ts.config.SetText(SettingKey::Sort, "1");
    ts.config.SetText(SettingKey::DefaultShowHotKeyContent, "1");
    QLineEdit target;
    target.setText("12,7");
    auto opened = [&](qint64* stall, int* rows) {
        qvtest::WindowThreadWatch watch;
        std::optional<qvtest::StallStacks> stacks;
        if (qEnvironmentVariableIsSet("QV_BENCH_STALL_STACKS"))
            stacks.emplace();
        auto w = qvtest::OpenPainted<frmSelectContent>(ts.services, &target);
        QCoreApplication::processEvents();
        *stall = watch.Longest();
        if (stacks)
            stacks->Report();
        *rows = w->Model()->rowCount();
    };
    qint64 first = 0, second = 0;
    int rows = 0;
    for (auto _ : state) {
        opened(&first, &rows);
        QCoreApplication::processEvents();
        opened(&second, &rows);
    }
    state.counters["rows"] = rows;
    state.counters["first_opening_stall_ms"] = double(first);
    state.counters["second_opening_stall_ms"] = double(second);
}
BENCHMARK(OpenOnALargeFolder)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    KeepLargeBlocksApart();  // as the program does
    return qvtest::RunOffscreenBenchmarks(argc, argv);
}
