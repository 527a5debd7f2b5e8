// The Excel import: the check pass over cell texts (every rule at its limit and one past, fault
// order, the report of many faults), the import pass on a fixture database pair (duplicates,
// categories, flags, codes, one transaction per database), the round trip through the export,
// and the menu command (file choice, refusals, report, count message, the workbook only read, and
// 取消 in its progress window leaving both databases as they were).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <vector>

#include "app/globals.h"
#include "controls/xp_cmd_button.h"
#include "data/busy_wait.h"
#include "data/database.h"
#include "maintenance/excel_export.h"
#include "maintenance/excel_import.h"
#include "maintenance/excel_import_command.h"
#include "maintenance/excel_import_rows.h"
#include "maintenance/excel_progress.h"
#include "maintenance/excel_read.h"
#include "maintenance/frm_import_progress.h"
#include "maintenance/frm_skin_menu.h"
#include "menu_command_fakes.h"
#include "qstring_print.h"
#include "reading_connection.h"
#include "busy_writer.h"
#include "test_wait.h"
#include "reader_stand_in.h"
#include "test_services.h"
#include "test_fifo.h"
#include "test_support.h"
#include "xlsx_fixture.h"
#include "db_settings.h"
#include "file_steps.h"
#include "stand_in_main_window.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

struct RecordingProgress : ExcelProgress {
    void SetStatus(const QString& text) override
    {
        statuses << text;
        if (status)
            status(text);
    }
    void ShowProgress(int percent) override
    {
        shown = true;
        values.last() << percent;
    }
    void HideProgress() override
    {
        shown = false;
        values << QList<int>{};
    }
    void BeginSaving() override
    {
        if (saving)
            saving();
    }
    QStringList statuses;
    QList<QList<int>> values{{}};  // per stretch between two hides
    bool shown = false;
    std::function<void()> saving;  // run as the commits begin
    std::function<void(const QString&)> status;  // run as each worksheet begins
};

// A worksheet of a header row and these data rows.
SheetTexts Sheet(const QList<QStringList>& data)
{
    SheetTexts sheet;
    sheet.rows << QStringList{"header"};
    sheet.rows += data;
    return sheet;
}

WorkbookTexts Book(const QList<QList<QStringList>>& sheets)
{
    WorkbookTexts book;
    for (const QList<QStringList>& rows : sheets)
        book.sheets << Sheet(rows);
    return book;
}

// One valid row of each worksheet of the full workbook.
const QList<QStringList> kValidRows{
    {"title", "text", "small", "big"},      {"affair", "text", "http://a"}, {"courier", "http://c"}, {"phrase", "kind"},
    {"tool", "/bin/tool", "about", "kind"}, {"mine", "text", "kind"}};

WorkbookTexts ValidFullBook()
{
    WorkbookTexts book;
    for (const QStringList& row : kValidRows)
        book.sheets << Sheet({row});
    return book;
}

// ---- check pass --------------------------------------------------------------------------------

TEST(ExcelImportCheckTest, EveryRuleHoldsAtItsLimitAndFailsOnePastAndWhenBlank)
{
    struct Rule {
        int sheet;  // in the full workbook, 0-based
        int column;
        int limit;
        QString label, empty, tooLong;
    };
    const QList<Rule> rules{
        {0, 1, 50, "知识库第", "行,标题不能为空!", "行,标题不能大于50个字符!"},
        {0, 2, 1000, "知识库第", "行,描述不能为空!", "行,描述不能大于1000个字符!"},
        {0, 3, 30, "知识库第", "行,小类名称不能为空!", "行,小类名称不能大于30个字符!"},
        {0, 4, 20, "知识库第", "行,大类名称不能为空!", "行,大类名称不能大于20个字符!"},
        {1, 1, 50, "公司事务第", "行,标题不能为空!", "行,标题不能大于50个字符!"},
        {1, 2, 2000, "公司事务第", "行,描述不能为空!", "行,描述不能大于2000个字符!"},
        {2, 1, 20, "快递第", "行,快递名称不能为空!", "行,快递名称不能大于20个字符!"},
        {2, 2, 200, "快递第", "行,网址不能为空!", "行,网址不能大于200个字符!"},
        {3, 1, 150, "简洁第", "行,内容不能为空!", "行,简洁内容不能大于150个字符!"},
        {3, 2, 20, "简洁第", "行,分类名称不能为空!", "行,分类名称不能大于20个字符!"},
        {4, 1, 30, "工具第", "行,工具名称不能为空!", "行,工具名称不能大于30个字符!"},
        {4, 2, 250, "工具第", "行,工具路径不能为空!", "行,工具路径不能大于250个字符!"},
        {4, 4, 20, "工具第", "行,分类名称不能为空!", "行,分类名称不能大于20个字符!"},
        {5, 1, 50, "私人知识库第", "行,标题不能为空!", "行,标题不能大于50个字符!"},
        {5, 2, 1000, "私人知识库第", "行,内容不能为空!", "行,内容不能大于1000个字符!"},
        {5, 3, 20, "私人知识库第", "行,分类名称不能为空!", "行,分类名称不能大于20个字符!"},
    };
    for (const Rule& rule : rules) {
        SCOPED_TRACE(QStringLiteral("%1 column %2").arg(rule.label).arg(rule.column).toStdString());
        QList<QStringList> rows;
        // Rows 2..5: at the limit (Chinese characters count one each), one past, spaces only, absent.
        for (const QString& text : {QString(rule.limit, QChar(0x5b57)), QString(rule.limit + 1, QChar('x')),
                                    QStringLiteral("   "), QString()}) {
            QStringList row = kValidRows[rule.sheet];
            row[rule.column - 1] = text;
            rows << row;
        }
        const QString expected = rule.label + "3" + rule.tooLong + kCrLf + rule.label + "4" + rule.empty + kCrLf +
                                 rule.label + "5" + rule.empty + kCrLf;
        WorkbookTexts full = ValidFullBook();
        full.sheets[rule.sheet] = Sheet(rows);
        EXPECT_EQ(ValidateImportWorkbook(full), expected);
        if (rule.sheet >= 4) {  // the private workbook holds the last two worksheets
            WorkbookTexts privateBook{{full.sheets[4], full.sheets[5]}};
            EXPECT_EQ(ValidatePrivateImportWorkbook(privateBook), expected);
        }
    }
    // Columns without rules: the company affair's address and the tool's description.
    EXPECT_EQ(ValidateImportWorkbook(Book({{kValidRows[0]},
                                           {{"affair", "text", ""}},
                                           {kValidRows[2]},
                                           {kValidRows[3]},
                                           {{"tool", "/bin/tool", "", "kind"}},
                                           {kValidRows[5]}})),
              "");
}

