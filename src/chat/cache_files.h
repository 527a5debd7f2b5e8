#pragma once
// The cache folders under the program folder: "pic" (pictures of knowledge items), "ppic"
// (pictures of private items) and "file" (stored documents). A send writes an entry's bytes into
// its cache file and puts that file, or the picture loaded from it, on the clipboard.
//
// Names come from database rows (an extension, a document's title), so every cache path is made
// by CachePath: one file name directly in its folder, with "/" and NUL replaced by "_", and the
// names "." and ".." (and an empty name) refused. Every other character is kept, as the user
// sees the name in the windows.
#include <QByteArray>
#include <QString>
#include <functional>

#include "data/database.h"

class StoredBlob;

enum class CacheFolder {
    Pictures,          // pic: knowledge items, "<id>.<extname>"
    PersonalPictures,  // ppic: private items, "<id>.<extname>"
    Files,             // file: stored documents, "<stem>.<extension>"
};

// "pic", "ppic" or "file".
QString CacheFolderName(CacheFolder folder);
// The folder's full path (program folder + "/" + name), without a final "/".
QString CacheFolderPath(CacheFolder folder);

// The part of a document's title before its first "." (the whole title when it has none).
QString FileStem(const QString& title);

// The name of a cache file: stem, "." and extension; with an empty extension the stem alone.
// "/" and NUL replaced by "_". Empty (refused) when the result is "", "." or "..".
QString CacheFileName(const QString& stem, const QString& extension);

// The full path of a cache file, "" when the name is refused.
QString CachePath(CacheFolder folder, const QString& stem, const QString& extension);
// The cache path of an item's picture: the id as stem and its extname.
QString PictureCachePath(bool personal, qint64 id, const QString& extname);
// The cache path of a stored document: the stem of its title and its extension ("无", the word
// the file windows show for none, counts as empty).
QString StoredFileCachePath(const QString& title, const QString& extension);

// The cache path a send of stored document `id` pastes: the document's own name (as
// StoredFileCachePath makes it) in a folder of its own, named by the id, in "file". The chat
// window always receives the document under its own name, whatever another document of that name,
// or "导出所有文件", left in "file"; a changed document's file is replaced there in place
// (EnsureCacheFile). "" when the name is refused.
QString StoredFileSendPath(const QString& title, const QString& extension, qint64 id);

// Documents of different titles share a name in the folder ("report.docx" and "report" with the
// extension docx), and the folder also holds what "导出所有文件" wrote: a copy of document `id`
// never takes a name that holds other bytes. Its names, in the order they are tried: attempt 0
// the document's own name (StoredFileCachePath), attempt 1 the stem followed by "(" id ")", then
// "(" id "-" attempt ")" ("report(7).docx", "report(7-2).docx"), by the same safe-name rules.
constexpr int kStoredFileCopyAttempts = 100;
QString StoredFileCopyCandidate(const QString& title, const QString& extension, qint64 id, int attempt);

// When a cache file is reused: only when it holds exactly the row's bytes now. The file is
// compared with the stored value chunk by chunk (kCacheChunkBytes at a time, never the whole value
// in memory); the value is read once, and the file once, and nothing else is kept beside the file.
// A file of another length, or of the same length with other bytes (one left by another
// workstation, or by an older copy of the database), is rewritten: the part that matched is copied
// from the old file, the rest written from the value as it is read, into a temporary file renamed
// into place, so the value is still read only once and a failed write leaves the old file as it
// was. The cost of a send that reuses its file is one read of the value and of the file (a few
// milliseconds at the program's own limits of 5 and 20 MB); a first send, or one after a change,
// reads the value once and writes it once, and never reads the written file back.
constexpr qint64 kCacheChunkBytes = qint64(1) << 20;

