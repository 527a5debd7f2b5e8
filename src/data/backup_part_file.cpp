// A backup's temporary file: its name beside the chosen one (carrying this machine's and this
// process's ids), the lock its writer holds on it from its creation to its rename, and the removal
// of what killed backups of this machine left in a folder.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/chosen_file_rules.h"
#include "data/backup_internal.h"

namespace dbcopy {

// The byte of a backup's temporary file its writer keeps locked: in the page SQLite reserves for
// its own locks (at 1 GiB, never holding data) just past the bytes SQLite locks there, so the
// writer's own SQLite connection on the file never meets it.
constexpr off_t kPartLockByte = 0x40000000 + 2 + 510;

// The longest host part of a temporary file's name; a longer host name is given by its digest.
constexpr int kMaxHostTag = 64;

// The temporary name a backup into `target` writes first: hidden, beside it, with this machine's
// and this process's ids (".<name>.part-<host>-<pid>"; a name too long for that is given by its
// digest). In a folder several workstations share, a
// process id alone names no process: only the host part says whose it is.
QString PartName(const QFileInfo& target)
{
    // SQLite keeps "-journal" beside the file while it writes.
    return HiddenNameBeside(target.filePath(),
                            QStringLiteral(".part-") + BackupHostTag() + QLatin1Char('-') +
                                QString::number(QCoreApplication::applicationPid()),
                            int(sizeof "-journal") - 1);
}

bool ProcessLives(qint64 pid)
{
    return pid > 0 && pid <= INT_MAX && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

void RemoveDeadLeftovers(const QString& folder)
{
    static const QRegularExpression leftover(
        QStringLiteral("^(\\..+\\.part-([A-Za-z0-9_-]+)-([0-9]{1,10}))(-journal|-wal|-shm)?$"));
    const QString host = BackupHostTag();
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        const QRegularExpressionMatch m = leftover.match(name);
        if (!m.hasMatch() || m.captured(2) != host)
            continue;
        const qint64 pid = m.captured(3).toLongLong();
        if (pid <= 0 || pid > INT_MAX || ProcessLives(pid))
            continue;
        const QString path = dir.filePath(name);
        const QString main = dir.filePath(m.captured(1));
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (LockedByOthers(path) || (main != path && LockedByOthers(main)))
            continue;
        ::unlink(QFile::encodeName(path).constData());
    }
}

PartFile::PartFile(const QFileInfo& target) : m_path(PartName(target)), m_target(target.filePath())
{
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (m_fd < 0)
        throw FileFailure(errno, m_target);
    // Locked at kPartLockByte.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kPartLockByte;
    lock.l_len = 1;
    if (::fcntl(m_fd, F_OFD_SETLK, &lock) != 0 && (errno == EAGAIN || errno == EACCES)) {
        // A backup of this process into the same name is still writing it.
        ::close(m_fd);
        m_fd = -1;
        throw DbError(SQLITE_BUSY, QStringLiteral("另一个备份正在写入此文件：") + QDir::toNativeSeparators(m_target));
    }
    // Any other failure (a file system that takes no locks) leaves the name to protect the file:
    // this process lives, and only this machine takes its files for dead. What the name holds
    // now is a leftover of an earlier process of this machine with this id.
    if (::ftruncate(m_fd, 0) != 0) {
        const int e = errno;
        ::close(m_fd);
        throw FileFailure(e, m_target);
    }
    removeJournals();
}

PartFile::~PartFile()
{
    if (!m_kept) {
        QFile::remove(m_path);
        removeJournals();
    }
    ::close(m_fd);  // the lock goes last, when the name no longer stands for an unfinished copy
}

void PartFile::removeJournals()
{
    for (const char* ending : kJournalEndings)
        QFile::remove(m_path + QLatin1String(ending));
}

}  // namespace dbcopy

// True when some process (here or, on a folder shared over the network, on another machine) holds
// a lock on any part of the file: SQLite while it writes a backup, and a backup's writer on its
// temporary file for as long as it lives.
bool LockedByOthers(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

QString HostTag(const QByteArray& hostName)
{
    QString tag;
    for (const char c : hostName) {
        const uchar u = uchar(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-')
            tag += QLatin1Char(c);
        else
            tag += QStringLiteral("_%1").arg(uint(u), 2, 16, QLatin1Char('0')).toUpper();
    }
    // "_" is always followed by two hexadecimal digits above, so "__" starts only these two forms.
    if (tag.size() > dbcopy::kMaxHostTag)
        return QStringLiteral("__") +
               QString::fromLatin1(QCryptographicHash::hash(hostName, QCryptographicHash::Sha256).toHex().left(32));
    return tag.isEmpty() ? QStringLiteral("__") : tag;
}

QString BackupHostTag()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        name[0] = '\0';
    return HostTag(QByteArray(name));
}
