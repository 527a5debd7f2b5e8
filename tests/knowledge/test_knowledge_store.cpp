// The reads and writes of knowledge items against a fixture database with real picture files:
// the uniqueness test, inserts and updates with and without pictures, the size limit at save, the
// cached copy of a stored picture, and a row deleted while its window was open.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlRecord>
#include <QTimer>
#include <atomic>
#include <functional>
#include <sqlite3.h>
#include <sys/stat.h>

#include "app/globals.h"
#include "chat/cache_files.h"
#include "data/database.h"
#include "data/own_connection.h"
#include "data/pylib.h"
#include "knowledge/knowledge_fixture.h"
#include "knowledge/knowledge_store.h"
#include "many_rows.h"
#include "busy_writer.h"
#include "lock_until_loop_turns.h"
#include "other_connection.h"
#include "test_fifo.h"
#include "test_support.h"

namespace {

// A 1 x 1 GIF (Qt reads GIF but does not write it).
const QByteArray kGif =
    QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");

ino_t Inode(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_ino;
}

class KnowledgeStoreTest : public KnowledgeDbTest {
protected:
    void SetUp() override
    {
        g_UserName = "tester";
        g_MaxPicMB = 2;
        KnowledgeDbTest::SetUp();
        bigA = InsertRowShared("type", {{"name", "大类甲"}, {"itemid", 2}});
        bigB = InsertRowShared("type", {{"name", "大类乙"}, {"itemid", 2}});
        smallA = InsertRowShared("goods", {{"name", "小类甲"}, {"typeid", bigA}});
        smallB = InsertRowShared("goods", {{"name", "小类乙"}, {"typeid", bigB}});
        apple = InsertRowShared("knowledge", {{"name", "Apple"},
                                              {"description", "fruit"},
                                              {"typeid", bigA},
                                              {"goodsid", smallA},
                                              {"commonflag", 1},
                                              {"username", "old"},
                                              {"extname", "jpg"},
                                              {"pic", jpg}});
        quote = InsertRowShared("knowledge", {{"name", "O'Brien"}, {"typeid", bigB}, {"goodsid", smallB}});
        QDir().mkpath(folder.file("my.photos"));
    }

    KnowledgeValues Fields(const QString& title) const
    {
        KnowledgeValues f;
        f.title = title;
        f.description = "  一段描述  ";
        f.bigCategoryId = bigB;
        f.smallCategoryId = smallB;
        f.common = true;
        return f;
    }
    static QSqlRecord Row(qint64 id)
    {
        const QList<QSqlRecord> rows = QueryRowsShared(
            "select name,description,typeid,goodsid,commonflag,pycode,username,pic,extname from knowledge where id=?",
            {id});
        return rows.isEmpty() ? QSqlRecord() : rows.first();
    }
    static int Count() { return CountShared("select count(0) from knowledge"); }
    PendingPicture Loaded(qint64 id) const
    {
        const KnowledgeRow row = ReadKnowledgeRow(id);
        return LoadedPicture(row, CacheStoredPicture(row));
    }

