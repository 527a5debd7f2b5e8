// Backup, restore and compaction of a shared database of 20,000 knowledge items, one in ten with
// a 40 KB picture, in a temporary program folder. The backup's figures: its time beside the
// system's own copy and sync of the file, how long it holds the live file (a teammate's commit
// waits that long), and its check's share.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/globals.h"
#include "app/paths.h"
#include "backup_fixture.h"
#include "bench_goals.h"
#include "data/backup.h"
#include "data/database.h"

namespace {

struct Fixture {
    Fixture()
    {
        SetProgramFolder(dir.path());
        EnsureDatabases();
        qvtest::AddKnowledgeRows(SharedDbPath(), "k", 20000, 10, 40000);
        qvtest::ExecOnFile(SharedDbPath(), "DELETE FROM knowledge WHERE id % 7 = 0");
        source = dir.filePath("source.bak");
        BackupDatabase(DbKind::Shared, source);
    }
    QTemporaryDir dir;
    QString source;
};

Fixture& TheFixture()
{
    static Fixture f;
    return f;
}

std::vector<double> g_backupMs;
std::vector<double> g_floorMs;
std::vector<double> g_checkMs;
std::vector<double> g_checkCpuMs;
std::vector<double> g_heldMs;
bool g_wrong = false;  // a backup's copy was not the live file's size

// How long the backup holds the live file: a thread looks every 0.1 ms whether any lock is held on
// it (SQLite's read lock is one; a lock of this descriptor's own kind meets those of this process
// too) and keeps the longest time it stayed held. Its descriptor stays open until it is destroyed,
// after the backup: closing a descriptor on the file drops the locks this process holds on it.
class HeldRead {
public:
    explicit HeldRead(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)), m_thread([this] { Run(); })
    {
    }
    ~HeldRead()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    double longestMs() const { return m_longestUs / 1000.0; }

private:
    void Run()
    {
        using Clock = std::chrono::steady_clock;
        std::optional<Clock::time_point> since;
        while (!m_stop) {
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            const bool held = ::fcntl(m_fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
            const Clock::time_point now = Clock::now();
            if (held && !since)
                since = now;
            if (!held && since) {
                m_longestUs = std::max<long long>(
                    m_longestUs, std::chrono::duration_cast<std::chrono::microseconds>(now - *since).count());
                since.reset();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
    int m_fd;
    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_longestUs{0};
    std::thread m_thread;
};

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The floor: the live file's bytes copied as cp does, then written to disk.
void CopyAndSync(const QString& from, const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        std::abort();
    const int fd = ::open(QFile::encodeName(to).constData(), O_RDONLY | O_CLOEXEC);
    ::fsync(fd);
    ::close(fd);
}

// The backup and its floor in turns, each iteration both: the disk's and the machine's load
// falls on both alike. The iteration's time is the backup's.
void BM_Backup(benchmark::State& state)
{
    Fixture& f = TheFixture();
    const QString target = f.dir.filePath("out.bak");
    const QString floorTarget = f.dir.filePath("out.copy");
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        CopyAndSync(SharedDbPath(), floorTarget);
        g_floorMs.push_back(clock.nsecsElapsed() / 1e6);
        double ms = 0;
        {
            HeldRead held(SharedDbPath());
            clock.start();
            BackupDatabase(DbKind::Shared, target);
            ms = clock.nsecsElapsed() / 1e6;
            // The read ended before the check and the sync: the watching thread has seen it end.
            g_heldMs.push_back(held.longestMs());
        }
        g_backupMs.push_back(ms);
        state.SetIterationTime(ms / 1e3);
        // The copy holds the live file's bytes: a backup that wrote less is no backup.
        if (!qvtest::CheckAnswer(QFileInfo(target).size() == QFileInfo(SharedDbPath()).size(), "backup",
                                 QStringLiteral("a copy of %1 bytes of a file of %2")
                                     .arg(QFileInfo(target).size())
                                     .arg(QFileInfo(SharedDbPath()).size())))
            g_wrong = true;
        // The check the backup ran on its copy, once more on its own: its share of the backup.
        state.PauseTiming();
        const double cpu = ThreadCpuMs();
        clock.start();
        CheckBackupCopy(DbKind::Shared, target);
        g_checkMs.push_back(clock.nsecsElapsed() / 1e6);
        g_checkCpuMs.push_back(ThreadCpuMs() - cpu);
        state.ResumeTiming();
    }
    state.counters["MB"] = double(QFileInfo(SharedDbPath()).size()) / 1e6;
    state.counters["floor_ms"] = Median(g_floorMs);
    state.counters["held_read_ms"] = Median(g_heldMs);
}
BENCHMARK(BM_Backup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_Restore(benchmark::State& state)
{
    Fixture& f = TheFixture();
    for (auto _ : state) {
        const QString safety = RestoreDatabase(DbKind::Shared, f.source);
        state.PauseTiming();
        QFile::remove(safety);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Compact(benchmark::State& state)
{
    Fixture& f = TheFixture();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(SharedDbPath());
        QFile::copy(f.source, SharedDbPath());
        qvtest::ExecOnFile(SharedDbPath(), "DELETE FROM knowledge WHERE id % 5 = 0");
        state.ResumeTiming();
        CompactDatabase(DbKind::Shared);
    }
}
BENCHMARK(BM_Compact)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_backupMs.empty() && !g_floorMs.empty()) {
        const double backup = Median(g_backupMs);
        const double floor = Median(g_floorMs);
        qvtest::ReportRatio(QStringLiteral("backup (median of %1, in turns with cp + fsync)").arg(g_backupMs.size()),
                            backup, floor, 1.3, "ms");
        const double check = Median(g_checkMs);
        std::printf("live file held %.1f ms (median)\n", Median(g_heldMs));
        qvtest::ReportGoal(QStringLiteral("live file held, longest"),
                           *std::max_element(g_heldMs.begin(), g_heldMs.end()), 100, "ms");
        std::printf("check of the copy %.1f ms (%.0f%% of the backup), %.1f ms CPU\n", check, 100 * check / backup,
                    Median(g_checkCpuMs));
    } else {
        qvtest::ReportGoal(QStringLiteral("backup"), -1, 1.3, "x cp + fsync");
    }
    return g_wrong ? 1 : 0;
}
