// Reading .xlsx workbooks into cell texts: every kind of cell value, the row numbers and the
// worksheets as the workbook has them, relationships by the package rules, malformed or
// oversized files and texts XML does not allow refused with a message while the program goes on,
// a failing reading program, a reading program ended by its confinement, a FIFO, only the
// worksheets and columns asked for passed on, and the program's events running while a read waits
// for its reader, which a cancel ends.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "maintenance/excel_pipe.h"
#include "maintenance/excel_read.h"
#include "qstring_print.h"
#include "reader_stand_in.h"
#include "test_fifo.h"
#include "xlsx_fixture.h"

using namespace qvtest;

namespace {

// Builds workbooks part by part, zips them into a temporary directory and reads them back through
// ReadWorkbookTexts or ReadWorkbookRows, then compares the texts, or the refusal and its error
// number. Tests of the reading side hand over a crafted workbook and use the real reading program.
// Tests of the program's side keep a plain workbook and put a shell script or a probe in the
// reader's place through WorkbookReaderProcess. GoogleTest makes a new fixture object for each
// test, so files written into the directory are not shared between tests.
class ExcelReadTest : public ::testing::Test {
protected:
    QString Write(const XlsxParts& parts, const QString& name = QStringLiteral("book.xlsx"))
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(WriteFileBytes(path, ZipBytes(parts)));
        return path;
    }
    QTemporaryDir dir;
};

// Builds one <c> element: Cell("B2", "s", "<v>1</v>") gives <c r="B2" t="s"><v>1</v></c>. An empty
// type leaves the t attribute out, which the format reads as a number. The inner text goes in as
// it is, so the caller must write markup characters already escaped, as the &amp; in the
// joined-text formula below.
QString Cell(const QString& ref, const QString& type, const QString& inner)
{
    return QStringLiteral("<c r=\"%1\"%2>%3</c>").arg(ref, type.isEmpty() ? QString() : " t=\"" + type + "\"", inner);
}

TEST_F(ExcelReadTest, EveryKindOfCellValueArrivesAsItsText)
{
    struct Case {
        const char* what;
        QString cell;  // the <c> element at B2
        QString text;  // what Cell(2, 2) gives
    };
    // Shared-string indexes count from 0, so index 1 gives "second". A formula counts by its
    // stored <v>, not by its expression: 1+1 with a stored 2 gives "2", and without a stored
    // result the cell is empty. Numbers arrive as the shortest plain text, so 7.0 gives "7",
    // 0.30000000000000004 gives "0.3" and 1E-7 is written out without an exponent.
    const QList<Case> cases = {
        {"shared string", Cell("B2", "s", "<v>1</v>"), "second"},
        {"inline string", Cell("B2", "inlineStr", "<is><t>inline</t></is>"), "inline"},
        {"leading zeros stay text", Cell("B2", "inlineStr", "<is><t>007</t></is>"), "007"},
        {"formula text stays text", Cell("B2", "inlineStr", "<is><t>=1+1</t></is>"), "=1+1"},
        {"spaces trimmed", Cell("B2", "inlineStr", "<is><t xml:space=\"preserve\">  abc  </t></is>"), "abc"},
        {"whole number", Cell("B2", "", "<v>42</v>"), "42"},
        {"whole number written with a fraction", Cell("B2", "", "<v>7.0</v>"), "7"},
        {"negative", Cell("B2", "", "<v>-3</v>"), "-3"},
        {"fraction", Cell("B2", "", "<v>2.5</v>"), "2.5"},
        {"binary fraction noise", Cell("B2", "", "<v>0.30000000000000004</v>"), "0.3"},
        {"large whole number", Cell("B2", "", "<v>123456789012</v>"), "123456789012"},
        {"tiny number", Cell("B2", "", "<v>1E-7</v>"), "0.0000001"},
        {"true", Cell("B2", "b", "<v>1</v>"), "TRUE"},
        {"false", Cell("B2", "b", "<v>0</v>"), "FALSE"},
        {"formula with a number result", Cell("B2", "", "<f>1+1</f><v>2</v>"), "2"},
        {"formula with a text result", Cell("B2", "str", "<f>\"a\"&amp;\"b\"</f><v>ab</v>"), "ab"},
        {"formula with a truth result", Cell("B2", "b", "<f>1=1</f><v>1</v>"), "TRUE"},
        {"formula without a stored result", Cell("B2", "", "<f>1+1</f>"), ""},
        {"empty cell", Cell("B2", "", ""), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A1 holds the same shared string in every case, so a value in B2 that upsets its
        // neighbour or the row before it shows up as well.
        const QString rows = QStringLiteral("<row r=\"1\">") + Cell("A1", "s", "<v>0</v>") + "</row><row r=\"2\">" +
                             c.cell + "</row>";
        const WorkbookReadResult r =
            ReadWorkbookTexts(Write(MinimalWorkbook({SheetXml(rows)}, SharedStringsXml({"first", "second"}))));
        // An ASSERT leaves the whole test, which keeps the index into sheets below from running on
        // an empty list. The trace above names the case that stopped it.
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        ASSERT_EQ(r.book.sheets.size(), 1);
        EXPECT_EQ(r.book.sheets[0].Cell(1, 1), "first");
        EXPECT_EQ(r.book.sheets[0].Cell(2, 2), c.text);
    }
}

TEST_F(ExcelReadTest, RowsAndSheetsKeepTheirNumbersAndOrder)
{
    // Row 5 follows row 1 directly and its one cell stands in column C, so the position has to
    // come from the r attributes and not from counting elements.
    const QByteArray first = SheetXml("<row r=\"1\">" + Cell("A1", "inlineStr", "<is><t>h</t></is>") +
                                      "</row><row r=\"5\">" + Cell("C5", "inlineStr", "<is><t>five</t></is>") + "</row>");
    // A worksheet without rows keeps its place in the list. If it were dropped, the third
    // worksheet would move to index 1 and the checks on Sheet3 would fail.
    const QByteArray second = SheetXml("");
    const QByteArray third = SheetXml("<row r=\"2\">" + Cell("A2", "", "<v>1</v>") + "</row>");
    const WorkbookReadResult r = ReadWorkbookTexts(Write(MinimalWorkbook({first, second, third})));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    ASSERT_EQ(r.book.sheets.size(), 3);
    EXPECT_EQ(r.book.sheets[0].name, "Sheet1");
    // The count is the number of the last row, gaps included: two <row> elements, but 5 rows.
    EXPECT_EQ(r.book.sheets[0].RowCount(), 5);
    EXPECT_EQ(r.book.sheets[0].Cell(5, 3), "five");
    // Row 3 lies in the gap and row 6 past the end. Both lookups give an empty text instead of
    // failing, so callers need no range check of their own for such rows.
    EXPECT_EQ(r.book.sheets[0].Cell(3, 1), "");
    EXPECT_EQ(r.book.sheets[0].Cell(6, 1), "");
    EXPECT_EQ(r.book.sheets[1].RowCount(), 0);
    EXPECT_EQ(r.book.sheets[2].name, "Sheet3");
    EXPECT_EQ(r.book.sheets[2].Cell(2, 1), "1");
}

TEST_F(ExcelReadTest, AnErrorValueRefusesTheWorkbookNamingSheetAndRow)
{
    // The error comes once as a plain value and once as the stored result of a formula; both must
    // refuse the workbook.
    for (const QString& cell : {Cell("B4", "e", "<v>#DIV/0!</v>"), Cell("B4", "e", "<f>1/0</f><v>#DIV/0!</v>")}) {
        SCOPED_TRACE(cell.toStdString());
        // The faulty row is the second <row> element but carries number 4, and it stands in the
        // second worksheet. A message that counted elements would say row 2 and fail the check.
        const QString rows = "<row r=\"1\">" + Cell("A1", "inlineStr", "<is><t>h</t></is>") + "</row><row r=\"4\">" + cell + "</row>";
        const WorkbookReadResult r = ReadWorkbookTexts(Write(MinimalWorkbook({SheetXml(""), SheetXml(rows)})));
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.error.contains("Sheet2")) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QStringLiteral("第4行"))) << r.error.toStdString();
        // A refusal hands back no worksheets, not even Sheet1, which was readable.
        EXPECT_TRUE(r.book.sheets.isEmpty());
    }
}

