#pragma once
// Opening and reading a file the user chose (a picture to attach, a document to store). Only a
// regular file is read: a FIFO, a folder, a device or a socket is refused, and none of them can
// block the window. The file is opened without blocking and its type is taken from the opened
// descriptor, so a file swapped for a FIFO between a check and the open is refused as well.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "app/file_error_text.h"

// The error numbers the windows report for a chosen file: those of every file operation.
constexpr int kChosenFileNotFound = kFileNotFoundNumber;  // nothing at the path (or a folder on the way is missing)
constexpr int kChosenFileAccess = kFileAccessNumber;      // there, but not a readable regular file

enum class ChosenFileStatus {
    Ok,           // opened / read
    TooBig,       // read: the file holds more than the limit (only limit + 1 bytes were read)
    NotFound,     // kChosenFileNotFound
    NotReadable,  // kChosenFileAccess: no permission, not a regular file, or a read error
};

// An open regular file: owns its descriptor (closed with the object, or handed on by Release).
class ChosenFileHandle {
public:
    ChosenFileHandle() = default;
    ChosenFileHandle(const ChosenFileHandle&) = delete;
    ChosenFileHandle& operator=(const ChosenFileHandle&) = delete;
    ChosenFileHandle(ChosenFileHandle&& other) noexcept;
    ChosenFileHandle& operator=(ChosenFileHandle&& other) noexcept;
    ~ChosenFileHandle();

    ChosenFileStatus status = ChosenFileStatus::NotFound;
    QString error;  // the description when not Ok

    bool ok() const { return status == ChosenFileStatus::Ok; }
    // kChosenFileNotFound / kChosenFileAccess for a failure, 0 when ok.
    int errorNumber() const;
    int fd() const { return m_fd; }
    // The descriptor, now the caller's to close (-1 when none).
    int Release();

private:
    friend ChosenFileHandle OpenChosenFile(const QString& path);
    int m_fd = -1;
};

// Opens the file at path for reading when it is a regular file (a link to one counts). Never
// blocks: the open does not wait for a FIFO's writer, and the type is checked on the descriptor.
ChosenFileHandle OpenChosenFile(const QString& path);

// A chosen file's content.
struct ChosenFileRead {
    ChosenFileStatus status = ChosenFileStatus::NotFound;
    QByteArray bytes;  // Ok: the whole file (an empty file gives an empty, non-null array)
    QString error;     // the description when NotFound / NotReadable

    // kChosenFileNotFound / kChosenFileAccess for a failure, 0 otherwise.
    int errorNumber() const;
};

// Reads the regular file at path, at most limitBytes + 1 bytes: a file that holds more than
// limitBytes (it may have grown since it was chosen) gives TooBig and no bytes. A negative limit
// accepts nothing (TooBig before the file is opened).
ChosenFileRead ReadChosenFile(const QString& path, qint64 limitBytes);