    clsPYLib pinyin;
    qint64 bigA = 0, bigB = 0, smallA = 0, smallB = 0, apple = 0, quote = 0;
};

TEST_F(KnowledgeStoreTest, TitleUniquenessAcrossTheTable)
{
    const struct {
        const char* name;
        QString title;
        std::optional<qint64> except;
        bool taken;
    } cases[] = {
        {"the same title in another category", "Apple", std::nullopt, true},
        {"letters A-Z compare without case (the name column is NOCASE)", "aPPLE", std::nullopt, true},
        {"the title is trimmed first", "  Apple ", std::nullopt, true},
        {"an apostrophe is bound, not pasted", "O'Brien", std::nullopt, true},
        {"an apostrophe in a free title", "Don't", std::nullopt, false},
        {"a statement in the title stays a title", "x' or '1'='1", std::nullopt, false},
        {"an item keeps its own title", "Apple", apple, false},
        {"an item keeps its own title in another case", "APPLE", apple, false},
        {"an item may not take another's title", "O'Brien", apple, true},
        {"a free title", "Banana", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KnowledgeTitleTaken(c.title, c.except), c.taken);
    }
}

// The check reads the file as it is now: a title another workstation committed a moment after a
// check is taken at the next one, and one it renamed away is free again (a check that answered
// from rows held since the first would miss both).
TEST_F(KnowledgeStoreTest, TitleCheckSeesWhatAnotherConnectionCommittedAMomentAgo)
{
    ASSERT_FALSE(KnowledgeTitleTaken("Cherry", std::nullopt));
    ASSERT_TRUE(KnowledgeTitleTaken("O'Brien", std::nullopt));
    qvtest::OtherConnection other(SharedDbPath());
    ASSERT_TRUE(other.ok());
    ASSERT_EQ(other.run("insert into knowledge (name,typeid,goodsid) values (?,?,?)", {"Cherry", bigA, smallA}), "");
    ASSERT_EQ(other.run("update knowledge set name=? where id=?", {"O'Neil", quote}), "");
    EXPECT_TRUE(KnowledgeTitleTaken("Cherry", std::nullopt));
    EXPECT_TRUE(KnowledgeTitleTaken(" cherry", apple));
    EXPECT_FALSE(KnowledgeTitleTaken("O'Brien", std::nullopt));
    EXPECT_TRUE(KnowledgeTitleTaken("O'Neil", apple));
    EXPECT_FALSE(KnowledgeTitleTaken("O'Neil", quote));
}

// The check reads a large table in parts, each its own short read: another workstation's commit,
// which waits for no lock here, gets through between any two of them, and the parts add up to
// the whole table (titles at its first and last rows, an item that may keep its own title).
TEST_F(KnowledgeStoreTest, TheTitleCheckOfALargeTableLeavesTheFileFreeBetweenItsParts)
{
    qvtest::InsertNamedRows(DbKind::Shared, "knowledge", QStringLiteral("条目"), 30000);
    const qint64 last = QueryRowsShared("select max(id) from knowledge").first().value(0).toLongLong();
    std::atomic<int> parts{0}, refused{0};
    g_countAsidePartEnded = [&] {
        ++parts;
        if (!qvtest::CommitWithoutWaiting(SharedDbPath(), "两段之间"))
            ++refused;
    };
    const struct {
        const char* name;
        QString title;
        std::optional<qint64> except;
        bool taken;
    } cases[] = {
        {"the first row's title", "Apple", std::nullopt, true},
        {"the last row's title", "条目30000", std::nullopt, true},
        {"the last row keeps its own title", "条目30000", last, false},
        {"a free title", "条目30001", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = parts;
        EXPECT_EQ(KnowledgeTitleTaken(c.title, c.except), c.taken);
        EXPECT_GE(parts - before, 2);
    }
    g_countAsidePartEnded = {};
    EXPECT_EQ(refused.load(), 0);
    EXPECT_EQ(CountShared("select count(0) from simple where name='两段之间'"), parts.load());
}

// The check reads the whole table (the name has no index): the window's thread goes on handling
// its events meanwhile. Here the file is locked by another connection when the check begins, and
// a timer of the window's thread ends that lock: the check then gets through. Were the check made
// on the window's thread, the timer could not run before it and the check would fail on the lock.
TEST_F(KnowledgeStoreTest, TheWindowsThreadHandlesItsEventsWhileTheTitleCheckReads)
{
    const DbBusyTimeouts saved = CurrentDbBusyTimeouts();
    SetDbBusyTimeouts({saved.atStartMs, 5000});
    qvtest::OtherConnection other(SharedDbPath());
    ASSERT_TRUE(other.ok());
    ASSERT_EQ(other.run("BEGIN EXCLUSIVE"), "");
    bool released = false;
    QTimer::singleShot(0, [&] { released = other.run("ROLLBACK").isEmpty(); });
    bool taken = false;
    QString error;
    try {
        taken = KnowledgeTitleTaken("Apple", std::nullopt);
    } catch (const DbError& e) {
        error = e.description();
    }
    SetDbBusyTimeouts(saved);
    EXPECT_TRUE(released);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(taken);
    if (!released)
        other.run("ROLLBACK");
}

// A save's commit waits for the reads of other connections (the table read aside at a start, a
// colleague's listing) and for the disk: the window's thread goes on handling its events meanwhile.
// Here another connection is reading when the save begins, and a timer of the window's thread ends
// that read. Were the commit made on the window's thread, the timer could not run before it and the
// save would fail on the lock once the busy wait is out.
TEST_F(KnowledgeStoreTest, TheWindowsThreadHandlesItsEventsWhileASaveCommits)
{
    const DbBusyTimeouts saved = CurrentDbBusyTimeouts();
    SetDbBusyTimeouts({saved.atStartMs, 3000});
    qvtest::OtherConnection other(SharedDbPath());
    ASSERT_TRUE(other.ok());
    const struct {
        const char* name;
        std::function<qint64()> save;
    } cases[] = {
        {"new item", [&] { return InsertKnowledge(Fields("Pear"), PendingPicture(), pinyin).id; }},
        {"edit", [&] { return UpdateKnowledge(Fields("Quince"), Loaded(quote), pinyin).id; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(other.run("BEGIN"), "");
        ASSERT_EQ(other.run("select count(0) from knowledge"), "");
        bool released = false;
        {
            QObject timers;  // a timer that has not run by the end of the case never runs
            QTimer::singleShot(0, &timers, [&] { released = other.run("COMMIT").isEmpty(); });
            QString error;
            qint64 id = 0;
            try {
                id = c.save();
            } catch (const DbError& e) {
                error = e.description();
            }
            EXPECT_TRUE(released);
            EXPECT_EQ(error, "");
            EXPECT_EQ(Row(id).value("name").toString(), c.name == QString("edit") ? "Quince" : "Pear");
        }
        if (!released)
            other.run("COMMIT");
    }
    SetDbBusyTimeouts(saved);
}

// Beside a teammate's write under way (its write lock held until the window's loop turns), a save
// waits for the lock aside and goes through: its category check reads first, and a transaction
// that had read would then be refused the write at once ("database is locked").
TEST_F(KnowledgeStoreTest, ASaveWaitsAsideForATeammatesWrite)
{
    const struct {
        const char* name;
        std::function<qint64()> save;
    } cases[] = {
        {"new item", [&] { return InsertKnowledge(Fields("Pear"), PendingPicture(), pinyin).id; }},
        {"edit", [&] { return UpdateKnowledge(Fields("Quince"), Loaded(quote), pinyin).id; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::LockUntilLoopTurns teammate(true, qvtest::LockUntilLoopTurns::Held::WriteLock);
        ASSERT_TRUE(teammate.locked());
        qint64 id = 0;
        EXPECT_NO_THROW(id = c.save());
        EXPECT_TRUE(teammate.released()) << "the write lock was not waited for aside";
        EXPECT_EQ(Row(id).value("name").toString(), c.name == QString("edit") ? "Quince" : "Pear");
    }
}

TEST_F(KnowledgeStoreTest, ValidationRunsTheChecksThenUniqueness)
{
    KnowledgeInput in;
    in.title = "   ";
    in.description = "d";
    in.bigCategoryIndex = 1;
    in.smallCategoryIndex = 1;
    EXPECT_EQ(ValidateKnowledge(in).message, kKnowledgeEnterTitleMessage);
    in.title = "apple";
    const KnowledgeCheck taken = ValidateKnowledge(in);
    EXPECT_EQ(taken.message, kKnowledgeTitleExistsMessage);
    EXPECT_EQ(taken.focus, KnowledgeField::None);
    in.existing = true;
    in.key = QString("K%1").arg(apple);
    in.id = apple;
    EXPECT_TRUE(ValidateKnowledge(in).ok);
}

TEST_F(KnowledgeStoreTest, InsertWritesTrimmedFieldsAndTheChosenPicture)
{
    PendingPicture picture;
    picture.Choose(WritePicture("my.photos/cat.large.png", png));
    const KnowledgeSaveResult saved = InsertKnowledge(Fields(" It's new "), picture, pinyin);
    ASSERT_EQ(saved.pictureRefusal, PictureRefusal::None);
    EXPECT_TRUE(saved.hasPicture);
    const QSqlRecord r = Row(saved.id);
    EXPECT_EQ(r.value("name").toString(), "It's new");
    EXPECT_EQ(r.value("description").toString(), "一段描述");
    EXPECT_EQ(r.value("typeid").toLongLong(), bigB);
    EXPECT_EQ(r.value("goodsid").toLongLong(), smallB);
    EXPECT_EQ(r.value("commonflag").toInt(), 1);
    EXPECT_EQ(r.value("pycode").toString(), pinyin.getPYEx("It's new"));
    EXPECT_EQ(r.value("username").toString(), "tester");
    EXPECT_EQ(r.value("pic").toByteArray(), png);
    EXPECT_EQ(r.value("extname").toString(), "large");

    PendingPicture none;
    none.Choose("/somewhere/x.jpg");
    none.Clear();
    const KnowledgeSaveResult plain = InsertKnowledge(Fields("无图"), none, pinyin);
    EXPECT_FALSE(plain.hasPicture);
    EXPECT_NE(plain.id, saved.id);
    EXPECT_TRUE(Row(plain.id).value("pic").isNull());
    EXPECT_EQ(Row(plain.id).value("name").toString(), "无图");
}

TEST_F(KnowledgeStoreTest, ChosenFileExtensions)
{
    const struct {
        QString file;
        QString extname;  // "" when the file cannot be stored
    } cases[] = {
        {"cat.jpg", "jpg"}, {"my.photos/cat.jpg", "jpg"}, {"cat.large.png", "large"},
        {"pic.GIF", "GIF"}, {"my.photos/cat", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const int before = Count();
        PendingPicture picture;
        picture.Choose(WritePicture(c.file, kGif));
        if (c.extname.isEmpty()) {
            try {
                InsertKnowledge(Fields("t " + c.file), picture, pinyin);
                ADD_FAILURE() << "stored a file without extension";
            } catch (const KnowledgeError& e) {
                EXPECT_EQ(e.number(), kKnowledgeErrorNoExtension);
            }
            EXPECT_EQ(Count(), before);
            continue;
        }
        const qint64 id = InsertKnowledge(Fields("t " + c.file), picture, pinyin).id;
        EXPECT_EQ(Row(id).value("extname").toString(), c.extname);
        // The cached copy is named by the id and that extension, directly in pic.
        EXPECT_EQ(CacheStoredPicture(ReadKnowledgeRow(id)).cachedPath,
                  folder.file(QString("pic/%1.%2").arg(id).arg(c.extname)));
    }
}

TEST_F(KnowledgeStoreTest, SizeLimitAtSave)
{
    constexpr qint64 MB = 1024 * 1024;
    using R = PictureRefusal;
    const struct {
        int limit;
        qint64 size;
        PictureRefusal refusal;
    } cases[] = {
        {2, 2 * MB + MB / 2, R::None},        // rounds down to 2
        {2, 2 * MB + MB / 2 + 1, R::TooBig},  // rounds to 3
        {1, MB + MB / 2 - 1, R::None},
        {1, MB + MB / 2, R::TooBig},  // a half rounds to the even 2
        {0, 10, R::NotPicture},       // within the limit, but cut to 10 bytes no picture is left
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const QString path = WritePicture("big.jpg", jpg);
        ASSERT_TRUE(QFile::resize(path, c.size));  // sparse: cheap to make, real to read
        const ChosenPictureBytes read = ReadChosenPicture(path, c.limit);
        EXPECT_EQ(int(read.refusal), int(c.refusal));
        EXPECT_EQ(read.bytes.size(), c.refusal == R::None ? c.size : 0);
    }
}

TEST_F(KnowledgeStoreTest, AFileThatGrewAfterTheChoiceIsRefusedAndNothingWritten)
{
    g_MaxPicMB = 1;
    const QString path = WritePicture("grow.jpg", jpg);
    ASSERT_TRUE(QFile::resize(path, 1024 * 1024));
    ASSERT_FALSE(TooBigForLimit(QFileInfo(path).size(), g_MaxPicMB));  // accepted when chosen
    PendingPicture fresh;
    fresh.Choose(path);
    PendingPicture edit = Loaded(apple);
    edit.Choose(path);
    ASSERT_TRUE(QFile::resize(path, 2 * 1024 * 1024));  // grows before the save

    const int before = Count();
    EXPECT_EQ(InsertKnowledge(Fields("Grown"), fresh, pinyin).pictureRefusal, PictureRefusal::TooBig);
    EXPECT_EQ(Count(), before);

    const KnowledgeSaveResult update = UpdateKnowledge(Fields("Renamed"), edit, pinyin);
    EXPECT_EQ(update.pictureRefusal, PictureRefusal::TooBig);
    EXPECT_EQ(Row(apple).value("name").toString(), "Apple");
    EXPECT_EQ(Row(apple).value("pic").toByteArray(), jpg);
}

TEST_F(KnowledgeStoreTest, AChosenNameThatIsNoLongerARegularFileIsRefusedWithItsNumber)
{
    // Chosen as a picture, then the name came to mean something else before the save.
    const QString fifo = folder.file("x.jpg");
    ASSERT_TRUE(qvtest::MakeFifo(fifo));
    QDir().mkpath(folder.file("folder.jpg"));
    const struct {
        QString path;
        int number;
    } cases[] = {
        {fifo, kKnowledgeErrorFileAccess},
        {folder.file("folder.jpg"), kKnowledgeErrorFileAccess},
        {folder.file("gone.jpg"), kKnowledgeErrorFileNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        PendingPicture picture;
        picture.Choose(c.path);
        const int before = Count();
        qvtest::FifoWatchdog watchdog(fifo);
        try {
            InsertKnowledge(Fields("Chosen"), picture, pinyin);
            ADD_FAILURE() << "stored a file that is not there as a regular file";
        } catch (const KnowledgeError& e) {
            EXPECT_EQ(e.number(), c.number);
        }
        watchdog.Done();
        ASSERT_FALSE(watchdog.hadToUnblock()) << "the save blocked on the FIFO";
        EXPECT_EQ(Count(), before);
    }
}

TEST_F(KnowledgeStoreTest, UpdatePictureKeepReplaceRemove)
{
    const QString newPng = WritePicture("my.photos/new.png", png);
    const struct {
        const char* name;
        qint64 id;
        std::function<void(PendingPicture&)> steps;
        QVariant pic;  // invalid: Null
        QString extname;
        bool hasPicture;
    } cases[] = {
        {"untouched keeps the stored picture", apple, [](auto&) {}, jpg, "jpg", true},
        {"replaced", apple, [&](auto& p) { p.Choose(newPng); }, png, "png", true},
        {"cleared", apple, [](auto& p) { p.Clear(); }, QVariant(), "", false},
        {"cleared without a picture writes Null and an empty extension", quote, [](auto& p) { p.Clear(); }, QVariant(),
         "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateRowShared("knowledge", apple, {{"pic", jpg}, {"extname", "jpg"}});
        UpdateRowShared("knowledge", quote, {{"pic", QVariant()}, {"extname", "stale"}});
        PendingPicture p = Loaded(c.id);
        c.steps(p);
        const KnowledgeSaveResult saved = UpdateKnowledge(Fields(QString("Title %1").arg(c.name)), p, pinyin);
        EXPECT_EQ(saved.id, c.id);
        EXPECT_EQ(saved.hasPicture, c.hasPicture);
        const QSqlRecord r = Row(c.id);
        EXPECT_EQ(r.value("pic").isNull(), !c.pic.isValid());
        if (c.pic.isValid()) {
            EXPECT_EQ(r.value("pic").toByteArray(), c.pic.toByteArray());
        }
        EXPECT_EQ(r.value("extname").toString(), c.extname);
        EXPECT_EQ(r.value("username").toString(), c.id == apple ? "old" : "");  // an update leaves it
        EXPECT_EQ(r.value("goodsid").toLongLong(), smallB);
    }
}

TEST_F(KnowledgeStoreTest, CachedCopyIsWrittenOnceAndGoneAfterAnUpdate)
{
    const KnowledgeRow row = ReadKnowledgeRow(apple);
    EXPECT_TRUE(row.hasPicture);
    EXPECT_EQ(row.extname, "jpg");
    EXPECT_EQ(row.pictureSize, jpg.size());
    const QString path = folder.file(QString("pic/%1.jpg").arg(apple));
    ASSERT_FALSE(QFileInfo::exists(folder.file("pic")));

    const StoredPicture first = CacheStoredPicture(row);
    EXPECT_EQ(first.cachedPath, path);
    EXPECT_TRUE(first.bytes.isEmpty());
    EXPECT_EQ(folder.read(QString("pic/%1.jpg").arg(apple)), jpg);
    const ino_t written = Inode(path);

    // A second load finds the copy and leaves it alone (no new file was renamed into place).
    EXPECT_EQ(CacheStoredPicture(ReadKnowledgeRow(apple)).cachedPath, path);
    EXPECT_EQ(Inode(path), written);

    // A copy of another length, or of the same length with other bytes (left by an older picture
    // or another workstation), is stale: written again from the row.
    QByteArray sameLength = jpg;
    sameLength[sameLength.size() / 2] = char(sameLength[sameLength.size() / 2] ^ 0x5a);
    for (const QByteArray& stale : {QByteArray("old bytes"), sameLength}) {
        folder.write(QString("pic/%1.jpg").arg(apple), stale);
        EXPECT_EQ(CacheStoredPicture(ReadKnowledgeRow(apple)).cachedPath, path);
        EXPECT_EQ(folder.read(QString("pic/%1.jpg").arg(apple)), jpg) << stale.size();
    }

    // An update, even one that keeps the picture, deletes the copy named by the loaded extname.
    const PendingPicture kept = Loaded(apple);
    UpdateKnowledge(Fields("Apple"), kept, pinyin);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(CacheStoredPicture(ReadKnowledgeRow(apple)).cachedPath, path);
    EXPECT_EQ(folder.read(QString("pic/%1.jpg").arg(apple)), jpg);

    // Replacing it with a png: the old copy goes, the next load writes <id>.png.
    PendingPicture replaced = Loaded(apple);
    replaced.Choose(WritePicture("b.png", png));
    UpdateKnowledge(Fields("Apple"), replaced, pinyin);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(Loaded(apple).cachedPath(), folder.file(QString("pic/%1.png").arg(apple)));
}

TEST_F(KnowledgeStoreTest, AnExtnameThatIsNoPlainExtensionBuildsNoPath)
{
    const QStringList bad{"../../escape", "a/b", "..", "x y", QString(40, 'j')};
    for (const QString& ext : bad) {
        SCOPED_TRACE(ext.toStdString());
        const qint64 id = InsertRowShared("knowledge", {{"name", "bad " + ext}, {"extname", ext}, {"pic", jpg}});
        const KnowledgeRow row = ReadKnowledgeRow(id);
        EXPECT_TRUE(KnowledgePictureCachePath(id, ext).isEmpty());
        const StoredPicture stored = CacheStoredPicture(row);
        EXPECT_TRUE(stored.cachedPath.isEmpty());
        EXPECT_EQ(stored.bytes, jpg);  // shown from memory
        const PendingPicture p = LoadedPicture(row, stored);
        EXPECT_TRUE(p.hasStored());
        EXPECT_TRUE(p.viewTarget().isEmpty());
        UpdateKnowledge(Fields("bad " + ext), p, pinyin);  // deletes nothing, throws nothing
    }
    EXPECT_FALSE(QFileInfo::exists(folder.file("pic"))) << "no cache file was made";
    EXPECT_TRUE(QDir(folder.path()).entryList({"escape*"}).isEmpty());
    EXPECT_TRUE(QDir(folder.path() + "/..").entryList({"escape*"}).isEmpty());
}

TEST_F(KnowledgeStoreTest, UpdatingARowDeletedMeanwhileFailsAndWritesNothing)
{
    const PendingPicture loaded = Loaded(apple);
    const QString cached = loaded.cachedPath();
    ASSERT_TRUE(QFileInfo::exists(cached));
    ExecuteSharedSql("delete from knowledge where id=?", {apple});
    const int before = Count();
    try {
        UpdateKnowledge(Fields("Back again"), loaded, pinyin);
        ADD_FAILURE() << "the update of a deleted row succeeded";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), kDbErrorNoRow);
    }
    EXPECT_EQ(Count(), before);
    EXPECT_EQ(CountShared("select count(0) from knowledge where name=?", {"Back again"}), 0);
    // And a state of a new item names no row to change.
    EXPECT_THROW(UpdateKnowledge(Fields("x"), PendingPicture(), pinyin), DbError);
}

TEST_F(KnowledgeStoreTest, ReadRowAndCategoryNames)
{
    const KnowledgeRow row = ReadKnowledgeRow(apple);
    EXPECT_EQ(row.id, apple);
    EXPECT_EQ(row.title, "Apple");
    EXPECT_EQ(row.description, "fruit");
    EXPECT_EQ(row.bigCategoryId, bigA);
    EXPECT_EQ(row.smallCategoryId, smallA);
    EXPECT_EQ(row.bigCategoryName, "大类甲");
    EXPECT_EQ(row.smallCategoryName, "小类甲");
    EXPECT_EQ(row.commonFlag, 1);

    const qint64 nulls =
        InsertRowShared("knowledge", {{"name", "空"}, {"description", QVariant()}, {"extname", "jpg"}});
    const KnowledgeRow empty = ReadKnowledgeRow(nulls);
    EXPECT_EQ(empty.description, "");
    EXPECT_EQ(empty.bigCategoryName, "");
    EXPECT_FALSE(empty.hasPicture);
    EXPECT_EQ(empty.extname, "");  // an extname without a picture is not taken
    EXPECT_FALSE(CacheStoredPicture(empty).hasPicture());

    const KnowledgeCategoryNames names = ReadSmallCategoryNames(smallB);
    EXPECT_EQ(names.bigCategoryName, "大类乙");
    EXPECT_EQ(names.smallCategoryName, "小类乙");
    EXPECT_THROW(ReadSmallCategoryNames(999999), DbError);

    try {
        ReadKnowledgeRow(999999);
        ADD_FAILURE() << "a missing row was read";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), kDbErrorNoRow);
    }
}

}  // namespace
