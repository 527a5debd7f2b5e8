// 从Excel导入 of a workbook of a million new knowledge items (default; another count as the first
// argument) into an empty folder, beside a teammate's program that commits one small write every
// 100 ms and waits up to 1 s for the file: how long the shared file stays locked for writers (a
// probe on a connection of its own tries BEGIN IMMEDIATE every 5 ms without waiting; the locked
// phase is the longest run of refused tries), against the raw floor measured in the same run:
// SQLite's own interface inserting the same rows (INSERT ... SELECT from the imported file, the
// log's triggers included) into an empty file of the same schema. Besides, the teammate's refused
// writes and whether each fell in the locked phase.
// Goals: the locked phase within 2x its floor; no refusal of the teammate outside it. A figure past
// its goal prints MISSED.
// Run: build/bench/maintenance_bench_excel_import_lock [rows] (TMPDIR names where the folders and
// the workbook are made).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <sqlite3.h>
#include <thread>
#include <vector>

#include "app/globals.h"
#include "data/busy_wait.h"
#include "data/database.h"
#include "data/pylib.h"
#include "db_settings.h"
#include "maintenance/excel_import.h"
#include "maintenance/excel_progress.h"
#include "maintenance/excel_read.h"
#include "excel_bench_rows.h"
#include "test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point from, Clock::time_point t)
{
    return double(std::chrono::duration_cast<std::chrono::microseconds>(t - from).count()) / 1000.0;
}

struct NoProgress : ExcelProgress {
    void SetStatus(const QString&) override {}
    void ShowProgress(int) override {}
    void HideProgress() override {}
};

// A workbook whose first worksheet holds `rows` knowledge items (title, a short description, small
// and big category; 4 big categories of 50 small ones) and the other five one row each. Cells
// without a reference follow the one before (the worksheet part stays within the reader's 256 MB at
// a million rows).
void MakeWorkbook(const QString& path, int rows)
{
    qvtest::WriteLargeKnowledgeWorkbook(path, rows + 1, [](int r) {
        const QStringList cells = r == 1 ? QStringList{"标题", "描述", "小类", "大类"}
                                         : QStringList{QStringLiteral("知识条目%1").arg(r), QStringLiteral("回复%1").arg(r),
                                                       QStringLiteral("小类%1").arg(r % 50), QStringLiteral("大类%1").arg(r % 4)};
        QByteArray xml = "<row r=\"" + QByteArray::number(r) + "\">";
        for (const QString& cell : cells)
            xml += qvtest::InlineTextCell(cell);
        return xml + "</row>";
    });
}

// Tries BEGIN IMMEDIATE on the file every 5 ms without waiting; the longest run of refused tries.
class LockProbe {
public:
    explicit LockProbe(const QString& path) : m_thread([this, file = QFile::encodeName(path)] { Run(file); }) {}
    ~LockProbe() { Stop(); }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // The longest locked run: its start and end.
    std::pair<Clock::time_point, Clock::time_point> Longest() const { return {m_longestFrom, m_longestTo}; }

private:
    void Run(const QByteArray& file)
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        std::optional<Clock::time_point> from;
        Clock::time_point last;
        while (!m_stop) {
            const Clock::time_point now = Clock::now();
            const bool locked = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK;
            if (!locked)
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            if (locked) {
                if (!from)
                    from = now;
                last = Clock::now();
                if (last - *from > m_longestTo - m_longestFrom) {
                    m_longestFrom = *from;
                    m_longestTo = last;
                }
            } else {
                from.reset();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        sqlite3_close_v2(db);
    }
    std::atomic<bool> m_stop{false};
    Clock::time_point m_longestFrom{}, m_longestTo{};
    std::thread m_thread;
};

// A teammate's program: one small write every 100 ms, each waiting up to 1 s; the tries refused.
class Teammate {
public:
    explicit Teammate(const QString& path) : m_thread([this, file = QFile::encodeName(path)] { Run(file); }) {}
    ~Teammate() { Stop(); }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int tries() const { return m_tries; }
    std::vector<std::pair<Clock::time_point, Clock::time_point>> refused() const
    {
        const std::lock_guard hold(m_lock);
        return m_refused;
    }

private:
    void Run(const QByteArray& file)
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        SetBusyWait(db, 1000);
        while (!m_stop) {
            const Clock::time_point start = Clock::now();
            const int rc = sqlite3_exec(db, "UPDATE item SET name=name WHERE id=1", nullptr, nullptr, nullptr);
            ++m_tries;
            if (rc != SQLITE_OK) {
                const std::lock_guard hold(m_lock);
                m_refused.push_back({start, Clock::now()});
            }
            std::this_thread::sleep_until(start + std::chrono::milliseconds(100));
        }
        sqlite3_close_v2(db);
    }
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_tries{0};
    mutable std::mutex m_lock;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> m_refused;
    std::thread m_thread;
};

