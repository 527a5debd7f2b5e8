/*
 * Lists the entries of a zip archive from the directory at its end and unpacks single entries as a
 * sequential stream for an XML parser. ReadZipDirectory yields either a complete ZipDirectory or a
 * refusal text, and CheckWorkbookArchive keeps only that text. A ZipEntryReader takes one entry
 * plus dataEnd, and Start must succeed before it is read. Each readData call then draws bytes
 * through Unpack and passes them through the checksum, UTF-8, attribute and markup-run checks.
 * Those checks keep their state in members, because a character or tag may be split between two
 * reads.
 */
#include "maintenance/excel_zip_directory.h"

#include <QSet>
#include <cstring>
#include <zlib.h>

#include "app/chosen_file.h"
#include "app/qt_edge.h"
#include "maintenance/excel_parse.h"

namespace {

constexpr quint32 kEndRecord = 0x06054b50;
constexpr quint32 kDirectoryEntry = 0x02014b50;
constexpr quint32 kLocalHeader = 0x04034b50;
constexpr int kEndRecordSize = 22;
constexpr int kEntryFixedSize = 46;
constexpr int kLocalFixedSize = 30;
// The comment's length is a 16-bit field, so the end record starts at most 22 + 65535 = 65557
// bytes before the end of the file.
constexpr qint64 kMaxCommentSize = 0xffff;
constexpr qint64 kChunk = 64 * 1024;
constexpr quint16 kEncrypted = 0x0001;
constexpr quint16 kUtf8Name = 0x0800;

// Built byte by byte, so neither the machine's byte order nor the alignment of p matters. The
// bytes 34 12 give 0x1234.
quint32 Le16(const uchar* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8);
}
quint32 Le32(const uchar* p)
{
    return Le16(p) | (Le16(p + 2) << 16);
}

ZipDirectory Refused(const QString& message)
{
    ZipDirectory directory;
    directory.error = message;
    return directory;
}

}  // namespace

QString NotWorkbookText()
{
    return QStringLiteral("所选文件不是有效的Excel文件(xlsx)！");
}

QString TooLargeText()
{
    return QStringLiteral("所选Excel文件太大或内容过多，无法导入！");
}

// QString::toLower() would also fold letters outside ASCII and so merge names that have to stay
// apart.
QString AsciiLower(const QString& text)
{
    QString lower = text;
    for (QChar& ch : lower)
        if (ch >= u'A' && ch <= u'Z')
            ch = QChar(ch.unicode() + (u'a' - u'A'));
    return lower;
}

// The result points into `entries`: it holds only while this directory lives and its list is
// unchanged. ASCII lowering keeps the length, so comparing sizes first spares lowering most of the
// names that cannot match.
const ZipEntryInfo* ZipDirectory::Find(const QString& name) const
{
    const QString key = AsciiLower(name);
    for (const ZipEntryInfo& entry : entries) {
        if (entry.name.size() == name.size() && AsciiLower(entry.name) == key)
            return &entry;
    }
    return nullptr;
}

