#pragma once
// Where the pictures of one kind of row live, and the picture state of one row while a window
// is open. A store names the database, the table and its picture and extension columns, the
// cache folder of the copies ("pic" for knowledge items, "ppic" for private items), the size
// limit and the text of its refusal, and how a chosen file's extension is taken. The windows'
// picture area (ui/common/picture_area.h) works over a store; the knowledge and private roads
// write the rows.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "chat/cache_files.h"
#include "data/database.h"

// A chosen file the picture box cannot show.
inline const QString kChosenPictureUnreadableMessage = QStringLiteral("图片无法读取！");

// Why a save refused the chosen picture (nothing was written).
enum class PictureRefusal {
    None,
    TooBig,      // the file grew past the limit since the choice
    NotPicture,  // the file holds no usable picture any more (ChosenPictureUsable)
};

struct PictureStore {
    // The extension of a chosen file: the second dot-separated piece of its name (cat.large.png
    // gives "large"), or the text after its last dot ("png").
    enum class Extension {
        SecondPiece,
        AfterLastDot,
    };

    DbKind db = DbKind::Shared;
    QString table;
    QString pictureColumn;
    QString extensionColumn;
    CacheFolder folder = CacheFolder::Pictures;
    std::function<int()> limitMb;  // read when a picture is chosen and when it is stored
    QString tooBigText;            // the refusal before the limit and "M！"
    Extension extension = Extension::SecondPiece;

    // The refusal under the limit as it is now.
    QString TooBigMessage() const;
    // What the window says for a refusal: TooBigMessage, or the chooser's kChosenPictureUnreadableMessage.
    QString RefusalMessage(PictureRefusal refusal) const;
    // The extension of a chosen file by the store's rule; none when the name has no ".".
    std::optional<QString> ChosenExtension(const QString& path) const;
};

// Knowledge items: the shared database, table knowledge, pic and extname, folder "pic",
// g_MaxPicMB, "图片不能大于", the second piece.
PictureStore KnowledgePictureStore();
// Private items: the private database, table personal, pic and extname, folder "ppic",
// g_MaxPicMB, "图片不能大于", the text after the last dot.
PictureStore PersonalPictureStore();

// The cache path of a row's stored picture: "<id>.<trimmed extname>" in the store's folder;
// "" when the extname is not plain (IsPlainExtension) and so may build no file name.
QString StoredPictureCachePath(const PictureStore& store, qint64 id, const QString& extname);

// A stored picture made ready to show: the cached copy's path, or (when the extname may build no
// file name) the bytes themselves.
struct StoredPicture {
    QString cachedPath;  // "" when the picture is shown from memory or there is none
    QByteArray bytes;    // only when cachedPath is "" and the row has a picture
    bool hasPicture() const { return !cachedPath.isEmpty() || !bytes.isEmpty(); }
};

// Error number of a cache copy that cannot be written.
constexpr int kPictureCacheWriteError = 75;

// Makes the stored picture of row `id` ready: without a picture, nothing. With a plain extname
// the cached copy is used when it holds the stored bytes, else the picture is streamed into it
// (EnsureStoredCacheFile: a copy of the same length with other bytes is rewritten, never shown).
// With any other extname the bytes are returned. A picture gone meanwhile gives nothing; a copy
// that cannot be written throws NumberedError kPictureCacheWriteError; DbError from the database.
StoredPicture CacheStoredPicture(const PictureStore& store, qint64 id, bool hasPicture, const QString& extname);

// The picture of the row a window works on: what is stored (loaded with the row) and what the
// next save does with it, in one object rather than loose text fields and a path:
//   shownPath()      the file the box shows (the chosen file, the cached copy, or "")
//   writesPicture()  the update writes the picture and its extension
//   storedExtname()  the extension loaded with the row: names the cached copy deleted after an update
//   cachedPath()     the cached copy of the stored picture ("" when none)
class PendingPicture {
public:
    enum class Pending {
        Keep,     // the stored picture stays as it is (nothing written)
        Replace,  // the chosen file is written at the next save
        Remove,   // the picture is removed at the next save (Null, extension "")
    };

    // A new row (a New window): nothing stored; a chosen file is written with the insert.
    PendingPicture() = default;
    // A loaded row: its id, whether a picture is stored, the extname as loaded ("" without one)
    // and the path of its cached copy ("" when there is none, also when the picture is shown from
    // memory because its extname is not plain).
    static PendingPicture Loaded(qint64 id, bool hasStored, const QString& extname, const QString& cachedPath);

    qint64 itemId() const { return m_id; }  // 0 for a new row
    bool isNewItem() const { return m_id == 0; }
    bool hasStored() const { return m_hasStored; }
    const QString& storedExtname() const { return m_extname; }
    const QString& cachedPath() const { return m_cachedPath; }
    Pending pending() const { return m_pending; }
    // The chosen file (Replace only; "" otherwise).
    const QString& chosenPath() const { return m_chosenPath; }

    // The user accepted a file (its size passed the limit): it replaces whatever is there. A blank
    // path (a cancelled dialog) changes nothing.
    void Choose(const QString& path);
    // "清除": the picture goes at the next save, also when there was none.
    void Clear();

    // The file the picture box shows: the chosen file; with Keep, the cached copy; else "".
    QString shownPath() const;
    // Whether the row has a picture once saved (the icons of the views).
    bool hasPictureAfterSave() const;
    // Whether the save writes the picture: an existing row only after a choice or "清除"; a new
    // row when a file was chosen.
    bool writesPicture() const;
    // What "查看" opens: the chosen file, else the cached copy of the stored picture (also after
    // "清除"), else "" (nothing opens).
    QString viewTarget() const;

private:
    qint64 m_id = 0;
    bool m_hasStored = false;
    QString m_extname;
    QString m_cachedPath;
    Pending m_pending = Pending::Keep;
    QString m_chosenPath;
};