TEST(ExcelImportCheckTest, FaultsComeInWorksheetRowAndRuleOrderOverTheVariantsWorksheets)
{
    struct Case {
        const char* what;
        ExcelWorkbookKind kind;
        WorkbookTexts book;
        QString faults;
    };
    const QList<Case> cases{
        {"two faults in a row, title first", ExcelWorkbookKind::Full, Book({{{"", QString(1001, 'd'), "s", "b"}}}),
         "知识库第2行,标题不能为空!\r\n知识库第2行,描述不能大于1000个字符!\r\n"},
        {"worksheets in order, then rows", ExcelWorkbookKind::Full,
         Book({{{"t", "d", "s", "b"}, {"t", "d", "", "b"}}, {{"", "d", ""}}, {{"c", ""}}}),
         "知识库第3行,小类名称不能为空!\r\n公司事务第2行,标题不能为空!\r\n快递第2行,网址不能为空!\r\n"},
        {"a one-worksheet workbook is judged on that worksheet", ExcelWorkbookKind::Full, Book({{{"t", "d", "s", ""}}}),
         "知识库第2行,大类名称不能为空!\r\n"},
        {"a worksheet with only its header row has nothing to check", ExcelWorkbookKind::Full, Book({{}}), ""},
        {"the private variant reads tools and private knowledge, and nothing behind", ExcelWorkbookKind::Private,
         Book({{{"tool", "", "", "k"}}, {{"t", "d", ""}}, {{"", "", ""}}}),
         "工具第2行,工具路径不能为空!\r\n私人知识库第2行,分类名称不能为空!\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidateImportTexts(c.kind, c.book), c.faults) << c.what;
}

TEST(ExcelImportCheckTest, TheReportListsThirtyFaultsThenGivesTheTotal)
{
    auto faults = [](int n) {
        QString list;
        for (int i = 0; i < n; ++i)
            list += QStringLiteral("知识库第%1行,标题不能为空!").arg(i + 2) + kCrLf;
        return list;
    };
    EXPECT_EQ(ImportFaultReport(faults(1)), "知识库第2行,标题不能为空!");
    const QStringList thirty = ImportFaultReport(faults(30)).split(kCrLf);
    EXPECT_EQ(thirty.size(), 30);
    EXPECT_EQ(thirty.last(), "知识库第31行,标题不能为空!");
    const QStringList more = ImportFaultReport(faults(31)).split(kCrLf);
    ASSERT_EQ(more.size(), 31);
    EXPECT_EQ(more[29], "知识库第31行,标题不能为空!");
    EXPECT_EQ(more[30], "……共31处错误，以上是前30处。");

    // The check as rows arrive keeps only the lines it reports and counts the rest.
    ImportCheck check(ExcelWorkbookKind::Full, nullptr, kImportReportLines + 1);
    check.Book(1);
    check.SheetStart(0, "Sheet1");
    check.Row(1, {"header"});
    check.Row(40, {"t", "d", "s", "b"});  // rows 2..39 hold no text
    check.SheetEnd(40);
    EXPECT_EQ(check.FaultCount(), 38 * 4);  // every rule of each empty row
    EXPECT_EQ(check.LastRows(), QList<int>{40});
    const QStringList report = check.Report().split(kCrLf);
    ASSERT_EQ(report.size(), 31);
    EXPECT_EQ(report[0], "知识库第2行,标题不能为空!");
    EXPECT_EQ(report[30], "……共152处错误，以上是前30处。");
}

// ---- import pass -------------------------------------------------------------------------------

class ExcelImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::DbConfig().SetText(SettingKey::Sort, QStringLiteral("1"));
        EnsureDatabases();
    }
    ExcelImportResult Import(ExcelWorkbookKind kind, const WorkbookTexts& book)
    {
        return ImportWorkbookTexts(kind, book, {pinyin, "alice"}, progress);
    }
    static QStringList Dump(DbKind db, const QString& sql)
    {
        QStringList lines;
        for (const QSqlRecord& r : QueryRows(db, sql)) {
            QStringList cells;
            for (int i = 0; i < r.count(); ++i)
                cells << r.value(i).toString();
            lines << cells.join('|');
        }
        return lines;
    }

    qvtest::TempProgramFolder folder;
    clsPYLib pinyin;  // without a table: letters and digits are their own codes
    RecordingProgress progress;
};

TEST_F(ExcelImportTest, RowsAreAddedWithTheirCategoriesCodesAndFlagsAndStoredNamesSkipped)
{
    const qint64 bigA = InsertRowShared("type", {{"name", "大类A"}, {"itemid", 2}});
    InsertRowShared("goods", {{"name", "小类A"}, {"typeid", bigA}});
    const qint64 bigB = InsertRowShared("type", {{"name", "大类B"}, {"itemid", 2}});
    InsertRowShared("goods", {{"name", "小类B"}, {"typeid", bigB}});
    InsertRowShared("type", {{"name", "事务名"}, {"itemid", 3}});
    InsertRowShared("knowledge", {{"name", "stored"}, {"typeid", bigA}});

    const WorkbookTexts book = Book({
        {{"k1", "d1", "小类X", "大类A"},       // existing big, missing small: made under it
         {"stored", "d", "新小类", "新大类"},  // stored already: skipped, no categories made
         {"STORED", "d", "新小类", "新大类"},  // names compare without letter case
         {"k2", "d2", "小类B", "大类A"},       // small name known only under another big category
         {"k3", "d3", "小类A", "事务名"},      // big name known only as a company affair
         {"O'k4", "d4", "小类A", "大类A"},     // a quote is a character like any other
         {"k1", "again", "小类A", "大类A"}},   // the same title twice: the first is stored
        {{"a1", "about", ""}, {"a2", "about", "http://a2"}, {"a1", "x", "y"}},
        {{"e1", "http://e1"}},
        {{"p1", "cat"}, {"p2", "cat"}},
        {{"t1", "/bin/t1", "tool", "tc"}},
        {{"m1", "mine", "pc"}},
    });
    const ExcelImportResult r = Import(ExcelWorkbookKind::Full, book);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.counts, (ExcelImportCounts{4, 2, 1, 2, 1, 1}));

    // Each item's small category belongs to its own big category.
    EXPECT_EQ(Dump(DbKind::Shared,
                   "select k.name, k.description, g.name, t.name, t.itemid, g.typeid = k.typeid, k.pycode "
                   "from knowledge k join goods g on g.id = k.goodsid join type t on t.id = k.typeid "
                   "where k.name <> 'stored' order by k.id"),
              (QStringList{"k1|d1|小类X|大类A|2|1|K1", "k2|d2|小类B|大类A|2|1|K2", "k3|d3|小类A|事务名|2|1|K3",
                           "O'k4|d4|小类A|大类A|2|1|O'K4"}));
    EXPECT_EQ(Dump(DbKind::Shared, "select count(0) from type where name='新大类'"), QStringList{"0"});
    EXPECT_EQ(Dump(DbKind::Shared, "select count(0) from goods where name='新小类'"), QStringList{"0"});
    EXPECT_EQ(Dump(DbKind::Shared, "select name, description, url, flag, pycode, itemid from type "
                                   "where itemid in (3, 4) and name <> '事务名' order by id"),
              (QStringList{"a1|about||0|A1|3", "a2|about|http://a2|1|A2|3", "e1||http://e1|1|E1|4"}));
    EXPECT_EQ(
        Dump(DbKind::Shared, "select s.name, s.pycode, t.name from simple s join simpletype t on t.id = s.typeid"),
        (QStringList{"p1|P1|cat", "p2|P2|cat"}));
    EXPECT_EQ(Dump(DbKind::Shared, "select count(0) from simpletype"), QStringList{"1"});
    EXPECT_EQ(Dump(DbKind::Personal, "select t.name, t.path, t.tooldesc, t.type, t.pycode, c.name from tools t "
                                     "join toolstype c on c.id = t.typeid"),
              QStringList{"t1|/bin/t1|tool|0|T1|tc"});
    EXPECT_EQ(Dump(DbKind::Personal, "select p.name, p.description, p.pycode, p.username, c.name, c.username "
                                     "from personal p join personaltype c on c.id = p.typeid"),
              QStringList{"m1|mine|M1|alice|pc|alice"});
}

