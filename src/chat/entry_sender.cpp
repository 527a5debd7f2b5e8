#include "chat/entry_sender.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSqlRecord>

#include "app/messages.h"
#include "app/services.h"
#include "chat/cache_files.h"
#include "chat/paste_sequence.h"
#include "chat/send_picks.h"
#include "chat/send_text.h"
#include "chat/shell_open.h"
#include "data/database.h"
#include "data/own_connection.h"
#include "platform/desktop.h"

namespace {

// The bare id of a key ("W12" -> 12); nullopt when the rest is not a whole number.
std::optional<qint64> IdOf(const QString& key)
{
    const QString rest = key.mid(1);
    bool digits = !rest.isEmpty();
    for (QChar c : rest)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    bool ok = false;
    const qint64 id = rest.toLongLong(&ok);
    if (!digits || !ok)
        return std::nullopt;
    return id;
}

// Hands the plan's counter to the paste queue's writer: the statement runs on a connection of its
// own on the writer's thread, so that neither the paste nor the window waits for it (an update
// rewrites the whole row, stored picture or document included: seconds for a large one) or for a
// lock another workstation holds; it waits for such a lock as long as the start-up does, as no
// one waits for it. It holds values only: the sender, its message boxes and the caller's callback
// may all be gone when it runs, so a failure goes to the program's message seam. It writes only
// into the database the pick was read from (`path`): when another database folder was chosen
// meanwhile, or the file is gone, the row id means nothing there, and nothing is written or shown.
void PostCounter(PasteQueue& paste, UseCounter counter, const QString& key, DbKind db, const QString& path)
{
    if (DbPath(db) != path || !QFileInfo::exists(path))
        return;
    std::optional<OwnConnectionStatement> statement;
    try {
        statement = CounterStatement(counter, key);
    } catch (const DbError& e) {
        ShowProgramMessage(e.message());
        return;
    }
    if (!statement)
        return;
    const int busyMs = CurrentDbBusyTimeouts().atStartMs;
    paste.writer().Post([statement = *statement, busyMs]() -> BackgroundWriter::Reply {
        std::optional<DbError> error = RunOnOwnConnection(statement, busyMs);
        if (!error)
            return {};
        return [error = *error] { ShowProgramMessage(error.message()); };
    });
}

// Raises the plan's counter now (in the background, see PostCounter).
void RaiseCounter(PasteQueue& paste, UseCounter counter, const QString& key)
{
    if (const std::optional<CounterTarget> target = CounterFor(counter, key))
        PostCounter(paste, counter, key, target->db, DbPath(target->db));
}

// Raises the plan's counter once the chat window has read the clipboard: delayMs later, or at
// once when the program quits before then (the paste queue keeps the pending work and then waits
// for its writer).
void RaiseCounterLater(PasteQueue& paste, UseCounter counter, const QString& key, int delayMs)
{
    const std::optional<CounterTarget> target = CounterFor(counter, key);
    if (!target)
        return;
    const DbKind db = target->db;
    const QString path = DbPath(db);
    PasteQueue* queue = &paste;  // a service: the pending work dies with it
    paste.RunAfterPaste(delayMs, [queue, counter, key, db, path] { PostCounter(*queue, counter, key, db, path); });
}

}  // namespace

void EntrySender::Error(int number, const QString& description)
{
    m_messages.Message(FormatErrorMessage(number, description));
}

void EntrySender::Paste(int waitMs, std::function<void()> after)
{
    m_paste.PasteToTarget(waitMs, [after = std::move(after)](PasteOutcome) {
        if (after)
            after();
    });
}

