#include "chat/send_plan.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include "app/messages.h"
#include "app/wait_aside.h"
#include "browse/entry_keys.h"
#include "chat/cache_files.h"
#include "chat/entry_sender.h"
#include "chat/send_text.h"
#include "chat/shell_open.h"
#include "data/database.h"
#include "data/own_connection.h"

namespace {

// The row of `type` a company affair or courier link names: a list's "C" or "E" key (letter, flag
// digit, id) or a tree's "T" node of item kind 3 or 4.
std::optional<qint64> TypeRowOf(UseCounter counter, const QString& key)
{
    const QChar kind = key.isEmpty() ? QChar() : key.at(0);
    if (counter != UseCounter::Tree)
        return KeyKindIn(kind, "CE") ? KeyId(key, 2) : std::nullopt;
    if (const std::optional<NodeKey> node = ParseNodeKey(key);
        node && node->prefix == QLatin1Char('T') && (node->itemKind == 3 || node->itemKind == 4))
        return node->id;
    return std::nullopt;
}

// The one row a send reads of its entry: by id, with the columns its send needs.
struct EntryRead {
    DbKind db = DbKind::Shared;
    QString sql;
    qint64 id = 0;
    // A paste's read that fails says first that nothing was sent (kSendUnreachableMessage).
    bool forPaste = false;
};

EntryRead Read(DbKind db, const char* sql, qint64 id, bool forPaste)
{
    return EntryRead{db, QLatin1String(sql), id, forPaste};
}

// The text of an entry: its title and description. A tree's "K" and "C" nodes are knowledge
// items; in the lists "C" and "E" are company affairs and courier links.
std::optional<EntryRead> TextRowOf(UseCounter counter, const QString& key, bool forPaste)
{
    const QChar kind = key.isEmpty() ? QChar() : key.at(0);
    if (const std::optional<qint64> id = TypeRowOf(counter, key); id && counter != UseCounter::Tree)
        return Read(DbKind::Shared, "select name,description from type where id=?", *id, forPaste);
    const std::optional<qint64> id = KeyId(key);
    if (!id)
        return std::nullopt;
    if (counter == UseCounter::Tree ? KeyKindIn(kind, "KC") : kind == QLatin1Char('W'))
        return Read(DbKind::Shared, "select name,description from knowledge where id=?", *id, forPaste);
    if (kind == QLatin1Char('S'))
        return Read(DbKind::Shared, "select name from simple where id=?", *id, forPaste);
    if (kind == QLatin1Char('P'))
        return Read(DbKind::Personal, "select name,description from personal where id=?", *id, forPaste);
    return std::nullopt;
}

// What a pick reads of its entry; nothing for a key that names no row of a file.
std::optional<EntryRead> EntryReadOf(const PickPlan& plan, const QString& key)
{
    const std::optional<qint64> id = KeyId(key);
    switch (plan.action) {
    case SendAction::None: return std::nullopt;
    case SendAction::Text: return TextRowOf(plan.counter, key, true);
    case SendAction::View:
        // A view of an entry deleted meanwhile would open empty: the entry it shows, or the
        // company affair or courier link of a tree's "T" node.
        if (std::optional<EntryRead> entry = TextRowOf(plan.counter, key, false))
            return entry;
        if (const std::optional<qint64> row = TypeRowOf(plan.counter, key))
            return Read(DbKind::Shared, "select name,description from type where id=?", *row, false);
        return std::nullopt;
    case SendAction::WebAddress:
        // The address as the file holds it now: a teammate may have changed it since the row or
        // node was shown.
        if (const std::optional<qint64> row = TypeRowOf(plan.counter, key))
            return Read(DbKind::Shared, "select url from type where id=?", *row, false);
        return std::nullopt;
    case SendAction::Launch:
    case SendAction::ToolFile:
        if (!id || !key.startsWith(QLatin1Char('L')))
            return std::nullopt;
        return Read(DbKind::Personal, "select id from tools where id=?", *id, false);
    case SendAction::Picture:
        if (!id)
            return std::nullopt;
        if (key.startsWith(QLatin1Char('P')))
            return Read(DbKind::Personal, "select extname from personal where id=?", *id, true);
        return Read(DbKind::Shared, "select extname from knowledge where id=?", *id, true);
    case SendAction::StoredFile:
        // Name and extension as the file holds them now: a teammate may have renamed it since.
        if (!id)
            return std::nullopt;
        return Read(DbKind::Shared, "select name, extname from file where id=?", *id, true);
    }
    return std::nullopt;
}

// A stored value into its cache file for a send: at once while no other connection holds the file,
// otherwise aside, waiting for the lock up to the send's wait while the window answers (busy
// cursor). `place` is told how long its read may wait; it touches no Qt SQL connection.
StoredCache CacheForSend(const std::function<StoredCache(int busyMs)>& place)
{
    try {
        return place(0);
    } catch (const DbError& e) {
        if ((e.number() & 0xff) != kDbErrorBusy)
            throw;
    }
    return WaitAside([&] { return place(SendReadWaitMs()); }, AsideWait().Telling(ShowSendWaiting));
}

QString Unreachable(const DbError& e)
{
    return kSendUnreachableMessage + QStringLiteral("\r\n") + e.message();
}

// A plan that stops with a message: nothing pasted, opened or counted.
SendPlan Stopped(SendPlan send, const QString& message)
{
    send.step = SendStep::Nothing;
    send.message = message;
    send.counts = false;
    return send;
}

// The picture of an item (its row read: `extname`) from its cache file: as a picture, or as a file
// copy for "png".
SendPlan PictureSend(SendPlan send, const QString& key, qint64 id, const QString& extname)
{
    const bool personal = key.startsWith(QLatin1Char('P'));
    const DbKind db = personal ? DbKind::Personal : DbKind::Shared;
    const QString table = personal ? QStringLiteral("personal") : QStringLiteral("knowledge");
    const QString path = PictureCachePath(personal, id, extname);
    QString error;
    StoredCache cached = StoredCache::Empty;
    try {
        // The picture itself goes from the database into its cache file chunk by chunk.
        cached = CacheForSend([&](int busyMs) {
            return EnsureStoredCacheFile(path, db, table, QStringLiteral("pic"), id, &error, busyMs);
        });
    } catch (const DbError& e) {
        return Stopped(send, Unreachable(e));
    }
    if (cached == StoredCache::Empty)
        return Stopped(send, QString());
    if (cached == StoredCache::Failed)
        return Stopped(send, FormatErrorMessage(75, error));
    if (PictureFileContent(path, extname, false, send.content) != CopyOutcome::Ready)
        return Stopped(send, extname == QLatin1String("png") ? QString() : kPictureUnreadableMessage);
    send.step = SendStep::Paste;
    send.counts = true;
    return send;
}

// A stored document (its row read: `name`, `extname`) as a file copy, under its own name from a
// folder of its own (StoredFileSendPath): replaced there when it changed.
SendPlan StoredFileSend(SendPlan send, const PickPlan& plan, qint64 id, const QString& name, const QString& extname)
{
    const QString path = StoredFileSendPath(name.trimmed(), extname.trimmed(), id);
    QString error;
    StoredCache cached = StoredCache::Empty;
    try {
        // The document itself goes from the database into its cache file chunk by chunk.
        cached = CacheForSend([&](int busyMs) {
            return EnsureStoredCacheFile(path, DbKind::Shared, QStringLiteral("file"), QStringLiteral("file"), id,
                                         &error, busyMs);
        });
    } catch (const DbError& e) {
        return Stopped(send, Unreachable(e));
    }
    if (cached == StoredCache::Empty) {
        send = Stopped(send, kEmptyDocumentMessage);
        send.counts = plan.countWhenEmpty;
        return send;
    }
    if (cached == StoredCache::Failed)
        return Stopped(send, FormatErrorMessage(75, error));
    const QFileInfo file(path);
    const QString copied = FileCopyPath(file.absolutePath(), file.fileName());
    if (copied.isEmpty())
        return Stopped(send, kPathNotFoundMessage);
    send.content = ClipboardContent::Files({copied});
    send.step = SendStep::Paste;
    send.counts = true;
    return send;
}

}  // namespace