TEST_F(ExcelReadTest, MalformedOrHugeWorkbooksAreRefusedWithAMessage)
{
    // Each damaged workbook below that starts from these parts differs from them in one place, so
    // the refusal can be put down to that change. The same parts are read unharmed at the end.
    const XlsxParts good = MinimalWorkbook(
        {SheetXml("<row r=\"1\">" + Cell("A1", "s", "<v>0</v>") + "</row>")}, SharedStringsXml({"a"}));
    const QByteArray goodBytes = ZipBytes(good);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The cases go from the container inwards. Cutting 10 bytes breaks the zip's end record, which
    // takes at least 22. One part declares 3 GiB while holding a few bytes, with the qint64 cast
    // keeping the product from overflowing an int; another declares one byte less than it holds.
    // Inside the sheet, index 7 points past a table of one string, row 2 follows row 3, and row
    // 1048577 is one more than the 2^20 rows a worksheet can have.
    const QList<Case> cases = {
        {"not a zip", QByteArray("this is plain text, not a workbook at all")},
        {"empty file", QByteArray()},
        {"truncated", goodBytes.left(goodBytes.size() / 2)},
        {"truncated before the end record", goodBytes.left(goodBytes.size() - 10)},
        {"no workbook part", ZipBytes(WithPart(good, "xl/workbook.xml", QByteArray()))},
        {"broken sheet XML", ZipBytes(WithPart(good, "xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\"><c")) },
        {"shared-string index out of range",
         ZipBytes(WithPart(good, "xl/worksheets/sheet1.xml", SheetXml("<row r=\"1\">" + Cell("A1", "s", "<v>7</v>") + "</row>")))},
        {"huge declared unpacked size",
         ZipBytes(WithPart(good, "xl/worksheets/sheet1.xml", SheetXml(""), qint64(3) * 1024 * 1024 * 1024))},
        {"a part twice", ZipBytes(good + XlsxParts{{"xl/worksheets/sheet1.xml", SheetXml("")}})},
        {"a part larger than the directory declares",
         ZipBytes(WithPart(good, "xl/worksheets/sheet1.xml", SheetXml(""), SheetXml("").size() - 1))},
        {"rows out of order",
         ZipBytes(WithPart(good, "xl/worksheets/sheet1.xml",
                           SheetXml("<row r=\"3\">" + Cell("A3", "", "<v>1</v>") + "</row><row r=\"2\"></row>")))},
        {"a cell of another row",
         ZipBytes(WithPart(good, "xl/worksheets/sheet1.xml", SheetXml("<row r=\"2\">" + Cell("A3", "", "<v>1</v>") + "</row>")))},
        {"a number that is none",
         ZipBytes(WithPart(good, "xl/worksheets/sheet1.xml", SheetXml("<row r=\"2\">" + Cell("A2", "", "<v>abc</v>") + "</row>")))},
        {"a document type declaration",
         ZipBytes(WithPart(good, "xl/worksheets/sheet1.xml",
                           "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaa\">]><worksheet><sheetData/></worksheet>"))},
        {"two megabytes without markup",
         ZipBytes(WithPart(good, "xl/worksheets/sheet1.xml",
                           SheetXml("<row r=\"2\">" + Cell("A2", "inlineStr", "<is><t>" + QString(2 << 20, 'x') + "</t></is>") + "</row>")))},
        {"a sheet claiming a row past the format's 1,048,576",
         ZipBytes(WithPart(good, "xl/worksheets/sheet1.xml",
                           SheetXml("<row r=\"1048577\">" + Cell("A1048577", "", "<v>1</v>") + "</row>",
                                    "<dimension ref=\"A1:A1048577\"/>")))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One path serves all cases, each writing over the one before, so a result can't come from
        // an earlier file once the write below has succeeded.
        const QString path = dir.filePath("bad.xlsx");
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        // In this process (where the sanitizers see every read) and through the reading program.
        for (const WorkbookReadResult& r : {ParseWorkbookTexts(path), ReadWorkbookTexts(path)}) {
            EXPECT_FALSE(r.ok());
            EXPECT_FALSE(r.error.isEmpty());
            // The error number must be set along with the message, since callers may look at
            // either one.
            EXPECT_NE(r.errorNumber, 0);
            EXPECT_TRUE(r.book.sheets.isEmpty());
        }
    }
    // The reader is whole afterwards: the good workbook still reads.
    const WorkbookReadResult r = ReadWorkbookTexts(Write(good));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.book.sheets[0].Cell(1, 1), "a");
}

