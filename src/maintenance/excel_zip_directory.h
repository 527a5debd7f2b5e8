#pragma once
// The zip archive under an .xlsx file: its central directory, held against the reader's limits
// before any part is unpacked, and each part unpacked as it is read (zlib), never more than the
// directory declares. Nothing here trusts a size or an offset the file gives: every one is
// checked against the file and the limits first.
#include <QFile>
#include <QIODevice>
#include <QList>
#include <QString>
#include <memory>

struct WorkbookReadLimits;

// One part of the archive as its central directory gives it.
struct ZipEntryInfo {
    QString name;
    quint16 flags = 0;
    quint16 method = 0;     // 0 stored, 8 deflated
    quint32 crc = 0;
    qint64 packedSize = 0;
    qint64 size = 0;        // unpacked, as declared
    qint64 localOffset = 0;
};

struct ZipDirectory {
    QList<ZipEntryInfo> entries;
    qint64 dataEnd = 0;  // where the central directory starts: no part's bytes reach past it
    QString error;       // "" when the directory was read and is inside the limits

    bool ok() const { return error.isEmpty(); }
    // The part of that name (ASCII letter case ignored, as package part names compare: no other
    // letter matches another), or null.
    const ZipEntryInfo* Find(const QString& name) const;
};

// The text with the ASCII letters A-Z in lower case and every other character as it is.
QString AsciiLower(const QString& text);

// Reads and checks the directory of the archive open in `file` (a regular file).
ZipDirectory ReadZipDirectory(QFile& file, const WorkbookReadLimits& limits);

// "" when the archive at path is a regular file whose directory stays inside the limits,
// otherwise the message that refuses it. Opens the file without blocking (a FIFO is refused).
QString CheckWorkbookArchive(const QString& path, const WorkbookReadLimits& limits);

// The messages of a refused archive.
QString NotWorkbookText();  // not a zip archive of a workbook, or a damaged one
QString TooLargeText();     // beyond a limit

// One part unpacked while it is read, for QXmlStreamReader. Gives at most the declared size,
// checks the CRC at the end, and refuses a run of more than `maxMarkupRun` bytes without a '<'
// (no part of a real workbook has one; a parser would hold such a run in memory at once). A
// failure ends the stream early; failed() and error() tell why.
//
// It also refuses an element with more than kMaxXmlAttributes attributes before the XML reader
// gets its bytes: counting them here takes one look at each byte, where the XML reader's own
// checks of one element take time growing with the square of their number.
//
// A part that does not start with a UTF-16 byte-order mark must be UTF-8: the stream ends before
// the first byte sequence that is not valid UTF-8 (encodingFault()), so the XML reader stops at
// that very place, inside the row that holds it.
class ZipEntryReader : public QIODevice {
public:
    ZipEntryReader(QFile& file, const ZipEntryInfo& entry, qint64 dataEnd, qint64 maxMarkupRun);
    ~ZipEntryReader() override;

    // Finds the part's bytes behind its local header and starts reading; false on failure.
    bool Start();
    bool failed() const { return !m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    bool encodingFault() const { return m_encodingFault; }
    // Packed bytes taken from the file so far (for progress).
    qint64 packedRead() const { return m_packedRead; }
    bool isSequential() const noexcept override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) noexcept override { return -1; }

private:
    qint64 Fail(const QString& message);
    qint64 Unpack(char* data, qint64 maxSize);

    QFile& m_file;
    ZipEntryInfo m_entry;
    qint64 m_dataEnd;
    qint64 m_maxMarkupRun;
    qint64 m_dataStart = 0;
    qint64 m_packedRead = 0;
    qint64 m_unpacked = 0;
    qint64 m_sinceMarkup = 0;
    quint32 m_crc = 0;
    bool m_ended = false;
    QString m_error;
    // UTF-8 checking: off for a UTF-16 part; the continuation bytes still due and the range
    // the next one must fall in.
    bool m_checkUtf8 = true;
    int m_utf8Due = 0;
    uchar m_utf8Low = 0x80;
    uchar m_utf8High = 0xbf;
    bool m_encodingFault = false;
    // The length of the valid UTF-8 at the start of `data` (all of it when valid).
    qint64 ValidUtf8(const char* data, qint64 size);
    // Where the bytes read so far stand in the markup, for counting a start tag's attributes
    // (one '=' outside quoted values each).
    enum class TagState {
        Outside,
        Opened,
        Start,
        Quoted,
        Other
    };
    TagState m_tag = TagState::Outside;
    char16_t m_quote = 0;
    int m_attributes = 0;
    bool m_bigEndian = false;
    int m_unitHalf = -1;  // the first byte of a UTF-16 code unit split between two reads
    void ScanUnit(char16_t unit);
    // False when a start tag in `data` has more attributes than allowed.
    bool CountAttributes(const char* data, qint64 size);
    struct Inflate;
    std::unique_ptr<Inflate> m_inflate;
};
