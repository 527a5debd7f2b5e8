// Picks carried out against fixture databases and the recording desktop: what reaches the
// clipboard, which keys are pressed, which counter rises, what the message box says.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>

#include "app/globals.h"
#include "app/messages.h"
#include "app/system_hooks.h"
#include "app/typed_settings.h"
#include "chat/cache_files.h"
#include "chat/entry_sender.h"
#include "chat/paste_sequence.h"
#include "chat/send_picks.h"
#include "browse/entry_keys.h"
#include "lock_until_loop_turns.h"
#include "other_connection.h"
#include "chat/shell_open.h"
#include "data/database.h"
#include "db_settings.h"
#include "platform/recording_desktop.h"
#include "platform/vk_codes.h"
#include "qstring_print.h"
#include "scratch_disk.h"
#include "test_images.h"
#include "test_support.h"
#include "test_wait.h"
#include "ui/common/recorded_message_boxes.h"
#include "ui/common/services.h"

namespace {

class RecordingViews : public EntryViewWindows {
public:
    void OpenView(const QString& window) override { opened << window; }
    QStringList opened;
};

QByteArray ImageBytes(const char* format, QColor colour)
{
    return qvtest::ImageBytes(format, colour, {4, 3});
}

class SenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        config.SetText(SettingKey::SendCaptionDesc, "1");
        config.SetText(SettingKey::EndNewLineOne, "1");
        config.SetText(SettingKey::EndNewLineTwo, "0");
        config.SetText(SettingKey::AddHotKeyEndNewLine, "1");
        config.SetSendKey("0", config.SendKeyName());
        g_TargetWindow = 0;
        g_TargetNeedsFocus = false;
        g_TargetIdentity = {};
        paste.timings().modifierWaitMs = 60;
        paste.timings().counterDelayMs = 0;
        EnsureDatabases();
        jpg = InsertRowShared(
            "knowledge",
            {{"name", "图"}, {"description", "d"}, {"extname", "jpg"}, {"pic", ImageBytes("JPG", Qt::red)}});
        png = InsertRowShared("knowledge", {{"name", "图2"}, {"extname", "png"}, {"pic", ImageBytes("PNG", Qt::blue)}});
        upperPng =
            InsertRowShared("knowledge", {{"name", "图3"}, {"extname", "PNG"}, {"pic", ImageBytes("PNG", Qt::green)}});
        broken =
            InsertRowShared("knowledge", {{"name", "坏"}, {"extname", "jpg"}, {"pic", QByteArray("not a picture")}});
        noPic = InsertRowShared("knowledge", {{"name", "标题"}, {"description", "描述"}});
        doc = InsertRowShared("file", {{"name", "report.final"}, {"extname", "docx"}, {"file", QByteArray("DOCX")}});
        emptyDoc = InsertRowShared("file", {{"name", "空"}, {"extname", "txt"}, {"file", QVariant()}});
        tool = InsertRowPersonal("tools", {{"name", "t"}, {"path", "/bin/true"}});
        personal =
            InsertRowPersonal("personal", {{"name", "私"}, {"extname", "png"}, {"pic", ImageBytes("PNG", Qt::black)}});
    }
    void TearDown() override
    {
    }

    // Runs one pick to its end.
    void Run(const PickPlan& plan, const PickFields& fields)
    {
        bool ended = false;
        sender.Run(plan, fields, [&] { ended = true; });
        ASSERT_TRUE(qvtest::WaitUntil([&] { return ended; }));
    }
    void HotKey(int index)
    {
        bool ended = false;
        sender.SendHotKey(index, [&] { ended = true; });
        ASSERT_TRUE(qvtest::WaitUntil([&] { return ended; }));
    }
    static PickPlan Plan(SendAction a, UseCounter c, bool countEmpty = false)
    {
        PickPlan p;
        p.action = a;
        p.counter = c;
        p.countWhenEmpty = countEmpty;
        return p;
    }
    static int UseTime(DbKind db, const QString& table, qint64 id)
    {
        return QueryRows(db, "select usetime from " + table + " where id=?", {id}).first().value(0).toInt();
    }
    bool Pasted() const { return desktop.KeyLog().contains(QString("KeyDown %1").arg(qv::kVkV)); }
    // For each Ctrl+V pressed, the clipboard content set last before it ("SetClipboardText x", ...).
    QStringList ContentAtEachPaste() const
    {
        QStringList out;
        QString last;
        for (const QString& l : desktop.log) {
            if (l.startsWith("SetClipboard"))
                last = l;
            else if (l == QString("KeyDown %1").arg(qv::kVkV))
                out << last;
        }
        return out;
    }

    qvtest::TempProgramFolder folder;
    qv::RecordingDesktop desktop;
    qvui::RecordedMessageBoxes messages;
    Settings config;
    PasteQueue paste{desktop, config};
    RecordingViews views;
    EntrySender sender{desktop, paste, messages, &views, config};
    qint64 jpg = 0, png = 0, upperPng = 0, broken = 0, noPic = 0, doc = 0, emptyDoc = 0, tool = 0, personal = 0;
};

