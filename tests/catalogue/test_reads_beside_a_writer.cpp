// Reads beside another program that keeps the shared file locked nearly all the time, as the
// teammates' programs on a shared folder do with their commits: the start's open and check, a
// read of a session and the catalogue's refresh each get through the short free moments between
// the writer's commits; a lock held past the wait still fails, with the file named.
#include <QDir>
#include <QFile>
#include <atomic>
#include <chrono>
#include <functional>
#include <sqlite3.h>
#include <thread>

#include "app/system_hooks.h"
#include "busy_writer.h"
#include "catalogue_fixture.h"
#include "many_rows.h"
#include "test_wait.h"

namespace {

using qvtest::BusyWriter;
using Clock = std::chrono::steady_clock;

// Thrown by the test's end-of-program hook, so that a refused start unwinds.
struct StartRefused {};

class ReadsBesideAWriterTest : public qvtest::CatalogueTest {
protected:
    void SetUp() override
    {
        qvtest::CatalogueTest::SetUp();
        SetSystemMessageHandler([this](const QString& text, const QString&, SystemIcon) { systemMessages << text; });
        SetEndProgramHandler([](int) { throw StartRefused{}; });
        EnsureDatabases();
        InsertRowShared("simple", {{"name", "您好"}, {"pycode", "NH"}});
    }
    void TearDown() override
    {
        SetDbBusyTimeouts(saved);
        SetSystemMessageHandler({});
        SetEndProgramHandler({});
        SetMessageHandlers({});
        qvtest::CatalogueTest::TearDown();
    }

    qvtest::TempProgramFolder folder;
    DbBusyTimeouts saved = CurrentDbBusyTimeouts();
    QStringList systemMessages;
};

}  // namespace

TEST_F(ReadsBesideAWriterTest, StartsAndRefreshesGetThroughAWriterThatHoldsTheFileTwentyOfEveryTwentyAndAHalfMs)
{
    // The program's own waits: 5 s at the start, 1 s during work.
    SetDbBusyTimeouts(DbBusyTimeouts{});
    BusyWriter writer(SharedDbPath(), std::chrono::milliseconds(20), std::chrono::microseconds(500));
    ASSERT_TRUE(qvtest::WaitUntil([&] { return writer.commits() > 0 || writer.failed(); })) << "the writer's first commit";
    ASSERT_FALSE(writer.failed());

    int starts = 0;
    for (int i = 0; i < 20; ++i) {
        try {
            EnsureDatabases();
            ++starts;
        } catch (const StartRefused&) {
        }
    }
    EXPECT_EQ(starts, 20) << systemMessages.join("\n").toStdString();

    // A refresh: a read of a session, and the catalogue's read of the table the writer changes.
    int refreshes = 0;
    for (int i = 0; i < 20; ++i) {
        try {
            const bool read = CountShared("select count(0) from simple where name=?", {"您好"}) == 1 &&
                              TheCatalogue().Snapshot({CatalogueTable::Simple})->table(CatalogueTable::Simple).size() >= 1;
            refreshes += read ? 1 : 0;
        } catch (const DbError& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
    EXPECT_EQ(refreshes, 20);
    EXPECT_FALSE(writer.failed());
}

TEST_F(ReadsBesideAWriterTest, ALockHeldPastTheWaitFailsEachReadWithTheFileNamed)
{
    SetDbBusyTimeouts({100, 100});
    qvtest::OtherConnection other(SharedDbPath());
    ASSERT_TRUE(other.ok());
    ASSERT_EQ(other.run("BEGIN EXCLUSIVE"), "");
    const QString file = QDir::toNativeSeparators(SharedDbPath());
    struct Read {
        const char* what;
        std::function<void()> read;
    };
    const Read reads[] = {
        {"a session's read", [] { CountShared("select count(0) from simple"); }},
        {"the catalogue's refresh", [] { TheCatalogue().Snapshot({CatalogueTable::Simple}); }},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.what);
        const Clock::time_point start = Clock::now();
        try {
            r.read();
            ADD_FAILURE() << "read through the lock";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number() & 0xFF, 5);
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("错误号为：5"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
        }
        // It waited for the lock before it gave up.
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(100));
    }
    // The start reports it and ends.
    EXPECT_THROW(EnsureDatabases(), StartRefused);
    ASSERT_EQ(systemMessages.size(), 1);
    EXPECT_TRUE(systemMessages[0].contains(file)) << systemMessages[0].toStdString();
    other.run("ROLLBACK");
}

