#include "chat/entry_sender.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlRecord>

#include "app/messages.h"
#include "app/picture_budget.h"
#include "browse/entry_keys.h"
#include "browse/main_views.h"
#include "browse/selection.h"
#include "chat/cache_files.h"
#include "chat/paste_sequence.h"
#include "chat/send_picks.h"
#include "chat/send_text.h"
#include "chat/shell_open.h"
#include "data/database.h"
#include "data/own_connection.h"
#include "app/wait_aside.h"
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

bool KindIn(QChar c, const char* set)
{
    for (const char* p = set; *p; ++p)
        if (c == QLatin1Char(*p))
            return true;
    return false;
}

// Where a text send reads its entry: the statement (title, then description) and the row's id. A
// tree's "K" and "C" nodes are knowledge items; in the lists "C" and "E" are company affairs and
// courier links (key: letter, flag digit, id).
struct SentEntrySource {
    DbKind db = DbKind::Shared;
    QString sql;
    qint64 id = 0;
};
std::optional<SentEntrySource> SentEntryOf(UseCounter counter, const QString& key)
{
    const QChar kind = key.isEmpty() ? QChar() : key.at(0);
    const bool knowledge = counter == UseCounter::Tree ? KindIn(kind, "KC") : kind == QLatin1Char('W');
    const bool typeRow = counter != UseCounter::Tree && KindIn(kind, "CE");
    const std::optional<qint64> id = IdOf(typeRow ? key.mid(1) : key);
    if (!id)
        return std::nullopt;
    if (knowledge)
        return SentEntrySource{DbKind::Shared, QStringLiteral("select name,description from knowledge where id=?"), *id};
    if (typeRow)
        return SentEntrySource{DbKind::Shared, QStringLiteral("select name,description from type where id=?"), *id};
    if (kind == QLatin1Char('S'))
        return SentEntrySource{DbKind::Shared, QStringLiteral("select name from simple where id=?"), *id};
    if (kind == QLatin1Char('P'))
        return SentEntrySource{DbKind::Personal, QStringLiteral("select name,description from personal where id=?"),
                               *id};
    return std::nullopt;
}

// The row of `type` a company affair or courier link names: a list's "C" or "E" key (letter, flag
// digit, id) or a tree's "T" node of item kind 3 or 4.
std::optional<qint64> TypeRowOf(UseCounter counter, const QString& key)
{
    const QChar kind = key.isEmpty() ? QChar() : key.at(0);
    if (counter != UseCounter::Tree)
        return KindIn(kind, "CE") ? IdOf(key.mid(1)) : std::nullopt;
    if (const std::optional<NodeKey> node = ParseNodeKey(key);
        node && node->prefix == QLatin1Char('T') && (node->itemKind == 3 || node->itemKind == 4))
        return node->id;
    return std::nullopt;
}

// The busy cursor while a send waits for another workstation's lock.
void ShowSendWaiting(bool on)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (on)
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QGuiApplication::restoreOverrideCursor();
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

// Whether the row with this id is gone from the table of `db` (read as a send reads its entry).
bool RowGone(DbKind db, const QString& table, qint64 id)
{
    return !ReadRowAside(db, QStringLiteral("select id from ") + table + QStringLiteral(" where id=?"), id,
                         SendReadWaitMs(), ShowSendWaiting);
}