TEST_F(SenderTest, TextIsPastedThenCounted)
{
    // The counter is written after the paste has ended, not in the paste's own callback, where it
    // would hold up the event loop that serves the clipboard to the chat window.
    paste.timings().counterDelayMs = 50;
    int usesWhenPasted = -1;
    sender.Run(Plan(SendAction::Text, UseCounter::Use), {QString("W%1").arg(noPic), "标题", "描述"},
               [&] { usesWhenPasted = UseTime(DbKind::Shared, "knowledge", noPic); });
    QV_WAIT_FOR(usesWhenPasted >= 0, "the paste ended");
    EXPECT_EQ(usesWhenPasted, 0);
    EXPECT_EQ(desktop.clipboardKind, "text");
    EXPECT_EQ(desktop.clipboardText, "标题\r\n描述\r\n");
    EXPECT_TRUE(Pasted());
    QV_WAIT_FOR(UseTime(DbKind::Shared, "knowledge", noPic) == 1, "the counter raised");
}

// A shared file this user may only read (one supervisor keeps the material): every send pastes,
// and its counter is skipped without a box, which would take the focus from the chat window after
// every send.
TEST_F(SenderTest, ASendFromAFileThatMayOnlyBeReadPastesWithoutABox)
{
    const qvtest::ReadOnlyFolder readOnly(folder.path());
    if (!readOnly.mounted())
        GTEST_SKIP() << "needs a mount namespace of its own";
    for (int round = 0; round < 2; ++round) {
        Run(Plan(SendAction::Text, UseCounter::Use), {QString("W%1").arg(noPic), "标题", "描述"});
        QV_WAIT_FOR(paste.writer().Pending() == 0, "the counter's turn on the writer");
        QCoreApplication::sendPostedEvents();  // its reply, posted before its turn ended
    }
    EXPECT_EQ(ContentAtEachPaste().size(), 2);
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
    EXPECT_EQ(UseTime(DbKind::Shared, "knowledge", noPic), 0);
}

TEST_F(SenderTest, ACounterLeftPendingIsSafe)
{
    paste.timings().counterDelayMs = 20;
    // The sender and its message boxes go away before the counter is written (the bar sends
    // with a temporary sender): the counter is still written.
    {
        qvui::RecordedMessageBoxes boxes;
        EntrySender temporary(desktop, paste, boxes, nullptr, config);
        temporary.Run(Plan(SendAction::Text, UseCounter::Use), {QString("W%1").arg(noPic), "标题", "描述"});
    }
    QV_WAIT_FOR(UseTime(DbKind::Shared, "knowledge", noPic) == 1, "the counter raised");

    // Another database folder chosen before the counter is due: the row id belongs to the old
    // database and the new folder holds none, so nothing is written anywhere, nothing is reported
    // and the program does not end (as it does when a database cannot be opened).
    QStringList reported;
    struct Handlers {
        explicit Handlers(QStringList& log)
        {
            SetSystemMessageHandler([&log](const QString& text, const QString&, SystemIcon) { log << text; });
            SetEndProgramHandler([&log](int code) {
                log << QString("end %1").arg(code);
                throw DbError(kDbErrorNotOpen, "ended");
            });
            SetMessageHandlers({[&log](const QString& text, const QString&) { log << text; }, {}});
        }
        ~Handlers()
        {
            SetSystemMessageHandler({});
            SetEndProgramHandler({});
            SetMessageHandlers({});
        }
    } handlers(reported);
    QTemporaryDir other;
    int pasted = 0;
    sender.Run(Plan(SendAction::Text, UseCounter::Use), {QString("W%1").arg(noPic), "标题", "描述"}, [&] {
        ++pasted;
        SetSharedDbFolder(other.path());
    });
    QV_WAIT_FOR(pasted == 1, "the paste ended");
    EXPECT_TRUE(qvtest::StaysTrue([&] { return reported.isEmpty() && messages.messages.isEmpty(); }, 300))
        << reported.join("|").toStdString();
    SetSharedDbFolder(QString());
    EXPECT_EQ(UseTime(DbKind::Shared, "knowledge", noPic), 1);
}

TEST_F(SenderTest, ACounterPendingWhenTheProgramQuitsIsWrittenThenAndOnce)
{
    paste.timings().counterDelayMs = 300;
    {
        // As the bar sends: the sender is gone before the counter is due.
        qvui::RecordedMessageBoxes boxes;
        EntrySender temporary(desktop, paste, boxes, nullptr, config);
        bool pasted = false;
        temporary.Run(Plan(SendAction::Text, UseCounter::Use), {QString("W%1").arg(noPic), "标题", "描述"},
                      [&] { pasted = true; });
        QV_WAIT_FOR(pasted, "the paste ended");
    }
    ASSERT_EQ(UseTime(DbKind::Shared, "knowledge", noPic), 0);
    ASSERT_EQ(paste.PendingWork(), 1);
    // The program's own quit: the event loop ends and the application announces it.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    ASSERT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(UseTime(DbKind::Shared, "knowledge", noPic), 1) << "lost at the quit";
    EXPECT_EQ(paste.PendingWork(), 0);
    EXPECT_TRUE(qvtest::StaysTrue([&] { return UseTime(DbKind::Shared, "knowledge", noPic) == 1; }, 600))
        << "written again when its time came";
}

