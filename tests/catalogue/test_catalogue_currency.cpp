// The catalogue stays current: writes by another workstation, by this program's database layer
// and by its use counters show at the next search; another program folder or a file replaced on
// disk is read anew; nothing is locked between searches; an unreadable file is an error that
// leaves the previous rows in place.
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <QFile>

#include "catalogue_fixture.h"
#include "test_wait.h"
#include "data/db_schema.h"
#include "data/own_connection.h"
#include "db_settings.h"
#include "held_read.h"
#include "many_rows.h"

namespace {

using qvtest::CatalogueKeys;
using qvtest::OtherConnection;

QList<QueryStatement> Phrases()
{
    return {PanelListStatement(QueryRowKind::Simple, PanelFill{}, qvtest::DbOrder())};
}

QList<QueryStatement> Tools()
{
    return {PanelListStatement(QueryRowKind::Tool, PanelFill{}, qvtest::DbOrder())};
}

class CatalogueCurrencyTest : public qvtest::CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        EnsureDatabases();
        a = InsertRowShared("simple", {{"name", "甲"}});
        k = InsertRowShared("knowledge", {{"name", "知识"}, {"description", " 旧 "}});
        tool = InsertRowPersonal("tools", {{"name", "工具"}});
    }
    QString shared() const { return folder.file("corvix.dll"); }
    // Another workstation's commit of one phrase.
    void commit(int id)
    {
        OtherConnection other(shared());
        EXPECT_EQ(other.run(QStringLiteral("insert into simple (id, name) values (%1, '新')").arg(id)), "");
    }
    // Takes the shared file's log of changed rows away, as a file made before it has none.
    void DropChangeLog() { qvtest::DropChangeLog(shared()); }

    qvtest::TempProgramFolder folder;
    qint64 a = 0, k = 0, tool = 0;
};

