// The reader's cell texts in detail: the workbook format's escapes in every place a text stands,
// numbers as a spreadsheet's General format shows them, part names compared by ASCII letter case
// only, elements with far too many attributes refused before the XML parser sees them, and the
// XML parser's faults in Chinese.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <limits>

#include "maintenance/excel_read.h"
#include "qstring_print.h"
#include "xlsx_fixture.h"

using namespace qvtest;

namespace {

// Supplies the disk side of the tests: a workbook is built in memory, written into a temporary
// directory and handed to the reader by path, as a real file would be. GoogleTest constructs a new
// fixture for each TEST_F, so no test sees another's files, and the directory goes away with the
// fixture.
class ExcelParseTest : public ::testing::Test {
protected:
    QString Write(const XlsxParts& parts, const QString& name = QStringLiteral("book.xlsx"))
    {
        return WriteBytes(ZipBytes(parts), name);
    }
    // Takes raw bytes so that a test can alter the finished archive before it is stored. The check
    // is EXPECT_TRUE because an ASSERT macro can't be used in a function that returns a value;
    // after a failed write the path still comes back and the reader's own check fails next. Loops
    // reuse the default name, so a write has to replace the workbook before it.
    QString WriteBytes(const QByteArray& bytes, const QString& name = QStringLiteral("book.xlsx"))
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }
    QTemporaryDir dir;
};

// A worksheet with the one row 1 (its <c> elements as given).
QByteArray OneRow(const QString& cells, const QString& rowAttributes = {})
{
    return SheetXml(QStringLiteral("<row r=\"1\"%1>%2</row>").arg(rowAttributes, cells));
}

// Left open on purpose: whoever uses it appends the <si> elements and the closing </sst>.
const QString kSst = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">");

TEST_F(ExcelParseTest, EscapesAreDecodedWhereverCellTextStands)
{
    const QString escaped = QStringLiteral("a_x000D__x000A_b");  // as writers store "a\r\nb"
    const QString plain = QStringLiteral("a\r\nb");
    struct Case {
        const char* what;
        QString strings;  // the <si> elements of the shared strings
        QString cell;     // the <c> element at A1
        QString text;
    };
    // Decoding is a single pass from left to right: in _x005F_x0041_ the first seven characters
    // become "_", and the remaining "x0041_" is not joined to it and scanned again, so the text is
    // _x0041_ and not "A". Runs are decoded before they are joined, which is why _x00 followed by
    // 41_ stays as written. The <rPh> run (a phonetic hint) adds nothing to the cell's text. Hex
    // digits count in either case, and a surrogate is decoded only as part of a pair.
    const QList<Case> cases{
        {"shared string", "<si><t>" + escaped + "</t></si>", "<c r=\"A1\" t=\"s\"><v>0</v></c>", plain},
        {"CR before a raw LF (python3-xlsxwriter)", "<si><t>x_x000D_\ny</t></si>", "<c r=\"A1\" t=\"s\"><v>0</v></c>",
         "x\r\ny"},
        {"rich-text runs, each decoded on its own",
         "<si><r><t>_x0001_</t></r><r><rPr><b/></rPr><t>_x005F_x0041_</t></r><rPh><t>_x0002_</t></rPh></si>",
         "<c r=\"A1\" t=\"s\"><v>0</v></c>", QStringLiteral("\x01_x0041_")},
        {"an escape split over two runs stays letters", "<si><r><t>_x00</t></r><r><t>41_</t></r></si>",
         "<c r=\"A1\" t=\"s\"><v>0</v></c>", "_x0041_"},
        {"inline string", "", "<c r=\"A1\" t=\"inlineStr\"><is><t>" + escaped + "</t></is></c>", plain},
        {"inline rich-text runs", "",
         "<c r=\"A1\" t=\"inlineStr\"><is><r><t>_x0009_</t></r><r><t>_x001f_</t></r></is></c>", "\t\x1f"},
        {"a formula's text result", "", "<c r=\"A1\" t=\"str\"><f>A2</f><v>" + escaped + "</v></c>", plain},
        {"the escape of an underscore", "", "<c r=\"A1\" t=\"inlineStr\"><is><t>_x005F_</t></is></c>", "_"},
        {"an escaped escape", "", "<c r=\"A1\" t=\"inlineStr\"><is><t>_x005F_x005F_</t></is></c>", "_x005F_"},
        {"U+FFFF and U+FFFE", "", "<c r=\"A1\" t=\"inlineStr\"><is><t>_xFFFF__xfffe_</t></is></c>",
         QString(QChar(0xffff)) + QChar(0xfffe)},
        {"a surrogate pair", "", "<c r=\"A1\" t=\"inlineStr\"><is><t>_xD83D__xDE00_</t></is></c>",
         QString::fromUcs4(U"\U0001F600")},
        {"no escape: NUL, half a pair, too few digits, no closing _", "",
         "<c r=\"A1\" t=\"inlineStr\"><is><t>_x0000_ _xD83D_ _x41_ _x0041</t></is></c>",
         "_x0000_ _xD83D_ _x41_ _x0041"},
        {"a number is no text", "", "<c r=\"A1\"><v>5</v></c>", "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases without <si> elements pass an empty array for the shared strings; their cells
        // carry the text themselves.
        const QByteArray strings = c.strings.isEmpty() ? QByteArray() : (kSst + c.strings + "</sst>").toUtf8();
        const WorkbookReadResult r = ReadWorkbookTexts(Write(MinimalWorkbook({OneRow(c.cell)}, strings)));
        // An ASSERT, since sheets[0] below needs a workbook that was read. It ends the whole test,
        // so cases after a failing one do not run.
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.book.sheets[0].Cell(1, 1), c.text);
    }
}