TEST_F(SenderTest, PicturesByExtension)
{
    struct Case {
        qint64* id;
        const char* kind;  // what the clipboard holds
        QString cacheName;
    };
    const Case cases[] = {
        {&jpg, "image", QString("pic/%1.jpg").arg(jpg)},
        {&png, "files", QString("pic/%1.png").arg(png)},
        {&upperPng, "image", QString("pic/%1.PNG").arg(upperPng)},  // only "png" exactly travels as a file
    };
    for (const Case& c : cases) {
        desktop.log.clear();
        Run(Plan(SendAction::Picture, UseCounter::Picture), {QString("K%1").arg(*c.id)});
        EXPECT_EQ(desktop.clipboardKind, c.kind) << c.cacheName.toStdString();
        EXPECT_TRUE(QFile::exists(folder.file(c.cacheName))) << c.cacheName.toStdString();
        if (QString(c.kind) == "files")
            EXPECT_EQ(desktop.clipboardFiles, QStringList{folder.file(c.cacheName)});
        else
            EXPECT_EQ(desktop.clipboardImage.size(), QSize(4, 3));
        EXPECT_TRUE(Pasted());
        QV_EXPECT_WAIT_FOR(UseTime(DbKind::Shared, "knowledge", *c.id) == 1, c.cacheName.toStdString());
    }
    Run(Plan(SendAction::Picture, UseCounter::Picture), {QString("P%1").arg(personal)});
    EXPECT_EQ(desktop.clipboardFiles, QStringList{folder.file(QString("ppic/%1.png").arg(personal))});
    QV_EXPECT_WAIT_FOR(UseTime(DbKind::Personal, "personal", personal) == 1, "the private item counted");
    EXPECT_TRUE(messages.messages.isEmpty());
}

TEST_F(SenderTest, NullOrUnloadablePictureStopsWithoutPasteOrCount)
{
    desktop.SetClipboardText("earlier");
    Run(Plan(SendAction::Picture, UseCounter::Picture), {QString("K%1").arg(noPic)});
    EXPECT_TRUE(messages.messages.isEmpty());  // Null: silent
    Run(Plan(SendAction::Picture, UseCounter::Picture), {QString("W%1").arg(broken)});
    EXPECT_EQ(messages.messages, QStringList{kPictureUnreadableMessage});
    EXPECT_FALSE(Pasted());
    EXPECT_EQ(desktop.clipboardText, "earlier");
    paste.RunPendingWork();
    EXPECT_EQ(UseTime(DbKind::Shared, "knowledge", noPic), 0);
    EXPECT_EQ(UseTime(DbKind::Shared, "knowledge", broken), 0);
}

TEST_F(SenderTest, PicturesOverThePixelBudgetTakeTheUnreadableRoad)
{
    // The budget is the send's own, whatever Qt's process-wide allocation limit is meanwhile.
    struct LimitGuard {
        const int was = QImageReader::allocationLimit();
        ~LimitGuard() { QImageReader::setAllocationLimit(was); }
    } guard;
    QImageReader::setAllocationLimit(1024);
    desktop.SetClipboardText("earlier");
    const auto stored = [](const char* name, const QByteArray& bytes) {
        return InsertRowShared("knowledge", {{"name", name}, {"extname", "jpg"}, {"pic", bytes}});
    };
    // Kilobytes each: 81 megapixels of black, 400 megapixels, 4.2 gigapixels declared.
    const qint64 bombs[] = {
        stored("黑", qvtest::BilevelPng({9000, 9000})),
        stored("长", qvtest::PngDeclaring({20000, 20000})),
        stored("大", qvtest::JpegDeclaring({65000, 65000})),
    };
    for (const qint64 id : bombs) {
        SCOPED_TRACE(id);
        messages.messages.clear();
        Run(Plan(SendAction::Picture, UseCounter::Picture), {QString("W%1").arg(id)});
        EXPECT_EQ(messages.messages, QStringList{kPictureUnreadableMessage});
        EXPECT_FALSE(Pasted());
        EXPECT_EQ(desktop.clipboardKind, "text");
        EXPECT_EQ(desktop.clipboardText, "earlier");
        paste.RunPendingWork();
        EXPECT_EQ(UseTime(DbKind::Shared, "knowledge", id), 0);
    }
}

TEST_F(SenderTest, StaleCacheFileIsRewritten)
{
    folder.write("pic", QByteArray());  // placeholder removed below
    QFile::remove(folder.file("pic"));
    QDir().mkpath(folder.file("pic"));
    folder.write(QString("pic/%1.png").arg(png), "stale bytes from an older database");
    Run(Plan(SendAction::Picture, UseCounter::Picture), {QString("K%1").arg(png)});
    EXPECT_EQ(folder.read(QString("pic/%1.png").arg(png)), ImageBytes("PNG", Qt::blue));
}

