#pragma once
// For the benchmarks that time the window's thread: how long it keeps from its events
// (WindowThreadWatch), and where it is meanwhile (StallStacks).
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <thread>
#include <vector>

namespace qvtest {

// The longest gap between the ticks of a 5 ms timer on this thread while the watch lives.
class WindowThreadWatch {
public:
    WindowThreadWatch()
    {
        m_since.start();
        QObject::connect(&m_tick, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_since.restart()); });
        m_tick.start(5);
    }
    // The longest gap, the time since the last tick included.
    qint64 Longest() const { return std::max(m_longest, m_since.elapsed()); }

private:
    QTimer m_tick;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};


// A 5 ms timer on the thread marks each turn of its event loop, and a watching thread that sees no
// turn for `afterMs` interrupts it (a signal) every `everyMs` until the next turn and notes its
// call stack, and those of the process's other threads that run or wait for the disk then.
// Report() prints the stacks of each stall longer than a limit, their functions and lines read by
// addr2line. Needs the thread's event loop to run while it is alive; one at a time.
class StallStacks {
public:
    explicit StallStacks(int afterMs = 60, int everyMs = 40) : m_afterMs(afterMs), m_everyMs(everyMs)
    {
        void* warm[2];
        backtrace(warm, 2);  // loads the unwinder now, not inside the signal handler
        s_self = this;
        struct sigaction action {};
        action.sa_handler = &StallStacks::OnSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SignalNumber(), &action, &m_previous);
        m_thread = pthread_self();
        m_clock.start();
        m_lastTurn = 0;
        QObject::connect(&m_tick, &QTimer::timeout, [this] { m_lastTurn = m_clock.nsecsElapsed(); });
        m_tick.start(5);
        m_watching = std::thread([this] { Watch(); });
    }
    ~StallStacks()
    {
        m_run = false;
        if (m_watching.joinable())
            m_watching.join();
        sigaction(SignalNumber(), &m_previous, nullptr);
        s_self = nullptr;
    }
    StallStacks(const StallStacks&) = delete;
    StallStacks& operator=(const StallStacks&) = delete;

    // Prints the stacks taken in the stalls that lasted at least `longerMs` (at most `stalls` of
    // the longest), innermost frame first.
    void Report(int longerMs = 100, int stalls = 4)
    {
        m_run = false;
        if (m_watching.joinable())
            m_watching.join();
        const int taken = std::min(m_taken.load(), kSamples);
        std::vector<std::pair<double, int>> longest;  // (stall length, stall number)
        QHash<int, double> length;
        for (int i = 0; i < taken; ++i)
            length[m_samples[i].stall] = std::max(length[m_samples[i].stall], m_samples[i].stallMs);
        for (auto it = length.cbegin(); it != length.cend(); ++it)
            if (it.value() >= longerMs)
                longest.push_back({it.value(), it.key()});
        std::sort(longest.rbegin(), longest.rend());
        if (int(longest.size()) > stalls)
            longest.resize(size_t(stalls));
        for (const auto& [ms, stall] : longest) {
            std::printf("--- the window's thread held at least %.0f ms (stall %d):\n", ms, stall);
            for (int i = 0; i < taken; ++i) {
                const Sample& s = m_samples[i];
                if (s.stall != stall)
                    continue;
                if (s.tid)
                    std::printf("  after %.0f ms, thread %d:\n", s.stallMs, s.tid);
                else
                    std::printf("  after %.0f ms:\n", s.stallMs);
                for (int f = 0; f < std::min(s.frames, 18); ++f)
                    std::printf("    %s\n", qPrintable(Where(s.stack[f])));
            }
        }
        std::fflush(stdout);
    }

