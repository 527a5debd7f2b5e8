/*
 * Writes stored pictures and documents out to the cache folders and finds copies already there.
 * Path functions turn an id or title into a name inside its folder; the writers then pull the
 * content through a ChunkSource, piece by piece. EnsureCacheFile replaces a differing file at a
 * fixed path, whereas CreateCacheFile never replaces one, and PlaceCacheCopy uses it to try a
 * series of names. The functions for stored values open a StoredBlob and feed it through these
 * same steps.
 */
#include "chat/cache_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "app/file_error_text.h"
#include "app/paths.h"
#include "data/own_connection.h"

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
    // Trailing slashes are dropped before one is added: "/opt/app//" leads to "/opt/app/pic".
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QLatin1Char('/') + CacheFolderName(folder);
}

QString FileStem(const QString& title)
{
    // The first dot decides, not the last: "report.v2.doc" becomes "report", and a title that
    // starts with a dot gives an empty stem.
    const qsizetype dot = title.indexOf(QLatin1Char('.'));
    return dot < 0 ? title : title.left(dot);
}

QString CacheFileName(const QString& stem, const QString& extension)
{
    // Joined before the replacing, so that the extension is covered as well: "a/b" with "txt"
    // gives "a_b.txt". Slash and NUL are the two characters a Linux file name cannot hold, and "."
    // and ".." would name folders. An empty result means there is no usable name.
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
    // The separate folders keep picture 42 of one set from taking the name of picture 42 of the
    // other.
    return CachePath(personal ? CacheFolder::PersonalPictures : CacheFolder::Pictures, QString::number(id), extname);
}

QString StoredFileCachePath(const QString& title, const QString& extension)
{
    // The extension "无" (none) counts as no extension, so the name gets no dot at the end.
    const QString ext = extension == QStringLiteral("无") ? QString() : extension;
    return CachePath(CacheFolder::Files, FileStem(title), ext);
}

// Gives each document a folder named by its id, so equal titles do not collide and the file name
// itself stays free of marks. Title "price.list" with "pdf" and id 12 gives "file/12/price.pdf"
// under the program folder.
QString StoredFileSendPath(const QString& title, const QString& extension, qint64 id)
{
    const QString ext = extension == QStringLiteral("无") ? QString() : extension;
    const QString name = CacheFileName(FileStem(title), ext);
    if (name.isEmpty() || id < 0)
        return {};
    const QString dir = CacheFolderPath(CacheFolder::Files) + QLatin1Char('/') + QString::number(id);
    const QString path = dir + QLatin1Char('/') + name;
    // The result must be one entry directly in the document's folder.
    if (QFileInfo(path).absolutePath() != QFileInfo(dir).absoluteFilePath())
        return {};
    return path;
}

// The series of names for one document: for title "price", extension "pdf" and id 12, attempt 0
// gives "price.pdf", attempt 1 "price(12).pdf" and attempt 2 "price(12-2).pdf".
QString StoredFileCopyCandidate(const QString& title, const QString& extension, qint64 id, int attempt)
{
    if (attempt <= 0)
        return StoredFileCachePath(title, extension);
    const QString ext = extension == QStringLiteral("无") ? QString() : extension;
    const QString mark = attempt == 1 ? QString::number(id) : QString::number(id) + QLatin1Char('-') + QString::number(attempt);
    return CachePath(CacheFolder::Files, FileStem(title) + QLatin1Char('(') + mark + QLatin1Char(')'), ext);
}

// The source refers to the bytes without copying them, so they must outlive it. Offset and length
// are not checked here; a reader has to stay within the size.
ChunkSource BytesSource(const QByteArray& bytes)
{
    return {bytes.size(), [&bytes](qint64 offset, char* into, qint64 n, QString*) {
                std::memcpy(into, bytes.constData() + offset, size_t(n));
                return true;
            }};
}

bool EnsureCacheFile(const QString& path, const QByteArray& bytes, QString* error)
{
    return EnsureCacheFile(path, BytesSource(bytes), error);
}

