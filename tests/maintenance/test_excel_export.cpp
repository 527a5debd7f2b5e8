// The Excel export on a fixture database pair, read back part by part: worksheets, rows in the
// Sort order, every cell a string, bold header, widths and "@" only where the layout says, the
// temporary file gone on every path, over-long texts cut and named; and the menu command's file
// choice, opening and resting status.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>
#include <cerrno>
#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>

#include "app/file_error_text.h"
#include "app/globals.h"
#include "data/database.h"
#include "db_settings.h"
#include "file_size_limit.h"
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include "maintenance/excel_export.h"
#include "maintenance/excel_progress.h"
#include "maintenance/excel_read.h"
#include "maintenance/frm_import_progress.h"
#include "orphan_rows.h"
#include "lock_until_loop_turns.h"
#include "qstring_print.h"
#include "test_services.h"
#include "test_support.h"
#include "test_wait.h"
#include "xlsx_fixture.h"
#include "stand_in_main_window.h"

namespace {

struct RecordingProgress : ExcelProgress {
    void SetStatus(const QString& text) override { statuses << text; }
    void ShowProgress(int percent) override
    {
        shown = true;
        values << percent;
    }
    void HideProgress() override { shown = false; }
    QStringList statuses;
    QList<int> values;
    bool shown = false;
};

// The style facts of one cell, read back from the workbook's parts.
struct CellStyle {
    bool bold = false;
    bool textFormat = false;  // number format "@"
    bool left = false;
};

// The parts of a written workbook: styles by cell and the column widths of each sheet.
struct WrittenWorkbook {
    explicit WrittenWorkbook(const QString& path)
    {
        auto part = [&](const QString& name) { return qvtest::ZipPartBytes(path, name); };
        QList<bool> boldFonts;
        QList<int> textFormats{49};  // the built-in "@", and any custom format whose code is "@"
        QXmlStreamReader styles(part("xl/styles.xml"));
        QString section;
        while (!styles.atEnd()) {
            styles.readNext();
            if (!styles.isStartElement())
                continue;
            const QString name = styles.name().toString();
            if (name == "fonts" || name == "cellXfs" || name == "cellStyleXfs")
                section = name;
            else if (name == "numFmt" && styles.attributes().value("formatCode") == QLatin1String("@"))
                textFormats << styles.attributes().value("numFmtId").toInt();
            else if (name == "font" && section == "fonts")
                boldFonts << false;
            else if (name == "b" && section == "fonts")
                boldFonts.last() = true;
            else if (name == "xf" && section == "cellXfs") {
                CellStyle st;
                st.bold = boldFonts.value(styles.attributes().value("fontId").toInt());
                st.textFormat = textFormats.contains(styles.attributes().value("numFmtId").toInt());
                xfs << st;
            } else if (name == "alignment" && section == "cellXfs")
                xfs.last().left = styles.attributes().value("horizontal") == QLatin1String("left");
        }
        for (int sheet = 1;; ++sheet) {
            const QByteArray bytes = part(QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet));
            if (bytes.isEmpty())
                break;
            QHash<QString, int> styleOf;
            QList<double> widths;
            QXmlStreamReader xml(bytes);
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == QLatin1String("c"))
                    styleOf.insert(xml.attributes().value("r").toString(), xml.attributes().value("s").toInt());
                if (xml.isStartElement() && xml.name() == QLatin1String("col"))
                    widths << xml.attributes().value("width").toDouble();
            }
            cells << styleOf;
            columnWidths << widths;
        }
    }
    CellStyle Style(int sheet, const QString& ref) const { return xfs.value(cells[sheet].value(ref)); }
    QList<CellStyle> xfs;
    QList<QHash<QString, int>> cells;
    QList<QList<double>> columnWidths;
};

class ExcelExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::DbConfig().SetText(SettingKey::Sort, QStringLiteral("2"));
        EnsureDatabases();
        const qint64 big = InsertRowShared("type", {{"name", "大类A"}, {"itemid", 2}});
        const qint64 small = InsertRowShared("goods", {{"name", "小类A"}, {"typeid", big}});
        InsertRowShared("knowledge", {{"name", "  first  "}, {"description", "=1+1"}, {"typeid", big}, {"goodsid", small}});
        InsertRowShared("knowledge", {{"name", "007"}, {"description", "007"}, {"typeid", big}, {"goodsid", small}});
        qvtest::InsertOrphanRow(DbKind::Shared, "knowledge",
                                {{"name", "orphan"}, {"description", "d"}, {"typeid", 999}, {"goodsid", 999}});
        InsertRowShared("type", {{"name", "affair"}, {"description", "about"}, {"url", "0123"}, {"itemid", 3}});
        const qint64 ptype = InsertRowPersonal("personaltype", {{"name", "私类"}});
        InsertRowPersonal("personal", {{"name", "mine"}, {"description", QString(kExcelCellMaxChars + 5, QChar('x'))}, {"typeid", ptype}});
    }
    QString Export(ExcelWorkbookKind kind, RecordingProgress& progress, ExcelExportResult* out = nullptr)
    {
        const QString path = out_dir.filePath(kind == ExcelWorkbookKind::Full ? "full.xlsx" : "private.xlsx");
        const ExcelExportResult r = ExportExcelWorkbook(kind, path, qvtest::DbOrder(), progress);
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        if (out)
            *out = r;
        return path;
    }
    QStringList FilesInOutDir() const { return QDir(out_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    qvtest::TempProgramFolder folder;
    QTemporaryDir out_dir;
};

TEST_F(ExcelExportTest, FullWorkbookHoldsEverySheetAsTextInTheSortOrder)
{
    RecordingProgress progress;
    ExcelExportResult result;
    const QString path = Export(ExcelWorkbookKind::Full, progress, &result);
    EXPECT_EQ(FilesInOutDir(), QStringList{"full.xlsx"});  // no temporary file left
    EXPECT_EQ(progress.statuses, (QStringList{"知识库", "公司事务", "快递", "简洁", "工具", "私人知识库"}));
    EXPECT_FALSE(progress.shown);

    const WorkbookReadResult r = ReadWorkbookTexts(path);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    ASSERT_EQ(r.book.sheets.size(), 6);
    const SheetTexts& knowledge = r.book.sheets[0];
    EXPECT_EQ(knowledge.rows, (QList<QStringList>{{"标题", "内容", "小类", "大类"},
                                                  {"orphan", "d"},  // Sort "2": newest first; no category: empty
                                                  {"007", "007", "小类A", "大类A"},
                                                  {"first", "=1+1", "小类A", "大类A"}}));
    EXPECT_EQ(r.book.sheets[1].rows, (QList<QStringList>{{"标题", "内容", "网址"}, {"affair", "about", "0123"}}));
    for (int header : {2, 3, 4})
        EXPECT_EQ(r.book.sheets[header].RowCount(), 1) << header;
    EXPECT_EQ(r.book.sheets[5].Cell(2, 2).size(), kExcelCellMaxChars);
    ASSERT_EQ(result.cut.size(), 1);
    EXPECT_EQ(result.cut[0].sheet, "私人知识库");
    EXPECT_EQ(result.cut[0].row, 2);
    EXPECT_EQ(result.cut[0].column, 2);
    EXPECT_TRUE(CutCellsMessage(result.cut).contains("私人知识库第2行第2列"));
}

// A sheet is read in parts, each a short read of its own, and a part's rows are written once its
// read has ended: another workstation's commit, made as the export shows its progress and waiting
// for no lock, gets through (a sheet read in one statement, or the export in one transaction,
// keeps every commit out until it ends). The rows come in the order of each Sort setting, the
// sort column's ties, integers, reals, texts and blobs as SQLite orders them.
TEST_F(ExcelExportTest, ASheetIsReadInPartsThatLeaveTheFileFreeForOtherCommits)
{
    ExecuteSharedSql("delete from knowledge");
    const QList<QPair<QVariant, QVariant>> keys{{3, 2}, {0, 5}, {2.5, "9"}, {3, 0},   {"a", 2},
                                               {0, 1}, {3.0, 7}, {-1, 2.5}, {"B", 5}, {2, QByteArray("\x01")}};
    {
        DbSession db = OpenSharedDb();
        db.beginTransaction();
        for (int i = 0; i < 2500; ++i) {
            const auto& [usetime, serialnum] = keys[i % keys.size()];
            db.insertRow("knowledge", {{"name", QStringLiteral("条目%1").arg(i)}, {"usetime", usetime}, {"serialnum", serialnum}});
        }
        db.commit();
    }
    struct OtherCommits : RecordingProgress {
        void ShowProgress(int percent) override
        {
            RecordingProgress::ShowProgress(percent);
            if (statuses.last() != QStringLiteral("知识库") || tried)
                return;
            tried = true;
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "export_other_workstation");
            db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
            db.setDatabaseName(SharedDbPath());
            QSqlQuery q(db);
            committed = db.open() && q.exec("BEGIN IMMEDIATE") && q.exec("INSERT INTO simple (name) VALUES ('导出时')") &&
                        q.exec("COMMIT");
            q = QSqlQuery();
            db.close();
        }
        bool tried = false, committed = false;
    };
    for (const char* sort : {"1", "2", "3", "4"}) {
        SCOPED_TRACE(sort);
        qvtest::DbConfig().SetText(SettingKey::Sort, sort);
        QStringList expected{"标题"};
        for (const QSqlRecord& r : QueryRowsShared(AppendOrderBy("select name from v_knowledge", "serialnum", qvtest::DbOrder())))
            expected << r.value(0).toString();
        {
            OtherCommits progress;
            Export(ExcelWorkbookKind::Full, progress);
            EXPECT_TRUE(progress.tried);
            EXPECT_TRUE(progress.committed) << "the export kept another workstation's commit out";
        }
        QSqlDatabase::removeDatabase("export_other_workstation");
        const WorkbookReadResult r = ReadWorkbookTexts(out_dir.filePath("full.xlsx"));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        QStringList titles;
        for (const QStringList& row : r.book.sheets[0].rows)
            titles << row.value(0);
        EXPECT_EQ(titles, expected);
    }
}