TEST_F(ExcelImportTest, EachWorksheetShowsItsStatusAndProgressAndTheBarEndsHidden)
{
    WorkbookTexts book = ValidFullBook();
    book.sheets[0] = Sheet({{"a", "d", "s", "b"}, {"b", "d", "s", "b"}, {"c", "d", "s", "b"}});
    book.sheets[2] = Sheet({});
    const ExcelImportResult r = Import(ExcelWorkbookKind::Full, book);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(progress.statuses, (QStringList{"知识库", "公司事务", "快递", "简洁", "工具", "私人知识库"}));
    // Rows 2..4 of a worksheet of 4 rows: 50, 75, 100; a header-only worksheet shows 0 only.
    EXPECT_EQ(progress.values.mid(0, 4), (QList<QList<int>>{{0, 50, 75, 100}, {0, 100}, {0}, {0, 100}}));
    EXPECT_FALSE(progress.shown);
}

TEST_F(ExcelImportTest, AWorkbookOfThreeWorksheetsImportsThemAndEndsIncomplete)
{
    WorkbookTexts book = ValidFullBook();
    book.sheets = book.sheets.mid(0, 3);
    const ExcelImportResult r = Import(ExcelWorkbookKind::Full, book);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.counts, (ExcelImportCounts{1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(CountShared("select count(0) from knowledge"), 1);
}

TEST_F(ExcelImportTest, AFailureInEitherDatabaseRollsBackBothAndTheMessageSaysSo)
{
    struct Case {
        const char* what;
        DbKind db;
        QString trigger;
        int knowledgeAfter, toolsAfter;
        QString state;
    };
    const QList<Case> cases{
        {"in the shared database, after knowledge rows were added", DbKind::Shared,
         "create trigger fail before insert on simple begin select raise(abort, 'refused'); end", 0, 0,
         "共享数据库未导入任何内容。\r\n私人数据库未导入任何内容。"},
        {"in the private database, after its tools were added", DbKind::Personal,
         "create trigger fail before insert on personal begin select raise(abort, 'refused'); end", 0, 0,
         "共享数据库未导入任何内容。\r\n私人数据库未导入任何内容。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qvtest::TempProgramFolder fresh;
        EnsureDatabases();
        ExecuteSql(c.db, c.trigger);
        const ExcelImportResult r = Import(ExcelWorkbookKind::Full, ValidFullBook());
        EXPECT_TRUE(r.error.startsWith("错误号为：")) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains("refused")) << r.error.toStdString();
        EXPECT_TRUE(r.error.endsWith(c.state)) << r.error.toStdString();
        EXPECT_EQ(CountShared("select count(0) from knowledge"), c.knowledgeAfter);
        EXPECT_EQ(CountPersonal("select count(0) from tools"), c.toolsAfter);
        EXPECT_FALSE(IsDatabaseOpen(DbKind::Shared));
        EXPECT_FALSE(IsDatabaseOpen(DbKind::Personal));
        EXPECT_FALSE(progress.shown);
    }
    EXPECT_EQ(ImportCountMessage(ExcelWorkbookKind::Full, {1, 2, 3, 4, 5, 6}),
              "成功导入知识库：1条,\r\n公司事务：2条,快递：3条,\r\n简洁：4条,工具：5条,\r\n私人知识库：6条!");
    EXPECT_EQ(ImportCountMessage(ExcelWorkbookKind::Private, {0, 0, 0, 0, 5, 6}),
              "成功导入工具：5条,\r\n私人知识库：6条!");
}

// The commit meets another workstation's read of either file that lasts longer than the wait. The
// import tries the commit once more: it stores both databases when that gets through, neither
// when it does not, and the message names the files.
TEST_F(ExcelImportTest, ACommitThatMeetsALockOnEitherFileIsTriedAgainAndStoresBothDatabasesOrNeither)
{
    struct Case {
        const char* what;
        DbKind locked;
        bool letGo;  // the reader lets go while the second try waits
        int rows;    // knowledge and tool rows stored afterwards
    };
    const Case cases[] = {{"the shared file's reader lets go", DbKind::Shared, true, 1},
                          {"the shared file's reader keeps reading", DbKind::Shared, false, 0},
                          {"the private file's reader keeps reading", DbKind::Personal, false, 0}};
    constexpr int kWaitMs = 1000;
    const DbBusyTimeouts saved = CurrentDbBusyTimeouts();
    SetDbBusyTimeouts({saved.atStartMs, kWaitMs});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qvtest::TempProgramFolder fresh;
        EnsureDatabases();
        qvtest::ReadingConnection reader(DbPath(c.locked));
        ASSERT_TRUE(reader.reading);
        // Half a wait into the second try: the first has given up by then, and the second has
        // half a wait left.
        QTimer letGo;
        letGo.setSingleShot(true);
        QObject::connect(&letGo, &QTimer::timeout, [&] { reader.LetGo(); });
        progress.saving = [&] {
            if (c.letGo)
                letGo.start(kWaitMs * 3 / 2);
        };
        const ExcelImportResult r = Import(ExcelWorkbookKind::Full, ValidFullBook());
        progress.saving = nullptr;
        reader.LetGo();
        if (c.letGo) {
            EXPECT_TRUE(r.ok()) << r.error.toStdString();
            EXPECT_TRUE(r.complete);
        } else {
            EXPECT_TRUE(r.error.startsWith(QStringLiteral("错误号为：5\r\n错误描述为：数据库已被锁定")))
                << r.error.toStdString();
            EXPECT_TRUE(r.error.contains(QDir::toNativeSeparators(DbPath(c.locked)))) << r.error.toStdString();
            EXPECT_TRUE(r.error.endsWith(QStringLiteral("共享数据库未导入任何内容。\r\n私人数据库未导入任何内容。")))
                << r.error.toStdString();
        }
        EXPECT_EQ(CountShared("select count(0) from knowledge"), c.rows);
        EXPECT_EQ(CountPersonal("select count(0) from tools"), c.rows);
        EXPECT_FALSE(IsDatabaseOpen(DbKind::Shared));
        EXPECT_FALSE(IsDatabaseOpen(DbKind::Personal));
    }
    SetDbBusyTimeouts(saved);
}

// The program killed at each step of the commit that changes a file (a child process that kills
// itself there): once SQLite has read both files again (a journal left behind is played back),
// both hold the import or neither does.
TEST_F(ExcelImportTest, AnImportKilledAtAnyStepOfItsCommitLeavesBothDatabasesStoredOrNeither)
{
    auto run = [](const QString& folder, int killAt) {
        QProcess killer;
        killer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        killer.start(QStringLiteral(QV_IMPORT_KILLER_EXE), {folder, QString::number(killAt)});
        killer.waitForFinished(-1);
        return std::make_pair(killer.exitStatus() == QProcess::NormalExit && killer.exitCode() == 0,
                              killer.readAllStandardOutput().trimmed().toInt());
    };
    int steps = 0;
    {
        qvtest::TempProgramFolder whole;
        EnsureDatabases();
        const auto [stored, counted] = run(whole.path(), 0);
        ASSERT_TRUE(stored);
        ASSERT_EQ(CountShared("select count(0) from knowledge"), 1);
        ASSERT_EQ(CountPersonal("select count(0) from tools"), 1);
        steps = counted;
    }
    ASSERT_GT(steps, 0);
    for (int at = 1; at <= steps; ++at) {
        SCOPED_TRACE(at);
        qvtest::TempProgramFolder fresh;
        EnsureDatabases();
        EXPECT_FALSE(run(fresh.path(), at).first) << "not killed";
        const int knowledge = CountShared("select count(0) from knowledge");
        EXPECT_EQ(CountShared("select count(0) from simple"), knowledge);
        EXPECT_EQ(CountPersonal("select count(0) from tools"), knowledge);
        EXPECT_EQ(CountPersonal("select count(0) from personal"), knowledge);
    }
}

// A teammate's program commits all the time on the shared folder: each import takes its write
// lock in one of the short moments the writer leaves free and stores every row.
TEST_F(ExcelImportTest, ImportsGetThroughAWriterThatHoldsTheSharedFileTwentyOfEveryTwentyAndAHalfMs)
{
    constexpr int kRows = 3000;
    constexpr int kImports = 10;
    const DbBusyTimeouts saved = CurrentDbBusyTimeouts();
    SetDbBusyTimeouts(DbBusyTimeouts{});  // the program's own waits
    {
        qvtest::BusyWriter writer(SharedDbPath(), std::chrono::milliseconds(20), std::chrono::microseconds(500));
        ASSERT_TRUE(qvtest::WaitUntil([&] { return writer.commits() > 0 || writer.failed(); }));
        int stored = 0;
        for (int i = 0; i < kImports; ++i) {
            WorkbookTexts book = ValidFullBook();
            for (int row = 0; row < kRows; ++row)
                book.sheets[0].rows << QStringList{QStringLiteral("k%1-%2").arg(i).arg(row), "d", "small", "big"};
            book.sheets[0].rows.removeAt(1);
            const ExcelImportResult r = Import(ExcelWorkbookKind::Full, book);
            EXPECT_TRUE(r.ok()) << r.error.toStdString();
            stored += r.ok() && r.counts.knowledge == kRows ? 1 : 0;
        }
        EXPECT_EQ(stored, kImports);
        EXPECT_FALSE(writer.failed());
    }
    EXPECT_EQ(CountShared("select count(0) from knowledge"), kRows * kImports);
    SetDbBusyTimeouts(saved);
}

// Another workstation keeps both files locked for writing (its own write transaction open) through
// the whole import of a workbook whose every row is stored already: the import adds nothing, so
// it needs no write lock and ends at once, with nothing to report but its counts of nothing.
TEST_F(ExcelImportTest, AnImportThatAddsNothingTakesNoWriteLock)
{
    ASSERT_TRUE(Import(ExcelWorkbookKind::Full, ValidFullBook()).ok());
    const DbBusyTimeouts saved = CurrentDbBusyTimeouts();
    SetDbBusyTimeouts({saved.atStartMs, 300});
    std::vector<sqlite3*> writers;
    for (DbKind db : {DbKind::Shared, DbKind::Personal}) {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(DbPath(db)).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        writers.push_back(other);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    const ExcelImportResult r = Import(ExcelWorkbookKind::Full, ValidFullBook());
    for (sqlite3* other : writers) {
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(other);
    }
    SetDbBusyTimeouts(saved);
    EXPECT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.counts, ExcelImportCounts{});
    EXPECT_EQ(CountShared("select count(0) from knowledge"), 1);
}

// Between the import's read of the stored names and its write, another workstation stores a
// knowledge item of a new row's name (in other letter case) and deletes the big category, with its
// small one, that the other new row names. The import leaves the first row out and makes the
// categories again: no name is stored twice, and no row names a category that is gone.
TEST_F(ExcelImportTest, WhatAnotherWorkstationCommitsWhileTheNamesAreReadIsSeenBeforeTheWrite)
{
    const qint64 big = InsertRowShared("type", {{"name", "大类A"}, {"itemid", 2}});
    InsertRowShared("goods", {{"name", "小类A"}, {"typeid", big}});
    const QByteArray path = QFile::encodeName(DbPath(DbKind::Shared));
    bool committed = false;
    g_importNamesRead = [&] {
        if (committed)
            return;
        committed = true;
        sqlite3* other = nullptr;
        sqlite3_open_v2(path.constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(other, 5000);
        const QByteArray sql = "BEGIN IMMEDIATE; INSERT INTO knowledge (name, typeid) VALUES ('K1', " +
                               QByteArray::number(big) + "); DELETE FROM goods WHERE typeid=" +
                               QByteArray::number(big) + "; DELETE FROM type WHERE id=" + QByteArray::number(big) +
                               "; COMMIT;";
        EXPECT_EQ(sqlite3_exec(other, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close_v2(other);
    };
    const ExcelImportResult r =
        Import(ExcelWorkbookKind::Full, Book({{{"k1", "d1", "小类A", "大类A"}, {"k2", "d2", "小类A", "大类A"}}}));
    g_importNamesRead = nullptr;
    ASSERT_TRUE(committed);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.counts.knowledge, 1);
    EXPECT_EQ(Dump(DbKind::Shared, "select k.name, g.name, t.name, g.typeid = t.id from knowledge k "
                                   "left join goods g on g.id = k.goodsid left join type t on t.id = k.typeid "
                                   "order by k.id"),
              (QStringList{"K1|||", "k2|小类A|大类A|1"}));
}

// The import takes no write lock while it reads the workbook, however many new rows it sets
// aside: a teammate's commit, waiting up to its 1 s for the file (the import's short reads of the
// names may be under way), gets through as each worksheet after the first begins, past a first one
// of 210,000 new rows. The rows are then stored, in order.
TEST_F(ExcelImportTest, ManyNewRowsAreSetAsideWithoutTheWriteLockUntilTheWorkbookIsRead)
{
    constexpr int kRows = 210000;
    WorkbookTexts book = ValidFullBook();
    book.sheets[0].rows.removeLast();
    for (int row = 0; row < kRows; ++row)
        book.sheets[0].rows << QStringList{QStringLiteral("k%1").arg(row), "d", QStringLiteral("s%1").arg(row % 3), "big"};
    QStringList refused;
    int tries = 0;
    progress.status = [&](const QString& sheet) {
        if (sheet == QStringLiteral("知识库"))
            return;
        ++tries;
        sqlite3* teammate = nullptr;
        sqlite3_open_v2(QFile::encodeName(SharedDbPath()).constData(), &teammate, SQLITE_OPEN_READWRITE, nullptr);
        SetBusyWait(teammate, 1000);
        if (sqlite3_exec(teammate, "UPDATE item SET name=name WHERE id=1", nullptr, nullptr, nullptr) != SQLITE_OK)
            refused << sheet;
        sqlite3_close_v2(teammate);
    };
    const ExcelImportResult r = Import(ExcelWorkbookKind::Full, book);
    progress.status = nullptr;
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(tries, 5);
    EXPECT_EQ(refused, QStringList{});
    EXPECT_EQ(r.counts, (ExcelImportCounts{kRows, 1, 1, 1, 1, 1}));
    // In the order they came, each in its small category under the one big category.
    EXPECT_EQ(CountShared("select count(0) from knowledge k join goods g on g.id = k.goodsid join type t on "
                          "t.id = k.typeid and t.id = g.typeid, (select min(id) as first from knowledge) "
                          "where t.name = 'big' and k.name = 'k' || (k.id - first) and g.name = 's' || ((k.id - first) % 3)"),
              kRows);
}

// SQLite writes the import's files as the rows go in (each page's old content to the journal,
// and a full cache out to the file): every change to either file before the commit is made off
// the window's thread, so that no write of a large import holds the window.
TEST_F(ExcelImportTest, NoWriteOfTheRowsIsMadeOnTheWindowsThread)
{
    static std::atomic<int> here{0};
    static std::atomic<int> aside{0};
    static std::atomic<bool> committing{false};
    here = 0;
    aside = 0;
    committing = false;
    qvtest::InstallFileSteps([] {
        if (committing)
            return;
        ++(QThread::currentThread() == qApp->thread() ? here : aside);
    });
    struct Removed {
        ~Removed() { qvtest::RemoveFileSteps(); }
    } removed;
    progress.saving = [] { committing = true; };
    // Enough text to fill SQLite's cache, both files written.
    WorkbookTexts book = ValidFullBook();
    const QString text(900, QChar(u'文'));
    for (int row = 0; row < 4000; ++row)
        book.sheets[0].rows << QStringList{QStringLiteral("k%1").arg(row), text, "small", "big"};
    const ExcelImportResult r = Import(ExcelWorkbookKind::Full, book);
    progress.saving = nullptr;
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.counts.knowledge, 4001);
    EXPECT_GT(aside.load(), 0);
    EXPECT_EQ(here.load(), 0);
}

// The material of both databases as the workbook carries it, in a stable order.
QStringList Material()
{
    QStringList all;
    auto add = [&](DbKind db, const char* sql) {
        for (const QSqlRecord& r : QueryRows(db, sql)) {
            QStringList cells;
            for (int i = 0; i < r.count(); ++i)
                cells << r.value(i).toString();
            all << cells.join('|');
        }
    };
    add(DbKind::Shared, "select name, description, goodsname, TypeName from v_knowledge order by name");
    add(DbKind::Shared, "select name, description, url, flag, itemid from type where itemid in (3, 4) order by name");
    add(DbKind::Shared, "select name, TypeName from v_simple order by name");
    add(DbKind::Personal, "select name, path, tooldesc, type, TypeName from v_tools order by name");
    add(DbKind::Personal, "select name, description, TypeName from v_personal order by name");
    return all;
}

TEST_F(ExcelImportTest, ARoundTripThroughTheExportGivesTheSameMaterialAndASecondImportAddsNothing)
{
    const qint64 big = InsertRowShared("type", {{"name", "大类"}, {"itemid", 2}});
    const qint64 small = InsertRowShared("goods", {{"name", "小类"}, {"typeid", big}});
    const qint64 other = InsertRowShared("type", {{"name", "另一类"}, {"itemid", 2}});
    const qint64 otherSmall = InsertRowShared("goods", {{"name", "小类"}, {"typeid", other}});
    InsertRowShared("knowledge", {{"name", "你好"}, {"description", "=1+1"}, {"typeid", big}, {"goodsid", small}});
    InsertRowShared("knowledge", {{"name", "007"}, {"description", "007"}, {"typeid", other}, {"goodsid", otherSmall}});
    InsertRowShared("knowledge", {{"name", "O'Neil"}, {"description", "a\nb"}, {"typeid", big}, {"goodsid", small}});
    InsertRowShared("type", {{"name", "事务"}, {"description", "说明"}, {"url", "0123"}, {"flag", 1}, {"itemid", 3}});
    InsertRowShared("type", {{"name", "无网址"}, {"description", "说明"}, {"flag", 0}, {"itemid", 3}});
    InsertRowShared("type", {{"name", "快递"}, {"url", "http://kd"}, {"flag", 1}, {"itemid", 4}});
    const qint64 st = InsertRowShared("simpletype", {{"name", "问候"}});
    InsertRowShared("simple", {{"name", "您好"}, {"typeid", st}});
    const qint64 tt = InsertRowPersonal("toolstype", {{"name", "工具类"}});
    InsertRowPersonal("tools", {{"name", "计算器"}, {"path", "/usr/bin/calc"}, {"tooldesc", "算"}, {"typeid", tt}});
    const qint64 pt = InsertRowPersonal("personaltype", {{"name", "私类"}});
    InsertRowPersonal("personal", {{"name", "私人"}, {"description", "内容"}, {"typeid", pt}});
    const QStringList before = Material();

    QTemporaryDir out;
    const QString path = out.filePath("round.xlsx");
    ASSERT_TRUE(ExportExcelWorkbook(ExcelWorkbookKind::Full, path, qvtest::DbOrder(), progress).ok());
    const WorkbookReadResult read = ReadWorkbookTexts(path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    ASSERT_EQ(ValidateImportWorkbook(read.book), "");

    qvtest::TempProgramFolder empty;
    EnsureDatabases();
    const ExcelImportResult first = Import(ExcelWorkbookKind::Full, read.book);
    ASSERT_TRUE(first.ok()) << first.error.toStdString();
    EXPECT_EQ(first.counts, (ExcelImportCounts{3, 2, 1, 1, 1, 1}));
    EXPECT_EQ(Material(), before);

    const ExcelImportResult second = Import(ExcelWorkbookKind::Full, read.book);
    ASSERT_TRUE(second.ok()) << second.error.toStdString();
    EXPECT_TRUE(second.complete);
    EXPECT_EQ(second.counts, ExcelImportCounts{});
    EXPECT_EQ(Material(), before);
}

// ---- the menu command --------------------------------------------------------------------------

// A worksheet part whose cells are inline strings.
QByteArray SheetXmlOf(const QList<QStringList>& rows)
{
    QString xml;
    for (int r = 0; r < rows.size(); ++r) {
        xml += QStringLiteral("<row r=\"%1\">").arg(r + 1);
        for (int c = 0; c < rows[r].size(); ++c)
            xml += QStringLiteral("<c r=\"%1%2\" t=\"inlineStr\"><is><t>%3</t></is></c>")
                       .arg(QChar('A' + c))
                       .arg(r + 1)
                       .arg(rows[r][c].toHtmlEscaped());
        xml += QStringLiteral("</row>");
    }
    return qvtest::SheetXml(xml);
}

class ExcelImportCommandTest : public ExcelImportTest {
protected:
    void SetUp() override
    {
        ExcelImportTest::SetUp();
        ts.dataHost.main = &main.window;
        g_ExcelVersion = QStringLiteral("1.1.5");
        g_UserGrade = 1;
        g_UserName = QStringLiteral("alice");
    }
    // Writes a workbook with a worksheet per entry (header row first) into the folder.
    QString Workbook(const QString& name, const QList<QList<QStringList>>& sheets)
    {
        QList<QByteArray> parts;
        for (const QList<QStringList>& rows : sheets)
            parts << SheetXmlOf(QList<QStringList>{{"header"}} + rows);
        const QString path = files.filePath(name);
        EXPECT_TRUE(qvtest::WriteFileBytes(path, qvtest::ZipBytes(qvtest::MinimalWorkbook(parts))));
        return path;
    }
    bool Run(const QString& item) { return RunExcelImportItem(item, ts.services, full, privateChooser); }
    void ExpectAtRest()
    {
        EXPECT_EQ(status->text(), QStringLiteral("就绪"));
        EXPECT_TRUE(bar->isHidden());
        EXPECT_EQ(bar->value(), 0);
    }

    qvtest::TestServices ts;
    StandInMainWindow main;
    QProgressBar* bar = main.bar;
    QLabel* status = main.status;
    QTemporaryDir files;
    FileChooser full, privateChooser;
};

TEST_F(ExcelImportCommandTest, TheChosenWorkbookIsCheckedThenImportedAndLeftAsItWas)
{
    QList<QList<QStringList>> sheets;
    for (const QStringList& row : kValidRows)
        sheets << QList<QStringList>{row};
    const QString path = Workbook("book.xlsx", sheets);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    file.close();
    const QDateTime modified = QFileInfo(path).lastModified();

    ts.filePicker.chosen = path;
    EXPECT_TRUE(Run("mnuAboutImport"));
    EXPECT_EQ(ts.filePicker.titles, QStringList{"选择Excel文件"});
    EXPECT_EQ(full.FileName(), path);
    EXPECT_EQ(
        ts.messages.messages,
        QStringList{"成功导入知识库：1条,\r\n公司事务：1条,快递：1条,\r\n简洁：1条,工具：1条,\r\n私人知识库：1条!"});
    ExpectAtRest();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), original);
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);

    // The other item of the same command: everything is stored already.
    ts.messages.messages.clear();
    EXPECT_TRUE(Run("mnuManageImport"));
    EXPECT_EQ(
        ts.messages.messages,
        QStringList{"成功导入知识库：0条,\r\n公司事务：0条,快递：0条,\r\n简洁：0条,工具：0条,\r\n私人知识库：0条!"});
}

