#pragma once
// A small file system of a test's own, for the causes of a failed write that a folder alone cannot
// make: a disk that is full, a disk mounted read-only. It is a tmpfs mounted over a folder in a
// mount namespace of the calling thread's own (made once, on the first disk), so no other process
// sees it and nothing of the machine's mounts changes; it is taken away with the object. Mounting
// needs the right to (the super-user's, as in the test machine): without it mounted() is false.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace qvtest {

class ScratchDisk {
public:
    enum class State {
        Full,      // every byte taken: a write into a new file fails with ENOSPC
        ReadOnly,  // a new file cannot be made: EROFS
    };
    ScratchDisk(const QString& folder, State state) : m_folder(folder)
    {
        if (!QDir().mkpath(folder) || !OwnNamespace())
            return;
        const QByteArray at = QFile::encodeName(folder);
        if (::mount("qvscratch", at.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0777") != 0)
            return;
        m_mounted = true;
        if (state == State::Full)
            Fill(at + "/filler");
        else
            m_mounted = ::mount(nullptr, at.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    ~ScratchDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    ScratchDisk(const ScratchDisk&) = delete;
    ScratchDisk& operator=(const ScratchDisk&) = delete;
    bool mounted() const { return m_mounted; }

    // A mount namespace of this thread's own, whose mounts reach no other: made on the first call.
    // Threads this thread starts afterwards share it.
    static bool OwnNamespace()
    {
        static const bool made = ::unshare(CLONE_NEWNS) == 0 &&
                                 ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return made;
    }

private:
    // Writes into `path` until the disk takes no more.
    void Fill(const QByteArray& path)
    {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            m_mounted = false;
            return;
        }
        const QByteArray block(4096, 'x');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        // What is left of a block that did not fit.
        while (::write(fd, block.constData(), 1) > 0) {
        }
        m_mounted = errno == ENOSPC;
        ::close(fd);
    }

    QString m_folder;
    bool m_mounted = false;
};

// An existing folder, with what it holds, made read-only for this thread (and the threads it starts
// afterwards), the super-user included: the folder is mounted over itself read-only in the
// thread's mount namespace (ScratchDisk::OwnNamespace). A file in it opened for writing is opened
// for reading only, as on a share the user may only read. Taken away with the object; without the
// right to mount, mounted() is false.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder) : m_folder(QFile::encodeName(folder))
    {
        if (!ScratchDisk::OwnNamespace() ||
            ::mount(m_folder.constData(), m_folder.constData(), nullptr, MS_BIND, nullptr) != 0)
            return;
        m_bound = true;
        m_mounted = ::mount(nullptr, m_folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    ~ReadOnlyFolder()
    {
        if (m_bound)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool mounted() const { return m_mounted; }

private:
    QByteArray m_folder;
    bool m_bound = false;
    bool m_mounted = false;
};

}  // namespace qvtest
