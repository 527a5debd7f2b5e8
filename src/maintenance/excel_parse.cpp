/*
 * Streams the worksheets of a workbook package to a WorkbookRowSink one row at a time. A Reader
 * reads the zip directory, follows the relationships from the package to the workbook part and on
 * to its sheets, and loads the shared strings before the first sheet because cells refer to them
 * by index. Parts are pulled token by token through PartXml, whose loop ends alike on the end and
 * on a fault, so the fault is asked for afterwards. A refusal is thrown from whatever depth and
 * becomes an error result in ParseWorkbookRows, by which time the sink may already have been given
 * rows.
 */
#include "maintenance/excel_parse.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "app/chosen_file.h"
#include "maintenance/excel_zip_directory.h"

namespace {

// Ends reading with a message; thrown inside the reader and caught at its top.
struct Refusal {
    QString message;
};

// Being noreturn lets a function such as SharedString end on this call without a value to return;
// the throw destroys the open PartXml objects on its way up.
[[noreturn]] void Refuse(const QString& message)
{
    throw Refusal{message};
}

// `what` is joined on after the arg() calls, so a "%1" in text taken from the workbook is not
// filled in.
QString SheetRowText(const QString& sheet, int row, const QString& what)
{
    return QStringLiteral("工作表“%1”第%2行").arg(sheet).arg(row) + what;
}

// ---- package part names ------------------------------------------------------------------------

// The folder of a part name ("xl/" for "xl/workbook.xml", "" for a part at the root).
QString FolderOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

// The relationships part of a part ("xl/_rels/workbook.xml.rels"; "_rels/.rels" for the root "").
QString RelationshipsOf(const QString& part)
{
    const QString folder = FolderOf(part);
    return folder + QStringLiteral("_rels/") + part.mid(folder.size()) + QStringLiteral(".rels");
}

// A relationship's target as a part name: absolute targets from the package root, others from
// the folder of the part that holds the relationship. "" for a target that leaves the package.
QString ResolveTarget(const QString& folder, const QString& target)
{
    // Folder "xl/" with target "../docs/a.xml" gives "xl/../docs/a.xml", and the loop below
    // reduces it to "docs/a.xml"; "/xl/a.xml" ignores the folder.
    const QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : folder + target;
    QStringList segments;
    for (const QString& segment : path.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            // One ".." more than there are folders. Run takes the empty name of such a sheet as a
            // missing part and refuses the workbook.
            if (segments.isEmpty())
                return QString();
            segments.removeLast();
            continue;
        }
        segments << segment;
    }
    return segments.join(QLatin1Char('/'));
}

// The id is what the workbook's sheet elements point to; the type is compared by its ending alone.
struct Relationship {
    QString id;
    QString type;
    QString target;  // resolved part name
};

// ---- reading ------------------------------------------------------------------------------------

// Attribute values and names longer than this belong to no real part.
constexpr qsizetype kMaxAttributeChars = 4096;

// An escape stands for one character in at most this many characters of the part.
constexpr qint64 kEscapeChars = 7;

int HexDigit(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// The character of the escape "_xHHHH_" at text[at], or -1 when there is none.
int EscapeAt(const QChar* text, qsizetype at, qsizetype size)
{
    // The length test comes first so that the indexes up to at + 6 exist. It also lets
    // DecodeCellEscapes ask at i + 7 without checking that anything follows.
    if (at + 7 > size || text[at] != u'_' || text[at + 1] != u'x' || text[at + 6] != u'_')
        return -1;
    int code = 0;
    for (int k = 2; k < 6; ++k) {
        const int digit = HexDigit(text[at + k]);
        if (digit < 0)
            return -1;
        // "_x0041_" runs through 0, 0, 4 and 65, the code of "A".
        code = code * 16 + digit;
    }
    return code;
}

}  // namespace

void DecodeCellEscapes(QString& text, qsizetype from)
{
    // Leaves before data() is called, which would copy a text shared with another QString.
    if (text.indexOf(u"_x", from) < 0)
        return;
    QChar* d = text.data();
    const qsizetype size = text.size();
    qsizetype out = from;
    // Decodes in place: seven characters become one, so `out` never overtakes `i` and no unread
    // character is overwritten. What an escape produces is not looked at again: "_x005F_x0041_"
    // becomes "_x0041_", the first seven characters giving "_" and the other six being copied.
    for (qsizetype i = from; i < size;) {
        const int code = EscapeAt(d, i, size);
        if (code > 0 && !QChar::isSurrogate(char32_t(code))) {
            d[out++] = QChar(char16_t(code));
            i += 7;
            continue;
        }
        // A character beyond 16 bits is written as two escapes back to back: "_xD83D__xDE00_" is
        // 14 characters and becomes one pair of 2. A half without its partner falls through to the
        // plain copy.
        if (code > 0 && QChar::isHighSurrogate(char32_t(code))) {
            const int low = EscapeAt(d, i + 7, size);
            if (low > 0 && QChar::isLowSurrogate(char32_t(low))) {
                d[out++] = QChar(char16_t(code));
                d[out++] = QChar(char16_t(low));
                i += 14;
                continue;
            }
        }
        // Not an escape, or one of a character no text of the program holds (NUL, half a
        // surrogate pair): its letters are kept as they stand.
        d[out++] = d[i++];
    }
    text.truncate(out);
}

