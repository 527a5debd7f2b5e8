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

// Makes sure the cache file at `path` holds exactly `bytes`: an existing file with those bytes is
// used as it is; otherwise the folder is made when missing and the file written through a
// temporary file renamed into place. False with *error set when the path is refused or the
// write fails (the old file then stays as it was).
bool EnsureCacheFile(const QString& path, const QByteArray& bytes, QString* error);

// Deletes the cache file of a row (the roads that delete a row or change its picture or document
// call it). A missing file is no error. False when a file there could not be removed.
bool DeleteCacheFile(const QString& path);
