// The content picker on the large database (20,000 knowledge items, every tenth with a 40 KB
// picture), offscreen: opening it to its filled, painted list, and one keystroke in the title box
// (a broad text and a narrow one) until the list is refilled and painted.
//
// Goals: a keystroke under 50 ms.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <benchmark/benchmark.h>
#include <memory>

#include "app/globals.h"
#include "bench_support.h"
#include "settings/frm_select_content.h"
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
    auto w = std::make_unique<frmSelectContent>(Services().services, &Target());
    w->Load();
    w->show();
    QCoreApplication::processEvents();
    w->ListView1()->viewport()->repaint();
    return w;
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

}  // namespace

int main(int argc, char** argv)
{
    return qvtest::RunOffscreenBenchmarks(argc, argv);
}