// The program's own export of a sheet past 200,000 rows comes back whole through the reading
// program into an empty folder.
TEST_F(ExcelImportCommandTest, TheProgramsOwnExportOfMoreThanTwoHundredThousandRowsImportsEveryRow)
{
    constexpr int kRows = 200001;
    {
        DbSession db(DbKind::Shared);
        db.beginTransaction();
        const qint64 greeting = db.insertRow("simpletype", {{"name", "问候"}});
        const qint64 thanks = db.insertRow("simpletype", {{"name", "感谢"}});
        for (int i = 0; i < kRows; ++i)
            db.insertRow("simple", {{"name", QStringLiteral("短语%1").arg(i)}, {"typeid", i % 3 ? greeting : thanks}});
        db.commit();
    }
    const QString sql = QStringLiteral("select s.name, t.name from simple s join simpletype t on t.id=s.typeid order by s.name");
    const QStringList before = Dump(DbKind::Shared, sql);
    const QString path = files.filePath("export.xlsx");
    ASSERT_TRUE(ExportExcelWorkbook(ExcelWorkbookKind::Full, path, qvtest::DbOrder(), progress).ok());

    qvtest::TempProgramFolder empty;
    EnsureDatabases();
    ts.filePicker.chosen = path;
    EXPECT_TRUE(Run("mnuManageImport"));
    EXPECT_EQ(ts.messages.messages,
              QStringList{"成功导入知识库：0条,\r\n公司事务：0条,快递：0条,\r\n简洁：200001条,工具：0条,\r\n私人知识库：0条!"});
    EXPECT_EQ(Dump(DbKind::Shared, sql), before);
}