namespace {

class Reader;

// One part read as XML, token by token.
class PartXml {
public:
    PartXml(Reader& reader, const ZipEntryInfo& entry);
    ~PartXml();
    // The next token; false at the end of the part or on a fault (then ArchiveFault() or
    // XmlFault() says which).
    bool Next();
    // Callers look at the current token here directly. The views it gives (name, text) hold only
    // until the next token is read, so whatever is kept must be copied.
    QXmlStreamReader xml;
    // Why reading stopped early: the archive's message (zip damage or a limit) when the bytes
    // failed, otherwise "" and the XML fault is in XmlFault().
    QString ArchiveFault() const { return m_bytes.failed() ? m_bytes.error() : QString(); }
    // To be asked once Next() has returned false. Callers prefer ArchiveFault() over the XML
    // fault, because bytes that break off also look to the parser like a document that ends too
    // early.
    bool HasFault() const { return m_bytes.failed() || xml.hasError(); }
    QString XmlFault() const
    {
        return m_bytes.encodingFault() ? QStringLiteral("文字不是有效的UTF-8编码") : XmlFaultText(xml.errorString());
    }
    // Counted in compressed bytes, the same unit as the packedSize sums that progress is measured
    // against.
    qint64 packedRead() const { return m_bytes.packedRead(); }

private:
    ZipEntryReader m_bytes;
};

// Serves a single Run(): the directory, the strings and the progress counts build up in it and are
// not reset. File, options, limits and sink are held by reference and must outlive it.
class Reader {
public:
    Reader(QFile& file, const WorkbookReadOptions& options, WorkbookRowSink& sink)
        : m_file(file), m_options(options), m_limits(options.limits), m_sink(sink)
    {
    }

    void Run()
    {
        m_directory = ReadZipDirectory(m_file, m_limits);
        if (!m_directory.ok())
            Refuse(m_directory.error);

        // The workbook part: the package's office document, or where every workbook keeps it.
        QString book;
        // Only the end of the type is compared, as its leading part differs between the
        // transitional and strict forms of the format. The first match with a target is taken.
        for (const Relationship& r : Relationships(QString()))
            if (r.type.endsWith(QLatin1String("/officeDocument")) && book.isEmpty())
                book = r.target;
        if (book.isEmpty())
            book = QStringLiteral("xl/workbook.xml");
        const ZipEntryInfo* bookEntry = m_directory.Find(book);
        if (!bookEntry)
            Refuse(NotWorkbookText());
        const QList<Relationship> bookRelations = Relationships(book);
        struct SheetRef {
            QString name;
            QString part;
        };
        QList<SheetRef> sheets;
        // Every sheet of the workbook must have a relationship, even one past those to be read;
        // whether its part exists is checked further down only for the sheets that are read. If an
        // id occurs twice, the last relationship counts.
        for (const auto& [name, id] : Sheets(*bookEntry)) {
            QString part;
            for (const Relationship& r : bookRelations)
                if (r.id == id)
                    part = r.target;
            if (part.isEmpty())
                Refuse(NotWorkbookText());
            sheets.append({name, part});
        }
        if (sheets.isEmpty())
            Refuse(QStringLiteral("Excel文件中没有工作表"));

        // A workbook without shared strings is accepted here; a cell that then refers to one is
        // refused in SharedString.
        const ZipEntryInfo* strings = nullptr;
        for (const Relationship& r : bookRelations)
            if (r.type.endsWith(QLatin1String("/sharedStrings")) && !strings)
                strings = m_directory.Find(r.target);

        // Progress runs over the packed bytes of the parts read from here on.
        const int toRead = int(qMin<qsizetype>(sheets.size(), qMax(0, m_options.sheets)));
        QList<const ZipEntryInfo*> sheetEntries;
        // All the parts are looked up before the sink hears anything, so a missing one is refused
        // before rows have been delivered.
        for (int i = 0; i < toRead; ++i) {
            const ZipEntryInfo* entry = m_directory.Find(sheets[i].part);
            if (!entry)
                Refuse(NotWorkbookText());
            sheetEntries << entry;
            m_progressTotal += entry->packedSize;
        }
        if (strings)
            m_progressTotal += strings->packedSize;

        // Must precede the sheets, whose cells hold nothing but an index into these strings. The
        // sink may therefore get Progress calls before Book.
        if (strings)
            ReadStrings(*strings);
        // The count of all the workbook's sheets, which may be larger than the number read.
        m_sink.Book(int(sheets.size()));
        for (int i = 0; i < toRead; ++i) {
            m_sink.SheetStart(i, sheets[i].name);
            // ReadSheet runs first, as the argument, and hands its rows to the sink; SheetEnd then
            // gets the last row with text.
            m_sink.SheetEnd(ReadSheet(sheets[i].name, *sheetEntries[i]));
        }
        // Reached when no cell read used a faulty string, since such a cell would already have
        // refused the workbook with its sheet and row. The rows have been delivered by now, yet
        // the read still fails.
        if (m_brokenFrom >= 0)
            Refuse(QStringLiteral("共享字符串的内容无法读取：") + m_brokenReason);
        Progress(0, true);
    }