// A text under the cell's limit whose letters read as escapes grows past it once they are escaped:
// it is cut after escaping, at no escape's middle, named like any cut text, and reads back as the
// text's start.
TEST_F(ExcelExportTest, ATextLongOnlyByItsEscapesIsCutBetweenEscapes)
{
    // 5 letters, 1,765 runs "_x0041_" each with 9 letters after it, and letters up to 30,000
    // characters, which the escapes make 40,590; the cell's limit falls inside the added escape of
    // a run.
    QString text(5, QChar('a'));
    for (int run = 0; run < 1765; ++run)
        text += QStringLiteral("_x0041_一二三四五六七八九");
    text += QString(30000 - text.size(), QChar('b'));
    ASSERT_EQ(text.count(QStringLiteral("_x0041_")), 1765);
    const qint64 type = InsertRowPersonal("toolstype", {{"name", "工具类"}});
    InsertRowPersonal("tools", {{"name", "long"}, {"path", "p"}, {"tooldesc", text}, {"typeid", type}});

    RecordingProgress progress;
    ExcelExportResult result;
    const QString path = Export(ExcelWorkbookKind::Private, progress, &result);
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(CutCellsMessage(result.cut).contains("工具第2行第3列")) << CutCellsMessage(result.cut).toStdString();
    // The message says the stored form was too long, not that the text was: it had 30,000 characters.
    EXPECT_EQ(CutCellsMessage(result.cut).split("\r\n").first(),
              "以下单元格的内容按Excel的保存形式超过了32767个字符（部分字符保存为转义形式，占用更多字符），已截断：");

    // The cell as stored, escapes undecoded.
    QString stored;
    QXmlStreamReader strings(qvtest::ZipPartBytes(path, "xl/sharedStrings.xml"));
    while (!strings.atEnd()) {
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == QLatin1String("t")) {
            const QString t = strings.readElementText();
            if (t.size() > stored.size())
                stored = t;
        }
    }
    ASSERT_FALSE(strings.hasError()) << strings.errorString().toStdString();
    EXPECT_LE(stored.size(), kExcelCellMaxChars);
    EXPECT_GT(stored.size(), kExcelCellMaxChars - 7);  // no more than the escape that did not fit
    // Its end is no part of an escape: "_", "_x", "_x0" ... "_x005F".
    EXPECT_FALSE(QRegularExpression(QStringLiteral("_(x[0-9A-Fa-f]{0,4})?$")).match(stored).hasMatch())
        << stored.right(12).toStdString();

    const WorkbookReadResult r = ReadWorkbookTexts(path);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const QString read = r.book.sheets[0].Cell(2, 3);
    EXPECT_GT(read.size(), 20000);
    EXPECT_TRUE(text.startsWith(read)) << read.right(12).toStdString();
}