TEST_F(ExcelReadTest, ArchiveLimitsHoldBeforeReading)
{
    const XlsxParts parts = MinimalWorkbook({SheetXml("<row r=\"1\">" + Cell("A1", "", "<v>1</v>") + "</row>")});
    const QString path = Write(parts);
    const qint64 fileSize = QFileInfo(path).size();
    // The limits are taken from the workbook itself: largest is the size of its biggest unpacked
    // part, total the sum of all its parts. The cases then sit exactly on each boundary and stay
    // right when the fixture's parts change size.
    qint64 largest = 0;
    qint64 total = 0;
    for (const ZipPart& p : parts) {
        largest = qMax<qint64>(largest, p.bytes.size());
        total += p.bytes.size();
    }
    struct Case {
        const char* what;
        WorkbookReadLimits limits;
        bool ok;
        // Left out where the wording is not under test; an empty text is contained in any message,
        // so the check in the loop then holds by itself.
        QString says = {};  // what the refusal names
    };
    // Starts from the default limits and changes one of them, so a refusal can come only from the
    // limit the case names.
    auto with = [](auto change) {
        WorkbookReadLimits l;
        change(l);
        return l;
    };
    // Limits are inclusive: a value equal to the limit passes and one less refuses. The workbook
    // has one row with one cell holding the single character 1, so 1 is the exact boundary for
    // rows, columns and cell characters, and 0 is one past it.
    const QList<Case> cases = {
        {"file at its limit", with([&](auto& l) { l.maxFileBytes = fileSize; }), true},
        {"file one past", with([&](auto& l) { l.maxFileBytes = fileSize - 1; }), false},
        {"part at its limit", with([&](auto& l) { l.maxEntryBytes = largest; }), true},
        {"part one past", with([&](auto& l) { l.maxEntryBytes = largest - 1; }), false},
        {"total at its limit", with([&](auto& l) { l.maxTotalBytes = total; }), true},
        {"total one past", with([&](auto& l) { l.maxTotalBytes = total - 1; }), false},
        {"parts at their limit", with([&](auto& l) { l.maxEntries = int(parts.size()); }), true},
        {"parts one past", with([&](auto& l) { l.maxEntries = int(parts.size()) - 1; }), false},
        {"row at its limit", with([&](auto& l) { l.maxRows = 1; }), true},
        {"cell at its limit", with([&](auto& l) { l.maxCellChars = 1; }), true},
        {"cell one past", with([&](auto& l) { l.maxCellChars = 0; }), false},
        {"row one past", with([&](auto& l) { l.maxRows = 0; }), false, "工作表“Sheet1”的行数超出限制（最多0行）"},
        {"column at its limit", with([&](auto& l) { l.maxColumns = 1; }), true},
        {"column one past", with([&](auto& l) { l.maxColumns = 0; }), false, "工作表“Sheet1”的列数超出限制（最多0列）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WorkbookReadResult r = ReadWorkbookTexts(path, c.limits);
        EXPECT_EQ(r.ok(), c.ok) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(c.says)) << r.error.toStdString();
    }
}

// The parts with `from` replaced by `to` in every relationships part.
XlsxParts WithTargets(XlsxParts parts, const QString& from, const QString& to)
{
    // The parts come by value, so the caller's list stays as it was. `from` must match the
    // fixture's spelling exactly: where it doesn't occur the bytes stay unchanged and nothing
    // reports it.
    for (ZipPart& part : parts)
        if (part.name.endsWith(".rels"))
            part.bytes.replace(from.toUtf8(), to.toUtf8());
    return parts;
}