TEST_F(CatalogueCurrencyTest, AnotherWorkstationsWritesShowAtTheNextSearch)
{
    ASSERT_EQ(CatalogueKeys(Phrases()), QStringList{"S" + QString::number(a)});
    OtherConnection other(shared());
    ASSERT_TRUE(other.ok());
    struct Step {
        const char* what;
        const char* sql;
        QVariantList params;
        QStringList keys;  // the phrases afterwards
    };
    const Step steps[] = {
        {"insert", "insert into simple (id, name) values (?, ?)", {qlonglong(50), "乙"}, {"S" + QString::number(a), "S50"}},
        {"delete", "delete from simple where id=?", {a}, {"S50"}},
        {"update", "update simple set name=? where id=?", {"丙", qlonglong(50)}, {"S50"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_EQ(other.run(s.sql, s.params), "");
        EXPECT_EQ(CatalogueKeys(Phrases()), s.keys);
    }
    const CatalogueResult r = SearchCatalogue(Phrases());
    ASSERT_EQ(r.refs.size(), 1u);
    EXPECT_EQ(CatalogueCell(*r.snapshot, r.refs[0], 2), QStringLiteral("丙"));

    // A description is read by id when asked, so it is the stored one at that moment.
    ASSERT_EQ(other.run("update knowledge set description=? where id=?", {" 新 ", k}), "");
    EXPECT_EQ(TheCatalogue().Description(QueryRowKind::Knowledge, k), QStringLiteral(" 新 "));
    EXPECT_EQ(TheCatalogue().Description(QueryRowKind::Knowledge, 9999), QString(""));

    // A longer text after a write that made a row match it: the row is found, though the shorter
    // text's result did not hold it.
    const auto phrasesWith = [](const QString& text) {
        return CatalogueKeys(
            {PanelListStatement(QueryRowKind::Simple, PanelFill{PanelFill::Search, 0, text}, qvtest::DbOrder())});
    };
    EXPECT_TRUE(phrasesWith("退").isEmpty());
    ASSERT_EQ(other.run("update simple set name=? where id=?", {"退货", qlonglong(50)}), "");
    EXPECT_EQ(phrasesWith("退货"), QStringList{"S50"});
    ASSERT_EQ(other.run("update simple set name=? where id=?", {"退", qlonglong(50)}), "");
    EXPECT_TRUE(phrasesWith("退货x").isEmpty());

    // The private file is watched the same way.
    ASSERT_EQ(CatalogueKeys(Tools()), QStringList{"L" + QString::number(tool)});
    OtherConnection personal(folder.file("personal.dll"));
    ASSERT_EQ(personal.run("delete from tools"), "");
    EXPECT_TRUE(CatalogueKeys(Tools()).isEmpty());
}

TEST_F(CatalogueCurrencyTest, OwnWritesShowAndOnlyTheTablesASearchNeedsAreRead)
{
    ASSERT_EQ(CatalogueKeys(Phrases()).size(), 1);
    const int afterFirst = TheCatalogue().TableReads();
    CatalogueKeys(Phrases());
    EXPECT_EQ(TheCatalogue().TableReads(), afterFirst) << "nothing changed: nothing is read again";

    // Through the layer: a row written by id is put in place, and so are the rows of a write of no
    // single row to the shared file, which its log of changed rows names; the private file keeps
    // no log: such a write has the tables it names read again, and only when a search needs them.
    const qint64 b = InsertRowShared("simple", {{"name", "乙"}});
    EXPECT_EQ(CatalogueKeys(Phrases()), (QStringList{"S" + QString::number(a), "S" + QString::number(b)}));
    EXPECT_EQ(TheCatalogue().TableReads(), afterFirst) << "the row put in place";
    ExecuteSharedSql("update simple set pycode=?", {"x"});
    EXPECT_EQ(CatalogueKeys(Phrases()), (QStringList{"S" + QString::number(a), "S" + QString::number(b)}));
    EXPECT_EQ(TheCatalogue().TableReads(), afterFirst) << "the logged rows put in place";
    CatalogueKeys(Tools());
    const int beforeTools = TheCatalogue().TableReads();
    ExecuteSql(DbKind::Personal, "update tools set pycode=?", {"x"});
    CatalogueKeys(Phrases());
    EXPECT_EQ(TheCatalogue().TableReads(), beforeTools) << "no search needed the tools";
    CatalogueKeys(Tools());
    EXPECT_EQ(TheCatalogue().TableReads(), beforeTools + 1) << "only the tools were read";
    const int afterTools = TheCatalogue().TableReads();
    UpdateRowShared("simple", b, {{"name", "丁"}});
    CatalogueKeys(Tools());
    EXPECT_EQ(TheCatalogue().TableReads(), afterTools) << "a write to the shared file leaves the private one";

    // A transaction shows when committed.
    {
        DbSession s = OpenSharedDb();
        s.beginTransaction();
        s.exec("delete from simple where id=?", {a});
        s.commit();
    }
    EXPECT_EQ(CatalogueKeys(Phrases()), QStringList{"S" + QString::number(b)});

    // The use counters, written on a connection of their own (off the interface thread in the
    // program), raise the counters too.
    qvtest::DbConfig().SetText(SettingKey::Sort, "3");
    const qint64 c = InsertRowShared("simple", {{"name", "戊"}});
    ASSERT_EQ(CatalogueKeys(Phrases()), (QStringList{"S" + QString::number(b), "S" + QString::number(c)}));
    const uint64_t before = DbTableWriteCount(DbKind::Shared, "simple");
    const int reads = TheCatalogue().TableReads();
    ASSERT_FALSE(RunOnOwnConnection(IncrementStatement(DbKind::Shared, "simple", "usetime", c), 1000).has_value());
    EXPECT_GT(DbTableWriteCount(DbKind::Shared, "simple"), before);
    EXPECT_EQ(CatalogueKeys(Phrases()), (QStringList{"S" + QString::number(c), "S" + QString::number(b)}));
    EXPECT_EQ(TheCatalogue().TableReads(), reads) << "the counted row put in place";
}

// This program's own commits are put into the held rows (the rows they name read again by id)
// without reading a table again; in a file without the log of changed rows, a commit of another
// connection before or between them, or a statement that names no single row, has the table read
// again, while with the log those are put into the held rows too. Either way the rows are those a
// read now gives.
class CommitsPatchTest : public CatalogueCurrencyTest, public testing::WithParamInterface<bool> {
protected:
    bool logged() const { return GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(LogOfChangedRows, CommitsPatchTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Kept" : "Absent"; });

TEST_P(CommitsPatchTest, OwnCommitsPatchTheHeldRowsAndAnotherConnectionsCommitIsReadAgainUnlessLogged)
{
    if (!logged())
        ASSERT_NO_FATAL_FAILURE(DropChangeLog());
    const QList<QueryStatement> lists = {
        PanelListStatement(QueryRowKind::Knowledge, PanelFill{}, qvtest::DbOrder()),
        PanelListStatement(QueryRowKind::Affair, PanelFill{}, qvtest::DbOrder()),
    };
    const qint64 affair = InsertRowShared("type", {{"name", "事务"}, {"itemid", 3}, {"flag", "1"}});
    const qint64 big = InsertRowShared("type", {{"name", "大类"}, {"itemid", 2}});
    for (int i = 0; i < 3; ++i)
        InsertRowShared("knowledge", {{"name", QString("条%1").arg(i)}, {"typeid", big}});
    ASSERT_EQ(qvtest::CatalogueLines(lists), qvtest::SqlLines(lists));
    OtherConnection other(shared());
    ASSERT_TRUE(other.ok());
    const auto ownDelete = [](qint64 id) { ExecuteSharedSql("delete from knowledge where id=?", {id}); };
    struct Step {
        const char* what;
        std::function<void()> write;
        bool readAgain;
    };
    const Step steps[] = {
        {"own delete", [&] { ownDelete(k); }, false},
        {"own insert", [&] { InsertRowShared("knowledge", {{"name", "新"}, {"typeid", big}}); }, false},
        {"own use counter, on a connection of its own",
         [&] {
             ASSERT_FALSE(RunOnOwnConnection(IncrementStatement(DbKind::Shared, "knowledge", "usetime", k + 1), 1000)
                              .has_value());
         },
         false},
        {"own update", [&] { UpdateRowShared("knowledge", k + 1, {{"name", "改"}}); }, false},
        {"own transaction of several rows",
         [&] {
             DbSession s = OpenSharedDb();
             s.beginTransaction();
             s.exec("update knowledge set name=? where id=?", {"再改", k + 2});
             s.exec("delete from type where id=? and itemid=?", {affair, 3});
             s.insertRow("knowledge", {{"name", "又新"}});
             s.commit();
         },
         false},
        {"another connection's insert", [&] { ASSERT_EQ(other.run("insert into knowledge (name) values (?)", {"他"}), ""); }, true},
        {"another connection's commit before our own",
         [&] {
             ASSERT_EQ(other.run("update knowledge set name=? where id=?", {"他改", k + 1}), "");
             ownDelete(k + 3);
         },
         true},
        {"our own before another connection's",
         [&] {
             ownDelete(k + 2);
             ASSERT_EQ(other.run("delete from knowledge where name=?", {"他改"}), "");
         },
         true},
        {"own delete of no single row", [&] { ExecuteSharedSql("delete from knowledge where typeid=?", {big}); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int reads = TheCatalogue().TableReads();
        ASSERT_NO_FATAL_FAILURE(step.write());
        EXPECT_EQ(qvtest::CatalogueLines(lists), qvtest::SqlLines(lists));
        EXPECT_EQ(TheCatalogue().TableReads() > reads, step.readAgain && !logged());
    }
}

// A large table is brought up to this program's own commit on a thread as soon as the commit is
// recorded: before anything asks for its rows, and without a copy on the window's thread. A
// commit that follows before those rows are taken is never lost: our own is put into them (or
// leaves them as they are when it wrote another table), another connection's has the table read
// again, or, with the log of changed rows, is put into them too, aside.
TEST_P(CommitsPatchTest, OwnCommitsBringALargeTableUpAsideAndAnotherConnectionsCommitAfterIsReadAgainUnlessLogged)
{
    if (!logged())
        ASSERT_NO_FATAL_FAILURE(DropChangeLog());
    qvtest::InsertNamedRows(DbKind::Shared, "knowledge", QStringLiteral("多"), 6000);
    const QList<QueryStatement> lists = {PanelListStatement(QueryRowKind::Knowledge, PanelFill{}, qvtest::DbOrder())};
    ASSERT_EQ(qvtest::CatalogueLines(lists), qvtest::SqlLines(lists));
    OtherConnection other(shared());
    ASSERT_TRUE(other.ok());
    const auto ownDelete = [](qint64 id) {
        ExecuteSharedSql("delete from knowledge where id=?", {id});
        QCoreApplication::processEvents();  // what the event loop was given after the commit
    };
    struct Step {
        const char* what;
        std::function<void()> write;
        bool readAgain;
    };
    const Step steps[] = {
        {"own delete", [&] { ownDelete(k + 1); }, false},
        {"two own deletes in a row", [&] { ownDelete(k + 2); ownDelete(k + 3); }, false},
        {"own delete, then an own commit to another table",
         [&] {
             ownDelete(k + 6);
             InsertRowShared("simple", {{"name", "乙"}});
             QCoreApplication::processEvents();
         },
         false},
        {"own delete, then another connection's commit",
         [&] {
             ownDelete(k + 4);
             ASSERT_EQ(other.run("update knowledge set name=? where id=?", {"他改", k + 5}), "");
         },
         true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int reads = TheCatalogue().TableReads();
        const int patchesHere = TheCatalogue().TablePatchesHere(CatalogueTable::Knowledge);
        ASSERT_NO_FATAL_FAILURE(step.write());
        ASSERT_TRUE(qvtest::WaitUntil([] { return !TheCatalogue().ReadingAhead(); }));
        if (!step.readAgain)
            EXPECT_TRUE(TheCatalogue().ReadyOrReadAhead({CatalogueTable::Knowledge}, -1));
        else if (logged())  // another connection's commit is found when asked, and put in aside
            EXPECT_TRUE(qvtest::WaitUntil([] { return TheCatalogue().ReadyOrReadAhead({CatalogueTable::Knowledge}, -1); }));
        EXPECT_EQ(qvtest::CatalogueLines(lists), qvtest::SqlLines(lists));
        EXPECT_EQ(TheCatalogue().TableReads() > reads, step.readAgain && !logged());
        EXPECT_EQ(TheCatalogue().TablePatchesHere(CatalogueTable::Knowledge), patchesHere);
    }
}

// Another workstation's commit of one row of a large table is put into the held rows with every
// other row shared with the rows held before (the same rows, not copies): the list still on screen
// and the next search hold one table's rows between them, not two.
TEST_F(CatalogueCurrencyTest, AnotherConnectionsOneRowCommitSharesEveryOtherRowOfALargeTable)
{
    qvtest::InsertNamedRows(DbKind::Shared, "knowledge", QStringLiteral("多"), 6000);
    Catalogue& c = TheCatalogue();
    const std::shared_ptr<const CatalogueSnapshot> before = c.Snapshot({CatalogueTable::Knowledge});
    const CatalogueRows& held = before->table(CatalogueTable::Knowledge);
    ASSERT_GT(held.size(), 6000u);
    const qint64 changed = held[held.size() / 2].id;
    OtherConnection other(shared());
    ASSERT_EQ(other.run("update knowledge set name=? where id=?", {"他改", changed}), "");
    const int reads = c.TableReads();
    ASSERT_TRUE(qvtest::WaitUntil([&] { return c.ReadyOrReadAhead({CatalogueTable::Knowledge}, -1); }));
    const std::shared_ptr<const CatalogueSnapshot> after = c.Snapshot({CatalogueTable::Knowledge});
    EXPECT_EQ(c.TableReads(), reads) << "the row put in place, the table not read again";
    const CatalogueRows& rows = after->table(CatalogueTable::Knowledge);
    ASSERT_EQ(rows.size(), held.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].id, held[i].id);
        if (rows[i].id == changed) {
            EXPECT_EQ(rows[i].name(), "他改");
            EXPECT_EQ(held[i].name(), "多" + QString::number(i)) << "the rows before stay as they were";
        } else {
            ASSERT_EQ(&rows[i], &held[i]) << "row " << rows[i].id << " copied";
        }
    }
}

// A longer text typed after a teammate's commit of a few rows of a large table tests the rows the
// shorter text found and the rows the commit changed, not the whole table again (a use counter
// raised every few keys at a million rows); the answer is the statements', in either order, also
// where the commit made a row match or moved it.
TEST_F(CatalogueCurrencyTest, ALongerTextAfterATeammatesCommitTestsTheEarlierAnswerAndTheChangedRows)
{
    qvtest::InsertNamedRows(DbKind::Shared, "knowledge", QStringLiteral("多"), 6000);
    Catalogue& c = TheCatalogue();
    const std::shared_ptr<const CatalogueSnapshot> held = c.Snapshot({CatalogueTable::Knowledge});
    const size_t tableRows = held->table(CatalogueTable::Knowledge).size();
    ASSERT_GT(tableRows, 6000u);
    const qint64 other = held->table(CatalogueTable::Knowledge)[tableRows / 2].id;
    OtherConnection teammate(shared());
    for (const ListOrder order : {ListOrder::IdAscending, ListOrder::LastUsedFirst}) {
        SCOPED_TRACE(int(order));
        const auto search = [order](const QString& text) {
            return QList<QueryStatement>{
                PanelListStatement(QueryRowKind::Knowledge, PanelFill{PanelFill::Search, 0, text}, order)};
        };
        ASSERT_EQ(qvtest::CatalogueLines(search("多1")), qvtest::SqlLines(search("多1")));
        // A row the shorter text did not find now matches the longer one, and comes first by use.
        ASSERT_EQ(teammate.run("update knowledge set name=?, usetime=usetime+5 where id=?",
                               {QStringLiteral("多12改%1").arg(int(order)), other}),
                  "");
        QV_WAIT_FOR(c.ReadyOrReadAhead({CatalogueTable::Knowledge}, -1), "the commit put in");
        CatalogueSearchPlan plan = c.PlanSearch(CatalogueQueries(search("多12")));
        EXPECT_LT(plan.RowsToTest(), tableRows / 2) << "the whole table tested again";
        c.RunSearch(plan);
        const CatalogueResult result = c.KeepSearch(std::move(plan));
        QStringList lines;
        for (const CatalogueRef& ref : result.refs)
            lines << qvtest::Line(CatalogueFullRow(*result.snapshot, ref));
        EXPECT_EQ(lines, qvtest::SqlLines(search("多12")));
    }
}

// A teammate's commit of more rows than the asking thread reads by id (a category of 12,000 items
// renamed) is followed aside by the log of changed rows, in parts: the rows it changed are read
// again by id and every other row is shared with the rows held before. The table is not read whole
// again, which held a second copy of every row beside the rows still on screen.
TEST_F(CatalogueCurrencyTest, AnotherConnectionsCommitOfManyRowsIsFollowedAsideByTheLog)
{
    // Few enough changed rows beside the others that the rows are not made compact (Patched).
    qvtest::InsertNamedRows(DbKind::Shared, "knowledge", QStringLiteral("多"), 40000);
    const QList<QueryStatement> lists = {PanelListStatement(QueryRowKind::Knowledge, PanelFill{}, qvtest::DbOrder())};
    Catalogue& c = TheCatalogue();
    const std::shared_ptr<const CatalogueSnapshot> before = c.Snapshot({CatalogueTable::Knowledge});
    const CatalogueRows& held = before->table(CatalogueTable::Knowledge);
    ASSERT_GT(held.size(), 40000u);
    const qint64 from = held[held.size() - 12000].id;
    OtherConnection other(shared());
    ASSERT_EQ(other.run("update knowledge set name='他改'||id where id>=?", {from}), "");
    const int reads = c.TableReads();
    QV_WAIT_FOR(c.ReadyOrReadAhead({CatalogueTable::Knowledge}, -1), "the commit followed aside");
    const std::shared_ptr<const CatalogueSnapshot> after = c.Snapshot({CatalogueTable::Knowledge});
    EXPECT_EQ(c.TableReads(), reads) << "the table read whole again";
    EXPECT_EQ(qvtest::CatalogueLines(lists), qvtest::SqlLines(lists));
    const CatalogueRows& rows = after->table(CatalogueTable::Knowledge);
    ASSERT_EQ(rows.size(), held.size());
    EXPECT_EQ(&rows[0], &held[0]) << "a row the commit left as it was copied";
    EXPECT_EQ(rows[rows.size() - 1].name(), "他改" + QString::number(rows[rows.size() - 1].id));
}

TEST(CatalogueWriteCounters, AWriteRaisesTheTablesItNamesAndAnUnplacedOneRaisesAll)
{
    struct Case {
        const char* sql;
        QStringList raised;  // of simple, knowledge, type, file
    };
    const Case cases[] = {
        {"update simple set name='x' where id=0", {"simple"}},
        {"DELETE FROM \"Knowledge\" WHERE id=0", {"knowledge"}},
        {"update knowledge set typeid=(select id from type where id=0) where id=0", {"knowledge", "type"}},
        {"update simpletype set name='x' where id=0", {}},  // a table the catalogue does not hold
        {"vacuum", {"simple", "knowledge", "type", "file"}},
        {"select * from simple", {}},
    };
    qvtest::TempProgramFolder folder;
    EnsureDatabases();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        QMap<QString, uint64_t> before;
        for (const char* t : {"simple", "knowledge", "type", "file"})
            before[t] = DbTableWriteCount(DbKind::Shared, t);
        const uint64_t file = DbWriteCount(DbKind::Shared);
        ExecuteSharedSql(c.sql);
        QStringList raised;
        for (const char* t : {"simple", "knowledge", "type", "file"})
            if (DbTableWriteCount(DbKind::Shared, t) != before[t])
                raised << t;
        EXPECT_EQ(raised, c.raised);
        EXPECT_EQ(DbWriteCount(DbKind::Shared) != file, QString(c.sql).startsWith("select") ? false : true);
    }
}

TEST_F(CatalogueCurrencyTest, AnotherFolderOrAReplacedFileIsReadAnew)
{
    ASSERT_EQ(CatalogueKeys(Phrases()), QStringList{"S" + QString::number(a)});

    // A file put in place of the one read (a restore, a copy from a colleague): same name, another
    // file; the connection kept on the old one would go on seeing the old rows.
    const QString replacement = folder.file("restored.dll");
    ASSERT_TRUE(QFile::copy(shared(), replacement));
    {
        OtherConnection c(replacement);
        ASSERT_EQ(c.run("update simple set id=77 where id=?", {a}), "");
    }
    ASSERT_TRUE(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(shared()).constData()) == 0);
    EXPECT_EQ(CatalogueKeys(Phrases()), QStringList{"S77"});

    // The shared file of another folder (the DatabasePath setting), then another program folder with both.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::copy(shared(), elsewhere.filePath("corvix.dll")));
    {
        OtherConnection c(elsewhere.filePath("corvix.dll"));
        ASSERT_EQ(c.run("insert into simple (id, name) values (88, '远')"), "");
    }
    SetSharedDbFolder(elsewhere.path() + "/");
    EXPECT_EQ(CatalogueKeys(Phrases()), (QStringList{"S77", "S88"}));
    SetSharedDbFolder(QString());
    EXPECT_EQ(CatalogueKeys(Phrases()), QStringList{"S77"});

    qvtest::TempProgramFolder other;
    EnsureDatabases();
    const qint64 t = InsertRowPersonal("tools", {{"name", "别的"}});
    EXPECT_TRUE(CatalogueKeys(Phrases()).isEmpty());
    EXPECT_EQ(CatalogueKeys(Tools()), QStringList{"L" + QString::number(t)});
}

// Holds says whether a snapshot of the tables would read nothing: only after they were read, and
// no longer once anything may have changed them (another connection's commit, this program's own
// write, another file in the same place).
TEST_F(CatalogueCurrencyTest, HoldsOnlyWhatASnapshotWouldNotReadAgain)
{
    Catalogue& c = TheCatalogue();
    const auto phrases = {CatalogueTable::Simple};
    const auto both = {CatalogueTable::Simple, CatalogueTable::Tools};
    EXPECT_FALSE(c.Holds(phrases)) << "nothing read yet";
    c.Snapshot(phrases);
    EXPECT_TRUE(c.Holds(phrases));
    EXPECT_FALSE(c.Holds(both)) << "the private file's table was not read";
    c.Snapshot(both);
    const int reads = c.TableReads();
    EXPECT_TRUE(c.Holds(both));
    EXPECT_EQ(c.TableReads(), reads) << "asking reads no table";

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"another connection's commit",
         [&] {
             OtherConnection other(shared());
             ASSERT_EQ(other.run("insert into simple (id, name) values (60, '乙')"), "");
         }},
        {"this program's write", [&] { UpdateRowShared("simple", a, {{"name", "丙"}}); }},
        {"another file in its place",
         [&] {
             const QString copy = folder.file("copy.dll");
             ASSERT_TRUE(QFile::copy(shared(), copy));
             ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(shared()).constData()), 0);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        EXPECT_FALSE(c.Holds(phrases));
        EXPECT_TRUE(c.Holds({CatalogueTable::Tools})) << "the private file did not change";
        c.Snapshot(phrases);
        EXPECT_TRUE(c.Holds(both));
    }
}

// A table read ahead on a thread of its own gives a snapshot the rows a read now would give: they
// are taken only while the file is as it was when the read began.
TEST_F(CatalogueCurrencyTest, ATableReadAheadIsTakenOnlyWhileTheFileIsUnchanged)
{
    Catalogue& c = TheCatalogue();
    auto knowledgeIds = [&] {
        std::vector<int64_t> ids;
        for (const CatalogueEntry& e : c.Snapshot({CatalogueTable::Knowledge})->table(CatalogueTable::Knowledge))
            ids.push_back(e.id);
        return ids;
    };
    c.ReadAhead(CatalogueTable::Knowledge);
    QV_WAIT_FOR(!c.ReadingAhead(), "the read ahead");
    EXPECT_EQ(knowledgeIds(), std::vector<int64_t>{k});

    struct Change {
        const char* what;
        std::function<qint64()> make;  // the id of the row it adds
    };
    const Change changes[] = {
        {"another connection's commit",
         [&] {
             OtherConnection other(shared());
             EXPECT_EQ(other.run("insert into knowledge (id, name) values (70, '甲')"), "");
             return qint64(70);
         }},
        {"this program's write", [&] { return InsertRowShared("knowledge", {{"name", "乙"}}); }},
        // data_version counts per connection, from 1 on every new one: a reopened connection's
        // number says nothing of the one the read ahead began under.
        {"another file in its place",
         [&] {
             const QString copy = folder.file("copy.dll");
             EXPECT_TRUE(QFile::copy(shared(), copy));
             EXPECT_EQ(OtherConnection(copy).run("insert into knowledge (id, name) values (80, '丙')"), "");
             EXPECT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(shared()).constData()), 0);
             return qint64(80);
         }},
        {"a commit, then the connection closed by a failed read and opened again",
         [&] {
             OtherConnection other(shared());
             EXPECT_EQ(other.run("insert into knowledge (id, name) values (81, '丁')"), "");
             const QString away = folder.file("away.dll");
             EXPECT_TRUE(QFile::rename(shared(), away));
             EXPECT_THROW(c.Description(QueryRowKind::Knowledge, k), DbError);
             EXPECT_TRUE(QFile::rename(away, shared()));
             return qint64(81);
         }},
    };
    std::vector<int64_t> expected{k};
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        c.Reset();  // the read ahead asks a new connection, as after a start
        c.ReadAhead(CatalogueTable::Knowledge);
        QV_WAIT_FOR(!c.ReadingAhead(), "the read ahead, made before the change");
        expected.push_back(change.make());
        EXPECT_EQ(knowledgeIds(), expected);
    }
}