// Stored values of several chunks (read from the database with SQLite's incremental blob I/O)
// reach their cache files whole. A picture's cache file (named by its id) of the same length with
// other bytes, left by another workstation, is rewritten rather than sent; a document's file of
// that kind may be another document's of the same name and is left as it is, the copy going under
// a name with the document's id.
TEST_F(SenderTest, LargeStoredValuesReachTheirCacheFilesWhole)
{
    QByteArray value(int(kCacheChunkBytes * 2 + 333), Qt::Uninitialized);
    for (int i = 0; i < value.size(); ++i)
        value[i] = char((i * 7 + i / 4099) & 0xff);
    QByteArray other = value;
    other[int(kCacheChunkBytes) + 1] = char(other[int(kCacheChunkBytes) + 1] ^ 0x80);
    const qint64 picture = InsertRowShared("knowledge", {{"name", "大图"}, {"extname", "png"}, {"pic", value}});
    const qint64 personalPicture = InsertRowPersonal("personal", {{"name", "私大"}, {"extname", "png"}, {"pic", value}});
    const qint64 document = InsertRowShared("file", {{"name", "big.v1"}, {"extname", "bin"}, {"file", value}});
    struct Case {
        std::function<CopyOutcome()> copy;
        QString cacheFile;
        QString besideOther;  // where the copy goes when other bytes hold cacheFile ("": rewritten)
    };
    const Case cases[] = {
        {[&] { return sender.CopyItemPicture(QString("W%1").arg(picture), true); },
         QString("pic/%1.png").arg(picture), ""},
        {[&] { return sender.CopyItemPicture(QString("P%1").arg(personalPicture), true); },
         QString("ppic/%1.png").arg(personalPicture), ""},
        {[&] { return sender.CopyStoredFile(QString::number(document), "bin"); }, "file/big.bin",
         QString("file/big(%1).bin").arg(document)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cacheFile.toStdString());
        for (const std::optional<QByteArray>& before : {std::optional<QByteArray>(), std::optional(other)}) {
            QFile::remove(folder.file(c.cacheFile));
            if (!c.besideOther.isEmpty())
                QFile::remove(folder.file(c.besideOther));
            if (before) {
                QDir().mkpath(QFileInfo(folder.file(c.cacheFile)).absolutePath());
                folder.write(c.cacheFile, *before);
            }
            ASSERT_EQ(c.copy(), CopyOutcome::Ready);
            const QString copy = before && !c.besideOther.isEmpty() ? c.besideOther : c.cacheFile;
            EXPECT_EQ(desktop.clipboardFiles, QStringList{folder.file(copy)});
            EXPECT_TRUE(folder.read(copy) == value) << (before ? "after a stale file" : "first send");
            if (before && !c.besideOther.isEmpty()) {
                EXPECT_TRUE(folder.read(c.cacheFile) == *before) << "the other file stays";
            }
        }
    }
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
}

// The use counter is written on a connection of its own off this thread: while another connection
// holds the database locked, the paste ends and the window's event loop keeps turning; the counter
// lands once the lock is released, and nothing is reported.
TEST_F(SenderTest, ACounterWaitsForALockOffTheWindowsThread)
{
    const DbBusyTimeouts saved = CurrentDbBusyTimeouts();
    // Long enough that a loaded machine never gives up before the test releases the lock.
    SetDbBusyTimeouts({600000, saved.atWorkMs});
    struct Restore {
        DbBusyTimeouts t;
        ~Restore()
        {
            SetDbBusyTimeouts(t);
            SetMessageHandlers({});
        }
    } restore{saved};
    QStringList reported;
    SetMessageHandlers({[&reported](const QString& text, const QString&) { reported << text; }, {}});

    const QString lockName = "test_lock_holder";
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", lockName);
        holder.setDatabaseName(DbPath(DbKind::Shared));
        ASSERT_TRUE(holder.open());
        // The send reads its entry at once; the lock comes before its paste has ended.
        bool pasted = false;
        sender.Run(Plan(SendAction::Text, UseCounter::Use), {QString("W%1").arg(noPic), "标题", "描述"},
                   [&] { pasted = true; });
        QSqlQuery lock(holder);
        ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE")) << lock.lastError().text().toStdString();
        QV_WAIT_FOR(pasted, "the paste ended while the database is locked");
        QV_WAIT_FOR(paste.PendingWork() == 0 && paste.writer().Pending() == 1,
                    "the counter handed to the writer, waiting for the lock");
        bool turned = false;
        QTimer::singleShot(0, [&] { turned = true; });
        QV_WAIT_FOR(turned, "the window's event loop turning while the counter waits");
        EXPECT_EQ(paste.writer().Pending(), 1) << "the counter did not wait for the lock";
        ASSERT_TRUE(lock.exec("COMMIT")) << lock.lastError().text().toStdString();
        lock = QSqlQuery();
        holder.close();
    }
    QSqlDatabase::removeDatabase(lockName);
    QV_WAIT_FOR(paste.writer().Pending() == 0, "the counter written after the lock was released");
    EXPECT_EQ(UseTime(DbKind::Shared, "knowledge", noPic), 1);
    EXPECT_TRUE(reported.isEmpty()) << reported.join("|").toStdString();
}