// SQLite inserting the imported knowledge items into an empty file of the same schema, ms.
double RawInsertMs(const QString& imported, const QString& empty)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(empty).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* attach = nullptr;
    sqlite3_prepare_v2(db, "ATTACH DATABASE ? AS src", -1, &attach, nullptr);
    const QByteArray name = QFile::encodeName(imported);
    sqlite3_bind_text(attach, 1, name.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(attach);
    sqlite3_finalize(attach);
    const Clock::time_point start = Clock::now();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const int rc = sqlite3_exec(db,
                                "INSERT INTO main.knowledge (name, description, typeid, goodsid, pycode) "
                                "SELECT name, description, typeid, goodsid, pycode FROM src.knowledge ORDER BY id",
                                nullptr, nullptr, nullptr);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double ms = MsSince(start, Clock::now());
    sqlite3_close_v2(db);
    return rc == SQLITE_OK ? ms : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString(argv[1]).toInt() : 1000000;
    QTemporaryDir work;
    const QString workbook = work.filePath("rows.xlsx");
    QElapsedTimer made;
    made.start();
    MakeWorkbook(workbook, rows);
    std::printf("workbook of %d rows made in %.1f s\n", rows, double(made.elapsed()) / 1000);
    std::fflush(stdout);

    static const clsPYLib pinyin;
    qvtest::TempProgramFolder folder;
    qvtest::DbConfig().SetText(SettingKey::Sort, QStringLiteral("1"));
    EnsureDatabases();
    const QString empty = work.filePath("empty.dll");
    QFile::copy(SharedDbPath(), empty);
    NoProgress progress;
    bool met = true;

    const Clock::time_point start = Clock::now();
    Teammate teammate(SharedDbPath());
    LockProbe probe(SharedDbPath());
    ImportCheck check(ExcelWorkbookKind::Full, &progress, kImportReportLines + 1);
    const WorkbookReadError read = ReadWorkbookRows(workbook, ImportReadOptions(ExcelWorkbookKind::Full), check);
    if (!read.ok() || check.FaultCount() > 0) {
        std::printf("the workbook did not pass: %s %s  MISSED\n", qPrintable(read.message), qPrintable(check.Report()));
        return 1;
    }
    const Clock::time_point checked = Clock::now();
    const ExcelImportResult r =
        ImportWorkbookFile(ExcelWorkbookKind::Full, workbook, check.LastRows(), {pinyin, "bench"}, progress);
    const Clock::time_point ended = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    probe.Stop();
    teammate.Stop();
    if (!r.ok() || r.counts.knowledge != rows) {
        std::printf("the import stored %d of %d rows: %s  MISSED\n", r.counts.knowledge, rows, qPrintable(r.error));
        met = false;
    }
    const auto [lockFrom, lockTo] = probe.Longest();
    const double lockedMs = MsSince(lockFrom, lockTo);
    const double floorMs = RawInsertMs(SharedDbPath(), empty);
    const bool lockMet = floorMs > 0 && lockedMs <= 2 * floorMs;
    std::printf("check %.1f s, import %.1f s (from its start: locked from %.1f s to %.1f s)\n",
                MsSince(start, checked) / 1000, MsSince(checked, ended) / 1000, MsSince(start, lockFrom) / 1000,
                MsSince(start, lockTo) / 1000);
    std::printf("locked phase %8.0f ms   floor (SQLite's INSERT ... SELECT of the same rows) %6.0f ms   %.2fx "
                "(goal <= 2x)%s\n",
                lockedMs, floorMs, floorMs > 0 ? lockedMs / floorMs : 0.0, lockMet ? "" : "  MISSED");
    met = met && lockMet;
    int outside = 0;
    const auto refused = teammate.refused();
    // A refused write waited its second within the locked phase (a little slack for the probe's 5 ms).
    for (const auto& [from, to] : refused)
        if (to < lockFrom + std::chrono::milliseconds(900) || from > lockTo + std::chrono::milliseconds(10))
            ++outside;
    std::printf("teammate: %zu of %d writes refused, %d of them outside the locked phase (goal 0)%s\n", refused.size(),
                teammate.tries(), outside, outside == 0 ? "" : "  MISSED");
    met = met && outside == 0;
    QFile::remove(empty);
    std::printf("%s\n", met ? "all goals met" : "MISSED");
    return 0;
}