// The cell limit holds for the text a cell holds, not for the letters of its escapes.
TEST_F(ExcelParseTest, TheCellLimitCountsDecodedCharacters)
{
    const int limit = WorkbookReadLimits{}.maxCellChars;
    QString escapes;
    // 5000 escapes of seven letters make 35000 characters as stored, already more than the limit
    // of 32767, yet just 5000 once decoded. A count of the stored letters would therefore refuse
    // both lengths below.
    for (int i = 0; i < 5000; ++i)
        escapes += QStringLiteral("_x000D_");
    for (const bool shared : {true, false}) {
        // One length on each side of the boundary: 32767 must be read and 32768 refused, so the
        // limit itself is allowed.
        for (const int length : {limit, limit + 1}) {
            SCOPED_TRACE(std::string(shared ? "shared " : "inline ") + std::to_string(length));
            // Fills up to the decoded length: at the limit, 5000 carriage returns and 27767
            // letters, which is 62767 characters in the file.
            const QString text = escapes + QString(length - 5000, QLatin1Char('a'));
            const QString cell = shared ? QStringLiteral("<c r=\"A1\" t=\"s\"><v>0</v></c>")
                                        : "<c r=\"A1\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
            const QByteArray strings = shared ? (kSst + "<si><t>" + text + "</t></si></sst>").toUtf8() : QByteArray();
            const WorkbookReadResult r = ParseWorkbookTexts(Write(MinimalWorkbook({OneRow(cell)}, strings)));
            if (length == limit) {
                ASSERT_TRUE(r.ok()) << r.error.toStdString();
                EXPECT_EQ(r.book.sheets[0].Cell(1, 1).size(), limit);
            } else {
                ASSERT_FALSE(r.ok());
                EXPECT_TRUE(r.error.contains(QStringLiteral("32767"))) << r.error.toStdString();
            }
        }
    }
}

TEST_F(ExcelParseTest, NumbersShowAsTheGeneralFormatWithFifteenSignificantDigits)
{
    struct Case {
        const char* stored;
        const char* text;
    };
    // The text comes from the double and not from the stored digits: 4.9E-324 reads as the
    // smallest double and shows as 4.94065645841247E-324. Rounding to fifteen digits comes before
    // the choice of notation, so 999999999999999.9 rounds up to 1E+15 and takes an exponent, while
    // 100000000000000, with fifteen digits, stays plain. On the small side 0.000000001 is still
    // plain and 1.5E-10 is not. Negative zero loses its sign.
    const QList<Case> cases{
        {"1.234567890123457e+17", "1.23456789012346E+17"},
        {"1234567890123456789012", "1.23456789012346E+21"},
        {"4.9E-324", "4.94065645841247E-324"},
        {"-1.234567890123457e+17", "-1.23456789012346E+17"},
        {"1.7976931348623157E308", "1.79769313486232E+308"},
        {"123456789012345", "123456789012345"},
        {"1234567890123456", "1.23456789012346E+15"},
        {"999999999999999.9", "1E+15"},
        {"1E15", "1E+15"},
        {"100000000000000", "100000000000000"},
        {"0.1234567890123456", "0.123456789012346"},
        {"12.345678901234567", "12.3456789012346"},
        {"0.000000001", "0.000000001"},
        {"1.5E-10", "1.5E-10"},
        {"1E-100", "1E-100"},
        {"-0", "0"},
        {"0.30000000000000004", "0.3"},
        {"7.0", "7"},
        {"-2.5", "-2.5"},
    };
    // All numbers go into one workbook, case i in cell A(i+1), so the file is read once and the
    // loop below looks up its rows.
    QString rows;
    for (int i = 0; i < cases.size(); ++i)
        rows += QStringLiteral("<row r=\"%1\"><c r=\"A%1\"><v>%2</v></c></row>").arg(i + 1).arg(cases[i].stored);
    const WorkbookReadResult r = ReadWorkbookTexts(Write(MinimalWorkbook({SheetXml(rows)})));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].stored);
        EXPECT_EQ(r.book.sheets[0].Cell(i + 1, 1), QString::fromLatin1(cases[i].text));
        // The same expectation on the formatting function alone, which tells a fault in formatting
        // from one in reading the cell.
        EXPECT_EQ(NumberCellText(QByteArray(cases[i].stored).toDouble()), QString::fromLatin1(cases[i].text));
    }
}

