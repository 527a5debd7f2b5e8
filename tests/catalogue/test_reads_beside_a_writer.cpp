// Reads beside another program that keeps the shared file locked nearly all the time, as the
// teammates' programs on a shared folder do with their commits: the start's open and check, a
// read of a session and the catalogue's refresh each get through the short free moments between
// the writer's commits; a lock held past the wait still fails, with the file named.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <poll.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "app/system_hooks.h"
#include "busy_writer.h"
#include "catalogue_fixture.h"
#include "data/database.h"
#include "other_connection.h"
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

    // `rows` knowledge items held by the catalogue; the first one's id.
    static int64_t HeldKnowledge(int rows)
    {
        qvtest::InsertNamedRows(DbKind::Shared, "knowledge", QStringLiteral("知识"), rows);
        return TheCatalogue().Snapshot({CatalogueTable::Knowledge})->table(CatalogueTable::Knowledge).front().id;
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
    // The start does not end: it names the file held, to be waited for until it is free.
    EXPECT_EQ(EnsureDatabases(), std::optional<DbKind>(DbKind::Shared));
    EXPECT_TRUE(systemMessages.isEmpty());
    EXPECT_FALSE(DbFileFreeNow(DbKind::Shared, 0));
    other.run("ROLLBACK");
    EXPECT_TRUE(DbFileFreeNow(DbKind::Shared, 0));
}

// A large table read aside beside a writer that commits all the time: no read of it in parts sees
// the file unchanged from its first part to its last, yet its rows come (the read is taken as it
// ends, brought up to the commits made meanwhile), never read on the asking thread; once the writer
// stops, the table is held as the file has it.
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
    QV_WAIT_FOR(c.ReadyOrReadAhead({CatalogueTable::Knowledge}, -1), "the knowledge rows brought up to the file");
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

