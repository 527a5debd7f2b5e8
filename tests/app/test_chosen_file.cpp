// Reading a chosen file: only regular files, never blocking on a FIFO, and the limit checked on
// what is read, not on what the file was when chosen.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/chosen_file.h"
#include "test_fifo.h"

namespace {

// Every test runs on a new instance of this fixture, so it starts with an empty temporary folder
// that is deleted with its contents when the instance goes.
class ChosenFileTest : public ::testing::Test {
protected:
    // Returns the full path so that a table row can create a file and name it in one expression.
    // The QFile closes as it leaves scope, so the bytes are on file before the caller reads them.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QTemporaryDir dir;
};

TEST_F(ChosenFileTest, WhatIsReadAndWhatIsRefused)
{
    const QString fifo = dir.filePath("x.jpg");
    ASSERT_TRUE(qvtest::MakeFifo(fifo));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.jpg"));
    // The target is not created, so the link itself exists while opening through it finds nothing.
    ASSERT_TRUE(QFile::link(dir.filePath("gone.jpg"), dir.filePath("dangling.jpg")));
    ASSERT_TRUE(QFile::link(Write("target.jpg", "abc"), dir.filePath("link.jpg")));
    // A socket in the file system: open() on it fails.
    const QString socketPath = dir.filePath("s.jpg");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    // Zeroed first, because the copy below brings no terminator of its own.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(socketPath);
    // Strictly less, so that at least one zero byte stays behind the copied name.
    ASSERT_LT(size_t(name.size()), sizeof addr.sun_path);
    memcpy(addr.sun_path, name.constData(), name.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    // The rows are built in order and lean on earlier steps: "ok.jpg/inner.jpg" needs ok.jpg to
    // exist as a plain file standing where a folder should be, and link.jpg points at the
    // target.jpg written above.
    const struct {
        QString path;
        qint64 limit;
        ChosenFileStatus status;
        QByteArray bytes;
    } cases[] = {
        {Write("ok.jpg", "12345"), 5, ChosenFileStatus::Ok, "12345"},
        {Write("empty.jpg", {}), 5, ChosenFileStatus::Ok, QByteArray("", 0)},
        {Write("grew.jpg", "123456"), 5, ChosenFileStatus::TooBig, {}},  // one byte past the limit
        {Write("any.jpg", "1"), -1, ChosenFileStatus::TooBig, {}},
        {dir.filePath("link.jpg"), 5, ChosenFileStatus::Ok, "abc"},
        {dir.filePath("missing.jpg"), 5, ChosenFileStatus::NotFound, {}},
        {dir.filePath("dangling.jpg"), 5, ChosenFileStatus::NotFound, {}},
        {dir.filePath("ok.jpg/inner.jpg"), 5, ChosenFileStatus::NotFound, {}},
        {QString(), 5, ChosenFileStatus::NotFound, {}},
        {fifo, 5, ChosenFileStatus::NotReadable, {}},
        {dir.filePath("folder.jpg"), 5, ChosenFileStatus::NotReadable, {}},
        {"/dev/zero", 5, ChosenFileStatus::NotReadable, {}},  // a device that never ends
        {socketPath, 5, ChosenFileStatus::NotReadable, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Armed for each row, not just the FIFO one. It is told the read is over before it is
        // asked whether it had to step in.
        qvtest::FifoWatchdog watchdog(fifo);
        const ChosenFileRead read = ReadChosenFile(c.path, c.limit);
        watchdog.Done();
        ASSERT_FALSE(watchdog.hadToUnblock()) << "the read blocked on the FIFO";
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.bytes, c.bytes);
        // QByteArray compares null and empty as equal, so the check above cannot tell them apart.
        // The empty file must give empty but non-null bytes, and a refusal must give null ones.
        EXPECT_EQ(read.bytes.isNull(), c.status != ChosenFileStatus::Ok);
        // TooBig shares 0 and an empty error text with Ok, so a caller has to look at the status
        // to see that refusal.
        const int number = c.status == ChosenFileStatus::NotFound      ? 53
                           : c.status == ChosenFileStatus::NotReadable ? 75
                                                                       : 0;
        EXPECT_EQ(read.errorNumber(), number);
        EXPECT_EQ(read.error.isEmpty(), number == 0);
    }
    ::close(sock);
}

TEST_F(ChosenFileTest, AnOpenHandleIsARegularFile)
{
    const QString fifo = dir.filePath("x.png");
    ASSERT_TRUE(qvtest::MakeFifo(fifo));
    {
        qvtest::FifoWatchdog watchdog(fifo);
        const ChosenFileHandle handle = OpenChosenFile(fifo);
        watchdog.Done();
        ASSERT_FALSE(watchdog.hadToUnblock()) << "the open blocked on the FIFO";
        EXPECT_EQ(handle.status, ChosenFileStatus::NotReadable);
        EXPECT_EQ(handle.fd(), -1);
    }
    ChosenFileHandle handle = OpenChosenFile(Write("a.png", "xyz"));
    ASSERT_TRUE(handle.ok());
    char buf[8] = {};
    // Asks for 8 bytes and gets the 3 of "xyz", which shows that the descriptor is readable and
    // stands at the start of the file.
    EXPECT_EQ(::read(handle.fd(), buf, sizeof buf), 3);
    const int fd = handle.Release();
    EXPECT_EQ(handle.fd(), -1);
    EXPECT_EQ(::close(fd), 0);  // released: the handle did not close it
}

}  // namespace
