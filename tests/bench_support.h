#pragma once
// What the benchmark programs share: the main window's settings, the process's memory figures and
// the mains that run the benchmarks: on the offscreen platform, or on the X display when there is
// one (tests/run-x11.sh gives one).
#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <unistd.h>

#include <memory>
#include <utility>
#include <vector>
#include <benchmark/benchmark.h>

#include "app/globals.h"
#include "app/paths.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "app/typed_settings.h"
#include "bench_goals.h"

namespace qvtest {

// The default settings file in the program folder, loaded, for a registered user, the lists in
// their serial order, the main window starting on `startInterface`, loading the query list or not.
inline void LoadBenchSettings(Settings& config, const QString& startInterface, const QString& loadQuery)
{
    // Both take the name within the program folder (a whole path would be joined to it again).
    WriteDefaultConfig(QStringLiteral("config.ini"));
    SetIniPath(QStringLiteral("config.ini"));
    LoadSettings(config);
    config.SetText(SettingKey::Sort, "1");
    g_AppVersion = "2.0";
    g_UserGrade = 1;
    config.SetText(SettingKey::StartInterface, startInterface);
    config.SetText(SettingKey::StartLoadQuery, loadQuery);
}

// A "<field> <n> kB" line of /proc/self/status (or of process `pid`'s), in kB; -1 where it is
// missing.
inline long StatusKb(const char* field, qint64 pid = 0)
{
    QFile f(pid > 0 ? QString("/proc/%1/status").arg(pid) : QString("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// A process's processor time in ms (all its threads), -1 once it is gone.
inline double ProcessCpuMs(qint64 pid)
{
    QFile f(QString("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray s = f.readAll();
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Whether a process has come to rest, asked again and again (every few milliseconds): true once
// it has used under 5% of a processor over the last `windowMs`.
class IdleWatch {
public:
    IdleWatch(qint64 pid, int windowMs) : m_pid(pid), m_windowMs(windowMs) { m_time.start(); }
    bool Idle()
    {
        const qint64 now = m_time.elapsed();
        const double cpu = ProcessCpuMs(m_pid);
        m_samples.emplace_back(now, cpu);
        for (const auto& [at, was] : m_samples)
            if (now - at >= m_windowMs && now - at < m_windowMs + 200)
                return cpu - was < m_windowMs * 0.05;
        return false;
    }

private:
    qint64 m_pid;
    int m_windowMs;
    QElapsedTimer m_time;
    std::vector<std::pair<qint64, double>> m_samples;  // (elapsed, cpu)
};

// The machine's load average over 1, 5 and 15 minutes, for the figures of a shared machine.
inline QString LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(' ', 0, 2) : QString();
}

// Starts a new peak (VmHWM) from the present resident size.
inline void ResetPeak()
{
    QFile f("/proc/self/clear_refs");
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// A window with a list (ListView1) made of `args`, opened as its menu item opens it without its
// modal loop: loaded, shown and its list painted.
template <class Window, class... Args>
std::unique_ptr<Window> OpenPainted(Args&&... args)
{
    auto w = std::make_unique<Window>(std::forward<Args>(args)...);
    w->Load();
    w->show();
    QCoreApplication::processEvents();
    w->ListView1()->viewport()->repaint();
    return w;
}

// The whole of a benchmark program's main, with the windows offscreen.
inline int RunOffscreenBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The whole of a benchmark program's main: on the X display when there is one (real windows, as
// the user has them), offscreen otherwise.
inline int RunBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return RunOffscreenBenchmarks(argc, argv);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace qvtest