TEST_F(ExcelReadTest, RelationshipsAreFollowedRelativeOrAbsoluteWithEveryKindOfCell)
{
    // Row 1 mixes a shared and an inline string; row 2 has a number with the explicit type n,
    // numbers without a type, and a truth value. How a part is reached must not change how its
    // cells are read.
    const QString rows = "<row r=\"1\">" + Cell("A1", "s", "<v>0</v>") + Cell("B1", "inlineStr", "<is><t>inline</t></is>") +
                         "</row><row r=\"2\">" + Cell("A2", "n", "<v>7</v>") + Cell("B2", "", "<v>3.5</v>") +
                         Cell("C2", "b", "<v>1</v>") + Cell("D2", "", "<v>45293</v>") + "</row>";
    struct Case {
        const char* what;
        QString from, to;  // the change to the relationships' targets
        bool strings;      // with a shared-strings part
    };
    // A relative target is resolved from the folder of the part that owns it, here xl/ for the
    // workbook. So ../xl/./worksheets/ goes up to the root, down into xl again and ends at
    // xl/worksheets/, while a leading slash starts at the root of the package.
    const QList<Case> cases{
        {"relative targets", "", "", true},
        {"absolute targets", "Target=\"worksheets/", "Target=\"/xl/worksheets/", true},
        {"absolute targets, no shared strings", "Target=\"worksheets/", "Target=\"/xl/worksheets/", false},
        {"absolute workbook and strings", "Target=\"xl/workbook.xml\"", "Target=\"/xl/workbook.xml\"", true},
        {"dot segments", "Target=\"worksheets/", "Target=\"../xl/./worksheets/", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a shared-strings part the cell A1 must go as well, since its index 0 would point
        // at nothing and the workbook would be refused. The replacement works on a copy, because
        // the other cases need rows whole.
        XlsxParts parts = MinimalWorkbook({SheetXml(c.strings ? rows : QString(rows).replace(Cell("A1", "s", "<v>0</v>"), ""))},
                                          c.strings ? SharedStringsXml({"shared"}) : QByteArray());
        if (!c.from.isEmpty())
            parts = WithTargets(parts, c.from, c.to);
        // Comes on top of the case's own change and makes a relative shared-strings target
        // absolute, so the two kinds of target are also mixed within one workbook.
        parts = WithTargets(parts, "Target=\"sharedStrings.xml\"", "Target=\"/xl/sharedStrings.xml\"");
        const WorkbookReadResult r = ReadWorkbookTexts(Write(parts));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        ASSERT_EQ(r.book.sheets.size(), 1);
        const SheetTexts& sheet = r.book.sheets[0];
        // With A1 removed its place reads as empty and B1 still answers in column 2; the cells
        // behind a missing one do not move up.
        EXPECT_EQ(sheet.Cell(1, 1), c.strings ? "shared" : "");
        EXPECT_EQ(sheet.Cell(1, 2), "inline");
        EXPECT_EQ((QStringList{sheet.Cell(2, 1), sheet.Cell(2, 2), sheet.Cell(2, 3), sheet.Cell(2, 4)}),
                  (QStringList{"7", "3.5", "TRUE", "45293"}));
    }
}

// A workbook as python3-openpyxl writes it (absolute targets; tests/maintenance/data).
TEST_F(ExcelReadTest, AWorkbookWrittenByOpenpyxlGivesEveryCell)
{
    // The test's environment must set QV_SOURCE_DIR to the source tree. Without it the path starts
    // at /tests and the assertion below stops the test, printing the path.
    const QString path = qEnvironmentVariable("QV_SOURCE_DIR") + "/tests/maintenance/data/openpyxl_full.xlsx";
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    const WorkbookReadResult r = ReadWorkbookTexts(path);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    ASSERT_EQ(r.book.sheets.size(), 6);
    // The rows are gathered into plain nested lists so that one comparison covers content and
    // shape: an extra empty cell or a trailing row would fail it too.
    QList<QList<QStringList>> sheets;
    for (const SheetTexts& sheet : r.book.sheets)
        sheets << sheet.rows;
    // Numbers and truth values typed into the workbook come out as texts here, as in 3.5, TRUE,
    // 45293 and FALSE.
    const QList<QList<QStringList>> expected{
        {{"标题", "内容", "小类", "大类"}, {"7", "数字标题", "3.5", "TRUE"}, {"日期", "45293", "小", "大"}},
        {{"标题", "内容", "网址"}, {"事务", "说明", "http://a"}},
        {{"名称", "网址"}, {"快递", "http://kd"}},
        {{"名称", "分类"}, {"您好", "问候"}},
        {{"名称", "路径", "描述", "分类"}, {"计算", "/bin/bc", "2024", "工具类"}},
        {{"标题", "内容", "分类"}, {"私人", "FALSE", "私类"}},
    };
    EXPECT_EQ(sheets, expected);
    // The nested lists leave the worksheet names out, so one name that is not plain ASCII is
    // checked by itself.
    EXPECT_EQ(r.book.sheets[4].name, "工具");
}

// Every part is held to XML's rules: a text that is not valid UTF-8 or holds a character XML
// does not allow refuses the workbook, naming the worksheet and the row that holds it.
TEST_F(ExcelReadTest, TextsXmlDoesNotAllowRefuseTheWorkbookFromEveryPart)
{
    struct Bad {
        const char* what;
        QByteArray text;
    };
    // The raw NUL needs its length given, or the array would end at it: N, U, L, the NUL, 2 and
    // the five letters of after make 10 bytes. Octal escapes stop after three digits, so the 2 is
    // a character of its own. Hex escapes have no such end, hence the split literals: \x01 written
    // together with after would swallow the a and the f.
    const QList<Bad> bad{
        {"raw NUL", QByteArray("NUL\0002after", 10)},
        {"NUL as a reference", "NUL&#0;after"},
        {"not UTF-8", "\xff\xfe\xc3\x28" "after"},
        {"a C0 control", "a\x01" "after"},
        {"a C0 control as a reference", "a&#x1F;after"},
        {"an unpaired surrogate", "a&#xD800;after"},
    };
    // A faultless row 1 comes before the bad one, so the message has to name the row that holds
    // the text and not just the first row.
    const QByteArray header = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>h</t></is></c></row>";
    for (const Bad& b : bad) {
        // The same text is tried in both places it can come from. In the shared strings the fault
        // lies in another part, yet the message must still name the worksheet row whose cell uses
        // the string.
        for (const bool shared : {true, false}) {
            SCOPED_TRACE(std::string(b.what) + (shared ? " in the shared strings" : " in the worksheet"));
            // The cell points at index 1, the bad string; index 0 is a good one. The parts are put
            // together as bytes because a QString could not carry invalid UTF-8 through unchanged.
            const QByteArray cell = shared ? QByteArray("<c r=\"A2\" t=\"s\"><v>1</v></c>")
                                           : "<c r=\"A2\" t=\"inlineStr\"><is><t>" + b.text + "</t></is></c>";
            const QByteArray strings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"http://schemas.openxmlformats.org/"
                                       "spreadsheetml/2006/main\"><si><t>good</t></si><si><t>" +
                                       (shared ? b.text : QByteArray("x")) + "</t></si></sst>";
            // An empty sheet from the fixture gets its rows put in as raw bytes. This depends on
            // the fixture writing the tag pair exactly as searched for; otherwise the sheet would
            // stay empty, the read would succeed and the assertion below would fail.
            const QByteArray sheet = SheetXml(QString()).replace("<sheetData></sheetData>",
                                                                 "<sheetData>" + header + "<row r=\"2\">" + cell + "</row></sheetData>");
            const WorkbookReadResult r = ReadWorkbookTexts(Write(MinimalWorkbook({sheet}, strings)));
            ASSERT_FALSE(r.ok());
            EXPECT_TRUE(r.error.contains(QStringLiteral("工作表“Sheet1”第2行"))) << r.error.toStdString();
            EXPECT_TRUE(r.book.sheets.isEmpty());
        }
    }
    // Tab, line feed and carriage return are text like any other.
    const QByteArray strings = "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                               "<si><t xml:space=\"preserve\">a\tb&#10;c&#13;d</t></si></sst>";
    const WorkbookReadResult r =
        ReadWorkbookTexts(Write(MinimalWorkbook({SheetXml("<row r=\"2\">" + Cell("A2", "s", "<v>0</v>") + "</row>")}, strings)));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // The line feed and the carriage return were written as references because XML turns a literal
    // carriage return into a line feed before the text reaches the program. Given as &#13; it has
    // to survive as \r.
    EXPECT_EQ(r.book.sheets[0].Cell(2, 1), QString("a\tb\nc\rd"));
}

// Whatever happens to the reading program (a crash, garbage, a stall, an early end, no program at
// all, well-formed records whose numbers, counts or texts pass the limits the program handed it),
// the read ends with the one message and the next read works.
TEST_F(ExcelReadTest, AFailingReaderProgramEndsTheReadWithAMessage)
{
    const QString path = Write(MinimalWorkbook({SheetXml("<row r=\"1\">" + Cell("A1", "", "<v>1</v>") + "</row>")}));
    // Writes an executable shell script into the test's directory and returns its path. It checks
    // with EXPECT because an ASSERT can't be used in a function that returns a value.
    auto script = [&](const QString& name, const QByteArray& body) {
        const QString file = dir.filePath(name);
        EXPECT_TRUE(WriteFileBytes(file, "#!/bin/sh\n" + body + "\n"));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return file;
    };
    // A stand-in reader that sends well-formed records, as the real writer makes them, whose
    // numbers, counts or texts pass what the program asked for.
    auto sends = [&](const QString& name, const std::function<void(PipeRowWriter&)>& records) {
        // The records lie in a file of their own next to the script, which replaces itself with
        // cat to send them unchanged.
        const QString file = dir.filePath(name + ".records");
        EXPECT_TRUE(WriteReaderRecords(file, records));
        return script(name, "exec cat " + ShellPath(file));
    };
    // The defaults, which the reads below use as well, so limits.maxRows + 1 is exactly one past
    // what the read accepts.
    const WorkbookReadLimits limits;
    // Makes the complete record sequence of a one-row workbook: book, sheet start, row, sheet end,
    // and a verdict without an error. With fitting arguments it would be a good read, so the one
    // value out of range is the only reason to refuse. The inner lambda captures by value because
    // it runs after these parameters are gone.
    auto oneRow = [](int row, const QStringList& cells, const QString& sheet = QStringLiteral("Sheet1")) {
        return [=](PipeRowWriter& w) {
            w.Book(1);
            w.SheetStart(0, sheet);
            w.Row(row, cells);
            w.SheetEnd(row);
            w.Finish({});
        };
    };
    struct Case {
        const char* what;
        QString program;
        int timeoutMs;
    };
    // The long limit of 60 seconds keeps a slow machine from failing the cases that are not about
    // time; only the stall gets 300 ms. That script uses exec so that the process to be ended is
    // the sleep itself and not a shell with a child left behind. The quiet one shows that exit
    // status 0 is not enough without a verdict, and the early one that a good verdict does not
    // make up for a missing worksheet. The doubled backslashes reach the shell as \377, which its
    // printf turns into a byte.
    const QList<Case> cases{
        {"well-formed row 2,000,000,000", sends("far", oneRow(2000000000, {"x"})), 60000},
        {"a row one past the row limit", sends("past", oneRow(limits.maxRows + 1, {"x"})), 60000},
        {"more cells than the column limit", sends("wide", oneRow(2, QStringList(limits.maxColumns + 1, "x"))), 60000},
        {"a cell one past the cell limit", sends("long", oneRow(2, {QString(limits.maxCellChars + 1, 'x')})), 60000},
        {"a worksheet name one past its limit",
         sends("name", oneRow(2, {"x"}, QString(kPipeMaxSheetNameChars + 1, 'n'))), 60000},
        {"a workbook of 2,000,000,000 worksheets", sends("sheets", [](PipeRowWriter& w) {
             w.Book(2000000000);
             w.SheetStart(0, "Sheet1");
             w.SheetEnd(0);
             w.Finish({});
         }), 60000},
        {"a clean end before the worksheets the workbook declared", sends("early", [](PipeRowWriter& w) {
             w.Book(2);
             w.SheetStart(0, "Sheet1");
             w.SheetEnd(0);
             w.Finish({});
         }), 60000},
        {"progress going back", sends("back", [&](PipeRowWriter& w) {
             w.Progress(50);
             w.Progress(10);
             oneRow(2, {"x"})(w);
         }), 60000},
        {"a verdict past the message limit",
         sends("verdict", [](PipeRowWriter& w) { w.Finish({1004, QString(kPipeMaxMessageChars + 1, 'm')}); }), 60000},
        {"crash", script("crash", "kill -SEGV $$"), 60000},
        {"garbage", script("garbage", "printf 'not a record at all'"), 60000},
        {"a record that lies about its size", script("lies", "printf '\\377\\377\\377\\377B'"), 60000},
        {"stall", script("stall", "exec sleep 600"), 300},
        {"ends without a verdict", script("quiet", "exit 0"), 60000},
        {"no reading program", dir.filePath("missing"), 60000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkbookReaderProcess process;
        process.program = c.program;
        process.timeoutMs = c.timeoutMs;
        const WorkbookReadResult r = ReadWorkbookTexts(path, {}, process);
        EXPECT_FALSE(r.ok());
        // The text is the same for all these failures, so whatever the reader sent, its own
        // verdict text included, does not reach the user.
        EXPECT_EQ(r.error, WorkbookUnreadableText());
        EXPECT_EQ(r.errorNumber, kWorkbookReadErrorNumber);
    }
    // No process is given here, so this is the normal reading program; a failed read must leave
    // nothing behind that disturbs it.
    const WorkbookReadResult r = ReadWorkbookTexts(path);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.book.sheets[0].Cell(1, 1), "1");
}

// The reading program starts with its standard descriptors (the rows pipe as its output) and the
// workbook on descriptor 3, and nothing else the program holds: a descriptor the program opened
// without closing it on exec stays out of it.
TEST_F(ExcelReadTest, TheReaderHoldsNoDescriptorOfTheProgramButItsOwn)
{
    const QString path = Write(MinimalWorkbook({SheetXml("")}));
    const QString marker = dir.filePath("held by the program");
    ASSERT_TRUE(WriteFileBytes(marker, "x"));
    // Opened without O_CLOEXEC, so a plain fork and exec would pass the descriptor on. It stays
    // open across the read and is closed right after.
    const int inherited = ::open(QFile::encodeName(marker).constData(), O_RDONLY);
    ASSERT_GE(inherited, 0);
    const QString records = dir.filePath("records");
    // The smallest reply that counts as a good read: one worksheet without rows. The read must
    // succeed, or the list of descriptors would prove nothing.
    ASSERT_TRUE(WriteReaderRecords(records, [](PipeRowWriter& w) {
        w.Book(1);
        w.SheetStart(0, "Sheet1");
        w.SheetEnd(0);
        w.Finish({});
    }));
    // The stand-in lists what each of its descriptors leads to, then sends its records.
    const QString listed = dir.filePath("descriptors");
    WorkbookReaderProcess lists;
    lists.program = WriteReaderScript(dir.filePath("lists"),
                                      "for fd in /proc/$$/fd/*; do to=$(readlink \"$fd\"); echo \"${fd##*/} $to\" >> " +
                                          ShellPath(listed) + "; done\nexec cat " + ShellPath(records));
    const WorkbookReadResult r = ReadWorkbookTexts(path, {}, lists);
    ::close(inherited);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    QFile list(listed);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    QMap<int, QString> leadsTo;
    for (const QByteArray& line : list.readAll().split('\n')) {
        // Splits at the first space only, since the path behind it may contain spaces, as the
        // marker's name does.
        const qsizetype space = line.indexOf(' ');
        // The piece after the last line feed is empty and has no space, so indexOf gives -1 and it
        // is skipped.
        if (space > 0)
            leadsTo.insert(line.left(space).toInt(), QFile::decodeName(line.mid(space + 1)));
    }
    EXPECT_EQ(leadsTo.value(0), "/dev/null");
    EXPECT_TRUE(leadsTo.value(1).startsWith("pipe:")) << leadsTo.value(1).toStdString();
    // /proc shows the resolved path, so the expected one is made canonical too; otherwise a
    // temporary directory behind a symbolic link would fail the comparison.
    EXPECT_EQ(leadsTo.value(3), QFileInfo(path).canonicalFilePath());
    const QString held = QFileInfo(marker).canonicalFilePath();
    // Looks at where each descriptor leads and not at its number, because a descriptor passed on
    // could have been given another number in the reader.
    for (auto it = leadsTo.cbegin(); it != leadsTo.cend(); ++it)
        EXPECT_NE(it.value(), held) << "descriptor " << it.key() << " of the reader is the program's";
}

// The reading program with a probe (reader_probe.cpp) that makes one call once the filter is on.
class ReaderProbe {
public:
    // The call is handed over in an environment variable, which the child inherits when it is
    // started. The object must therefore live until the read and Status have run. The old value is
    // saved in the initializer, before the body overwrites it, and the destructor puts it back.
    explicit ReaderProbe(const char* call) : m_previous(qgetenv(kVariable)) { qputenv(kVariable, call); }
    ~ReaderProbe() { qputenv(kVariable, m_previous); }

    static WorkbookReaderProcess Process()
    {
        WorkbookReaderProcess process;
        process.program = QStringLiteral(QV_READER_PROBE_EXE);
        return process;
    }

    // Runs the probe on the workbook at `path` as the program runs the reader (the workbook on
    // descriptor 3, the rows to nowhere) and returns its wait status.
    static int Status(const QString& path)
    {
        const QByteArray file = QFile::encodeName(path);
        posix_spawn_file_actions_t actions;
        // The actions are carried out in the child in the order they were added, before the
        // program starts, so the descriptors of the test itself stay untouched.
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 3, file.constData(), O_RDONLY, 0);
        const WorkbookReadLimits l;
        std::vector<std::string> args{QV_READER_PROBE_EXE};
        // The arguments are bare numbers told apart by position alone, so their order has to stay
        // in step with what the reading program expects. The casts give the braced list a single
        // type.
        for (qint64 n : {qint64(INT_MAX), qint64(INT_MAX), l.maxFileBytes, l.maxEntryBytes, l.maxTotalBytes,
                         qint64(l.maxEntries), qint64(l.maxRows), qint64(l.maxColumns), qint64(l.maxCellChars),
                         l.maxSharedChars, qint64(l.maxSharedStrings), l.maxMarkupRun})
            args.push_back(std::to_string(n));
        // argv points into the strings of args, so args must be complete before this loop and may
        // not change until the program has been started. The null pointer marks the end of the
        // list.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        // posix_spawn returns the error number itself instead of setting errno, so anything but 0
        // is a failure. Passing environ is what carries the probe's variable to the child.
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // Read as a wait status, -1 is neither a normal exit nor an end by SIGSYS, so a probe that
        // can't be started fails both kinds of check below.
        if (spawned != 0)
            return -1;
        int status = 0;
        // A signal may interrupt the wait. Without the retry status would stay 0, which reads as a
        // clean exit, and the child would not be collected.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        return status;
    }

private:
    static constexpr const char* kVariable = "QV_READER_PROBE";
    QByteArray m_previous;
};

