// The database layer on real SQLite files in a temporary program folder: first start, opening
// failures, bound values, ids, defaults, views, ordering clause and the category combo boxes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "app/globals.h"
#include "app/messages.h"
#include "app/system_hooks.h"
#include "data/database.h"
#include "data/db_schema.h"
#include "data/own_connection.h"
#include "data/sqlite_error_text.h"
#include "busy_writer.h"
#include "db_settings.h"
#include "ordinary_user.h"
#include "orphan_rows.h"
#include "other_connection.h"
#include "qstring_print.h"
#include "reading_connection.h"
#include "scratch_disk.h"
#include "test_support.h"
#include "ui/common/combo_database.h"
#include "shared_text.h"

namespace {

// Thrown by the test's end-of-program hook so that the code under test unwinds.
struct ProgramEnded {
    int code;
};

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        SetSystemMessageHandler([this](const QString& text, const QString& caption, SystemIcon) {
            systemMessages << text;
            captions << caption;
        });
        SetEndProgramHandler([this](int code) {
            ++endCalls;
            throw ProgramEnded{code};
        });
        SetMessageHandlers({[this](const QString& text, const QString&) { programMessages << text; }, {}});
        EnsureDatabases();
    }
    void TearDown() override
    {
        EXPECT_FALSE(IsDatabaseOpen(DbKind::Shared));
        EXPECT_FALSE(IsDatabaseOpen(DbKind::Personal));
        SetSystemMessageHandler({});
        SetEndProgramHandler({});
        SetMessageHandlers({});
    }

    // Runs f and expects the database-cannot-be-opened path: one system message, then the end.
    template <typename F>
    QString ExpectOpenFailure(F f)
    {
        systemMessages.clear();
        endCalls = 0;
        EXPECT_THROW(f(), ProgramEnded);
        EXPECT_EQ(endCalls, 1);
        EXPECT_EQ(systemMessages.size(), 1);
        EXPECT_FALSE(IsDatabaseOpen(DbKind::Shared));
        return systemMessages.value(0);
    }

    qvtest::TempProgramFolder folder;
    QStringList systemMessages;
    QStringList captions;
    QStringList programMessages;
    int endCalls = 0;
};

// ---- ordering clause ---------------------------------------------------------------------------

TEST(AppendOrderByTest, EachSortValue)
{
    struct Case {
        const char* sort;
        const char* column;
        const char* expected;
    };
    const Case cases[] = {
        {"1", "serialnum", "select * from simple order by id asc"},
        {"2", "serialnum", "select * from simple order by id desc"},
        {"3", "serialnum", "select * from simple order by usetime desc"},
        {"4", "typeserialnum", "select * from simple order by typeserialnum asc"},
        {"4", "commonserialnum", "select * from simple order by commonserialnum asc"},
        {"7", "serialnum", "select * from simple order by id asc"},
        {"", "bigserialnum", "select * from simple order by id asc"},
    };
    for (const Case& c : cases) {
        qvtest::DbConfig().SetText(SettingKey::Sort, c.sort);
        EXPECT_EQ(AppendOrderBy("select * from simple", c.column, qvtest::DbOrder()), QString(c.expected))
            << "Sort " << c.sort;
    }
    qvtest::DbConfig().SetText(SettingKey::Sort, "4");
    for (const char* bad : {"name", "serialnum; drop table simple", ""}) {
        try {
            AppendOrderBy("select * from simple", bad, qvtest::DbOrder());
            ADD_FAILURE() << "accepted " << bad;
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), kDbErrorBadName);
        }
    }
}

// The searched column goes into the statement as text: only a bare or table-qualified column
// name is taken.
TEST(LikeContainsTest, TakesOnlyColumnNames)
{
    for (const char* good : {"name", "pycode", "_x1", "s.name", "v_simple.TypeName"})
        EXPECT_EQ(LikeContains(good), QString(good) + " like '%' || ? || '%' escape '\\'") << good;
    for (const char* bad :
         {"", "1name", "name;", "name or 1", "s.", ".name", "a.b.c", "a..b", "s.1x", "名称", "name--", "name\n"}) {
        try {
            LikeContains(QString::fromUtf8(bad));
            ADD_FAILURE() << "accepted " << bad;
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), kDbErrorBadName) << bad;
        }
    }
}

// ---- first start -------------------------------------------------------------------------------

TEST_F(DatabaseTest, FirstStartCreatesBothFilesWithSchemaAndItemRows)
{
    ASSERT_TRUE(QFile::exists(folder.file("corvix.dll")));
    ASSERT_TRUE(QFile::exists(folder.file("personal.dll")));
    EXPECT_TRUE(QDir(folder.path()).entryList({"*.new-*", "*-journal"}, QDir::Files).isEmpty());

    const auto items = QueryRowsShared("select id, name from item order by id");
    ASSERT_EQ(items.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i].value("id").toInt(), i + 1);
        EXPECT_EQ(items[i].value("name").toString(), ItemRootNames()[i]);
    }

    // Every table and view, with every column, answers a select in its own file.
    for (DbKind kind : {DbKind::Shared, DbKind::Personal}) {
        for (const DbTableDef& t : SchemaTables(kind)) {
            const QString sql = "select " + t.columns.join(", ") + " from " + t.name;
            EXPECT_NO_THROW(QueryRows(kind, sql)) << sql.toStdString();
        }
    }
    EXPECT_EQ(CountShared("select count(0) from sqlite_master where name in ('tools','personal')"), 0);
    EXPECT_EQ(CountPersonal("select count(0) from sqlite_master where name in ('knowledge','Users')"), 0);
    // Work waits its own time for another workstation's lock (one second in the program), not the
    // start-up's wait.
    const DbBusyTimeouts saved = CurrentDbBusyTimeouts();
    SetDbBusyTimeouts({60000, 100});
    for (DbKind kind : {DbKind::Shared, DbKind::Personal}) {
        DbSession session(kind);
        EXPECT_EQ(session.scalarText("pragma journal_mode"), "delete");
        qvtest::OtherConnection other(DbPath(kind));
        ASSERT_EQ(other.run("BEGIN EXCLUSIVE"), "");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_THROW(session.scalarText("select count(0) from sqlite_master"), DbError);
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited, std::chrono::milliseconds(100));
        EXPECT_LT(waited, std::chrono::milliseconds(60000));
    }
    SetDbBusyTimeouts(saved);

    // A second start leaves existing files alone.
    InsertRowShared("simple", {{"name", "保留"}});
    InsertRowPersonal("tools", {{"name", "保留"}});
    EnsureDatabases();
    EXPECT_EQ(CountShared("select count(0) from simple"), 1);
    EXPECT_EQ(CountPersonal("select count(0) from tools"), 1);
    EXPECT_TRUE(systemMessages.isEmpty());
}

// The shared file's log of changed rows: a file made before it gets it at the next start; every
// writer's rows are named in it, in the writing transaction; a transaction of this program's
// sessions is still recorded as its own commit, though the log's triggers change rows too; the log
// lets go of its oldest entries past kChangeLogKeep.
TEST_F(DatabaseTest, TheSharedFilesLogOfChangedRowsNamesEveryWritersRows)
{
    const QString logObjects = "select count(0) from sqlite_master where name like 'rowchanges%'";
    const int objects = int(ChangeLogObjects().size());
    EXPECT_EQ(CountShared(logObjects), objects);
    {
        qvtest::OtherConnection older(SharedDbPath());
        for (const ChangeLogObject& o : ChangeLogObjects())
            if (o.type == QLatin1String("trigger"))
                ASSERT_EQ(older.run("drop trigger " + o.name), "");
        ASSERT_EQ(older.run("drop table rowchanges"), "");
    }
    EXPECT_EQ(CountShared(logObjects), 0);
    EnsureDatabases();
    EXPECT_EQ(CountShared(logObjects), objects) << "added at the start";
    EXPECT_EQ(CountPersonal(logObjects), 0);

    const uint64_t commits = DbOwnCommitCount(DbKind::Shared);
    qint64 a = 0, b = 0;
    {
        DbSession s = OpenSharedDb();
        s.beginTransaction();
        a = s.insertRow("knowledge", {{"name", "甲"}});
        b = s.insertRow("knowledge", {{"name", "乙"}});
        s.exec("update knowledge set usetime=usetime+1 where id=?", {a});
        s.commit();
    }
    ASSERT_EQ(DbOwnCommitCount(DbKind::Shared), commits + 1);
    const std::optional<QList<DbOwnCommit>> own = DbOwnCommitsSince(DbKind::Shared, commits);
    ASSERT_TRUE(own && own->size() == 1);
    EXPECT_TRUE(own->first().wholeTables.isEmpty());
    EXPECT_TRUE(own->first().rows.contains(std::pair<QString, qint64>("knowledge", a)));
    EXPECT_TRUE(own->first().rows.contains(std::pair<QString, qint64>("knowledge", b)));
    {
        qvtest::OtherConnection other(SharedDbPath());
        ASSERT_EQ(other.run("update simple set name='x' where id=-1"), "");  // no row: no entry
        ASSERT_EQ(other.run("insert into simple (id, name) values (70, '丙')"), "");
        ASSERT_EQ(other.run("update knowledge set id=900 where id=?", {b}), "");
        ASSERT_EQ(other.run("delete from simple where id=70"), "");
    }
    QStringList entries;
    for (const auto& r : QueryRowsShared("select tbl, rid from rowchanges order by seq"))
        entries << r.value("tbl").toString() + ":" + r.value("rid").toString();
    const QString ka = "knowledge:" + QString::number(a), kb = "knowledge:" + QString::number(b);
    EXPECT_EQ(entries, (QStringList{ka, kb, ka, "simple:70", "knowledge:900", kb, "simple:70"}));

    {
        qvtest::OtherConnection other(SharedDbPath());
        ASSERT_EQ(other.run(QString("with recursive n(i) as (select 1 union all select i+1 from n where i<%1) "
                                    "insert into rowchanges (tbl, rid) select 'simple', i from n")
                                .arg(kChangeLogKeep + 2000)),
                  "");
    }
    EXPECT_LE(CountShared("select count(0) from rowchanges"), kChangeLogKeep + 1000);
    EXPECT_TRUE(systemMessages.isEmpty());
}

