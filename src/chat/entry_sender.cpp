#include "chat/entry_sender.h"

#include <QFileInfo>
#include <QSqlRecord>

#include "app/messages.h"
#include "app/picture_budget.h"
#include "browse/entry_keys.h"
#include "browse/main_views.h"
#include "browse/selection.h"
#include "chat/cache_files.h"
#include "chat/paste_sequence.h"
#include "chat/send_picks.h"
#include "chat/send_plan.h"
#include "chat/send_text.h"
#include "chat/shell_open.h"
#include "data/database.h"
#include "data/own_connection.h"
#include "platform/desktop.h"

namespace {

// Takes an entry that is gone out of the program's lists and tree, by its key as the pick had it.
void TakeOutOfViews(MainViewSet& views, const QString& key, UseCounter counter)
{
    const QChar kind = key.isEmpty() ? QChar() : key.at(0);
    if (counter == UseCounter::Tree && kind == QLatin1Char('T')) {
        if (const std::optional<NodeKey> node = ParseNodeKey(key); node && (node->itemKind == 3 || node->itemKind == 4))
            RemoveTypeEntry(views, node->itemKind, node->itemKind == 3 ? QLatin1Char('C') : QLatin1Char('E'), node->id);
        return;
    }
    if (counter != UseCounter::Tree && KeyKindIn(kind, "CE")) {
        if (const std::optional<qint64> id = KeyId(key, 2))
            RemoveTypeEntry(views, kind == QLatin1Char('C') ? 3 : 4, kind, *id);
        return;
    }
    const std::optional<qint64> id = KeyId(key);
    if (!id)
        return;
    const QString n = QString::number(*id);
    if (counter == UseCounter::Tree ? KeyKindIn(kind, "KC") : kind == QLatin1Char('W')) {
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

// Hands a send's counter to the paste queue's writer: the statement runs on a connection of its
// own on the writer's thread, so that neither the paste nor the window waits for it (an update
// rewrites the whole row, stored picture or document included: seconds for a large one) or for a
// lock another workstation holds; it waits for such a lock long (DbBusyTimeouts::atStartMs), as
// no one waits for it. It holds values only: the sender, its message boxes and the caller's callback
// may all be gone when it runs, so a failure goes to the program's message seam. It writes only
// into the database the entry was read from: when another database folder was chosen meanwhile,
// or the file is gone, the row id means nothing there, and nothing is written or shown.
void PostCounter(PasteQueue& paste, const CounterTarget& target, const QString& file)
{
    if (DbPath(target.db) != file || !QFileInfo::exists(file))
        return;
    std::optional<OwnConnectionStatement> statement;
    try {
        statement = IncrementStatement(target.db, target.table, QStringLiteral("usetime"), target.id);
    } catch (const DbError& e) {
        ShowProgramMessage(e.message());
        return;
    }
    PostStatement(paste, *statement);
}

// Raises the send's counter once the chat window has read the clipboard: delayMs later, or at
// once when the program quits before then (the paste queue keeps the pending work and then waits
// for its writer).
void RaiseCounterLater(PasteQueue& paste, const CounterTarget& target, const QString& file, int delayMs)
{
    PasteQueue* queue = &paste;  // a service: the pending work dies with it
    paste.RunAfterPaste(delayMs, [queue, target, file] { PostCounter(*queue, target, file); });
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

void EntrySender::Error(int number, const QString& description)
{
    m_messages.Message(FormatErrorMessage(number, description));
}

void EntrySender::Run(const PickPlan& plan, const PickFields& fields, std::function<void()> done,
                      const qv::WindowIdentity& chatWindow)
{
    // Everything the send needs, read from the file now (aside while another workstation holds
    // it); nothing is read after this.
    const SendPlan send = ReadSendPlan(plan, fields, m_settings);
    if (send.gone && m_lists)
        TakeOutOfViews(*m_lists, fields.key.trimmed(), plan.counter);
    if (!send.message.isEmpty())
        m_messages.Message(send.message);
    switch (send.step) {
    case SendStep::Paste: {
        // The paste's callback outlives this sender (the bar uses a temporary one): it holds
        // values and services only. A pick whose chat window has closed (or whose id now names
        // another window), or could not be activated, typed nothing: it is not counted, and the
        // user learns why.
        PasteQueue* paste = &m_paste;
        MessageBoxes* messages = &m_messages;
        const std::optional<CounterTarget> counter = send.counts ? send.counter : std::nullopt;
        auto pasted = [paste, messages, counter, file = send.counterFile, done = std::move(done)](PasteOutcome outcome) {
            if (outcome == PasteOutcome::TargetGone)
                messages->Message(kChatWindowClosedMessage);
            else if (outcome == PasteOutcome::NotActivated)
                messages->Message(kChatWindowNotActivatedMessage);
            else if (counter)
                RaiseCounterLater(*paste, *counter, file, paste->timings().counterDelayMs);
            if (done)
                done();
        };
        m_paste.PasteToTarget(PasteJob{plan.waitMs, send.content, chatWindow}, std::move(pasted));
        return;
    }
    case SendStep::OpenView:
        if (m_views)
            m_views->OpenView(plan.view);
        break;
    case SendStep::OpenAddress: OpenWebAddress(m_desktop, m_messages, send.target); break;
    case SendStep::Launch: LaunchTool(m_desktop, m_messages, send.target); break;
    case SendStep::Nothing: break;
    }
    // Without a paste the counter is handed to the writer at once; it lands in the background.
    if (send.counts && send.counter)
        PostCounter(m_paste, *send.counter, send.counterFile);
    if (done)
        done();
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

CopyOutcome EntrySender::PictureContent(const QString& key, bool asFile, ClipboardContent& out)
{
    const bool personal = key.startsWith(QLatin1Char('P'));
    const std::optional<qint64> id = KeyId(key);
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
    if (PictureFileContent(path, ext, asFile, out) == CopyOutcome::Ready)
        return CopyOutcome::Ready;
    if (!asFileCopy)
        m_messages.Message(kPictureUnreadableMessage);
    return CopyOutcome::Failed;
}

CopyOutcome EntrySender::StoredFileContent(qint64 id, const QString& ext, ClipboardContent& out)
{
    QString path;
    QString error;
    StoredCache cached = StoredCache::Empty;
    try {
        // The document itself goes from the database into its cache file chunk by chunk.
        const QList<QSqlRecord> rows = QueryRowsShared(QStringLiteral("select name from file where id=?"), {id});
        if (rows.isEmpty())
            return CopyOutcome::Empty;
        // The document's own name in the folder, or one with its id when that name holds other
        // bytes (another document of the same stem, one "导出所有文件" wrote): never replaced.
        const QString title = rows.first().value(0).toString();
        cached = PlaceStoredCacheCopy(
            [&](int attempt) { return StoredFileCopyCandidate(title, ext, id, attempt); }, kStoredFileCopyAttempts,
            DbKind::Shared, QStringLiteral("file"), QStringLiteral("file"), id, &path, &error);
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
    const QString copied = FileCopyPath(info.absolutePath(), info.fileName());
    if (copied.isEmpty()) {
        m_messages.Message(kPathNotFoundMessage);
        return CopyOutcome::Failed;
    }
    out = ClipboardContent::Files({copied});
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
    const std::optional<qint64> n = KeyId(id.trimmed(), 0);
    ClipboardContent content;
    return n ? Put(StoredFileContent(*n, ext, content), content) : CopyOutcome::Empty;
}

CopyOutcome EntrySender::CopyFileViaShell(const QString& path, bool paste, int waitMs, std::function<void()> pasted)
{
    const QString copied = FileCopyPath(path);
    if (copied.isEmpty()) {
        m_messages.Message(kPathNotFoundMessage);
        return CopyOutcome::NotFound;
    }
    const ClipboardContent content = ClipboardContent::Files({copied});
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