// Takes an entry that is gone out of the program's lists and tree, by its key as the pick had it.
void TakeOutOfViews(MainViewSet& views, const QString& key, UseCounter counter)
{
    const QChar kind = key.isEmpty() ? QChar() : key.at(0);
    if (counter == UseCounter::Tree && kind == QLatin1Char('T')) {
        if (const std::optional<NodeKey> node = ParseNodeKey(key); node && (node->itemKind == 3 || node->itemKind == 4))
            RemoveTypeEntry(views, node->itemKind, node->itemKind == 3 ? QLatin1Char('C') : QLatin1Char('E'), node->id);
        return;
    }
    if (counter != UseCounter::Tree && KindIn(kind, "CE")) {
        if (const std::optional<qint64> id = IdOf(key.mid(1)))
            RemoveTypeEntry(views, kind == QLatin1Char('C') ? 3 : 4, kind, *id);
        return;
    }
    const std::optional<qint64> id = IdOf(key);
    if (!id)
        return;
    const QString n = QString::number(*id);
    if (counter == UseCounter::Tree ? KindIn(kind, "KC") : kind == QLatin1Char('W')) {
        RemoveKnowledgeFromMainViews(views, QStringLiteral("1"), n);
        RemoveTreeNodes(views.tree, {QLatin1Char('K') + n});
    } else if (kind == QLatin1Char('S')) {
        RemoveItemFromMainViews(views, QStringLiteral("S"), n, BrowseList::Simple);
    } else if (kind == QLatin1Char('F')) {
        RemoveItemFromMainViews(views, QStringLiteral("F"), n, BrowseList::File);
    } else if (kind == QLatin1Char('P')) {
        RemoveItemFromMainViews(views, QStringLiteral("P"), n, BrowseList::Personal);
    } else if (kind == QLatin1Char('L')) {
        RemoveItemFromMainViews(views, QStringLiteral("L"), n, BrowseList::Tools);
    }
}

// Runs a counter's statement on the paste queue's writer (see PostCounter). A file this user may
// only read keeps its counters as they are, without a message at every send (UseCounterSkipped).
void PostStatement(PasteQueue& paste, const OwnConnectionStatement& statement, const QString& failureLead = QString())
{
    const int busyMs = CurrentDbBusyTimeouts().atStartMs;
    paste.writer().Post([statement, busyMs, failureLead]() -> BackgroundWriter::Reply {
        std::optional<DbError> error = RunOnOwnConnection(statement, busyMs);
        if (!error || UseCounterSkipped(*error))
            return {};
        return [error = *error, failureLead] { ShowProgramMessage(failureLead + error.message()); };
    });
}

// Hands the plan's counter to the paste queue's writer: the statement runs on a connection of its
// own on the writer's thread, so that neither the paste nor the window waits for it (an update
// rewrites the whole row, stored picture or document included: seconds for a large one) or for a
// lock another workstation holds; it waits for such a lock long (DbBusyTimeouts::atStartMs), as
// no one waits for it. It holds values only: the sender, its message boxes and the caller's callback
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
    if (statement)
        PostStatement(paste, *statement);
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

void RaiseUseCounterAside(PasteQueue& paste, DbKind db, const QString& table, qint64 id)
{
    std::optional<OwnConnectionStatement> statement;
    try {
        statement = IncrementStatement(db, table, QStringLiteral("usetime"), id);
    } catch (const DbError& e) {
        ShowProgramMessage(kUseNotCountedMessage + QStringLiteral("\r\n") + e.message());
        return;
    }
    PostStatement(paste, *statement, kUseNotCountedMessage + QStringLiteral("\r\n"));
}

int SendReadWaitMs()
{
    return 2 * CurrentDbBusyTimeouts().atStartMs;
}

void EntrySender::Gone(const QString& key, const PickPlan& plan)
{
    if (m_lists)
        TakeOutOfViews(*m_lists, key, plan.counter);
    m_messages.Message(kEntryGoneMessage);
}

bool EntrySender::ToolGone(const QString& key, const PickPlan& plan)
{
    const std::optional<qint64> id = key.startsWith(QLatin1Char('L')) ? IdOf(key) : std::nullopt;
    if (!id)
        return false;
    try {
        if (!RowGone(DbKind::Personal, QStringLiteral("tools"), *id))
            return false;
        Gone(key, plan);
    } catch (const DbError& e) {
        m_messages.Message(e.message());
    }
    return true;
}