    QFile& file() { return m_file; }
    const ZipDirectory& directory() const { return m_directory; }
    const WorkbookReadLimits& limits() const { return m_limits; }

    // Reports the progress after `packed` more bytes of the current part.
    void Progress(qint64 packedInPart, bool finished = false)
    {
        // With 500 bytes done, 250 into this part and 2000 in total, 750 * 100 / 2000 gives 37. A
        // total of 0 counts as finished, which also avoids the division. The sink is told only
        // when the whole percent changes.
        const qint64 done = m_progressDone + packedInPart;
        const int percent = finished || m_progressTotal <= 0 ? 100 : int(qMin<qint64>(100, done * 100 / m_progressTotal));
        if (percent != m_percent) {
            m_percent = percent;
            m_sink.Progress(percent);
        }
    }
    // Callers pass the part's full packedSize, not what was actually read, so the parts add up
    // exactly to the total.
    void PartDone(qint64 packed) { m_progressDone += packed; }

private:
    // The relationships of a part ("" for the package); none when it has no relationships part.
    QList<Relationship> Relationships(const QString& part)
    {
        QList<Relationship> relations;
        const ZipEntryInfo* entry = m_directory.Find(RelationshipsOf(part));
        if (!entry)
            return relations;
        PartXml xml(*this, *entry);
        const QString folder = FolderOf(part);
        while (xml.Next()) {
            if (!xml.xml.isStartElement() || xml.xml.name() != QLatin1String("Relationship"))
                continue;
            const QXmlStreamAttributes a = xml.xml.attributes();
            // An external target is an address outside the package, not a part name, so it must
            // not be resolved as one.
            if (a.value(QLatin1String("TargetMode")) == QLatin1String("External"))
                continue;
            const QString target = ResolveTarget(folder, a.value(QLatin1String("Target")).toString());
            relations.append({a.value(QLatin1String("Id")).toString(), a.value(QLatin1String("Type")).toString(), target});
            // Bounds the list by the limit used for zip entries, so that a part full of
            // relationships cannot grow it without end.
            if (relations.size() > m_limits.maxEntries)
                Refuse(TooLargeText());
        }
        if (xml.HasFault())
            Refuse(xml.ArchiveFault().isEmpty() ? NotWorkbookText() : xml.ArchiveFault());
        return relations;
    }

    // The worksheets of the workbook part in order: name and relationship id.
    QList<std::pair<QString, QString>> Sheets(const ZipEntryInfo& book)
    {
        QList<std::pair<QString, QString>> sheets;
        PartXml xml(*this, book);
        while (xml.Next()) {
            if (!xml.xml.isStartElement() || xml.xml.name() != QLatin1String("sheet"))
                continue;
            QString name, id;
            // The relationship id is the attribute `id` in a namespace, while `name` has none. The
            // namespace's address is not compared, so either form of the format is read.
            for (const QXmlStreamAttribute& a : xml.xml.attributes()) {
                if (a.name() == QLatin1String("name") && a.namespaceUri().isEmpty())
                    name = a.value().toString();
                else if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
                    id = a.value().toString();
            }
            // Without an id there is no way to find the sheet's part, so the whole workbook is
            // refused instead of the sheet being skipped.
            if (id.isEmpty() || name.size() > kMaxAttributeChars)
                Refuse(NotWorkbookText());
            sheets.append({name, id});
            if (sheets.size() > m_limits.maxEntries)
                Refuse(TooLargeText());
        }
        if (xml.HasFault())
            Refuse(xml.ArchiveFault().isEmpty() ? NotWorkbookText() : xml.ArchiveFault());
        return sheets;
    }