// The archive's directory with every name flagged as UTF-8 (as writers flag names beyond ASCII).
QByteArray WithUtf8Names(QByteArray zip)
{
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4))
        zip[at + 9] = char(zip[at + 9] | 0x08);
    return zip;
}

TEST_F(ExcelParseTest, PartNamesCompareByAsciiLetterCaseOnly)
{
    // The cell shows whichever shared strings were picked: "real" from the proper part, "hidden"
    // from the decoys added below.
    const QByteArray sheet = OneRow("<c r=\"A1\" t=\"s\"><v>0</v></c>");
    const XlsxParts book = MinimalWorkbook({sheet}, (kSst + "<si><t>real</t></si></sst>").toUtf8());

    // ASCII letters in another case name the same part.
    XlsxParts upper = book;
    for (ZipPart& p : upper)
        if (p.name == "xl/worksheets/sheet1.xml")
            p.name = "XL/Worksheets/SHEET1.xml";
    WorkbookReadResult r = ParseWorkbookTexts(WriteBytes(WithUtf8Names(ZipBytes(upper))));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.book.sheets[0].Cell(1, 1), "real");

    // KELVIN SIGN for k: another name, so the worksheet is missing.
    XlsxParts kelvin = book;
    // Unicode case folding maps U+212A to k, so a comparison built on it would find this
    // worksheet.
    for (ZipPart& p : kelvin)
        if (p.name == "xl/worksheets/sheet1.xml")
            p.name = QStringLiteral("xl/wor\u212Asheets/sheet1.xml");
    r = ParseWorkbookTexts(WriteBytes(WithUtf8Names(ZipBytes(kelvin))));
    EXPECT_FALSE(r.ok());

    // LONG S for s, before the real shared strings: a part of its own, never read in their place.
    XlsxParts longS = book;
    // U+017F folds to s in Unicode. Standing ahead of the real part, it would win in a reader that
    // folds that way and takes the first match, and the cell would read "hidden".
    longS.insert(1, {QStringLiteral("xl/\u017FharedStrings.xml"), (kSst + "<si><t>hidden</t></si></sst>").toUtf8()});
    r = ParseWorkbookTexts(WriteBytes(WithUtf8Names(ZipBytes(longS))));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.book.sheets[0].Cell(1, 1), "real");

    // Two names equal in ASCII letter case refuse the workbook.
    XlsxParts twice = book;
    twice.insert(1, {QStringLiteral("XL/SharedStrings.xml"), (kSst + "<si><t>hidden</t></si></sst>").toUtf8()});
    r = ParseWorkbookTexts(WriteBytes(WithUtf8Names(ZipBytes(twice))));
    EXPECT_FALSE(r.ok());

    // The non-ASCII letters pass through unchanged, including Ä and U+0130, which do have
    // lower-case forms in Unicode.
    EXPECT_EQ(AsciiLower(QStringLiteral("XL/\u212A\u017F\u0130Ä.XML")), QStringLiteral("xl/\u212A\u017F\u0130Ä.xml"));
}

// A row tag with `count` attributes besides r, each value as given.
QString ManyAttributes(int count, const QString& value = {})
{
    QString attributes;
    attributes.reserve(count * 12);
    for (int i = 0; i < count; ++i)
        attributes += QStringLiteral(" a%1=\"%2\"").arg(i).arg(value);
    return attributes;
}