// Every refusal returns a fresh ZipDirectory, so a caller never sees the entries collected before
// the fault. The file's position is left wherever the last read ended.
ZipDirectory ReadZipDirectory(QFile& file, const WorkbookReadLimits& limits)
{
    const qint64 size = file.size();
    if (size > limits.maxFileBytes)
        return Refused(TooLargeText());
    if (size < kEndRecordSize)
        return Refused(NotWorkbookText());

    // The end record sits at the end, behind a comment of at most 64 KiB.
    const qint64 tailSize = qMin(size, kEndRecordSize + kMaxCommentSize);
    if (!file.seek(size - tailSize))
        return Refused(NotWorkbookText());
    const QByteArray tail = file.read(tailSize);
    if (tail.size() != tailSize)
        return Refused(NotWorkbookText());
    const auto* t = reinterpret_cast<const uchar*>(tail.constData());
    qint64 end = -1;
    // The search runs backwards from the last place where a whole 22-byte record fits. The mark
    // nearest the end wins, and the fixed fields read below lie inside `tail`.
    for (qint64 i = tailSize - kEndRecordSize; i >= 0; --i) {
        if (Le32(t + i) == kEndRecord) {
            end = i;
            break;
        }
    }
    if (end < 0)
        return Refused(NotWorkbookText());
    const quint32 entries = Le16(t + end + 10);
    const quint32 directorySize = Le32(t + end + 12);
    const quint32 directoryOffset = Le32(t + end + 16);
    // A zip64 archive (sizes that do not fit the plain record) is beyond any workbook we take.
    if (entries == 0xffff || directorySize == 0xffffffffu || directoryOffset == 0xffffffffu)
        return Refused(TooLargeText());
    if (entries == 0)
        return Refused(NotWorkbookText());
    if (qint64(entries) > limits.maxEntries)
        return Refused(TooLargeText());
    // `size - tailSize + end` is the end record's position in the file, and the directory must
    // finish at or before it. In a 1000-byte archive without a comment that is 978: a directory at
    // 900 may take 78 bytes, not 79. The sum is made in 64 bits, so it cannot wrap. It also bounds
    // the read below by the file's size.
    if (qint64(directoryOffset) + directorySize > size - tailSize + end)
        return Refused(NotWorkbookText());

    if (!file.seek(directoryOffset))
        return Refused(NotWorkbookText());
    const QByteArray bytes = file.read(directorySize);
    if (bytes.size() != qint64(directorySize))
        return Refused(NotWorkbookText());
    const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
    ZipDirectory directory;
    // Set before the loop, because each entry's extent is checked against it.
    directory.dataEnd = directoryOffset;
    directory.entries.reserve(entries);
    QSet<QString> names;
    qint64 at = 0;
    qint64 total = 0;
    for (quint32 i = 0; i < entries; ++i) {
        // The size test comes first: the mark and the fields below may be read only when all 46
        // fixed bytes are there.
        if (at + kEntryFixedSize > bytes.size() || Le32(d + at) != kDirectoryEntry)
            return Refused(NotWorkbookText());
        ZipEntryInfo entry;
        entry.flags = quint16(Le16(d + at + 8));
        entry.method = quint16(Le16(d + at + 10));
        entry.crc = Le32(d + at + 16);
        entry.packedSize = Le32(d + at + 20);
        entry.size = Le32(d + at + 24);
        entry.localOffset = Le32(d + at + 42);
        const qint64 nameSize = Le16(d + at + 28);
        // The name, the extra field and the entry's comment follow the fixed part. An entry at 0
        // with a 19-byte name and neither of the others puts the next one at 65. This is checked
        // before the name is touched.
        const qint64 next = at + kEntryFixedSize + nameSize + Le16(d + at + 30) + Le16(d + at + 32);
        if (next > bytes.size())
            return Refused(NotWorkbookText());
        if (entry.packedSize == 0xffffffffu || entry.size == 0xffffffffu || entry.localOffset == 0xffffffffu)
            return Refused(TooLargeText());
        if (entry.size > limits.maxEntryBytes)
            return Refused(TooLargeText());
        // Checked entry by entry, so many entries that are each within the limit are still refused
        // once their sum is not.
        total += entry.size;
        if (total > limits.maxTotalBytes)
            return Refused(TooLargeText());
        // Counts only the fixed part of the local header. Its name and extra field have lengths of
        // their own, which Start reads before it repeats this check with them.
        if (entry.localOffset + kLocalFixedSize + entry.packedSize > directory.dataEnd)
            return Refused(NotWorkbookText());
        const char* name = bytes.constData() + at + kEntryFixedSize;
        entry.name = (entry.flags & kUtf8Name) ? QString::fromUtf8(name, nameSize) : QString::fromLatin1(name, nameSize);
        // Two parts of one name: which of them counts is not for a reader to guess. Part names
        // compare by ASCII letter case only: "ſ" (long s) or "K" (Kelvin sign) make other names.
        const QString key = AsciiLower(entry.name);
        if (names.contains(key))
            return Refused(NotWorkbookText());
        names.insert(key);
        directory.entries.append(entry);
        at = next;
    }
    return directory;
}

QString CheckWorkbookArchive(const QString& path, const WorkbookReadLimits& limits)
{
    // Declared before `file` and so destroyed after it: the descriptor must stay open while QFile
    // uses it, and QFile does not close a descriptor it was handed this way.
    ChosenFileHandle handle = OpenChosenFile(path);
    if (!handle.ok())
        return handle.error;
    QFile file;
    if (!file.open(handle.fd(), QIODevice::ReadOnly))
        return QStringLiteral("无法打开文件：") + path;
    return ReadZipDirectory(file, limits).error;
}