// Once the reading program holds its workbook and its pipe, any call beyond reading the one,
// writing the other and taking memory ends it at once (by the filter's signal), and the read ends
// with the usual message. The same program making no such call reads the workbook.
TEST_F(ExcelReadTest, TheReaderIsEndedByAnyCallBeyondReadingWritingAndMemory)
{
    const QString path = Write(MinimalWorkbook({SheetXml("<row r=\"1\">" + Cell("A1", "", "<v>1</v>") + "</row>")}));
    {
        // The control run: the same program without the extra call must read the workbook and exit
        // with 0. Only then can the ends below be put down to the call. The block closes the
        // probe's scope, so the variable is restored before the loop sets it anew.
        ReaderProbe probe("none");
        const WorkbookReadResult r = ReadWorkbookTexts(path, {}, ReaderProbe::Process());
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.book.sheets[0].Cell(1, 1), "1");
        const int status = ReaderProbe::Status(path);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    for (const char* call :
         {"open", "create", "socket", "fork", "exec", "executable memory", "write to another descriptor"}) {
        SCOPED_TRACE(call);
        ReaderProbe probe(call);
        const WorkbookReadResult r = ReadWorkbookTexts(path, {}, ReaderProbe::Process());
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error, WorkbookUnreadableText());
        EXPECT_EQ(r.errorNumber, kWorkbookReadErrorNumber);
        // A second run, because the read reports the same message for any failure of its reader.
        // The wait status is what tells an end by the filter from a crash or an ordinary error
        // exit.
        const int status = ReaderProbe::Status(path);
        // WTERMSIG has a meaning only when WIFSIGNALED holds, hence the order. SIGSYS is the
        // signal of a system call refused by a seccomp filter.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS) << status;
    }
}