bool EntrySender::ViewedEntryGone(const QString& key, const PickPlan& plan)
{
    std::optional<SentEntrySource> source = SentEntryOf(plan.counter, key);
    // A company affair or courier link of the tree: a "T" node of item kind 3 or 4.
    if (!source && plan.counter == UseCounter::Tree)
        if (const std::optional<qint64> id = TypeRowOf(plan.counter, key))
            source = SentEntrySource{DbKind::Shared, QStringLiteral("select name,description from type where id=?"), *id};
    if (!source)
        return false;
    try {
        if (ReadRowAside(source->db, source->sql, source->id, SendReadWaitMs(), ShowSendWaiting))
            return false;
    } catch (const DbError& e) {
        m_messages.Message(e.message());
        return true;
    }
    Gone(key, plan);
    return true;
}

void EntrySender::Error(int number, const QString& description)
{
    m_messages.Message(FormatErrorMessage(number, description));
}

void EntrySender::Run(const PickPlan& plan, const PickFields& fields, std::function<void()> done,
                      const qv::WindowIdentity& chatWindow)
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
    MessageBoxes* messages = &m_messages;  // the services' message boxes: they outlive the paste
    // A pick whose chat window has closed (or whose id now names another window), or could not be
    // activated, typed nothing: it is not counted, and the user learns why.
    auto afterPaste = [paste, messages, counter, key, done](PasteOutcome outcome) {
        if (outcome == PasteOutcome::TargetGone)
            messages->Message(kChatWindowClosedMessage);
        else if (outcome == PasteOutcome::NotActivated)
            messages->Message(kChatWindowNotActivatedMessage);
        else
            RaiseCounterLater(*paste, counter, key, paste->timings().counterDelayMs);
        if (done)
            done();
    };
    auto pasteThenCount = [&](const ClipboardContent& content) {
        m_paste.PasteToTarget(PasteJob{plan.waitMs, content, chatWindow}, afterPaste);
    };

    switch (plan.action) {
    case SendAction::None: finish(true); return;
    case SendAction::View:
        // A view of an entry deleted meanwhile would open empty: it is told as a send is.
        if (ViewedEntryGone(key, plan)) {
            finish(false);
            return;
        }
        if (m_views)
            m_views->OpenView(plan.view);
        finish(true);
        return;
    case SendAction::WebAddress: {
        // The address as the file holds it now: a teammate may have changed it, or deleted the
        // entry, since the row or node was shown.
        QString address = fields.webAddress;
        if (const std::optional<qint64> id = TypeRowOf(counter, key)) {
            std::optional<QStringList> row;
            try {
                row = ReadRowAside(DbKind::Shared, QStringLiteral("select url from type where id=?"), *id,
                                   SendReadWaitMs(), ShowSendWaiting);
            } catch (const DbError& e) {
                m_messages.Message(e.message());
                finish(false);
                return;
            }
            if (!row) {
                Gone(key, plan);
                finish(false);
                return;
            }
            address = row->value(0);
        }
        OpenWebAddress(m_desktop, m_messages, address);
        finish(true);
        return;
    }
    case SendAction::Launch:
        if (ToolGone(key, plan)) {
            finish(false);
            return;
        }
        LaunchTool(m_desktop, m_messages, fields.description);
        finish(true);
        return;
    case SendAction::Text: {
        QString title = fields.title;
        QString description = fields.description;
        if (const std::optional<SentEntrySource> source = SentEntryOf(counter, key)) {
            std::optional<QStringList> row;
            try {
                row = ReadRowAside(source->db, source->sql, source->id, SendReadWaitMs(), ShowSendWaiting);
            } catch (const DbError& e) {
                m_messages.Message(kSendUnreachableMessage + QStringLiteral("\r\n") + e.message());
                finish(false);
                return;
            }
            if (!row) {
                Gone(key, plan);
                finish(false);
                return;
            }
            title = row->value(0);
            description = row->value(1);
        }
        pasteThenCount(
            ClipboardContent::Text(ComposeSendText(m_settings, key.isEmpty() ? QChar() : key.at(0), title, description)));
        return;
    }
    case SendAction::Picture: {
        ClipboardContent content;
        const CopyOutcome out = PictureContent(key, false, content, true);
        if (out == CopyOutcome::Ready) {
            pasteThenCount(content);
            return;
        }
        if (out == CopyOutcome::Empty)
            if (const std::optional<qint64> id = IdOf(key)) {
                const bool personal = key.startsWith(QLatin1Char('P'));
                try {
                    if (RowGone(personal ? DbKind::Personal : DbKind::Shared,
                                personal ? QStringLiteral("personal") : QStringLiteral("knowledge"), *id))
                        Gone(key, plan);
                } catch (const DbError& e) {
                    m_messages.Message(kSendUnreachableMessage + QStringLiteral("\r\n") + e.message());
                }
            }
        finish(false);
        return;
    }
    case SendAction::StoredFile: {
        const std::optional<qint64> id = IdOf(key);
        ClipboardContent content;
        const CopyOutcome out =
            id ? StoredFileContent(*id, fields.title, fields.description.trimmed(), false, content, true)
               : CopyOutcome::Empty;
        if (out == CopyOutcome::Ready) {
            pasteThenCount(content);
            return;
        }
        if (out == CopyOutcome::Empty && id) {
            try {
                if (RowGone(DbKind::Shared, QStringLiteral("file"), *id)) {
                    Gone(key, plan);
                    finish(false);
                    return;
                }
            } catch (const DbError& e) {
                m_messages.Message(kSendUnreachableMessage + QStringLiteral("\r\n") + e.message());
                finish(false);
                return;
            }
        }
        if (out == CopyOutcome::Empty)
            m_messages.Message(kEmptyDocumentMessage);
        finish(out == CopyOutcome::Empty && plan.countWhenEmpty);
        return;
    }
    case SendAction::ToolFile: {
        if (ToolGone(key, plan)) {
            finish(false);
            return;
        }
        ClipboardContent content;
        if (FileViaShellContent(fields.description, content) == CopyOutcome::Ready)
            pasteThenCount(content);
        else
            finish(true);  // a missing tool file still counts the pick
        return;
    }
    }
}