// A table too large to read on the asking thread in a moment is read on a thread of its own: the
// catalogue is not ready for it until the rows are there, and the snapshot that follows reads
// nothing itself. A commit by another connection after the ask began may be in the rows taken for
// it or not (each row is as it was at some moment of the read); the next ask, which knows of it,
// has its row. A small table is ready at once.
TEST_F(CatalogueCurrencyTest, ALargeTableIsReadAsideUntilItsRowsAreThere)
{
    Catalogue& c = TheCatalogue();
    const int readsHere = c.TableReadsHere(CatalogueTable::Simple);
    const int many = int(Catalogue::kReadHereRows) + 10;
    qvtest::InsertNamedRows(DbKind::Shared, "simple", "短语", many);
    EXPECT_TRUE(c.ReadyOrReadAhead({CatalogueTable::Tools})) << "a small table";
    EXPECT_FALSE(c.ReadyOrReadAhead({CatalogueTable::Simple}));
    {
        OtherConnection other(shared());
        EXPECT_EQ(other.run("insert into simple (id, name) values (900000, '新')"), "");
    }
    QV_WAIT_FOR(c.ReadyOrReadAhead({CatalogueTable::Simple, CatalogueTable::Tools}), "the phrases read aside");
    const size_t answered = c.Snapshot({CatalogueTable::Simple})->table(CatalogueTable::Simple).size();
    EXPECT_TRUE(answered == size_t(many) + 1 || answered == size_t(many) + 2) << answered;
    EXPECT_EQ(c.TableReadsHere(CatalogueTable::Simple), readsHere) << "the phrases were read on the asking thread";
    QV_WAIT_FOR(c.ReadyOrReadAhead({CatalogueTable::Simple}), "the phrases for the next ask");
    const CatalogueRows& rows = c.Snapshot({CatalogueTable::Simple})->table(CatalogueTable::Simple);
    ASSERT_EQ(rows.size(), size_t(many) + 2);
    EXPECT_EQ(rows.back().id, 900000) << "the row another connection committed while the read ran";
    EXPECT_EQ(c.TableReadsHere(CatalogueTable::Simple), readsHere) << "the phrases were read on the asking thread";
    EXPECT_TRUE(c.ReadyOrReadAhead({CatalogueTable::Simple})) << "held";
}