TEST_F(ExcelImportCommandTest, RefusalsAndFaultsStoreNothingAndLeaveTheStatusAtRest)
{
    const QString faulty = Workbook("faulty.xlsx", {{{"", "d", "s", "b"}, {"t", "d", "s", "b"}}});
    const QString garbage = files.filePath("garbage.xlsx");
    ASSERT_TRUE(qvtest::WriteFileBytes(garbage, "not a workbook"));
    struct Case {
        const char* what;
        int grade;
        QString version;
        QString item;
        QString chosen;
        int picks;        // file dialogs opened
        QString message;  // "" for none; a text ending in "…" is a prefix
    };
    const QList<Case> cases{
        {"grade 0: the full import is refused", 0, "1", "mnuAboutImport", faulty, 0, ""},
        {"grade 0: from the manage menu as well", 0, "1", "mnuManageImport", faulty, 0, ""},
        {"no workbook reader", 1, "error", "mnuAboutImport", faulty, 0, "创建Excel对像错误，\r\n请检查Excel是否安装！"},
        {"cancelled", 1, "1", "mnuAboutImport", "", 1, ""},
        {"the old binary format, by its real suffix", 1, "1", "mnuAboutImport", files.filePath("a.xlsx.d/book.XLS"), 1,
         OldWorkbookFormatText()},
        {"a fault", 1, "1", "mnuAboutImport", faulty, 1, "知识库第2行,标题不能为空!"},
        {"not a workbook", 1, "1", "mnuAboutImport", garbage, 1, "错误号为：…"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_UserGrade = c.grade;
        g_ExcelVersion = c.version;
        ts.filePicker.chosen = c.chosen;
        ts.filePicker.titles.clear();
        ts.messages.messages.clear();
        EXPECT_TRUE(Run(c.item));
        EXPECT_EQ(ts.filePicker.titles.size(), c.picks);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join("/").toStdString();
        } else {
            ASSERT_EQ(ts.messages.messages.size(), 1);
            if (c.message.endsWith(QChar(0x2026)))
                EXPECT_TRUE(ts.messages.messages[0].startsWith(c.message.chopped(1)))
                    << ts.messages.messages[0].toStdString();
            else
                EXPECT_EQ(ts.messages.messages[0], c.message);
        }
        ExpectAtRest();
        EXPECT_EQ(CountShared("select count(0) from knowledge"), 0);
    }
    EXPECT_FALSE(Run("mnuManageExport"));
}