void EntrySender::SendHotKey(int index, std::function<void()> done)
{
    QString text;
    QList<qint64> gone;
    try {
        // Read as a text send reads its entry: while another workstation holds the file, aside,
        // up to the send's wait; a lock past it is told once, and nothing is sent.
        text = HotKeyText(m_settings, index, &gone, SendReadWaitMs(), ShowSendWaiting);
    } catch (const DbError& e) {
        m_messages.Message(kSendUnreachableMessage + QStringLiteral("\r\n") + e.message());
        if (done)
            done();
        return;
    }
    // The items still there are sent; those gone are named once the paste has ended (a box
    // shown before it would take the keys meant for the chat window).
    QString goneText;
    if (!gone.isEmpty()) {
        QStringList ids;
        for (qint64 id : gone)
            ids << QString::number(id);
        goneText = kEntryGoneMessage + QStringLiteral("：编号 ") + ids.join(QStringLiteral("、"));
    }
    if (text.isEmpty()) {
        if (!goneText.isEmpty())
            m_messages.Message(goneText);
        if (done)
            done();
        return;
    }
    MessageBoxes* messages = &m_messages;  // the services' message boxes: they outlive the paste
    m_paste.PressPasteKeys(ClipboardContent::Text(text), [done = std::move(done), messages, goneText](PasteOutcome) {
        if (!goneText.isEmpty())
            messages->Message(goneText);
        if (done)
            done();
    });
}

CopyOutcome EntrySender::Put(CopyOutcome outcome, const ClipboardContent& content)
{
    if (outcome == CopyOutcome::Ready)
        PutOnClipboard(m_desktop, content);
    return outcome;
}