namespace {

// Another program's writer in a process of its own (the program's reads give way only to another
// process): for each byte read from `orders`, one small commit that waits for the file as long as
// a test waits for anything, then a byte written to `done`. Forked before any thread of the test
// reads the file.
class WriterProcess {
public:
    explicit WriterProcess(const QString& path)
    {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            return;
        const QByteArray file = QFile::encodeName(path);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(in[1]);
            ::close(out[0]);
            sqlite3* db = nullptr;
            int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_busy_timeout(db, qvtest::kWaitMs);
            char c = 0;
            while (rc == SQLITE_OK && ::read(in[0], &c, 1) == 1) {
                rc = sqlite3_exec(db, "UPDATE knowledge SET usetime=usetime+1 WHERE id=(SELECT min(id) FROM knowledge)",
                                  nullptr, nullptr, nullptr);
                c = rc == SQLITE_OK ? 'c' : 'f';
                if (::write(out[1], &c, 1) != 1)
                    break;
            }
            ::_exit(0);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_orders = in[1];
        m_done = out[0];
    }
    ~WriterProcess()
    {
        ::close(m_orders);
        ::close(m_done);
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
    }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    bool started() const { return m_pid > 0; }
    void Commit() { (void)!::write(m_orders, "w", 1); }
    // Whether the commit asked for is done; false when it failed or is not done within a test's
    // wait (a read that keeps the file past it: the test fails then, rather than waits on).
    bool Committed()
    {
        pollfd done{m_done, POLLIN, 0};
        char c = 0;
        return ::poll(&done, 1, 2 * qvtest::kWaitMs) == 1 && ::read(m_done, &c, 1) == 1 && c == 'c';
    }

private:
    pid_t m_pid = -1;
    int m_orders = -1, m_done = -1;
};

// Holds the catalogue's read of a table in parts after each part until the next is allowed.
class PartGate {
public:
    PartGate()
    {
        g_catalogueReadPartEnded = [s = m_state](CatalogueTable t) {
            if (t != CatalogueTable::Knowledge)
                return;
            const int n = ++s->ended;
            // Held until allowed on, or opened (at the latest when the gate ends).
            qvtest::WaitHoldingEvents([&] { return n < s->allowed || s->open; }, -1);
        };
    }
    ~PartGate()
    {
        Open();
        qvtest::WaitUntil([] { return !TheCatalogue().ReadsAsideRunning(); });
        g_catalogueReadPartEnded = {};
    }
    int ended() const { return m_state->ended; }
    // Lets the read go on until it has ended `parts` parts (it holds after the first at first).
    void Allow(int parts) { m_state->allowed = parts; }
    void Open() { m_state->open = true; }

private:
    struct State {
        std::atomic<int> ended{0}, allowed{1};
        std::atomic<bool> open{false};
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace

// A teammate commits often while a large table is read aside: each glance of the window's thread
// may find the file locked by the commit under way, though the file is free between the commits
// and the parts of the read get through. Such glances, as far apart as the busy wait, are no lock
// to report; a lock that lasts past the wait with no part read meanwhile still is.
TEST_F(ReadsBesideAWriterTest, ATeammatesShortCommitsAreNoLockToReportWhileALargeTableIsReadAside)
{
    qvtest::InsertNamedRows(DbKind::Shared, "knowledge", QStringLiteral("知识"), 3 * 5000);
    WriterProcess writer(SharedDbPath());
    ASSERT_TRUE(writer.started());
    SetDbBusyTimeouts({saved.atStartMs, 100});
    Catalogue& c = TheCatalogue();
    qvtest::OtherConnection reader(SharedDbPath()), probe(SharedDbPath());
    ASSERT_EQ(probe.run(QStringLiteral("pragma busy_timeout=0")), "");
    // Whether the writer waits to commit: a read of this process is refused then.
    const auto writerWaits = [&] { return !probe.run(QStringLiteral("select count(*) from item")).isEmpty(); };
    // The writer's commit made to wait for a read of ours, as a teammate's commit waits for a part.
    const auto commitWaiting = [&] {
        EXPECT_EQ(reader.run(QStringLiteral("begin")), "");
        EXPECT_EQ(reader.run(QStringLiteral("select count(*) from item")), "");
        writer.Commit();
        return qvtest::WaitUntil(writerWaits);
    };
    const auto commitDone = [&] {
        EXPECT_EQ(reader.run(QStringLiteral("commit")), "");
        return writer.Committed();
    };

    PartGate gate;
    EXPECT_FALSE(c.ReadyOrReadAhead({CatalogueTable::Knowledge}, -1));
    ASSERT_TRUE(qvtest::WaitUntil([&] { return gate.ended() == 1; })) << "the first part read";

    QElapsedTimer since;
    ASSERT_TRUE(commitWaiting()) << "the writer's first commit";
    since.start();
    EXPECT_FALSE(c.ReadyOrReadAhead({CatalogueTable::Knowledge}, -1));
    ASSERT_TRUE(commitDone());
    // The next part is read while the file is free, then the teammate's next commit comes.
    gate.Allow(2);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return gate.ended() == 2; })) << "the second part read";
    ASSERT_TRUE(commitWaiting()) << "the writer's second commit";
    ASSERT_TRUE(qvtest::WaitUntil([&] { return since.elapsed() > 150; }));
    try {
        EXPECT_FALSE(c.ReadyOrReadAhead({CatalogueTable::Knowledge}, -1));
    } catch (const DbError& e) {
        ADD_FAILURE() << "a teammate's short commits reported as a lock: " << e.message().toStdString();
    }

    // The same commit kept waiting past the busy wait, no part read meanwhile: a lock that lasts.
    QString error;
    QV_WAIT_FOR(([&] {
                    try {
                        c.ReadyOrReadAhead({CatalogueTable::Knowledge}, -1);
                    } catch (const DbError& e) {
                        error = e.message();
                    }
                    return !error.isEmpty();
                }()),
                "the lasting lock reported");
    EXPECT_TRUE(error.contains(QStringLiteral("数据库已被锁定"))) << error.toStdString();
    ASSERT_TRUE(commitDone());
    gate.Allow(1000);
}

namespace {

// Another program's commit of one statement to `file`, waiting for it as long as a test waits.
bool CommitElsewhere(const QByteArray& file, const QByteArray& sql)
{
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                    sqlite3_busy_timeout(db, qvtest::kWaitMs) == SQLITE_OK &&
                    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(db);
    return ok;
}

}  // namespace

