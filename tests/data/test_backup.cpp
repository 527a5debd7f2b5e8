// Backup, restore and compaction of the database files in a temporary program folder: what a
// backup holds, which names a backup refuses, what killed backups left behind, which files a
// restore refuses (leaving the live file byte for byte as it was), the safety copy, and
// compaction after deletes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QSysInfo>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "app/file_error_text.h"
#include "app/globals.h"
#include "app/messages.h"
#include "backup_fixture.h"
#include "busy_writer.h"
#include "data/backup.h"
#include "data/database.h"
#include "file_size_limit.h"
#include "qstring_print.h"
#include "test_support.h"

namespace {

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

class BackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureDatabases();
        qvtest::AddKnowledgeRows(SharedDbPath(), "live", 40, 4, 3000);
    }
    // A finished backup of the live database of this kind, at name in the program folder.
    QString MakeBackup(DbKind kind, const QString& name)
    {
        const QString path = folder.file(name);
        BackupDatabase(kind, path);
        return path;
    }

    qvtest::TempProgramFolder folder;
};

TEST_F(BackupTest, BackupHoldsEveryRowAndReplacesTheChosenFileOnlyWhenDone)
{
    const QString target = folder.file("Corvix20190704153012");
    folder.write("Corvix20190704153012", "an older file");
    QList<qint64> progress;
    BackupDatabase(DbKind::Shared, target, [&](qint64 done, qint64 total) { progress << done << total; });
    EXPECT_EQ(qvtest::RowsDigest(target, DbKind::Shared), qvtest::RowsDigest(SharedDbPath(), DbKind::Shared));
    EXPECT_NO_THROW(ValidateBackupSource(DbKind::Shared, target));
    ASSERT_GE(progress.size(), 2);
    EXPECT_EQ(progress[progress.size() - 2], progress.back()) << "the last report is the whole file";
    // Nothing but the two databases and the backup: no temporary file stays behind.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 3)
        << QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).join(",").toStdString();

    // A folder that is not there, and the live file itself: refused, nothing written.
    const QByteArray live = FileBytes(SharedDbPath());
    EXPECT_THROW(BackupDatabase(DbKind::Shared, folder.file("missing/Corvix.bak")), DbError);
    EXPECT_FALSE(QFileInfo::exists(folder.file("missing")));
    EXPECT_THROW(BackupDatabase(DbKind::Shared, SharedDbPath()), DbError);
    EXPECT_EQ(FileBytes(SharedDbPath()), live);
}

// The live file is copied in short reads that hold one committed state together. A teammate's
// commit, made with the work's 1 s wait while the copy is under way, gets in between two parts of
// the copy, and the copy begins again: the backup holds the rows as that commit left them. One
// made once the bytes are copied gets through without waiting.
TEST_F(BackupTest, ATeammatesCommitDuringTheCopyGetsInAndTheBackupHoldsOneCommittedState)
{
    qvtest::AddKnowledgeRows(SharedDbPath(), "more", 40, 1, 100000);  // some MB: the copy has chunks
    const QByteArray before = qvtest::RowsDigest(SharedDbPath(), DbKind::Shared);
    // Parts of one chunk each, however fast the machine copies.
    const auto restore = qScopeGuard([] { g_backupPartMs = kBackupPartMs; });
    g_backupPartMs = 0;
    const QString target = folder.file(QStringLiteral("Corvix.bak"));
    std::optional<bool> storedWhileCopying, storedOnceCopied;
    BackupDatabase(DbKind::Shared, target, [&](qint64 done, qint64 total) {
        if (done < total && !storedWhileCopying) {
            // The teammate's program on a thread of its own; the copy goes on once it is done.
            std::thread teammate([&] { storedWhileCopying = qvtest::CommitWaiting(SharedDbPath(), "复制之中", 1000); });
            teammate.join();
        } else if (done == total && !storedOnceCopied) {
            storedOnceCopied = qvtest::CommitWithoutWaiting(SharedDbPath(), "复制之后");
        }
    });
    ASSERT_TRUE(storedWhileCopying.has_value()) << "the copy was made in one part";
    ASSERT_TRUE(storedOnceCopied.has_value());
    EXPECT_TRUE(*storedWhileCopying) << "the teammate's commit was refused";
    EXPECT_TRUE(*storedOnceCopied);
    const QByteArray backup = qvtest::RowsDigest(target, DbKind::Shared);
    EXPECT_NE(backup, before) << "the copy did not begin again after the commit";
    qvtest::ExecOnFile(SharedDbPath(), "DELETE FROM simple WHERE name='复制之后'");
    EXPECT_EQ(backup, qvtest::RowsDigest(SharedDbPath(), DbKind::Shared));
    EXPECT_NO_THROW(ValidateBackupSource(DbKind::Shared, target));
}

// The kernel copies the live file's bytes; where it does not (another file system, a system
// without the calls, a failure), the bytes go through a buffer, from the start or from wherever
// the kernel stopped (here mid-page): either way the copy is the live file, byte for byte.
TEST_F(BackupTest, ACopyThroughTheBufferFromAnyPlaceIsTheLiveFileByteForByte)
{
    qvtest::AddKnowledgeRows(SharedDbPath(), "more", 40, 1, 100000);  // some MB: the copy has chunks
    const QByteArray live = FileBytes(SharedDbPath());
    constexpr qint64 kNoLimit = std::numeric_limits<qint64>::max();
    const auto restore = qScopeGuard([] { g_backupKernelCopyLimit = kNoLimit; });
    for (const qint64 limit : {qint64(0), qint64(1024 * 1024 + 1000), kNoLimit}) {
        SCOPED_TRACE(limit);
        g_backupKernelCopyLimit = limit;
        const QString target = folder.file(QStringLiteral("Corvix-%1.bak").arg(limit));
        BackupDatabase(DbKind::Shared, target);
        EXPECT_EQ(FileBytes(target).size(), live.size());
        EXPECT_TRUE(FileBytes(target) == live);
    }
}

