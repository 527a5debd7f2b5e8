// The restore (数据还原) of the shared database on a large folder (tools/big_folder.py: 200,000
// and 1,000,000 knowledge items) through the About menu's item, the program holding the knowledge
// items as after a start: the longest time the window's thread keeps from its events from the
// item's choice to its message, and the whole. QV_BENCH_STALL_STACKS=1 prints where the window's
// thread was in its longest stalls (stall_stacks.h).
//
// Goals: the window's thread answers within 100 ms at 200,000 rows and within 250 ms at 1,000,000.
// Seen at load 30-47: 23-69 ms at 200,000 and 62-270 ms at 1,000,000 when the window's thread
// waited for the copy's thread to end; with that thread left to end by itself (as the export's,
// whose end the allocator's tidying made long), 10-22 ms and 42-94 ms.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <optional>

#include "app/globals.h"
#include "app/list_order.h"
#include "app/system_hooks.h"
#include "bench_big_folder.h"
#include "bench_support.h"
#include "browse/catalogue_format.h"
#include "catalogue/catalogue.h"
#include "data/backup.h"
#include "maintenance/frm_skin_menu.h"
#include "menu_command_fakes.h"
#include "stall_stacks.h"
#include "test_services.h"
#include "ui/browse/catalogue_fill.h"

namespace {

void RestoreOnALargeFolder(benchmark::State& state)
{
    const int items = int(state.range(0));
    qint64 stall = 0, whole = 0;
    QString message;
    for (auto _ : state) {
        const qvtest::BigFolderRun run(state, items, qvtest::BigFolderRun::Copy);
        if (!run)
            return;
        const QString backup = run.folder() + QStringLiteral("/source.bak");
        BackupDatabase(DbKind::Shared, backup);
        qvtest::TestServices ts;
        RecordingMenuHost host;
        frmSkinMenu form{ts.services, &host};
        g_UserGrade = 1;
        SetEndProgramHandler([](int) {});
        // The knowledge items held, as the main window's lists and managers hold them.
        CatalogueFill::SearchWaiting({NameListing(QueryRowKind::Knowledge, false, {}, ListOrder::IdAscending).query});
        ts.filePicker.chosen = backup;
        ts.messages.answer("yes");
        QCoreApplication::processEvents();
        {
            QElapsedTimer t;
            t.start();
            qvtest::WindowThreadWatch watch;
            std::optional<qvtest::StallStacks> stacks;
            if (qEnvironmentVariableIsSet("QV_BENCH_STALL_STACKS"))
                stacks.emplace();
            form.RunItem(QStringLiteral("mnuAboutRestore"));
            stall = watch.Longest();
            if (stacks)
                stacks->Report();
            whole = t.elapsed();
        }
        message = ts.messages.messages.value(0).left(40);
        SetEndProgramHandler({});
    }
    if (!message.startsWith(QStringLiteral("恢复成功")))
        state.SkipWithError(("the restore failed: " + message.toStdString()).c_str());
    state.counters["window_stall_ms"] = double(stall);
    state.counters["restore_ms"] = double(whole);
}
BENCHMARK(RestoreOnALargeFolder)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    return qvtest::RunOffscreenBenchmarks(argc, argv);
}
