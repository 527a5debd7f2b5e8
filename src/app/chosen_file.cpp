/*
 * Opens a user-chosen path as a regular file and reads it under a size limit. OpenChosenFile
 * returns a move-only handle that owns the descriptor, and ReadChosenFile works through such a
 * handle, so its early returns close the file without further code. Failures travel as a status
 * with a text, and the status is turned into an error number only on request.
 */
#include "app/chosen_file.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "app/file_error_text.h"

namespace {

int NumberOf(ChosenFileStatus status)
{
    switch (status) {
    case ChosenFileStatus::NotFound: return kChosenFileNotFound;
    case ChosenFileStatus::NotReadable: return kChosenFileAccess;
    // Ok and TooBig both give 0, so a caller must look at the status to tell them apart.
    default: return 0;
    }
}

}  // namespace

// The source is left with -1, so its destructor does not close the descriptor that now belongs to
// this object.
ChosenFileHandle::ChosenFileHandle(ChosenFileHandle&& other) noexcept
    : status(other.status), error(std::move(other.error)), m_fd(std::exchange(other.m_fd, -1))
{
}

ChosenFileHandle& ChosenFileHandle::operator=(ChosenFileHandle&& other) noexcept
{
    // Without this test, assigning a handle to itself would close its descriptor and then keep the
    // dead number.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        status = other.status;
        error = std::move(other.error);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

ChosenFileHandle::~ChosenFileHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int ChosenFileHandle::errorNumber() const
{
    return NumberOf(status);
}

int ChosenFileHandle::Release()
{
    return std::exchange(m_fd, -1);
}

ChosenFileHandle OpenChosenFile(const QString& path)
{
    ChosenFileHandle handle;
    if (path.isEmpty()) {
        handle.status = ChosenFileStatus::NotFound;
        handle.error = FileErrorDescription(ENOENT, path);
        return handle;
    }
    // O_NONBLOCK: opening a FIFO does not wait for a writer (and a device does not wait for
    // carrier); a regular file reads the same with or without it.
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Saved at once, because the calls below may change errno.
        const int error = errno;
        handle.status = FileErrorNumber(error) == kChosenFileNotFound ? ChosenFileStatus::NotFound
                                                                      : ChosenFileStatus::NotReadable;
        handle.error = FileErrorDescription(error, path);
        return handle;
    }
    // The type of what was opened, not of what a check found at the path before.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        handle.status = ChosenFileStatus::NotReadable;
        handle.error = S_ISDIR(st.st_mode) ? FileErrorDescription(EISDIR, path) : NotAPlainFileDescription(path);
        return handle;
    }
    // Non-blocking mode was needed only for the open. It is taken off again so that reads through
    // this descriptor, also after Release, wait for data in the ordinary way.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    handle.status = ChosenFileStatus::Ok;
    handle.m_fd = fd;
    return handle;
}

int ChosenFileRead::errorNumber() const
{
    return NumberOf(status);
}

ChosenFileRead ReadChosenFile(const QString& path, qint64 limitBytes)
{
    ChosenFileRead result;
    if (limitBytes < 0) {
        result.status = ChosenFileStatus::TooBig;
        return result;
    }
    ChosenFileHandle file = OpenChosenFile(path);
    if (!file.ok()) {
        result.status = file.status;
        result.error = file.error;
        return result;
    }
    // One byte more than the limit tells a file that holds more than it.
    const qint64 wanted = limitBytes + 1;
    struct stat st {};
    // The size only guides the reservation; the loop below decides how much is read, so a file
    // that grew or shrank meanwhile does no harm. A 4-byte file under a limit of 10 reserves
    // min(11, 5) = 5 bytes.
    const qint64 expected = ::fstat(file.fd(), &st) == 0 ? qint64(st.st_size) : 0;
    QByteArray bytes;
    bytes.reserve(qMin(wanted, qMax<qint64>(expected + 1, 1)));
    qint64 total = 0;
    char chunk[64 * 1024];
    while (total < wanted) {
        // With a limit of 100000, wanted is 100001: the first request is for 65536 bytes and, if
        // that is filled, the second for 34465.
        const size_t ask = size_t(qMin<qint64>(wanted - total, qint64(sizeof chunk)));
        const ssize_t got = ::read(file.fd(), chunk, ask);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            result.status = ChosenFileStatus::NotReadable;
            result.error = FileErrorDescription(errno, path);
            return result;
        }
        if (got == 0)
            break;
        bytes.append(chunk, got);
        total += got;
    }
    if (total > limitBytes) {
        result.status = ChosenFileStatus::TooBig;
        return result;
    }
    result.status = ChosenFileStatus::Ok;
    // An empty file gets a non-null array, which tells it from the null array of a failed read.
    result.bytes = bytes.isNull() ? QByteArray("", 0) : std::move(bytes);
    return result;
}
