// Backup, restore and compaction of the database files in a temporary program folder: what a
// backup holds, which files a restore refuses (leaving the live file byte for byte as it was),
// the safety copy, and compaction after deletes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "app/globals.h"
#include "data/backup.h"
#include "data/database.h"
#include "backup_fixture.h"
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
        g_DatabasePath.clear();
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
        {"a text file", 26, DbKind::Shared, [&] { folder.write("a.bak", "备份文件\r\n"); return folder.file("a.bak"); }},
        {"an empty file", kDbErrorBadSchema, DbKind::Shared, [&] { folder.write("e.bak", {}); return folder.file("e.bak"); }},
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
        {"a private backup for the shared database", kDbErrorWrongKind, DbKind::Shared,
         [&] { return MakeBackup(DbKind::Personal, "p.bak"); }},
        {"a shared backup for the private database", kDbErrorWrongKind, DbKind::Personal, [&] { return valid("s.bak"); }},
        {"the live file", kDbErrorSameFile, DbKind::Shared, [&] { return SharedDbPath(); }},
        {"a file that is not there", kDbErrorNotAFile, DbKind::Shared, [&] { return folder.file("none.bak"); }},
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
        EXPECT_TRUE(QFileInfo(safety).fileName().startsWith(BackupBaseName(kind) + "-before-restore-")) << safety.toStdString();
        EXPECT_TRUE(safety.endsWith(".bak"));
        EXPECT_EQ(qvtest::RowsDigest(safety, kind), before);
        EXPECT_GT(DbWriteCount(kind), writes) << "what holds rows in memory must read again";
        EXPECT_EQ(QueryRows(kind, "select count(0) from sqlite_master").size(), 1) << "the program opens it";
        QFile::remove(source);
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