TEST_F(ExcelExportTest, HeaderBoldDataLeftTextFormatAndWidthsOnlyWhereTheLayoutSays)
{
    RecordingProgress progress;
    const QString path = Export(ExcelWorkbookKind::Full, progress);
    const WrittenWorkbook book(path);
    ASSERT_EQ(book.cells.size(), 6);
    const QList<ExcelSheetLayout>& layout = ExcelWorkbookLayout(ExcelWorkbookKind::Full);
    for (int sheet : {0, 1}) {  // sheets with rows
        for (int c = 0; c < layout[sheet].columns.size(); ++c) {
            SCOPED_TRACE(QStringLiteral("%1 column %2").arg(layout[sheet].name).arg(c + 1).toStdString());
            const QString column(QChar('A' + c));
            const CellStyle header = book.Style(sheet, column + "1");
            EXPECT_TRUE(header.bold);
            EXPECT_FALSE(header.left);
            EXPECT_FALSE(header.textFormat);
            const CellStyle data = book.Style(sheet, column + "2");
            EXPECT_FALSE(data.bold);
            EXPECT_TRUE(data.left);
            EXPECT_EQ(data.textFormat, layout[sheet].columns[c].textFormat);
        }
    }
    // Widths: set on a sheet with rows (a little over the characters, as the format stores them),
    // Excel's default on a header-only sheet.
    ASSERT_EQ(book.columnWidths[0].size(), 4);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(book.columnWidths[0][c], layout[0].columns[c].width, 1.0) << c;
    for (int headerOnly : {2, 3, 4})
        EXPECT_TRUE(book.columnWidths[headerOnly].isEmpty()) << headerOnly;
}

TEST_F(ExcelExportTest, PrivateWorkbookHoldsTheTwoPrivateSheets)
{
    RecordingProgress progress;
    const WorkbookReadResult r = ReadWorkbookTexts(Export(ExcelWorkbookKind::Private, progress));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    ASSERT_EQ(r.book.sheets.size(), 2);
    EXPECT_EQ(r.book.sheets[0].name, "工具");
    EXPECT_EQ(r.book.sheets[1].name, "私人知识库");
    EXPECT_EQ(r.book.sheets[1].Cell(2, 3), "私类");
}

TEST_F(ExcelExportTest, AFailedExportLeavesNoFileAndTheBarHidden)
{
    RecordingProgress progress;
    ExecuteSql(DbKind::Personal, "drop view v_personal");  // the last sheet's statement fails
    const QString path = out_dir.filePath("full.xlsx");
    const ExcelExportResult r = ExportExcelWorkbook(ExcelWorkbookKind::Full, path, qvtest::DbOrder(), progress);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("错误号为："))) << r.error.toStdString();
    EXPECT_TRUE(FilesInOutDir().isEmpty()) << FilesInOutDir().join(' ').toStdString();
    EXPECT_FALSE(progress.shown);
    EXPECT_FALSE(IsDatabaseOpen(DbKind::Shared));
    EXPECT_FALSE(IsDatabaseOpen(DbKind::Personal));
}

TEST_F(ExcelExportTest, AWorkbookTakesTheLongestNameTheFileSystemStores)
{
    RecordingProgress progress;
    const QString name = QString(82, QChar(0x6C49)) + QStringLiteral("abcd.xlsx");  // 255 bytes
    ASSERT_EQ(QFile::encodeName(name).size(), 255);
    const ExcelExportResult r =
        ExportExcelWorkbook(ExcelWorkbookKind::Full, out_dir.filePath(name), qvtest::DbOrder(), progress);
    EXPECT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(FilesInOutDir(), QStringList{name});
}

using qvtest::FileSizeLimit;

// A file that cannot be made or written is named in Chinese with its path, and nothing is left
// behind.
TEST_F(ExcelExportTest, AFileThatCannotBeWrittenIsReportedInChinese)
{
    ASSERT_TRUE(QDir(out_dir.path()).mkdir("taken.xlsx"));
    struct Case {
        const char* what;
        QString path;
        int error;
        rlim_t sizeLimit;  // 0: none
    };
    const Case cases[] = {
        {"a folder that does not exist", out_dir.filePath("missing/x.xlsx"), ENOENT, 0},
        {"a folder in place of the file", out_dir.filePath("taken.xlsx"), EISDIR, 0},
        {"no room for the whole file", out_dir.filePath("big.xlsx"), EFBIG, 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingProgress progress;
        ExcelExportResult r;
        {
            std::optional<FileSizeLimit> limit;
            if (c.sizeLimit > 0)
                limit.emplace(c.sizeLimit);
            r = ExportExcelWorkbook(ExcelWorkbookKind::Private, c.path, qvtest::DbOrder(), progress);
        }
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("错误号为："))) << r.error.toStdString();
        EXPECT_TRUE(r.error.endsWith(FileErrorText(c.error) + QStringLiteral("：") + c.path)) << r.error.toStdString();
        EXPECT_FALSE(QString(r.error).remove(c.path).contains(QRegularExpression("[A-Za-z]"))) << r.error.toStdString();
        EXPECT_EQ(FilesInOutDir(), QStringList{}) << FilesInOutDir().join(' ').toStdString();
        EXPECT_FALSE(progress.shown);
    }
}