TEST_F(DatabaseTest, ConfiguredFolderIsNeverGivenANewFile)
{
    const QString shared = folder.path() + "/net";
    QDir().mkpath(shared);
    SetSharedDbFolder(shared);
    QFile::remove(folder.file("personal.dll"));

    const QString text = ExpectOpenFailure([] { EnsureDatabases(); });
    EXPECT_TRUE(text.startsWith(QStringLiteral("错误号：14\r\n错误描述为：")));
    EXPECT_TRUE(text.contains("corvix.dll"));
    EXPECT_EQ(captions.value(0), "Quorvel");
    EXPECT_FALSE(QFile::exists(shared + "/corvix.dll"));
    // The private file is always created in the program folder.
    EXPECT_TRUE(QFile::exists(folder.file("personal.dll")));

    // Every way in ends the same way, and none of them leaves a file behind, also for a folder
    // that does not exist.
    for (const QString& path : {shared, folder.path() + "/missing/"}) {
        SetSharedDbFolder(path);
        ExpectOpenFailure([] { ExecuteSharedSql("delete from simple"); });
        ExpectOpenFailure([] { CountShared("select count(0) from simple"); });
        ExpectOpenFailure([] { DbSession s = OpenSharedDb(); });
        EXPECT_FALSE(QFile::exists(QDir::cleanPath(path + "/corvix.dll")));
    }
    EXPECT_FALSE(QDir(folder.path() + "/missing").exists());
}

TEST_F(DatabaseTest, DamagedFileIsReportedAndKept)
{
    const QString shared = folder.path() + "/net";
    QDir().mkpath(shared);
    SetSharedDbFolder(shared);
    const QByteArray junk = QByteArray("this is not a database file\n").repeated(200);
    {
        QFile f(shared + "/corvix.dll");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(junk);
    }
    const QString text = ExpectOpenFailure([] { CountShared("select count(0) from item"); });
    EXPECT_TRUE(text.startsWith(QStringLiteral("错误号：26\r\n错误描述为：")));
    QFile f(shared + "/corvix.dll");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), junk);

    // The same for a damaged file in the program folder: it is not replaced at start-up either.
    SetSharedDbFolder(QString());
    folder.write("corvix.dll", junk);
    ExpectOpenFailure([] { EnsureDatabases(); });
    EXPECT_EQ(folder.read("corvix.dll"), junk);
}

// Runs statements on a copy of a file through a connection of its own, outside the layer.
void ChangeFile(const QString& path, const QStringList& statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fixture_editor");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString& sql : statements)
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase("fixture_editor");
}

TEST_F(DatabaseTest, DamagedFilesEndTheStartAndAreLeftAsTheyWere)
{
    // Good copies of both files, made by the first start of SetUp.
    const QByteArray goodShared = folder.read("corvix.dll");
    const QByteArray goodPersonal = folder.read("personal.dll");
    struct Case {
        const char* what;
        const char* file;
        QStringList statements;  // applied to a good copy; none: an empty file
        const char* named;       // the missing part the message names
    };
    const Case cases[] = {
        {"empty shared file", "corvix.dll", {}, ""},
        {"empty private file", "personal.dll", {}, ""},
        {"no item table", "corvix.dll", {"DROP TABLE item"}, "item"},
        {"no knowledge table", "corvix.dll", {"DROP VIEW v_knowledge", "DROP TABLE knowledge"}, "knowledge"},
        {"no tools table", "personal.dll", {"DROP VIEW v_tools", "DROP TABLE tools"}, "tools"},
        {"no commonflag column",
         "corvix.dll",
         {"ALTER TABLE knowledge RENAME COLUMN commonflag TO common"},
         "commonflag"},
        {"no pycode column", "personal.dll", {"ALTER TABLE tools RENAME COLUMN pycode TO code"}, "pycode"},
        {"no view", "corvix.dll", {"DROP VIEW v_simple"}, "v_simple"},
        {"a view over a table that is gone",
         "corvix.dll",
         {"DROP VIEW v_simple", "CREATE TABLE gone(a)", "CREATE VIEW v_simple AS SELECT a FROM gone",
          "DROP TABLE gone"},
         "v_simple 无法读取"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("corvix.dll", goodShared);
        folder.write("personal.dll", goodPersonal);
        folder.write(c.file, QByteArray());
        if (!c.statements.isEmpty()) {
            folder.write(c.file, QString(c.file) == "corvix.dll" ? goodShared : goodPersonal);
            ChangeFile(folder.file(c.file), c.statements);
        }
        const QByteArray damaged = folder.read(c.file);
        const QStringList entries = QDir(folder.path()).entryList(QDir::Files);

        const QString text = ExpectOpenFailure([] { EnsureDatabases(); });
        EXPECT_TRUE(text.startsWith(QStringLiteral("错误号：%1\r\n错误描述为：").arg(kDbErrorBadSchema)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(c.named)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.file)) << text.toStdString();
        EXPECT_EQ(captions.value(0), "Quorvel");
        EXPECT_EQ(folder.read(c.file), damaged);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), entries);
        captions.clear();
    }
    // The good files pass the same check, also with a view of their own that cannot be read.
    folder.write("corvix.dll", goodShared);
    folder.write("personal.dll", goodPersonal);
    systemMessages.clear();
    EnsureDatabases();
    EXPECT_TRUE(systemMessages.isEmpty());
    ChangeFile(folder.file("corvix.dll"),
               {"CREATE TABLE gone(a)", "CREATE VIEW v_own AS SELECT a FROM gone", "DROP TABLE gone"});
    EnsureDatabases();
    EXPECT_TRUE(systemMessages.isEmpty());
}

// Leaves a file as a writer leaves it when it stops right after `statements` (a crash, or a copy
// taken at that moment): the file and the write-ahead log or rollback journal beside it, as they
// were on disk then. `setup` runs first and is committed ("PRAGMA journal_mode=WAL" keeps a log);
// with `inTransaction` the statements run in a transaction that is never committed.
void LeaveFileMidWork(const QString& path, const QStringList& setup, const QStringList& statements, bool inTransaction)
{
    const QStringList sideFiles{path + "-wal", path + "-journal"};
    QMap<QString, QByteArray> onDisk;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fixture_writer");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString& sql : setup + QStringList{"PRAGMA wal_autocheckpoint=0", "PRAGMA cache_size=1"})
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        if (inTransaction) {
            ASSERT_TRUE(db.transaction());
        }
        for (const QString& sql : statements)
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        for (const QString& file : QStringList{path} + sideFiles) {
            QFile f(file);
            if (f.open(QIODevice::ReadOnly))
                onDisk.insert(file, f.readAll());
        }
        q = QSqlQuery();
        if (inTransaction)
            db.rollback();
        db.close();
    }
    QSqlDatabase::removeDatabase("fixture_writer");
    for (const QString& file : sideFiles)
        QFile::remove(file);
    for (auto it = onDisk.cbegin(); it != onDisk.cend(); ++it) {
        QFile f(it.key());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(it.value());
    }
}

// A file is checked before anything writes to it: a refused file and the write-ahead log beside it
// stay as they were; a file that passes is opened as always (its log merged, a crashed writer's
// journal rolled back).
QByteArray Sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