// A backup holds the rows last committed, whatever journal the live file is in: in WAL mode the
// latest rows are in the log beside the file (kept there by a writer that is still open and never
// checkpoints), not in the file itself.
// The chooser accepts any name the file system stores (255 bytes here); the copy written first
// beside it must fit as well.
TEST_F(BackupTest, ABackupTakesTheLongestNameTheFileSystemStores)
{
    const QString name = QString(83, QChar(0x6C49)) + QStringLiteral("ab.bak");  // 255 bytes
    ASSERT_EQ(QFile::encodeName(name).size(), 255);
    QDir(folder.path()).mkdir(QStringLiteral("long"));
    const QString target = folder.file(QStringLiteral("long/") + name);
    BackupDatabase(DbKind::Shared, target);
    CheckBackupCopy(DbKind::Shared, target);
    EXPECT_EQ(QDir(folder.file(QStringLiteral("long"))).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

// A name a folder has already: the error says so, and the folder stays as it was.
TEST_F(BackupTest, ABackupOntoAFoldersNameSaysAFolderHasThatName)
{
    for (const char* name : {"empty.bak", "full.bak"}) {
        SCOPED_TRACE(name);
        const QString target = folder.file(QLatin1String(name));
        ASSERT_TRUE(QDir().mkpath(target));
        if (QLatin1String(name) == QLatin1String("full.bak"))
            folder.write(QStringLiteral("full.bak/keep.txt"), "kept");
        try {
            BackupDatabase(DbKind::Shared, target);
            ADD_FAILURE() << "no error";
        } catch (const DbError& e) {
            EXPECT_EQ(e.description(), FileErrorDescription(EISDIR, target));
        }
        EXPECT_TRUE(QFileInfo(target).isDir());
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).filter(".bak"), QStringList())
            << "a copy left beside it";
    }
    EXPECT_EQ(QDir(folder.file("full.bak")).entryList(QDir::Files), QStringList{"keep.txt"});
}

TEST_F(BackupTest, BackupHoldsTheCommittedRowsInEveryJournalMode)
{
    for (const char* mode : {"DELETE", "TRUNCATE", "PERSIST", "WAL"}) {
        SCOPED_TRACE(mode);
        qvtest::SqliteHandle writer(SharedDbPath());
        writer.exec(QStringLiteral("PRAGMA journal_mode=%1").arg(QLatin1String(mode)));
        writer.exec("PRAGMA wal_autocheckpoint=0");
        writer.exec("INSERT INTO knowledge (name, pycode) VALUES ('后来的一行', 'HL')");
        const QString target = folder.file(QStringLiteral("Corvix-%1").arg(QLatin1String(mode)));
        BackupDatabase(DbKind::Shared, target);
        EXPECT_EQ(qvtest::RowsDigest(target, DbKind::Shared), qvtest::RowsDigest(SharedDbPath(), DbKind::Shared));
        EXPECT_NO_THROW(ValidateBackupSource(DbKind::Shared, target));
        writer.exec("PRAGMA journal_mode=DELETE");
    }
}

// The copy is checked before it replaces anything: a live file that is damaged gives no backup,
// the file chosen keeps what it held and nothing is left beside it. The message names the live
// file, not the temporary copy it found the damage in.
TEST_F(BackupTest, ADamagedLiveFileGivesNoBackupAndReplacesNothing)
{
    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    std::optional<qvtest::SqliteHandle> walWriter;
    const std::vector<Case> cases{
        {"a page overwritten",
         [&] {
             QFile f(SharedDbPath());
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.seek(4096 * 3);
             f.write(QByteArray(4096, '\x5A'));
         }},
        // Every page well formed, but an index that no longer matches its table's rows.
        {"an index out of step with its table",
         [&] {
             qvtest::ExecOnFile(SharedDbPath(), "UPDATE knowledge SET goodsid = 2");
             qvtest::ExecOnFile(SharedDbPath(), "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = "
                                                "'CREATE INDEX ix_knowledge_typeid ON knowledge(goodsid)' "
                                                "WHERE name = 'ix_knowledge_typeid'");
         }},
        // A file in WAL mode (kept so by a writer that stays open) is copied page by page through
        // SQLite rather than as bytes.
        {"a page overwritten in a file kept in WAL mode",
         [&] {
             walWriter.emplace(SharedDbPath());
             walWriter->exec("PRAGMA journal_mode=WAL");
             walWriter->exec("SELECT count(*) FROM sqlite_master");
             QFile f(SharedDbPath());
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.seek(4096 * 3);
             f.write(QByteArray(4096, '\x5A'));
         }},
    };
    const QByteArray intact = FileBytes(SharedDbPath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write(QFileInfo(SharedDbPath()).fileName(), intact);
        c.damage();
        ASSERT_NE(qvtest::IntegrityOf(SharedDbPath()), "ok");
        folder.write("Corvix.bak", "an older file");
        const QStringList before = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        try {
            BackupDatabase(DbKind::Shared, folder.file("Corvix.bak"));
            ADD_FAILURE() << "backed up";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), 11) << e.message().toStdString();
            EXPECT_TRUE(e.description().startsWith(QStringLiteral("数据库文件已损坏"))) << e.description().toStdString();
            EXPECT_TRUE(e.description().endsWith(QStringLiteral("（%1）").arg(QDir::toNativeSeparators(SharedDbPath()))))
                << e.description().toStdString();
        }
        EXPECT_EQ(FileBytes(folder.file("Corvix.bak")), "an older file");
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), before);
        walWriter.reset();
    }
}

