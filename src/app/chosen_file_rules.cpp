/*
 * Holds the size, name and filter rules for chosen files as free functions that keep no state
 * between calls. The size limits rest on one rounding: TooBigForLimit compares the rounded
 * megabytes, and LargestBytesWithin gives the same boundary as a byte count, so they must change
 * together. The length checks count bytes as the file system encodes them, not characters, and
 * FilterMatches reads back the pattern form that AnyCaseFilter builds.
 */
#include "app/chosen_file_rules.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <unistd.h>

#include "app/file_error_text.h"

namespace {
constexpr qint64 kMegabyte = 1024 * 1024;
constexpr qint64 kHalfMegabyte = kMegabyte / 2;
}  // namespace

qint64 WholeMegabytes(qint64 bytes)
{
    if (bytes <= 0)
        return 0;
    const qint64 whole = bytes / kMegabyte;
    const qint64 rest = bytes % kMegabyte;
    // An exact half goes to the even neighbour: 2.5 MB gives 2 and 3.5 MB gives 4, while one byte
    // over 2.5 MB gives 3.
    if (rest > kHalfMegabyte || (rest == kHalfMegabyte && whole % 2 == 1))
        return whole + 1;
    return whole;
}

bool TooBigForLimit(qint64 bytes, int maxMb)
{
    return WholeMegabytes(bytes) > maxMb;
}

qint64 LargestBytesWithin(int maxMb)
{
    if (maxMb < 0)
        return -1;
    // maxMb and a half rounds to maxMb when maxMb is even, to maxMb + 1 when it is odd.
    const qint64 base = qint64(maxMb) * kMegabyte + kHalfMegabyte;
    // For maxMb 2 the bound is exactly 2.5 MB; for maxMb 3 it is one byte below 3.5 MB.
    return maxMb % 2 == 0 ? base : base - 1;
}

QString TooBigMessage(const QString& text, int maxMb)
{
    return text + QString::number(maxMb) + QStringLiteral("M！");
}

FileNameParts SplitFileName(const QString& path)
{
    const QString trimmed = path.trimmed();
    FileNameParts parts;
    // Without a "/" lastIndexOf gives -1, so the cut starts at 0 and keeps the whole text.
    parts.fileName = trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
    const QString& name = parts.fileName;
    const qsizetype first = name.indexOf(QLatin1Char('.'));
    if (first < 0) {
        parts.first = name;
        return parts;
    }
    parts.first = name.left(first);
    const qsizetype second = name.indexOf(QLatin1Char('.'), first + 1);
    // A length of -1 makes mid() run to the end, which is the case of a single dot. "a.jpg" has
    // "jpg" as second and last; "a.tar.gz" has "tar" and "gz".
    parts.second = name.mid(first + 1, second < 0 ? -1 : second - first - 1);
    parts.last = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
    return parts;
}

bool IsPlainExtension(const QString& extension)
{
    if (extension.isEmpty() || extension.size() > kPlainExtensionMaxLength)
        return false;
    for (const QChar c : extension) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('.') || c.isSpace() ||
            c.category() == QChar::Other_Control || c.isNull())
            return false;
    }
    return true;
}

bool FileNameTooLong(const QString& typed, qint64 maxBytes)
{
    if (maxBytes <= 0)
        return false;
    const QString name = typed.mid(typed.lastIndexOf(QLatin1Char('/')) + 1);
    return QFile::encodeName(name).size() > maxBytes;
}

QString FileNameTooLongText(qint64 maxBytes)
{
    return FileErrorText(ENAMETOOLONG) + QStringLiteral("：最多%1个字节（一个汉字占3个字节）").arg(maxBytes);
}

QString HiddenNameBeside(const QString& target, const QString& suffix, int spareBytes)
{
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    long maxBytes = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    // pathconf gives -1 when it fails or the folder has no fixed limit; 255 bytes is assumed then.
    if (maxBytes <= 0)
        maxBytes = 255;
    const QString name = QStringLiteral(".") + info.fileName() + suffix;
    if (QFile::encodeName(name).size() + spareBytes <= maxBytes)
        return folder + QLatin1Char('/') + name;
    // Only the file name is hashed, so the same target yields the same hidden name each time. It
    // takes 33 bytes plus the suffix, however long the original name is.
    const QByteArray digest =
        QCryptographicHash::hash(QFile::encodeName(info.fileName()), QCryptographicHash::Sha256).toHex().left(32);
    return folder + QStringLiteral("/.") + QString::fromLatin1(digest) + suffix;
}

QString AnyCaseFilter(const QString& label, const QStringList& extensions)
{
    QStringList patterns;
    for (const QString& e : extensions) {
        QString pattern = QStringLiteral("*.");
        // A character without letter case is simply doubled: "mp3" becomes "*.[mM][pP][33]".
        for (const QChar c : e)
            pattern += QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper());
        patterns << pattern;
    }
    return QStringLiteral("%1 (%2)").arg(label, patterns.join(' '));
}

bool FilterMatches(const QString& filter, const QString& fileName)
{
    // The patterns as the filter string carries them, compared with case.
    static const QRegularExpression patternsOf(QStringLiteral("\\(([^)]*)\\)"));
    for (auto it = patternsOf.globalMatch(filter); it.hasNext();) {
        for (const QString& pattern : it.next().captured(1).split(' ', Qt::SkipEmptyParts)) {
            // The converted expression is anchored at both ends, so a pattern must cover the whole
            // name: "*.[tT]" matches "a.t" but not "a.t.b".
            const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern));
            if (re.match(fileName).hasMatch())
                return true;
        }
    }
    return false;
}