// While a large table is read aside, the rows that are certain to begin the answer are there before
// the rest: in ascending id (Sort 1) those of the read's first part, in descending id (Sort 2) those
// of its last part, a listing's or a search's first rows as the statements give them; in the order
// of last use or of the serial numbers none, since any row still unread may come first.
TEST_F(CatalogueCurrencyTest, TheFirstRowsOfATableBeingReadAreThoseTheAnswerBeginsWith)
{
    qvtest::InsertNamedRows(DbKind::Shared, "knowledge", "知识", 3 * int(Catalogue::kReadHereRows));
    ExecuteSql(DbKind::Shared, "update knowledge set commonflag=1 where id % ? = 0", {7});
    qvtest::HeldRead held(CatalogueTable::Knowledge);
    EXPECT_FALSE(TheCatalogue().ReadyOrReadAhead({CatalogueTable::Knowledge}));
    QV_WAIT_FOR(held.Holding(), "the read's first part");
    struct Case {
        const char* sort;
        QueryMode mode;
        QString text;  // "" for the mode's listing
        bool certain;
    };
    const Case cases[] = {
        {"1", QueryMode::All, "", true},        {"1", QueryMode::Knowledge, "", true},
        {"1", QueryMode::All, "知识12", true},  {"1", QueryMode::Common, "", true},
        {"2", QueryMode::All, "", true},        {"2", QueryMode::Knowledge, "知识12", true},
        {"2", QueryMode::Common, "", true},     {"3", QueryMode::All, "", false},
        {"4", QueryMode::Knowledge, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sort) + " " + c.text.toStdString());
        config.SetText(SettingKey::Sort, c.sort);
        const QList<QueryStatement> statements =
            c.text.isEmpty() ? ModeStatements(c.mode, config) : SearchStatements(c.mode, c.text, config);
        const CatalogueResult first = CatalogueFirstRows(statements);
        if (!c.certain) {
            EXPECT_TRUE(first.refs.empty());
            continue;
        }
        QStringList keys;
        for (CatalogueRef ref : first.refs)
            keys << CatalogueCell(*first.snapshot, ref, 1);
        QStringList sql;
        for (const ListRowData& r : BuildQueryRows(statements))
            sql << r.key;
        EXPECT_FALSE(keys.isEmpty());
        EXPECT_LT(keys.size(), sql.size() - 1) << "not the whole answer";
        EXPECT_EQ(keys, sql.mid(0, keys.size()));
    }
    EXPECT_TRUE(held.Holding()) << "the rest was read meanwhile";
}

