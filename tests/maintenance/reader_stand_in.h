#pragma once
// Stand-in reading programs: shell scripts that the program starts in place of its workbook
// reader. They send records as the real reader's writer makes them (excel_pipe.h), from a file
// made here, and may then stall, so a test decides what the program gets and when.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/types.h>

#include "maintenance/excel_pipe.h"
#include "xlsx_fixture.h"

namespace qvtest {

// Writes the records `records` makes to `file`; false when it could not be written.
inline bool WriteReaderRecords(const QString& file, const std::function<void(PipeRowWriter&)>& records)
{
    std::FILE* out = std::fopen(QFile::encodeName(file).constData(), "wb");
    if (!out)
        return false;
    PipeRowWriter writer(out);
    records(writer);
    return std::fclose(out) == 0;
}

// Writes an executable shell script with `body` at `path`; returns the path ("" on failure).
inline QString WriteReaderScript(const QString& path, const QByteArray& body)
{
    if (!WriteFileBytes(path, "#!/bin/sh\n" + body + "\n"))
        return QString();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A shell word holding `path`, quoted.
inline QByteArray ShellPath(const QString& path)
{
    return "'" + QFile::encodeName(path).replace("'", "'\\''") + "'";
}

// The process id a stand-in wrote into `file` with "echo $$ > file" (0 when there is none).
inline pid_t ReaderPid(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return pid_t(f.readAll().trimmed().toLongLong());
}

// True when no process has that id any more (it was ended and collected).
inline bool ProcessGone(pid_t pid)
{
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace qvtest