// A large table read aside beside a writer that commits all the time: no read of it in parts sees
// the file unchanged from its first part to its last, yet its rows come (a read overtaken by the
// commits is made once more, and the next one is taken as it ends), never read on the asking
// thread; once the writer stops, the table is read again and then held.
TEST_F(ReadsBesideAWriterTest, ALargeTableReadAsideIsTakenBesideAWriterThatCommitsAllTheTime)
{
    SetDbBusyTimeouts(DbBusyTimeouts{});
    const int many = 50000;
    qvtest::InsertNamedRows(DbKind::Shared, "knowledge", "知识", many);
    Catalogue& c = TheCatalogue();
    const int readsHere = c.TableReadsHere(CatalogueTable::Knowledge);
    {
        BusyWriter writer(SharedDbPath(), std::chrono::milliseconds(5), std::chrono::microseconds(500));
        ASSERT_TRUE(qvtest::WaitUntil([&] { return writer.commits() > 0 || writer.failed(); }))
            << "the writer's first commit";
        QV_WAIT_FOR(c.ReadyOrReadAhead({CatalogueTable::Knowledge}, -1), "the knowledge rows read aside");
        EXPECT_GT(writer.commits(), 1) << "the file stayed as it was";
        EXPECT_EQ(c.Snapshot({CatalogueTable::Knowledge})->table(CatalogueTable::Knowledge).size(), size_t(many));
        EXPECT_FALSE(writer.failed());
    }
    EXPECT_FALSE(c.Holds({CatalogueTable::Knowledge})) << "rows of a file that changed while they were read";
    QV_WAIT_FOR(c.ReadyOrReadAhead({CatalogueTable::Knowledge}, -1), "the knowledge rows read again");
    EXPECT_EQ(c.Snapshot({CatalogueTable::Knowledge})->table(CatalogueTable::Knowledge).size(), size_t(many));
    EXPECT_TRUE(c.Holds({CatalogueTable::Knowledge}));
    EXPECT_EQ(c.TableReadsHere(CatalogueTable::Knowledge), readsHere) << "the knowledge table read on the asking thread";
}

// A table larger than one part is read in parts, each a read transaction of its own: between two
// parts the file is free, and another program's commit that waits for no lock at all gets through
// (a table read in one transaction keeps every commit out until it ends). Both ways the catalogue
// reads a table: where a snapshot asks for it, and ahead, on a thread and a connection of its own.
TEST_F(ReadsBesideAWriterTest, ATableLargerThanAPartLeavesTheFileFreeBetweenItsParts)
{
    qvtest::InsertNamedRows(DbKind::Shared, "knowledge", QStringLiteral("条目"), 25000);
    struct Case {
        const char* how;
        std::function<void()> read;
    };
    // Every item is common and in one small category, so that the first looks read them all.
    ExecuteSharedSql("update knowledge set commonflag=1, goodsid=7");
    const Case cases[] = {
        {"where a snapshot asks", [] { TheCatalogue().Snapshot({CatalogueTable::Knowledge}); }},
        {"the common items' first look",
         [] { TheCatalogue().RowsWhere(CatalogueTable::Knowledge, Catalogue::Column::CommonFlag, {1}); }},
        {"a small category's first look",
         [] { TheCatalogue().RowsWhere(CatalogueTable::Knowledge, Catalogue::Column::GoodsId, {7}); }},
        {"ahead",
         [] {
             TheCatalogue().ReadAhead(CatalogueTable::Knowledge);
             EXPECT_TRUE(qvtest::WaitUntil([] { return !TheCatalogue().ReadingAhead(CatalogueTable::Knowledge); }));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TheCatalogue().Reset();
        std::atomic<int> parts{0}, refused{0};
        g_catalogueReadPartEnded = [&](CatalogueTable t) {
            if (t != CatalogueTable::Knowledge)
                return;
            ++parts;
            if (!qvtest::CommitWithoutWaiting(SharedDbPath(), "两段之间"))
                ++refused;
        };
        c.read();
        g_catalogueReadPartEnded = {};
        EXPECT_GE(parts.load(), 2);
        EXPECT_EQ(refused.load(), 0);
    }
}
