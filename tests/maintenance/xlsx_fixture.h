/*
 * Builds .xlsx files in memory and reads single parts back. MinimalWorkbook turns sheet XML into a
 * list of parts whose content types and relationships agree with each other, WithPart swaps or
 * drops one of them, and ZipBytes lays the list out as an archive for WriteFileBytes to save.
 * Nothing checks the list along the way, so a deliberately inconsistent workbook is written just
 * as it stands. ZipPartBytes goes the other way, through the program's own zip directory and entry
 * readers, and so works on deflated archives as well.
 */
#pragma once
// Small .xlsx files for the reader's tests, put together part by part: a stored (uncompressed)
// zip archive of the parts a workbook needs, with any part replaced, left out or given a false
// unpacked size in the archive's directory.
//
//     XlsxParts parts = MinimalWorkbook({SheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\">...")});
//     WriteFileBytes(path, ZipBytes(parts));
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

#include "maintenance/excel_parse.h"
#include "maintenance/excel_zip_directory.h"

namespace qvtest {

struct ZipPart {
    QString name;
    QByteArray bytes;
    // Any negative value means the real size, while 0 is a claim of its own.
    qint64 declaredSize = -1;  // the unpacked size the directory claims; -1: the real size
};
using XlsxParts = QList<ZipPart>;

// Computes the zip CRC-32 bit by bit without a table; empty input gives 0.
inline quint32 Crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (char ch : bytes) {
        // The cast keeps a byte of 0x80 or above from being sign-extended, which would disturb the
        // upper 24 bits of crc.
        crc ^= quint8(ch);
        // The mask is all ones when the low bit is set and zero otherwise, so the polynomial is
        // applied only for a set bit: 2 becomes 1, and 1 becomes 0xedb88320.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Zip numbers are little-endian. Only the low 16 bits are written, and higher ones are dropped
// silently.
inline void Put16(QByteArray& out, quint32 v)
{
    out.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}
// Low half first, so 0x04034b50 comes out as the bytes 50 4b 03 04, the "PK" mark of a local
// header.
inline void Put32(QByteArray& out, quint32 v)
{
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

// The bytes of a stored zip archive holding the parts in order.
inline QByteArray ZipBytes(const XlsxParts& parts)
{
    QByteArray out;
    QByteArray directory;
    for (const ZipPart& part : parts) {
        const QByteArray name = part.name.toUtf8();
        const quint32 crc = Crc32(part.bytes);
        const quint32 size = quint32(part.bytes.size());
        const quint32 declared = part.declaredSize < 0 ? size : quint32(part.declaredSize);
        // The part's local header starts at the present end of out, so the offset is read before
        // anything is appended.
        const quint32 offset = quint32(out.size());
        Put32(out, 0x04034b50);
        Put16(out, 20);
        Put16(out, 0);
        Put16(out, 0);  // stored
        Put16(out, 0);
        Put16(out, 0);
        Put32(out, crc);
        // Packed and unpacked size are equal for a stored part. The local header keeps the true
        // size even when declaredSize is set.
        Put32(out, size);
        Put32(out, size);
        Put16(out, quint32(name.size()));
        Put16(out, 0);
        out.append(name).append(part.bytes);

        Put32(directory, 0x02014b50);
        Put16(directory, 20);
        Put16(directory, 20);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, crc);
        Put32(directory, size);
        // The one place where a false size enters the archive; the packed size before it stays
        // true, so the part's bytes can still be located.
        Put32(directory, declared);
        Put16(directory, quint32(name.size()));
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, 0);
        Put32(directory, offset);
        directory.append(name);
    }
    // Must be read before the directory is appended, as the end record gives the position where
    // the directory starts.
    const quint32 directoryOffset = quint32(out.size());
    out.append(directory);
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, quint32(parts.size()));
    Put16(out, quint32(parts.size()));
    Put32(out, quint32(directory.size()));
    Put32(out, directoryOffset);
    Put16(out, 0);
    return out;
}

inline bool WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A short write also returns false.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A worksheet part whose <sheetData> holds `rows` (the <row> elements), after `before` (for a
// <dimension> element).
inline QByteArray SheetXml(const QString& rows, const QString& before = {})
{
    // The rows are joined with + and not through arg, so a percent sign in a cell is left alone.
    // They are not escaped either: the caller passes finished XML.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">") +
            before + QStringLiteral("<sheetData>") + rows + QStringLiteral("</sheetData></worksheet>"))
        .toUtf8();
}