    // The shared strings, kept in one block of text. A fault in the part (a text that is not
    // valid, an over-long string) makes the strings from the faulty one on unusable: a cell that
    // uses one refuses the workbook naming its worksheet and row, and the workbook is refused at
    // the end in any case.
    void ReadStrings(const ZipEntryInfo& entry)
    {
        // UTF-8 text of n bytes gives at most n UTF-16 units, so the unpacked size is room enough;
        // the limit caps it when the directory states a large one.
        m_text.reserve(qMin<qint64>(entry.size, m_limits.maxSharedChars));
        // n strings need n + 1 offsets, the last being where the next string begins. "ab", "" and
        // "cde" give 0, 2, 2, 5, and string 2 is m_text[2 .. 5).
        m_starts.push_back(0);
        PartXml xml(*this, entry);
        bool inString = false;
        bool inText = false;
        qsizetype textStart = 0;  // where the open <t>'s characters begin in m_text
        int phonetic = 0;
        qint64 tokens = 0;
        QString reason;
        while (xml.Next()) {
            const QXmlStreamReader& x = xml.xml;
            if (x.isStartElement()) {
                const auto name = x.name();
                if (name == QLatin1String("si")) {
                    inString = true;
                } else if (inString && name == QLatin1String("rPh")) {
                    // An rPh element holds the reading of the text, not the text; its <t> must
                    // stay out of the string, or the cell would show both.
                    ++phonetic;
                } else if (inString && phonetic == 0 && name == QLatin1String("t")) {
                    inText = true;
                    // A string may consist of several runs, each with its own <t>; they are
                    // appended to one another until the <si> ends.
                    textStart = m_text.size();
                }
            } else if (x.isEndElement()) {
                const auto name = x.name();
                if (name == QLatin1String("si") && inString) {
                    inString = false;
                    inText = false;
                    phonetic = 0;
                    // Before the push there are size - 1 finished strings. With a limit of 3 the
                    // third ends at size 3 and passes, and the fourth ends at size 4 and is
                    // refused.
                    if (qsizetype(m_starts.size()) > m_limits.maxSharedStrings)
                        Refuse(TooLargeText());
                    // Offsets take 32 bits, which relies on maxSharedChars staying below 2^32. An
                    // <si> without text still gets its entry; otherwise all later indexes would
                    // shift.
                    m_starts.push_back(quint32(m_text.size()));
                } else if (name == QLatin1String("rPh") && phonetic > 0) {
                    --phonetic;
                } else if (name == QLatin1String("t") && inText) {
                    inText = false;
                    // Each run's text is decoded on its own, as the writer escaped it.
                    DecodeCellEscapes(m_text, textStart);
                    // The real limit applies to the decoded text of the whole string, all its runs
                    // together.
                    if (m_text.size() - qsizetype(m_starts.back()) > m_limits.maxCellChars) {
                        reason = TooLongText();
                        break;
                    }
                }
            } else if (x.isCharacters() && inText) {
                const auto text = x.text();
                // Too much text in total ends the whole read, whereas one over-long string below
                // only makes the strings from it on unusable.
                if (m_text.size() + text.size() > m_limits.maxSharedChars)
                    Refuse(TooLargeText());
                // The open run is not decoded yet and may consist of escapes alone, so up to seven
                // times the limit is let in: for a limit of 10, 70 characters. Without this check
                // a single huge <t> would be collected in full before it is measured.
                if (m_text.size() - qsizetype(m_starts.back()) + text.size() > kEscapeChars * m_limits.maxCellChars) {
                    reason = TooLongText();
                    break;
                }
                m_text.append(text);
            }
            // Every 256th token, to keep the cost of reporting small.
            if ((++tokens & 0xff) == 0)
                Progress(xml.packedRead());
        }
        // Damage to the archive refuses at once; only faults in the text itself are held back
        // until a cell uses them.
        if (!xml.ArchiveFault().isEmpty())
            Refuse(xml.ArchiveFault());
        if (xml.HasFault() && reason.isEmpty())
            reason = xml.XmlFault();
        if (!reason.isEmpty()) {
            // The number of finished strings is also the index of the faulty one: after three good
            // strings m_starts has 4 entries and m_brokenFrom is 3. The truncation drops the part
            // of the faulty string already collected.
            m_brokenFrom = qint64(m_starts.size()) - 1;
            m_brokenReason = reason;
            m_text.truncate(m_starts.back());
        }
        PartDone(entry.packedSize);
    }

public:
    static QString TooLongText() { return QStringLiteral("单元格的文字超过32767个字符"); }

private:
    // The text of a cell of type "s" on (sheet, row).
    QString SharedString(const QString& sheet, int row, const QString& value)
    {
        // An empty, negative or non-numeric value leaves `ok` false and ends in the last refusal.
        bool ok = false;
        const qulonglong index = value.trimmed().toULongLong(&ok);
        const qulonglong count = qulonglong(m_starts.empty() ? 0 : m_starts.size() - 1);
        if (ok && index < count)
            return m_text.mid(m_starts[index], m_starts[index + 1] - m_starts[index]);
        // From the faulty string on it is unknown which indexes exist, so the cell is told why the
        // strings are unreadable, not that its index is wrong.
        if (ok && m_brokenFrom >= 0 && index >= qulonglong(m_brokenFrom))
            Refuse(SheetRowText(sheet, row, QStringLiteral("的内容无法读取：") + m_brokenReason));
        Refuse(SheetRowText(sheet, row, QStringLiteral("引用了不存在的字符串")));
    }

    // A positive decimal number of at most `limit`; 0 when there is none, -1 when it is larger.
    static qint64 Number(QStringView digits, qint64 limit)
    {
        // More than 12 characters count as too large before they are looked at, leading zeros
        // included, so the sum cannot overflow. A character that is no digit gives 0, which the
        // row and column checks then refuse as out of order, rows starting at 1.
        if (digits.isEmpty() || digits.size() > 12)
            return digits.isEmpty() ? 0 : -1;
        qint64 value = 0;
        for (QChar ch : digits) {
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
                return 0;
            value = value * 10 + (ch.unicode() - '0');
        }
        return value > limit ? -1 : value;
    }

    // Collects what a <c> holds until it ends, because only the type says whether the value is an
    // index, a number or text. `column` counts from 1; `inlineSeen` tells an empty <is> from none
    // at all.
    struct Cell {
        int column = 0;
        QString type;
        QString value;
        QString inlineText;
        bool inlineSeen = false;
    };

