// Backup, restore and compaction against other processes: a helper program runs one operation on
// a shared database of some 100 MB and is killed (SIGKILL) at points spread over the operation's
// progress reports; afterwards the live file must be whole and hold the rows from before or
// after, the chosen backup name nothing or a whole copy, a restore's safety copy a whole copy.
// And a restore while another process reads, a backup while another process writes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

#include "app/globals.h"
#include "data/backup.h"
#include "data/database.h"
#include "backup_fixture.h"
#include "qstring_print.h"
#include "test_support.h"

namespace {

const QString kHelper = QStringLiteral(QV_BACKUP_HELPER);

// The large fixture, made once for the whole program: base.dll (the live state before), alt.bak
// (a backup with other rows, the state a restore leads to) and their row digests.
struct LargeFixture {
    QTemporaryDir dir;
    QString base, alt;
    QByteArray baseRows, altRows;
    int compactReports = 0;  // progress reports of a whole compaction of base.dll
};
LargeFixture* g_large = nullptr;

// A helper run: its lines as they come.
class Helper {
public:
    explicit Helper(const QStringList& args)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(kHelper, args);
    }
    ~Helper()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(qvtest::kWaitMs);
        }
    }
    // Waits for the next line; "" when the output ended or nothing came in time.
    QString nextLine()
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(qvtest::kProgramMs) && !m_process.canReadLine())
                return {};
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    // Lines until one starts with `prefix` (returned), or "" when none came.
    QString lineStarting(const QString& prefix)
    {
        for (QString l = nextLine(); !l.isEmpty(); l = nextLine())
            if (l.startsWith(prefix))
                return l;
        return {};
    }
    void kill()
    {
        m_process.kill();  // SIGKILL
        m_process.waitForFinished(qvtest::kWaitMs);
    }
    bool finish()
    {
        return m_process.waitForFinished(qvtest::kProgramMs) && m_process.exitStatus() == QProcess::NormalExit;
    }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};

class BackupProcessTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_large = new LargeFixture;
        const QString previous = ProgramFolder();
        const QString maker = g_large->dir.filePath("maker");
        QDir().mkpath(maker);
        SetProgramFolder(maker);
        EnsureDatabases();
        // 2,400 rows with a 40 KB picture among 24,000: some 100 MB; then a third of them deleted,
        // so that compaction has pages to give back.
        qvtest::AddKnowledgeRows(SharedDbPath(), "k", 24000, 10, 40000);
        qvtest::ExecOnFile(SharedDbPath(), "DELETE FROM knowledge WHERE id % 3 = 0");
        g_large->base = g_large->dir.filePath("base.dll");
        g_large->alt = g_large->dir.filePath("alt.bak");
        QFile::copy(SharedDbPath(), g_large->base);
        qvtest::ExecOnFile(SharedDbPath(), "DELETE FROM knowledge WHERE id % 3 = 1");
        QFile::copy(SharedDbPath(), g_large->alt);
        g_large->baseRows = qvtest::RowsDigest(g_large->base, DbKind::Shared);
        g_large->altRows = qvtest::RowsDigest(g_large->alt, DbKind::Shared);
        SetProgramFolder(previous);

        // How many reports a whole compaction makes: the kill points are spread over them.
        const QString measure = g_large->dir.filePath("measure");
        QDir().mkpath(measure);
        QFile::copy(g_large->base, measure + "/corvix.dll");
        Helper h({"compact", measure});
        QString last;
        for (QString l = h.nextLine(); !l.isEmpty() && l != "done"; l = h.nextLine())
            last = l;
        g_large->compactReports = last.section(' ', 1, 1).toInt();
        QDir(measure).removeRecursively();
    }
    static void TearDownTestSuite()
    {
        delete g_large;
        g_large = nullptr;
    }
    void SetUp() override
    {
        ASSERT_FALSE(g_large->baseRows.isEmpty());
        ASSERT_NE(g_large->baseRows, g_large->altRows);
    }

    // A program folder holding a copy of base.dll as its corvix.dll.
    QString NewProgramFolder(const QString& name)
    {
        const QString folder = g_large->dir.filePath(name);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        EXPECT_TRUE(QFile::copy(g_large->base, folder + "/corvix.dll"));
        return folder;
    }
};