TEST_F(DatabaseTest, TheStartChecksAFileBeforeItChangesIt)
{
    const QByteArray good = folder.read("corvix.dll");
    const QString wal = folder.file("corvix.dll-wal");
    const QString journal = folder.file("corvix.dll-journal");
    QStringList manyRows;
    for (int i = 0; i < 300; ++i)
        manyRows << QString("insert into simple (name) values ('%1' || hex(zeroblob(200)))").arg(i);
    struct Case {
        const char* what;
        QStringList setup;
        QStringList statements;
        bool inTransaction;
        const char* sideFile;  // the log or journal left beside the file
        bool refused;
        int simpleRows;  // rows of simple a passing file shows
    };
    const Case cases[] = {
        {"log without the view", {"PRAGMA journal_mode=WAL"}, {"DROP VIEW v_knowledge"}, false, "-wal", true, 0},
        {"view dropped before the log",
         {"DROP VIEW v_knowledge", "PRAGMA journal_mode=WAL"},
         {"insert into simple (name) values ('x')"},
         false,
         "-wal",
         true,
         0},
        {"good file with a log",
         {"PRAGMA journal_mode=WAL"},
         {"insert into simple (name) values ('x')"},
         false,
         "-wal",
         false,
         1},
        {"crashed writer's journal", {}, manyRows, true, "-journal", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("corvix.dll", good);
        ASSERT_NO_FATAL_FAILURE(LeaveFileMidWork(folder.file("corvix.dll"), c.setup, c.statements, c.inTransaction));
        const QString side = folder.file(QString("corvix.dll") + c.sideFile);
        ASSERT_TRUE(QFile::exists(side));
        const QByteArray file = Sha256(folder.read("corvix.dll"));
        const QByteArray log = Sha256(folder.read(QString("corvix.dll") + c.sideFile));
        systemMessages.clear();
        if (c.refused) {
            const QString text = ExpectOpenFailure([] { EnsureDatabases(); });
            EXPECT_TRUE(text.contains(QStringLiteral("缺少视图 v_knowledge"))) << text.toStdString();
            EXPECT_EQ(Sha256(folder.read("corvix.dll")), file);
            EXPECT_TRUE(QFile::exists(side));
            EXPECT_EQ(Sha256(folder.read(QString("corvix.dll") + c.sideFile)), log);
        } else {
            EnsureDatabases();
            EXPECT_TRUE(systemMessages.isEmpty()) << systemMessages.join("\n").toStdString();
            EXPECT_EQ(CountShared("select count(0) from simple"), c.simpleRows);
            // From now on the file keeps a rollback journal: no log is left beside it.
            EXPECT_EQ(qvtest::SharedText("PRAGMA journal_mode"), "delete");
            EXPECT_FALSE(QFile::exists(wal));
            EXPECT_FALSE(QFile::exists(journal));
        }
        QFile::remove(wal);
        QFile::remove(journal);
        QFile::remove(folder.file("corvix.dll-shm"));
    }
}

// Makes another folder the working directory while it lives.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const QString& path) : m_previous(QDir::currentPath()) { QDir::setCurrent(path); }
    ~WorkingDirectory() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

TEST_F(DatabaseTest, RelativeDatabasePathIsTakenFromTheProgramFolder)
{
    // "alt" next to the program and an "alt" of the same name in the working directory.
    QDir(folder.path()).mkpath("alt");
    ASSERT_TRUE(QFile::copy(folder.file("corvix.dll"), folder.file("alt/corvix.dll")));
    QTemporaryDir elsewhere;
    QDir(elsewhere.path()).mkpath("alt");
    ASSERT_TRUE(QFile::copy(folder.file("corvix.dll"), elsewhere.path() + "/alt/corvix.dll"));
    WorkingDirectory cwd(elsewhere.path());

    for (const char* setting : {"alt", "alt/", "./alt"}) {
        SetSharedDbFolder(setting);
        EXPECT_EQ(QDir::cleanPath(SharedDbPath()), folder.file("alt/corvix.dll")) << setting;
        InsertRowShared("simple", {{"name", setting}});
    }
    EnsureDatabases();
    EXPECT_TRUE(systemMessages.isEmpty());
    SetSharedDbFolder(folder.file("alt"));
    EXPECT_EQ(CountShared("select count(0) from simple"), 3);
    SetSharedDbFolder(elsewhere.path() + "/alt");
    EXPECT_EQ(CountShared("select count(0) from simple"), 0);
}

// Another workstation's connection to the shared file that holds a lock until it is destroyed.
class OtherWorkstation {
public:
    OtherWorkstation(const QString& path, const char* begin)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kName);
        db.setDatabaseName(path);
        locked = db.open() && QSqlQuery(db).exec(begin);
    }
    ~OtherWorkstation()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(kName, false);
            db.rollback();
            db.close();
        }
        QSqlDatabase::removeDatabase(kName);
    }
    bool locked = false;

private:
    static constexpr const char* kName = "other_workstation_lock";
};

TEST_F(DatabaseTest, ALockedFileCostsOneOperationDuringWorkAndIsWaitedForAtStart)
{
    // Short waits, so that the test does not sit out the program's timeouts.
    struct Timeouts {
        DbBusyTimeouts saved = CurrentDbBusyTimeouts();
        Timeouts() { SetDbBusyTimeouts({50, 50}); }
        ~Timeouts() { SetDbBusyTimeouts(saved); }
    } shortTimeouts;
    struct Case {
        const char* lock;
        const char* what;
        std::function<void()> operation;
        bool blocked;
    };
    const std::vector<Case> cases{
        {"BEGIN EXCLUSIVE", "search",
         [] { QueryRowsShared("select * from simple where " + LikeContains("name"), {"a"}); }, true},
        {"BEGIN EXCLUSIVE", "count", [] { CountShared("select count(0) from simple"); }, true},
        {"BEGIN EXCLUSIVE", "use count",
         [] { ExecuteSharedSql("update simple set usetime=usetime+1 where id=?", {1}); }, true},
        {"BEGIN IMMEDIATE", "search",
         [] { QueryRowsShared("select * from simple where " + LikeContains("name"), {"a"}); }, false},
        {"BEGIN IMMEDIATE", "insert",
         [] {
             InsertRowShared("simple", {{"name", "新"}});
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lock) + " / " + c.what);
        {
            OtherWorkstation other(SharedDbPath(), c.lock);
            ASSERT_TRUE(other.locked);
            int number = 0;
            try {
                c.operation();
            } catch (const DbError& e) {
                number = e.number();
                EXPECT_TRUE(e.message().startsWith(QStringLiteral("错误号为：5\r\n错误描述为：")))
                    << e.message().toStdString();
            } catch (const ProgramEnded&) {
                ADD_FAILURE() << "the program ended";
            }
            EXPECT_EQ(number, c.blocked ? 5 : 0);
            EXPECT_TRUE(systemMessages.isEmpty());
            EXPECT_EQ(endCalls, 0);
            EXPECT_FALSE(IsDatabaseOpen(DbKind::Shared));
        }
        // Once the lock is gone the same operation goes through.
        EXPECT_NO_THROW(c.operation());
    }

    // At start-up a file locked that long is no failure: the start is told which file is held,
    // can look whether it is free, and opens both once it is.
    for (const DbKind kind : {DbKind::Personal, DbKind::Shared}) {
        const DbKind other = kind == DbKind::Shared ? DbKind::Personal : DbKind::Shared;
        {
            OtherWorkstation holder(DbPath(kind), "BEGIN EXCLUSIVE");
            ASSERT_TRUE(holder.locked);
            const std::optional<DbKind> held = EnsureDatabases(FolderStart::Again);
            ASSERT_TRUE(held.has_value());
            EXPECT_EQ(*held, kind);
            EXPECT_FALSE(DbFileFreeNow(kind, 50));
            EXPECT_TRUE(DbFileFreeNow(other, 50));
            EXPECT_TRUE(systemMessages.isEmpty());
            EXPECT_EQ(endCalls, 0);
            EXPECT_FALSE(IsDatabaseOpen(kind));
        }
        EXPECT_TRUE(DbFileFreeNow(kind, 50));
        EXPECT_FALSE(EnsureDatabases(FolderStart::Again).has_value());
    }
    EXPECT_TRUE(systemMessages.isEmpty());
}

// The shared file is made only where the program folder starts for the first time: in a folder
// that has started before (config.ini was there, or it holds personal.dll) a missing shared file
// is the error it is for a named folder, and no new empty file takes the team's entries.
TEST_F(DatabaseTest, OnlyAFirstStartInAnEmptyFolderCreatesTheSharedFile)
{
    const struct {
        const char* what;
        FolderStart start;
        bool personal;  // personal.dll is there
        bool created;
    } cases[] = {
        {"a first start in an empty folder", FolderStart::First, false, true},
        {"a first start beside personal.dll", FolderStart::First, true, false},
        {"a later start", FolderStart::Again, false, false},
        {"a later start beside personal.dll", FolderStart::Again, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QFile::remove(folder.file("corvix.dll")));
        if (!c.personal)
            ASSERT_TRUE(QFile::remove(folder.file("personal.dll")));
        if (c.created) {
            EXPECT_FALSE(EnsureDatabases(c.start).has_value());
        } else {
            const QString text = ExpectOpenFailure([&] { EnsureDatabases(c.start); });
            EXPECT_TRUE(text.startsWith(QStringLiteral("错误号：14\r\n错误描述为："))) << text.toStdString();
            EXPECT_TRUE(text.contains("corvix.dll")) << text.toStdString();
        }
        EXPECT_EQ(QFile::exists(folder.file("corvix.dll")), c.created);
        EXPECT_TRUE(QFile::exists(folder.file("personal.dll")));
        if (!c.created) {  // the next case starts from both files, as a new folder has them
            QFile::remove(folder.file("personal.dll"));
            EnsureDatabases();
        }
    }
}

