/*
 * Answers small questions about paths, extensions and version texts. Both existence checks go
 * through IsHiddenEntry, so a dot-named entry is reported as absent even when it is on disk. They
 * differ on an empty path, which is no file but counts as an existing folder.
 */
#include "app/file_utils.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

namespace {

// The last name of the path as a directory listing shows it; "." and ".." and a path ending in
// "/" name the folder itself and are not hidden.
bool IsHiddenEntry(const QString& path)
{
    QString name = path.section('/', -1);
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    return name.startsWith('.');
}

}  // namespace

bool FileExists(const QString& path)
{
    if (path.isEmpty() || IsHiddenEntry(path))
        return false;
    QFileInfo info(path);
    return info.exists() && info.isFile();
}

bool FolderExists(const QString& path)
{
    if (path.isEmpty())
        return true;
    if (IsHiddenEntry(path))
        return false;
    return QFileInfo::exists(path);
}

QString StripTrailingBackslash(const QString& path)
{
    // Takes off one slash only: "/a/" becomes "/a", and a lone "/" becomes an empty string.
    if (path.endsWith('/'))
        return path.left(path.size() - 1);
    return path;
}

bool IsExecutableExt(const QString& extension)
{
    static const char* const kExecutable[] = {"exe", "bat", "vbs", "msi", "reg", "js", "scr"};
    for (const char* ext : kExecutable) {
        if (extension == QLatin1String(ext))
            return true;
    }
    return false;
}

QString GetOsVersion()
{
    QString version = QSysInfo::productVersion().trimmed();
    if (version.isEmpty() || version == QLatin1String("unknown"))
        return QString();
    return CutOsVersion(version);
}

QString CutOsVersion(const QString& version)
{
    // Four characters are kept, less a dot in the last place: "22.04" gives "22.0", while "123.4"
    // is cut to "123." and gives "123".
    const QString head = version.left(4);
    if (head.size() == 4 && head.at(3) == QLatin1Char('.'))
        return head.left(3);
    return head;
}

QString GetExcelVersion()
{
#ifdef QV_WORKBOOK_VERSION
    return QStringLiteral(QV_WORKBOOK_VERSION);
#else
    return QStringLiteral("error");
#endif
}