// Reports a run of n pages makes (one per 1,024 pages).
int PageReports(const QString& file)
{
    const qint64 pages = QFileInfo(file).size() / 4096;
    return int((pages + 1023) / 1024);
}

// Reports a backup's copy of the file makes in the helper (one per chunk of 1 MiB, the last one
// once the file is free).
int ChunkReports(const QString& file)
{
    const qint64 chunk = 1024 * 1024;
    return int((QFileInfo(file).size() + chunk - 1) / chunk);
}

TEST_F(BackupProcessTest, AKillAtAnyPointLeavesEveryFileWhole)
{
    enum class Op {
        Backup,
        Restore,
        Compact
    };
    struct Case {
        Op op;
        double at;  // the kill point, as a share of the run's reports (0: the first)
    };
    const Case cases[] = {
        // Whole runs are the other tests' business (test_backup.cpp); here only the kills.
        {Op::Backup, 0},  {Op::Backup, 0.5},  {Op::Backup, 0.95},
        {Op::Restore, 0}, {Op::Restore, 0.5}, {Op::Restore, 0.95},
        {Op::Compact, 0}, {Op::Compact, 0.5}, {Op::Compact, 0.95},
    };
    const char* names[] = {"backup", "restore", "compact"};
    ASSERT_GT(g_large->compactReports, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(names[int(c.op)]) + " at " + std::to_string(c.at));
        const QString folder = NewProgramFolder("case");
        const QString live = folder + "/corvix.dll";
        const QString target = folder + "/chosen.bak";
        const int reports = c.op == Op::Compact   ? g_large->compactReports
                            : c.op == Op::Backup ? ChunkReports(g_large->base)
                                                 : PageReports(g_large->alt);
        const int pauseAt = c.at >= 1 ? 0 : std::max(1, int(std::lround(c.at * reports)));
        QStringList args{names[int(c.op)], folder};
        if (c.op == Op::Backup)
            args << target;
        if (c.op == Op::Restore)
            args << g_large->alt;
        args << QString::number(pauseAt);
        Helper h(args);
        if (pauseAt > 0) {
            ASSERT_EQ(h.lineStarting("paused"), "paused");
            h.kill();
        } else {
            EXPECT_EQ(h.lineStarting("done"), "done");
            EXPECT_TRUE(h.finish());
        }
        // A crash leaves a journal behind; the next connection that may write rolls it back.
        EXPECT_EQ(qvtest::IntegrityOf(live), "ok");
        const QByteArray rows = qvtest::RowsDigest(live, DbKind::Shared);
        const bool finished = pauseAt == 0;
        if (c.op == Op::Restore) {
            EXPECT_EQ(rows, finished ? g_large->altRows : g_large->baseRows);
            for (const QFileInfo& safety : QDir(folder + "/backup").entryInfoList({"*.bak"}, QDir::Files)) {
                EXPECT_EQ(qvtest::IntegrityOf(safety.filePath()), "ok");
                EXPECT_EQ(qvtest::RowsDigest(safety.filePath(), DbKind::Shared), g_large->baseRows);
            }
            if (finished) {
                EXPECT_EQ(QDir(folder + "/backup").entryList({"*.bak"}, QDir::Files).size(), 1);
            }
        } else {
            EXPECT_EQ(rows, g_large->baseRows);
        }
        if (c.op == Op::Backup) {
            EXPECT_EQ(QFileInfo::exists(target), finished);
            if (QFileInfo::exists(target)) {
                EXPECT_EQ(qvtest::IntegrityOf(target), "ok");
                EXPECT_EQ(qvtest::RowsDigest(target, DbKind::Shared), g_large->baseRows);
            }
            // What a killed backup left beside the chosen name goes with the next backup there.
            const auto leftovers = [&] { return QDir(folder).entryList({".chosen.bak.part-*"}, QDir::Files | QDir::Hidden); };
            EXPECT_EQ(leftovers().isEmpty(), finished) << leftovers().join(",").toStdString();
            if (!finished) {
                Helper next({"backup", folder, folder + "/next.bak"});
                EXPECT_EQ(next.lineStarting("done"), "done");
                EXPECT_TRUE(next.finish());
                EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(",").toStdString();
            }
        }
        if (c.op == Op::Compact && finished) {
            EXPECT_LT(QFileInfo(live).size(), QFileInfo(g_large->base).size());
        }
    }
    QDir(g_large->dir.filePath("case")).removeRecursively();
}