namespace {

// What a write into a shared file that may only be read says, and what the use counter does:
// "" when all holds, else what failed. `sentence` is the text before the file's path;
// `readFirst` also tries a write in a transaction that has read first.
QString WritesSayTheFileMayOnlyBeRead(const QString& sentence, bool readFirst)
{
    QStringList failures;
    const QString expected = sentence + QStringLiteral("（") + QDir::toNativeSeparators(SharedDbPath()) +
                             QStringLiteral("）");
    const auto refused = [&](const QString& what, const std::function<void()>& write) {
        try {
            write();
            failures << what + ": written";
        } catch (const DbError& e) {
            const QString caught = CaughtErrorText(std::current_exception());
            if (!IsReadOnlyDbError(e.number()) || e.message() != expected || caught != expected)
                failures << QStringLiteral("%1: %2 / %3").arg(what).arg(e.number()).arg(caught);
        }
    };
    refused("an insert", [] { InsertRowShared("simple", {{"name", "新"}}); });
    refused("a write transaction", [] {
        DbSession s(DbKind::Shared);
        s.beginWriteTransaction();
        s.exec("update simple set usetime=usetime+1");
        s.commit();
    });
    if (readFirst)
        refused("a write after a read", [] {
            DbSession s(DbKind::Shared);
            s.beginTransaction();
            s.scalarText("select count(0) from simple");
            s.exec("update simple set usetime=usetime+1");
        });
    // The use counter, written on a connection of its own, is skipped without a word.
    const std::optional<DbError> counter =
        RunOnOwnConnection(IncrementStatement(DbKind::Shared, "simple", "usetime", 1), 100);
    if (!counter || !UseCounterSkipped(*counter))
        failures << "the counter: " + (counter ? counter->message() : QStringLiteral("written"));
    // Reads go on.
    if (CountShared("select count(0) from simple where usetime=0") != 1)
        failures << "the file cannot be read";
    return failures.join("; ");
}

}  // namespace

// A shared file the user may only read (one supervisor keeps the material): every write says so in
// one sentence, SQLite's cause, also where this layer's check of a write on a read lock would
// answer first (SQLite makes BEGIN IMMEDIATE a read transaction on such a file); the use counter
// is skipped. A program folder the user may only read, where SQLite cannot make its journal, says
// that of the folder.
TEST_F(DatabaseTest, AFileThatMayOnlyBeReadSaysSoInOneSentence)
{
    InsertRowShared("simple", {{"name", "只读"}});
    EXPECT_FALSE(UseCounterSkipped(DbError(5, "locked")));
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString inFolder = qvtest::AsOrdinaryUser(
        [] { return WritesSayTheFileMayOnlyBeRead(QStringLiteral("数据库文件所在的文件夹是只读的，无法写入"), false); },
        {folder.path(), folder.file("corvix.dll"), folder.file("personal.dll")});
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(inFolder.isEmpty()) << qPrintable(inFolder);
    {
        // The file itself read-only, also to the super-user.
        const qvtest::ReadOnlyFolder readOnly(folder.path());
        if (!readOnly.mounted())
            GTEST_SKIP() << "needs a mount namespace of its own";
        const QString failure = WritesSayTheFileMayOnlyBeRead(QStringLiteral("数据库文件是只读的，无法写入"), true);
        EXPECT_TRUE(failure.isEmpty()) << qPrintable(failure);
    }
    EXPECT_EQ(CountShared("select count(0) from simple where usetime=0"), 1);
    EXPECT_TRUE(systemMessages.isEmpty());
    EXPECT_TRUE(programMessages.isEmpty());
}

TEST_F(DatabaseTest, DatabasePathWithAndWithoutTrailingSeparator)
{
    // A folder name with blanks, Chinese, "#", "%" and "'" in it.
    const QString shared = folder.path() + "/共享 #50%'s";
    QDir().mkpath(shared);
    ASSERT_TRUE(QFile::copy(folder.file("corvix.dll"), shared + "/corvix.dll"));
    SetSharedDbFolder(shared);
    EXPECT_EQ(SharedDbPath(), shared + "/corvix.dll");
    InsertRowShared("simple", {{"name", "那边"}});
    SetSharedDbFolder(shared + "/");
    EXPECT_EQ(SharedDbPath(), shared + "/corvix.dll");
    EXPECT_EQ(CountShared("select count(0) from simple where name=?", {"那边"}), 1);
    SetSharedDbFolder(QString());
    EXPECT_EQ(SharedDbPath(), folder.file("corvix.dll"));
    EXPECT_EQ(CountShared("select count(0) from simple"), 0);
    EXPECT_EQ(PersonalDbPath(), folder.file("personal.dll"));
    EXPECT_TRUE(systemMessages.isEmpty());
}

// ---- statements ----------------------------------------------------------------------------------

TEST_F(DatabaseTest, ValuesWithQuotesAndWildcardsAreBound)
{
    const QStringList names{"O'Brien", "50% off", "a_b", "ab", "5 0", "back\\slash", "';delete from simple;--"};
    for (const QString& n : names)
        ExecuteSharedSql("insert into simple (name, pycode) values (?, ?)", {n, "X"});
    EXPECT_EQ(CountShared("select count(0) from simple"), names.size());
    for (const QString& n : names)
        EXPECT_EQ(CountShared("select count(0) from simple where name=?", {n}), 1) << n.toStdString();

    struct Search {
        const char* text;
        QStringList found;
    };
    const Search searches[] = {
        {"%", {"50% off"}}, {"_", {"a_b"}}, {"'", {"O'Brien", "';delete from simple;--"}}, {"\\", {"back\\slash"}},
        {"AB", {"ab"}},  // letter case ignored; "_" in the search matched only itself above
        {"", names},
    };
    for (const Search& s : searches) {
        QStringList found;
        for (const QSqlRecord& r : QueryRowsShared(
                 "select name from simple where " + LikeContains("name") + " order by id", {EscapeLikeText(s.text)}))
            found << r.value(0).toString();
        EXPECT_EQ(found, s.found) << "search " << s.text;
    }

    // An update and a delete by a quoted name touch exactly that row.
    EXPECT_EQ(ExecuteSharedSql("update simple set pycode=? where name=?", {"Q", "O'Brien"}), 1);
    EXPECT_EQ(ExecuteSharedSql("delete from simple where name=?", {"50% off"}), 1);
    EXPECT_EQ(CountShared("select count(0) from simple"), names.size() - 1);
}

TEST_F(DatabaseTest, NamesCompareWithoutLetterCase)
{
    InsertRowShared("type", {{"name", "Express"}, {"itemid", 4}});
    InsertRowPersonal("toolstype", {{"name", "Notepad"}});
    InsertRowShared("Users", {{"username", "Admin"}, {"grade", 1}});
    EXPECT_EQ(CountShared("select count(0) from type where name=? and itemid=?", {"EXPRESS", 4}), 1);
    EXPECT_EQ(CountPersonal("select count(0) from toolstype where name=?", {"notepad"}), 1);
    EXPECT_EQ(qvtest::SharedText("select grade from users where username=?", {"admin"}), "1");
    // Table and column names are case-blind as well.
    EXPECT_EQ(CountPersonal("select count(0) from Toolstype where Name=?", {"NOTEPAD"}), 1);
}

TEST_F(DatabaseTest, IdsComeFromTheInsertAndAreNeverReused)
{
    DbSession session = OpenSharedDb();
    EXPECT_EQ(ExecuteScalarText(session, "select max(id) from knowledge"), "");
    const qint64 a = session.insertRow("knowledge", {{"name", "甲"}});
    const qint64 b = session.insertRow("knowledge", {{"name", "乙"}});
    EXPECT_EQ(ExecuteScalarText(session, "select name from knowledge where id=?", {b}), "乙");
    EXPECT_EQ(ExecuteScalarText(session, "select max(id) from knowledge"), QString::number(b));
    session.exec("delete from knowledge where id=?", {b});
    const qint64 c = session.insertRow("knowledge", {{"name", "丙"}});
    EXPECT_GT(c, b);
    EXPECT_GT(b, a);
    session.close();
    EXPECT_FALSE(IsDatabaseOpen(DbKind::Shared));
    session.close();  // closing twice does nothing

    // Deleting every row does not bring the numbers back either.
    ExecuteSharedSql("delete from knowledge");
    EXPECT_GT(InsertRowShared("knowledge", {{"name", "丁"}}), c);
    EXPECT_GT(InsertRowPersonal("personal", {{"name", "戊"}}), 0);
}

TEST_F(DatabaseTest, NewRowsStartWithZeroCountersAndPositions)
{
    const QStringList numbers{
        "usetime",    "serialnum", "typeserialnum", "bigserialnum", "littleserialnum", "commonserialnum", "flag",
        "commonflag", "type",      "defaultuser",   "grade"};
    for (DbKind kind : {DbKind::Shared, DbKind::Personal}) {
        for (const DbTableDef& t : SchemaTables(kind)) {
            if (t.isView)
                continue;
            DbSession session(kind);
            const QString nameColumn = t.columns.contains("name") ? "name" : "username";
            session.insertRow(t.name, {{nameColumn, "新"}});
            const QSqlRecord row = session.rows(QString("select * from %1").arg(t.name)).last();
            for (const QString& column : numbers) {
                if (!t.columns.contains(column))
                    continue;
                EXPECT_EQ(row.value(column).toString(), "0") << t.name << "." << column.toStdString();
            }
            // Texts never read back as Null, also when given as a null string.
            if (t.columns.contains("pycode")) {
                const qint64 id = session.insertRow(t.name, {{"name", "空"}, {"pycode", QString()}});
                EXPECT_EQ(session.scalarText(QString("select pycode is null from %1 where id=?").arg(t.name), {id}),
                          "0");
            }
        }
    }
    // The use counter counts from there.
    const qint64 id = InsertRowShared("simple", {{"name", "用"}});
    ExecuteSharedSql("update simple set usetime=usetime+1 where id=?", {id});
    EXPECT_EQ(qvtest::SharedText("select usetime from simple where id=?", {id}), "1");
}

