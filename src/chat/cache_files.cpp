#include "chat/cache_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "app/paths.h"

QString CacheFolderName(CacheFolder folder)
{
    switch (folder) {
    case CacheFolder::Pictures: return QStringLiteral("pic");
    case CacheFolder::PersonalPictures: return QStringLiteral("ppic");
    case CacheFolder::Files: break;
    }
    return QStringLiteral("file");
}

QString CacheFolderPath(CacheFolder folder)
{
    QString base = ProgramFolder();
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QLatin1Char('/') + CacheFolderName(folder);
}

QString FileStem(const QString& title)
{
    const qsizetype dot = title.indexOf(QLatin1Char('.'));
    return dot < 0 ? title : title.left(dot);
}

QString CacheFileName(const QString& stem, const QString& extension)
{
    QString name = extension.isEmpty() ? stem : stem + QLatin1Char('.') + extension;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QChar(0), QLatin1Char('_'));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

QString CachePath(CacheFolder folder, const QString& stem, const QString& extension)
{
    const QString name = CacheFileName(stem, extension);
    if (name.isEmpty())
        return {};
    const QString dir = CacheFolderPath(folder);
    const QString path = dir + QLatin1Char('/') + name;
    // The result must be one entry directly in its folder.
    if (QFileInfo(path).absolutePath() != QFileInfo(dir).absoluteFilePath())
        return {};
    return path;
}

QString PictureCachePath(bool personal, qint64 id, const QString& extname)
{
    return CachePath(personal ? CacheFolder::PersonalPictures : CacheFolder::Pictures, QString::number(id), extname);
}

QString StoredFileCachePath(const QString& title, const QString& extension)
{
    const QString ext = extension == QStringLiteral("无") ? QString() : extension;
    return CachePath(CacheFolder::Files, FileStem(title), ext);
}

bool EnsureCacheFile(const QString& path, const QByteArray& bytes, QString* error)
{
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("文件名无效");
        return false;
    }
    {
        QFile existing(path);
        if (existing.size() == bytes.size() && existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
            return true;
    }
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        if (error)
            *error = QStringLiteral("无法创建文件夹：") + info.absolutePath();
        return false;
    }
    QSaveFile out(path);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

bool DeleteCacheFile(const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return true;
    return QFile::remove(path);
}