// Bytes read chunk by chunk: a stored value (StoredBlob) or bytes in memory.
struct ChunkSource {
    qint64 size = 0;
    // Reads n bytes (at most kCacheChunkBytes) at offset into `into`; false with *error set.
    std::function<bool(qint64 offset, char* into, qint64 n, QString* error)> read;
};
ChunkSource BytesSource(const QByteArray& bytes);  // the bytes must outlive the source
ChunkSource BlobSource(const StoredBlob& blob);     // the value must outlive the source

// Makes sure the cache file at `path` holds exactly the source's bytes, by the rule above; the
// folder is made when missing. False with *error set when the path is refused, a link or anything
// but a regular file stands at the name (never followed, never replaced), the source cannot be
// read or the write fails (the old file then stays as it was).
bool EnsureCacheFile(const QString& path, const ChunkSource& source, QString* error);
bool EnsureCacheFile(const QString& path, const QByteArray& bytes, QString* error);

enum class StoredCache {
    Ready,   // the file holds the value
    Empty,   // the row is gone or the value is Null or empty: nothing written
    Failed,  // the file could not be written (*error says why)
};
// The value of `column` in the row of `table` with this id, read with SQLite's incremental blob
// I/O on a read-only connection of its own (data/own_connection.h), waiting for a lock busyMs (a
// negative wait: as long as an operation of the running program does, DbBusyTimeouts::atWorkMs),
// into its cache file at `path` by EnsureCacheFile. Throws DbError when the database cannot be
// read. Touches no Qt SQL connection: it may run on any thread.
StoredCache EnsureStoredCacheFile(const QString& path, DbKind kind, const QString& table, const QString& column,
                                  qint64 id, QString* error, int busyMs = -1);

// What CreateCacheFile found or did.
enum class NewCacheFile {
    Written,      // the file did not exist and now holds the source's bytes
    AlreadyThere, // a regular file there holds exactly the source's bytes: left as it is
    HeldByOther,  // something else stands at the name (other bytes, a link, a folder): untouched
    Failed,       // the name is refused, the source cannot be read or the write failed (*error)
};
// Writes the source's bytes as a new file at `path` and never replaces anything that stands there
// (the export of the stored documents): the bytes go into a temporary file of the folder, created
// exclusively, which is then moved to the name only while no entry has it (the move refuses to
// replace, so a file another program creates meanwhile is kept too). A link at the name is never
// followed. The folder is made when missing. An empty path is reported (Failed), never written.
NewCacheFile CreateCacheFile(const QString& path, const ChunkSource& source, QString* error);

// A copy that never replaces anything, under the first fitting name of a row of names
// (pathOf(0) .. pathOf(attempts - 1); an empty path is passed over): a regular file that holds
// exactly the source's bytes is reused wherever it stands in the row; otherwise the bytes are
// written under the first free name (CreateCacheFile). A name held by other content is passed
// over and left as it is. Returns the path; "" with *error set when the source cannot be read, a
// write fails or every name is held by other content.
QString PlaceCacheCopy(const std::function<QString(int)>& pathOf, int attempts, const ChunkSource& source,
                       QString* error);
// The first of those names that holds exactly the source's bytes; "" when none does.
QString FindCacheCopy(const std::function<QString(int)>& pathOf, int attempts, const ChunkSource& source,
                      QString* error);

// PlaceCacheCopy and FindCacheCopy over the value of `column` in the row of `table` with this id,
// read as EnsureStoredCacheFile reads it. Empty: the row is gone or its value is Null or empty
// (nothing written, *path cleared). Throws DbError when the database cannot be read.
StoredCache PlaceStoredCacheCopy(const std::function<QString(int)>& pathOf, int attempts, DbKind kind,
                                 const QString& table, const QString& column, qint64 id, QString* path,
                                 QString* error, int busyMs = -1);
QString FindStoredCacheCopy(const std::function<QString(int)>& pathOf, int attempts, DbKind kind,
                            const QString& table, const QString& column, qint64 id);

// Deletes the cache file of a row (the roads that delete a row or change its picture or document
// call it). A missing file is no error. False when a file there could not be removed.
bool DeleteCacheFile(const QString& path);