// A workbook is made as every other file of the program: readable and writable for all, less the
// umask.
TEST_F(ExcelExportTest, TheWorkbookFollowsTheUmask)
{
    struct Umask {
        explicit Umask(mode_t mask) : previous(::umask(mask)) {}
        ~Umask() { ::umask(previous); }
        mode_t previous;
    };
    for (const mode_t mask : {mode_t(022), mode_t(027), mode_t(002)}) {
        SCOPED_TRACE(mask);
        const Umask set(mask);
        RecordingProgress progress;
        const QString path = Export(ExcelWorkbookKind::Private, progress);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
        ASSERT_TRUE(QFile::remove(path));
    }
}

// The records shown under a sheet's name are that sheet's: none as its name shows (an empty
// sheet after a full one shows 0, not the rows before it), its own rows as it ends.
TEST_F(ExcelExportTest, TheRecordsShownAreCountedPerSheet)
{
    struct CountingProgress : RecordingProgress {
        ExcelExportControl* control = nullptr;
        QStringList seen;  // "sheet: rows as its name showed / rows as it ended"
        void SetStatus(const QString& text) override
        {
            RecordingProgress::SetStatus(text);
            seen << text + ": " + QString::number(control->rows.load());
        }
        void HideProgress() override
        {
            RecordingProgress::HideProgress();
            if (!seen.isEmpty() && !seen.last().contains(" / "))  // the sheet's end, not the export's
                seen.last() += " / " + QString::number(control->rows.load());
        }
    } progress;
    ExcelExportControl control;
    progress.control = &control;
    const ExcelExportResult r =
        ExportExcelWorkbook(ExcelWorkbookKind::Full, out_dir.filePath("counted.xlsx"), qvtest::DbOrder(), progress,
                            &control);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(progress.seen, (QStringList{"知识库: 0 / 3", "公司事务: 0 / 1", "快递: 0 / 0", "简洁: 0 / 0",
                                          "工具: 0 / 0", "私人知识库: 0 / 1"}));
}

TEST(ExcelProgressTest, PercentIsTheShareRoundedToTwoPlaces)
{
    const QList<std::tuple<int, int, int>> cases = {{1, 3, 33}, {2, 3, 67}, {3, 3, 100}, {0, 0, 100}, {1, 8, 13}, {0, 5, 0}};
    for (const auto& [done, total, percent] : cases)
        EXPECT_EQ(ProgressPercent(done, total), percent) << done << "/" << total;
}