TEST_F(ExcelReadTest, AFifoNamedLikeAWorkbookIsRefusedWithoutBlocking)
{
    // The name has the ending of a workbook, so the refusal must come from the kind of file. A
    // plain open of a FIFO for reading waits until someone opens it for writing, and here nobody
    // does.
    const QString fifo = dir.filePath("pipe.xlsx");
    ASSERT_TRUE(MakeFifo(fifo));
    // Set up before the read, so that a read that blocks ends as a failed check and does not hang
    // the whole test run.
    FifoWatchdog watchdog(fifo);
    const WorkbookReadResult r = ReadWorkbookTexts(fifo);
    watchdog.Done();
    EXPECT_FALSE(watchdog.hadToUnblock());
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.errorNumber, 0);
}

// The reader passes on the first worksheets and columns asked for, row by row; the parts of the
// worksheets behind them are not read at all.
TEST_F(ExcelReadTest, OnlyTheWorksheetsAndColumnsAskedForArePassedOnRowByRow)
{
    // Turns the calls into lines of text, so one comparison checks the calls, their arguments and
    // their order. Progress goes into a list of its own because the number of its steps is not
    // something the test fixes.
    struct Recording : WorkbookRowSink {
        void Book(int count) override { events << QStringLiteral("book %1").arg(count); }
        void SheetStart(int index, const QString& name) override { events << QStringLiteral("sheet %1 %2").arg(index).arg(name); }
        void Row(int row, const QStringList& cells) override { events << QStringLiteral("%1: %2").arg(row).arg(cells.join('|')); }
        void SheetEnd(int lastRow) override { events << QStringLiteral("end %1").arg(lastRow); }
        void Progress(int percent) override { progress << percent; }
        QStringList events;
        QList<int> progress;
    };
    // With two columns asked for, C1 and E4 are cut off. Row 1 gives "1: a"; row 3 keeps an empty
    // place for A, giving "3: |2"; row 4 has nothing left but still arrives, as "4: ". Row 5 holds
    // just an empty cell and is not passed on, so the worksheet ends at 4.
    const QByteArray first = SheetXml("<row r=\"1\">" + Cell("A1", "inlineStr", "<is><t>a</t></is>") +
                                      Cell("C1", "inlineStr", "<is><t>c</t></is>") + "</row><row r=\"3\">" +
                                      Cell("B3", "", "<v>2</v>") + "</row><row r=\"4\">" + Cell("E4", "", "<v>5</v>") +
                                      "</row><row r=\"5\">" + Cell("A5", "", "") + "</row>");
    const QByteArray second = SheetXml("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>x</t></is></c></row>");
    // Cut off in the middle of a tag. Reading this worksheet would refuse the workbook, so a good
    // result shows that it was left alone.
    const QByteArray broken = "<worksheet><sheetData><row r=\"1\"><c";
    WorkbookReadOptions options;
    options.sheets = 2;
    options.columns = 2;
    Recording sink;
    const WorkbookReadError error = ReadWorkbookRows(Write(MinimalWorkbook({first, second, broken})), options, sink);
    ASSERT_TRUE(error.ok()) << error.message.toStdString();
    // The book still reports 3 worksheets although only two are passed on: the count is that of
    // the workbook, not of the request. Row 2 of the first worksheet does not exist and brings no
    // call.
    EXPECT_EQ(sink.events, (QStringList{"book 3", "sheet 0 Sheet1", "1: a", "3: |2", "4: ", "end 4", "sheet 1 Sheet2",
                                        "2: x", "end 2"}));
    // Needed before last(), which may not be called on an empty list.
    ASSERT_FALSE(sink.progress.isEmpty());
    EXPECT_EQ(sink.progress.last(), 100);
}

