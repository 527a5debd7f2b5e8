#pragma once
// Small helpers shared by the tests.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <sys/resource.h>

#include "app/paths.h"
#include "test_wait.h"

namespace qvtest {

// The page faults this thread has taken so far (one per fresh page of memory it first writes).
inline long ThreadPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// A fresh program folder for one test; the program's folder points at it while the object lives.
class TempProgramFolder {
public:
    TempProgramFolder() : m_previous(ProgramFolder()) { SetProgramFolder(m_dir.path()); }
    ~TempProgramFolder() { SetProgramFolder(m_previous); }
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.path() + "/" + name; }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(file(name));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }
    QByteArray read(const QString& name) const
    {
        QFile f(file(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// Where screenshots and rendered pictures of tests go: QV_SHOT_DIR, or a folder under /tmp.
inline QString ShotDir()
{
    QString d = qEnvironmentVariable("QV_SHOT_DIR", QDir::tempPath() + "/quorvel-shots");
    QDir().mkpath(d);
    return d;
}

}  // namespace qvtest