// ---- one part, unpacked as it is read ----------------------------------------------------------

struct ZipEntryReader::Inflate {
    // Zeroed, so zlib uses its own allocator and starts without input, as inflateInit2 expects.
    z_stream stream{};
    // Stays false for a stored entry or a failed inflateInit2; inflateEnd may run only on a stream
    // that was set up.
    bool initialised = false;
    // The stream's next_in points into this buffer between calls, so it may be refilled only when
    // avail_in is 0.
    QByteArray input;
    ~Inflate()
    {
        if (initialised)
            inflateEnd(&stream);
    }
};

// Keeps a reference to the file, which must outlive the reader, and a copy of the entry.
ZipEntryReader::ZipEntryReader(QFile& file, const ZipEntryInfo& entry, qint64 dataEnd, qint64 maxMarkupRun)
    : m_file(file), m_entry(entry), m_dataEnd(dataEnd), m_maxMarkupRun(maxMarkupRun)
{
}

// Defined here, where Inflate is a complete type, as the unique_ptr needs for deleting it.
ZipEntryReader::~ZipEntryReader() = default;

// Keeps the first message, since later failures are mostly its consequences. The -1 lets a read
// function return the call's result directly.
qint64 ZipEntryReader::Fail(const QString& message)
{
    if (m_error.isEmpty())
        m_error = message;
    m_ended = true;
    return -1;
}