// Makes the file at `path` hold exactly the source's bytes. An equal file is left untouched;
// otherwise a new one is built from the matching start of the old file and the rest of the source,
// then put in place in one step. No part of the source is read twice, which matters when it is a
// database value.
bool EnsureCacheFile(const QString& path, const ChunkSource& source, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("文件名无效"));
    // Only a regular file of our own is compared or replaced: a link (which the write would
    // follow out of the folder) or anything else at the name is left alone.
    const QFileInfo entry(path);
    if (entry.isSymLink() || (entry.exists() && !entry.isFile()))
        return fail(NotAPlainFileDescription(path));
    const qint64 size = source.size;
    std::vector<char> chunk(size_t(std::min(size, kCacheChunkBytes)));
    // Compare with a file of the same length; `same` bytes of it match the source.
    QFile existing(path);
    qint64 same = 0;
    qint64 held = 0;  // bytes of the source at `same` already in `chunk` (the first that differed)
    // A different length skips the comparison, and everything is written anew. A missing file
    // reports size 0, so with an empty source it is the failing open that keeps it from passing as
    // equal.
    if (existing.size() == size && existing.open(QIODevice::ReadOnly)) {
        std::vector<char> theirs(chunk.size());
        while (same < size) {
            const qint64 n = std::min(kCacheChunkBytes, size - same);
            if (!source.read(same, chunk.data(), n, error))
                return false;
            // A short read counts as a difference too, for instance when the file shrinks during
            // the comparison.
            if (existing.read(theirs.data(), n) != n || std::memcmp(chunk.data(), theirs.data(), size_t(n)) != 0) {
                // If the third chunk differs, `same` covers the first two and `held` is the length
                // of the third, whose source bytes stay in `chunk` for the write below.
                held = n;
                break;
            }
            same += n;
        }
        if (same == size)
            return true;
    }
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("无法创建文件夹：") + info.absolutePath());
    // QSaveFile collects the bytes in a temporary file and takes the real name only at commit, so
    // the old file stays whole and can still be copied from below.
    QSaveFile out(path);
    // With the fallback on, a folder that refuses a temporary file would have the target
    // overwritten in place, the very file the matching start is read from. Now the open fails
    // instead.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return fail(FileErrorText(out));
    // The part that matched, from the old file.
    if (same > 0) {
        // The comparison left the read position beyond the matched part.
        if (!existing.seek(0))
            return fail(FileErrorText(existing));
        // A buffer of its own, because `chunk` still holds the source bytes of the chunk that
        // differed.
        std::vector<char> copy(size_t(std::min(same, kCacheChunkBytes)));
        for (qint64 at = 0; at < same;) {
            const qint64 n = std::min(qint64(copy.size()), same - at);
            if (existing.read(copy.data(), n) != n)
                return fail(FileErrorText(existing));
            if (out.write(copy.data(), n) != n)
                return fail(FileErrorText(out));
            at += n;
        }
    }
    existing.close();
    qint64 at = same;
    if (held > 0) {
        // Written from memory; the loop below then carries on reading the source at `same` +
        // `held`.
        if (out.write(chunk.data(), held) != held)
            return fail(FileErrorText(out));
        at += held;
    }
    while (at < size) {
        const qint64 n = std::min(kCacheChunkBytes, size - at);
        if (!source.read(at, chunk.data(), n, error))
            return false;  // the temporary file is dropped with `out`
        if (out.write(chunk.data(), n) != n)
            return fail(FileErrorText(out));
        at += n;
    }
    // Each return before this point leaves the old file as it was.
    if (!out.commit())
        return fail(FileErrorText(out));
    return true;
}

// Holds a reference to the blob, which must stay open and in place for as long as the source is
// used.
ChunkSource BlobSource(const StoredBlob& blob)
{
    return ChunkSource{blob.size(), [&blob](qint64 offset, char* into, qint64 n, QString* e) {
                           return blob.read(offset, into, n, e);
                       }};
}

StoredCache EnsureStoredCacheFile(const QString& path, DbKind kind, const QString& table, const QString& column,
                                  qint64 id, QString* error, int busyMs)
{
    // A negative busyMs selects the current at-work timeout; 0 or more is passed on as given.
    const std::optional<StoredBlob> blob =
        StoredBlob::Open(kind, table, column, id, busyMs < 0 ? CurrentDbBusyTimeouts().atWorkMs : busyMs);
    // A missing or empty value ends here, before the path is looked at: a file already there
    // stays, and `error` is not set.
    if (!blob || blob->size() == 0)
        return StoredCache::Empty;
    return EnsureCacheFile(path, BlobSource(*blob), error) ? StoredCache::Ready : StoredCache::Failed;
}

