// The private workbook's round trip: texts that the workbook format has to escape (CR, control
// characters, characters XML cannot carry) or that look like its escapes, exported and imported
// back into empty databases, arrive with the same bytes.
#include <gtest/gtest.h>

#include <QSqlRecord>
#include <QTemporaryDir>

#include "data/database.h"
#include "data/pylib.h"
#include "db_settings.h"
#include "maintenance/excel_export.h"
#include "maintenance/excel_import.h"
#include "maintenance/excel_progress.h"
#include "maintenance/excel_read.h"
#include "qstring_print.h"
#include "test_support.h"
#include "xlsx_fixture.h"

namespace {

// Two snapshots are compared here, one taken before a private workbook is exported and one after
// it is imported. The test fills the tools and personal tables of a first program folder, exports
// them, reads and validates the workbook, then imports it into a second folder's databases.
// Comparison is by position, so both snapshots need the same row order. The progress object does
// nothing and only satisfies the export and import calls.
struct SilentProgress : ExcelProgress {
    void SetStatus(const QString&) override {}
    void ShowProgress(int) override {}
    void HideProgress() override {}
};

// Every text as stored (its UTF-8 bytes in hexadecimal), in a stable order.
QStringList StoredBytes()
{
    QStringList all;
    // Ids are left out, so the import may number rows differently; the type is compared by its
    // name. A NULL and an empty text both give an empty hex field and look alike here.
    for (const QSqlRecord& r : QueryRows(DbKind::Personal, "select hex(name), hex(path), hex(tooldesc), hex(TypeName) "
                                                           "from v_tools order by name")) {
        all << QStringLiteral("tool %1|%2|%3|%4")
                   .arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString());
    }
    // Items follow all the tools, and the index arithmetic in the final loop relies on that.
    for (const QSqlRecord& r :
         QueryRows(DbKind::Personal, "select hex(name), hex(description), hex(TypeName) from v_personal order by name"))
        all << QStringLiteral("item %1|%2|%3").arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString());
    return all;
}

TEST(ExcelRoundTripTest, AwkwardTextsComeBackWithTheSameBytes)
{
    struct Awkward {
        const char* what;
        QString text;
    };
    // In the workbook format _x0041_ stands for the letter A, so these letters stored unescaped
    // would come back as A. Likewise _x005F_x0041_ would come back as _x0041_.
    const QList<Awkward> texts{
        {"CR", QStringLiteral("回车\r结尾")},
        {"CR LF", QStringLiteral("换行\r\n第二行")},
        {"LF", QStringLiteral("一\n二")},
        {"tab", QStringLiteral("a\tb")},
        {"U+0001", QStringLiteral("控制") + QChar(0x01) + QStringLiteral("字符")},
        {"U+001F and DEL", QStringLiteral("x") + QChar(0x1f) + QChar(0x7f) + QStringLiteral("y")},
        {"U+FFFD and U+FFFC", QStringLiteral("a") + QChar(0xfffd) + QChar(0xfffc) + QStringLiteral("b")},
        {"U+FFFE and U+FFFF", QStringLiteral("c") + QChar(0xfffe) + QStringLiteral("d") + QChar(0xffff)},
        {"U+10000", QStringLiteral("e") + QString::fromUcs4(U"\U00010000") + QStringLiteral("f")},
        {"an escape's letters", QStringLiteral("_x0041_")},
        {"the escape of an underscore", QStringLiteral("_x005F_")},
        {"escaped escape's letters", QStringLiteral("_x005F_x0041_")},
        {"lower-case hex letters", QStringLiteral("a_x000d_b")},
        {"near misses", QStringLiteral("_x41_ _X0041_ __x0041__")},
        {"emoji", QString::fromUcs4(U"笑\U0001F600\U0001F44D\U0001F3FD")},
    };

    qvtest::TempProgramFolder folder;
    EnsureDatabases();
    // The type rows come first because each entry stores their ids.
    const qint64 tools = InsertRowPersonal("toolstype", {{"name", "工具类"}});
    const qint64 items = InsertRowPersonal("personaltype", {{"name", "私类"}});
    for (int i = 0; i < texts.size(); ++i) {
        const QString text = texts[i].text;
        // The two-digit prefix keeps names distinct and sorts them in list order: index 3 gives
        // "03 ", and without padding 10 would sort before 2.
        const QString unique = QStringLiteral("%1 ").arg(i, 2, 10, QLatin1Char('0')) + text;
        InsertRowPersonal("tools", {{"name", unique}, {"path", text}, {"tooldesc", text}, {"typeid", tools}});
        InsertRowPersonal("personal", {{"name", unique}, {"description", text}, {"typeid", items}});
    }
    const QStringList before = StoredBytes();
    ASSERT_EQ(before.size(), 2 * texts.size());

    SilentProgress progress;
    QTemporaryDir out;
    const QString path = out.filePath("private.xlsx");
    const ExcelExportResult exported =
        ExportExcelWorkbook(ExcelWorkbookKind::Private, path, qvtest::DbOrder(), progress);
    ASSERT_TRUE(exported.ok()) << exported.error.toStdString();
    const WorkbookReadResult read = ReadWorkbookTexts(path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    ASSERT_EQ(ValidatePrivateImportWorkbook(read.book), "");

    // The first folder stays alive until the test ends, and the workbook lies in its own temporary
    // directory.
    qvtest::TempProgramFolder empty;
    EnsureDatabases();
    clsPYLib pinyin;
    const ExcelImportResult imported =
        ImportWorkbookTexts(ExcelWorkbookKind::Private, read.book, {pinyin, "alice"}, progress);
    ASSERT_TRUE(imported.ok()) << imported.error.toStdString();
    const QStringList after = StoredBytes();
    // A fatal check, since a shorter list would make after[i] run out of range.
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i) {
        // With 15 texts, row 17 is the item for text 2, "LF".
        SCOPED_TRACE(texts[i % texts.size()].what);
        EXPECT_EQ(after[i], before[i]);
    }
}

}  // namespace
