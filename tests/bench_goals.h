#pragma once
// A benchmark's goals: each figure printed beside the goal it is held to, "MISSED" when it is not
// met or could not be measured, and each answer checked, so that a benchmark can fail on what it
// measures. Plain Qt Core: for every benchmark program.
#include <QElapsedTimer>
#include <QString>
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace qvtest {

// A benchmark's figure beside its goal, printed as one line: "<what>: <value> <unit> (goal <=
// <goal> <unit>)", ending in "  MISSED" when the figure is over the goal or was not measured (a
// negative figure: what it measures did not happen). True when the goal is met.
inline bool ReportGoal(const QString& what, double value, double goal, const char* unit)
{
    const bool met = std::isfinite(value) && value >= 0 && value <= goal;
    if (value >= 0)
        std::printf("%s: %.1f %s (goal <= %g %s)%s\n", qPrintable(what), value, unit, goal, unit, met ? "" : "  MISSED");
    else
        std::printf("%s: not measured (goal <= %g %s)  MISSED\n", qPrintable(what), goal, unit);
    std::fflush(stdout);
    return met;
}

// The same for a figure against a floor measured in the same run (what the same work costs done
// plainly): "<what>: <value> <unit>, floor <floor> <unit>: <ratio>x (goal <= <most>x)", MISSED when
// the ratio is over the goal or either figure is missing.
inline bool ReportRatio(const QString& what, double value, double floor, double most, const char* unit)
{
    const double ratio = floor > 0 && value >= 0 ? value / floor : -1;
    const bool met = ratio >= 0 && ratio <= most;
    std::printf("%s: %.1f %s, floor %.1f %s: %.2fx (goal <= %.2fx)%s\n", qPrintable(what), value, unit, floor, unit,
                ratio, most, met ? "" : "  MISSED");
    std::fflush(stdout);
    return met;
}

// A benchmark's answer checked against what it must be: a wrong one is printed, "<what>: wrong
// answer (<detail>)  MISSED", and the benchmark's figures do not count. True when it is right.
inline bool CheckAnswer(bool right, const QString& what, const QString& detail = {})
{
    if (!right) {
        std::printf("%s: wrong answer (%s)  MISSED\n", qPrintable(what), qPrintable(detail));
        std::fflush(stdout);
    }
    return right;
}

// The floor of a keystroke's scan: a plain loop doing the same case-folded name-or-initials match
// over the rows' folded names and initials (UTF-8, one vector), gathering the numbers of the rows
// that match as a search gathers its answer; an empty text gathers every row (a listing of
// everything). What a scan of the rows costs at least, measured in the same run as the program's.
class ScanFloor {
public:
    void Add(const QString& name, const QString& initials)
    {
        m_rows.emplace_back(Folded(name), Folded(initials));
    }
    size_t Size() const { return m_rows.size(); }
    // Milliseconds for one scan for `text`; `hits` gets the rows that matched.
    double Scan(const QString& text, long* hits = nullptr) const
    {
        const std::string t = Folded(text.trimmed());
        m_hits.clear();
        m_hits.reserve(m_rows.size());  // the answer's room made before the clock starts
        QElapsedTimer clock;
        clock.start();
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const auto& [name, initials] = m_rows[i];
            if (t.empty() || name.find(t) != std::string::npos || initials.find(t) != std::string::npos)
                m_hits.push_back(uint32_t(i));
        }
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (hits)
            *hits = long(m_hits.size());
        return ms;
    }
    // The fastest of `runs` scans: the floor on a shared machine.
    double Fastest(const QString& text, int runs, long* hits = nullptr) const
    {
        double best = -1;
        for (int i = 0; i < runs; ++i) {
            const double ms = Scan(text, hits);
            best = best < 0 ? ms : std::min(best, ms);
        }
        return best;
    }

private:
    // UTF-8 with the ASCII capitals in lower case, as the search folds case.
    static std::string Folded(const QString& text)
    {
        std::string s = text.toStdString();
        for (char& c : s)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return s;
    }
    std::vector<std::pair<std::string, std::string>> m_rows;
    mutable std::vector<uint32_t> m_hits;
};

}  // namespace qvtest