    // Reads one worksheet into the sink; returns its last row holding a cell with text.
    int ReadSheet(const QString& name, const ZipEntryInfo& entry)
    {
        PartXml xml(*this, entry);
        // Cells past this column are still checked, and their text still makes the row count as
        // having text; they are just not handed on.
        const int keep = qMax(0, m_options.columns);
        bool inData = false;
        int row = 0;          // the row being read, 0 between rows
        int lastSeen = 0;     // the last row number met
        int lastWithText = 0;
        int lastColumn = 0;
        bool rowHasText = false;
        QStringList cells;
        bool inCell = false;
        Cell cell;
        // Points into `cell`, or is null whenever characters are to be ignored: formulas, phonetic
        // text and the white space between elements.
        QString* collecting = nullptr;  // where the characters of the open <v> or <t> go
        qsizetype collectStart = 0;     // where the open <t>'s characters begin there
        bool collectingText = false;    // the open element is a <t> (escapes decoded at its end)
        int inInline = 0;
        int phonetic = 0;
        // Between rows the fault is reported for the row that would follow: after row 5 it names
        // row 6.
        auto rowRefusal = [&](const QString& what) { Refuse(SheetRowText(name, row ? row : lastSeen + 1, what)); };
        auto rowLimitRefusal = [&] {
            Refuse(QStringLiteral("工作表“%1”的行数超出限制（最多%2行）").arg(name).arg(m_limits.maxRows));
        };
        auto columnLimitRefusal = [&] {
            Refuse(QStringLiteral("工作表“%1”的列数超出限制（最多%2列）").arg(name).arg(m_limits.maxColumns));
        };
        auto orderRefusal = [&] { rowRefusal(QStringLiteral("的行号或列号有误")); };

        while (xml.Next()) {
            const QXmlStreamReader& x = xml.xml;
            if (x.isCharacters()) {
                if (collecting) {
                    if (collecting->size() + x.text().size() > kEscapeChars * m_limits.maxCellChars)
                        rowRefusal(QStringLiteral("的") + TooLongText());
                    collecting->append(x.text());
                }
                continue;
            }
            if (x.isStartElement()) {
                const auto tag = x.name();
                if (tag == QLatin1String("sheetData")) {
                    inData = true;
                } else if (inData && !row && tag == QLatin1String("row")) {
                    const auto r = x.attributes().value(QLatin1String("r"));
                    // A row without a number follows the one before it.
                    const qint64 number = r.isEmpty() ? qint64(lastSeen) + 1 : Number(r, m_limits.maxRows);
                    // Number gives -1 for a value over the limit; the second test catches an
                    // implied number that has run past it.
                    if (number < 0 || number > m_limits.maxRows)
                        rowLimitRefusal();
                    // Rows must ascend. This refuses repeated rows and a number that could not be
                    // read (0), while gaps are accepted.
                    if (number <= lastSeen)
                        orderRefusal();
                    row = lastSeen = int(number);
                    lastColumn = 0;
                    rowHasText = false;
                    cells.clear();
                } else if (row && !inCell && tag == QLatin1String("c")) {
                    const QXmlStreamAttributes a = x.attributes();
                    const QStringView ref = a.value(QLatin1String("r"));
                    // A cell without a reference takes the next column after the last cell.
                    qint64 column = lastColumn + 1;
                    if (!ref.isEmpty()) {
                        qsizetype i = 0;
                        column = 0;
                        if (i < ref.size() && ref[i] == QLatin1Char('$'))
                            ++i;
                        // Letters count in base 26 with A as 1: "AB" gives 1, then 1 * 26 + 2 =
                        // 28. The loop stops as soon as the limit is passed, so a long run of
                        // letters cannot overflow.
                        while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128 && column <= m_limits.maxColumns)
                            column = column * 26 + (ref[i++].toUpper().unicode() - 'A' + 1);
                        if (column > m_limits.maxColumns)
                            columnLimitRefusal();
                        if (i < ref.size() && ref[i] == QLatin1Char('$'))
                            ++i;
                        const qint64 at = Number(ref.mid(i), m_limits.maxRows);
                        if (at < 0)
                            rowLimitRefusal();
                        // The row part of the reference must agree with the row it stands in; a
                        // reference without letters leaves column 0.
                        if (column == 0 || at != row)
                            orderRefusal();
                    }
                    // Needed for the implied column, which has not been through the check above.
                    if (column > m_limits.maxColumns)
                        columnLimitRefusal();
                    // Columns ascend as well, so no cell can be given twice and the row's list
                    // below only ever grows at its end.
                    if (column <= lastColumn)
                        orderRefusal();
                    lastColumn = int(column);
                    inCell = true;
                    cell = Cell{int(column), a.value(QLatin1String("t")).toString(), {}, {}, false};
                } else if (inCell && !inInline && tag == QLatin1String("v")) {
                    collecting = &cell.value;
                    // A <v> is kept as it stands, since only CellText knows from the type whether
                    // it is text with escapes or an index or number.
                    collectingText = false;
                } else if (inCell && tag == QLatin1String("is")) {
                    ++inInline;
                    cell.inlineSeen = true;
                } else if (inInline && tag == QLatin1String("rPh")) {
                    ++phonetic;
                } else if (inInline && !phonetic && tag == QLatin1String("t")) {
                    collecting = &cell.inlineText;
                    // Decoding starts at this run; text of earlier runs is already decoded and
                    // must not be decoded a second time.
                    collectStart = cell.inlineText.size();
                    collectingText = true;
                }
                continue;
            }
            if (x.isEndElement()) {
                const auto tag = x.name();
                if (tag == QLatin1String("v") || tag == QLatin1String("t")) {
                    if (collecting && collectingText)
                        DecodeCellEscapes(*collecting, collectStart);
                    collecting = nullptr;
                    collectingText = false;
                } else if (tag == QLatin1String("rPh") && phonetic) {
                    --phonetic;
                } else if (tag == QLatin1String("is") && inInline) {
                    --inInline;
                } else if (tag == QLatin1String("c") && inCell) {
                    inCell = false;
                    collecting = nullptr;
                    // Clears the nesting counts, so nothing of this cell affects how the next one
                    // is read.
                    inInline = phonetic = 0;
                    const QString text = CellText(name, row, cell);
                    // Checked on the final text, after escapes are decoded and shared strings
                    // looked up.
                    if (text.size() > m_limits.maxCellChars)
                        rowRefusal(QStringLiteral("的") + TooLongText());
                    if (!text.isEmpty()) {
                        rowHasText = true;
                        if (cell.column <= keep) {
                            // Fills the gap of columns left out: texts in columns 1 and 4 give a
                            // list of 4 with two empty ones between. Columns after the last text
                            // are not filled, so the sink must expect lists shorter than `keep`,
                            // even empty ones.
                            while (cells.size() < cell.column)
                                cells.append(QString());
                            cells[cell.column - 1] = text;
                        }
                    }
                } else if (tag == QLatin1String("row") && row) {
                    // Delivered only at the row's end, so a fault inside a row hands on no part of
                    // it. Rows without text are skipped, and the sink sees a jump in the row
                    // numbers.
                    if (rowHasText) {
                        m_sink.Row(row, cells);
                        lastWithText = row;
                    }
                    row = 0;
                    Progress(xml.packedRead());
                } else if (tag == QLatin1String("sheetData")) {
                    inData = false;
                }
            }
        }
        if (!xml.ArchiveFault().isEmpty())
            Refuse(xml.ArchiveFault());
        // Asked after the archive's own fault. `row` is still set when the fault lies inside a
        // row, so the message names that one.
        if (xml.HasFault())
            rowRefusal(QStringLiteral("的内容无法读取：") + xml.XmlFault());
        PartDone(entry.packedSize);
        return lastWithText;
    }