// A live file that lacks part of its schema is named as it is: the temporary copy that showed it is
// already gone.
TEST_F(BackupTest, ALiveFileMissingATableIsNamedAndGivesNoBackup)
{
    qvtest::ExecOnFile(SharedDbPath(), "DROP VIEW v_knowledge; DROP TABLE knowledge");
    try {
        BackupDatabase(DbKind::Shared, folder.file("Corvix.bak"));
        ADD_FAILURE() << "backed up";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), kDbErrorBadSchema) << e.message().toStdString();
        EXPECT_EQ(e.description(), QStringLiteral("数据库文件不完整：缺少表 knowledge（%1）")
                                       .arg(QDir::toNativeSeparators(SharedDbPath())));
    }
    EXPECT_FALSE(QFileInfo::exists(folder.file("Corvix.bak")));
}

TEST_F(BackupTest, BackupNeverReplacesADatabaseTheProgramWorksWith)
{
    // Other spellings of the live files: a symbolic link to the folder and to the file, a hard link.
    QDir().mkpath(folder.file("sub"));
    ASSERT_EQ(
        ::symlink(QFile::encodeName(folder.path()).constData(), QFile::encodeName(folder.file("via")).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(SharedDbPath()).constData(),
                        QFile::encodeName(folder.file("link.bak")).constData()),
              0);
    ASSERT_EQ(
        ::link(QFile::encodeName(SharedDbPath()).constData(), QFile::encodeName(folder.file("hard.bak")).constData()),
        0);
    // A database this process holds open, and one closed (an earlier backup, replaced as any file).
    const QString openElsewhere = MakeBackup(DbKind::Personal, "open.dll");
    const QString closed = MakeBackup(DbKind::Personal, "closed.bak");
    qvtest::SqliteHandle held(openElsewhere);
    held.exec("SELECT count(*) FROM tools");
    struct Case {
        const char* what;
        DbKind kind;
        QString target;
        bool refused;
    };
    const Case cases[] = {
        {"a private backup onto the shared file", DbKind::Personal, folder.file("corvix.dll"), true},
        {"... spelt with ./", DbKind::Personal, folder.path() + "/./corvix.dll", true},
        {"... spelt with ..", DbKind::Personal, folder.file("sub/../corvix.dll"), true},
        {"... through a linked folder", DbKind::Personal, folder.file("via/corvix.dll"), true},
        {"... through a link to the file", DbKind::Personal, folder.file("link.bak"), true},
        {"... through a hard link", DbKind::Personal, folder.file("hard.bak"), true},
        {"a shared backup onto the private file", DbKind::Shared, folder.file("personal.dll"), true},
        {"a shared backup onto its own file", DbKind::Shared, folder.file("via/corvix.dll"), true},
        {"a journal of the shared file", DbKind::Personal, folder.file("corvix.dll-journal"), true},
        {"a journal of the private file", DbKind::Shared, folder.file("via/personal.dll-wal"), true},
        {"a database held open", DbKind::Shared, openElsewhere, true},
        {"a closed database", DbKind::Shared, closed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray shared = FileBytes(SharedDbPath());
        const QByteArray personal = FileBytes(PersonalDbPath());
        const QByteArray target = FileBytes(c.target);
        try {
            BackupDatabase(c.kind, c.target);
            EXPECT_FALSE(c.refused) << "written";
            EXPECT_EQ(qvtest::RowsDigest(c.target, c.kind), qvtest::RowsDigest(DbPath(c.kind), c.kind));
        } catch (const DbError& e) {
            EXPECT_TRUE(c.refused) << e.message().toStdString();
            EXPECT_EQ(e.number(), kDbErrorSameFile);
            EXPECT_TRUE(e.message().contains("不能备份到正在使用的数据库文件！")) << e.message().toStdString();
            EXPECT_EQ(FileBytes(c.target), target);
        }
        EXPECT_EQ(FileBytes(SharedDbPath()), shared);
        EXPECT_EQ(FileBytes(PersonalDbPath()), personal);
        EXPECT_FALSE(QFileInfo::exists(folder.file("corvix.dll-journal")));
        EXPECT_TRUE(QDir(folder.path()).entryList({".*.part-*"}, QDir::Files | QDir::Hidden).isEmpty());
    }
    EXPECT_EQ(qvtest::IntegrityOf(SharedDbPath()), "ok");
    EXPECT_EQ(qvtest::IntegrityOf(PersonalDbPath()), "ok");
}

// A backup that fails names the file the user chose, never the temporary file it writes first,
// with the text the program gives that cause in every file operation (the export's as well), and
// leaves nothing behind.
TEST_F(BackupTest, AFailedBackupNamesTheChosenFileWithTheTextOfItsCause)
{
    folder.write("plain", "x");
    struct Case {
        const char* what;
        QString target;
        int error;             // the cause's system error
        rlim_t sizeLimit = 0;  // the most a file of this process may hold (0: no limit)
        const char* journalMode = "DELETE";
        bool diskFails = false;  // the copy's bytes cannot be written to disk
    };
    const Case cases[] = {
        {"a folder that does not exist", folder.file("missing/x.bak"), ENOENT},
        {"a file in place of the folder", folder.file("plain/x.bak"), ENOTDIR},
        {"a folder name longer than the system allows", folder.file(QString(300, 'd') + "/x.bak"), ENAMETOOLONG},
        {"a file name longer than the system allows", folder.file(QString(300, 'n') + ".bak"), ENAMETOOLONG},
        {"no room for the copy", folder.file("full.bak"), EFBIG, 65536},
        {"no room for the copy through the pages", folder.file("full-wal.bak"), EFBIG, 65536, "WAL"},
        {"a disk that fails to write the copy", folder.file("sync.bak"), EIO, 0, "DELETE", true},
        {"a disk that fails to write the copy through the pages", folder.file("sync-wal.bak"), EIO, 0, "WAL", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qvtest::SqliteHandle writer(SharedDbPath());
        writer.exec(QStringLiteral("PRAGMA journal_mode=%1").arg(QLatin1String(c.journalMode)));
        QString message;
        try {
            std::optional<qvtest::FileSizeLimit> limit;
            if (c.sizeLimit > 0)
                limit.emplace(c.sizeLimit);
            const auto sync = qScopeGuard([] { g_backupSync = ::fsync; });
            if (c.diskFails)
                g_backupSync = [](int) {
                    errno = EIO;
                    return -1;
                };
            BackupDatabase(DbKind::Shared, c.target);
        } catch (const DbError& e) {
            message = e.message();
        }
        writer.exec("PRAGMA journal_mode=DELETE");
        ASSERT_FALSE(message.isEmpty()) << "written";
        EXPECT_EQ(message, FormatErrorMessage(FileErrorNumber(c.error), FileErrorDescription(c.error, c.target)));
        EXPECT_FALSE(message.contains(".part-")) << message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(c.target));
        EXPECT_TRUE(QDir(folder.path()).entryList({".*.part-*"}, QDir::Files | QDir::Hidden).isEmpty());
    }
}

// The copy's name reaches the disk with its folder's entries: a folder whose entries cannot be
// written to disk fails the backup with its cause, as a copy that cannot be does.
TEST_F(BackupTest, AFolderThatCannotBeWrittenToDiskFailsTheBackupWithItsCause)
{
    const QString target = folder.file("folder-sync.bak");
    const auto sync = qScopeGuard([] { g_backupSync = ::fsync; });
    g_backupSync = [](int fd) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            errno = EIO;
            return -1;
        }
        return ::fsync(fd);
    };
    QString message;
    try {
        BackupDatabase(DbKind::Shared, target);
    } catch (const DbError& e) {
        message = e.message();
    }
    EXPECT_EQ(message, FormatErrorMessage(FileErrorNumber(EIO), FileErrorDescription(EIO, target)));
}