// In a table whose id is a column of its own (not its row id, as in a file another program made),
// the rows of the lowest row ids need not be those of the lowest ids: no first rows are given.
TEST_F(CatalogueCurrencyTest, NoFirstRowsAreGivenWhereTheIdIsNotTheRowId)
{
    const int rows = 3 * int(Catalogue::kReadHereRows);
    {
        OtherConnection other(shared());
        for (const char* sql : {"create table moved as select * from simple", "drop table simple",
                                "PRAGMA legacy_alter_table=ON",
                                "alter table moved rename to simple"})
            ASSERT_EQ(other.run(sql), "") << sql;
        // The highest ids first, in the order of the row ids.
        ASSERT_EQ(other.run("insert into simple (id, name) select 1000000 - x, '短语' || x from (with recursive n(x) "
                            "as (select 1 union all select x + 1 from n where x < ?) select x from n)",
                            {rows}),
                  "");
    }
    const QList<QueryStatement> phrases = Phrases();
    ASSERT_EQ(phrases.first().query.order, ListOrder::IdAscending);
    qvtest::HeldRead held(CatalogueTable::Simple);
    EXPECT_FALSE(TheCatalogue().ReadyOrReadAhead({CatalogueTable::Simple}));
    QV_WAIT_FOR(held.Holding(), "the read's first part");
    EXPECT_TRUE(CatalogueFirstRows(phrases).refs.empty());
    held.Release();
    QV_WAIT_FOR(TheCatalogue().ReadyOrReadAhead({CatalogueTable::Simple}), "the whole table");
    const QStringList keys = CatalogueKeys(phrases);
    ASSERT_EQ(keys.size(), rows + 1);
    EXPECT_EQ(keys.mid(0, 2), QStringList({"S" + QString::number(a), "S" + QString::number(1000000 - rows)}));
}

