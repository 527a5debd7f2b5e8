#pragma once
// Small file and version helpers shared by start-up, the settings file, the database layer and
// the tool, settings and menu windows.
#include <QString>

// True when a regular file (or a link to one) exists at the path. Hidden entries (names starting
// with ".") are not found, nor are folders; an empty path and every error give false.
bool FileExists(const QString& path);

// True when a folder or a file exists at the path (an existing file counts as well); hidden
// entries are not found. An empty path stands for the current folder and counts as existing, so
// an empty setting ("use the default folder") passes the settings window's folder checks.
bool FolderExists(const QString& path);

// The path without one trailing "/" (only one is removed); an empty path comes back empty.
// Callers append "/" and a file name afterwards, so "/" alone becomes "". A "\" is an ordinary
// file-name character here and is kept.
QString StripTrailingBackslash(const QString& path);

// True when the extension (without the dot) is exactly one of "exe", "bat", "vbs", "msi", "reg",
// "js", "scr"; case-sensitive, so "EXE" and "" give false.
bool IsExecutableExt(const QString& extension);

// The operating system's own version text, cut as CutOsVersion does (for example "12" on
// Debian 12); "" when unknown.
QString GetOsVersion();
// The first four characters of a version text, or the first three when the fourth is ".":
// "10.0.19045" gives "10.0", "6.1.7601" gives "6.1"; a shorter text comes back whole.
QString CutOsVersion(const QString& version);

// The version of the workbook library used for export and import, or "error" when the program
// was built without it.
QString GetExcelVersion();
