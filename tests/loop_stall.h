#pragma once
// For the benchmarks that time the window's thread: the longest time it went without turning its
// event loop while some work ran (a timer of 2 ms on that thread measures the gaps between its
// turns).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace qvtest {

inline double LongestStallMs(const std::function<void()>& work)
{
    QElapsedTimer since;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, since.elapsed());
        since.restart();
    });
    QCoreApplication::processEvents();
    tick.start();
    since.start();
    work();
    longest = std::max(longest, since.elapsed());
    return double(longest);
}

}  // namespace qvtest