// While a read waits for its reader, the program's events run: the reader here sends its second
// worksheet only once a timer of the program has fired. A cancel ends the reader where it is,
// and a later read given the same control does not start.
TEST_F(ExcelReadTest, TheProgramsEventsRunWhileTheReaderWorksAndACancelEndsIt)
{
    const QString path = Write(MinimalWorkbook({SheetXml("")}));
    const QString first = dir.filePath("first.records");
    const QString rest = dir.filePath("rest.records");
    // Ends after the first worksheet without a verdict, so the read has to go on waiting. The
    // second file takes up the same stream, and the two together form one complete reply for two
    // worksheets.
    ASSERT_TRUE(WriteReaderRecords(first, [](PipeRowWriter& w) {
        w.Book(2);
        w.SheetStart(0, "Sheet1");
        w.Row(1, {"a"});
        w.Row(2, {"b"});
        w.SheetEnd(2);
    }));
    ASSERT_TRUE(WriteReaderRecords(rest, [](PipeRowWriter& w) {
        w.SheetStart(1, "Sheet2");
        w.Row(3, {"c"});
        w.SheetEnd(3);
        w.Finish({});
    }));
    const QString go = dir.filePath("go");
    WorkbookReaderProcess waits;
    // The script sends the first part, then looks for the file go every 10 ms and sends the rest
    // once it exists. A file is used because the script shares no other channel with the test.
    waits.program = WriteReaderScript(dir.filePath("waits"), "cat " + ShellPath(first) + "\nwhile [ ! -e " +
                                                                 ShellPath(go) + " ]; do sleep 0.01; done\nexec cat " +
                                                                 ShellPath(rest));
    QTimer timer;
    int fired = 0;
    // Runs only if the read lets the program's events through. If it did not, go would not be
    // written and the script would keep waiting until the read gave up.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++fired;
        WriteFileBytes(go, "go");
    });
    timer.start(1);
    const WorkbookReadResult r = ReadWorkbookTexts(path, {}, waits);
    timer.stop();
    EXPECT_GE(fired, 1);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    ASSERT_EQ(r.book.sheets.size(), 2);
    EXPECT_EQ(r.book.sheets[1].Cell(3, 1), "c");

    // A reader that stalls after two rows, cancelled once they have come.
    const QString pid = dir.filePath("pid");
    WorkbookReaderProcess stalls;
    // The shell notes its process number first, and exec keeps that number for the sleep, so the
    // file names the very process that must be gone after the cancel.
    stalls.program = WriteReaderScript(dir.filePath("stalls"), "echo $$ > " + ShellPath(pid) + "\ncat " +
                                                                   ShellPath(first) + "\nexec sleep 600");
    WorkbookReadControl control;
    QList<qint64> seen;
    // The signal carries the number of rows so far. Testing for at least 2 also works when both
    // rows are reported at once. The cancel is made from inside the running read, as a button in a
    // window would do it.
    QObject::connect(&control, &WorkbookReadControl::rowsRead, [&](qint64 rows) {
        seen << rows;
        if (rows >= 2)
            control.Cancel();
    });
    // Takes the rows and drops them, as only the end of the read matters here.
    struct Ignored : WorkbookRowSink {
        void SheetStart(int, const QString&) override {}
        void Row(int, const QStringList&) override {}
        void SheetEnd(int) override {}
    } sink;
    const WorkbookReadError cancelled = ReadWorkbookRows(path, {}, sink, stalls, &control);
    EXPECT_TRUE(control.Cancelled());
    EXPECT_EQ(cancelled.message, WorkbookReadCancelledText());
    ASSERT_FALSE(seen.isEmpty());
    // The reader sent two rows before it stalled, so the last count must be exactly 2.
    EXPECT_EQ(seen.last(), 2);
    EXPECT_TRUE(ProcessGone(ReaderPid(pid))) << "the stalled reader still runs";
    // The file of the first run must go, since its reappearance is what would show that a reader
    // was started again.
    QFile::remove(pid);
    // A cancel stays with its control, so this call returns the cancelled message at once. A new
    // read needs a new control.
    EXPECT_EQ(ReadWorkbookRows(path, {}, sink, stalls, &control).message, WorkbookReadCancelledText());
    EXPECT_FALSE(QFileInfo::exists(pid)) << "a read given a cancelled control started its reader";
}