TEST_F(DatabaseTest, ErrorsGoToTheCallerAndCloseTheDatabase)
{
    struct Case {
        const char* what;
        std::function<void()> call;
        int number;
    };
    const std::vector<Case> cases{
        {"syntax", [] { ExecuteSharedSql("select from where"); }, 1},
        {"missing table", [] { CountShared("select count(0) from nosuch"); }, 1},
        {"missing parameter", [] { ExecuteSharedSql("delete from simple where id=?"); }, 1},
        {"no row", [] { CountShared("select id from item where id=?", {99}); }, kDbErrorNoRow},
        {"not a number", [] { CountShared("select 'abc'"); }, kDbErrorNotNumber},
        {"bad table",
         [] {
             InsertRowShared("simple; drop table item", {{"name", "x"}});
         },
         kDbErrorBadName},
        {"table of the other file",
         [] {
             InsertRowShared("tools", {{"name", "x"}});
         },
         kDbErrorBadName},
        {"view",
         [] {
             InsertRowShared("v_simple", {{"name", "x"}});
         },
         kDbErrorBadName},
        {"bad column",
         [] {
             InsertRowPersonal("tools", {{"name", "x"}, {"nosuch", 1}});
         },
         kDbErrorBadName},
        {"update without id",
         [] {
             UpdateRowShared("Users", 1, {{"grade", 1}});
         },
         kDbErrorBadName},
        {"picture of a table without one", [] { GetPictureShared("simple", 1); }, kDbErrorBadName},
        {"picture check of a table without one", [] { HasPicturePersonal("tools", 1); }, kDbErrorBadName},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), c.number) << c.what;
            EXPECT_FALSE(e.description().isEmpty()) << c.what;
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("错误号为："))) << c.what;
        }
        EXPECT_FALSE(IsDatabaseOpen(DbKind::Shared)) << c.what;
        EXPECT_FALSE(IsDatabaseOpen(DbKind::Personal)) << c.what;
    }
    EXPECT_EQ(CountShared("select count(0) from item"), 4);
    EXPECT_EQ(CountPersonal("select count(0) from tools"), 0);
    EXPECT_TRUE(systemMessages.isEmpty());
}

// True when the text holds a Latin letter: SQLite's and Qt's own texts are English.
bool HasLatinLetter(const QString& text)
{
    for (const QChar c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            return true;
    return false;
}

// SQLite's failures reach the user in Chinese, with SQLite's number where the message puts it:
// each code SQLite knows has a text of its own (an extended code that of its primary code), and
// a code it does not know keeps SQLite's text after a Chinese lead-in.
// Stored values read in turn on one connection: each row's value whole, nothing for a row gone or
// a Null value, and between two values nothing is held, so another connection commits without
// waiting; a name the schema does not know is refused.
TEST_F(DatabaseTest, StoredValuesAreReadInTurnOnOneConnection)
{
    const QByteArray big(300 * 1024, 'b');
    const qint64 a = InsertRowShared("knowledge", {{"name", "a"}, {"pic", QByteArray("one")}});
    const qint64 b = InsertRowShared("knowledge", {{"name", "b"}});
    const qint64 c = InsertRowShared("knowledge", {{"name", "c"}, {"pic", big}});
    StoredBlobReader reader(DbKind::Shared, "knowledge", "pic", 1000);
    const auto whole = [](const std::optional<StoredBlob>& blob) {
        QByteArray bytes(blob ? blob->size() : 0, '\0');
        QString error;
        EXPECT_TRUE(!blob || blob->read(0, bytes.data(), bytes.size(), &error)) << qPrintable(error);
        return bytes;
    };
    EXPECT_EQ(whole(reader.open(a)), QByteArray("one"));
    EXPECT_FALSE(reader.open(b).has_value());
    EXPECT_FALSE(reader.open(c + 100).has_value());
    EXPECT_TRUE(qvtest::CommitWithoutWaiting(SharedDbPath(), "读取之间"));
    EXPECT_EQ(whole(reader.open(c)), big);
    EXPECT_TRUE(qvtest::CommitWithoutWaiting(SharedDbPath(), "读取之后"));
    EXPECT_THROW(StoredBlobReader(DbKind::Shared, "knowledge", "nosuchcolumn", 1000), DbError);
}

TEST(SqliteErrorTextTest, EachCodeHasAChineseText)
{
    struct Case {
        int code;
        const char* sqlite;
        QString expected;
    };
    const Case cases[] = {
        {5, "database is locked", QStringLiteral("数据库已被锁定")},
        {517, "database is locked", QStringLiteral("数据库已被锁定")},  // SQLITE_BUSY_SNAPSHOT
        {6, "database table is locked", QStringLiteral("数据表已被锁定")},
        {11, "database disk image is malformed", QStringLiteral("数据库文件已损坏")},
        {26, "file is not a database", QStringLiteral("文件不是数据库")},
        {14, "unable to open database file", QStringLiteral("无法打开数据库文件")},
        {2067, "UNIQUE constraint failed: simple.id", QStringLiteral("违反约束条件")},  // SQLITE_CONSTRAINT_UNIQUE
        {1, "no such table: nosuch", QStringLiteral("SQL语句或数据库逻辑错误")},
        {1811, "kept by its rule", QStringLiteral("违反约束条件：kept by its rule")},  // a trigger's RAISE
        {29, "a code of a later SQLite", QStringLiteral("数据库错误：a code of a later SQLite")},
        {-9, "", QStringLiteral("数据库错误：")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SqliteErrorText(c.code, c.sqlite), c.expected) << c.code;
    for (int code : {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,  14, 15,
                     16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 100, 101}) {
        const QString text = SqliteErrorText(code, "english");
        EXPECT_FALSE(HasLatinLetter(QString(text).remove("SQL"))) << code << " " << text.toStdString();
    }
}

TEST_F(DatabaseTest, SqliteFailuresReachTheUserInChinese)
{
    struct Timeouts {
        DbBusyTimeouts saved = CurrentDbBusyTimeouts();
        Timeouts() { SetDbBusyTimeouts({50, 50}); }
        ~Timeouts() { SetDbBusyTimeouts(saved); }
    } shortTimeouts;
    const auto failure = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const DbError& e) {
            return e;
        }
        return DbError(0, "no failure");
    };
    // Statements during work: SQLite's number first, then its text in Chinese.
    ExecuteSharedSql("insert into simple (id, name) values (77, 'a')");
    const DbError constraint = failure([] { ExecuteSharedSql("insert into simple (id, name) values (77, 'b')"); });
    EXPECT_EQ(constraint.number() & 0xFF, 19);
    EXPECT_EQ(constraint.message(),
              QStringLiteral("错误号为：%1\r\n错误描述为：违反约束条件").arg(constraint.number()));
    const DbError syntax = failure([] { CountShared("select count(0) from nosuch"); });
    EXPECT_EQ(syntax.message(), QStringLiteral("错误号为：1\r\n错误描述为：SQL语句或数据库逻辑错误"));
    {
        OtherWorkstation other(SharedDbPath(), "BEGIN EXCLUSIVE");
        ASSERT_TRUE(other.locked);
        const DbError locked = failure([] { CountShared("select count(0) from simple"); });
        EXPECT_EQ(locked.number(), 5);
        EXPECT_TRUE(locked.message().startsWith(QStringLiteral("错误号为：5\r\n错误描述为：数据库已被锁定")))
            << locked.message().toStdString();
    }
    // A file that is no database, at start: the system message, its path kept.
    const QString shared = folder.path() + "/net";
    QDir().mkpath(shared);
    SetSharedDbFolder(shared);
    QFile junk(shared + "/corvix.dll");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray("this is not a database file\n").repeated(200));
    junk.close();
    const QString text = ExpectOpenFailure([] { EnsureDatabases(); });
    EXPECT_EQ(text, QStringLiteral("错误号：26\r\n错误描述为：文件不是数据库（%1）")
                        .arg(QDir::toNativeSeparators(shared + "/corvix.dll")));
    SetSharedDbFolder(QString());
}

TEST_F(DatabaseTest, SessionsNestAndRollBackUnfinishedWork)
{
    {
        DbSession outer = OpenSharedDb();
        outer.insertRow("simpletype", {{"name", "外"}});
        EXPECT_EQ(CountShared("select count(0) from simpletype"), 1);  // inner session on the same file
        EXPECT_TRUE(IsDatabaseOpen(DbKind::Shared));
        EXPECT_EQ(outer.scalarText("select name from simpletype"), "外");
    }
    EXPECT_FALSE(IsDatabaseOpen(DbKind::Shared));
    try {
        DbSession session = OpenSharedDb();
        session.beginTransaction();
        session.insertRow("simpletype", {{"name", "半"}});
        session.exec("insert into nosuch values (1)");
        session.commit();
    } catch (const DbError&) {}
    EXPECT_EQ(CountShared("select count(0) from simpletype"), 1);
    {
        DbSession session = OpenSharedDb();
        session.beginTransaction();
        session.insertRow("simpletype", {{"name", "全"}});
        session.commit();
    }
    EXPECT_EQ(CountShared("select count(0) from simpletype"), 2);
    DbSession closed = OpenSharedDb();
    closed.close();
    EXPECT_THROW(closed.exec("select 1"), DbError);
}

// Whether a thread of this process is asleep in a timed wait right now: SQLite waits for a lock
// another connection holds by sleeping between tries, and the kernel names the call a blocked
// thread is in.
namespace {
bool ThreadSleepsInTimedWait(pid_t thread)
{
    QFile file(QStringLiteral("/proc/self/task/%1/syscall").arg(thread));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray call = file.readAll().split(' ').value(0);
    bool number = false;
    const long n = call.toLong(&number);
    return number && (n == SYS_nanosleep || n == SYS_clock_nanosleep);
}
// The same for any thread of the process but `except`: an operation of the window's thread that
// meets a lock waits for it on a thread of its own.
bool SomeThreadSleepsInTimedWait(pid_t except)
{
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (task.toInt() != except && ThreadSleepsInTimedWait(task.toInt()))
            return true;
    return false;
}
}  // namespace