// The menu command: the chosen file is written, opened, and the main window's bar and status
// are at rest afterwards; a cancel writes nothing; without a program to open it a message says
// where the file is.
// While the export runs aside, the window's thread goes on: a timer of this thread fires while the
// export waits for another workstation's lock on the shared file, and lets it go; the workbook
// then holds every row. Run on this thread, the export would wait out the lock and fail.
TEST_F(ExcelExportTest, TheExportRunsAsideWhileTheWindowsThreadTurns)
{
    constexpr int kRows = 3000;
    {
        DbSession s = OpenSharedDb();
        s.beginTransaction();
        for (int i = 0; i < kRows; ++i)
            s.exec("insert into knowledge (name, description) values (?, ?)", {QString("行%1").arg(i), "d"});
        s.commit();
    }
    qvtest::LockUntilLoopTurns lock;
    ASSERT_TRUE(lock.locked());
    RecordingProgress progress;
    ExcelExportControl control;
    qint64 lastShown = 0;
    const QString path = out_dir.filePath("aside.xlsx");
    const ExcelExportResult r = ExportExcelWorkbookAside(ExcelWorkbookKind::Full, path, qvtest::DbOrder(), progress,
                                                         control, [&](qint64 rows) { lastShown = rows; });
    EXPECT_TRUE(lock.released());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(lastShown, 1);  // the last sheet's own rows: the fixture's one private item
    EXPECT_FALSE(progress.shown);
    const WorkbookReadResult read = ReadWorkbookTexts(path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    const SheetTexts& knowledge = read.book.sheets[0];
    EXPECT_EQ(knowledge.RowCount(), 1 + kRows + 3);
    QSet<QString> titles;
    for (int row = 2; row <= knowledge.RowCount(); ++row)
        titles.insert(knowledge.Cell(row, 1));
    for (int i = 0; i < kRows; ++i)
        EXPECT_TRUE(titles.contains(QString("行%1").arg(i))) << i;
}

// 取消 in the export's progress window ends it: no workbook, no temporary file, no message, the
// status and the bar at rest. The export waits on a lock until the window is there and 取消 was
// clicked.
TEST_F(ExcelExportTest, CancelInTheProgressWindowLeavesNoFile)
{
    qvtest::TestServices ts;
    ts.config.SetText(SettingKey::Sort, QStringLiteral("2"));
    StandInMainWindow main;
    ts.dataHost.main = &main.window;
    g_ExcelVersion = QStringLiteral("1.1.5");
    ts.filePicker.chosen = out_dir.filePath("cancelled.xlsx");
    qvtest::LockUntilLoopTurns lock(false);
    ASSERT_TRUE(lock.locked());
    bool clicked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<frmImportProgress*>(w); window && window->isVisible() && !clicked) {
                EXPECT_EQ(window->windowTitle(), "导出到Excel");
                EXPECT_TRUE(ts.run.subWindowOpen) << "the main window stays as it is meanwhile";
                window->reject();  // what 取消 does
                clicked = true;
                lock.Release();
            }
    });
    poll.start(1);
    EXPECT_TRUE(RunExcelExportItem("mnuManageExport", ts.services));
    poll.stop();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(FilesInOutDir().isEmpty()) << FilesInOutDir().join(", ").toStdString();
    EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join(" | ").toStdString();
    EXPECT_TRUE(ts.desktop.log.isEmpty());
    EXPECT_EQ(main.status->text(), QStringLiteral("就绪"));
    EXPECT_TRUE(main.bar->isHidden());
    EXPECT_FALSE(ts.run.subWindowOpen);
}

TEST_F(ExcelExportTest, CommandWritesOpensAndLeavesStatusAtRest)
{
    qvtest::TestServices ts;
    ts.config.SetText(SettingKey::Sort, QStringLiteral("2"));  // the fixture's order; the database layer reads these
    StandInMainWindow main;
    QProgressBar* bar = main.bar;
    QLabel* status = main.status;
    ts.dataHost.main = &main.window;
    g_ExcelVersion = QStringLiteral("1.1.5");

    qvtest::FakeFilePicker& chooser = ts.filePicker;
    EXPECT_TRUE(RunExcelExportItem("mnuAboutExportPer", ts.services));  // cancelled
    ASSERT_EQ(chooser.setups.size(), 1);
    EXPECT_TRUE(chooser.setups[0].save);
    EXPECT_TRUE(chooser.setups[0].fileName.endsWith(".xlsx"));
    EXPECT_EQ(chooser.setups[0].kind, kWorkbookChooserKind);
    EXPECT_TRUE(ts.desktop.log.isEmpty());

    chooser.chosen = out_dir.filePath("mine");  // the suffix is added
    for (bool opens : {true, false}) {
        SCOPED_TRACE(opens);
        ts.desktop.openDocumentResult = opens;
        ts.messages.messages.clear();
        EXPECT_TRUE(RunExcelExportItem("mnuAboutExportPer", ts.services));
        EXPECT_EQ(ts.desktop.log.last(), "OpenDocument " + out_dir.filePath("mine.xlsx"));
        EXPECT_EQ(status->text(), QStringLiteral("就绪"));
        EXPECT_TRUE(bar->isHidden());
        EXPECT_EQ(bar->value(), 0);
        ASSERT_FALSE(ts.messages.messages.isEmpty());
        EXPECT_TRUE(ts.messages.messages[0].contains(QStringLiteral("已截断")));  // the cut description
        EXPECT_EQ(ts.messages.messages.size() == 2 && ts.messages.messages[1].contains(out_dir.filePath("mine.xlsx")), !opens);
    }
    EXPECT_FALSE(RunExcelExportItem("mnuManageImport", ts.services));

    g_ExcelVersion = QStringLiteral("error");
    ts.messages.messages.clear();
    EXPECT_TRUE(RunExcelExportItem("mnuManageExport", ts.services));
    EXPECT_EQ(ts.messages.messages, QStringList{QStringLiteral("创建Excel对像错误，\r\n请检查Excel是否安装！")});
}

}  // namespace