// A read that answers an ask though other connections committed while it ran is taken only while
// the connection it began under is still the catalogue's: data_version counts per connection, so
// after a reopen nothing says what the read missed. It is made again.
TEST_F(CatalogueCurrencyTest, ASettlingReadBegunOnAReplacedConnectionIsMadeAgain)
{
    Catalogue& c = TheCatalogue();
    qvtest::InsertNamedRows(DbKind::Shared, "simple", "短语", int(Catalogue::kReadHereRows) + 10);
    EXPECT_FALSE(c.ReadyOrReadAhead({CatalogueTable::Simple}));
    commit(900001);
    (void)c.ReadyOrReadAhead({CatalogueTable::Simple});  // overtaken, it still answers the ask
    QV_WAIT_FOR(!c.ReadingAhead(CatalogueTable::Simple), "the second read");
    // A commit, then the catalogue's connection closed by a failed read and opened again.
    commit(900002);
    const QString away = folder.file("away.dll");
    ASSERT_TRUE(QFile::rename(shared(), away));
    EXPECT_THROW(c.Description(QueryRowKind::Knowledge, k), DbError);
    ASSERT_TRUE(QFile::rename(away, shared()));
    QV_WAIT_FOR(c.ReadyOrReadAhead({CatalogueTable::Simple}), "the phrases read aside");
    const CatalogueRows& rows = c.Snapshot({CatalogueTable::Simple})->table(CatalogueTable::Simple);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().id, 900002) << "the row committed after the settling read ended";
}

// The same read, once it has answered the ask (ReadyOrReadAhead said the table is ready), is not
// taken by the Snapshot that follows when the catalogue's connection was replaced in between: the
// read was current on the connection before, whose data_version says nothing of the commits made
// since on the new one. The table is read again, with the row committed after the read.
TEST_F(CatalogueCurrencyTest, ASettlingReadThatAnsweredBeforeItsConnectionWasReplacedIsNotTaken)
{
    Catalogue& c = TheCatalogue();
    qvtest::InsertNamedRows(DbKind::Shared, "simple", "短语", int(Catalogue::kReadHereRows) + 10);
    EXPECT_FALSE(c.ReadyOrReadAhead({CatalogueTable::Simple}));
    commit(900001);
    // Overtaken, the read still answers the ask: the Snapshot that follows would take it.
    QV_WAIT_FOR(c.ReadyOrReadAhead({CatalogueTable::Simple}), "the settling read");
    commit(900002);
    const QString away = folder.file("away.dll");
    ASSERT_TRUE(QFile::rename(shared(), away));
    EXPECT_THROW(c.Description(QueryRowKind::Knowledge, k), DbError);
    ASSERT_TRUE(QFile::rename(away, shared()));
    const int readsHere = c.TableReadsHere(CatalogueTable::Simple);
    const CatalogueRows& rows = c.Snapshot({CatalogueTable::Simple})->table(CatalogueTable::Simple);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().id, 900002) << "the row committed after the settling read ended";
    EXPECT_EQ(c.TableReadsHere(CatalogueTable::Simple), readsHere + 1);
}