// A teammate's program commits to a large table all day (each send raises a use counter), so a
// read of it in parts always has commits between its parts. A window's wait for the table is
// answered by one read, and no read is begun again for the commits that came during it; the
// Snapshot that follows reads nothing itself. In the shared file, whose log of changed rows names
// the rows those commits changed, they are read again by id as the read's rows are taken: the
// answer has every commit, and the table is held as the file has it, so that the teammate's next
// commits are put into it as they come and no ask reads it whole again (a read begun before a
// commit the ask saw is taken the same way). In a file without the log, the answer has each row as
// it was at some moment of the read, begun after every change the ask knew of; the table then
// counts as changed, and the next ask, which has every commit, reads it again. There a read begun
// before a commit the ask saw is not enough.
TEST_F(ReadsBesideAWriterTest, AWaitIsAnsweredByOneReadThoughATeammateCommitsBetweenEveryTwoParts)
{
    for (const bool logged : {true, false}) {
        SCOPED_TRACE(logged ? "with the log of changed rows" : "without the log");
        TheCatalogue().Reset();
        qvtest::TempProgramFolder round;
        EnsureDatabases();
        if (!logged) {
            ASSERT_NO_FATAL_FAILURE(qvtest::DropChangeLog(SharedDbPath()));
        }
        const int many = 3 * 5000 + 10;  // four parts
        qvtest::InsertNamedRows(DbKind::Shared, "knowledge", QStringLiteral("知识"), many);
        Catalogue& c = TheCatalogue();
        const int64_t first = c.Snapshot({CatalogueTable::Knowledge})->table(CatalogueTable::Knowledge).front().id;
        const auto useTimeOfFirst = [&] {
            return c.Snapshot({CatalogueTable::Knowledge})->table(CatalogueTable::Knowledge).front().useTime.integer();
        };
        ASSERT_EQ(useTimeOfFirst(), 0);
        c.Reset();
        const QByteArray file = QFile::encodeName(SharedDbPath());
        const QByteArray raise = "UPDATE knowledge SET usetime=usetime+1 WHERE id=" + QByteArray::number(qlonglong(first));
        const auto commit = [&] { return CommitElsewhere(file, raise); };
        std::atomic<int> parts{0}, refused{0};
        g_catalogueReadPartEnded = [&](CatalogueTable t) {
            if (t != CatalogueTable::Knowledge)
                return;
            ++parts;
            // After a refused commit the test has failed: the later parts wait for no other.
            if (refused == 0 && !commit())
                ++refused;
        };
        const int readsHere = c.TableReadsHere(CatalogueTable::Knowledge);
        QV_WAIT_FOR(c.ReadyOrReadAhead({CatalogueTable::Knowledge}, -1), "the knowledge read aside");
        const std::shared_ptr<const CatalogueSnapshot> answer = c.Snapshot({CatalogueTable::Knowledge});
        g_catalogueReadPartEnded = {};
        EXPECT_EQ(refused.load(), 0);
        EXPECT_EQ(parts.load(), 4) << "the read was begun again for the commits that came while it ran";
        EXPECT_EQ(c.TableReadsHere(CatalogueTable::Knowledge), readsHere) << "read on the asking thread";
        const CatalogueRows& rows = answer->table(CatalogueTable::Knowledge);
        ASSERT_EQ(rows.size(), size_t(many));
        if (logged) {
            EXPECT_EQ(rows.front().useTime.integer(), 4) << "the commits made while the table was read";
            EXPECT_TRUE(c.Holds({CatalogueTable::Knowledge})) << "the table taken as the file has it";
            // The teammate's next commits are put in: the table is never read whole again.
            const int reads = c.TableReads();
            for (int more = 1; more <= 3; ++more) {
                ASSERT_TRUE(commit());
                QV_WAIT_FOR(c.ReadyOrReadAhead({CatalogueTable::Knowledge}, -1), "the next commit put in");
                EXPECT_EQ(useTimeOfFirst(), 4 + more);
            }
            EXPECT_EQ(c.TableReads(), reads) << "the table read whole again for a commit of one row";
        } else {
            EXPECT_EQ(rows.front().useTime.integer(), 0) << "the first part was read before the first commit";
            // The next ask knows of the commits after the read began: it has them all.
            EXPECT_EQ(useTimeOfFirst(), 4);
            EXPECT_EQ(c.TableReadsHere(CatalogueTable::Knowledge), readsHere + 1);
        }

        // A read begun before a commit the ask sees: with the log it is brought up by it, without
        // it is not taken for the ask, and the table is read again aside.
        const int64_t before = useTimeOfFirst();
        const int readsHereNow = c.TableReadsHere(CatalogueTable::Knowledge);
        c.ReadAhead(CatalogueTable::Knowledge);
        ASSERT_TRUE(qvtest::WaitUntil([&] { return !c.ReadingAhead(); }));
        ASSERT_TRUE(commit());
        QV_WAIT_FOR(c.ReadyOrReadAhead({CatalogueTable::Knowledge}, -1), "the knowledge read aside again");
        EXPECT_EQ(c.Snapshot({CatalogueTable::Knowledge})->table(CatalogueTable::Knowledge).front().useTime.integer(),
                  before + 1);
        EXPECT_EQ(c.TableReadsHere(CatalogueTable::Knowledge), readsHereNow) << "read on the asking thread";
    }
}