void ShowSendWaiting(bool on)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (on)
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

QString FileCopyPath(const QString& folder, const QString& name)
{
    const QString f = folder.trimmed();
    const QString n = name.trimmed();
    if (f.isEmpty() || n.isEmpty())
        return QString();
    const QFileInfo info(QDir(f), n);
    return info.exists() ? info.absoluteFilePath() : QString();
}

QString FileCopyPath(const QString& path)
{
    const QString p = path.trimmed();
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : p.left(slash + 1);
    const QString name = slash < 0 ? p : p.mid(slash + 1);
    return FileCopyPath(folder.isEmpty() ? QStringLiteral(".") : folder, name);
}

SendPlan ReadSendPlan(const PickPlan& plan, const PickFields& fields, const Settings& settings)
{
    const QString key = fields.key.trimmed();
    SendPlan send;
    // The counter's row and file, as the entry is read.
    send.counter = CounterFor(plan.counter, key);
    if (send.counter)
        send.counterFile = DbPath(send.counter->db);

    // The entry's row, read once: gone, or what the send needs of it.
    std::optional<QStringList> row;
    const std::optional<EntryRead> entry = EntryReadOf(plan, key);
    if (entry) {
        try {
            row = ReadRowAside(entry->db, entry->sql, entry->id, SendReadWaitMs(), ShowSendWaiting);
        } catch (const DbError& e) {
            return Stopped(send, entry->forPaste ? Unreachable(e) : e.message());
        }
        if (!row) {
            send.gone = true;
            return Stopped(send, kEntryGoneMessage);
        }
    }

    send.counts = true;
    switch (plan.action) {
    case SendAction::None: break;
    case SendAction::View: send.step = SendStep::OpenView; break;
    case SendAction::WebAddress:
        send.step = SendStep::OpenAddress;
        send.target = row ? row->value(0) : fields.webAddress;
        break;
    case SendAction::Launch:
        send.step = SendStep::Launch;
        send.target = fields.description;
        break;
    case SendAction::Text:
        send.step = SendStep::Paste;
        send.content = ClipboardContent::Text(ComposeSendText(settings, key.isEmpty() ? QChar() : key.at(0),
                                                              row ? row->value(0) : fields.title,
                                                              row ? row->value(1) : fields.description));
        break;
    case SendAction::Picture:
        if (!row)  // a key that names no item
            return Stopped(send, QString());
        return PictureSend(send, key, entry->id, row->value(0));
    case SendAction::StoredFile:
        if (!row) {  // a key that names no document
            send = Stopped(send, kEmptyDocumentMessage);
            send.counts = plan.countWhenEmpty;
            return send;
        }
        return StoredFileSend(send, plan, entry->id, row->value(0), row->value(1));
    case SendAction::ToolFile: {
        // The tool's file as a file copy; a missing one is told, and still counts the pick.
        const QString copied = FileCopyPath(fields.description);
        if (copied.isEmpty()) {
            send.message = kPathNotFoundMessage;
            break;
        }
        send.content = ClipboardContent::Files({copied});
        send.step = SendStep::Paste;
        break;
    }
    }
    return send;
}