// The id of a process that has ended.
qint64 EndedProcessId()
{
    QProcess p;
    p.start("/bin/sh", {"-c", "echo $$"});
    EXPECT_TRUE(p.waitForFinished(qvtest::kWaitMs));
    return p.readAllStandardOutput().trimmed().toLongLong();
}

// Holds a lock on one byte of a file through a descriptor of its own, as a backup's writer in
// another process (or on another machine sharing the folder) would.
class HeldLock {
public:
    explicit HeldLock(const QString& path) : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC))
    {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 7;
        lock.l_len = 1;
        EXPECT_EQ(::fcntl(m_fd, F_OFD_SETLK, &lock), 0);
    }
    ~HeldLock() { ::close(m_fd); }

private:
    int m_fd;
};

// Only what a killed backup of this machine left goes: its name carries this machine and a
// process that is gone, and nobody holds it locked. A process id of another machine, or of a name
// that does not say whose it is, tells nothing about that process.
TEST_F(BackupTest, ABackupRemovesWhatKilledBackupsLeftAndKeepsEverythingElse)
{
    const QString dead = QString::number(EndedProcessId());
    const QString own = QString::number(::getpid());
    ASSERT_NE(dead.toLongLong(), 0);
    const QString here = BackupHostTag();
    const QString other = here == "pc-02" ? "pc-03" : "pc-02";
    const QString mine = ".part-" + here + "-";
    QDir().mkpath(folder.file("a"));
    const QStringList removed{
        ".x.bak" + mine + dead, ".x.bak" + mine + dead + "-journal", ".x.bak" + mine + dead + "-wal",
        ".Corvix2019" + mine + dead + "-shm",  // a journal whose database is gone already
    };
    const QStringList kept{
        ".x.bak" + mine + own,  // a backup running now
        ".x.bak" + mine + own + "-journal",
        ".x.bak.part-" + other + "-" + dead,  // another machine's, whatever runs here
        ".x.bak.part-" + other + "-" + dead + "-journal",
        ".x.bak.part-" + dead,  // whose it is cannot be told
        ".x.bak.part-" + dead + "-journal",
        "x.bak" + mine + dead,  // not hidden: not a name backups write
        ".x.bak" + mine + dead + "x",
        ".x.bak" + mine,
        ".x.bak" + mine + dead + "-journal2",
        ".x.bak.part" + here + "-" + dead,
        ".x.bak" + mine + dead + ".bak",
        ".part-" + here + "-" + dead,
        ".x.bak" + mine + "99999999999",  // no process id
    };
    for (const QString& name : removed + kept)
        folder.write("a/" + name, "leftover");
    // Leftovers some process (on another machine, say) still holds locked: through SQLite, and as a
    // backup's writer does; a folder and a link of that form.
    const QString locked = folder.file("a/.l.bak" + mine + dead);
    folder.write("a/.l.bak" + mine + dead, {});
    qvtest::ExecOnFile(locked, "CREATE TABLE t (x)");
    qvtest::SqliteHandle writer(locked);
    writer.exec("BEGIN IMMEDIATE");
    folder.write("a/.w.bak" + mine + dead, "leftover");
    const HeldLock held(folder.file("a/.w.bak" + mine + dead));
    QDir().mkpath(folder.file("a/.d.bak" + mine + dead));
    const QByteArray linkTarget = ("x.bak" + mine + dead).toLatin1();
    ASSERT_EQ(::symlink(linkTarget.constData(), QFile::encodeName(folder.file("a/.s.bak" + mine + dead)).constData()),
              0);

    BackupDatabase(DbKind::Shared, folder.file("a/new.bak"));
    for (const QString& name : removed)
        EXPECT_FALSE(QFileInfo::exists(folder.file("a/" + name))) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_EQ(folder.read("a/" + name), "leftover") << name.toStdString();
    EXPECT_TRUE(QFileInfo(locked).isFile());
    EXPECT_EQ(folder.read("a/.w.bak" + mine + dead), "leftover");
    EXPECT_TRUE(QFileInfo(folder.file("a/.d.bak" + mine + dead)).isDir());
    EXPECT_TRUE(QFileInfo(folder.file("a/.s.bak" + mine + dead)).isSymLink());
    EXPECT_EQ(qvtest::RowsDigest(folder.file("a/new.bak"), DbKind::Shared),
              qvtest::RowsDigest(SharedDbPath(), DbKind::Shared));
    writer.exec("ROLLBACK");
}