// The smaller database of the tests with a second process: 2,000 rows, one in ten with a picture
// (some 8 MB, so that a copy takes a few steps).
class SmallDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureDatabases();
        qvtest::AddKnowledgeRows(SharedDbPath(), "k", 2000, 10, 40000);
    }
    qvtest::TempProgramFolder folder;
};

TEST_F(SmallDatabase, ARestoreWhileAnotherProcessReadsShowsItTheOldOrTheNewRows)
{
    const QString source = folder.file("source.bak");
    BackupDatabase(DbKind::Shared, source);
    qvtest::AddKnowledgeRows(source, "new", 700, 0, 0);
    Helper reader({"readloop", SharedDbPath()});
    const QString first = reader.lineStarting("read ");
    ASSERT_FALSE(first.isEmpty());
    QStringList seen{first};
    // Between two steps of the copy the reader is given the time to look at least once more.
    RestoreDatabase(DbKind::Shared, source, [&](qint64, qint64) { seen << reader.nextLine(); });
    // What the reader reads once the restore is done.
    QString after;
    {
        qvtest::SqliteHandle live(SharedDbPath(), SQLITE_OPEN_READONLY);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(live.db, "SELECT count(*) || ' ' || total(length(name)) || ' ' || ifnull(max(id), 0) FROM knowledge",
                           -1, &st, nullptr);
        sqlite3_step(st);
        after = "read " + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    for (QString l = reader.nextLine(); l != after; l = reader.nextLine()) {
        ASSERT_FALSE(l.isEmpty()) << "the reader to see the restored rows";
        seen << l;
    }
    reader.process().write("stop\n");
    ASSERT_TRUE(reader.finish());
    for (const QByteArray& l : reader.process().readAll().split('\n'))
        if (!l.trimmed().isEmpty())
            seen << QString::fromUtf8(l.trimmed());
    const QString before = first;
    EXPECT_NE(before, after);
    EXPECT_EQ(after.section(' ', 1, 1), "2700");
    for (const QString& l : seen)
        EXPECT_TRUE(l == before || l == after || l == "busy") << l.toStdString();
}

TEST_F(SmallDatabase, ABackupWhileAnotherProcessWritesIsWholeAndConsistent)
{
    Helper writer({"writeloop", SharedDbPath()});
    auto write = [&] {
        writer.process().write("w\n");
        return writer.nextLine();
    };
    ASSERT_EQ(write(), "wrote 1");
    ASSERT_EQ(write(), "wrote 2");
    const QString target = folder.file("copy.bak");
    // A write tried between every two steps of the copy.
    QStringList during;
    BackupDatabase(DbKind::Shared, target, [&](qint64, qint64) { during << write(); });
    for (const QString& l : during)
        EXPECT_TRUE(l == "busy" || l.startsWith("wrote ")) << l.toStdString();
    EXPECT_TRUE(write().startsWith("wrote ")) << "the writer goes on after the copy";
    writer.process().write("stop\n");
    ASSERT_TRUE(writer.finish());
    EXPECT_EQ(qvtest::IntegrityOf(target), "ok");
    qvtest::SqliteHandle copy(target);
    // Every pair the writer committed is in the copy whole, or not at all.
    const auto count = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(copy.db, sql, -1, &st, nullptr);
        sqlite3_step(st);
        const int n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return n;
    };
    const int a = count("SELECT count(*) FROM simple WHERE name LIKE 'w%a'");
    EXPECT_GT(a, 0);
    EXPECT_EQ(count("SELECT count(*) FROM simple WHERE name LIKE 'w%b'"), a);
    EXPECT_EQ(count("SELECT count(*) FROM simple s WHERE name LIKE 'w%a' AND NOT EXISTS "
                    "(SELECT 1 FROM simple t WHERE t.name = substr(s.name, 1, length(s.name) - 1) || 'b')"),
              0);
}

}  // namespace
