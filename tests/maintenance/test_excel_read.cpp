// Reading .xlsx workbooks into cell texts: every kind of cell value, the row numbers and the
// worksheets as the workbook has them, and malformed or oversized files refused with a message
// while the program goes on.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "maintenance/excel_read.h"
#include "qstring_print.h"
#include "xlsx_fixture.h"

using namespace qvtest;

namespace {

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
        const QString rows = QStringLiteral("<row r=\"1\">") + Cell("A1", "s", "<v>0</v>") + "</row><row r=\"2\">" +
                             c.cell + "</row>";
        const WorkbookReadResult r =
            ReadWorkbookTexts(Write(MinimalWorkbook({SheetXml(rows)}, SharedStringsXml({"first", "second"}))));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        ASSERT_EQ(r.book.sheets.size(), 1);
        EXPECT_EQ(r.book.sheets[0].Cell(1, 1), "first");
        EXPECT_EQ(r.book.sheets[0].Cell(2, 2), c.text);
    }
}

TEST_F(ExcelReadTest, RowsAndSheetsKeepTheirNumbersAndOrder)
{
    const QByteArray first = SheetXml("<row r=\"1\">" + Cell("A1", "inlineStr", "<is><t>h</t></is>") +
                                      "</row><row r=\"5\">" + Cell("C5", "inlineStr", "<is><t>five</t></is>") + "</row>");
    const QByteArray second = SheetXml("");
    const QByteArray third = SheetXml("<row r=\"2\">" + Cell("A2", "", "<v>1</v>") + "</row>");
    const WorkbookReadResult r = ReadWorkbookTexts(Write(MinimalWorkbook({first, second, third})));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    ASSERT_EQ(r.book.sheets.size(), 3);
    EXPECT_EQ(r.book.sheets[0].name, "Sheet1");
    EXPECT_EQ(r.book.sheets[0].RowCount(), 5);
    EXPECT_EQ(r.book.sheets[0].Cell(5, 3), "five");
    EXPECT_EQ(r.book.sheets[0].Cell(3, 1), "");
    EXPECT_EQ(r.book.sheets[0].Cell(6, 1), "");
    EXPECT_EQ(r.book.sheets[1].RowCount(), 0);
    EXPECT_EQ(r.book.sheets[2].name, "Sheet3");
    EXPECT_EQ(r.book.sheets[2].Cell(2, 1), "1");
}

TEST_F(ExcelReadTest, AnErrorValueRefusesTheWorkbookNamingSheetAndRow)
{
    for (const QString& cell : {Cell("B4", "e", "<v>#DIV/0!</v>"), Cell("B4", "e", "<f>1/0</f><v>#DIV/0!</v>")}) {
        SCOPED_TRACE(cell.toStdString());
        const QString rows = "<row r=\"1\">" + Cell("A1", "inlineStr", "<is><t>h</t></is>") + "</row><row r=\"4\">" + cell + "</row>";
        const WorkbookReadResult r = ReadWorkbookTexts(Write(MinimalWorkbook({SheetXml(""), SheetXml(rows)})));
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.error.contains("Sheet2")) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QStringLiteral("第4行"))) << r.error.toStdString();
        EXPECT_TRUE(r.book.sheets.isEmpty());
    }
}

TEST_F(ExcelReadTest, MalformedOrHugeWorkbooksAreRefusedWithAMessage)
{
    const XlsxParts good = MinimalWorkbook(
        {SheetXml("<row r=\"1\">" + Cell("A1", "s", "<v>0</v>") + "</row>")}, SharedStringsXml({"a"}));
    const QByteArray goodBytes = ZipBytes(good);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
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
        {"a sheet claiming 1,048,576 rows",
         ZipBytes(WithPart(good, "xl/worksheets/sheet1.xml",
                           SheetXml("<row r=\"1048576\">" + Cell("A1048576", "", "<v>1</v>") + "</row>",
                                    "<dimension ref=\"A1:A1048576\"/>")))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath("bad.xlsx");
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        const WorkbookReadResult r = ReadWorkbookTexts(path);
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_NE(r.errorNumber, 0);
        EXPECT_TRUE(r.book.sheets.isEmpty());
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
    };
    auto with = [](auto change) {
        WorkbookReadLimits l;
        change(l);
        return l;
    };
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
        {"row one past", with([&](auto& l) { l.maxRows = 0; }), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WorkbookReadResult r = ReadWorkbookTexts(path, c.limits);
        EXPECT_EQ(r.ok(), c.ok) << r.error.toStdString();
    }
}

}  // namespace
