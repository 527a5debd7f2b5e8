/*
 * Defines the two picture stores, makes a row's stored picture ready to show, and tracks what the
 * next save does to that picture. CacheStoredPicture turns a row into a cached path or raw bytes,
 * and PendingPicture::Loaded takes such a path as its starting state. Choose and Clear then change
 * only the object in memory, and the query methods derive their answers from that pending state.
 * Nothing here writes a row.
 */
#include "chat/picture_store.h"

#include "app/chosen_file_rules.h"
#include "app/globals.h"
#include "app/numbered_error.h"

QString PictureStore::TooBigMessage() const
{
    // The leading :: reaches the free function; without it the name would mean this member, which
    // takes no arguments. limitMb must be set, since calling an empty std::function throws.
    return ::TooBigMessage(tooBigText, limitMb());
}

QString PictureStore::RefusalMessage(PictureRefusal refusal) const
{
    switch (refusal) {
    case PictureRefusal::TooBig: return TooBigMessage();
    case PictureRefusal::NotPicture: return kChosenPictureUnreadableMessage;
    case PictureRefusal::None: break;
    }
    return {};
}

std::optional<QString> PictureStore::ChosenExtension(const QString& path) const
{
    const FileNameParts parts = SplitFileName(path);
    return extension == Extension::SecondPiece ? parts.second : parts.last;
}

namespace {
PictureStore PictureStoreOf(DbKind db, const QString& table, CacheFolder folder, PictureStore::Extension extension)
{
    PictureStore s;
    s.db = db;
    s.table = table;
    s.pictureColumn = QStringLiteral("pic");
    s.extensionColumn = QStringLiteral("extname");
    s.folder = folder;
    // The global is read at each call, not copied here, so a store built earlier still follows a
    // later change of the limit.
    s.limitMb = [] { return int(g_MaxPicMB); };
    s.tooBigText = kPictureTooBigText;
    s.extension = extension;
    return s;
}
}  // namespace

PictureStore KnowledgePictureStore()
{
    return PictureStoreOf(DbKind::Shared, QStringLiteral("knowledge"), CacheFolder::Pictures,
                          PictureStore::Extension::SecondPiece);
}

PictureStore PersonalPictureStore()
{
    return PictureStoreOf(DbKind::Personal, QStringLiteral("personal"), CacheFolder::PersonalPictures,
                          PictureStore::Extension::AfterLastDot);
}

QString StoredPictureCachePath(const PictureStore& store, qint64 id, const QString& extname)
{
    const QString ext = extname.trimmed();
    // Trimming comes first, so the text checked is the text that enters the file name.
    if (!IsPlainExtension(ext))
        return {};
    return CachePath(store.folder, QString::number(id), ext);
}

StoredPicture CacheStoredPicture(const PictureStore& store, qint64 id, bool hasPicture, const QString& extname)
{
    StoredPicture stored;
    if (!hasPicture)
        return stored;
    const QString path = StoredPictureCachePath(store, id, extname);
    if (path.isEmpty()) {
        // No file name: the picture is shown from memory.
        const std::optional<QByteArray> bytes = store.db == DbKind::Shared ? GetPictureShared(store.table, id)
                                                                           : GetPicturePersonal(store.table, id);
        // Without a value both fields stay empty, and hasPicture() is then false.
        if (bytes)
            stored.bytes = *bytes;
        return stored;
    }
    // The cached copy is used only when it holds the stored bytes (a file of the same length left
    // by an older picture is rewritten); the picture is streamed, never whole in memory.
    QString error;
    // The path is handed out only after Ready: Empty returns before it is set, and Failed throws
    // with the text the call left in `error`.
    switch (EnsureStoredCacheFile(path, store.db, store.table, store.pictureColumn, id, &error)) {
    case StoredCache::Empty: return stored;
    case StoredCache::Failed: throw NumberedError(kPictureCacheWriteError, error);
    case StoredCache::Ready: break;
    }
    stored.cachedPath = path;
    return stored;
}

PendingPicture PendingPicture::Loaded(qint64 id, bool hasStored, const QString& extname, const QString& cachedPath)
{
    PendingPicture p;
    p.m_id = id;
    p.m_hasStored = hasStored;
    // Without a stored picture both texts are dropped, whatever the caller passed, so neither can
    // name a copy the row does not have.
    p.m_extname = hasStored ? extname : QString();
    p.m_cachedPath = hasStored ? cachedPath : QString();
    return p;
}

void PendingPicture::Choose(const QString& path)
{
    // Returning before any change keeps an earlier choice, or an earlier Clear, in force.
    if (path.trimmed().isEmpty())
        return;
    m_pending = Pending::Replace;
    m_chosenPath = path.trimmed();
}

void PendingPicture::Clear()
{
    m_pending = Pending::Remove;
    // Keeps m_chosenPath filled only under Replace. The loaded extname and cached path stay, as
    // viewTarget still uses the path.
    m_chosenPath.clear();
}

QString PendingPicture::shownPath() const
{
    switch (m_pending) {
    case Pending::Replace: return m_chosenPath;
    case Pending::Keep: return m_cachedPath;
    case Pending::Remove: break;
    }
    return {};
}

bool PendingPicture::hasPictureAfterSave() const
{
    switch (m_pending) {
    case Pending::Replace: return true;
    case Pending::Keep: return m_hasStored;
    case Pending::Remove: break;
    }
    return false;
}

bool PendingPicture::writesPicture() const
{
    // A new row has nothing to remove, so Clear makes no write there; a loaded row is written on
    // Remove even when m_hasStored is false.
    if (isNewItem())
        return m_pending == Pending::Replace;
    return m_pending != Pending::Keep;
}

QString PendingPicture::viewTarget() const
{
    if (m_pending == Pending::Replace)
        return m_chosenPath;
    return m_cachedPath;
}