TEST_F(SenderTest, StoredFiles)
{
    Run(Plan(SendAction::StoredFile, UseCounter::Use), {QString("F%1").arg(doc), "report.final", " docx "});
    const QString sent = QString("file/%1/report.docx").arg(doc);
    EXPECT_EQ(desktop.clipboardFiles, QStringList{folder.file(sent)});
    EXPECT_EQ(folder.read(sent), QByteArray("DOCX"));
    EXPECT_TRUE(Pasted());
    QV_WAIT_FOR(UseTime(DbKind::Shared, "file", doc) == 1, "the document counted");

    // An empty document: nothing on the clipboard, no key, a message; counted as the list says.
    desktop.log.clear();
    desktop.SetClipboardText("half typed");
    Run(Plan(SendAction::StoredFile, UseCounter::Use, true), {QString("F%1").arg(emptyDoc), "空", "txt"});
    EXPECT_EQ(desktop.clipboardText, "half typed");
    EXPECT_FALSE(Pasted());
    EXPECT_EQ(messages.messages, QStringList{kEmptyDocumentMessage});
    paste.RunPendingWork();  // the counters handed to the writer are written
    EXPECT_EQ(UseTime(DbKind::Shared, "file", emptyDoc), 1);
    Run(Plan(SendAction::StoredFile, UseCounter::Use, false), {QString("F%1").arg(emptyDoc), "空", "txt"});
    paste.RunPendingWork();
    EXPECT_EQ(UseTime(DbKind::Shared, "file", emptyDoc), 1);
}

TEST_F(SenderTest, FailedCacheWriteIsReportedAndNothingPasted)
{
    folder.write("file", "a plain file where the folder belongs");
    Run(Plan(SendAction::StoredFile, UseCounter::Use), {QString("F%1").arg(doc), "report", "docx"});
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_TRUE(messages.messages.first().startsWith(QStringLiteral("错误号为：")))
        << messages.messages.first().toStdString();
    EXPECT_FALSE(Pasted());
    paste.RunPendingWork();
    EXPECT_EQ(UseTime(DbKind::Shared, "file", doc), 0);
}

TEST_F(SenderTest, ToolsViewsAndWebAddresses)
{
    Run(Plan(SendAction::Launch, UseCounter::Use), {QString("L%1").arg(tool), "", " /bin/true "});
    EXPECT_EQ(desktop.Calls("LaunchProgram").size(), 1);
    Run(Plan(SendAction::Launch, UseCounter::Use), {QString("L%1").arg(tool), "", folder.path()});
    EXPECT_EQ(desktop.Calls("OpenDocument").size(), 1);
    Run(Plan(SendAction::Launch, UseCounter::Use), {QString("L%1").arg(tool), "", "/no/such/tool"});
    EXPECT_EQ(messages.messages, QStringList{kPathNotFoundMessage});
    paste.RunPendingWork();
    EXPECT_EQ(UseTime(DbKind::Personal, "tools", tool), 3);  // counted also when not found

    Run(Plan(SendAction::ToolFile, UseCounter::Use), {QString("L%1").arg(tool), "", "/bin/true"});
    EXPECT_EQ(desktop.clipboardFiles, QStringList{"/bin/true"});
    EXPECT_TRUE(Pasted());
    QV_WAIT_FOR(UseTime(DbKind::Personal, "tools", tool) == 4, "the pasted tool file counted");
    desktop.log.clear();
    Run(Plan(SendAction::ToolFile, UseCounter::Use), {QString("L%1").arg(tool), "", "/no/such/tool"});
    EXPECT_FALSE(Pasted());
    EXPECT_EQ(messages.messages.size(), 2);
    paste.RunPendingWork();
    EXPECT_EQ(UseTime(DbKind::Personal, "tools", tool), 5);

    PickPlan view = Plan(SendAction::View, UseCounter::Use);
    view.view = "frmKnowledgeView";
    Run(view, {QString("W%1").arg(noPic)});
    EXPECT_EQ(views.opened, QStringList{"frmKnowledgeView"});
    paste.RunPendingWork();
    EXPECT_EQ(UseTime(DbKind::Shared, "knowledge", noPic), 1);

    const qint64 site = InsertRowShared("type", {{"name", "官网"}, {"itemid", 3}, {"flag", 1}, {"url", "www.example.com"}});
    Run(Plan(SendAction::WebAddress, UseCounter::None), {QString("C1%1").arg(site), "", "", "www.example.com"});
    EXPECT_TRUE(desktop.log.contains("OpenUrl http://www.example.com")) << desktop.log.join(";").toStdString();
    ExecuteSharedSql("update type set url=? where id=?", {"file:///etc/passwd", site});
    Run(Plan(SendAction::WebAddress, UseCounter::None), {QString("C1%1").arg(site), "", "", "www.example.com"});
    EXPECT_EQ(desktop.Calls("OpenUrl").size(), 1);
    EXPECT_EQ(messages.messages.last(), kWebAddressRefusedMessage);
}