// A sink that stores its rows aside says when it is behind: the read then holds its records back,
// its events running, and hands them on in order once the sink takes rows again.
TEST_F(ExcelReadTest, ASinkThatIsBehindGetsNoRowUntilItTakesRowsAgainThenEveryRowInOrder)
{
    // Each row carries 300 characters of three bytes in UTF-8, so 200 rows come to about 180,000
    // bytes, well over the 65,536 a Linux pipe holds by default.
    constexpr int kRows = 200;  // more than the pipe holds, less than the read takes in
    const QString path = Write(MinimalWorkbook({SheetXml("")}));
    const QString records = dir.filePath("many.records");
    const QString sent = dir.filePath("sent");
    ASSERT_TRUE(WriteReaderRecords(records, [](PipeRowWriter& w) {
        w.Book(1);
        w.SheetStart(0, "Sheet1");
        for (int row = 1; row <= kRows; ++row)
            w.Row(row, {QString::number(row), QString(300, QChar(u'字'))});
        w.SheetEnd(kRows);
        w.Finish({});
    }));
    WorkbookReaderProcess sends;
    // touch runs only after cat has written everything. As the pipe can't hold it all, the file
    // shows that the read went on taking records in while the sink was behind.
    sends.program =
        WriteReaderScript(dir.filePath("sends"), "cat " + ShellPath(records) + " && touch " + ShellPath(sent));
    struct Behind : WorkbookRowSink {
        void SheetStart(int, const QString&) override {}
        void Row(int row, const QStringList& cells) override
        {
            // Counts instead of checking on the spot, so that one mistake does not bring a message
            // for each of 200 rows.
            if (!ready)
                ++whileBehind;
            // Compared before the row is added, so the first must be 1 and each later one the next
            // number; a gap, a repeat or a swap counts. The first cell repeats the number, which
            // also catches cells handed over with the wrong row.
            if (cells.value(0) != QString::number(row) || row != rows.size() + 1)
                ++outOfOrder;
            rows << row;
        }
        void SheetEnd(int) override {}
        // What the read asks before it hands rows on; the timer below turns the answer to true.
        bool Ready() const override { return ready; }
        bool ready = false;
        int whileBehind = 0;
        int outOfOrder = 0;
        QList<int> rows;
    } sink;
    // Behind until every record was sent, and twenty turns of the program's events more.
    QTimer turns;
    int turned = 0;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        // Starts counting at the first turn that finds the file; from then on turned > 0 is enough
        // and the file is not looked up again.
        if (turned > 0 || QFileInfo::exists(sent))
            ++turned;
        // The twenty further turns leave the read time, with all its records at hand, to pass a
        // row on too early, which whileBehind would then show.
        if (turned >= 20)
            sink.ready = true;
    });
    turns.start(1);
    const WorkbookReadError read = ReadWorkbookRows(path, {}, sink, sends);
    EXPECT_TRUE(read.ok()) << read.message.toStdString();
    EXPECT_GE(turned, 20);
    EXPECT_EQ(sink.whileBehind, 0);
    EXPECT_EQ(sink.outOfOrder, 0);
    // Together with no row out of order, the count shows that rows 1 to 200 came exactly once, the
    // ones held back included.
    EXPECT_EQ(sink.rows.size(), kRows);
}

}  // namespace