namespace {

// Failed is kept for a source that could not be read. Trouble with the file on disk counts as
// Different, so that a caller can go on to another name.
enum class Comparison {
    Same,
    Different,
    Failed,
};

// Whether the regular file (never a link) at path holds exactly the source's bytes, compared chunk
// by chunk.
Comparison CompareWithFile(const QString& path, const ChunkSource& source, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // lstat looks at the entry itself, so a link is Different even when its target holds the same
    // bytes. Comparing the lengths first saves reading either side when they cannot match.
    if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || qint64(st.st_size) != source.size)
        return Comparison::Different;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Comparison::Different;
    std::vector<char> ours(size_t(std::min(source.size, kCacheChunkBytes)));
    std::vector<char> theirs(ours.size());
    for (qint64 at = 0; at < source.size;) {
        const qint64 n = std::min(kCacheChunkBytes, source.size - at);
        if (!source.read(at, ours.data(), n, error))
            return Comparison::Failed;
        if (file.read(theirs.data(), n) != n || std::memcmp(ours.data(), theirs.data(), size_t(n)) != 0)
            return Comparison::Different;
        at += n;
    }
    return Comparison::Same;
}

// What stands at an existing name.
NewCacheFile Existing(const QString& path, const ChunkSource& source, QString* error)
{
    switch (CompareWithFile(path, source, error)) {
    case Comparison::Same: return NewCacheFile::AlreadyThere;
    case Comparison::Different: return NewCacheFile::HeldByOther;
    case Comparison::Failed: break;
    }
    return NewCacheFile::Failed;
}

// True for a link whose target is missing as well, since lstat does not follow it; such a name is
// taken too.
bool EntryExists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Moves `from` to `to` only while `to` does not exist; false with errno set otherwise.
bool MoveWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    // The kernel checks the name and moves the file in one step, so nothing can appear at `to` in
    // between.
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // These two codes can mean that the flag is not supported, which is worth a second way.
    // Others, such as EEXIST, are final, and errno is left for the caller to read.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link fails as well when the name is taken.
    if (::link(a.constData(), b.constData()) != 0)
        return false;
    ::unlink(a.constData());
    return true;
}

}  // namespace

// Writes the content under a temporary name and moves it to `path` only when complete, so no
// half-written file shows there. The check for an existing entry just saves work; the move is what
// guarantees that nothing is replaced.
NewCacheFile CreateCacheFile(const QString& path, const ChunkSource& source, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return NewCacheFile::Failed;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("文件名无效"));
    if (EntryExists(path))
        return Existing(path, source, error);
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("无法创建文件夹：") + info.absolutePath());
    // Made in the target's own folder, because neither a rename nor a hard link can cross file
    // systems.
    QTemporaryFile out(info.absolutePath() + QStringLiteral("/.export-XXXXXX"));
    if (!out.open())
        return fail(FileErrorText(out));
    std::vector<char> chunk(size_t(std::min(source.size, kCacheChunkBytes)));
    for (qint64 at = 0; at < source.size;) {
        const qint64 n = std::min(kCacheChunkBytes, source.size - at);
        if (!source.read(at, chunk.data(), n, error))
            return NewCacheFile::Failed;  // the temporary file goes with `out`
        if (out.write(chunk.data(), n) != n)
            return fail(FileErrorText(out));
        at += n;
    }
    // Buffered bytes must reach the file before it gets its final name; a full disk may show up
    // only here.
    if (!out.flush())
        return fail(FileErrorText(out));
    // The temporary file is made for the owner alone; the document is readable as any other.
    ::fchmod(out.handle(), 0644);
    out.close();
    if (MoveWithoutReplacing(out.fileName(), path)) {
        // The file now belongs to its final name, so `out` must not clean up after it. On the
        // other ways out its destructor removes the temporary file.
        out.setAutoRemove(false);
        return NewCacheFile::Written;
    }
    if (errno == EEXIST)
        return Existing(path, source, error);  // made by someone else meanwhile
    return fail(FileErrorText(errno) + QStringLiteral("：") + path);
}