    QString CellText(const QString& sheet, int row, const Cell& cell)
    {
        const QString& type = cell.type;
        if (type == QLatin1String("s"))
            return SharedString(sheet, row, cell.value);
        if (type == QLatin1String("inlineStr")) {
            // The <is> text was decoded run by run as it was read. Without an <is> the text is
            // taken from <v>, which still has its escapes.
            if (cell.inlineSeen)
                return cell.inlineText;
            QString text = cell.value;
            DecodeCellEscapes(text);
            return text;
        }
        // Whatever is not "1" or "true" becomes FALSE, an empty value too, so a cell of this type
        // always makes its row count as having text.
        if (type == QLatin1String("b"))
            return cell.value.trimmed() == QLatin1String("1") || cell.value.trimmed() == QLatin1String("true")
                       ? QStringLiteral("TRUE")
                       : QStringLiteral("FALSE");
        // An error value such as #N/A refuses the whole workbook, so that it is not taken for
        // text.
        if (type == QLatin1String("e"))
            Refuse(SheetRowText(sheet, row, QStringLiteral("有错误值") + cell.value));
        if (!type.isEmpty() && type != QLatin1String("n")) {
            // "str" (a formula's text), "d" (a date written as text)
            QString text = cell.value;
            DecodeCellEscapes(text);
            return text;
        }
        const QString number = cell.value.trimmed();
        // A cell may be there for its format alone; it counts as empty, not as 0.
        if (number.isEmpty())
            return QString();
        bool ok = false;
        const double value = number.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            Refuse(SheetRowText(sheet, row, QStringLiteral("有无效的数值：") + number.left(40)));
        return NumberCellText(value);
    }

    QFile& m_file;
    const WorkbookReadOptions& m_options;
    const WorkbookReadLimits& m_limits;
    WorkbookRowSink& m_sink;
    ZipDirectory m_directory;
    // The shared strings: string k is m_text[m_starts[k] .. m_starts[k + 1]).
    QString m_text;
    std::vector<quint32> m_starts;
    // The index of the first unusable shared string, or -1 while all are good.
    qint64 m_brokenFrom = -1;
    QString m_brokenReason;
    qint64 m_progressTotal = 0;
    qint64 m_progressDone = 0;
    // Starts at a value no percentage has, so that 0 is reported too.
    int m_percent = -1;
};

PartXml::PartXml(Reader& reader, const ZipEntryInfo& entry)
    : m_bytes(reader.file(), entry, reader.directory().dataEnd, reader.limits().maxMarkupRun)
{
    if (!m_bytes.Start())
        Refuse(m_bytes.error());
    // The device is attached here and not earlier because m_bytes is declared after `xml` and has
    // to exist, started, before the parser reads from it.
    xml.setDevice(&m_bytes);
    xml.setNamespaceProcessing(true);
}

PartXml::~PartXml() = default;