TEST_F(DatabaseTest, WaitsForAnotherWorkstationsWrite)
{
    // Another program holds the shared file locked, as a second workstation would, until it sees
    // the insert asleep waiting for the lock (on the inserting thread, or aside for it); only then
    // does it commit. The insert waits as long as the lock needs here (the work limit is the
    // user's keystroke, not the case tested).
    SetDbBusyTimeouts({CurrentDbBusyTimeouts().atStartMs, 60000});
    std::atomic<bool> locked{false};
    std::atomic<bool> lockFailed{false};
    std::atomic<bool> inserting{false};
    std::atomic<bool> inserted{false};
    std::atomic<bool> sawTheInsertWait{false};
    std::atomic<bool> committing{false};
    const QString path = SharedDbPath();
    std::thread other([&] {
        const pid_t watcher = gettid();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other_workstation");
            db.setDatabaseName(path);
            QSqlQuery q(db);
            if (!db.open() || !q.exec("BEGIN EXCLUSIVE") || !q.exec("INSERT INTO simple (name) VALUES ('他')")) {
                lockFailed = true;
                locked = true;
                return;
            }
            locked = true;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qvtest::kWaitMs);
            // What one look saw is kept: SQLite sleeps in short steps, so a second look may
            // already find the insert awake between two tries.
            bool saw = false;
            while (!saw && std::chrono::steady_clock::now() < deadline) {
                saw = inserting && !inserted && SomeThreadSleepsInTimedWait(watcher);
                if (!saw)
                    std::this_thread::yield();
            }
            sawTheInsertWait = saw;
            committing = true;
            q.exec("COMMIT");
            q = QSqlQuery();
            db.close();
        }
        QSqlDatabase::removeDatabase("other_workstation");
    });
    while (!locked)
        std::this_thread::yield();
    inserting = true;
    EXPECT_NO_THROW(InsertRowShared("simple", {{"name", "我"}}));
    const bool endedAfterTheCommit = committing;
    inserted = true;
    other.join();
    ASSERT_FALSE(lockFailed);
    EXPECT_TRUE(sawTheInsertWait) << "the insert was never seen waiting for the lock";
    EXPECT_TRUE(endedAfterTheCommit) << "the insert ended while the other program held the lock";
    EXPECT_EQ(CountShared("select count(0) from simple"), 2);
}

using qvtest::ReadingConnection;

// An operation of the window's thread that meets another workstation's lock as it opens the file
// waits for it aside: the window's events run meanwhile (here the one that ends the lock), and
// the operation then goes through, its input queued until it has.
TEST_F(DatabaseTest, AnOpeningThatMeetsALockWaitsAsideWhileTheWindowsEventsRun)
{
    struct Timeouts {
        DbBusyTimeouts saved = CurrentDbBusyTimeouts();
        Timeouts() { SetDbBusyTimeouts({saved.atStartMs, qvtest::kWaitMs}); }
        ~Timeouts() { SetDbBusyTimeouts(saved); }
    } timeouts;
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a read", [] { QueryRowsShared("select id from simple"); }},
        {"a count", [] { CountShared("select count(0) from simple"); }},
        {"a delete", [] { ExecuteSharedSql("delete from simple where id=?", {-1}); }},
        {"a transaction",
         [] {
             DbSession s = OpenSharedDb();
             s.beginTransaction();
             s.insertRow("simple", {{"name", "等待后"}});
             s.commit();
         }},
    };
    for (const auto& [what, operation] : cases) {
        SCOPED_TRACE(what);
        auto other = std::make_unique<OtherWorkstation>(SharedDbPath(), "BEGIN EXCLUSIVE");
        ASSERT_TRUE(other->locked);
        QTimer::singleShot(0, [&other] { other.reset(); });
        EXPECT_NO_THROW(operation());
        EXPECT_FALSE(other) << "the window's events did not run while the operation waited";
        other.reset();
        EXPECT_FALSE(IsDatabaseOpen(DbKind::Shared));
    }
    EXPECT_EQ(CountShared("select count(0) from simple where name=?", {"等待后"}), 1);
}

// The commit cannot end until the reader lets go, and the reader lets go only from an event
// handled while the commit waits. That event then uses the session's connection, which must wait
// for the commit: the reader's next look finds the row already committed. An event that commits
// aside on the same database itself waits for the first commit in the same way, and both commits
// end without an error.
TEST_F(DatabaseTest, ACommitAsideLetsEventsRunAndHoldsOffOtherUsesOfItsConnection)
{
    SetDbBusyTimeouts({CurrentDbBusyTimeouts().atStartMs, qvtest::kWaitMs});
    struct Case {
        const char* what;
        QString row;     // the row of the commit aside
        QString nested;  // the row the event stores and commits aside itself ("": none)
    };
    const QList<Case> cases{
        {"the event reads", "甲", ""},
        {"the event commits aside itself", "乙", "丙"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool eventRan = false;
        int seenAfterTheNestedUse = 0;
        {
            ReadingConnection reader;
            ASSERT_TRUE(reader.reading);
            DbSession session = OpenSharedDb();
            session.beginTransaction();
            session.insertRow("simple", {{"name", c.row}});
            QTimer::singleShot(0, [&] {
                eventRan = true;
                EXPECT_TRUE(reader.LetGo());
                if (!c.nested.isEmpty()) {
                    DbSession nested = OpenSharedDb();
                    nested.beginTransaction();
                    nested.insertRow("simple", {{"name", c.nested}});
                    EXPECT_NO_THROW(nested.commitAside());
                }
                EXPECT_EQ(CountShared("select count(0) from simple where name=?", {c.row}), 1);
                seenAfterTheNestedUse = reader.Count(c.row);
            });
            EXPECT_NO_THROW(session.commitAside());
        }
        EXPECT_TRUE(eventRan);
        EXPECT_EQ(seenAfterTheNestedUse, 1) << "the event used the connection while its commit ran";
        EXPECT_EQ(CountShared("select count(0) from simple where name=?", {c.row}), 1);
        if (!c.nested.isEmpty())
            EXPECT_EQ(CountShared("select count(0) from simple where name=?", {c.nested}), 1);
    }
}

// SQLite refuses a read lock's step up to the write lock at once, without any wait, while another
// connection writes: a transaction that reads and then writes must have taken the write lock
// first. The layer refuses every write made on a connection that holds only a read lock, with or
// without another connection at work, so that such a road fails every time rather than beside a
// teammate only; nothing of the transaction is stored.
TEST_F(DatabaseTest, AWriteOnAReadLockIsRefusedEveryTime)
{
    const QString count = "select count(0) from simple where name=?";
    const std::pair<const char*, std::function<void(DbSession&)>> refused[] = {
        {"an insert after a read",
         [&](DbSession& s) {
             s.beginTransaction();
             s.scalarText(count, {"甲"});
             s.insertRow("simple", {{"name", "甲"}});
         }},
        {"a statement after a read",
         [&](DbSession& s) {
             s.beginTransaction();
             s.rows("select id from simple");
             s.exec("insert into simple (name) values (?)", {"甲"});
         }},
        {"a row with a category, its check a read",
         [&](DbSession& s) {
             const qint64 category = s.insertRow("simpletype", {{"name", "分类"}});
             s.beginTransaction();
             s.insertRow("simple", {{"name", "甲"}, {"typeid", category}});
         }},
        {"a write while a read is still under way",
         [&](DbSession& s) {
             QSqlQuery reading = s.exec("select id from item");
             ASSERT_TRUE(reading.next());
             s.exec("insert into simple (name) values (?)", {"甲"});
         }},
    };
    for (const auto& [what, write] : refused) {
        SCOPED_TRACE(what);
        try {
            DbSession s = OpenSharedDb();
            write(s);
            ADD_FAILURE() << "written";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), kDbErrorReadLockOnly);
        }
        EXPECT_EQ(CountShared(count, {"甲"}), 0);
    }
    // A transaction that writes first takes the write lock with its first statement (waiting for
    // it as every statement does); one that took it at its start reads and writes freely.
    {
        DbSession s = OpenSharedDb();
        s.beginTransaction();
        s.insertRow("simple", {{"name", "乙"}});
        s.scalarText(count, {"乙"});
        s.insertRow("simple", {{"name", "乙"}});
        s.commit();
    }
    {
        DbSession s = OpenSharedDb();
        s.beginWriteTransaction();
        s.scalarText(count, {"乙"});
        s.insertRow("simple", {{"name", "乙"}});
        s.commit();
    }
    EXPECT_EQ(CountShared(count, {"乙"}), 3);
}

