#pragma once
// Real files for the stored-document tests: sparse files of an exact size, and running a step as an
// ordinary user, so that a file without read permission cannot be read (root reads every file).
#include <sys/fsuid.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <functional>
#include <ostream>

// Failure messages name the cases' texts.
inline std::ostream& operator<<(std::ostream& os, const QString& s)
{
    return os << s.toStdString();
}

namespace qvtest {

// A file of exactly `bytes` bytes that takes no disk space (its bytes read as zeros).
inline bool MakeSparseFile(const QString& path, qint64 bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.resize(bytes);
}

// Runs fn with the file-system identity of the user "nobody" on this thread when the test runs as
// root (the folder and the files fn must reach are made readable and writable for everyone), else
// as the user the test runs as.
inline void AsOrdinaryUser(const QString& folder, const std::function<void()>& fn)
{
    if (geteuid() != 0) {
        fn();
        return;
    }
    const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                     QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    QFile::setPermissions(folder, all | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    for (const QString& db : {QStringLiteral("corvix.dll"), QStringLiteral("personal.dll")})
        QFile::setPermissions(folder + "/" + db, all);
    setfsgid(65534);
    setfsuid(65534);
    fn();
    setfsuid(0);
    setfsgid(0);
}

// Every file under the folder (relative paths, sorted), links included, folders left out.
inline QStringList FilesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

}  // namespace qvtest