CopyOutcome EntrySender::PictureContent(const QString& key, bool asFile, ClipboardContent& out, bool forSend)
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
        // The picture itself goes from the database into its cache file chunk by chunk. A send
        // waits for another workstation's lock as a text send does.
        const QString sql = QStringLiteral("select extname from ") + table + QStringLiteral(" where id=?");
        if (forSend) {
            const std::optional<QStringList> row = ReadRowAside(db, sql, *id, SendReadWaitMs(), ShowSendWaiting);
            if (!row)
                return CopyOutcome::Empty;
            ext = row->value(0);
        } else {
            const QList<QSqlRecord> rows = QueryRows(db, sql, {*id});
            if (rows.isEmpty())
                return CopyOutcome::Empty;
            ext = rows.first().value(0).toString();
        }
        path = PictureCachePath(personal, *id, ext);
        if (forSend)
            cached = CacheForSend([&](int busyMs) {
                return EnsureStoredCacheFile(path, db, table, QStringLiteral("pic"), *id, &error, busyMs);
            });
        else
            cached = EnsureStoredCacheFile(path, db, table, QStringLiteral("pic"), *id, &error);
    } catch (const DbError& e) {
        m_messages.Message(forSend ? kSendUnreachableMessage + QStringLiteral("\r\n") + e.message() : e.message());
        return CopyOutcome::Failed;
    }
    if (cached == StoredCache::Empty)
        return CopyOutcome::Empty;
    if (cached == StoredCache::Failed) {
        Error(75, error);
        return CopyOutcome::Failed;
    }
    const bool asFileCopy = asFile || ext == QLatin1String("png");
    if (PictureFileContent(path, ext, asFile, out) == CopyOutcome::Ready)
        return CopyOutcome::Ready;
    if (!asFileCopy)
        m_messages.Message(kPictureUnreadableMessage);
    return CopyOutcome::Failed;
}

CopyOutcome EntrySender::StoredFileContent(qint64 id, const QString& title, const QString& ext, bool titleFromRow,
                                           ClipboardContent& out, bool forSend)
{
    QString name = title;
    QString path;
    QString error;
    StoredCache cached = StoredCache::Empty;
    try {
        // The document itself goes from the database into its cache file chunk by chunk.
        const QString sql = QStringLiteral("select name from file where id=?");
        if (forSend) {
            // A send waits for another workstation's lock as a text send does, and pastes the
            // document under its own name from its own folder: replaced there when it changed.
            // Name and extension as the file holds them now: a teammate may have renamed it since
            // the row was shown.
            const std::optional<QStringList> row = ReadRowAside(
                DbKind::Shared, QStringLiteral("select name, extname from file where id=?"), id, SendReadWaitMs(),
                ShowSendWaiting);
            if (!row)
                return CopyOutcome::Empty;
            name = row->value(0);
            path = StoredFileSendPath(name.trimmed(), row->value(1).trimmed(), id);
            cached = CacheForSend([&](int busyMs) {
                return EnsureStoredCacheFile(path, DbKind::Shared, QStringLiteral("file"), QStringLiteral("file"), id,
                                             &error, busyMs);
            });
        } else {
            const QList<QSqlRecord> rows = QueryRowsShared(sql, {id});
            if (rows.isEmpty())
                return CopyOutcome::Empty;
            if (titleFromRow)
                name = rows.first().value(0).toString();
            // The document's own name in the folder, or one with its id when that name holds other
            // bytes (another document of the same stem, one "导出所有文件" wrote): never replaced.
            const QString title = titleFromRow ? name : name.trimmed();
            cached = PlaceStoredCacheCopy(
                [&](int attempt) { return StoredFileCopyCandidate(title, ext, id, attempt); }, kStoredFileCopyAttempts,
                DbKind::Shared, QStringLiteral("file"), QStringLiteral("file"), id, &path, &error);
        }
    } catch (const DbError& e) {
        m_messages.Message(forSend ? kSendUnreachableMessage + QStringLiteral("\r\n") + e.message() : e.message());
        return CopyOutcome::Failed;
    }
    if (cached == StoredCache::Empty)
        return CopyOutcome::Empty;
    if (cached == StoredCache::Failed) {
        Error(75, error);
        return CopyOutcome::Failed;
    }
    const QFileInfo info(path);
    if (FileContent(info.absolutePath(), info.fileName(), out) != CopyOutcome::Ready) {
        m_messages.Message(kPathNotFoundMessage);
        return CopyOutcome::Failed;
    }
    return CopyOutcome::Ready;
}