// A large table read aside lets commits through while it reads: it is read in parts, each in a read
// transaction of its own, so a commit waits for one part, not for the whole table (a million rows
// kept this program's saves and other workstations' commits waiting past their busy wait). The
// rows of a read that commits went through are not taken: the snapshot holds every row.
TEST_F(CatalogueCurrencyTest, CommitsGetThroughWhileALargeTableIsReadAside)
{
    Catalogue& c = TheCatalogue();
    const int many = 100000;
    qvtest::InsertNamedRows(DbKind::Shared, "simple", "短语", many);
    OtherConnection other(shared());
    ASSERT_EQ(other.run("pragma busy_timeout=0"), "");
    c.ReadAhead(CatalogueTable::Simple);
    int committed = 0;
    int waitedWhileReading = 0;  // commits that met the read and got through before it ended
    QElapsedTimer clock;
    clock.start();
    while (c.ReadingAhead(CatalogueTable::Simple)) {
        ASSERT_EQ(other.run("begin immediate"), "");
        ASSERT_EQ(other.run("insert into simple (id, name) values (?, '新')", {qlonglong(900000 + committed)}), "");
        // Refused while the read holds the file; the transaction stays open for the next try.
        bool waited = false;
        while (!other.run("commit").isEmpty()) {
            waited = true;
            ASSERT_LT(clock.elapsed(), 60000) << "a commit never got through";
        }
        ++committed;
        if (waited && c.ReadingAhead(CatalogueTable::Simple))
            ++waitedWhileReading;
    }
    EXPECT_GE(waitedWhileReading, 2) << "commits waited for the whole read";
    QV_WAIT_FOR(c.ReadyOrReadAhead({CatalogueTable::Simple}), "the phrases read again");
    const CatalogueRows& rows = c.Snapshot({CatalogueTable::Simple})->table(CatalogueTable::Simple);
    EXPECT_EQ(rows.size(), size_t(many) + 1 + size_t(committed));
    EXPECT_EQ(rows.back().id, 900000 + committed - 1);
}

// Asking whether a table is ready never waits out another connection's lock: the window's thread
// asks between its other work (the tree's fill, the lists' searches) and must answer the desktop
// meanwhile. While the lock lasts the table is not ready; once the asks of one run have met it for
// the busy timeout, the lock is reported, naming the file; once it is gone the table comes.
TEST_F(CatalogueCurrencyTest, ALockIsNotWaitedForWhenAskingWhetherATableIsReady)
{
    const DbBusyTimeouts saved = CurrentDbBusyTimeouts();
    Catalogue& c = TheCatalogue();
    const int readsHere = c.TableReadsHere(CatalogueTable::Simple);
    qvtest::InsertNamedRows(DbKind::Shared, "simple", "短语", int(Catalogue::kReadHereRows) + 10);
    {
        OtherConnection other(shared());
        ASSERT_EQ(other.run("begin exclusive"), "");
        // A wait long enough that an ask which waited for the lock would end in the error below.
        SetDbBusyTimeouts({saved.atStartMs, 60000});
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(c.ReadyOrReadAhead({CatalogueTable::Simple}));
            EXPECT_FALSE(c.ReadyOrReadAhead({CatalogueTable::Knowledge}, -1));
            EXPECT_FALSE(c.Holds({CatalogueTable::Simple}));
        }
        EXPECT_FALSE(c.ReadingAhead()) << "a read begun under the lock";
        SetDbBusyTimeouts({saved.atStartMs, 200});
        QString error;
        QV_WAIT_FOR(([&] {
                        try {
                            EXPECT_FALSE(c.ReadyOrReadAhead({CatalogueTable::Simple}));
                        } catch (const DbError& e) {
                            error = e.message();
                        }
                        return !error.isEmpty();
                    }()),
                    "the lock reported");
        EXPECT_TRUE(error.startsWith(QStringLiteral("错误号为：5\r\n错误描述为：数据库已被锁定"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(shared()))) << error.toStdString();
        ASSERT_EQ(other.run("rollback"), "");
    }
    SetDbBusyTimeouts(saved);
    QV_WAIT_FOR(c.ReadyOrReadAhead({CatalogueTable::Simple}), "the phrases read aside once the file is free");
    EXPECT_EQ(c.Snapshot({CatalogueTable::Simple})->table(CatalogueTable::Simple).size(),
              size_t(Catalogue::kReadHereRows) + 11);
    EXPECT_EQ(c.TableReadsHere(CatalogueTable::Simple), readsHere) << "the phrases were read on the asking thread";
}