// A company affair's or courier link's web address is opened as the file holds it now, from the
// query list and from the tree: a teammate's change of the address opens the new one, and an
// entry a teammate deleted opens nothing, is not counted and is said to be gone.
TEST_F(SenderTest, AWebAddressIsOpenedAsTheFileHoldsItNow)
{
    const qint64 affair = InsertRowShared("type", {{"name", "报销"}, {"itemid", 3}, {"flag", 1}, {"url", "http://a/old"}});
    const qint64 courier = InsertRowShared("type", {{"name", "圆通"}, {"itemid", 4}, {"flag", 1}, {"url", "http://e/old"}});
    const struct {
        const char* what;
        qint64 id;
        QString key;
        UseCounter counter;
    } cases[] = {
        {"an affair of the query list", affair, QString("C1%1").arg(affair), UseCounter::Use},
        {"a courier of the query list", courier, QString("E1%1").arg(courier), UseCounter::Use},
        {"an affair of the tree", affair, NodeKey::Type(3, 1, affair).text(), UseCounter::Tree},
        {"a courier of the tree", courier, NodeKey::Type(4, 1, courier).text(), UseCounter::Tree},
    };
    qvtest::OtherConnection other(DbPath(DbKind::Shared));
    int opened = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString now = QString("http://new/%1").arg(++opened);
        ASSERT_EQ(other.run("update type set url=? where id=?", {now, c.id}), "");
        // The fields hold the address as the row or node was shown.
        Run(Plan(SendAction::WebAddress, c.counter), {c.key, "", "http://shown/before", "http://shown/before"});
        EXPECT_EQ(desktop.Calls("OpenUrl").size(), opened);
        EXPECT_TRUE(desktop.log.contains("OpenUrl " + now)) << desktop.log.join(";").toStdString();
        EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
    }
    paste.RunPendingWork();
    const int affairUses = UseTime(DbKind::Shared, "type", affair);
    ASSERT_EQ(other.run("delete from type where id in (?,?)", {affair, courier}), "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.messages.clear();
        Run(Plan(SendAction::WebAddress, c.counter), {c.key, "", "http://shown/before", "http://shown/before"});
        EXPECT_EQ(desktop.Calls("OpenUrl").size(), opened) << "an address of an entry gone was opened";
        EXPECT_EQ(messages.messages, QStringList{kEntryGoneMessage});
    }
    paste.RunPendingWork();
    EXPECT_EQ(affairUses, 2);
    EXPECT_TRUE(QueryRowsShared("select id from type where id in (?,?)", {affair, courier}).isEmpty());
}

