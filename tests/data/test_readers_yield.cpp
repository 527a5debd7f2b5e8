// Reads of this process beside another process that waits to commit: the reads of two connections
// that take turns, each beginning before the other has ended (as the catalogue's parts, the
// window's queries and the counts do on their threads), leave the other process's commit a moment
// to get through instead of keeping the file locked between them until its wait runs out.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include "data/busy_wait.h"
#include "qstring_print.h"
#include "test_wait.h"

namespace {

// One connection of this process reading the file in transactions of its own, with no wait for
// a lock: a read that must wait is refused at once.
class Reader {
public:
    explicit Reader(const QString& path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        SetBusyWait(m_db, 0);
    }
    ~Reader() { sqlite3_close_v2(m_db); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Begins a read and holds it: SQLITE_OK, or SQLITE_BUSY when the file was not to be read now.
    int begin()
    {
        const int rc = sqlite3_exec(m_db, "BEGIN; SELECT count(*) FROM simple", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc;
    }
    void end() { sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr); }
    int rows()
    {
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT count(*) FROM simple", -1, &count, nullptr);
        const int n = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int(count, 0) : -1;
        sqlite3_finalize(count);
        return n;
    }

private:
    sqlite3* m_db = nullptr;
};

// Whether a process other than this one holds SQLite's PENDING byte of the file (it waits to commit).
bool OtherProcessWaitsToCommit(int fd)
{
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0x40000000;
    lock.l_len = 1;
    return ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

TEST(ReadersYield, OverlappingReadsOfOneProcessLetAnotherProcessCommit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("corvix.dll"));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE simple (id INTEGER PRIMARY KEY, name TEXT, typeid INTEGER)", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    // Only asked, and closed when no connection of this process is left: closing a descriptor of
    // the file drops every lock this process holds on it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    {
        Reader readers[2] = {Reader(path), Reader(path)};
        // With nobody waiting, the reads of this process overlap as before.
        ASSERT_EQ(readers[0].begin(), SQLITE_OK);
        ASSERT_EQ(readers[1].begin(), SQLITE_OK);
        readers[1].end();

        // Another program's writer that waits up to 1 s for the file, as the program's connections do.
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QStringLiteral(QV_BACKUP_HELPER), {QStringLiteral("writeloop"), path, QStringLiteral("1000")});
        ASSERT_TRUE(writer.waitForStarted(qvtest::kWaitMs));
        writer.write("w\n");
        ASSERT_TRUE(qvtest::WaitUntil([&] { return OtherProcessWaitsToCommit(fd) || writer.canReadLine(); }))
            << "the writer began no commit";

        // The readers take turns, the next beginning before the current one ends, until the writer
        // answers (which the readers would put off until its wait ran out).
        int current = 0;
        while (!writer.canReadLine()) {
            const int next = 1 - current;
            const bool began = readers[next].begin() == SQLITE_OK;
            readers[current].end();
            if (!began) {
                current = -1;
                break;
            }
            current = next;
            writer.waitForReadyRead(1);
        }
        ASSERT_TRUE(qvtest::WaitUntil([&] { return writer.canReadLine(); })) << "the writer did not answer";
        EXPECT_EQ(QString::fromUtf8(writer.readLine()).trimmed(), QStringLiteral("wrote 1"));
        if (current >= 0)
            readers[current].end();
        // The reader that gave way reads again, the writer's rows included.
        EXPECT_EQ(readers[1].rows(), 2);

        writer.closeWriteChannel();
        EXPECT_TRUE(writer.waitForFinished(qvtest::kWaitMs));
    }
    ::close(fd);
}

}  // namespace