// A teammate commits a row of a large table while the held rows are brought up aside to the commit
// before, commit after commit (each send raises a use counter; on a loaded machine the rows of a
// million take longer to put together than the time between two sends). A window's wait is
// answered by the rows brought up to the commits it knew of as soon as those are made, not kept
// waiting for the rows of the latest commit, which never settle while the teammate commits; the
// later commits come at a later ask, and the table is never read whole again.
TEST_F(ReadsBesideAWriterTest, AWaitIsAnsweredThoughATeammateCommitsWhileEachCommitIsPutIn)
{
    const int64_t first = HeldKnowledge(2 * 5000);  // put in aside
    Catalogue& c = TheCatalogue();
    const auto useTimeOfFirst = [&] {
        return c.Snapshot({CatalogueTable::Knowledge})->table(CatalogueTable::Knowledge).front().useTime.integer();
    };
    const QByteArray file = QFile::encodeName(SharedDbPath());
    const QByteArray raise = "UPDATE knowledge SET usetime=usetime+1 WHERE id=" + QByteArray::number(qlonglong(first));
    std::atomic<int> commits{0}, refused{0};
    const auto commit = [&] { ++(CommitElsewhere(file, raise) ? commits : refused); };
    std::atomic<bool> teammate{true};
    // The teammate's next commit comes while each patch is made, before its rows are handed over.
    g_cataloguePatchMade = [&](CatalogueTable t) {
        if (t == CatalogueTable::Knowledge && teammate)
            commit();
    };
    const int reads = c.TableReads();
    commit();
    QV_WAIT_FOR(c.ReadyOrReadAhead({CatalogueTable::Knowledge}, -1), "an answer while the teammate commits");
    EXPECT_GE(useTimeOfFirst(), 1) << "the commit made before the wait began";
    teammate = false;
    QV_WAIT_FOR(!c.ReadsAsideRunning(), "the patches made");
    g_cataloguePatchMade = {};
    EXPECT_GE(commits.load(), 2) << "no commit came while a patch was made";
    EXPECT_EQ(refused.load(), 0);
    QV_WAIT_FOR(c.ReadyOrReadAhead({CatalogueTable::Knowledge}, -1), "the later commits put in");
    EXPECT_EQ(useTimeOfFirst(), commits.load());
    EXPECT_EQ(c.TableReads(), reads) << "the table read whole again";
}