private:
    static int SignalNumber() { return SIGRTMIN + 5; }
    struct Sample {
        int tid = 0;  // the thread sampled; 0: the window's thread
        int stall = 0;
        double stallMs = 0;
        int frames = 0;
        void* stack[48];
    };
    static constexpr int kSamples = 1024;

    static void OnSignal(int)
    {
        StallStacks* self = s_self;
        if (!self)
            return;
        const int at = self->m_taken.load();
        if (at >= kSamples || !self->m_pending)
            return;
        Sample& s = self->m_samples[at];
        s.frames = backtrace(s.stack, 48);
        s.tid = self->m_sampledTid;
        s.stall = self->m_stall;
        s.stallMs = self->m_stallMs;
        self->m_taken = at + 1;
        self->m_pending = false;
    }

    void Watch()
    {
        qint64 sampledTurn = -1;
        qint64 lastSample = 0;
        while (m_run) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 turn = m_lastTurn.load();
            const double heldMs = double(now - turn) / 1e6;
            if (heldMs < m_afterMs)
                continue;
            if (turn != sampledTurn) {
                sampledTurn = turn;
                ++m_stall;
                lastSample = 0;
            }
            if (lastSample && double(now - lastSample) / 1e6 < m_everyMs)
                continue;
            // One signal at a time: the previous one's sample is in.
            if (m_pending || m_taken.load() >= kSamples)
                continue;
            m_stallMs = heldMs;
            lastSample = now;
            Interrupt(0);
            // The threads that run or wait for the disk meanwhile: what the window's thread may
            // be waiting for.
            for (const int tid : BusyThreads())
                Interrupt(tid);
        }
    }

    // Takes the stack of the thread `tid` (0: the window's thread), once the previous one is in.
    void Interrupt(int tid)
    {
        for (int i = 0; i < 200 && m_pending; ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (m_pending || m_taken.load() >= kSamples)
            return;
        m_sampledTid = tid;
        m_pending = true;
        if (tid == 0)
            pthread_kill(m_thread, SignalNumber());
        else
            syscall(SYS_tgkill, getpid(), tid, SignalNumber());
    }
    // The threads of this process but the window's and this one that are running or waiting for
    // the disk.
    std::vector<int> BusyThreads() const
    {
        std::vector<int> busy;
        const int self = int(syscall(SYS_gettid));
        for (const QString& name : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const int tid = name.toInt();
            if (tid == self || tid == getpid())
                continue;
            QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = stat.readAll();
            const int close = text.lastIndexOf(')');
            const char state = close > 0 && close + 2 < text.size() ? text[close + 2] : '?';
            if (state == 'R' || state == 'D')
                busy.push_back(tid);
        }
        return busy;
    }

    // "function (file:line)" of a return address, by dladdr and addr2line.
    static QString Where(void* address)
    {
        Dl_info info{};
        if (!dladdr(address, &info) || !info.dli_fname)
            return QStringLiteral("%1").arg(quintptr(address), 0, 16);
        const quintptr offset = quintptr(address) - quintptr(info.dli_fbase) - 1;
        static QHash<QString, QString> known;
        const QString key = QString::fromLocal8Bit(info.dli_fname) + QLatin1Char('@') + QString::number(offset, 16);
        if (const auto it = known.constFind(key); it != known.constEnd())
            return *it;
        QProcess a2l;
        a2l.start(QStringLiteral("addr2line"), {QStringLiteral("-f"), QStringLiteral("-C"), QStringLiteral("-p"),
                                                QStringLiteral("-e"), QString::fromLocal8Bit(info.dli_fname),
                                                QStringLiteral("0x") + QString::number(offset, 16)});
        a2l.waitForFinished(5000);
        QString line = QString::fromLocal8Bit(a2l.readAllStandardOutput()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("??")))
            line = QString::fromLocal8Bit(info.dli_sname ? info.dli_sname : "?");
        line = line.left(200) + QStringLiteral("  [") + QString::fromLocal8Bit(info.dli_fname).section('/', -1) +
               QLatin1Char(']');
        known.insert(key, line);
        return line;
    }

    static inline StallStacks* s_self = nullptr;
    int m_afterMs, m_everyMs;
    struct sigaction m_previous {};
    pthread_t m_thread{};
    QElapsedTimer m_clock;
    QTimer m_tick;
    std::atomic<qint64> m_lastTurn{0};
    std::atomic<bool> m_run{true};
    std::thread m_watching;
    std::atomic<bool> m_pending{false};
    std::atomic<int> m_taken{0};
    std::atomic<int> m_sampledTid{0};
    std::atomic<int> m_stall{0};
    std::atomic<double> m_stallMs{0};
    Sample m_samples[kSamples];
};

}  // namespace qvtest