namespace {

// The first name holding exactly the source's bytes ("" when none does); none when the source
// could not be read.
std::optional<QString> MatchingCopy(const std::function<QString(int)>& pathOf, int attempts, const ChunkSource& source,
                                    QString* error)
{
    // A missing name is skipped and does not end the search: with "price.pdf" gone, a matching
    // "price(12).pdf" is still found.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const QString path = pathOf(attempt);
        if (path.isEmpty() || !EntryExists(path))
            continue;
        switch (CompareWithFile(path, source, error)) {
        case Comparison::Same: return path;
        case Comparison::Different: break;
        case Comparison::Failed: return std::nullopt;
        }
    }
    return QString();
}

}  // namespace

QString FindCacheCopy(const std::function<QString(int)>& pathOf, int attempts, const ChunkSource& source,
                      QString* error)
{
    // No match and an unreadable source both come back as ""; only the text in `error` can tell
    // them apart.
    return MatchingCopy(pathOf, attempts, source, error).value_or(QString());
}

QString PlaceCacheCopy(const std::function<QString(int)>& pathOf, int attempts, const ChunkSource& source,
                       QString* error)
{
    // All names are searched before anything is written. Otherwise a free early name would receive
    // a second copy while a matching one stands under a later name.
    const std::optional<QString> found = MatchingCopy(pathOf, attempts, source, error);
    // Stops for an unreadable source, giving "", as well as for a match, giving its path. Only a
    // search that read the source and found nothing goes on to write.
    if (!found || !found->isEmpty())
        return found.value_or(QString());
    QString last;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const QString path = pathOf(attempt);
        // Names in use are passed over, as the search above has just found other content there.
        if (path.isEmpty() || EntryExists(path))
            continue;
        last = path;
        switch (CreateCacheFile(path, source, error)) {
        case NewCacheFile::Written:
        case NewCacheFile::AlreadyThere: return path;
        case NewCacheFile::HeldByOther: break;  // taken meanwhile: the next name
        case NewCacheFile::Failed: return {};
        }
    }
    // Reached when no name could be used. `last` is the last name tried and lost to someone else;
    // if none was free to try, the message gives the first name.
    if (error)
        *error = QStringLiteral("已有同名的其他文件：") + (last.isEmpty() ? pathOf(0) : last);
    return {};
}

namespace {

// Runs `use` over the stored value as a chunk source; false when there is no value.
bool WithStoredSource(DbKind kind, const QString& table, const QString& column, qint64 id,
                      const std::function<void(const ChunkSource&)>& use, int busyMs = -1)
{
    const std::optional<StoredBlob> blob =
        StoredBlob::Open(kind, table, column, id, busyMs < 0 ? CurrentDbBusyTimeouts().atWorkMs : busyMs);
    if (!blob || blob->size() == 0)
        return false;
    // The blob is open only during this call, so `use` must not keep the source for later.
    use(BlobSource(*blob));
    return true;
}

}  // namespace

StoredCache PlaceStoredCacheCopy(const std::function<QString(int)>& pathOf, int attempts, DbKind kind,
                                 const QString& table, const QString& column, qint64 id, QString* path,
                                 QString* error, int busyMs)
{
    // Stays empty when no copy could be placed, so it supplies both the path handed back and the
    // choice between Ready and Failed.
    QString placed;
    if (!WithStoredSource(
            kind, table, column, id,
            [&](const ChunkSource& source) { placed = PlaceCacheCopy(pathOf, attempts, source, error); }, busyMs)) {
        if (path)
            path->clear();
        return StoredCache::Empty;
    }
    if (path)
        *path = placed;
    return placed.isEmpty() ? StoredCache::Failed : StoredCache::Ready;
}

QString FindStoredCacheCopy(const std::function<QString(int)>& pathOf, int attempts, DbKind kind,
                            const QString& table, const QString& column, qint64 id)
{
    QString found;
    // No error text is collected: a missing value, no matching copy and a failed read all give "".
    WithStoredSource(kind, table, column, id,
                     [&](const ChunkSource& source) { found = FindCacheCopy(pathOf, attempts, source, nullptr); });
    return found;
}

bool DeleteCacheFile(const QString& path)
{
    // An empty path or a missing file counts as done, so deleting twice succeeds; false means the
    // removal itself failed.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return true;
    return QFile::remove(path);
}