bool PartXml::Next()
{
    if (xml.atEnd())
        return false;
    xml.readNext();
    // Refusing at the document type means that nothing after it is read, so no entity a part
    // declares is ever expanded.
    if (xml.tokenType() == QXmlStreamReader::DTD || xml.tokenType() == QXmlStreamReader::EntityReference)
        Refuse(NotWorkbookText());
    // The archive's failure is tested on its own, since the parser may see it merely as the end of
    // its input. The end of the document is not passed on as a token.
    return !xml.hasError() && !m_bytes.failed() && xml.tokenType() != QXmlStreamReader::EndDocument;
}

}  // namespace

QString NumberCellText(double value)
{
    // A cell's value is tested before it gets here; for another caller, infinity and NaN give an
    // empty text.
    if (!std::isfinite(value))
        return QString();
    if (value == 0)
        return QStringLiteral("0");  // -0 as well
    // Fifteen significant digits and the decimal exponent of the rounded number: "d.dddd...e±x".
    const QByteArray printed = QByteArray::number(value, 'e', 14);
    const qsizetype e = printed.indexOf('e');
    const bool negative = printed.startsWith('-');
    QByteArray digits = printed.mid(negative ? 1 : 0, e - (negative ? 1 : 0));
    digits.remove(1, 1);  // the point
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
    // The exponent is taken from the rounded number, so a value that rounds up to the next power
    // of ten gets the right one.
    const int exponent = printed.mid(e + 1).toInt();

    QString text = negative ? QStringLiteral("-") : QString();
    if (exponent >= kPlainNumberMinExponent && exponent <= kPlainNumberMaxExponent) {
        if (exponent < 0) {
            // Digits "12" with exponent -3: two zeros after the point, "0.0012".
            text += QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + QString::fromLatin1(digits);
        } else if (digits.size() <= exponent + 1) {
            // Digits "12" with exponent 4: three zeros are added, "12000". The removal of trailing
            // zeros above is made good here.
            text += QString::fromLatin1(digits) + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
        } else {
            // Digits "1234" with exponent 1: the point goes after two digits, "12.34".
            text += QString::fromLatin1(digits.left(exponent + 1)) + QLatin1Char('.') +
                    QString::fromLatin1(digits.mid(exponent + 1));
        }
        return text;
    }
    // Outside the plain range: digits "125" with exponent 20 give "1.25E+20". The exponent has at
    // least two digits, so -7 ends in "E-07".
    text += QLatin1Char(digits[0]);
    if (digits.size() > 1)
        text += QLatin1Char('.') + QString::fromLatin1(digits.mid(1));
    text += exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
    text += QStringLiteral("%1").arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
    return text;
}

namespace {

// The names in Qt's list of what it expected ("'a'", "'a' or 'b'", "'a', 'b', or 'c'"), each in
// Chinese quotes.
QString ExpectedList(const QString& list)
{
    // ", or " has to stand first in the pattern; otherwise ", " would match there and leave "or"
    // stuck to the last name.
    static const QRegularExpression separator(QStringLiteral(", or |, | or "));
    QStringList names;
    for (QString name : list.split(separator)) {
        if (name.size() >= 2 && name.startsWith(u'\'') && name.endsWith(u'\''))
            name = name.mid(1, name.size() - 2);
        names << QStringLiteral("“%1”").arg(name);
    }
    // split() yields at least one piece, so there is a last name to take. "'a', 'b', or 'c'"
    // becomes “a”、“b”或“c”.
    QString text = names.takeLast();
    if (!names.isEmpty())
        text = names.join(QStringLiteral("、")) + QStringLiteral("或") + text;
    return text;
}

// A fault about an empty token: Qt shows a character XML does not allow (a control character) as
// ''.
QString EmptyNameText(const QString& chinese)
{
    if (chinese.startsWith(QStringLiteral("此处不应出现")))
        return QStringLiteral("此处有XML不允许的字符");
    // The quotes are replaced together with the place they enclose, since an empty pair of quotes
    // would tell the user nothing.
    return QString(chinese).replace(QStringLiteral("“%1”"), QStringLiteral("空名称"));
}

}  // namespace