void EntrySender::Run(const PickPlan& plan, const PickFields& fields, std::function<void()> done)
{
    const QString key = fields.key.trimmed();
    const UseCounter counter = plan.counter;
    PasteQueue* paste = &m_paste;  // a service: it outlives the paste it runs
    // Without a paste the counter is raised at once; after a paste it waits (RaiseCounterLater).
    // Either way it is written in the background. The paste's callback outlives this sender (the
    // bar uses a temporary one): it holds values and the paste queue only.
    auto finish = [paste, counter, key, done](bool count) {
        if (count)
            RaiseCounter(*paste, counter, key);
        if (done)
            done();
    };
    auto afterPaste = [paste, counter, key, done] {
        RaiseCounterLater(*paste, counter, key, paste->timings().counterDelayMs);
        if (done)
            done();
    };
    auto pasteThenCount = [&] { Paste(plan.waitMs, afterPaste); };

    switch (plan.action) {
    case SendAction::None: finish(true); return;
    case SendAction::View:
        if (m_views)
            m_views->OpenView(plan.view);
        finish(true);
        return;
    case SendAction::WebAddress:
        OpenWebAddress(m_desktop, m_messages, fields.webAddress);
        finish(true);
        return;
    case SendAction::Launch:
        LaunchTool(m_desktop, m_messages, fields.description);
        finish(true);
        return;
    case SendAction::Text:
        m_desktop.SetClipboardText(
            ComposeSendText(key.isEmpty() ? QChar() : key.at(0), fields.title, fields.description));
        pasteThenCount();
        return;
    case SendAction::Picture: {
        const CopyOutcome out = PutPicture(key, false);
        if (out == CopyOutcome::Ready)
            pasteThenCount();
        else
            finish(false);
        return;
    }
    case SendAction::StoredFile: {
        const std::optional<qint64> id = IdOf(key);
        const CopyOutcome out =
            id ? PutStoredFile(*id, fields.title, fields.description.trimmed(), false) : CopyOutcome::Empty;
        if (out == CopyOutcome::Ready) {
            pasteThenCount();
        } else {
            if (out == CopyOutcome::Empty)
                m_messages.Message(kEmptyDocumentMessage);
            finish(out == CopyOutcome::Empty && plan.countWhenEmpty);
        }
        return;
    }
    case SendAction::ToolFile: {
        const CopyOutcome out = CopyFileViaShell(fields.description, true, plan.waitMs, afterPaste);
        if (out != CopyOutcome::Ready)
            finish(true);  // a missing tool file still counts the pick
        return;
    }
    }
}

void EntrySender::SendHotKey(int index, std::function<void()> done)
{
    QString text;
    try {
        text = HotKeyText(index);
    } catch (const DbError& e) {
        m_messages.Message(e.message());
        text.clear();
    }
    if (text.isEmpty()) {
        if (done)
            done();
        return;
    }
    m_desktop.SetClipboardText(text);
    m_paste.PressPasteKeys([done = std::move(done)](PasteOutcome) {
        if (done)
            done();
    });
}

CopyOutcome EntrySender::PutPicture(const QString& key, bool asFile)
{
    const bool personal = key.startsWith(QLatin1Char('P'));
    const std::optional<qint64> id = IdOf(key);
    if (!id)
        return CopyOutcome::Empty;
    const DbKind db = personal ? DbKind::Personal : DbKind::Shared;
    const QString table = personal ? QStringLiteral("personal") : QStringLiteral("knowledge");
    QString ext;
    QString path;
    QString error;
    StoredCache cached = StoredCache::Empty;
    try {
        // The picture itself goes from the database into its cache file chunk by chunk.
        const QList<QSqlRecord> rows = QueryRows(db, QStringLiteral("select extname from ") + table +
                                                         QStringLiteral(" where id=?"), {*id});
        if (rows.isEmpty())
            return CopyOutcome::Empty;
        ext = rows.first().value(0).toString();
        path = PictureCachePath(personal, *id, ext);
        cached = EnsureStoredCacheFile(path, db, table, QStringLiteral("pic"), *id, &error);
    } catch (const DbError& e) {
        m_messages.Message(e.message());
        return CopyOutcome::Failed;
    }
    if (cached == StoredCache::Empty)
        return CopyOutcome::Empty;
    if (cached == StoredCache::Failed) {
        Error(75, error);
        return CopyOutcome::Failed;
    }
    const bool asFileCopy = asFile || ext == QLatin1String("png");
    const CopyOutcome out = PutPictureFile(m_desktop, path, ext, asFile);
    if (out == CopyOutcome::Ready)
        return CopyOutcome::Ready;
    if (!asFileCopy)
        m_messages.Message(kPictureUnreadableMessage);
    return CopyOutcome::Failed;
}