// The report is shown while the command still runs (status "文件检查中..."): an import asked for
// from inside it (the box's own event loop) does not start.
TEST_F(ExcelImportCommandTest, NoSecondImportStartsWhileOneRuns)
{
    ts.filePicker.chosen = Workbook("faulty.xlsx", {{{"", "d", "s", "b"}}});
    QStringList statusAtMessage;
    QList<bool> nestedRan;
    SetMessageHandlers(MessageHandlers{[&](const QString&, const QString&) {
                                           statusAtMessage << status->text();
                                           const int picks = ts.filePicker.titles.size();
                                           EXPECT_TRUE(Run("mnuAboutImportPer"));
                                           nestedRan << (ts.filePicker.titles.size() != picks);
                                       },
                                       [](const QString&) { return QStringLiteral("no"); }});
    EXPECT_TRUE(Run("mnuAboutImport"));
    EXPECT_EQ(statusAtMessage, QStringList{"文件检查中..."});
    EXPECT_EQ(nestedRan, QList<bool>{false});
    ExpectAtRest();
}

TEST_F(ExcelImportCommandTest, ThePrivateImportStaysOpenToGradeZeroThroughTheMenuForm)
{
    g_UserGrade = 0;
    ts.filePicker.chosen = Workbook("mine.xlsx", {{kValidRows[4]}, {kValidRows[5]}});
    RecordingMenuHost host;
    frmSkinMenu form(ts.services, &host);
    EXPECT_TRUE(form.RunItem("mnuAboutImportPer"));
    EXPECT_EQ(form.CDialogImportPer.FileName(), ts.filePicker.chosen);
    EXPECT_TRUE(form.CDialogImport.FileName().isEmpty());
    EXPECT_EQ(ts.messages.messages, QStringList{"成功导入工具：1条,\r\n私人知识库：1条!"});
    EXPECT_EQ(CountPersonal("select count(0) from personal where username='alice'"), 1);
    ExpectAtRest();
}