QString XmlFaultText(const QString& parserText)
{
    struct Known {
        const char* english;  // %1 and %2 stand for any text
        const char* chinese;  // %1 and %2 as in the English text
    };
    // Every text Qt's XML stream reader gives for a fault.
    static const Known known[] = {
        {"Extra content at end of document.", "文档结束之后还有内容"},
        {"Self-referencing entity detected.", "实体引用了自身"},
        {"Entity expands to more characters than the entity expansion limit.", "实体展开后的字符超过限制"},
        {"Premature end of document.", "文档意外结束"},
        {"Invalid document.", "文档无效"},
        {"Attribute '%1' redefined.", "属性“%1”重复出现"},
        {"Expected %1, but got '%2'.", "此处应为%1，却是“%2”"},
        {"Unexpected '%1'.", "此处不应出现“%1”"},
        {"Expected character data.", "此处应为文字"},
        {"Invalid entity value.", "无效的实体值"},
        {"Invalid XML version string.", "无效的XML版本"},
        {"Unsupported XML version.", "不支持的XML版本"},
        {"Encoding %1 is unsupported", "不支持编码%1"},
        {"Namespace prefix '%1' not declared", "命名空间前缀“%1”未声明"},
        {"Illegal namespace declaration.", "无效的命名空间声明"},
        {"Unexpected character '%1' in public id literal.", "公共标识符中有不允许的字符“%1”"},
        {"Encountered incorrectly encoded content.", "内容的编码有误"},
        {"Sequence ']]>' not allowed in content.", "内容中不允许出现“]]>”"},
        {"The standalone pseudo attribute must appear after the encoding.", "XML声明中standalone必须在encoding之后"},
        {"%1 is an invalid encoding name.", "“%1”不是有效的编码名称"},
        {"Invalid attribute in XML declaration.", "XML声明中有无效的属性"},
        {"Standalone accepts only yes or no.", "XML声明中standalone只能是yes或no"},
        {"Invalid XML character.", "无效的XML字符"},
        {"Start tag expected.", "此处应为开始标记"},
        {"Invalid XML name.", "无效的XML名称"},
        {"Entity '%1' not declared.", "实体“%1”未声明"},
        {"Invalid character reference.", "无效的字符引用"},
        {"NDATA in parameter entity declaration.", "参数实体声明中不允许NDATA"},
        {"XML declaration not at start of document.", "XML声明不在文档开头"},
        {"%1 is an invalid processing instruction name.", "“%1”不是有效的处理指令名称"},
        {"Invalid processing instruction name.", "无效的处理指令名称"},
        {"%1 is an invalid PUBLIC identifier.", "“%1”不是有效的公共标识符"},
        {"Opening and ending tag mismatch.", "开始标记与结束标记不匹配"},
        {"Reference to unparsed entity '%1'.", "引用了未解析的实体“%1”"},
        {"Reference to external entity '%1' in attribute value.", "属性值中引用了外部实体“%1”"},
    };
    struct Pattern {
        QRegularExpression english;
        QString chinese;
    };
    // Built once, at the first fault. The patterns are tried in table order and the first match is
    // used, so a broader text added to the table must come after a narrower one.
    static const QList<Pattern> patterns = [] {
        QList<Pattern> list;
        for (const Known& k : known) {
            QString expression;
            // The text is cut at its places and the pieces are escaped, so that dots and brackets
            // in them match literally. "Unexpected '%1'." gives two pieces with one group between
            // them. A text that begins with %1 has an empty first piece and still gets its group.
            // Groups are numbered by position, so %1 must come before %2 in the English.
            const QStringList pieces =
                QString::fromLatin1(k.english).split(QRegularExpression(QStringLiteral("%[12]")));
            for (qsizetype i = 0; i < pieces.size(); ++i)
                expression += (i > 0 ? QStringLiteral("(.*)") : QString()) + QRegularExpression::escape(pieces[i]);
            // The whole text must match, and the dot takes line breaks too, because the character
            // a fault quotes may be one.
            list.append({QRegularExpression(QRegularExpression::anchoredPattern(expression),
                                            QRegularExpression::DotMatchesEverythingOption),
                         QString::fromUtf8(k.chinese)});
        }
        return list;
    }();
    for (const Pattern& p : patterns) {
        const QRegularExpressionMatch m = p.english.match(parserText);
        if (!m.hasMatch())
            continue;
        // Both values go in with a single arg() call, so a "%2" within the first is not filled by
        // the second.
        if (m.lastCapturedIndex() == 2)  // what was expected, and what came
            return p.chinese.arg(ExpectedList(m.captured(1)), m.captured(2));
        // An empty capture is worded differently only where the Chinese text puts the place in
        // quotes.
        if (m.lastCapturedIndex() == 1)
            return m.captured(1).isEmpty() && p.chinese.contains(QStringLiteral("“%1”")) ? EmptyNameText(p.chinese)
                                                                                         : p.chinese.arg(m.captured(1));
        return p.chinese;
    }
    // A text not in the table is shown as the parser gave it, behind a Chinese lead-in, so that no
    // fault goes unreported.
    return QStringLiteral("XML格式有误：") + parserText;
}

WorkbookReadError ParseWorkbookRows(QFile& file, const WorkbookReadOptions& options, WorkbookRowSink& sink)
{
    // Rows may have reached the sink before either exception, so the caller must not treat them as
    // final until this returns without an error. Running out of memory is reported as a workbook
    // that is too large. Other exceptions, such as one thrown by the sink, pass through.
    try {
        Reader reader(file, options, sink);
        reader.Run();
    } catch (const Refusal& refusal) {
        return {kWorkbookReadErrorNumber, refusal.message};
    } catch (const std::bad_alloc&) {
        return {kWorkbookReadErrorNumber, TooLargeText()};
    }
    return {};
}

WorkbookReadError ParseWorkbookFile(const QString& path, const WorkbookReadOptions& options, WorkbookRowSink& sink)
{
    // Has to stay alive during the whole read: a QFile opened on a descriptor does not own it.
    // Declared before `file`, it is also destroyed after it.
    ChosenFileHandle handle = OpenChosenFile(path);
    if (!handle.ok())
        return {handle.errorNumber(), handle.error};
    QFile file;
    if (!file.open(handle.fd(), QIODevice::ReadOnly))
        return {kWorkbookReadErrorNumber, QStringLiteral("无法打开文件：") + path};
    return ParseWorkbookRows(file, options, sink);
}