TEST_F(ExcelParseTest, AnElementWithFarTooManyAttributesIsRefusedBeforeItIsParsed)
{
    const QString cell = QStringLiteral("<c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c>");
    // At the limit (r and the rest), with '=' and '>' inside the values: read as usual.
    for (const QString& value : {QString(), QStringLiteral("=>'=")}) {
        const WorkbookReadResult r =
            ReadWorkbookTexts(Write(MinimalWorkbook({OneRow(cell, ManyAttributes(kMaxXmlAttributes - 1, value))})));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.book.sheets[0].Cell(1, 1), "x");
    }
    struct Case {
        const char* what;
        QByteArray sheet;
    };
    const QString many = ManyAttributes(60000);
    // The byte order mark FF FE announces little-endian UTF-16. The code units are appended in the
    // machine's own order, so the two agree on a little-endian machine. The declaration is changed
    // as well, to match the bytes.
    QByteArray utf16 = QByteArray("\xff\xfe");
    const QString utf16Text =
        QString::fromUtf8(OneRow(cell, many)).replace("encoding=\"UTF-8\"", "encoding=\"UTF-16\"");
    utf16.append(reinterpret_cast<const char*>(utf16Text.utf16()), utf16Text.size() * 2);
    // The first case has kMaxXmlAttributes generated attributes plus r, one more than the loop
    // above reads successfully. The others hide the count from a simple scan: a '>' inside a
    // value, a quote that opens nothing, and letters two bytes wide.
    const QList<Case> cases{
        {"one past the limit", OneRow(cell, ManyAttributes(kMaxXmlAttributes))},
        {"60,000 attributes", OneRow(cell, many)},
        {"after a value holding '>' and a quote of the other kind", OneRow(cell, " b=\">'\"" + many)},
        {"after a comment holding a quote", SheetXml("<!-- \" --><row r=\"1\"" + many + ">" + cell + "</row>")},
        {"in a UTF-16 part", utf16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WorkbookReadResult r = ReadWorkbookTexts(Write(MinimalWorkbook({c.sheet})));
        ASSERT_FALSE(r.ok());
        // These sheets are well-formed, so a refusal has to come from the limit; the message ("too
        // much content") shows that it did.
        EXPECT_TRUE(r.error.contains(QStringLiteral("内容过多"))) << r.error.toStdString();
    }
}

TEST_F(ExcelParseTest, TheXmlParsersFaultsReadInChinese)
{
    struct Case {
        const char* what;
        QString row2;  // the second row's markup
        QString text;  // the message's end
    };
    // Each fault sits in row 2 so that the message must name the row where reading stopped, not
    // merely the sheet.
    const QList<Case> cases{
        {"a control character", "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>a\x01</t></is></c></row>",
         QStringLiteral("工作表“Sheet1”第2行的内容无法读取：此处有XML不允许的字符")},
        {"a character reference to nothing",
         "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>&#xZZ;</t></is></c></row>",
         QStringLiteral("工作表“Sheet1”第2行的内容无法读取：无效的字符引用")},
        {"a tag not closed", "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>a</x></is></c></row>",
         QStringLiteral("工作表“Sheet1”第2行的内容无法读取：开始标记与结束标记不匹配")},
    };
    const QString header = QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>h</t></is></c></row>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WorkbookReadResult r = ReadWorkbookTexts(Write(MinimalWorkbook({SheetXml(header + c.row2)})));
        ASSERT_FALSE(r.ok());
        // Compares the end of the message, leaving open what stands before the sheet's name.
        EXPECT_TRUE(r.error.endsWith(c.text)) << r.error.toStdString();
    }

    struct Text {
        QString qt;
        QString chinese;
    };
    // Tries the translation directly, including messages the workbooks above don't provoke. Quoted
    // parts are carried over as they are: the quote character within quotes, lists of two or three
    // alternatives, and a name containing %1, which must not be taken for a placeholder when the
    // sentence is put together. A message with no known pattern is kept in English behind a
    // general Chinese prefix, so its detail isn't lost.
    const QList<Text> texts{
        {"Unexpected ''.", "此处有XML不允许的字符"},
        {"Expected ''' or '\"', but got '[0-9]'.", "此处应为“'”或“\"”，却是“[0-9]”"},
        {"Unexpected '&'.", "此处不应出现“&”"},
        {"Invalid character reference.", "无效的字符引用"},
        {"Premature end of document.", "文档意外结束"},
        {"Attribute 'r' redefined.", "属性“r”重复出现"},
        {"Expected '>', but got '<'.", "此处应为“>”，却是“<”"},
        {"Expected 'a', 'b', or 'c', but got 'x'.", "此处应为“a”、“b”或“c”，却是“x”"},
        {"Entity 'x %1' not declared.", "实体“x %1”未声明"},
        {"Something Qt adds later.", "XML格式有误：Something Qt adds later."},
    };
    for (const Text& t : texts)
        EXPECT_EQ(XmlFaultText(t.qt), t.chinese) << t.qt.toStdString();
}

}  // namespace
