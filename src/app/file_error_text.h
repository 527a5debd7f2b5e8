#pragma once
// What the user reads of a failed file operation. The system's texts are English; in the
// program's Chinese messages the errors users meet (a missing folder, no permission, a full or
// read-only disk, a folder where the file should be, a file or a name too long) read in Chinese, and any
// other error keeps the system's text after a Chinese lead-in.
//
// Every operation on a file the user chose or names (a backup's target, a restore's source, an
// export's workbook, an import's workbook, a picture or document to store) reports a cause the
// same way: the number FileErrorNumber gives and the description "<the cause's text>：<the file>",
// the file being the one the user chose, never a temporary file written in its place.
#include <QString>

class QFileDevice;

// The text of the system error `error` (an errno value).
QString FileErrorText(int error);
// The text of a Qt file's last failure. Qt describes a failed system call with the system's text
// of its error (qt_error_string), which is matched here; any other text of Qt's keeps the lead-in.
QString FileErrorText(const QFileDevice& file);

// The error numbers of a failed file operation: kFileNotFoundNumber when nothing is at the path
// (the file or a folder on its way is missing, or a file stands where a folder should be),
// kFileAccessNumber for every other cause (no access, a full or read-only disk, a name too long,
// not a plain file, a read or write that failed).
constexpr int kFileNotFoundNumber = 53;
constexpr int kFileAccessNumber = 75;
int FileErrorNumber(int error);

// "<FileErrorText(error)>：<path>".
QString FileErrorDescription(int error, const QString& path);
// "不是普通文件：<path>": something is at the path, but a device, a pipe or a socket (a folder is
// FileErrorDescription(EISDIR, path)).
QString NotAPlainFileDescription(const QString& path);