// Pictures, documents and hot keys wait for another workstation's lock as a text send does: read
// aside while the window's loop turns (the lock ends at its turn), and sent once it ends, without
// a box. A lock past the send's wait is told once, in the send's words, and nothing is sent.
TEST_F(SenderTest, PicturesDocumentsAndHotKeysWaitForALockAsATextSendDoes)
{
    config.SetHotKeyContent(0, QString::number(noPic));
    config.SetHotKeyCaptionFlag(0, "1");
    const struct {
        const char* what;
        std::function<void()> send;
        QString clipboard;  // the content set before the paste
    } cases[] = {
        {"a picture", [&] { Run(Plan(SendAction::Picture, UseCounter::Picture), {QString("K%1").arg(png)}); },
         "SetClipboardFiles " + folder.file(QString("pic/%1.png").arg(png))},
        {"a document",
         [&] { Run(Plan(SendAction::StoredFile, UseCounter::Use), {QString("F%1").arg(doc), "report.final", "docx"}); },
         "SetClipboardFiles " + folder.file(QString("file/%1/report.docx").arg(doc))},
        {"a hot key", [&] { HotKey(0); }, "SetClipboardText 标题\r\n描述\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        desktop.log.clear();
        messages.messages.clear();
        {
            qvtest::LockUntilLoopTurns lock;
            ASSERT_TRUE(lock.locked());
            c.send();
            EXPECT_TRUE(lock.released()) << "sent without waiting for the lock";
        }
        EXPECT_EQ(ContentAtEachPaste(), QStringList{c.clipboard}) << desktop.log.join(" ; ").toStdString();
        EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
    }

    const DbBusyTimeouts saved = CurrentDbBusyTimeouts();
    struct Restore {
        DbBusyTimeouts t;
        ~Restore() { SetDbBusyTimeouts(t); }
    } restore{saved};
    SetDbBusyTimeouts({100, 100});  // the send waits 200 ms
    qvtest::OtherConnection other(DbPath(DbKind::Shared));
    ASSERT_EQ(other.run("begin exclusive"), "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        desktop.log.clear();
        messages.messages.clear();
        c.send();
        EXPECT_FALSE(Pasted());
        ASSERT_EQ(messages.messages.size(), 1) << messages.messages.join("|").toStdString();
        EXPECT_TRUE(messages.messages.first().startsWith(kSendUnreachableMessage)) << messages.messages.first().toStdString();
        EXPECT_TRUE(messages.messages.first().contains("数据库已被锁定")) << messages.messages.first().toStdString();
    }
    EXPECT_EQ(other.run("rollback"), "");
    config.SetHotKeyContent(0, QString());
    config.SetHotKeyCaptionFlag(0, QString());
}

// A document a teammate changed reaches the chat window under its own name, with its new content,
// from a folder of its own: another file of that name in the cache folder (another document's, or
// what "导出所有文件" wrote) is left as it is.
TEST_F(SenderTest, AChangedDocumentReachesTheChatUnderItsOwnName)
{
    QDir().mkpath(folder.file("file"));
    folder.write("file/report.docx", "exported earlier");
    qvtest::OtherConnection other(DbPath(DbKind::Shared));
    for (const QByteArray& bytes : {QByteArray("DOCX"), QByteArray("DOCX, second edition"), QByteArray("DOCY")}) {
        SCOPED_TRACE(bytes.toStdString());
        ASSERT_EQ(other.run("update file set file=? where id=?", {bytes, doc}), "");
        Run(Plan(SendAction::StoredFile, UseCounter::Use), {QString("F%1").arg(doc), "report.final", "docx"});
        ASSERT_EQ(desktop.clipboardFiles.size(), 1);
        EXPECT_EQ(QFileInfo(desktop.clipboardFiles.first()).fileName(), "report.docx");
        EXPECT_EQ(folder.read(QString("file/%1/report.docx").arg(doc)), bytes);
        EXPECT_EQ(desktop.clipboardFiles.first(), folder.file(QString("file/%1/report.docx").arg(doc)));
    }
    EXPECT_EQ(folder.read("file/report.docx"), "exported earlier");
    // Renamed by a teammate after the row was shown: it reaches the chat under its new name.
    ASSERT_EQ(other.run("update file set name=?, extname=? where id=?", {"报价单", "txt", doc}), "");
    Run(Plan(SendAction::StoredFile, UseCounter::Use), {QString("F%1").arg(doc), "report.final", "docx"});
    ASSERT_EQ(desktop.clipboardFiles.size(), 1);
    EXPECT_EQ(desktop.clipboardFiles.first(), folder.file(QString("file/%1/报价单.txt").arg(doc)));
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
}

TEST_F(SenderTest, HotKeyText)
{
    const qint64 a = InsertRowShared("knowledge", {{"name", " A "}, {"description", "a"}});
    const qint64 b = InsertRowShared("knowledge", {{"name", "B"}, {"description", "b "}});
    struct Case {
        QString content;
        const char* flag;
        const char* endNewLine;
        QString expected;  // "" : nothing sent
    };
    const Case cases[] = {
        {QString("%1,%2").arg(a).arg(b), "1", "1", "A\r\na\r\n\r\nB\r\nb\r\n\r\n"},
        {QString("%1,%2").arg(a).arg(b), "1", "0", "A\r\na\r\n\r\nB\r\nb"},
        {QString("%1,%2").arg(a).arg(b), "0", "1", "a\r\n\r\nb\r\n\r\n"},
        {QString("%1").arg(a), "0", "0", "a"},
        {QString(" %1, x,,%2").arg(a).arg(b), "0", "0", "a\r\n\r\nb"},
        {"99999", "1", "1", ""},                        // no such item
        {QString("%1) or (1=1").arg(a), "0", "1", ""},  // not numbers
        {"", "1", "1", ""},
    };
    for (const Case& c : cases) {
        config.SetHotKeyContent(2, c.content);
        config.SetHotKeyCaptionFlag(2, c.flag);
        config.SetText(SettingKey::AddHotKeyEndNewLine, c.endNewLine);
        desktop.log.clear();
        desktop.clipboardKind.clear();
        HotKey(2);
        if (c.expected.isEmpty()) {
            EXPECT_EQ(desktop.clipboardKind, "") << c.content.toStdString();
            EXPECT_FALSE(Pasted()) << c.content.toStdString();
        } else {
            EXPECT_EQ(desktop.clipboardText, c.expected) << c.content.toStdString() << " " << c.flag << c.endNewLine;
            EXPECT_TRUE(Pasted());
        }
    }
    EXPECT_EQ(UseTime(DbKind::Shared, "knowledge", a), 0);  // no counter
    EXPECT_TRUE(desktop.Calls("ActivateWindow").isEmpty());
}

TEST_F(SenderTest, PicksInQuickSuccessionEachPasteTheirOwnContentInOrder)
{
    // The second pick comes while the first still waits in the paste queue: for the modifiers of
    // its hot key, or for the bar's 100 ms.
    const qint64 a = InsertRowShared("knowledge", {{"name", "A"}, {"description", "第一条"}});
    const qint64 b = InsertRowShared("knowledge", {{"name", "B"}, {"description", "第二条"}});
    config.SetHotKeyContent(0, QString::number(a));
    config.SetHotKeyContent(1, QString::number(b));
    config.SetText(SettingKey::AddHotKeyEndNewLine, "0");
    PickPlan bar = Plan(SendAction::Text, UseCounter::Result);
    bar.waitMs = 100;
    PickPlan barPicture = Plan(SendAction::Picture, UseCounter::ResultPicture);
    barPicture.waitMs = 100;
    const qint64 hello = InsertRowShared("simple", {{"name", "您好"}});
    const PickFields phrase{QString("S%1").arg(hello), "您好", ""};
    const QString picture = QString("SetClipboardImage 4x3");
    struct Case {
        const char* name;
        QList<int> held;  // modifier keys the user holds through both picks
        std::function<void()> first, second;
        QStringList expected;
    };
    const Case cases[] = {
        {"two hot keys with Ctrl+Alt held",
         {qv::kVkControl, qv::kVkMenu},
         [this] { sender.SendHotKey(0); },
         [this] { sender.SendHotKey(1); },
         {"SetClipboardText 第一条", "SetClipboardText 第二条"}},
        {"Enter in the bar, then a hot key",
         {},
         [&] { sender.Run(bar, phrase); },
         [this] { sender.SendHotKey(1); },
         {"SetClipboardText 您好\r\n", "SetClipboardText 第二条"}},
        {"a bar picture, then a bar text",
         {},
         [&] { sender.Run(barPicture, {QString("W%1").arg(jpg)}); },
         [&] { sender.Run(bar, phrase); },
         {picture, "SetClipboardText 您好\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.log.clear();
        desktop.HoldKeys(c.held);
        c.first();
        c.second();
        QV_EXPECT_WAIT_FOR(ContentAtEachPaste().size() == 2 && !paste.Busy(), "both pastes");
        EXPECT_EQ(ContentAtEachPaste(), c.expected) << desktop.log.join(" ; ").toStdString();
    }
}

TEST_F(SenderTest, APickWhoseChatWindowClosedTypesNothingIsNotCountedAndSaysSo)
{
    struct Case {
        const char* name;
        bool reused;  // the closed window's id went to a new window at once
    };
    for (const Case c : {Case{"closed", false}, Case{"its id reused", true}}) {
        SCOPED_TRACE(c.name);
        desktop.log.clear();
        messages.messages.clear();
        const qv::WindowId chat = desktop.AddWindow({"WeChatMainWndForPC", "微信"});
        desktop.SetForeground(chat);
        CaptureTargetWindow(kMainWindowCaption, desktop);
        ASSERT_EQ(g_TargetWindow, chat);
        if (c.reused) {
            desktop.ReplaceWindow(chat, {"WeChatMainWndForPC", "微信"});
            desktop.SetForeground(chat);
        } else {
            desktop.RemoveWindow(chat);
        }
        const int before = UseTime(DbKind::Shared, "knowledge", noPic);
        Run(Plan(SendAction::Text, UseCounter::Use), {QString("W%1").arg(noPic), "标题", "描述"});
        EXPECT_FALSE(Pasted());
        EXPECT_EQ(messages.messages, QStringList{kChatWindowClosedMessage});
        EXPECT_EQ(paste.PendingWork(), 0) << "a counter is due";
        EXPECT_EQ(UseTime(DbKind::Shared, "knowledge", noPic), before);
    }
}

// The chat window never becomes the active window (a window manager that does not answer, a
// window nothing brings back): nothing is typed, the send is not counted, and the user is told.
TEST_F(SenderTest, APickWhoseChatWindowIsNeverActivatedTypesNothingIsNotCountedAndSaysSo)
{
    paste.timings().managerGraceMs = 20;
    paste.timings().activateTimeoutMs = 100;
    const qv::WindowId chat = desktop.AddWindow({"WeChatMainWndForPC", "微信"});
    const qv::WindowId other = desktop.AddWindow({"Notepad", "记事本"});
    desktop.SetForeground(chat);
    CaptureTargetWindow(kMainWindowCaption, desktop);
    ASSERT_EQ(g_TargetWindow, chat);
    desktop.SetForeground(other);
    desktop.Window(chat)->acceptsActivation = false;
    desktop.Window(chat)->minimised = true;  // nor raised by the program itself
    desktop.log.clear();
    messages.messages.clear();
    const int before = UseTime(DbKind::Shared, "knowledge", noPic);
    Run(Plan(SendAction::Text, UseCounter::Use), {QString("W%1").arg(noPic), "标题", "描述"});
    QV_WAIT_FOR(!paste.Busy(), "the paste's end");
    EXPECT_FALSE(Pasted());
    EXPECT_EQ(messages.messages, QStringList{kChatWindowNotActivatedMessage});
    EXPECT_EQ(paste.PendingWork(), 0) << "a counter is due";
    EXPECT_EQ(UseTime(DbKind::Shared, "knowledge", noPic), before);
}

TEST_F(SenderTest, CopiesNeverPaste)
{
    EXPECT_EQ(sender.CopyItemPicture(QString("K%1").arg(jpg), true), CopyOutcome::Ready);
    EXPECT_EQ(desktop.clipboardFiles, QStringList{folder.file(QString("pic/%1.jpg").arg(jpg))});
    EXPECT_EQ(sender.CopyItemPicture(QString("K%1").arg(jpg), false), CopyOutcome::Ready);
    EXPECT_EQ(desktop.clipboardKind, "image");
    EXPECT_EQ(sender.CopyStoredFile(QString::number(doc), "无"), CopyOutcome::Ready);
    EXPECT_EQ(desktop.clipboardFiles, QStringList{folder.file("file/report")});
    EXPECT_EQ(sender.CopyStoredFile(QString::number(emptyDoc), "txt"), CopyOutcome::Empty);
    EXPECT_EQ(sender.CopyFileViaShell("/no/such", false), CopyOutcome::NotFound);
    EXPECT_FALSE(Pasted());
}

}  // namespace
