#pragma once
// For the benchmarks that time the window's thread on a large program folder: the folder, made
// once by tools/big_folder.py, and a benchmark's run on it.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "app/paths.h"
#include "bench_support.h"
#include "catalogue/catalogue.h"
#include "data/database.h"

#ifndef QV_SOURCE_DIR
#error "QV_SOURCE_DIR names the source tree (tools/big_folder.py)"
#endif

namespace qvtest {

// A program folder of `knowledge` knowledge items and a fifth as many phrases (tools/big_folder.py),
// made on the first call and kept in $TMPDIR/qv-bench-big-<knowledge>; empty when it could not be
// made. The program folder is the one before the call again when it returns.
inline QString BigBenchFolder(int knowledge)
{
    const QString dir = QDir::tempPath() + QStringLiteral("/qv-bench-big-%1").arg(knowledge);
    if (QFile::exists(dir + QStringLiteral("/filled")))
        return dir;
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QString previous = ProgramFolder();
    SetProgramFolder(dir);
    EnsureDatabases();
    SetProgramFolder(previous);
    QElapsedTimer t;
    t.start();
    const int made = QProcess::execute(QStringLiteral("python3"),
                                       {QStringLiteral(QV_SOURCE_DIR "/tools/big_folder.py"), dir,
                                        QString::number(knowledge), QString::number(knowledge / 5)});
    if (made != 0) {
        std::fprintf(stderr, "tools/big_folder.py failed for %s\n", qPrintable(dir));
        return {};
    }
    QFile mark(dir + QStringLiteral("/filled"));
    mark.open(QIODevice::WriteOnly);
    std::printf("made %s in %.1f s\n", qPrintable(dir), double(t.elapsed()) / 1000);
    return dir;
}

// A copy of the folder of `knowledge` items beside it, for work that changes the files; empty
// when it could not be made.
inline QString BigBenchFolderCopy(int knowledge)
{
    const QString made = BigBenchFolder(knowledge);
    if (made.isEmpty())
        return {};
    const QString copy = made + QStringLiteral("-run");
    QDir(copy).removeRecursively();
    if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), made, copy}) != 0)
        return {};
    return copy;
}

// One run of a benchmark on the folder of `knowledge` items (or, with `copy`, a copy of it made
// for the run): the program folder is the large one and the catalogue holds nothing of it from the
// start of the run to its end; then the folder before is the program folder again and the load
// average is printed. Without the folder the benchmark is skipped with an error.
class BigFolderRun {
public:
    enum Kind { Shared, Copy };
    BigFolderRun(benchmark::State& state, int knowledge, Kind kind = Shared)
        : m_folder(kind == Copy ? BigBenchFolderCopy(knowledge) : BigBenchFolder(knowledge))
    {
        if (m_folder.isEmpty()) {
            state.SkipWithError("no folder");
            return;
        }
        SetProgramFolder(m_folder);
        TheCatalogue().Reset();
    }
    ~BigFolderRun()
    {
        if (m_folder.isEmpty())
            return;
        TheCatalogue().Reset();
        SetProgramFolder(m_previous);
        std::printf("load average %s\n", qPrintable(LoadAverage()));
    }
    BigFolderRun(const BigFolderRun&) = delete;
    BigFolderRun& operator=(const BigFolderRun&) = delete;

    // False when the folder could not be made (the benchmark is skipped).
    explicit operator bool() const { return !m_folder.isEmpty(); }
    const QString& folder() const { return m_folder; }

private:
    const QString m_previous = ProgramFolder();
    const QString m_folder;
};

}  // namespace qvtest
