/*
 * Streams workbook parts through zlib into a zip file, so that only the packed form of the current
 * part is held in memory. Each Add packs a part completely, then writes its header and bytes to
 * the file and appends its record to a directory kept in memory. Finish must be called once after
 * the last Add, because it writes that directory and the end record by which readers find the
 * parts. The function at the end drives this for a whole workbook, using the part types and
 * little-endian helpers of the fixture header.
 */
#pragma once
// Writes a deflated zip archive part by part, each part's bytes produced in chunks, so a benchmark
// can make workbooks of hundreds of megabytes unpacked without holding them unpacked.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>
#include <zlib.h>

#include "xlsx_fixture.h"

namespace qvtest {

class DeflateZipWriter {
public:
    explicit DeflateZipWriter(const QString& path) : m_file(path) { m_file.open(QIODevice::WriteOnly | QIODevice::Truncate); }

    // Adds a part whose bytes `next` gives chunk by chunk (an empty chunk ends it).
    void Add(const QString& name, const std::function<QByteArray()>& next)
    {
        z_stream z{};
        // Negative window bits give raw deflate without zlib's own header and trailer, which is
        // the form a zip entry holds.
        deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        QByteArray packed;
        quint32 crc = quint32(crc32(0, nullptr, 0));
        qint64 size = 0;
        char out[1 << 16];
        for (;;) {
            const QByteArray chunk = next();
            crc = quint32(crc32(crc, reinterpret_cast<const Bytef*>(chunk.constData()), uInt(chunk.size())));
            size += chunk.size();
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.constData()));
            z.avail_in = uInt(chunk.size());
            // The empty chunk still goes through deflate, since Z_FINISH is what flushes the data
            // zlib holds back and ends the stream.
            const int flush = chunk.isEmpty() ? Z_FINISH : Z_NO_FLUSH;
            int status;
            // A completely filled output buffer may mean more is pending, so deflate runs again;
            // after Z_FINISH only Z_STREAM_END ends the loop.
            do {
                z.next_out = reinterpret_cast<Bytef*>(out);
                z.avail_out = sizeof out;
                status = deflate(&z, flush);
                packed.append(out, qsizetype(sizeof out - z.avail_out));
            } while (z.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
            if (chunk.isEmpty())
                break;
        }
        deflateEnd(&z);
        const QByteArray utf8 = name.toUtf8();
        // Taken before the header is written, because the directory must point at the header. CRC
        // and both sizes are already known here, so the header needs no later patching.
        const quint32 offset = quint32(m_file.pos());
        QByteArray header;
        Put32(header, 0x04034b50);
        Put16(header, 20);
        Put16(header, 0x0800);
        Put16(header, 8);
        Put16(header, 0);
        Put16(header, 0);
        Put32(header, crc);
        Put32(header, quint32(packed.size()));
        Put32(header, quint32(size));
        Put16(header, quint32(utf8.size()));
        Put16(header, 0);
        m_file.write(header + utf8);
        m_file.write(packed);
        Put32(m_directory, 0x02014b50);
        Put16(m_directory, 20);
        Put16(m_directory, 20);
        Put16(m_directory, 0x0800);
        Put16(m_directory, 8);
        Put16(m_directory, 0);
        Put16(m_directory, 0);
        Put32(m_directory, crc);
        Put32(m_directory, quint32(packed.size()));
        Put32(m_directory, quint32(size));
        Put16(m_directory, quint32(utf8.size()));
        // Extra length, comment length, disk number and internal attributes, followed by the
        // external attributes: all zero.
        for (int i = 0; i < 4; ++i)
            Put16(m_directory, 0);
        Put32(m_directory, 0);
        Put32(m_directory, offset);
        m_directory.append(utf8);
        ++m_count;
    }
    // Adds a part held in memory.
    void Add(const QString& name, const QByteArray& bytes)
    {
        // Hands over the whole array once, then an empty chunk to end the part; an empty array
        // ends it at the first call.
        bool given = false;
        Add(name, [&] {
            if (given)
                return QByteArray();
            given = true;
            return bytes;
        });
    }
    // Writes the directory and closes the file.
    void Finish()
    {
        const quint32 offset = quint32(m_file.pos());
        m_file.write(m_directory);
        QByteArray end;
        Put32(end, 0x06054b50);
        Put16(end, 0);
        Put16(end, 0);
        Put16(end, quint32(m_count));
        Put16(end, quint32(m_count));
        Put32(end, quint32(m_directory.size()));
        Put32(end, offset);
        Put16(end, 0);
        m_file.write(end);
        m_file.close();
    }

private:
    QFile m_file;
    QByteArray m_directory;
    int m_count = 0;
};

// Writes the workbook `parts` (as MinimalWorkbook gives them) with the parts named in `streamed`
// produced chunk by chunk instead.
inline void WriteDeflatedWorkbook(const QString& path, const XlsxParts& parts,
                                  const QList<std::pair<QString, std::function<QByteArray()>>>& streamed)
{
    DeflateZipWriter zip(path);
    for (const ZipPart& part : parts) {
        bool replaced = false;
        // The order follows parts, and a streamed name that matches no part is ignored.
        for (const auto& [name, next] : streamed)
            if (name == part.name) {
                zip.Add(name, next);
                replaced = true;
            }
        if (!replaced)
            zip.Add(part.name, part.bytes);
    }
    zip.Finish();
}

}  // namespace qvtest
