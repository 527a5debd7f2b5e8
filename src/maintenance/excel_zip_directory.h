#pragma once
// A look at an .xlsx file's zip directory before the workbook reader touches it: the reader's zip
// code reports no sizes, so the file size, the number of parts and the unpacked sizes the
// directory declares are held against the limits here. Reads only the end record and the
// central directory.
#include <QString>

struct WorkbookReadLimits;

// "" when the archive stays inside the limits, otherwise the message that refuses it.
QString CheckWorkbookArchive(const QString& path, const WorkbookReadLimits& limits);