// A shared-strings part holding the strings in order.
inline QByteArray SharedStringsXml(const QStringList& strings)
{
    // Both counts are the list's length and duplicates are not merged, so a cell's string index is
    // simply the position in the list.
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                 "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                 "count=\"%1\" uniqueCount=\"%1\">")
                      .arg(strings.size());
    // Escaping lets a string contain < or &, and xml:space keeps its leading and trailing blanks.
    // The counts were filled in earlier, so a "%1" inside a string stays as text.
    for (const QString& s : strings)
        xml += QStringLiteral("<si><t xml:space=\"preserve\">") + s.toHtmlEscaped() + QStringLiteral("</t></si>");
    return (xml + QStringLiteral("</sst>")).toUtf8();
}

// The parts of a workbook with one worksheet per entry of `sheets` (named Sheet1, Sheet2, ...)
// and, when `strings` is given, a shared-strings part.
inline XlsxParts MinimalWorkbook(const QList<QByteArray>& sheets, const QByteArray& strings = {})
{
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/");
    QString types = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"%1package/2006/content-types\">"
                                   "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                                   "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                                   "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>")
                        .arg(ns);
    QString book = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"%1spreadsheetml/2006/main\" "
                                  "xmlns:r=\"%1officeDocument/2006/relationships\"><sheets>")
                       .arg(ns);
    QString bookRels = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"%1package/2006/relationships\">").arg(ns);
    XlsxParts parts;
    for (int i = 0; i < sheets.size(); ++i) {
        // One number ties a sheet together: for the first entry, n = 1 gives Sheet1, rId1 and
        // sheet1.xml in the content types, the workbook, the relationships and the part name.
        const int n = i + 1;
        types += QStringLiteral("<Override PartName=\"/xl/worksheets/sheet%1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>").arg(n);
        book += QStringLiteral("<sheet name=\"Sheet%1\" sheetId=\"%1\" r:id=\"rId%1\"/>").arg(n);
        bookRels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet%1.xml\"/>").arg(n).arg(ns);
        parts.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(n), sheets[i]});
    }
    if (!strings.isEmpty()) {
        types += QStringLiteral("<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>");
        // Sheets take rId1, rId2 and so on, so this id stays unique for up to 99 sheets.
        bookRels += QStringLiteral("<Relationship Id=\"rId100\" Type=\"%1officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>").arg(ns);
        parts.append({QStringLiteral("xl/sharedStrings.xml"), strings});
    }
    types += QStringLiteral("</Types>");
    book += QStringLiteral("</sheets></workbook>");
    bookRels += QStringLiteral("</Relationships>");
    const QString rootRels = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"%1package/2006/relationships\">"
                                            "<Relationship Id=\"rId1\" Type=\"%1officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
                                            "</Relationships>")
                                 .arg(ns);
    // Each prepend goes in front of the last, so the final order is content types, root
    // relationships, workbook, workbook relationships, then the sheets and any shared strings.
    parts.prepend({QStringLiteral("xl/_rels/workbook.xml.rels"), bookRels.toUtf8()});
    parts.prepend({QStringLiteral("xl/workbook.xml"), book.toUtf8()});
    parts.prepend({QStringLiteral("_rels/.rels"), rootRels.toUtf8()});
    parts.prepend({QStringLiteral("[Content_Types].xml"), types.toUtf8()});
    return parts;
}

// The parts with the one named `name` replaced by `bytes` (or removed when bytes is null).
inline XlsxParts WithPart(XlsxParts parts, const QString& name, const QByteArray& bytes, qint64 declaredSize = -1)
{
    // Works on its own copy of the list, and returns at the first match, so removing an element
    // cannot upset the index.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i].name == name) {
            if (bytes.isNull())
                parts.removeAt(i);
            else
                parts[i] = {name, bytes, declaredSize};
            return parts;
        }
    }
    // An unknown name is added at the end, or changes nothing when bytes is null. An empty but
    // non-null array counts as content and gives an empty part.
    if (!bytes.isNull())
        parts.append({name, bytes, declaredSize});
    return parts;
}

// The unpacked bytes of one part of the zip archive at path (empty when it has none).
inline QByteArray ZipPartBytes(const QString& path, const QString& name)
{
    // The file is declared before the reader that works on it, so it outlives the reader.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const WorkbookReadLimits limits;
    const ZipDirectory directory = ReadZipDirectory(file, limits);
    const ZipEntryInfo* entry = directory.Find(name);
    if (!entry)
        return {};
    ZipEntryReader reader(file, *entry, directory.dataEnd, limits.maxEntryBytes);
    if (!reader.Start())
        return {};
    const QByteArray bytes = reader.readAll();
    // Failure is checked only after reading, because an entry can break off midway; the partial
    // bytes are then discarded. An empty result can therefore mean a missing file, a missing part,
    // a failed read or a part that is really empty.
    return reader.failed() ? QByteArray() : bytes;
}

}  // namespace qvtest
