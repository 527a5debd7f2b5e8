#pragma once
// What the user reads of a failed file operation. The system's texts are English; in the
// program's Chinese messages the errors users meet (a missing folder, no permission, a full or
// read-only disk, a folder where the file should be, a file or a name too long) read in Chinese, and any
// other error keeps the system's text after a Chinese lead-in. The message's error number stays
// whatever its caller reports.
#include <QString>

class QFileDevice;

// The text of the system error `error` (an errno value).
QString FileErrorText(int error);
// The text of a Qt file's last failure. Qt describes a failed system call with the system's text
// of its error (qt_error_string), which is matched here; any other text of Qt's keeps the lead-in.
QString FileErrorText(const QFileDevice& file);