// A workbook as python3-openpyxl writes it (absolute relationship targets): numbers, truth values
// and dates arrive as their texts, every row with all its cells.
TEST_F(ExcelImportCommandTest, AWorkbookWrittenByOpenpyxlImportsNumbersAndTruthValuesAsText)
{
    ts.filePicker.chosen = qEnvironmentVariable("QV_SOURCE_DIR") + "/tests/maintenance/data/openpyxl_full.xlsx";
    EXPECT_TRUE(Run("mnuManageImport"));
    EXPECT_EQ(ts.messages.messages,
              QStringList{"成功导入知识库：2条,\r\n公司事务：1条,快递：1条,\r\n简洁：1条,工具：1条,\r\n私人知识库：1条!"});
    EXPECT_EQ(Dump(DbKind::Shared, "select k.name, k.description, g.name, t.name from knowledge k "
                                   "join goods g on g.id = k.goodsid join type t on t.id = k.typeid order by k.id"),
              (QStringList{"7|数字标题|3.5|TRUE", "日期|45293|小|大"}));
    EXPECT_EQ(Dump(DbKind::Personal, "select t.name, t.path, t.tooldesc, c.name from tools t join toolstype c on c.id = t.typeid"),
              QStringList{"计算|/bin/bc|2024|工具类"});
    EXPECT_EQ(Dump(DbKind::Personal, "select name, description from personal"), QStringList{"私人|FALSE"});
    ExpectAtRest();
}

// A FIFO named like a workbook is refused at once by both imports, with a message.
TEST_F(ExcelImportCommandTest, AFifoChosenAsTheWorkbookIsRefusedWithoutBlocking)
{
    const QString fifo = files.filePath("pipe.xlsx");
    ASSERT_TRUE(qvtest::MakeFifo(fifo));
    for (const char* item : {"mnuManageImport", "mnuAboutImportPer"}) {
        SCOPED_TRACE(item);
        ts.messages.messages.clear();
        ts.filePicker.chosen = fifo;
        qvtest::FifoWatchdog watchdog(fifo);
        EXPECT_TRUE(Run(item));
        watchdog.Done();
        EXPECT_FALSE(watchdog.hadToUnblock());
        ASSERT_EQ(ts.messages.messages.size(), 1);
        EXPECT_TRUE(ts.messages.messages[0].startsWith(QStringLiteral("错误号为："))) << ts.messages.messages[0].toStdString();
        ExpectAtRest();
    }
}

// The check shows how much of the file has been read; the import pass, reading the file again,
// refuses a row that no longer passes the check (the file changed since) and stores nothing.
TEST_F(ExcelImportCommandTest, TheCheckShowsItsProgressAndTheImportRefusesAFileChangedSince)
{
    QList<QList<QStringList>> sheets;
    for (const QStringList& row : kValidRows)
        sheets << QList<QStringList>{row, row};
    const QString path = Workbook("book.xlsx", sheets);
    RecordingProgress shown;
    ImportCheck check(ExcelWorkbookKind::Full, &shown);
    ASSERT_TRUE(ReadWorkbookRows(path, ImportReadOptions(ExcelWorkbookKind::Full), check).ok());
    EXPECT_EQ(check.Faults(), "");
    EXPECT_EQ(check.LastRows(), (QList<int>{3, 3, 3, 3, 3, 3}));
    ASSERT_FALSE(shown.values.last().isEmpty());
    EXPECT_EQ(shown.values.last().last(), 100);

    sheets[0][1][0] = "";  // the second knowledge row loses its title
    Workbook("book.xlsx", sheets);
    const ExcelImportResult r = ImportWorkbookFile(ExcelWorkbookKind::Full, path, check.LastRows(), {pinyin, "alice"}, progress);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error.contains(QStringLiteral("知识库第3行,标题不能为空!"))) << r.error.toStdString();
    EXPECT_EQ(CountShared("select count(0) from knowledge"), 0);
}