// A write transaction begun beside a teammate's write under way waits for the write lock aside:
// the window's events run meanwhile (here the one that lets the teammate commit), then it reads
// and writes. Were it begun as BEGIN, its read would go through and its write be refused at once;
// were the lock waited for on the window's thread, the event could not run within the wait.
TEST_F(DatabaseTest, AWriteTransactionWaitsAsideForATeammatesWrite)
{
    struct Timeouts {
        DbBusyTimeouts saved = CurrentDbBusyTimeouts();
        Timeouts() { SetDbBusyTimeouts({saved.atStartMs, qvtest::kWaitMs}); }
        ~Timeouts() { SetDbBusyTimeouts(saved); }
    } timeouts;
    for (DbKind kind : {DbKind::Shared, DbKind::Personal}) {
        SCOPED_TRACE(kind == DbKind::Shared ? "shared" : "personal");
        const QString table = kind == DbKind::Shared ? "simpletype" : "toolstype";
        auto teammate = std::make_unique<OtherWorkstation>(DbPath(kind), "BEGIN IMMEDIATE");
        ASSERT_TRUE(teammate->locked);
        QTimer::singleShot(0, [&teammate] { teammate.reset(); });
        EXPECT_NO_THROW({
            DbSession s(kind);
            s.beginWriteTransaction();
            const int before = s.scalarText("select count(0) from " + table).toInt();
            s.insertRow(table, {{"name", QString::number(before)}});
            s.commit();
        });
        EXPECT_FALSE(teammate) << "the window's events did not run while the transaction waited";
        teammate.reset();
        EXPECT_EQ(QueryRows(kind, "select id from " + table).size(), 1);
    }
}

TEST_F(DatabaseTest, ACommitAsideThatCannotEndLeavesTheTransactionToBeRolledBack)
{
    SetDbBusyTimeouts({CurrentDbBusyTimeouts().atStartMs, 50});
    {
        ReadingConnection reader;
        ASSERT_TRUE(reader.reading);
        DbSession session = OpenSharedDb();
        session.beginTransaction();
        session.insertRow("simple", {{"name", "乙"}});
        try {
            session.commitAside();
            ADD_FAILURE() << "the commit ended while another connection read";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number() & 0xFF, 5);
            EXPECT_EQ(e.sql(), "COMMIT");
        }
    }
    EXPECT_EQ(CountShared("select count(0) from simple where name=?", {"乙"}), 0);
}

TEST_F(DatabaseTest, UpdateRowChangesOneRow)
{
    const qint64 a = InsertRowPersonal("tools", {{"name", "编辑器"}, {"path", "/usr/bin/editor"}, {"type", 1}});
    const qint64 b = InsertRowPersonal("tools", {{"name", "文件夹"}, {"path", "/home"}});
    EXPECT_EQ(UpdateRowPersonal("tools", a, {{"name", "It's new"}, {"tooldesc", "100%"}}), 1);
    EXPECT_EQ(UpdateRowPersonal("tools", 999, {{"name", "无"}}), 0);
    const auto rows = QueryRowsPersonal("select name, tooldesc, type from tools order by id");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("name").toString(), "It's new");
    EXPECT_EQ(rows[0].value("tooldesc").toString(), "100%");
    EXPECT_EQ(rows[0].value("type").toString(), "1");
    EXPECT_EQ(rows[1].value("name").toString(), "文件夹");
    Q_UNUSED(b);
}

// A row written into a category another workstation deleted meanwhile: refused with the
// category's message and nothing stored, by an insert or an update of its own and inside the
// caller's transaction; a category that exists, and none (0), are written as before.
TEST_F(DatabaseTest, AWriteIntoADeletedOrEmptyCategoryStoresNothing)
{
    struct Case {
        DbKind db;
        const char* category;
        DbValues categoryValues;
        const char* table;
        const char* column;
    };
    const Case cases[] = {
        {DbKind::Shared, "type", {{"itemid", 2}}, "knowledge", "typeid"},
        {DbKind::Shared, "goods", {}, "knowledge", "goodsid"},
        {DbKind::Shared, "type", {{"itemid", 2}}, "goods", "typeid"},
        {DbKind::Shared, "simpletype", {}, "simple", "typeid"},
        {DbKind::Shared, "filetype", {}, "file", "typeid"},
        {DbKind::Personal, "toolstype", {}, "tools", "typeid"},
        {DbKind::Personal, "personaltype", {}, "personal", "typeid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        DbSession s(c.db);
        DbValues categoryValues = c.categoryValues;
        categoryValues.append({QStringLiteral("name"), QStringLiteral("分类")});
        const qint64 kept = s.insertRow(c.category, categoryValues);
        const qint64 gone = s.insertRow(c.category, categoryValues);
        const qint64 row = s.insertRow(c.table, {{"name", "条目"}, {c.column, gone}});
        s.exec(QStringLiteral("delete from %1 where id=?").arg(c.category), {gone});
        const QString count = QStringLiteral("select count(0) from %1").arg(c.table);
        const QString stored = QStringLiteral("select %1 from %2 where id=?").arg(c.column, c.table);
        const int before = s.scalarText(count).toInt();

        const std::function<void()> refused[] = {
            [&] { s.insertRow(c.table, {{"name", "新条目"}, {c.column, gone}}); },
            [&] { s.insertRow(c.table, {{"name", "新条目"}, {c.column, QString::number(gone)}}); },
            [&] { s.updateRow(c.table, row, {{"name", "改过"}, {c.column, gone}}); },
            [&] {
                DbSession inner(c.db);
                inner.beginWriteTransaction();
                inner.insertRow(c.table, {{"name", "新条目"}, {c.column, kept}});
                inner.insertRow(c.table, {{"name", "新条目"}, {c.column, gone}});
                inner.commit();
            },
        };
        for (const auto& write : refused) {
            try {
                write();
                ADD_FAILURE() << "written";
            } catch (const DbError& e) {
                EXPECT_EQ(e.number(), kDbErrorCategoryGone);
                EXPECT_EQ(e.description(), "所选分类已不存在（可能已被删除）");
            }
            EXPECT_EQ(s.scalarText(count).toInt(), before);
            EXPECT_EQ(s.scalarText(stored, {row}).toLongLong(), gone);
        }
        // A row that names no category: an empty id, as a window whose category box lost its id
        // would give, is refused the same way.
        const QVariant empties[] = {QVariant(), QString(""), QString(" "), 0, -1, QString("0"), QString("甲")};
        for (const QVariant& empty : empties) {
            SCOPED_TRACE(empty.toString().toStdString());
            for (const auto& write : std::initializer_list<std::function<void()>>{
                     [&] { s.insertRow(c.table, {{"name", "新条目"}, {c.column, empty}}); },
                     [&] { s.updateRow(c.table, row, {{"name", "改过"}, {c.column, empty}}); },
                 }) {
                try {
                    write();
                    ADD_FAILURE() << "written";
                } catch (const DbError& e) {
                    EXPECT_EQ(e.number(), kDbErrorNoCategory);
                    EXPECT_EQ(e.description(), "没有选择分类");
                }
            }
            EXPECT_EQ(s.scalarText(count).toInt(), before);
            EXPECT_EQ(s.scalarText(stored, {row}).toLongLong(), gone);
        }
        s.insertRow(c.table, {{"name", "新条目"}, {c.column, kept}});
        s.insertRow(c.table, {{"name", "新条目"}, {c.column, QString::number(kept)}});
        EXPECT_EQ(s.updateRow(c.table, row, {{c.column, kept}}), 1);
        EXPECT_EQ(s.scalarText(count).toInt(), before + 2);
    }
}

TEST_F(DatabaseTest, PicturesAndStoredFiles)
{
    static const char kPng[] = "\x89PNG\r\n\x1a\n\0\0binary";
    const QByteArray png(kPng, sizeof kPng - 1);  // the NULs included, the closing one not
    const qint64 with = InsertRowShared("knowledge", {{"name", "有图"}, {"pic", png}, {"extname", "png"}});
    const qint64 without = InsertRowShared("knowledge", {{"name", "无图"}});
    EXPECT_EQ(GetPictureShared("knowledge", with), std::optional<QByteArray>(png));
    EXPECT_EQ(GetPictureShared("v_knowledge", with), std::optional<QByteArray>(png));
    EXPECT_FALSE(GetPictureShared("knowledge", without).has_value());
    EXPECT_FALSE(GetPictureShared("knowledge", 12345).has_value());
    EXPECT_TRUE(HasPictureShared("knowledge", with));
    EXPECT_FALSE(HasPictureShared("knowledge", without));
    EXPECT_FALSE(HasPictureShared("knowledge", 12345));

    const qint64 p = InsertRowPersonal("personal", {{"name", "私"}, {"pic", png}});
    const qint64 q = InsertRowPersonal("personal", {{"name", "无图"}});
    EXPECT_EQ(GetPicturePersonal("personal", p), std::optional<QByteArray>(png));
    EXPECT_TRUE(HasPicturePersonal("personal", p));
    EXPECT_FALSE(HasPicturePersonal("personal", q));
    const qint64 f = InsertRowShared("file", {{"name", "文档"}, {"file", QByteArray("doc\0bytes", 9)}});
    EXPECT_EQ(GetStoredFileShared("file", f), std::optional<QByteArray>(QByteArray("doc\0bytes", 9)));
}

TEST_F(DatabaseTest, PicturesAndFilesAreTheLastColumnOfNewFiles)
{
    // The columns that lists and searches read lie before the large value, so SQLite reaches
    // them without walking its overflow pages.
    struct Case {
        DbKind kind;
        const char* table;
        const char* blob;
    };
    for (const Case& c : {Case{DbKind::Shared, "knowledge", "pic"}, Case{DbKind::Personal, "personal", "pic"},
                          Case{DbKind::Shared, "file", "file"}}) {
        SCOPED_TRACE(c.table);
        DbSession s(c.kind);
        QSqlQuery q = s.exec(QStringLiteral("pragma table_info(%1)").arg(c.table));
        QStringList columns;
        while (q.next())
            columns << q.value(1).toString();
        ASSERT_FALSE(columns.isEmpty());
        EXPECT_EQ(columns.last(), c.blob);
        EXPECT_EQ(columns.count(c.blob), 1);
    }
}

TEST_F(DatabaseTest, ViewsAddCategoryNamesAndNullForAMissingOne)
{
    const qint64 big = InsertRowShared("type", {{"name", "手机"}, {"itemid", 2}});
    const qint64 small = InsertRowShared("goods", {{"name", "配件"}, {"typeid", big}});
    InsertRowShared("knowledge", {{"name", "有类"}, {"typeid", big}, {"goodsid", small}});
    qvtest::InsertOrphanRow(DbKind::Shared, "knowledge", {{"name", "无类"}, {"typeid", 999}, {"goodsid", 999}});
    auto rows = QueryRowsShared("select name, TypeName, goodsname, usetime, serialnum from v_knowledge order by id");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("typename").toString(), "手机");
    EXPECT_EQ(rows[0].value("goodsname").toString(), "配件");
    EXPECT_TRUE(rows[1].value("TypeName").isNull());
    EXPECT_TRUE(rows[1].value("goodsname").isNull());

    // Every other view: one row in its category, one in a category that is gone.
    struct ViewCase {
        DbKind kind;
        const char* view;
        const char* table;
        const char* category;
    };
    const ViewCase views[] = {
        {DbKind::Shared, "v_goods", "goods", "type"},
        {DbKind::Shared, "v_simple", "simple", "simpletype"},
        {DbKind::Shared, "v_file", "file", "filetype"},
        {DbKind::Personal, "v_tools", "tools", "toolstype"},
        {DbKind::Personal, "v_personal", "personal", "personaltype"},
    };
    for (const ViewCase& v : views) {
        DbSession session(v.kind);
        const qint64 cat = session.insertRow(v.category, {{"name", "类别"}});
        session.insertRow(v.table, {{"name", "在类"}, {"typeid", cat}});
        const qint64 orphan = session.insertRow(v.table, {{"name", "失类"}, {"typeid", cat}});
        session.exec(QString("update %1 set typeid=0 where id=?").arg(v.table), {orphan});
        const auto r = session.rows(
            QString("select name, typename from %1 where name in ('在类','失类') order by id").arg(v.view));
        ASSERT_EQ(r.size(), 2) << v.view;
        EXPECT_EQ(r[0].value(1).toString(), "类别") << v.view;
        EXPECT_TRUE(r[1].value(1).isNull()) << v.view;
        EXPECT_EQ(session.scalarText(QString("select typename from %1 where id=?").arg(v.view), {orphan}), "")
            << v.view;
    }
}