CopyOutcome PutPictureFile(qv::Desktop& desktop, const QString& path, const QString& extname, bool asFile)
{
    ClipboardContent content;
    const CopyOutcome out = PictureFileContent(path, extname, asFile, content);
    if (out == CopyOutcome::Ready)
        PutOnClipboard(desktop, content);
    return out;
}

CopyOutcome PictureFileContent(const QString& path, const QString& extname, bool asFile, ClipboardContent& out)
{
    const QFileInfo info(path);
    if (asFile || extname == QLatin1String("png")) {
        if (!info.isFile())
            return CopyOutcome::NotFound;
        out = ClipboardContent::Files({info.absoluteFilePath()});
        return CopyOutcome::Ready;
    }
    // Full size, as the chat window gets it; a picture declaring more pixels than the budget is
    // refused as unreadable before it is decoded.
    const DecodedPicture decoded = DecodePictureFile(path);
    if (!decoded.ok())
        return info.isFile() ? CopyOutcome::Failed : CopyOutcome::NotFound;
    out = ClipboardContent::Image(decoded.image);
    return CopyOutcome::Ready;
}

CopyOutcome EntrySender::CopyItemPicture(const QString& key, bool asFile)
{
    ClipboardContent content;
    return Put(PictureContent(key.trimmed(), asFile, content), content);
}

CopyOutcome EntrySender::CopyStoredFile(const QString& id, const QString& ext)
{
    const std::optional<qint64> n = IdOf(QLatin1Char('F') + id.trimmed());
    ClipboardContent content;
    return n ? Put(StoredFileContent(*n, QString(), ext, true, content), content) : CopyOutcome::Empty;
}

CopyOutcome EntrySender::FileContent(const QString& folder, const QString& name, ClipboardContent& out)
{
    const QString f = folder.trimmed();
    const QString n = name.trimmed();
    if (f.isEmpty() || n.isEmpty())
        return CopyOutcome::NotFound;
    const QFileInfo info(QDir(f), n);
    if (!info.exists())
        return CopyOutcome::NotFound;
    out = ClipboardContent::Files({info.absoluteFilePath()});
    return CopyOutcome::Ready;
}

CopyOutcome EntrySender::FileViaShellContent(const QString& path, ClipboardContent& out)
{
    const QString p = path.trimmed();
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : p.left(slash + 1);
    const QString name = slash < 0 ? p : p.mid(slash + 1);
    if (FileContent(folder.isEmpty() ? QStringLiteral(".") : folder, name, out) != CopyOutcome::Ready) {
        m_messages.Message(kPathNotFoundMessage);
        return CopyOutcome::NotFound;
    }
    return CopyOutcome::Ready;
}

CopyOutcome EntrySender::CopyFileViaShell(const QString& path, bool paste, int waitMs, std::function<void()> pasted)
{
    ClipboardContent content;
    if (FileViaShellContent(path, content) != CopyOutcome::Ready)
        return CopyOutcome::NotFound;
    if (!paste) {
        PutOnClipboard(m_desktop, content);
        return CopyOutcome::Ready;
    }
    m_paste.PasteToTarget(PasteJob{waitMs, content}, [pasted = std::move(pasted)](PasteOutcome) {
        if (pasted)
            pasted();
    });
    return CopyOutcome::Ready;
}