// Commits that come while a patch made aside is under way are put into the held rows by one patch
// that follows it, however many they are: one patch a commit fell ever further behind a teammate
// committing faster than a million rows' patch is made (a category's delete in parts), and a wait
// that began later waited for all of them.
TEST_F(ReadsBesideAWriterTest, CommitsThatComeWhileAPatchIsMadeAreTakenInTogether)
{
    const int64_t first = HeldKnowledge(2 * 5000);  // put in aside
    Catalogue& c = TheCatalogue();
    const QByteArray file = QFile::encodeName(SharedDbPath());
    const QByteArray raise = "UPDATE knowledge SET usetime=usetime+1 WHERE id=" + QByteArray::number(qlonglong(first));
    std::atomic<int> made{0};
    std::atomic<bool> held{true};
    // The first patch is held before it hands its rows over until the later commits are seen.
    g_cataloguePatchMade = [&](CatalogueTable t) {
        if (t != CatalogueTable::Knowledge || ++made > 1)
            return;
        held.wait(true);
    };
    // Let go however the test ends, so that the patch's thread never stays held.
    auto letGo = [&held] {
        held = false;
        held.notify_all();
    };
    const auto letGoAtEnd = qScopeGuard(letGo);
    const int reads = c.TableReads();
    constexpr int kCommits = 6;
    for (int k = 0; k < kCommits; ++k) {
        ASSERT_TRUE(CommitElsewhere(file, raise));
        EXPECT_FALSE(c.ReadyOrReadAhead({CatalogueTable::Knowledge}, -1)) << "answered before the first patch";
        if (k == 0) {
            QV_WAIT_FOR(made == 1, "the first patch made");
        }
    }
    letGo();
    QV_WAIT_FOR(c.ReadyOrReadAhead({CatalogueTable::Knowledge}, -1) && !c.ReadsAsideRunning(), "the commits put in");
    EXPECT_EQ(c.Snapshot({CatalogueTable::Knowledge})->table(CatalogueTable::Knowledge).front().useTime.integer(),
              kCommits);
    g_cataloguePatchMade = {};
    EXPECT_EQ(made.load(), 2) << "a patch a commit";
    EXPECT_EQ(c.TableReads(), reads) << "the table read whole again";
}

// A teammate deletes a large category in parts, each its own commit of thousands of rows (together
// more than the asking thread reads by id): the held rows are followed by the log aside while more
// parts come, part after part. A window's wait is answered by the rows brought up to the commits it
// knew of, whatever parts keep coming; the table is never read whole again, and once the parts end
// the held rows are as the file has them.
TEST_F(ReadsBesideAWriterTest, AWaitIsAnsweredThoughATeammateCommitsManyRowsWhileTheyAreFollowed)
{
    constexpr int kRows = 60000, kPerPart = 3000;
    const int64_t first = HeldKnowledge(kRows);
    Catalogue& c = TheCatalogue();
    const QByteArray file = QFile::encodeName(SharedDbPath());
    std::atomic<int> parts{0}, refused{0};
    const auto part = [&] {
        const int64_t from = first + int64_t(parts + refused) * kPerPart % kRows;
        const QByteArray sql = "UPDATE knowledge SET usetime=usetime+1 WHERE id>=" + QByteArray::number(qlonglong(from)) +
                               " AND id<" + QByteArray::number(qlonglong(from + kPerPart));
        ++(CommitElsewhere(file, sql) ? parts : refused);
    };
    const auto uses = [](const CatalogueSnapshot& s) {
        int64_t sum = 0;
        for (const CatalogueEntry& e : s.table(CatalogueTable::Knowledge))
            sum += e.useTime.integer();
        return sum;
    };
    for (int k = 0; k < 4; ++k)
        part();  // 12,000 rows: more than are read by id where the wait asks
    std::atomic<bool> teammate{true};
    // The teammate's next part comes whenever the rows are followed a part further.
    g_catalogueReadPartEnded = [&](CatalogueTable t) {
        if (t == CatalogueTable::Knowledge && teammate)
            part();
    };
    const int reads = c.TableReads();
    QV_WAIT_FOR(c.ReadyOrReadAhead({CatalogueTable::Knowledge}, -1), "an answer while the teammate commits");
    EXPECT_GE(uses(*c.Snapshot({CatalogueTable::Knowledge})), 4 * kPerPart) << "the parts before the wait began";
    teammate = false;
    const int during = parts;
    QV_WAIT_FOR(!c.ReadsAsideRunning(), "the follows made");
    g_catalogueReadPartEnded = {};
    EXPECT_GT(during, 4) << "no part came while the rows were followed";
    EXPECT_EQ(refused.load(), 0);
    QV_WAIT_FOR(c.ReadyOrReadAhead({CatalogueTable::Knowledge}, -1) && !c.ReadsAsideRunning(), "the later parts put in");
    EXPECT_EQ(uses(*c.Snapshot({CatalogueTable::Knowledge})), int64_t(parts) * kPerPart);
    EXPECT_EQ(c.TableReads(), reads) << "the table read whole again";
}