// The records of the full workbook of kValidRows (a header row and one row per worksheet), as the
// reader sends them; `stallAt` ends them at that worksheet's second row, with no verdict.
void ValidBookRecords(PipeRowWriter& w, int stallAt = -1)
{
    w.Book(int(kValidRows.size()));
    for (int i = 0; i < kValidRows.size(); ++i) {
        w.SheetStart(i, QStringLiteral("Sheet%1").arg(i + 1));
        w.Row(1, {"header"});
        w.Row(2, kValidRows[i]);
        if (i == stallAt)
            return;
        w.SheetEnd(2);
    }
    w.Finish({});
}

// 取消 in the progress window, clicked while the check pass reads or while the import pass has
// stored the shared worksheets and begun the private ones, ends the reader at once; no message
// follows, neither database keeps a row and the main window is at rest. Once the import commits
// (the shared file's commit held by another connection reading it), the window says that it
// saves: 取消, Esc and the close change nothing, the window stays modal until both commits have
// ended, and the message then counts the rows, which are stored.
TEST_F(ExcelImportCommandTest, CancelInTheProgressWindowEndsTheReaderAndLeavesBothDatabasesAsTheyWere)
{
    struct Case {
        const char* what;
        int checkStall;   // the check pass's reader stalls at this worksheet (-1: it reads to the end)
        int importStall;  // the import pass's reader stalls at this worksheet
        QString work;     // what the progress window shows when 取消 is clicked
        qint64 rows;      // and the rows read by then
        bool saving;      // the import commits then, and is no longer undone
    };
    const QList<Case> cases{
        {"in the check pass", 1, -1, "文件检查中...", 4, false},
        {"in the import pass, the private worksheets begun", -1, 4, "工具", 10, false},
        {"while the import commits", -1, -1, frmImportProgress::SavingText(), 12, true},
    };
    SetDbBusyTimeouts({CurrentDbBusyTimeouts().atStartMs, qvtest::kWaitMs});
    const QString path = Workbook("book.xlsx", {{kValidRows[0]}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir run;
        const QString check = run.filePath("check.records");
        const QString import = run.filePath("import.records");
        ASSERT_TRUE(qvtest::WriteReaderRecords(check, [&](PipeRowWriter& w) { ValidBookRecords(w, c.checkStall); }));
        ASSERT_TRUE(qvtest::WriteReaderRecords(import, [&](PipeRowWriter& w) { ValidBookRecords(w, c.importStall); }));
        const QString checked = run.filePath("checked");
        const QString pid = run.filePath("pid");
        // The first start is the check pass, the second the import pass; each stalls after its
        // records until it is ended.
        WorkbookReaderProcess reader;
        auto tail = [](int stall) { return QByteArray(stall >= 0 ? "exec sleep 600" : "exit 0"); };
        reader.program = qvtest::WriteReaderScript(
            run.filePath("reader"), "echo $$ > " + qvtest::ShellPath(pid) + "\nif [ -e " + qvtest::ShellPath(checked) +
                                        " ]; then cat " + qvtest::ShellPath(import) + "; " + tail(c.importStall) +
                                        "; fi\ntouch " + qvtest::ShellPath(checked) + "\ncat " +
                                        qvtest::ShellPath(check) + "\n" + tail(c.checkStall));
        ts.filePicker.chosen = path;
        ts.messages.messages.clear();
        std::optional<qvtest::ReadingConnection> reading;
        if (c.saving) {
            reading.emplace();
            ASSERT_TRUE(reading->reading);
        }

        // Clicks 取消 from inside the import's event loop once the window shows what is awaited;
        // while it saves, also presses Esc and closes the window, and at the next turn checks that
        // the window is still there and modal, then lets the commit end.
        QString sawWork, sawRows;
        bool clicked = false, stayed = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->objectName() != "frmImportProgress" || !top->isVisible() || stayed)
                    continue;
                EXPECT_TRUE(top->isModal());
                sawWork = top->findChild<QLabel*>("lblWork")->text();
                sawRows = top->findChild<QLabel*>("lblRows")->text();
                if (clicked) {
                    EXPECT_EQ(QApplication::activeModalWidget(), top);
                    EXPECT_EQ(sawWork, c.work);
                    stayed = true;
                    EXPECT_TRUE(reading->LetGo());
                    continue;
                }
                if (sawWork != c.work || sawRows != frmImportProgress::RowsText(c.rows))
                    continue;
                auto* cancel = top->findChild<XPCmdButton*>("btnCancel");
                ASSERT_NE(cancel, nullptr);
                EXPECT_EQ(cancel->Caption(), QStringLiteral("取消"));
                const QPointF at = QRectF(cancel->rect()).center();
                QMouseEvent press(QEvent::MouseButtonPress, at, cancel->mapToGlobal(at), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                QMouseEvent release(QEvent::MouseButtonRelease, at, cancel->mapToGlobal(at), Qt::LeftButton,
                                    Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(cancel, &press);
                QCoreApplication::sendEvent(cancel, &release);
                clicked = true;
                if (!c.saving) {
                    stayed = true;
                    continue;
                }
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(top->focusWidget() ? top->focusWidget() : top, &escape);
                top->close();
            }
        });
        look.start(1);
        EXPECT_TRUE(RunExcelImportItem("mnuAboutImport", ts.services, full, privateChooser, reader));
        look.stop();
        EXPECT_TRUE(clicked && stayed) << "the progress window showed " << sawWork.toStdString() << " / "
                                       << sawRows.toStdString();
        EXPECT_TRUE(qvtest::ProcessGone(qvtest::ReaderPid(pid))) << "the reader still runs";
        const int stored = c.saving ? 1 : 0;
        EXPECT_EQ(ts.messages.messages,
                  c.saving ? QStringList{ImportCountMessage(ExcelWorkbookKind::Full, {1, 1, 1, 1, 1, 1})} : QStringList{});
        reading.reset();
        EXPECT_EQ(CountShared("select count(0) from knowledge"), stored);
        EXPECT_EQ(CountShared("select count(0) from simple"), stored);
        EXPECT_EQ(CountPersonal("select count(0) from tools"), stored);
        EXPECT_FALSE(IsDatabaseOpen(DbKind::Shared));
        EXPECT_FALSE(IsDatabaseOpen(DbKind::Personal));
        EXPECT_FALSE(ts.run.subWindowOpen);
        ExpectAtRest();
        for (QWidget* top : QApplication::topLevelWidgets())
            EXPECT_FALSE(top->objectName() == "frmImportProgress" && top->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

}  // namespace