// A read aside that met a lock past its wait is made again aside once the file is free: the
// asking thread never reads the table itself (at a million rows, seconds of a frozen window).
TEST_F(CatalogueCurrencyTest, AReadAsideStoppedByALockIsMadeAgainAside)
{
    const DbBusyTimeouts saved = CurrentDbBusyTimeouts();
    Catalogue& c = TheCatalogue();
    const int many = 100000;
    qvtest::InsertNamedRows(DbKind::Shared, "simple", "短语", many);
    const int readsHere = c.TableReadsHere(CatalogueTable::Simple);
    SetDbBusyTimeouts({saved.atStartMs, 100});
    ASSERT_FALSE(c.ReadyOrReadAhead({CatalogueTable::Simple}));
    {
        OtherConnection other(shared());
        // Taken between two parts of the read, which then waits for it and gives up: asked for
        // once a part is being read (an exclusive lock is refused then), it comes as that part ends.
        ASSERT_EQ(other.run("pragma busy_timeout=0"), "");
        const bool partUnderWay = qvtest::WaitUntil([&] {
            if (other.run("begin exclusive").isEmpty()) {
                other.run("rollback");
                return false;
            }
            return true;
        });
        ASSERT_TRUE(partUnderWay) << "no part of the read seen";
        ASSERT_EQ(other.run("pragma busy_timeout=60000"), "");
        ASSERT_EQ(other.run("begin exclusive"), "");
        ASSERT_TRUE(c.ReadingAhead(CatalogueTable::Simple)) << "the read ended before the lock came";
        QV_WAIT_FOR(!c.ReadingAhead(CatalogueTable::Simple), "the read given up");
        ASSERT_EQ(other.run("rollback"), "");
    }
    SetDbBusyTimeouts(saved);
    EXPECT_FALSE(c.ReadyOrReadAhead({CatalogueTable::Simple})) << "the failed read taken as ready";
    QV_WAIT_FOR(c.ReadyOrReadAhead({CatalogueTable::Simple}), "the phrases read aside again");
    EXPECT_EQ(c.Snapshot({CatalogueTable::Simple})->table(CatalogueTable::Simple).size(), size_t(many) + 1);
    EXPECT_EQ(c.TableReadsHere(CatalogueTable::Simple), readsHere) << "the phrases were read on the asking thread";
}

TEST_F(CatalogueCurrencyTest, NothingIsLockedBetweenSearches)
{
    ASSERT_EQ(CatalogueKeys(ModeStatements(QueryMode::All, config)).size(), 3);
    EXPECT_EQ(TheCatalogue().Description(QueryRowKind::Knowledge, k), QStringLiteral(" 旧 "));
    for (const QString& file : {shared(), folder.file("personal.dll")}) {
        SCOPED_TRACE(file.toStdString());
        OtherConnection other(file);
        // An exclusive lock is refused while any connection reads or holds a transaction.
        ASSERT_EQ(other.run("pragma busy_timeout=0"), "");
        ASSERT_EQ(other.run("begin exclusive"), "");
        ASSERT_EQ(other.run("commit"), "");
    }
}

TEST_F(CatalogueCurrencyTest, AFileThatCannotBeReadIsAnErrorAndThePreviousRowsStay)
{
    const CatalogueResult before = SearchCatalogue(Phrases());
    ASSERT_EQ(before.refs.size(), 1u);
    struct Case {
        const char* what;
        QByteArray bytes;  // empty: the file is removed
        int error;
    };
    const Case cases[] = {
        {"not a database", QByteArray(4096, 'x'), 26},
        {"missing", {}, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString saved = folder.file("saved.dll");
        ASSERT_TRUE(QFile::rename(shared(), saved));
        if (!c.bytes.isEmpty())
            folder.write("corvix.dll", c.bytes);
        try {
            SearchCatalogue(Phrases());
            ADD_FAILURE() << "no error";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number() & 0xFF, c.error);
        }
        EXPECT_EQ(QFileInfo::exists(shared()), !c.bytes.isEmpty()) << "a missing file is never made";
        // The rows shown stay, and so does the catalogue's last good snapshot.
        EXPECT_EQ(CatalogueCell(*before.snapshot, before.refs[0], 2), QStringLiteral("甲"));
        EXPECT_EQ(TheCatalogue().Snapshot({})->table(CatalogueTable::Simple).size(), 1u);
        QFile::remove(shared());
        ASSERT_TRUE(QFile::rename(saved, shared()));
        EXPECT_EQ(CatalogueKeys(Phrases()), QStringList{"S" + QString::number(a)});
    }
}

}  // namespace

// Rows read ahead on a thread of their own are the rows a read now gives, for the read that asks
// for the same ones; a read ahead that failed leaves the read to report its error; no lock stays.
TEST_F(CatalogueCurrencyTest, RowsReadAheadAreThoseOfAReadNow)
{
    const qint64 goods = InsertRowShared("goods", {{"name", "小类"}});
    for (int i = 0; i < 40; ++i) {
        DbValues row{{"name", QString("条目%1").arg(i)}, {"commonflag", i % 3 == 0 ? 1 : 0}};
        if (i % 4 == 0)
            row.append({"goodsid", goods});
        InsertRowShared("knowledge", row);
    }
    auto names = [](const std::vector<CatalogueEntry>& rows) {
        QStringList out;
        for (const CatalogueEntry& e : rows)
            out << QString::number(e.id) + ":" + e.name();
        return out;
    };
    Catalogue& c = TheCatalogue();
    using Column = Catalogue::Column;
    const QStringList common = names(c.RowsWhere(CatalogueTable::Knowledge, Column::CommonFlag, {1}));
    const QStringList ofGoods = names(c.RowsWhere(CatalogueTable::Knowledge, Column::GoodsId, {goods, 999}));
    ASSERT_EQ(common.size(), 14);
    ASSERT_EQ(ofGoods.size(), 10);

    c.PrefetchRowsWhere(CatalogueTable::Knowledge, Column::CommonFlag, {1});
    EXPECT_EQ(names(c.RowsWhere(CatalogueTable::Knowledge, Column::CommonFlag, {1})), common);
    // Read ahead for other values: the read asked for is made now.
    c.PrefetchRowsWhere(CatalogueTable::Knowledge, Column::CommonFlag, {1});
    EXPECT_EQ(names(c.RowsWhere(CatalogueTable::Knowledge, Column::GoodsId, {goods, 999})), ofGoods);
    for (const QString& file : {shared(), folder.file("personal.dll")}) {
        OtherConnection other(file);
        ASSERT_EQ(other.run("pragma busy_timeout=0"), "");
        ASSERT_EQ(other.run("begin exclusive"), "");
        ASSERT_EQ(other.run("commit"), "");
    }

    const QString saved = folder.file("saved.dll");
    ASSERT_TRUE(QFile::rename(shared(), saved));
    c.PrefetchRowsWhere(CatalogueTable::Knowledge, Column::CommonFlag, {1});
    try {
        c.RowsWhere(CatalogueTable::Knowledge, Column::CommonFlag, {1});
        ADD_FAILURE() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number() & 0xFF, 14);
    }
    ASSERT_TRUE(QFile::rename(saved, shared()));
    EXPECT_EQ(names(c.RowsWhere(CatalogueTable::Knowledge, Column::CommonFlag, {1})), common);
}