// While its bytes are copied, a backup's temporary file says whose it is and is locked, so that a
// backup on another machine (which cannot ask whether the process lives) leaves it alone.
TEST_F(BackupTest, AnUnfinishedBackupIsNamedForThisMachineAndLockedWhileItCopies)
{
    const QString expected = ".t.bak.part-" + BackupHostTag() + "-" + QString::number(::getpid());
    int reports = 0;
    BackupDatabase(DbKind::Shared, folder.file("t.bak"), [&](qint64, qint64) {
        ++reports;
        const QStringList parts = QDir(folder.path()).entryList({".t.bak.part-*"}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(parts, QStringList{expected});
        EXPECT_TRUE(LockedByOthers(folder.file(expected)));
    });
    EXPECT_GT(reports, 0);
    EXPECT_TRUE(QDir(folder.path()).entryList({".t.bak.part-*"}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(qvtest::RowsDigest(folder.file("t.bak"), DbKind::Shared),
              qvtest::RowsDigest(SharedDbPath(), DbKind::Shared));
}

// The host part of those names: a safe part of a file name, and one for each host name.
TEST(BackupNames, HostTagIsASafeNamePartAndTellsHostsApart)
{
    const QByteArray hosts[] = {"pc-01",
                                "PC-01",
                                "pc_01",
                                "pc.01",
                                "pc/01",
                                "..",
                                "",
                                "_",
                                "__",
                                "_5F",
                                "工作站",
                                QByteArray("a\0b", 3),
                                QByteArray(64, 'x'),
                                QByteArray(65, 'x'),
                                QByteArray(200, '.'),
                                QByteArray(199, '.') + "/"};
    QSet<QString> seen;
    for (const QByteArray& host : hosts) {
        const QString tag = HostTag(host);
        SCOPED_TRACE(host.toStdString() + " -> " + tag.toStdString());
        EXPECT_FALSE(tag.isEmpty());
        EXPECT_LE(tag.size(), 66);
        for (const QChar c : tag)
            EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_');
        EXPECT_FALSE(seen.contains(tag));
        seen.insert(tag);
    }
    EXPECT_EQ(HostTag("pc-01"), "pc-01");
    EXPECT_EQ(BackupHostTag(), HostTag(QSysInfo::machineHostName().toLocal8Bit()));
}

TEST_F(BackupTest, BackupsOfEveryLayoutTheProgramHasMadeFilesInRestore)
{
    // The columns as files made before the current layout hold them: picture or file among the rest.
    struct Order {
        DbKind kind;
        const char* table;
        const char* firstColumns;
    };
    const Order earlier[] = {
        {DbKind::Shared, "knowledge", "id,name,description,pic,extname"},
        {DbKind::Shared, "file", "id,name,file,extname"},
        {DbKind::Personal, "personal", "id,name,description,pic,extname"},
    };
    for (DbKind kind : {DbKind::Shared, DbKind::Personal}) {
        for (SchemaLayout layout : kSchemaLayouts) {
          // Shared files made before the log of changed rows have none.
          for (const bool changeLog : {true, false}) {
            SCOPED_TRACE(std::string(kind == DbKind::Shared ? "shared " : "private ") +
                         (layout == SchemaLayout::Current ? "current" : "earlier") +
                         (changeLog ? "" : ", without the log of changed rows"));
            // A live file made in that layout, with rows; its backup; other rows; the restore.
            QFile::remove(DbPath(kind));
            {
                qvtest::SqliteHandle made(DbPath(kind), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
                for (const QString& statement : SchemaCreateStatements(kind, layout, changeLog))
                    made.exec(statement);
            }
            if (layout == SchemaLayout::BlobAmongColumns)
                for (const Order& o : earlier)
                    if (o.kind == kind) {
                        const auto columns = QueryRows(kind, "select name from pragma_table_info(?)", {o.table});
                        QStringList names;
                        for (const QSqlRecord& r : columns)
                            names << r.value(0).toString();
                        EXPECT_TRUE(names.join(",").startsWith(o.firstColumns)) << names.join(",").toStdString();
                    }
            if (kind == DbKind::Shared)
                qvtest::AddKnowledgeRows(DbPath(kind), "old", 5, 2, 100);
            else
                ExecuteSql(kind, "insert into personal (name, pic) values (?, ?)", {"旧的", QByteArray("pic")});
            const QString source = MakeBackup(kind, "layout.bak");
            const QByteArray rows = qvtest::RowsDigest(source, kind);
            ExecuteSql(kind, kind == DbKind::Shared ? "delete from knowledge" : "delete from personal");
            EXPECT_NO_THROW(ValidateBackupSource(kind, source));
            const QString newestSeq = "select seq from sqlite_sequence where name='rowchanges'";
            const qlonglong seqBefore = kind == DbKind::Shared && changeLog ? QueryRows(kind, newestSeq).value(0).value(0).toLongLong() : 0;
            EXPECT_EQ(seqBefore > 0, kind == DbKind::Shared && changeLog);
            RestoreDatabase(kind, source);
            EXPECT_EQ(qvtest::RowsDigest(DbPath(kind), kind), rows);
            if (kind == DbKind::Shared) {
                // The restored file has the log, whose one entry tells every reader to read again.
                EXPECT_EQ(QueryRows(kind, "select name from sqlite_master where name like 'rowchanges%'").size(),
                          ChangeLogObjects().size());
                const auto entries = QueryRows(kind, "select seq, tbl from rowchanges");
                ASSERT_EQ(entries.size(), 1);
                EXPECT_EQ(entries[0].value(1).toString(), "*");
                EXPECT_GT(entries[0].value(0).toLongLong(), seqBefore);
            }
            QFile::remove(source);
          }
        }
    }
}

TEST_F(BackupTest, RestoreRefusesEverySourceThatIsNoBackupOfThatDatabase)
{
    struct Case {
        const char* what;
        int number;  // why it is refused: SQLite's 26 not a database, 11 damaged, or the check's own
        DbKind kind;
        std::function<QString()> make;  // the path offered
    };
    auto valid = [this](const char* name) { return MakeBackup(DbKind::Shared, name); };
    const std::vector<Case> cases{
        {"a text file", 26, DbKind::Shared,
         [&] {
             folder.write("a.bak", "备份文件\r\n");
             return folder.file("a.bak");
         }},
        {"an empty file", kDbErrorBadSchema, DbKind::Shared,
         [&] {
             folder.write("e.bak", {});
             return folder.file("e.bak");
         }},
        {"a truncated database", 11, DbKind::Shared,
         [&] {
             const QString p = valid("t.bak");
             QFile f(p);
             EXPECT_TRUE(f.resize(f.size() / 2));
             return p;
         }},
        {"a corrupted page", 11, DbKind::Shared,
         [&] {
             const QString p = valid("c.bak");
             QFile f(p);
             EXPECT_TRUE(f.open(QIODevice::ReadWrite));
             f.seek(4096 * 3);
             f.write(QByteArray(4096, '\x5A'));
             return p;
         }},
        {"no table knowledge", kDbErrorBadSchema, DbKind::Shared,
         [&] {
             const QString p = valid("k.bak");
             qvtest::ExecOnFile(p, "DROP VIEW v_knowledge; DROP TABLE knowledge");
             return p;
         }},
        {"a column missing", kDbErrorBadSchema, DbKind::Shared,
         [&] {
             const QString p = valid("m.bak");
             qvtest::ExecOnFile(p, "ALTER TABLE Users DROP COLUMN grade");
             return p;
         }},
        // A whole backup with more in it than the program makes: it would run in the program.
        {"a trigger that deletes rows", kDbErrorBadSchema, DbKind::Shared,
         [&] {
             const QString p = valid("tr.bak");
             qvtest::ExecOnFile(p, "CREATE TRIGGER keep_one AFTER INSERT ON knowledge "
                                   "BEGIN DELETE FROM knowledge WHERE id <> new.id; END");
             return p;
         }},
        {"a trigger that raises every account", kDbErrorBadSchema, DbKind::Shared,
         [&] {
             const QString p = valid("tu.bak");
             qvtest::ExecOnFile(p, "CREATE TRIGGER raise AFTER UPDATE OF usetime ON knowledge "
                                   "BEGIN UPDATE Users SET grade = 1; END");
             return p;
         }},
        {"a view that hides every row", kDbErrorBadSchema, DbKind::Shared,
         [&] {
             const QString p = valid("v.bak");
             qvtest::ExecOnFile(p, "DROP VIEW v_knowledge; CREATE VIEW v_knowledge AS SELECT knowledge.*, "
                                   "type.name AS TypeName, goods.name AS goodsname FROM knowledge LEFT JOIN type "
                                   "ON type.id = knowledge.typeid LEFT JOIN goods ON goods.id = knowledge.goodsid "
                                   "WHERE 0");
             return p;
         }},
        {"an index more", kDbErrorBadSchema, DbKind::Shared,
         [&] {
             const QString p = valid("i.bak");
             qvtest::ExecOnFile(p, "CREATE INDEX ix_more ON knowledge(name)");
             return p;
         }},
        {"an index less", kDbErrorBadSchema, DbKind::Shared,
         [&] {
             const QString p = valid("il.bak");
             qvtest::ExecOnFile(p, "DROP INDEX ix_knowledge_typeid");
             return p;
         }},
        {"a table more", kDbErrorBadSchema, DbKind::Shared,
         [&] {
             const QString p = valid("tm.bak");
             qvtest::ExecOnFile(p, "CREATE TABLE more (x)");
             return p;
         }},
        {"a private backup with a trigger", kDbErrorBadSchema, DbKind::Personal,
         [&] {
             const QString p = MakeBackup(DbKind::Personal, "pt.bak");
             qvtest::ExecOnFile(p, "CREATE TRIGGER t AFTER DELETE ON tools BEGIN DELETE FROM personal; END");
             return p;
         }},
        {"a private backup for the shared database", kDbErrorWrongKind, DbKind::Shared,
         [&] { return MakeBackup(DbKind::Personal, "p.bak"); }},
        {"a shared backup for the private database", kDbErrorWrongKind, DbKind::Personal,
         [&] { return valid("s.bak"); }},
        {"the live file", kDbErrorSameFile, DbKind::Shared, [&] { return SharedDbPath(); }},
        {"a file that is not there", kFileNotFoundNumber, DbKind::Shared, [&] { return folder.file("none.bak"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString source = c.make();
        const QByteArray live = FileBytes(DbPath(c.kind));
        EXPECT_THROW(ValidateBackupSource(c.kind, source), DbError);
        try {
            RestoreDatabase(c.kind, source);
            ADD_FAILURE() << "restored";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), c.number) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith("错误号为：")) << e.message().toStdString();
        }
        EXPECT_EQ(FileBytes(DbPath(c.kind)), live);
        EXPECT_FALSE(QFileInfo::exists(DefaultBackupFolder(c.kind))) << "no safety copy for a refused source";
    }
}

TEST_F(BackupTest, RestoreReplacesTheRowsAndKeepsTheOldOnesInASafetyCopy)
{
    for (DbKind kind : {DbKind::Shared, DbKind::Personal}) {
        SCOPED_TRACE(kind == DbKind::Shared ? "shared" : "private");
        const QString source = MakeBackup(kind, "source.bak");
        const QByteArray restored = qvtest::RowsDigest(source, kind);
        const QString changed = kind == DbKind::Shared ? "DELETE FROM knowledge WHERE id % 3 = 0"
                                                       : "INSERT INTO tools (name) VALUES ('后来的工具')";
        ExecuteSql(kind, changed);
        const QByteArray before = qvtest::RowsDigest(DbPath(kind), kind);
        ASSERT_NE(before, restored);
        const uint64_t writes = DbWriteCount(kind);

        const QString safety = RestoreDatabase(kind, source);
        EXPECT_EQ(qvtest::RowsDigest(DbPath(kind), kind), restored);
        EXPECT_EQ(QFileInfo(safety).absolutePath(), QDir(DefaultBackupFolder(kind)).absolutePath());
        EXPECT_TRUE(QFileInfo(safety).fileName().startsWith(BackupBaseName(kind) + "-before-restore-"))
            << safety.toStdString();
        EXPECT_TRUE(safety.endsWith(".bak"));
        EXPECT_EQ(qvtest::RowsDigest(safety, kind), before);
        EXPECT_GT(DbWriteCount(kind), writes) << "what holds rows in memory must read again";
        EXPECT_EQ(QueryRows(kind, "select count(0) from sqlite_master").size(), 1) << "the program opens it";
        QFile::remove(source);
    }
}

// A teammate's program commits while a restore runs: each of its commits is in the safety copy
// (made before the restore) or in the restored file (made after it), never in neither.
TEST_F(BackupTest, ATeammatesCommitDuringARestoreIsInTheSafetyCopyOrTheRestoredFile)
{
    const QString source = MakeBackup(DbKind::Shared, "source.bak");
    std::atomic<bool> stop{false};
    std::atomic<int> committed{0};
    std::thread teammate([&, file = QFile::encodeName(SharedDbPath())] {
        sqlite3* db = nullptr;
        bool ok = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
        ok = ok && sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_busy_timeout(db, 60000);
        while (ok && !stop) {
            const QByteArray sql = "INSERT INTO simple (name) VALUES ('队友" + QByteArray::number(committed + 1) + "')";
            ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
            if (ok)
                ++committed;
            // A small write now and then, as a teammate's program makes them, leaving the file free between.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sqlite3_close_v2(db);
    });
    // The teammate stops, also when a restore throws.
    auto join = qScopeGuard([&] {
        stop = true;
        teammate.join();
    });
    QStringList safeties;
    for (int round = 0; round < 5; ++round) {
        const int before = committed;
        EXPECT_TRUE(qvtest::WaitUntil([&] { return committed > before + 20; })) << "the teammate writes";
        // Restores within one second name their safety copies alike: each is put aside.
        const QString kept = folder.file(QStringLiteral("safety%1.bak").arg(round));
        EXPECT_TRUE(QFile::rename(RestoreDatabase(DbKind::Shared, source), kept)) << "no safety copy";
        safeties << kept;
    }
    const int after = committed;
    EXPECT_TRUE(qvtest::WaitUntil([&] { return committed > after + 20; })) << "the teammate writes after";
    stop = true;
    teammate.join();
    join.dismiss();

    QSet<QString> kept;
    for (const QString& path : safeties + QStringList{SharedDbPath()}) {
        qvtest::SqliteHandle h(path, SQLITE_OPEN_READONLY);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h.db, "SELECT name FROM simple", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            kept << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    QStringList lost;
    for (int n = 1; n <= committed; ++n)
        if (!kept.contains(QStringLiteral("队友%1").arg(n)))
            lost << QString::number(n);
    EXPECT_TRUE(lost.isEmpty()) << "commits in neither file: " << lost.join(' ').toStdString();
}

// A restore ends with the live file in the program's own rollback journal, whatever mode the
// source or the live file were saved in: its header says so (bytes 18 and 19: 1 rollback, 2
// write-ahead log), and the next reader makes no log beside it.
TEST_F(BackupTest, ARestoreLeavesTheLiveFileInTheProgramsJournalMode)
{
    const auto header = [](const QString& path) { return FileBytes(path).mid(18, 2).toHex(); };
    const auto logs = [](const QString& path) {
        return QFileInfo::exists(path + "-wal") || QFileInfo::exists(path + "-shm");
    };
    struct Case {
        const char* liveMode;
        const char* sourceMode;
    };
    const Case cases[] = {{"DELETE", "WAL"}, {"WAL", "WAL"}, {"WAL", "DELETE"}, {"DELETE", "DELETE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("live ") + c.liveMode + ", source " + c.sourceMode);
        const QString source = MakeBackup(DbKind::Shared, "mode.bak");
        qvtest::ExecOnFile(source, QStringLiteral("PRAGMA journal_mode=%1").arg(QLatin1String(c.sourceMode)));
        const QByteArray rows = qvtest::RowsDigest(source, DbKind::Shared);
        ExecuteSql(DbKind::Shared, "DELETE FROM knowledge WHERE id % 2 = 0");
        qvtest::ExecOnFile(SharedDbPath(), QStringLiteral("PRAGMA journal_mode=%1").arg(QLatin1String(c.liveMode)));
        ASSERT_EQ(header(source), QByteArray(c.sourceMode == std::string("WAL") ? "0202" : "0101"));
        ASSERT_FALSE(logs(SharedDbPath()));

        RestoreDatabase(DbKind::Shared, source);
        EXPECT_EQ(header(SharedDbPath()), "0101");
        EXPECT_FALSE(logs(SharedDbPath()));
        {
            qvtest::SqliteHandle reader(SharedDbPath(), SQLITE_OPEN_READONLY);
            reader.exec("SELECT count(*) FROM knowledge");
            EXPECT_FALSE(logs(SharedDbPath()));
        }
        EXPECT_EQ(qvtest::RowsDigest(SharedDbPath(), DbKind::Shared), rows);
        EXPECT_EQ(qvtest::IntegrityOf(SharedDbPath()), "ok");
        QDir(DefaultBackupFolder(DbKind::Shared)).removeRecursively();
        QFile::remove(source);
        QFile::remove(source + "-wal");
        QFile::remove(source + "-shm");
    }
}

TEST_F(BackupTest, CompactionShrinksTheFileAfterDeletesAndKeepsEveryRow)
{
    struct Case {
        DbKind kind;
        const char* fill;
        const char* remove;
    };
    const Case cases[] = {
        {DbKind::Shared, "UPDATE knowledge SET pic = zeroblob(20000)", "DELETE FROM knowledge WHERE id % 4 <> 0"},
        {DbKind::Personal,
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
         "INSERT INTO personal (name, pic) SELECT 'p' || i, zeroblob(20000) FROM n",
         "DELETE FROM personal WHERE id > 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill);
        qvtest::ExecOnFile(DbPath(c.kind), c.fill);
        qvtest::ExecOnFile(DbPath(c.kind), c.remove);
        const QByteArray rows = qvtest::RowsDigest(DbPath(c.kind), c.kind);
        const qint64 before = QFileInfo(DbPath(c.kind)).size();
        for (int run = 0; run < 2; ++run) {
            CompactDatabase(c.kind);
            EXPECT_EQ(qvtest::RowsDigest(DbPath(c.kind), c.kind), rows);
            EXPECT_EQ(qvtest::IntegrityOf(DbPath(c.kind)), "ok");
        }
        EXPECT_LT(QFileInfo(DbPath(c.kind)).size(), before / 2);
    }
    EXPECT_FALSE(QFileInfo::exists(folder.file("temporal.dll")));
    EXPECT_FALSE(QFileInfo::exists(folder.file("temporalPer.dll")));
}

TEST(BackupNames, TimeStampAndFolders)
{
    qvtest::TempProgramFolder folder;
    EXPECT_EQ(BackupTimeStamp(QDateTime(QDate(2019, 7, 4), QTime(15, 30, 12))), "20190704153012");
    EXPECT_EQ(BackupTimeStamp(QDateTime(QDate(2021, 1, 2), QTime(3, 4, 5))), "20210102030405");
    EXPECT_EQ(DefaultBackupFolder(DbKind::Shared), folder.file("backup"));
    EXPECT_EQ(DefaultBackupFolder(DbKind::Personal), folder.file("pbackup"));
    EXPECT_EQ(BackupBaseName(DbKind::Shared), "Corvix");
    EXPECT_EQ(BackupBaseName(DbKind::Personal), "personal");
}

}  // namespace