bool ZipEntryReader::Start()
{
    if ((m_entry.flags & kEncrypted) || (m_entry.method != 0 && m_entry.method != 8)) {
        Fail(NotWorkbookText());
        return false;
    }
    // Stored bytes are copied as they are, so both sizes must agree.
    if (m_entry.method == 0 && m_entry.packedSize != m_entry.size) {
        Fail(NotWorkbookText());
        return false;
    }
    uchar header[kLocalFixedSize];
    if (!m_file.seek(m_entry.localOffset) || m_file.read(reinterpret_cast<char*>(header), kLocalFixedSize) != kLocalFixedSize ||
        Le32(header) != kLocalHeader) {
        Fail(NotWorkbookText());
        return false;
    }
    // These two lengths come from the local header because its extra field may differ from the
    // directory's. With localOffset 0, a 19-byte name and no extra field, the data starts at 49.
    m_dataStart = m_entry.localOffset + kLocalFixedSize + Le16(header + 26) + Le16(header + 28);
    if (m_dataStart + m_entry.packedSize > m_dataEnd) {
        Fail(NotWorkbookText());
        return false;
    }
    m_inflate = std::make_unique<Inflate>();
    if (m_entry.method == 8) {
        // Negative window bits select raw deflate: a zip entry has no zlib header or trailer
        // around its data.
        if (inflateInit2(&m_inflate->stream, -MAX_WBITS) != Z_OK) {
            Fail(NotWorkbookText());
            return false;
        }
        m_inflate->initialised = true;
    }
    m_crc = quint32(crc32(0, nullptr, 0));
    // Unbuffered, so QIODevice passes the caller's buffer on to readData instead of reading ahead
    // into its own.
    return open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

// Returns the bytes written, 0 at the end or -1 after a failure. The caller adds the result to
// m_unpacked, from which the next call works out its room.
qint64 ZipEntryReader::Unpack(char* data, qint64 maxSize)
{
    const qint64 room = qMin(maxSize, m_entry.size - m_unpacked);
    if (m_entry.method == 0) {
        if (room <= 0)
            return 0;
        // Seeks each time, because the file is shared and its position may have moved since the
        // last read.
        if (!m_file.seek(m_dataStart + m_packedRead))
            return Fail(NotWorkbookText());
        const qint64 got = m_file.read(data, room);
        if (got <= 0)
            return Fail(NotWorkbookText());
        m_packedRead += got;
        return got;
    }
    z_stream& z = m_inflate->stream;
    // One byte of scratch when the declared size is reached: the stream must end there.
    char scratch = 0;
    char* out = room > 0 ? data : &scratch;
    // The cap keeps the count within zlib's uInt.
    const qint64 outSize = room > 0 ? qMin<qint64>(room, 1 << 30) : 1;
    z.next_out = reinterpret_cast<Bytef*>(out);
    z.avail_out = uInt(outSize);
    // Goes on until at least one byte comes out or the stream ends: inflate may take input without
    // giving output, and readData would take a 0 for the end.
    while (z.avail_out == uInt(outSize)) {
        if (z.avail_in == 0 && m_packedRead < m_entry.packedSize) {
            const qint64 want = qMin(kChunk, m_entry.packedSize - m_packedRead);
            m_inflate->input.resize(want);
            if (!m_file.seek(m_dataStart + m_packedRead) || m_file.read(m_inflate->input.data(), want) != want)
                return Fail(NotWorkbookText());
            m_packedRead += want;
            z.next_in = reinterpret_cast<Bytef*>(m_inflate->input.data());
            z.avail_in = uInt(want);
        }
        const int status = inflate(&z, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            m_ended = true;
            break;
        }
        // Z_BUF_ERROR only says that no progress was possible. It is harmless when the input ran
        // dry and the next turn can load more.
        if (status != Z_OK && !(status == Z_BUF_ERROR && z.avail_in == 0 && m_packedRead < m_entry.packedSize))
            return Fail(NotWorkbookText());
        if (z.avail_in == 0 && m_packedRead >= m_entry.packedSize && z.avail_out == uInt(outSize))
            return Fail(NotWorkbookText());  // the packed bytes end before the stream does
    }
    const qint64 produced = outSize - z.avail_out;
    if (room <= 0 && produced > 0)
        return Fail(NotWorkbookText());  // more than the directory declares
    return room > 0 ? produced : 0;
}

// A sequence may continue from the previous call. If it then proves invalid, the result is 0, as
// its start lies before this data.
qint64 ZipEntryReader::ValidUtf8(const char* data, qint64 size)
{
    qint64 sequenceStart = 0;
    for (qint64 i = 0; i < size; ++i) {
        const uchar b = uchar(data[i]);
        if (m_utf8Due > 0) {
            if (b < m_utf8Low || b > m_utf8High)
                return sequenceStart;
            // The narrowed range applies only to the byte right after the lead; later ones may be
            // anything from 0x80 to 0xbf.
            m_utf8Low = 0x80;
            m_utf8High = 0xbf;
            --m_utf8Due;
            continue;
        }
        sequenceStart = i;
        if (b < 0x80)
            continue;
        // 0xc0 and 0xc1 are left out, as they could only start overlong forms of ASCII. The
        // narrowed ranges below likewise shut out overlong forms after 0xe0 and 0xf0, and values
        // above U+10FFFF after 0xf4.
        if (b >= 0xc2 && b <= 0xdf) {
            m_utf8Due = 1;
        } else if (b >= 0xe0 && b <= 0xef) {
            m_utf8Due = 2;
            if (b == 0xe0)
                m_utf8Low = 0xa0;
            else if (b == 0xed)
                m_utf8High = 0x9f;  // no surrogates
        } else if (b >= 0xf0 && b <= 0xf4) {
            m_utf8Due = 3;
            if (b == 0xf0)
                m_utf8Low = 0x90;
            else if (b == 0xf4)
                m_utf8High = 0x8f;
        } else {
            return i;
        }
    }
    return size;
}

// Takes one step through the markup. In `<c r="A1" s="x=y">` the count reaches 2: the '=' inside
// the second value is met in Quoted and ignored. The count stands until the next tag opens.
void ZipEntryReader::ScanUnit(char16_t unit)
{
    switch (m_tag) {
    case TagState::Outside:
        if (unit == u'<')
            m_tag = TagState::Opened;
        return;
    case TagState::Opened:
        // An end tag, comment, declaration or processing instruction carries no attributes.
        m_attributes = 0;
        m_tag = unit == u'/' || unit == u'!' || unit == u'?' ? TagState::Other
                : unit == u'<'                               ? TagState::Opened
                                                             : TagState::Start;
        return;
    case TagState::Start:
        // The kind of quote is kept, so an apostrophe inside a double-quoted value does not end
        // it.
        if (unit == u'"' || unit == u'\'') {
            m_quote = unit;
            m_tag = TagState::Quoted;
        } else if (unit == u'=') {
            ++m_attributes;
        } else if (unit == u'>') {
            m_tag = TagState::Outside;
        } else if (unit == u'<') {
            m_tag = TagState::Opened;
        }
        return;
    case TagState::Quoted:
        // No '<' stands in a value: one that does starts the next tag of a malformed part.
        if (unit == m_quote)
            m_tag = TagState::Start;
        else if (unit == u'<')
            m_tag = TagState::Opened;
        return;
    case TagState::Other:
        if (unit == u'>')
            m_tag = TagState::Outside;
        else if (unit == u'<')
            m_tag = TagState::Opened;
        return;
    }
}

bool ZipEntryReader::CountAttributes(const char* data, qint64 size)
{
    if (!m_checkUtf8) {
        // UTF-16 (a part with a byte-order mark): code units from byte pairs, the order as marked.
        for (qint64 i = 0; i < size; ++i) {
            // Holds the first byte until its partner comes, perhaps in the next read. The pair 3c
            // 00 gives '<' in little-endian order, 00 3c in big-endian.
            if (m_unitHalf < 0) {
                m_unitHalf = uchar(data[i]);
                continue;
            }
            const char16_t unit = m_bigEndian ? char16_t((m_unitHalf << 8) | uchar(data[i]))
                                              : char16_t(m_unitHalf | (uchar(data[i]) << 8));
            m_unitHalf = -1;
            ScanUnit(unit);
            if (m_attributes > kMaxXmlAttributes)
                return false;
        }
        return true;
    }
    // UTF-8: the bytes of other characters than ASCII never look like markup.
    const char* p = data;
    const char* end = data + size;
    while (p < end) {
        // Outside a tag only '<' matters, so memchr skips the text before it.
        if (m_tag == TagState::Outside) {
            p = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
            if (!p)
                return true;
        }
        ScanUnit(char16_t(uchar(*p++)));
        if (m_attributes > kMaxXmlAttributes)
            return false;
    }
    return true;
}

qint64 ZipEntryReader::readData(char* data, qint64 maxSize)
try {
    if (!m_error.isEmpty())
        return -1;
    // Ends quietly without the size and checksum tests, since the rest of the part is left unread.
    if (m_encodingFault)
        return 0;
    if (maxSize <= 0)
        return 0;
    qint64 got = 0;
    // Unpack sets m_ended for a deflated stream only, possibly along with its last bytes. A stored
    // entry ends when Unpack has no room left.
    if (!m_ended || m_entry.method == 0) {
        got = Unpack(data, maxSize);
        if (got < 0)
            return -1;
    }
    if (got == 0) {
        // The end: every declared byte is there and the check sum holds.
        if (m_unpacked != m_entry.size || m_crc != m_entry.crc)
            return Fail(NotWorkbookText());
        return 0;
    }
    if (m_unpacked == 0 && got >= 2 &&
        ((uchar(data[0]) == 0xfe && uchar(data[1]) == 0xff) || (uchar(data[0]) == 0xff && uchar(data[1]) == 0xfe))) {
        m_checkUtf8 = false;
        m_bigEndian = uchar(data[0]) == 0xfe;
    }
    // Size and checksum cover all bytes unpacked, so they are updated before an invalid tail is
    // cut off.
    m_unpacked += got;
    m_crc = quint32(crc32(m_crc, reinterpret_cast<const Bytef*>(data), uInt(got)));
    if (m_checkUtf8) {
        const qint64 valid = ValidUtf8(data, got);
        if (valid < got) {
            m_encodingFault = true;
            got = valid;
            if (got == 0)
                return 0;
        }
    }
    if (!CountAttributes(data, got))
        return Fail(TooLargeText());
    // The first '<' closes the run carried over from earlier reads, and the bytes after the last
    // one start the next. With 900 carried and '<' at 50 and 80 of 100 bytes, 950 is tested and 19
    // carried on.
    const void* first = std::memchr(data, '<', size_t(got));
    if (!first) {
        m_sinceMarkup += got;
    } else {
        m_sinceMarkup += static_cast<const char*>(first) - data;
        if (m_sinceMarkup <= m_maxMarkupRun) {
            qint64 last = got - 1;
            while (data[last] != '<')
                --last;
            m_sinceMarkup = got - 1 - last;
        }
    }
    if (m_sinceMarkup > m_maxMarkupRun)
        return Fail(TooLargeText());
    return got;
} catch (...) {
    ReportAtEdge();
    return {};
}