// ---- category combo boxes ------------------------------------------------------------------------

class ComboTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Big categories of knowledge (itemid 2) with custom positions, and one company affair.
        ids << InsertRowShared("type", {{"name", "乙's"}, {"itemid", 2}, {"serialnum", 2}});
        ids << InsertRowShared("type", {{"name", "甲"}, {"itemid", 2}, {"serialnum", 3}});
        ids << InsertRowShared("type", {{"name", "丙%"}, {"itemid", 2}, {"serialnum", 1}});
        ids << InsertRowShared("type", {{"name", "事务"}, {"itemid", 3}});
    }
    QList<qint64> ids;
    QComboBox combo;

    QStringList Entries() const
    {
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items << combo.itemText(i);
        return items;
    }
};

TEST_F(ComboTest, FillFollowsTheOrderingAndSelectsTheLeadingEntry)
{
    // The selection of the leading entry is signalled once, when the list is complete.
    QList<int> countsAtSignal;
    QObject::connect(&combo, &QComboBox::currentIndexChanged, [&](int index) {
        if (index == 0)
            countsAtSignal << combo.count();
    });
    FillComboShared(QStringLiteral("请选择大类"), "name", "type", &combo, qvtest::DbOrder(), " where itemid=?", {2});
    EXPECT_EQ(Entries(), (QStringList{"请选择大类", "乙's", "甲", "丙%"}));
    EXPECT_EQ(combo.currentIndex(), 0);
    FillComboShared(QStringLiteral("请选择大类"), "name", "type", &combo, qvtest::DbOrder(), " where itemid=?", {2});
    EXPECT_EQ(countsAtSignal, (QList<int>{4, 4}));
    qvtest::DbConfig().SetText(SettingKey::Sort, "4");
    FillComboShared(QStringLiteral("请选择大类"), "name", "type", &combo, qvtest::DbOrder(), " where itemid=?", {2});
    EXPECT_EQ(Entries(), (QStringList{"请选择大类", "丙%", "乙's", "甲"}));
    qvtest::DbConfig().SetText(SettingKey::Sort, "2");
    combo.setCurrentIndex(2);
    FillComboShared(QStringLiteral("请选择分类"), "name", "type", &combo, qvtest::DbOrder());
    EXPECT_EQ(Entries(), (QStringList{"请选择分类", "事务", "丙%", "甲", "乙's"}));
    EXPECT_EQ(combo.currentIndex(), 0);

    InsertRowPersonal("toolstype", {{"name", "常用"}});
    FillComboPersonal(QStringLiteral("请选择分类"), "name", "toolstype", &combo, qvtest::DbOrder());
    EXPECT_EQ(Entries(), (QStringList{"请选择分类", "常用"}));
    EXPECT_THROW(FillComboShared("x", "name", "toolstype", &combo, qvtest::DbOrder()), DbError);
    EXPECT_THROW(FillComboShared("x", "name from item; --", "type", &combo, qvtest::DbOrder()), DbError);
}

TEST_F(ComboTest, LookupGivesTheIdOfTheSelectedEntry)
{
    FillComboShared(QStringLiteral("请选择大类"), "name", "type", &combo, qvtest::DbOrder(), " where itemid=?", {2});
    combo.setCurrentIndex(1);
    EXPECT_EQ(LookupComboIdShared("name", "type", &combo, " and itemid=?", {2}), QString::number(ids[0]));
    combo.setCurrentIndex(3);
    EXPECT_EQ(LookupComboIdShared("name", "type", &combo), QString::number(ids[2]));
    // A category that another workstation deleted meanwhile is the caller's error to report.
    ExecuteSharedSql("delete from type where id=?", {ids[2]});
    EXPECT_THROW(LookupComboIdShared("name", "type", &combo), DbError);

    // The leading entry gives "" without opening the database: with a folder that does not
    // exist, an open would end the program.
    SetSharedDbFolder(folder.path() + "/nowhere");
    combo.setCurrentIndex(0);
    EXPECT_EQ(LookupComboIdShared("name", "type", &combo), "");
    EXPECT_EQ(LookupComboIdPersonal("name", "toolstype", &combo), "");
    EXPECT_TRUE(systemMessages.isEmpty());
    EXPECT_EQ(endCalls, 0);
}

TEST_F(ComboTest, SelectByTextTakesTheFirstExactMatch)
{
    combo.addItems({"请选择分类", "Abc", "abc", "重复", "重复"});
    combo.setCurrentIndex(1);
    SelectComboItemByText(&combo, "重复");
    EXPECT_EQ(combo.currentIndex(), 3);
    SelectComboItemByText(&combo, "abc");
    EXPECT_EQ(combo.currentIndex(), 2);
    for (const char* none : {"", "ABC", "重"}) {
        SelectComboItemByText(&combo, none);
        EXPECT_EQ(combo.currentIndex(), 2) << none;
    }
}

TEST_F(ComboTest, SelectByIdReadsTheCategoryAndReportsItsOwnErrors)
{
    const qint64 goods = InsertRowShared("goods", {{"name", "配件"}, {"typeid", ids[1]}});
    FillComboShared(QStringLiteral("请选择大类"), "name", "type", &combo, qvtest::DbOrder(), " where itemid=?", {2});
    SelectComboByIdShared(goods, "typename", "v_goods", &combo);
    EXPECT_EQ(combo.currentText(), "甲");
    // Blanks around a stored name do not matter.
    ExecuteSharedSql("update type set name=? where id=?", {"  丙%  ", ids[2]});
    SelectComboByIdShared(ids[2], "name", "type", &combo);
    EXPECT_EQ(combo.currentText(), "丙%");
    EXPECT_TRUE(programMessages.isEmpty());

    // A category that is gone (Null through the view) leaves the selection alone.
    ExecuteSharedSql("update goods set typeid=0 where id=?", {goods});
    SelectComboByIdShared(goods, "typename", "v_goods", &combo);
    EXPECT_EQ(combo.currentText(), "丙%");
    EXPECT_TRUE(programMessages.isEmpty());

    // A row that is gone (deleted meanwhile) is the empty text: no message, and the selection
    // moves only to an entry whose text is empty.
    SelectComboByIdShared(9999, "name", "type", &combo);
    EXPECT_EQ(combo.currentText(), "丙%");
    EXPECT_TRUE(programMessages.isEmpty());
    // A bad name shows the program's message and changes nothing.
    SelectComboByIdPersonal(1, "name", "type", &combo);
    ASSERT_EQ(programMessages.size(), 1);
    EXPECT_TRUE(programMessages[0].startsWith(QStringLiteral("错误号为：-2\r\n")));
    EXPECT_EQ(combo.currentText(), "丙%");
}

}  // namespace