// A teammate's delete of a good part of a large table: the wait is answered by the held rows brought
// up aside with the rows the table no longer shows still held in their block (their copy into a
// compact block takes seconds at a million rows on a loaded machine, and no search waits for it);
// the compact copy, made aside, takes the table's place at a later snapshot, row for row the same.
TEST_F(ReadsBesideAWriterTest, ACopyThatMakesTheRowsCompactAfterALargeDeleteIsNotWaitedFor)
{
    const int64_t first = HeldKnowledge(4 * 5000);  // put in aside
    Catalogue& c = TheCatalogue();
    const QByteArray file = QFile::encodeName(SharedDbPath());
    ASSERT_TRUE(CommitElsewhere(file, "DELETE FROM knowledge WHERE id<" + QByteArray::number(qlonglong(first + 8000))));
    QV_WAIT_FOR(c.ReadyOrReadAhead({CatalogueTable::Knowledge}, -1), "the delete put in");
    const std::shared_ptr<const CatalogueSnapshot> answer = c.Snapshot({CatalogueTable::Knowledge});
    const CatalogueRows& rows = answer->table(CatalogueTable::Knowledge);
    ASSERT_EQ(rows.size(), 12000u);
    EXPECT_EQ(rows.rowsLeftOver(), 8000u) << "the answer waited for the rows' copy";
    QV_WAIT_FOR(!c.ReadsAsideRunning(), "the compact copy made");
    const std::shared_ptr<const CatalogueSnapshot> compact = c.Snapshot({CatalogueTable::Knowledge});
    const CatalogueRows& now = compact->table(CatalogueTable::Knowledge);
    EXPECT_EQ(now.rowsLeftOver(), 0u) << "the compact copy not taken";
    ASSERT_EQ(now.size(), rows.size());
    for (size_t i = 0; i < now.size(); ++i)
        ASSERT_TRUE(now[i].id == rows[i].id && now[i].name() == rows[i].name()) << "row " << i;
}

// A read begun before a teammate's commit that an ask sees. In a file without the log of changed
// rows it no longer answers any ask, and is stopped before its next part, not left to read the
// rest of the table beside the read that replaces it. With the log (the first read of a program
// started beside a team, nothing of the file taken yet) it is not begun again: the log brings its
// rows up to the commit once they are read.
TEST_F(ReadsBesideAWriterTest, AReadBegunBeforeACommitIsBroughtUpByTheLogOrStoppedBeforeItsNextPart)
{
    for (const bool logged : {true, false}) {
        SCOPED_TRACE(logged ? "with the log of changed rows" : "without the log");
        TheCatalogue().Reset();
        qvtest::TempProgramFolder round;
        EnsureDatabases();
        if (!logged) {
            ASSERT_NO_FATAL_FAILURE(qvtest::DropChangeLog(SharedDbPath()));
        }
        qvtest::InsertNamedRows(DbKind::Shared, "knowledge", QStringLiteral("知识"), 3 * 5000 + 10);  // four parts
        Catalogue& c = TheCatalogue();
        PartGate gate;
        c.ReadAhead(CatalogueTable::Knowledge);
        QV_WAIT_FOR(gate.ended() == 1, "the first part of the first read");
        {
            qvtest::OtherConnection other(SharedDbPath());
            ASSERT_EQ(other.run(QStringLiteral("update knowledge set usetime=1 where id=(select min(id) from knowledge)")), "");
        }
        EXPECT_FALSE(c.ReadyOrReadAhead({CatalogueTable::Knowledge}, -1));
        gate.Open();
        QV_WAIT_FOR(c.ReadyOrReadAhead({CatalogueTable::Knowledge}, -1), "the read that answers the ask");
        EXPECT_EQ(c.Snapshot({CatalogueTable::Knowledge})->table(CatalogueTable::Knowledge).front().useTime.integer(), 1);
        c.Reset();  // waits for a read that was replaced
        EXPECT_EQ(gate.ended(), logged ? 4 : 1 + 4) << (logged ? "the read was begun again" : "the replaced read went on");
    }
}