CopyOutcome EntrySender::PutStoredFile(qint64 id, const QString& title, const QString& ext, bool titleFromRow)
{
    QString name = title;
    QString path;
    QString error;
    StoredCache cached = StoredCache::Empty;
    try {
        // The document itself goes from the database into its cache file chunk by chunk.
        const QList<QSqlRecord> rows = QueryRowsShared(QStringLiteral("select name from file where id=?"), {id});
        if (rows.isEmpty())
            return CopyOutcome::Empty;
        if (titleFromRow)
            name = rows.first().value(0).toString();
        path = StoredFileCachePath(titleFromRow ? name : name.trimmed(), ext);
        cached = EnsureStoredCacheFile(path, DbKind::Shared, QStringLiteral("file"), QStringLiteral("file"), id, &error);
    } catch (const DbError& e) {
        m_messages.Message(e.message());
        return CopyOutcome::Failed;
    }
    if (cached == StoredCache::Empty)
        return CopyOutcome::Empty;
    if (cached == StoredCache::Failed) {
        Error(75, error);
        return CopyOutcome::Failed;
    }
    const QFileInfo info(path);
    if (ShellCopyFile(info.absolutePath(), info.fileName()) != CopyOutcome::Ready) {
        m_messages.Message(kPathNotFoundMessage);
        return CopyOutcome::Failed;
    }
    return CopyOutcome::Ready;
}

CopyOutcome PutPictureFile(qv::Desktop& desktop, const QString& path, const QString& extname, bool asFile)
{
    const QFileInfo info(path);
    if (asFile || extname == QLatin1String("png")) {
        if (!info.isFile())
            return CopyOutcome::NotFound;
        desktop.SetClipboardFiles({info.absoluteFilePath()});
        return CopyOutcome::Ready;
    }
    const QImage image(path);
    if (image.isNull())
        return info.isFile() ? CopyOutcome::Failed : CopyOutcome::NotFound;
    desktop.SetClipboardImage(image);
    return CopyOutcome::Ready;
}

CopyOutcome EntrySender::CopyItemPicture(const QString& key, bool asFile)
{
    return PutPicture(key.trimmed(), asFile);
}

CopyOutcome EntrySender::CopyStoredFile(const QString& id, const QString& ext)
{
    const std::optional<qint64> n = IdOf(QLatin1Char('F') + id.trimmed());
    return n ? PutStoredFile(*n, QString(), ext, true) : CopyOutcome::Empty;
}

CopyOutcome EntrySender::CopyListStoredFile(const QString& key, const QString& title, const QString& ext)
{
    const std::optional<qint64> n = IdOf(key.trimmed());
    return n ? PutStoredFile(*n, title, ext.trimmed(), false) : CopyOutcome::Empty;
}

CopyOutcome EntrySender::ShellCopyFile(const QString& folder, const QString& name)
{
    const QString f = folder.trimmed();
    const QString n = name.trimmed();
    if (f.isEmpty() || n.isEmpty())
        return CopyOutcome::NotFound;
    const QFileInfo info(QDir(f), n);
    if (!info.exists())
        return CopyOutcome::NotFound;
    m_desktop.SetClipboardFiles({info.absoluteFilePath()});
    return CopyOutcome::Ready;
}

CopyOutcome EntrySender::CopyFileViaShell(const QString& path, bool paste, int waitMs, std::function<void()> pasted)
{
    const QString p = path.trimmed();
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : p.left(slash + 1);
    const QString name = slash < 0 ? p : p.mid(slash + 1);
    if (ShellCopyFile(folder.isEmpty() ? QStringLiteral(".") : folder, name) != CopyOutcome::Ready) {
        m_messages.Message(kPathNotFoundMessage);
        return CopyOutcome::NotFound;
    }
    if (paste)
        Paste(waitMs, std::move(pasted));
    return CopyOutcome::Ready;
}
